/*
 * Pure decision rules of the main window, kept apart from any widget so that they can be tested on
 * their own. They cover the start screen, the open-channel mask and its per-channel states, the
 * tiling order and geometry, the window-menu texts, the close question, and the import menu read
 * from Equipments.ini through the comma splitter. They also cover the upload gauge, whether an
 * instrument was set, and the station page URL. ReadImportMenu and InstrumentWasSet read settings
 * through MyReg; the rest depend only on their arguments.
 */
#include "foundation/shell/MainWindowRules.h"

#include "foundation/settings/MyReg.h"

#include <QUrlQuery>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace MainWindowRules {

// Only KRVZ517H and XMLA count as 32-channel drivers.
bool Is32ChannelDriver(int driverType)
{
    return driverType == KRVZ517H || driverType == XMLA;
}

StartScreen ChooseStartScreen(int driverType, const QString &loadFace)
{
    // The Optizen models take precedence over any LoadFace; a blank face means norvex, and any
    // face not listed gives Statistics.
    if (driverType == Optizen2120 || driverType == Optizen2120A)
        return StartScreen::Optizen2120;
    const QString face = loadFace.trimmed().isEmpty() ? QStringLiteral("norvex") : loadFace.toLower();
    if (face == QLatin1String("norvex"))
        return Is32ChannelDriver(driverType) ? StartScreen::ChannelPanels : StartScreen::ChannelWindows;
    if (face == QLatin1String("gccheck"))
        return StartScreen::QueryGCCheck;
    if (face == QLatin1String("othercheck"))
        return StartScreen::QueryCheckOthers;
    return StartScreen::Statistics;
}

// Decimal is tried first, so "10" is ten, not sixteen; a decimal outside 0..0xFFFFFFFF gives def.
// Otherwise the text is hex, with an optional "$" or "0x" prefix: "$FF" and "FF" give 255, and
// text that parses neither way gives def.
quint32 ParseOpenChannels(const QString &text, quint32 def)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return def;
    bool ok = false;
    const qint64 dec = t.toLongLong(&ok, 10);
    if (ok)
        return dec >= 0 && dec <= 0xFFFFFFFFLL ? quint32(dec) : def;
    QString hex = t;
    if (hex.startsWith(QLatin1Char('$')))
        hex.remove(0, 1);
    else if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex.remove(0, 2);
    const quint32 value = hex.toUInt(&ok, 16);
    return ok ? value : def;
}

// The list covers at least eight channels, plus four for every further hex digit, from the highest
// channel down. Mask 0x5 gives channels 8..1 with 3 and 1 set; mask 0x100 gives twelve entries.
QVector<QPair<int, bool>> ChannelStates(quint32 mask)
{
    const int digits = std::max<int>(2, QString::number(mask, 16).size());
    QVector<QPair<int, bool>> states;
    for (int bit = digits * 4 - 1; bit >= 0; --bit)
        states.append({bit + 1, bool((mask >> bit) & 1u)});
    return states;
}

// Sorted in descending order; an odd count is returned as sorted. An even count interleaves the
// two halves: [1,2,3,4] sorts to 4,3,2,1 and becomes 4,2,3,1.
QVector<int> TileActivationOrder(QVector<int> channels)
{
    std::sort(channels.begin(), channels.end(), std::greater<int>());
    const int count = channels.size();
    if (count % 2 != 0)
        return channels;
    const int half = count / 2;
    QVector<int> order;
    order.reserve(count);
    for (int i = 0; i < half; ++i)
        order << channels[i] << channels[half + i];
    return order;
}

QVector<QRect> VerticalTileRects(int count, const QRect &area)
{
    QVector<QRect> rects;
    if (count <= 0 || area.width() <= 0 || area.height() <= 0)
        return rects;
    // The row count is the floor of the square root, at least 1 since count is at least 1. For
    // count 5 there are 2 rows and 2 columns; the last column takes the remaining 3 windows at a
    // third of the height each.
    int rows = int(std::sqrt(double(count)));
    const int columns = count / rows;
    const int width = area.width() / columns;
    int height = area.height() / rows;
    int placed = 0;
    int x = area.left();
    for (int c = 1; c <= columns && placed < count; ++c) {
        if (c == columns) {
            rows = count - placed;
            height = area.height() / rows;
        }
        int y = area.top();
        for (int r = 1; r <= rows && placed < count; ++r, ++placed) {
            rects.append(QRect(x, y, width, height));
            y += height;
        }
        x += width;
    }
    return rects;
}

// Returns indexes into channels, ordered by channel number. Entries whose channel is not positive
// go last and keep their relative order, so [3,0,1] gives [2,0,1].
QVector<int> WindowListOrder(const QVector<int> &channels)
{
    QVector<int> order(channels.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&channels](int a, int b) {
        const int ca = channels[a] > 0 ? channels[a] : INT_MAX;
        const int cb = channels[b] > 0 ? channels[b] : INT_MAX;
        return ca < cb;
    });
    return order;
}

