#pragma once
// The main window's decisions that need no window: the start screen, the channel set of [System] OpenChannels,
// the order and geometry of the vertical tiling, the close question, the import menu of Equipments.ini, the
// upload gauge and the page addresses of the server.
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

namespace MainWindowRules {

// Driver types the main window tells apart (ordinals of the instrument component).
enum DriverTypes : int { Optizen2120 = 8, Optizen2120A = 24, KRVZ517H = 26, XMLA = 28 };
bool Is32ChannelDriver(int driverType);

enum class StartScreen { Optizen2120, ChannelPanels, ChannelWindows, QueryGCCheck, QueryCheckOthers, Statistics };
// [SystemOptions] LoadFace, compared without regard to case; empty reads as "norvex".
StartScreen ChooseStartScreen(int driverType, const QString &loadFace);

// [System] OpenChannels: a whole number, written in decimal; hexadecimal text ("1FF", "$1FF", "0x1FF") is also
// read. nullopt-like: `def` when the text is neither.
quint32 ParseOpenChannels(const QString &text, quint32 def);
// The channels to open (true) or leave closed (false) for a mask, from the highest channel of the mask's
// hexadecimal width (at least two digits, so at least eight channels) down to channel 1.
QVector<QPair<int, bool>> ChannelStates(quint32 mask);

// The order in which the channel windows are activated before tiling: channels descending, and with an even count
// the two halves interleaved (first, (n+1)-th, second, (n+2)-th, ...).
QVector<int> TileActivationOrder(QVector<int> channels);
// The vertical tile of `count` windows in `area`: rows = floor(sqrt(count)), columns = count div rows, the last
// column taking the rest; filled column by column, top to bottom, in the order of the windows from the top of
// the stacking order (the last activated first).
QVector<QRect> VerticalTileRects(int count, const QRect &area);
// The window menu's list of open windows: `channels` holds, for each MDI child in the order it was opened, its
// channel number (0 for a window that is no channel window). The list gives the channel windows by channel, as the
// tile shows them from the top left, then the other windows in the order they were opened; the result holds
// indexes into `channels`.
QVector<int> WindowListOrder(const QVector<int> &channels);
// An entry of that list: "&1 第1检测仪" … "&9 …" (the number is its key), "10 …" and on without a key, as Qt's own
// window lists do; an "&" of the title is shown as it is.
QString WindowListText(int number, const QString &title);

// Whether closing asks about unsent results: not after the live update started; only with
// [systemOptions] NoNotifyNoupload exactly "N" and at least one unsent row.
bool CloseNeedsUnsentQuestion(bool liveUpdateStarted, const QString &noNotifyNoupload, int unsentCount);

// Delphi comma text: commas and blanks separate, double quotes group ("" inside quotes is one quote).
QStringList SplitCommaText(const QString &text);

struct ImportEntry {
    QString caption;
    int tag = 0;  // 0 LoadExcel, 1 LoadAccess, 2 LoadText
};
// The instrument entries of the import menu from Equipments.ini of the program folder.
QVector<ImportEntry> ReadImportMenu();

// The instrument's name in an import entry's caption: every "&" removed, cut after the first ")" (empty without
// one).
QString ImportLabel(const QString &caption);
// The open dialog's filter for an instrument's export file: tag 0 workbooks (.xls, and .xlsx as well), tag 1
// Access files.
QString ImportFileFilter(int tag, const QString &label);

// One tick of the upload gauge: returns whether the upload is over (the gauge was full), and the new position.
struct GaugeTick {
    bool finished = false;
    int position = 0;
};
GaugeTick UploadGaugeTick(int position, int maximum, qint64 chipsSent, qint64 chipsTotal);

// Whether an instrument was ever set on this program folder: the device options store [System] Comport, or
// DeviceIndicator alone for the internal card. A new folder has neither, and no port is opened for it.
bool InstrumentWasSet();
// What the status bar says until then: that no instrument is set, and where to set it.
QString InstrumentNotSetNotice();

// The caption after "设置设备号": title + "(第" + number + "检测设备)".
QString EquipmentCaption(const QString &title, const QString &number);

// A page address from the server with the query items appended (values encoded in full); an invalid URL unless
// the server gave an http(s) address with a host.
QUrl PageUrl(const QString &address, const QList<QPair<QString, QString>> &items);
// The station page with FarmID and Password appended.
QUrl StationPageUrl(const QString &address, const QString &stationID, const QString &password);

}  // namespace MainWindowRules
