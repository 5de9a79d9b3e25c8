/*
 * Reads three tester file formats and writes their records to the station database. GdyFile::Parse
 * walks a ".gdy" file with GdyCursor, and its Apply writes every record inside one savepoint, so a
 * failed record leaves nothing behind. NcyDatFile cuts a ".dat" file into 156-byte records, parses
 * their length-prefixed GBK fields, and inserts the rows one by one through statements prepared
 * once, logging the rows the table refuses. DayFiles picks day-named ".txt" files, cuts each line
 * to fixed columns and auto-saves each reading. Both row-by-row appliers relax commits for the run
 * and sync them before returning.
 */
#include "instruments/RecordFiles.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foundation/text/DateText.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/StationDatabase.h"
#include "instruments/CheckResultProc.h"
#include "instruments/ResultRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

namespace {

// A little-endian reader over a whole file that fails, instead of reading past the end, once the bytes run out.
class GdyCursor
{
public:
    // Keeps a reference, so the byte array must outlive the cursor.
    explicit GdyCursor(const QByteArray &bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    void skip(int n) { take(n); }
    // Assembles the bytes low first: 01 02 00 00 gives 0x0201 = 513. A failed read gives 0 and
    // leaves ok() false.
    quint32 u32()
    {
        const auto *p = take(4);
        return p ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24 : 0;
    }
    quint16 u16()
    {
        const auto *p = take(2);
        // The bytes are promoted to int before the shift, so the high byte is not lost before the
        // cast.
        return p ? quint16(p[0] | p[1] << 8) : 0;
    }
    QString string()
    {
        // A string is one length byte (0 to 255) followed by that many GBK bytes; length 0 gives
        // an empty string.
        const auto *length = take(1);
        if (!length)
            return {};
        const auto *p = take(*length);
        return p ? Gbk::decode(QByteArray(reinterpret_cast<const char *>(p), *length)) : QString();
    }

private:
    const uchar *take(int n)
    {
        // Once one read fails every later one fails too, so a caller can read a run of fields and
        // check ok() once; reading exactly up to the end still succeeds.
        if (!ok_ || n < 0 || pos_ + n > bytes_.size()) {
            ok_ = false;
            return nullptr;
        }
        const auto *p = reinterpret_cast<const uchar *>(bytes_.constData()) + pos_;
        pos_ += n;
        return p;
    }
    const QByteArray &bytes_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

const QString GdyCategory = QStringLiteral("ImportGDYQ501MA2");
const QString NcyCategory = QStringLiteral("ImportWQSR");
const QString DayFileCategory = QStringLiteral("LoadTMFileData");

// The first column of the first row ("" without a row); nullopt when the statement failed.
std::optional<QString> recordFilesScalar(const QString &sql, const QVariantList &params)
{
    // The parameters are bound by ExecBound, never pasted into the SQL text.
    QSqlQuery q(dmPublic->Database());
    if (!TdmPublic::ExecBound(q, sql, params))
        return std::nullopt;
    // An empty string, not nullopt, when the statement ran but found no row, so callers can tell
    // "not found" from "failed".
    return q.next() ? q.value(0).toString() : QString();
}

}  // namespace

namespace GdyFile {

QString ItemName(int item)
{
    static const QStringList names = {QStringLiteral("甲醛"), QStringLiteral("二氧化硫"), QStringLiteral("吊白块"),
                                      QStringLiteral("亚硝酸盐"), QStringLiteral("农残")};
    // Any number outside 0 to 4 gives an empty name.
    return item >= 0 && item < names.size() ? names[item] : QString();
}

QDateTime HoursTime(quint32 hours)
{
    // The base is a local time with no zone conversion: 24 hours gives the following day at 08:00.
    return QDateTime(QDate(1970, 1, 1), QTime(8, 0)).addSecs(qint64(hours) * 3600);
}

std::pair<QString, QString> SplitUnit(const QString &result)
{
    // A text shorter than five characters compares whole and never matches; "0.12MG/KG" gives
    // ("0.12", "mg/Kg").
    if (result.right(5).compare(QLatin1String("mg/kg"), Qt::CaseInsensitive) == 0)
        return {result.left(result.size() - 5), QStringLiteral("mg/Kg")};
    return {result, QString()};
}

std::optional<Content> Parse(const QByteArray &bytes)
{
    // Checked before any read, so an oversized file is refused without being walked.
    if (bytes.size() > MaxFileBytes)
        return std::nullopt;
    GdyCursor in(bytes);
    Content content;
    // The header holds five strings: the third and first make the company, the fifth is the sample
    // name, and the second and fourth are read only to move past them.
    const QString second = in.string();
    in.string();
    const QString first = in.string();
    in.string();
    content.sampleName = in.string();
    // Header strings "A" (third) and "B" (first) give the company "A,B".
    content.company = first + QLatin1Char(',') + second;
    content.submitted = HoursTime(in.u32());
    // Up to 65535 records; a count larger than the file holds is caught by the failed reads inside
    // the loop.
    const int count = in.u16();
    in.skip(6 + 8);
    // One check covers every header read, since a failed read turns every later one into a
    // failure.
    if (!in.ok())
        return std::nullopt;
    for (int n = 0; n < count; ++n) {
        Record record;
        in.skip(4);
        const quint32 item = in.u32();
        in.skip(8);
        record.result = in.string();
        in.skip(8);
        record.tested = HoursTime(in.u32());
        in.string();
        in.skip(2);
        // Checked after each record; a short record or an item above 4 refuses the whole file.
        // Bytes after the last counted record are ignored.
        if (!in.ok() || item > 4)
            return std::nullopt;
        record.item = int(item);
        content.records << record;
    }
    return content;
}

Outcome Apply(const Content &content, const ImportProgress &progress)
{
    // An empty file writes nothing and opens no savepoint.
    if (content.records.isEmpty())
        return Outcome::Empty;
    // A blank sample name is replaced by a placeholder text, which is used both for the stored
    // rows and for the kind look-ups.
    const QString sample =
        content.sampleName.trimmed().isEmpty() ? QStringLiteral("未知样品") : content.sampleName;
    // A failed look-up, a missing row and a blank kind all fall back to the same placeholder
    // category.
    const auto kinds = [&](const QString &sql) {
        const QString found = recordFilesScalar(sql, {sample}).value_or(QString());
        return found.trimmed().isEmpty() ? QStringLiteral("未知分类") : found;
    };
    // Both look-ups run once, before the savepoint, and every record of the file shares their
    // result.
    const QString little = kinds(QStringLiteral(
        "select L.LittleKind from T_SPECIALS S left join T_LittleKind L on S.LittleKindID = L.LittleKindID "
        "where S.Specials = ?"));
    const QString great = kinds(QStringLiteral(
        "select G.GreatKind from T_SPECIALS S left join T_LittleKind L on S.LittleKindID = L.LittleKindID "
        "left join T_GreatKind G on L.GreatKindID = G.GreatKindID where S.Specials = ?"));

    // Every insert below happens inside this savepoint; returning without commit() leaves the
    // rollback to it, as the comment further down says.
    Savepoint whole(dmPublic->Database(), QStringLiteral("gdyimport"));
    if (!whole.isActive()) {
        Mylog::WriteQuietly(whole.errorText(), GdyCategory);
        return Outcome::Damaged;
    }
    const int total = int(content.records.size());
    for (int n = 0; n < total; ++n) {
        const Record &r = content.records[n];
        FoodCheckRecord record;
        const auto [value, unit] = SplitUnit(r.result);
        // Each record gets a fresh GUID, so importing the same file twice stores it twice.
        const QList<std::pair<const char *, QVariant>> values = {
            {"FoodCheckID", MyApp::NewGuidString()},
            {"FarmID", MyApp::StationID(0)},
            {"CheckUser", MyApp::UserName()},
            {"SampleName", sample},
            {"LittleKind", little},
            {"GreatKind", great},
            {"CheckDate", r.tested},
            {"SONGJIANDATE", content.submitted},
            {"Company", content.company},
            {"CheckType", FoodCheck::OtherMethods},
            {"VerdictID", FoodCheck::VerdictPass},
        };
        QString error;
        // The first failing set keeps its error; later sets are skipped but the loop still runs to
        // the end.
        for (const auto &[column, v] : values)
            if (error.isEmpty())
                error = record.record.set(QLatin1String(column), v);
        FoodCheckRow item(FoodCheckRow::Table::Item);
        const QList<std::pair<const char *, QVariant>> itemValues = {
            {"VerdictID", FoodCheck::VerdictPass}, {"CheckProject", ItemName(r.item)},
            {"ResultValue", value}, {"Unit", unit}};
        for (const auto &[column, v] : itemValues)
            if (error.isEmpty())
                error = item.set(QLatin1String(column), v);
        record.items << item;
        if (error.isEmpty())
            FoodCheckStore::Insert(record, &error);
        if (!error.isEmpty()) {
            Mylog::WriteQuietly(QStringLiteral("record %1: %2").arg(n + 1).arg(error), GdyCategory);
            return Outcome::Damaged;  // the savepoint rolls back what this file wrote
        }
        // Progress is reported after each stored record, as (stored so far, total).
        if (progress)
            progress(n + 1, total);
    }
    // A failed commit counts as damage too.
    if (!whole.commit()) {
        Mylog::WriteQuietly(whole.errorText(), GdyCategory);
        return Outcome::Damaged;
    }
    return Outcome::Imported;
}

QString Message(Outcome outcome, int records)
{
    // Damaged breaks out of the switch and shares the final message with any value not listed.
    switch (outcome) {
    case Outcome::Empty:
        return QStringLiteral("空白的记录文件,没有记录导入!");
    case Outcome::Imported:
        return QStringLiteral("成功导入数据,包含 ") + QString::number(records) + QStringLiteral(" 项检测数据!");
    case Outcome::Damaged:
        break;
    }
    return QStringLiteral("数据导入异常,可能文件已经损坏!");
}

}  // namespace GdyFile

namespace NcyDatFile {

QString Record::dump() const
{
    // The single arg(number) fills %1, and the nine-argument arg then fills %2 to %10 in order.
    return QStringLiteral("%1: 卡号=%2 名称=%3 品种=%4 数量=%5 产地=%6 结果=%7 检测员=%8 时间=%9 备注=%10")
        .arg(number)
        .arg(cardNo, name, variety, quantity, origin, result, inspector, tested, remark);
}

std::optional<int> CountFromCnt(const QByteArray &cnt)
{
    // "x, 12 ,y" gives 12; the file must hold at least two commas, and a count of 0 is accepted.
    const QList<QByteArray> parts = cnt.split(',');
    if (parts.size() < 3)
        return std::nullopt;
    bool ok = false;
    const int count = parts[1].trimmed().toInt(&ok);
    if (!ok || count < 0 || count > MaxRecords)
        return std::nullopt;
    return count;
}

QString TimeText(quint8 a, quint8 b, quint16 w)
{
    // The minutes come from a and b: each full 17 in a adds 3 minutes, the remainder adds 0 (0 to
    // 4), 1 (5 to 10) or 2 (11 to 16), and each unit of b adds 45. With a = 40 and b = 2:
    // remainder 6 gives 1, 40 / 17 = 2 gives 6 and 2 × 45 = 90, so 97 minutes, 01:37 on day 0.
    const int rest = a % 17;
    const int minutes = (rest < 5 ? 0 : rest <= 10 ? 1 : 2) + (a / 17) * 3 + b * 45;
    // Minutes beyond a day carry into the date; the hour wraps within 0 to 23.
    const int days = minutes / 1440;
    const QTime time(minutes / 60 % 24, minutes % 60);
    // A zero date word gives a fixed text whatever a and b hold.
    if (w == 0)
        return QStringLiteral("1999-12-30 00:00:00");
    // Each step of w counts 8 days from the base day: w = 57814 lands 8 days after it, and the
    // carried days are added on top.
    const QDate day = QDate(1999, 12, 26).addDays((qint64(w) - 57813) * 8 + days);
    return DateText::Format(QDateTime(day, time));
}

std::optional<Record> ParseRecord(const QByteArray &record, int number)
{
    // Bounded both by the bytes given and by RecordSize, so a longer slice cannot be read past
    // byte 155.
    const auto byte = [&](int at) -> std::optional<int> {
        if (at < 0 || at >= record.size() || at >= RecordSize)
            return std::nullopt;
        return int(uchar(record[at]));
    };
    // A text field: its length byte at p + 2 and its text from p + 4, ending at its length or a zero byte.
    bool ok = true;
    // A failure clears ok and returns empty; later calls keep going, and the checks after them
    // discard the record.
    const auto text = [&](int p, int *length) -> QString {
        const auto n = byte(p + 2);
        // The length byte is read at p + 2, so p + 2 also has to lie inside the record.
        if (!n || p + 4 + *n > RecordSize || p + 4 + *n > record.size()) {
            ok = false;
            return {};
        }
        *length = *n;
        QByteArray bytes = record.mid(p + 4, *n);
        // A zero byte ends the text before its stated length; the next field still starts after
        // the full length.
        if (const auto zero = bytes.indexOf('\0'); zero >= 0)
            bytes.truncate(zero);
        return Gbk::decode(bytes);
    };
    Record r;
    r.number = number;
    int length = 0;
    int p = 0;
    r.cardNo = text(p, &length);
    // Each field spans its length plus 4 bytes: a card number of length 5 puts the name at byte 9.
    p = length + 4;
    r.name = text(p, &length);
    if (!ok)
        return std::nullopt;
    // q is the first byte after the name.
    const int q = p + length + 4;
    const auto flag = byte(q);
    if (!flag)
        return std::nullopt;
    // A nonzero byte at q puts the variety field 6 bytes on instead of 4.
    p = *flag != 0 ? q + 6 : q + 4;
    r.variety = text(p, &length);
    p += length + 4;
    const auto low = byte(p), high = byte(p + 1);
    if (!ok || !low || !high)
        return std::nullopt;
    // Two bytes, low first, straight after the variety: 0x10 and 0x01 give "272".
    r.quantity = QString::number(*low | *high << 8);
    p += 2;
    r.origin = text(p, &length);
    p += length + 4;
    r.result = text(p, &length);
    // A trailing "%" is dropped so that the applier can read the result as a number.
    if (r.result.endsWith(QLatin1Char('%')))
        r.result.chop(1);
    p += length + 4;
    r.inspector = text(p, &length);
    p += length + 4;
    // The time bytes lie at p + 3 to p + 6 after the inspector's field, and the remark begins 8
    // bytes after p.
    const auto a = byte(p + 3), b = byte(p + 4), w0 = byte(p + 5), w1 = byte(p + 6);
    if (!ok || !a || !b || !w0 || !w1)
        return std::nullopt;
    r.tested = TimeText(quint8(*a), quint8(*b), quint16(*w0 | *w1 << 8));
    p += 8;
    r.remark = text(p, &length);
    if (!ok)
        return std::nullopt;
    return r;
}

std::optional<QList<Record>> ParseAll(const QByteArray &dat, int count, QString *problem)
{
    QList<Record> records;
    for (int n = 1; n <= count; ++n) {
        // Record n starts at (n − 1) × 156, so record 3 starts at 312; the product is taken in 64
        // bits.
        const qint64 at = qint64(n - 1) * RecordSize;
        std::optional<Record> r;
        // A record that would run past the end of the file is treated like a damaged one.
        if (at + RecordSize <= dat.size())
            r = ParseRecord(dat.mid(at, RecordSize), n);
        // The first missing or damaged record refuses the whole file; records beyond `count` are
        // ignored.
        if (!r) {
            if (problem)
                *problem = QStringLiteral("record %1: Invalid File Format!").arg(n);
            return std::nullopt;
        }
        records << *r;
    }
    return records;
}

Applied Apply(const QList<Record> &records, const ImportProgress &progress)
{
    Applied applied;
    const int total = int(records.size());
    // A tester's file names a few varieties and origins many times: each is looked up once (a failed look-up is
    // tried again with the next record), and the statements are prepared once for the file.
    QSqlDatabase db = dmPublic->Database();
    // Row by row, each row's commit without a wait for the disk; all of them are on it before the import ends.
    const StationDatabase::RelaxedCommits relaxed(BulkStatement::Handle(db));
    // The three statements are prepared once and reused for every record.
    BulkStatement species(db, QStringLiteral("select SpecialsID from T_SPECIALS where Specials = ? limit 1"));
    BulkStatement places(db,
                         QStringLiteral("select ProducePlaceID from T_PRODUCEPLACE where ProducePlace = ? limit 1"));
    BulkStatement insert(db, QStringLiteral("insert into T_VRESULT (SampleNo, SpecialsID, ProducePlaceID, RATE, "
                                            "SONGJIANBASENUM, TIMEDO, COMPANY, CHECKUNIT, Descript, PROVIDERTYPE) "
                                            "values (?,?,?,?,?,?,?,?,?,?)"));
    QHash<QString, QString> speciesIds, placeIds;
    // A name found once is cached together with its id, which may be empty when no row matched, so
    // a missing name is asked only once; a failed exec caches nothing and is retried with the next
    // record.
    const auto lookup = [](BulkStatement &statement, QHash<QString, QString> &known, const QString &name) {
        if (const auto it = known.constFind(name); it != known.constEnd())
            return *it;
        if (!statement.exec({name}))
            return QString();
        const QString id = statement.next() ? statement.value(0).toString() : QString();
        statement.finish();
        known.insert(name, id);
        return id;
    };
    for (int n = 0; n < total; ++n) {
        const Record &r = records[n];
        // What the table's typed and sized columns would not take: the row is dropped and named in the log.
        QString refusal;
        // A result that does not read as a number refuses the row before any look-up or insert.
        const auto rate = NumberText::toDouble(r.result);
        if (!rate)
            refusal = QStringLiteral("the result \"%1\" is no number").arg(r.result);
        else if (r.cardNo.size() > 20 || r.name.size() > 80 || r.inspector.size() > 50 || r.remark.size() > 200)
            refusal = QStringLiteral("a text is wider than its column");
        if (refusal.isEmpty()) {
            const QString specials = lookup(species, speciesIds, r.variety);
            const QString place = lookup(places, placeIds, r.origin);
            // The bound values follow the column list: card number as SampleNo, name as COMPANY,
            // inspector as CHECKUNIT, remark as Descript; a quantity that is not a number is
            // stored as 0.
            if (!insert.exec({r.cardNo, specials, place, *rate, r.quantity.toDouble(), r.tested, r.name, r.inspector,
                              r.remark, QStringLiteral("NCY01")}))
                refusal = insert.lastError().text();
        }
        // Every record counts once, either as imported or as refused.
        if (refusal.isEmpty())
            ++applied.imported;
        else {
            ++applied.refused;
            Mylog::WriteQuietly(QStringLiteral("record %1 not imported: %2").arg(r.number).arg(refusal), NcyCategory);
        }
        if (progress)
            progress(n + 1, total);
    }
    // Brings the commits that were made without waiting onto the disk before the counts are
    // returned.
    StationDatabase::SyncCommits(BulkStatement::Handle(db));
    return applied;
}

}  // namespace NcyDatFile

namespace DayFiles {

QStringList List(const QString &folder, const QDate &from, const QDate &to)
{
    QStringList files;
    const QDir dir(folder);
    // The "*.txt" filter lists the candidates; each one is then checked for an eight-character
    // base name and a "txt" suffix in any case.
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QString base = info.completeBaseName();
        if (base.size() != 8 || info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0)
            continue;
        // The base name "yyyymmdd" is read as a date; a name that is no valid date, such as month
        // 13, is skipped.
        const QDate day = QDate::fromString(base.left(4) + QLatin1Char('-') + base.mid(4, 2) + QLatin1Char('-') +
                                                base.mid(6, 2),
                                            QStringLiteral("yyyy-MM-dd"));
        // Both ends are included; when `from` lies after `to` no file is chosen.
        if (day.isValid() && day >= from && day <= to)
            files << info.absoluteFilePath();
    }
    return files;
}

QList<QByteArray> Lines(const QByteArray &content)
{
    QList<QByteArray> lines;
    // A file ending in a line break yields a final empty piece, so the loop ends there.
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Everything after the first empty line is ignored.
        if (line.isEmpty())
            break;
        lines << line;
    }
    return lines;
}

std::optional<QByteArray> Cut(const QByteArray &line)
{
    // Lines of 37 bytes or fewer never count.
    if (line.size() <= 37)
        return std::nullopt;
    // The last "%" must have at least four bytes before it to hold the rate.
    const qsizetype percent = line.lastIndexOf('%');
    if (percent < 4)
        return std::nullopt;
    // From four characters before the last "%", without the line's last character and then one more.
    QByteArray kept = line.mid(percent - 4, line.size() - 1 - (percent - 4));
    // Only a zero byte in the first five kept bytes is treated as part of the rate; otherwise one
    // more trailing byte is dropped and the cut is done.
    const qsizetype zero = kept.indexOf('\0');
    if (zero < 0 || zero > 4) {
        kept.chop(1);
        return kept;
    }
    // A zero byte in the rate: what stood up to it is replaced by as many "0" as put "%" in column 5 again.
    kept = kept.mid(zero + 1);
    kept.chop(1);
    const qsizetype at = kept.indexOf('%');
    return QByteArray(4 - at, '0') + kept;
}

std::optional<Reading> ReadLine(const QByteArray &line)
{
    const auto kept = Cut(line);
    // The fields read below reach up to byte 49, so a shorter cut line does not count.
    if (!kept || kept->size() < 50)
        return std::nullopt;
    const QByteArray &k = *kept;
    QByteArray rateText = k.left(4);
    // Blanks and zero bytes in the rate become "0": " 5.2" reads as "05.2".
    for (char &c : rateText)
        if (c == ' ' || c == '\0')
            c = '0';
    QByteArray year = k.mid(19, 4);
    // A zero byte at the start of the year is read as "2".
    if (year[0] == '\0')
        year[0] = '2';
    const auto rate = NumberText::toDouble(QString::fromLatin1(rateText));
    // The year sits at bytes 19 to 22, the month at 23 to 24, the day at 25 to 26 and the time at
    // 28 to 35.
    const QDateTime tested = QDateTime::fromString(
        QString::fromLatin1(year + '-' + k.mid(23, 2) + '-' + k.mid(25, 2) + ' ' + k.mid(28, 8)),
        QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!rate || !tested.isValid())
        return std::nullopt;
    // The channel field is bytes 47 to 49 with its zero bytes removed; its first character is
    // always taken as the letter.
    QByteArray channelText = k.mid(47, 3);
    channelText.replace('\0', QByteArray());
    if (channelText.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int number = channelText.mid(1).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    const char letter = channelText[0];
    // Letters A to D add 0, 8, 16 or 24, and any other first character adds nothing: "B3" gives
    // channel 11.
    const int offset = letter >= 'A' && letter <= 'D' ? (letter - 'A') * 8 : 0;
    return Reading{*rate, tested, number + offset};
}

Applied Apply(const QStringList &files)
{
    Applied applied;
    // Line by line, each save's commit without a wait for the disk; all of them are on it before the import ends.
    sqlite3 *db = BulkStatement::Handle(dmPublic->Database());
    // Commits during the run do not wait for the disk; SyncCommits at the end puts them on it.
    const StationDatabase::RelaxedCommits relaxed(db);
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            Mylog::WriteQuietly(name + QStringLiteral(": ") + file.errorString(), DayFileCategory);
            // A file that does not open is logged and skipped, and the remaining files are still
            // read.
            continue;
        }
        // A day holds at most a few thousand lines; this bounds a file that is something else.
        const QByteArray content = file.read(16LL * 1024 * 1024);
        for (const QByteArray &line : Lines(content)) {
            const auto reading = ReadLine(line);
            if (!reading)
                continue;
            ++applied.lines;
            ResultRecord result;
            result.UserID = MyApp::UserID();
            result.Rate = reading->rate;
            result.TimeDo = reading->tested;
            result.Channel = QString::number(reading->channel);
            result.ProviderType = QStringLiteral("TAVONT");
            // A fresh TCheckResultProc for each line; a line counts as saved only when
            // AutoSaveResult returns true.
            if (TCheckResultProc().AutoSaveResult(result, 0))
                ++applied.saved;
        }
    }
    // Every save of every file is on the disk before the counts are returned.
    StationDatabase::SyncCommits(db);
    return applied;
}

}  // namespace DayFiles
