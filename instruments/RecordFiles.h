#pragma once
// Files that testers leave their results in, read by the main window's import actions:
//   - GdyFile: the GDYQ-501MA2's ".gdy" record file -> food-check records, the whole file or nothing;
//   - NcyDatFile: the NCY-01/PCC testers' ".dat" of 156-byte records with "UserInfoCount.cnt" -> T_VRESULT rows;
//   - DayFiles: the multi-channel tester's day files "yyyymmdd.txt" -> auto-saved results.
// Each parser turns bytes into raw records or says why it refuses them and touches no database; each applier holds
// the policy of its import (what is refused, what is a duplicate) and writes, every value bound.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Progress of a long run: (done, total).
using ImportProgress = std::function<void(int, int)>;

namespace GdyFile {
// Far beyond what the tester's memory holds; a larger file is no record file.
inline constexpr qint64 MaxFileBytes = 16LL * 1024 * 1024;

struct Record {
    int item = 0;         // 0 to 4
    QString result;       // as written, possibly ending in a unit
    QDateTime tested;
};
struct Content {
    QString company;      // header string 3 + "," + header string 1
    QString sampleName;   // header string 5 as written (may be blank)
    QDateTime submitted;
    QList<Record> records;
};

// "甲醛", "二氧化硫", "吊白块", "亚硝酸盐", "农残"; empty for any other number.
QString ItemName(int item);
// Hours counted from 1970-01-01 08:00, the tester's clock without any time-zone conversion.
QDateTime HoursTime(quint32 hours);
// The result text without a final "mg/kg" (any case) and the unit "mg/Kg", or the text unchanged and no unit.
std::pair<QString, QString> SplitUnit(const QString &result);

// nullopt when the file is damaged: shorter than its header or its records say, or an item number outside 0 to 4.
std::optional<Content> Parse(const QByteArray &bytes);

enum class Outcome { Empty, Imported, Damaged };
// Writes one record with one item per file record in one transaction; Damaged means nothing was written.
Outcome Apply(const Content &content, const ImportProgress &progress = {});
// The message the import ends with.
QString Message(Outcome outcome, int records);
}  // namespace GdyFile

namespace NcyDatFile {
inline constexpr int RecordSize = 156;
// The tester keeps a few thousand records; a count beyond this is a damaged count file.
inline constexpr int MaxRecords = 1000000;

struct Record {
    int number = 0;       // 1-based
    QString cardNo, name, variety, quantity, origin, result, inspector, remark;
    QString tested;       // stored form "yyyy-MM-dd hh:mm:ss"
    QString dump() const; // the text shown in the hidden memo
};

// The text between the first and the second comma of the count file, as a count; nullopt when it is none.
std::optional<int> CountFromCnt(const QByteArray &cnt);
// The test time of the bytes a = b[p + 3], b = b[p + 4] and the date word w: "yyyy-MM-dd hh:mm:ss".
QString TimeText(quint8 a, quint8 b, quint16 w);
// One record of the file; nullopt when a field runs past its 156 bytes.
std::optional<Record> ParseRecord(const QByteArray &record, int number);
// Records 1 to `count`; nullopt (with the record number in `problem`) when one is missing or damaged.
std::optional<QList<Record>> ParseAll(const QByteArray &dat, int count, QString *problem = nullptr);

struct Applied {
    int imported = 0;
    int refused = 0;      // rows the table would not take (logged with their record number)
};
// Writes one T_VRESULT row per record, one by one.
Applied Apply(const QList<Record> &records, const ImportProgress &progress = {});
}  // namespace NcyDatFile

namespace DayFiles {
// The ".txt" files in `folder` named by a day from `from` to `to` (both included), in name order, as full paths.
QStringList List(const QString &folder, const QDate &from, const QDate &to);
// The lines of a day file up to the first empty one (CR LF or LF), as bytes.
QList<QByteArray> Lines(const QByteArray &content);
// The line cut so that the rate stands in columns 1 to 4 and "%" in column 5; nullopt when the line does not count.
std::optional<QByteArray> Cut(const QByteArray &line);

struct Reading {
    double rate = 0;
    QDateTime tested;
    int channel = 0;
};
// The reading of a line; nullopt for a line that does not count or whose fields do not read.
std::optional<Reading> ReadLine(const QByteArray &line);

struct Applied {
    int lines = 0;        // lines that read as results
    int saved = 0;        // of them, stored or already stored before
};
// Reads each file and stores every reading as an auto-saved result of the current user ("TAVONT").
Applied Apply(const QStringList &files);
}  // namespace DayFiles
