#pragma once
// Writes .xlsx workbooks through libxlsxwriter: sheets, text and number cells, and columns formatted as text so
// that what a user types later stays text too.
//
// A workbook of many rows is written row by row (RowByRow, libxlsxwriter's constant-memory mode): each row goes to a
// temporary file beside the workbook as soon as the next one begins, so that a year of results costs the memory of
// one row instead of every cell and every text. Rows of a sheet must then come in order (a cell written to an
// earlier row is lost), and texts are stored in their cells instead of in a shared table; readers take both.
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class XlsxWriter
{
public:
    enum class Mode { InMemory, RowByRow };
    explicit XlsxWriter(const QString &fileName, Mode mode = Mode::InMemory);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // A new sheet that becomes the current one. An empty name takes the default "Sheet<n>"; a name Excel would
    // refuse is made acceptable (SafeSheetName). False when the workbook could not be created.
    bool addSheet(const QString &name = {});
    QString currentSheetName() const;
    // Makes an earlier sheet (0-based, in the order added) the current one again: sheets written row by row side
    // by side (each keeps its own rows in order). False when there is no such sheet.
    bool setCurrentSheet(int index);
    // Formats every column of the current sheet as text ("@").
    bool setAllColumnsText();
    // 0-based row and column on the current sheet.
    bool writeText(int row, int column, const QString &text);
    // The same for a text already in UTF-8, as SQLite hands it over (no QString on the way).
    bool writeUtf8(int row, int column, QByteArrayView utf8);
    bool writeNumber(int row, int column, double value);
    // A date-time cell shown with an Excel number format ("yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", ...).
    bool writeDateTime(int row, int column, const QDateTime &moment,
                       const QString &numberFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    // Writes the file: complete under a temporary name beside it, synced, then renamed over the file name
    // (DurableFile), so that the name holds a whole workbook or what it held before. False with the reason in
    // errorText() when anything failed on the way, or when the thread's work was cancelled meanwhile
    // (DurableFile::CancelScope); a writer left without close() leaves nothing.
    bool close();
    QString errorText() const;

    static constexpr int MaxSheetNameLength = 31;
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxTextLength = 32767;
    // A sheet name Excel accepts: the characters []:*?/\ become "_", no leading or trailing apostrophe, at most
    // 31 characters, unique among `taken` without regard to case (a suffix "(2)", "(3)" ... is added); an empty
    // result gives an empty text (the caller then takes the default name).
    static QString SafeSheetName(const QString &name, const QStringList &taken);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
