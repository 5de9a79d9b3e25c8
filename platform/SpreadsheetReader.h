#pragma once
// Reads the cells of a workbook without any office program: .xlsx through its zip parts and XML (shared and
// inline strings, numbers, booleans, dates recognised by their number format, 1900 and 1904 date systems) in this
// process, and .xls through our reader program quillfield-xls in a process of its own (see platform/xls), which
// hands back the same kinds of cells, formula results included, for the same reading of dates. Cells come back
// typed; turning them into the texts a window shows is the caller's job. A workbook is outside input: what
// reading it may cost is bounded below, and a file beyond a bound is refused whole with a message naming it.
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <optional>

namespace Spreadsheet {

// The bounds of a workbook, far above any instrument's export. Rows and columns are the format's own limits.
inline constexpr qint64 MaxInflatedBytes = 64LL * 1024 * 1024;  // every zip part read, after inflation
inline constexpr int MaxSharedStrings = 1000000;
inline constexpr int MaxCells = 2000000;  // cells holding a value, over all sheets
inline constexpr qint64 MaxXlsBytes = 64LL * 1024 * 1024;  // an .xls file
// The reader's answer: MaxCells cells of full-precision numbers fit in it.
inline constexpr qint64 MaxXlsAnswerBytes = 128LL * 1024 * 1024;
inline constexpr int XlsTimeLimitMs = 15000;
inline constexpr int XlsTooManyCellsExit = 3;  // the reader's exit code for a workbook of more than MaxCells

struct Cell {
    enum Kind { Empty, Text, Number, Boolean, Date, Error };
    Kind kind = Empty;
    QString text;        // Text and Error cells (an error as "#N/A", ...)
    double number = 0;   // Number and Boolean (1/0) cells; the serial day count of Date cells
    QDateTime date;      // Date cells, to the millisecond
    bool isEmpty() const { return kind == Empty; }
};

struct Sheet {
    QString name;
    // The extent: 1 + the 0-based row and column of the last cell holding a value (0 for an empty sheet).
    int rowCount = 0;
    int columnCount = 0;
    // 0-based row -> 0-based column -> cell; only cells holding a value are present, so a sheet costs what it
    // holds, not what its highest reference spans.
    QMap<int, QMap<int, Cell>> rows;
    // 0-based; an empty cell outside what the file holds.
    Cell cell(int row, int column) const;
    void set(int row, int column, Cell cell);
};

struct Workbook {
    QVector<Sheet> sheets;  // in the workbook's order
};

// Reads .xlsx/.xlsm (zip) or .xls (BIFF) by the file's content, not its name. nullopt with the reason in `error`
// when the file is missing, unreadable or of another kind.
std::optional<Workbook> Read(const QString &fileName, QString *error = nullptr);

// The reader program of .xls files: by default quillfield-xls beside the running program. Tests set it.
QString XlsReaderProgram();
void SetXlsReaderProgram(const QString &path);

// A day count since 1899-12-30 (1904-01-01 with the 1904 date system) as a date-time, rounded to the millisecond.
// A count under one day is a time of day in both systems, on 1899-12-30, the day that shows no date.
QDateTime SerialToDateTime(double serial, bool date1904 = false);
// Whether an Excel number format (built-in identifier, or custom format code) shows a date or a time.
bool IsDateFormat(int numFmtId, const QString &formatCode);

}  // namespace Spreadsheet