QString WindowListText(int number, const QString &title)
{
    QString shown = title;
    // Doubling "&" shows it literally instead of marking a mnemonic. Only 1..9 get one: (3, "A&B")
    // gives "&3 A&&B", while 10 gives "10 ...".
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return (number <= 9 ? QStringLiteral("&%1 %2") : QStringLiteral("%1 %2")).arg(number).arg(shown);
}

bool CloseNeedsUnsentQuestion(bool liveUpdateStarted, const QString &noNotifyNoupload, int unsentCount)
{
    // Asks only before live update starts, when NoNotifyNoupload is exactly "N" and something is
    // unsent.
    return !liveUpdateStarted && noNotifyNoupload == QLatin1String("N") && unsentCount > 0;
}

// Characters up to the space count as blanks around items. A quoted item keeps commas and blanks,
// and a doubled quote stands for one quote. An unquoted item ends at a comma or blank: ` a, "b
// ""c""",d` gives a, b "c", d. A leading comma yields an empty item.
QStringList SplitCommaText(const QString &text)
{
    QStringList items;
    int i = 0;
    const int n = text.size();
    const auto isSeparator = [](QChar c) { return c == QLatin1Char(',') || c <= QLatin1Char(' '); };
    while (i < n) {
        while (i < n && text[i] <= QLatin1Char(' '))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && !isSeparator(text[i]))
                item += text[i++];
        }
        items << item;
        while (i < n && text[i] <= QLatin1Char(' '))
            ++i;
        if (i < n && text[i] == QLatin1Char(','))
            ++i;
    }
    return items;
}

QVector<ImportEntry> ReadImportMenu()
{
    QVector<ImportEntry> entries;
    // The position in this list is the entry's tag: 0 Excel, 1 Access, 2 Text; empty names from
    // the splitter are dropped.
    const char *sections[] = {"LoadExcel", "LoadAccess", "LoadText"};
    for (int tag = 0; tag < 3; ++tag) {
        const QString value = MyReg::ReadIniString(QString::fromLatin1(sections[tag]), QStringLiteral("Equipments"),
                                                   QStringLiteral("Equipments.ini"), QString());
        for (const QString &name : SplitCommaText(value))
            if (!name.isEmpty())
                entries.append({name, tag});
    }
    return entries;
}

// Drops "&" and keeps the text up to the first ")", so "Excel(&E)导入" gives "Excel(E)"; with no ")"
// the label is empty.
QString ImportLabel(const QString &caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    return close < 0 ? QString() : text.left(close + 1);
}

QString ImportFileFilter(int tag, const QString &label)
{
    // Tag 1 gets the Access filter; every other tag, the text tag included, gets the Excel filter,
    // written as "description|patterns".
    if (tag == 1)
        return label + QStringLiteral(" Access File(*.mdb)|*.mdb");
    return label + QStringLiteral(" Excel File(*.xls *.xlsx)|*.xls;*.xlsx");
}

GaugeTick UploadGaugeTick(int position, int maximum, qint64 chipsSent, qint64 chipsTotal)
{
    GaugeTick tick;
    tick.position = position;
    // At or past the maximum, the gauge finishes and restarts at 0. A nonzero chip total then
    // replaces the position with a percentage: 30 of 120 gives 25.
    if (position >= maximum) {
        tick.finished = true;
        tick.position = 0;
    }
    if (chipsTotal != 0)
        tick.position = int(chipsSent * 100 / chipsTotal);
    return tick;
}

bool InstrumentWasSet()
{
    // An instrument counts as set when either Comport or DeviceIndicator holds non-blank text.
    for (const char *key : {"Comport", "DeviceIndicator"})
        if (!MyReg::ReadSystemString(QLatin1String(key), QString()).trimmed().isEmpty())
            return true;
    return false;
}

QString InstrumentNotSetNotice()
{
    return QStringLiteral("尚未设置检测仪器：请在“设置”菜单的“设备设置”中选择仪器和通讯端口");
}

QString EquipmentCaption(const QString &title, const QString &number)
{
    return title + QStringLiteral("(第") + number + QStringLiteral("检测设备)");
}

QUrl PageUrl(const QString &address, const QList<QPair<QString, QString>> &items)
{
    // An address that fails strict parsing, whose scheme is not http or https, or that has no host
    // yields an empty QUrl. A query already in the address is kept and the items are appended.
    QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    QUrlQuery query(url);
    // Encoded in full, so that "+", "&" or "%" in a value reach the server unchanged.
    for (const auto &[name, value] : items)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url;
}

QUrl StationPageUrl(const QString &address, const QString &stationID, const QString &password)
{
    // The station's page takes the station ID as FarmID together with its Password.
    return PageUrl(address, {{QStringLiteral("FarmID"), stationID}, {QStringLiteral("Password"), password}});
}

}  // namespace MainWindowRules
