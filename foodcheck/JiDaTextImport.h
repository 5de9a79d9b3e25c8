#pragma once
// The main window's import of check records from text files: GBK lines of 16 fields separated by "#", one record
// with one item per line.
//
// Fields (0-based): 0 check date, 2 check method, 3 standard (item), 4 check project (item), 5 great kind, 6 sample
// name, 7 result value (item), 8 unit (item), 9 checker, 10 inspected company, 11 producer, 12 sample amount,
// 13 instrument, 15 handling result; 1 and 14 are not used. The little kind is "其他".
//
// The parser turns the file into numbered lines and says what is wrong with a line (not 16 fields, a check date
// that is no date); it touches no database. The applier writes each conforming line that is no duplicate (a record
// of the same sample name, check date, checker and company with an item of the same project, result value and
// standard), record and item together or not at all, every value bound; a line whose duplicate test or write
// fails is not imported. The whole import is one transaction.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace JiDaText {

inline constexpr int FieldCount = 16;
// Far beyond any instrument's export; a larger file is refused whole.
inline constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;

struct Line {
    int number = 0;        // 1-based line of the file
    QStringList fields;
    QString problem;       // empty: the line conforms
};

// Blank lines are skipped; every other line (trimmed) is read.
QList<Line> Parse(const QByteArray &gbkText);

struct Counts {
    int read = 0;
    int imported = 0;
    int duplicates = 0;
    int nonConforming() const { return read - imported - duplicates; }
};
// Writes the lines; `failure` gets the reason when the import as a whole could not be written (then nothing is
// imported).
Counts Apply(const QList<Line> &lines, QString *failure = nullptr);

// The report "总共%d条，导入%d条，重复%d条，不合规范%d条".
QString Report(const Counts &counts);

// The action: asks for the file, checks it, imports it, opens the other-methods query when it is not open and
// reports the counts.
void Run(QObject *owner);

}  // namespace JiDaText
