/*
 * Builds a database that imitates ten years of a testing station's work, keeps it between runs,
 * and reopens it for the benchmarks; it also holds two meters, one for the longest stall of the
 * event loop and one for growth of resident memory. Folder() makes the station at most once per
 * process. makeStation reuses a kept station when its mark file shows the current layout.
 * Otherwise it lays out the schema, then writes the dictionaries and pesticide results straight
 * through SQLite, and only then connects the program's data module to write food-check records,
 * plates and daily reports through the program's own stores. Open() shares that one module.
 * AtClose queues cleanups, and Close runs them before dropping the module. BareConnection and
 * BarePrepare give the bare loops a separate read-only SQLite handle.
 */
#include "bench/DecadeStation.h"

#include "bench/VResultGenerator.h"
#include "foodcheck/FoodCheckRecord.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/data/PublicDM.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/text/DateText.h"
#include "foundation/text/NumberText.h"
#include "resources/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#ifndef QUILLFIELD_DECADE_DIR
// A relative default: decadeFolder makes it absolute against the current working directory, so
// runs from different directories use different stations.
#define QUILLFIELD_DECADE_DIR "decade-station"
#endif

namespace {

// Raised whenever what the generator writes changes, so that a kept station of an older layout is made again.
constexpr int DecadeLayout = 1;
// This file sits beside the database. makeStation writes it first with layout 0 and rewrites it
// with DecadeLayout and the last day only after every write has finished.
const QString DecadeMarkName = QStringLiteral("decade-station.mark");
// The station's registration: results' keys and records' check unit carry it.
const QString DecadeStationID = QStringLiteral("330102000001");
// Written as the check unit of every pesticide result.
const QString DecadeCheckUnit = QStringLiteral("农产品质量安全检测站");

// The environment variable wins over the compiled default. The result always ends in a slash, so
// callers append file names directly: "decade-station" run from /tmp gives "/tmp/decade-station/".
QString decadeFolder()
{
    QString dir = qEnvironmentVariable("QUILLFIELD_DECADE_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(QUILLFIELD_DECADE_DIR);
    return QDir(dir).absolutePath() + QLatin1Char('/');
}

// SQLITE_DONE and SQLITE_ROW count as success, so the results of sqlite3_step can pass through the
// same check as those of prepare and exec; any other code throws with the label and SQLite's
// message.
void decadeCheck(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The mark's lines: the layout, then the last day.
struct DecadeMark {
    // Stays 0 when the first line is missing or not a number. That is also the value written while
    // a station is being made, so such a mark never matches DecadeLayout.
    int layout = 0;
    // Invalid when the second line is empty or not an ISO date; LastDay then falls back to today.
    QDate lastDay;
};

// Returns nullopt only when the file cannot be opened. A file that is present but garbled still
// yields a mark with layout 0, and makeStation takes that as a station of this bench that must be
// made again.
std::optional<DecadeMark> readDecadeMark(const QString &folder)
{
    QFile f(folder + DecadeMarkName);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    DecadeMark mark;
    mark.layout = lines.value(0).toInt();
    mark.lastDay = QDate::fromString(lines.value(1).trimmed(), Qt::ISODate);
    return mark;
}

// ---- how a station's work spreads

// Picks one of `count` items so that the first few are common and most are rare (Zipf's law).
class Skewed
{
public:
    // Stores normalized running sums of 1/i^exponent for i = 1..count. For example, count 3 with
    // exponent 1 gives weights 1, 0.5 and 0.333 (sum 1.833) and stores 0.545, 0.818 and 1.0. The
    // last entry is the sum divided by itself, so it is exactly 1.
    Skewed(int count, double exponent)
    {
        double sum = 0;
        cumulative_.reserve(size_t(count));
        for (int i = 1; i <= count; ++i)
            cumulative_.push_back(sum += 1.0 / std::pow(double(i), exponent));
        for (double &c : cumulative_)
            c /= sum;
    }
    // Returns the first index whose running sum is not below u. In the example above, u = 0.6
    // gives index 1. Since u < 1 and the last sum is exactly 1, the index stays below count. count
    // must be positive: with zero the vector is empty and 0 is returned for an item that does not
    // exist.
    int pick(std::mt19937_64 &random) const
    {
        const double u = std::uniform_real_distribution<double>(0, 1)(random);
        return int(std::lower_bound(cumulative_.begin(), cumulative_.end(), u) - cumulative_.begin());
    }

private:
    // Nondecreasing, ending at exactly 1; lower_bound in pick relies on that order.
    std::vector<double> cumulative_;
};

// How many pieces of one kind of work fall on each day of the ten years: weekdays busy, Saturdays less, Sundays
// little, later years busier than the first, each day a little above or below its like.
std::vector<int> spreadOverDays(int total, const QDate &first, int days, std::mt19937_64 &random)
{
    // One weight per day, later scaled so that all the days together receive exactly `total`.
    std::vector<double> weight(static_cast<size_t>(days));
    std::uniform_real_distribution<double> jitter(0.8, 1.2);
    double sum = 0;
    for (int d = 0; d < days; ++d) {
        const int dow = first.addDays(d).dayOfWeek();
        // Qt numbers Monday 1 to Sunday 7, so Sundays weigh 0.25 and Saturdays 0.55.
        const double week = dow == 7 ? 0.25 : dow == 6 ? 0.55 : 1.0;
        // Rises linearly from 0.6 on the first day to nearly 1.4 on the last, so the last year is
        // a little over twice as busy as the first.
        const double growth = 0.6 + 0.8 * double(d) / days;
        sum += weight[size_t(d)] = week * growth * jitter(random);
    }
    std::vector<int> counts(static_cast<size_t>(days));
    double cumulative = 0;
    long long given = 0;
    // The running total is rounded, not each day, so rounding errors do not pile up. The last day
    // takes exactly what remains, which makes the counts sum to total. For example, 10 pieces over
    // three equal days give running values 3.33, 6.67 and 10, rounded to 3, 7 and 10, so the
    // counts are 3, 4 and 3.
    for (int d = 0; d < days; ++d) {
        cumulative += weight[size_t(d)] * total / sum;
        const long long upTo = d + 1 == days ? total : std::llround(cumulative);
        counts[size_t(d)] = int(upTo - given);
        given = upTo;
    }
    return counts;
}

// `n` moments of a working day (06:30 to 17:30), in order.
std::vector<QDateTime> momentsOfDay(const QDate &day, int n, std::mt19937_64 &random)
{
    // Every second from 06:30 to 17:30 inclusive can be drawn. Draws are independent, so two
    // moments can coincide.
    std::uniform_int_distribution<int> second(6 * 3600 + 1800, 17 * 3600 + 1800);
    std::vector<int> seconds(static_cast<size_t>(n));
    for (int &s : seconds)
        s = second(random);
    // Sorted so that callers can hand the moments out in order of time.
    std::sort(seconds.begin(), seconds.end());
    std::vector<QDateTime> moments;
    moments.reserve(size_t(n));
    for (int s : seconds)
        moments.emplace_back(day, QTime(0, 0).addSecs(s));
    return moments;
}

// Sent unless it is recent: nearly everything of the last month waits, about one in sixty older pieces too (an
// upload that failed and was not repeated).
bool isSent(const QDate &day, const QDate &lastDay, std::mt19937_64 &random)
{
    // Exactly one number is drawn whichever branch applies, so the random stream advances the same
    // way for recent and older work. Days after lastDay count as recent because daysTo is
    // negative.
    const double u = std::uniform_real_distribution<double>(0, 1)(random);
    return day.daysTo(lastDay) < 30 ? u < 0.1 : u >= 0.017;
}

QString uploadMoment(const QDateTime &done, const QDate &lastDay)
{
    // The upload is placed 2 h 17 min after the work. If that would pass the station's last day,
    // the work moment itself is used, so no upload lies after the last day.
    QDateTime sent = done.addSecs(2 * 3600 + 17 * 60);
    if (sent.date() > lastDay)
        sent = done;
    return DateText::Format(sent);
}

// ---- the dictionaries

const char *const DecadeAreas[] = {"北京", "天津", "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "上海",
                                   "江苏", "浙江", "安徽", "福建", "江西", "山东", "河南", "湖北", "湖南", "广东",
                                   "广西", "海南", "重庆", "四川", "贵州", "云南", "陕西", "甘肃", "青海", "宁夏",
                                   "新疆", "本地", "城东", "城西", "城南", "城北", "江北", "江南", "高新区"};
// The checker loop in writeDictionaries indexes this array for every i below
// DecadeStation::Checkers, so that constant must stay within these twenty names.
const char *const DecadeCheckers[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵敏", "黄磊", "周杰",
                                      "吴昊", "徐丽", "孙强", "胡军", "朱红", "高峰", "林涛", "何平", "郭亮",
                                      "马超", "罗琳"};

// One sample name with its key and the names of its little and great kind, read back through the
// joins at the end of writeDictionaries.
struct Species {
    QString id, name, littleKind, greatKind;
};
// A company's name and type as stored in T_INSPECTEDCOMPANY.
struct Company {
    QString name, type;
};

// checkerIds and checkerNames are parallel lists in UserCode order, and placeIds and placeNames
// are parallel lists in PlaceSort order; entry i of one belongs to entry i of the other.
struct Dictionaries {
    std::vector<Species> species;
    std::vector<Company> companies;
    QStringList checkerIds, checkerNames;
    QStringList placeIds, placeNames;
};

// For statements that return no rows; the SQL text itself labels any error.
void decadeExec(sqlite3 *db, const char *sql)
{
    decadeCheck(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// Binds the values as text to parameters 1..n, steps once, and resets so the same statement takes
// the next row. SQLITE_TRANSIENT makes SQLite copy the bytes, because `v` is destroyed at the end
// of each turn of the loop.
void bindTexts(sqlite3 *db, sqlite3_stmt *s, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray v = values[i].toUtf8();
        sqlite3_bind_text(s, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    decadeCheck(db, sqlite3_step(s), "insert dictionary row");
    sqlite3_reset(s);
}

// Sample names to 5,000 (each starter variety again by its origins), inspected companies to 2,000, the checkers;
// then reads what the results and records name.
Dictionaries writeDictionaries(const QString &file)
{
    // The file already exists here, laid out by ProgramFolder::Layout in makeStation.
    sqlite3 *db = nullptr;
    decadeCheck(db, sqlite3_open(QFile::encodeName(file).constData(), &db), "open");
    // Closes the handle on every way out, thrown errors included. A throw before COMMIT therefore
    // closes with the transaction open, and SQLite rolls back every insert made here.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    // All three kinds of insert share one transaction, committed only after the checkers.
    decadeExec(db, "BEGIN");
    Dictionaries d;
    sqlite3_stmt *s = nullptr;
    decadeCheck(db, sqlite3_prepare_v2(db,
                                       "select s.SpecialsID, s.Specials, s.LittleKindID from T_SPECIALS s "
                                       "order by s.SpecialsSort",
                                       -1, &s, nullptr),
                "read species");
    struct Base {
        QString name, littleKindId;
    };
    std::vector<Base> bases;
    // One past the largest numeric SpecialsID, so the new keys do not collide with the layout's
    // own varieties. A key that is not numeric reads as 0.
    int nextKey = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        bases.push_back({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)))});
        nextKey = std::max(nextKey, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))).toInt() + 1);
    }
    sqlite3_finalize(s);
    // Without starter varieties the modulo below would divide by zero.
    if (bases.empty())
        throw std::runtime_error("the layout wrote no varieties");
    decadeCheck(db, sqlite3_prepare_v2(db, "insert into T_SPECIALS (SpecialsID, LittleKindID, Specials, IsLock, "
                                           "SpecialsSort) values (?, ?, ?, 0, ?)",
                                       -1, &s, nullptr),
                "prepare species");
    const int existing = int(bases.size());
    // Only tops the table up to SampleNames; if the layout already holds that many, nothing is
    // added.
    for (int i = 0; existing + i < DecadeStation::SampleNames; ++i) {
        // The starters cycle fastest, and each full cycle moves to the next area prefix. With 100
        // starters, i = 250 takes starter 50 with the third area. The key doubles as the sort
        // value.
        const Base &base = bases[size_t(i) % bases.size()];
        const QString area = QString::fromUtf8(DecadeAreas[(size_t(i) / bases.size()) % std::size(DecadeAreas)]);
        const QString key = QString::number(nextKey + i);
        bindTexts(db, s, {key, base.littleKindId, area + base.name, key});
    }
    sqlite3_finalize(s);

    // Ordered so that the type given to each generated company is the same on every making.
    decadeCheck(db, sqlite3_prepare_v2(db, "select ICTNames from T_InspectedCompanyType order by 1", -1, &s, nullptr),
                "read company types");
    QStringList types;
    while (sqlite3_step(s) == SQLITE_ROW)
        types << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    // Existing companies count toward InspectedCompanies, just as existing varieties count toward
    // SampleNames.
    decadeCheck(db, sqlite3_prepare_v2(db, "select count(*) from T_INSPECTEDCOMPANY", -1, &s, nullptr), "count");
    sqlite3_step(s);
    const int companiesThere = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    decadeCheck(db, sqlite3_prepare_v2(db, "insert into T_INSPECTEDCOMPANY (INSPECTEDCOMPANYID, CompanyName, "
                                           "CompanyType, ADDRESS, IsLock) values (?, ?, ?, ?, 0)",
                                       -1, &s, nullptr),
                "prepare companies");
    // At least one company type must exist, since its count is used as a divisor below.
    for (int i = 0; companiesThere + i < DecadeStation::InspectedCompanies; ++i) {
        // The area cycles fastest, then the type, then the round, with 38 areas. With five types,
        // i = 200 gives area 200 % 38 = 10, type (200 / 38) % 5 = 0 and round 200 / 190 = 1. The
        // round suffix keeps names unique once area and type repeat.
        const QString area = QString::fromUtf8(DecadeAreas[size_t(i) % std::size(DecadeAreas)]);
        const QString type = types.value(i / int(std::size(DecadeAreas)) % int(types.size()));
        const int round = i / int(std::size(DecadeAreas) * types.size());
        QString name = area + type;
        if (round > 0)
            name += QStringLiteral("第%1经营户").arg(round);
        // The ID is a fixed base plus i, so the IDs are distinct. House numbers cycle from 1 to
        // 300.
        bindTexts(db, s, {QString::number(20160101080000000LL + i), name, type, area + QStringLiteral("路%1号").arg(i % 300 + 1)});
    }
    sqlite3_finalize(s);

    decadeCheck(db, sqlite3_prepare_v2(db, "insert into T_USERINFO (UserID, UserCode, UserName, IsAdmin, IsLock) "
                                           "values (?, ?, ?, '0', 0)",
                                       -1, &s, nullptr),
                "prepare checkers");
    // Codes are padded to two digits ("jc01" to "jc20"), so the ordering by UserCode used when
    // reading back matches the order of DecadeCheckers.
    for (int i = 0; i < DecadeStation::Checkers; ++i)
        bindTexts(db, s, {QStringLiteral("{0000%1-C0DE-4000-8000-00000000DECA}").arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("jc%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                          QString::fromUtf8(DecadeCheckers[i])});
    sqlite3_finalize(s);
    decadeExec(db, "COMMIT");

    // What the results and records name, read back as stored.
    decadeCheck(db, sqlite3_prepare_v2(db,
                                       "select s.SpecialsID, s.Specials, lk.LittleKind, gk.GreatKind from T_SPECIALS s "
                                       "join T_LittleKind lk on lk.LittleKindID = s.LittleKindID "
                                       "join T_GreatKind gk on gk.GreatKindID = lk.GreatKindID order by s.SpecialsSort",
                                       -1, &s, nullptr),
                "read species");
    // Captures `s` by reference, so it reads from whichever statement is prepared at the time it
    // is called.
    const auto text = [&s](int c) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c))); };
    while (sqlite3_step(s) == SQLITE_ROW)
        d.species.push_back({text(0), text(1), text(2), text(3)});
    sqlite3_finalize(s);
    // Rowid order puts the layout's companies first; Skewed then treats them as the most common.
    decadeCheck(db, sqlite3_prepare_v2(db, "select CompanyName, CompanyType from T_INSPECTEDCOMPANY order by rowid", -1,
                                       &s, nullptr),
                "read companies");
    while (sqlite3_step(s) == SQLITE_ROW)
        d.companies.push_back({text(0), text(1)});
    sqlite3_finalize(s);
    // Only the checkers written above, found through their 'jc' codes; the layout's other users
    // are not read.
    decadeCheck(db, sqlite3_prepare_v2(db, "select UserID, UserName from T_USERINFO where UserCode like 'jc%' "
                                           "order by UserCode", -1, &s, nullptr),
                "read checkers");
    while (sqlite3_step(s) == SQLITE_ROW) {
        d.checkerIds << text(0);
        d.checkerNames << text(1);
    }
    sqlite3_finalize(s);
    // Origins in PlaceSort order; Skewed with exponent 1.4 in writeResults makes the first few of
    // them dominate.
    decadeCheck(db, sqlite3_prepare_v2(db, "select ProducePlaceID, ProducePlace from T_PRODUCEPLACE order by PlaceSort",
                                       -1, &s, nullptr),
                "read origins");
    while (sqlite3_step(s) == SQLITE_ROW) {
        d.placeIds << text(0);
        d.placeNames << text(1);
    }
    sqlite3_finalize(s);
    return d;
}

// ---- pesticide results

void writeResults(const QString &file, const Dictionaries &d, const QDate &first, int days, const QDate &lastDay)
{
    // Has its own seed, so the results do not depend on how many numbers the record writer draws.
    std::mt19937_64 random(1001);
    const std::vector<int> perDay = spreadOverDays(DecadeStation::PesticideResults, first, days, random);
    // Each Skewed needs a non-empty dictionary: an empty one makes pick return 0, which has no
    // item to index.
    const Skewed species(int(d.species.size()), 0.9);
    const Skewed companies(int(d.companies.size()), 0.9);
    const Skewed places(int(d.placeIds.size()), 1.4);
    // The instruments of a station over the years, most results from its multi-channel tester and quick cards.
    struct Instrument {
        const char *code;
        int channels;
        double share;
    };
    static const Instrument instruments[] = {{"TAVONT", 8, 0.52}, {"QCARD", 1, 0.2}, {"RP410", 4, 0.08},
                                             {"KRVZ517H", 32, 0.07}, {"MK3", 1, 0.04}, {"YXXPR8T", 8, 0.04},
                                             {"PR202", 2, 0.03}, {"GDYN", 1, 0.01}, {"OTHERS", 1, 0.01}};
    // The weights list the shares in the order of the table, so index i picks instruments[i]; the
    // two must change together.
    std::discrete_distribution<int> instrument({0.52, 0.2, 0.08, 0.07, 0.04, 0.04, 0.03, 0.01, 0.01});
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> millis(0, 999);
    // Needs at least one checker, or the range becomes (0, -1).
    std::uniform_int_distribution<int> checkers(0, int(d.checkerIds.size()) - 1);

    // Starts at -1 so that the first row advances the cursor to day 0.
    int day = -1;
    std::vector<QDateTime> moments;
    size_t inDay = 0;
    int monthSerial = 0;
    int month = -1;
    const std::string station = DecadeStationID.right(5).toStdString();
    const std::string checkUnit = DecadeCheckUnit.toStdString();
    // The callback works as a cursor over days and moments, so it assumes the rows are asked for
    // in order. Because the day counts sum exactly to PesticideResults, the cursor ends on the
    // last moment of the last day.
    VResultGenerator::Fill(file, DecadeStation::PesticideResults, [&](int row, VResultGenerator::Result &v) {
        // A while, not an if, so that days with no results are skipped.
        while (inDay >= moments.size()) {
            ++day;
            moments = momentsOfDay(first.addDays(day), perDay[size_t(day)], random);
            inDay = 0;
        }
        const QDateTime when = moments[inDay++];
        // Sample serials restart when the month changes.
        if (when.date().month() != month) {
            month = when.date().month();
            monthSerial = 0;
        }
        v.timeDo = DateText::Format(when).toStdString();
        // The year and month of the result, then a five-digit serial within the month; the third
        // result of a month ends in "00003".
        v.sampleNo = when.toString(QStringLiteral("yyMM")).toStdString() +
                     QStringLiteral("%1").arg(++monthSerial, 5, 10, QLatin1Char('0')).toStdString();
        // The last five characters of the station's ID, the second of the work, and three random
        // digits. Results within the same second differ only in those digits.
        v.guid = station + when.toString(QStringLiteral("yyMMddhhmmss")).toStdString() +
                 QStringLiteral("%1").arg(millis(random), 3, 10, QLatin1Char('0')).toStdString();
        const Instrument &by = instruments[instrument(random)];
        v.provider = by.code;
        // Channels cycle by row within the instrument's count and start at 1; row 10 on an
        // eight-channel tester gets channel 3.
        v.channel = std::to_string(1 + row % by.channels);
        const Species &s = d.species[size_t(species.pick(random))];
        v.specialsId = s.id.toStdString();
        v.placeId = d.placeIds[places.pick(random)].toStdString();
        v.userId = d.checkerIds[checkers(random)].toStdString();
        v.checkUnit = checkUnit;
        const Company &c = d.companies[size_t(companies.pick(random))];
        v.company = c.name.toStdString();
        v.companyType = c.type.toStdString();
        // Most samples pass with a low inhibition; a few percent fail at or above 50.
        const double r = unit(random) < 0.06 ? 50 + 50 * unit(random) : 45 * std::pow(unit(random), 1.6);
        // Rounded to two decimals: 12.3456 becomes 12.35.
        v.rate = std::round(r * 100) / 100;
        // A sent result gets an upload moment; an unsent one is flagged to have none.
        v.sent = isSent(when.date(), lastDay, random);
        if (v.sent)
            v.uploadDate = uploadMoment(when, lastDay).toStdString();
        else
            v.noUploadDate = true;
    });
}

// ---- food-check records, microplate tests, daily reports: written through the program's own record store

struct DecadeWriter {
    // A reference: the dictionaries must outlive the writer.
    const Dictionaries &d;
    QDate lastDay;
    // writeRecords also draws the day spreads from this stream, so every generated value depends
    // on the order of the calls.
    std::mt19937_64 random{2002};
    Skewed species;
    Skewed companies;
    // The program's record store, through which every record and its items are inserted.
    FoodCheckStore::Inserter store;
    // Counts the inserted records for the progress lines on stderr.
    int written = 0;
    // Kept separately so that the item counts of each form follow their own cycle.
    int otherRecords = 0, gcRecords = 0;

    // Two items a record on average, one to three: the cycle 2, 1, 3, 2.
    static int itemsOf(int record)
    {
        // Averages exactly two: record 6 takes cycle[2], three items.
        static constexpr int cycle[] = {2, 1, 3, 2};
        return cycle[record % 4];
    }

    DecadeWriter(const Dictionaries &dictionaries, const QDate &last)
        : d(dictionaries)
        , lastDay(last)
        , species(int(dictionaries.species.size()), 0.9)
        , companies(int(dictionaries.companies.size()), 0.9)
    {
    }

    // Each call draws from the writer's own stream.
    double unit() { return std::uniform_real_distribution<double>(0, 1)(random); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    // Any of the checkers, picked uniformly.
    QString checker() { return d.checkerNames[below(int(d.checkerNames.size()))]; }

    // The row answers a refused value with a non-empty text; that stops the making with the
    // column's name.
    void set(FoodCheckRow &row, const char *column, const QVariant &value)
    {
        const QString refused = row.set(QLatin1String(column), value);
        if (!refused.isEmpty())
            throw std::runtime_error(std::string(column) + ": " + refused.toStdString());
    }

    // A failed insert throws with the store's error; only successful inserts count toward written.
    void insert(FoodCheckRecord &record)
    {
        QString error;
        if (!store.insert(record, &error))
            throw std::runtime_error("record: " + error.toStdString());
        ++written;
    }

    // The fields every record of the entry forms carries.
    void common(FoodCheckRecord &r, int checkType, const QDateTime &when, int serial, int verdict)
    {
        // The bill number is the day in yyyyMMdd followed by a four-digit serial that other-method
        // and GC records share within a day, so the fifth record of a day ends in "0005". The
        // submission time lies one to three hours before the check.
        const Species &s = d.species[size_t(species.pick(random))];
        // Species and company come from the skewed picks; origin and checker are uniform.
        const Company &c = d.companies[size_t(companies.pick(random))];
        set(r.record, "BillNo", when.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0')));
        set(r.record, "CheckType", checkType);
        set(r.record, "GreatKind", s.greatKind);
        set(r.record, "LittleKind", s.littleKind);
        set(r.record, "SampleName", s.name);
        set(r.record, "HabitatName", d.placeNames[below(int(d.placeNames.size()))]);
        set(r.record, "CheckUser", checker());
        set(r.record, "CheckDate", when);
        set(r.record, "SONGJIANDATE", when.addSecs(-3600 - below(7200)));
        set(r.record, "Company", c.name);
        set(r.record, "CompanyProperty", c.type);
        set(r.record, "FarmID", DecadeStationID);
        set(r.record, "VerdictID", verdict);
        // The same sent and upload rule as the pesticide results.
        const bool sent = isSent(when.date(), lastDay, random);
        set(r.record, "IsSend", sent ? 1 : 0);
        if (sent)
            set(r.record, "UploadDate", uploadMoment(when, lastDay));
    }

    void otherMethod(const QDateTime &when, int serial)
    {
        static const char *const projects[] = {"甲醛", "二氧化硫", "亚硝酸盐", "硼砂", "吊白块", "克伦特罗",
                                               "有机磷农药", "苏丹红", "三聚氰胺", "过氧化值"};
        // 5% of these records fail.
        const int verdict = unit() < 0.05 ? FoodCheck::VerdictFail : FoodCheck::VerdictPass;
        FoodCheckRecord r;
        common(r, FoodCheck::OtherMethods, when, serial, verdict);
        const bool meat = unit() < 0.05;
        set(r.record, "IsCheckMeat", meat ? 1 : 0);
        set(r.record, "Instrument", QStringLiteral("食品安全快速检测仪"));
        set(r.record, "CheckMethod", QStringLiteral("速测试纸条法"));
        // A disposal is written only for failed records.
        if (verdict == FoodCheck::VerdictFail)
            set(r.record, "DealWithResult", QStringLiteral("销毁"));
        const int items = itemsOf(otherRecords++);
        // The items take consecutive projects from a random start, wrapping past the end of the
        // list. Only the first item of a failed record fails, so such a record has exactly one
        // failing item.
        const int firstProject = below(int(std::size(projects)));
        for (int i = 0; i < items; ++i) {
            FoodCheckRow item(FoodCheckRow::Table::Item);
            const bool failed = verdict == FoodCheck::VerdictFail && i == 0;
            set(item, "CheckProject", QString::fromUtf8(projects[(firstProject + i) % std::size(projects)]));
            set(item, "ResultValue", failed ? QStringLiteral("阳性") : QStringLiteral("阴性"));
            set(item, "VerdictID", failed ? FoodCheck::VerdictFail : FoodCheck::VerdictPass);
            set(item, "IsSend", r.record.value(QStringLiteral("IsSend")));
            // Each item has already copied the record's IsSend.
            r.items.append(item);
        }
        insert(r);
    }

    void qualitative(const QDateTime &when, int serial)
    {
        struct Project {
            const char *name, *standard, *limit, *unit;
        };
        static const Project projects[] = {{"铅", "GB 2762-2017", "≤0.1", "mg/kg"},
                                           {"镉", "GB 2762-2017", "≤0.05", "mg/kg"},
                                           {"总汞", "GB 2762-2017", "≤0.01", "mg/kg"},
                                           {"总砷", "GB 2762-2017", "≤0.5", "mg/kg"},
                                           {"亚硝酸盐", "GB 2762-2017", "≤20", "mg/kg"},
                                           {"苯甲酸", "GB 2760-2014", "≤1.0", "g/kg"},
                                           {"山梨酸", "GB 2760-2014", "≤1.0", "g/kg"},
                                           {"二氧化硫", "GB 2760-2014", "≤0.1", "g/kg"}};
        // 4% of these records fail.
        const int verdict = unit() < 0.04 ? FoodCheck::VerdictFail : FoodCheck::VerdictPass;
        FoodCheckRecord r;
        common(r, FoodCheck::GCType, when, serial, verdict);
        set(r.record, "Instrument", QStringLiteral("原子吸收分光光度计"));
        set(r.record, "CheckClass", unit() < 0.7 ? QStringLiteral("抽检") : QStringLiteral("送检"));
        set(r.record, "SampleAmount", QStringLiteral("%1g").arg(100 * (1 + below(10))));
        set(r.record, "SampleState", QStringLiteral("完好"));
        set(r.record, "Model", QStringLiteral("散装"));
        set(r.record, "Pursuant", QStringLiteral("GB 2762-2017"));
        set(r.record, "TaskSource", QStringLiteral("日常监督抽检"));
        set(r.record, "CheckVerdict", verdict == FoodCheck::VerdictFail ? QStringLiteral("不符合标准要求")
                                                                         : QStringLiteral("符合标准要求"));
        // Items are chosen in the same way as in otherMethod, from this table of eight projects.
        const int items = itemsOf(gcRecords++);
        const int firstProject = below(int(std::size(projects)));
        for (int i = 0; i < items; ++i) {
            const Project &p = projects[(firstProject + i) % std::size(projects)];
            const bool failed = verdict == FoodCheck::VerdictFail && i == 0;
            // A failing first item always reads 0.82. The others read "未检出" 60% of the time;
            // otherwise a second draw gives a three-decimal value below 0.05.
            FoodCheckRow item(FoodCheckRow::Table::Item);
            set(item, "CheckProject", QString::fromUtf8(p.name));
            set(item, "CheckStandard", QString::fromUtf8(p.standard));
            set(item, "StandardValue", QString::fromUtf8(p.limit));
            set(item, "Unit", QString::fromUtf8(p.unit));
            set(item, "ResultValue", failed ? QStringLiteral("0.82")
                                     : unit() < 0.6 ? QStringLiteral("未检出")
                                                    : NumberText::fixed(unit() * 0.05, 3));
            set(item, "VerdictID", failed ? FoodCheck::VerdictFail : FoodCheck::VerdictPass);
            set(item, "IsSend", r.record.value(QStringLiteral("IsSend")));
            r.items.append(item);
        }
        insert(r);
    }

    // One plate: the test's row, then one record, item and well pair per sample, as the enzyme-immunoassay window
    // stores them.
    void plate(const QDateTime &when, int samples, int &serial, BulkStatement &test, BulkStatement &wells)
    {
        // Each pair is the scheme written on the test row and the project written on each item.
        struct Scheme {
            const char *name, *project;
        };
        static const Scheme schemes[] = {{"克伦特罗检测", "克伦特罗"},     {"莱克多巴胺检测", "莱克多巴胺"},
                                         {"沙丁胺醇检测", "沙丁胺醇"},     {"氯霉素检测", "氯霉素"},
                                         {"黄曲霉毒素B1检测", "黄曲霉毒素B1"}, {"孔雀石绿检测", "孔雀石绿"}};
        // One scheme for the whole plate.
        const Scheme &scheme = schemes[below(int(std::size(schemes)))];
        // One key shared by the test row, every sample record's CheckRecordID and every row of
        // wells.
        const QString recordId = MyApp::NewGuidString();
        QStringList ods;
        // 96 readings with three decimals in [0.1, 2.5), joined with commas into CKValues.
        for (int w = 0; w < 96; ++w)
            ods << NumberText::fixed(0.1 + 2.4 * unit(), 3);
        const double u = unit();
        // 0 for 90% of plates, 1 for 6% and 2 for 4%.
        const int judge = u < 0.9 ? 0 : u < 0.96 ? 1 : 2;
        const QString standards = QStringLiteral("0:1.852,0.1:1.523,0.3:1.104,0.9:0.688,2.7:0.351,8.1:0.174");
        // The values follow the column order of the prepared insert in writeRecords.
        if (!test.exec({recordId, QString::fromUtf8(scheme.name), ods.join(QLatin1Char(',')), DateText::Format(when),
                        judge, QStringLiteral("曲线：y=A+(B-A)/(1+(x/C)^D)，R²=0.998")}))
            throw std::runtime_error("test: " + test.lastError().text().toStdString());
        for (int i = 0; i < samples; ++i) {
            const int verdict = unit() < 0.03 ? FoodCheck::VerdictFail : FoodCheck::VerdictPass;
            FoodCheckRecord r;
            set(r.record, "CheckRecordID", recordId);
            set(r.record, "BillNo", when.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("M%1").arg(++serial, 3, 10, QLatin1Char('0')));
            set(r.record, "FarmID", DecadeStationID);
            set(r.record, "CheckUser", checker());
            set(r.record, "CheckDate", when);
            set(r.record, "VerdictID", verdict);
            set(r.record, "SampleName", QStringLiteral("其它"));
            set(r.record, "Instrument", QStringLiteral("全自动酶标仪"));
            set(r.record, "GreatKind", QStringLiteral("其它"));
            set(r.record, "LittleKind", QStringLiteral("其它"));
            set(r.record, "CheckType", FoodCheck::GCType);
            set(r.record, "SampleType", 0);
            // Each sample draws its own sent state, even within one plate.
            const bool sent = isSent(when.date(), lastDay, random);
            set(r.record, "IsSend", sent ? 1 : 0);
            if (sent)
                set(r.record, "UploadDate", uploadMoment(when, lastDay));
            FoodCheckRow item(FoodCheckRow::Table::Item);
            set(item, "CheckProjectType", QStringLiteral("兽药残留"));
            set(item, "CheckProject", QString::fromUtf8(scheme.project));
            set(item, "StandardValue", QStringLiteral("不得检出"));
            set(item, "ResultValue", verdict == FoodCheck::VerdictFail ? NumberText::fixed(1 + 4 * unit(), 2)
                                                                       : QStringLiteral("<0.5"));
            set(item, "Unit", QStringLiteral("μg/kg"));
            // Two readings, the second 2% above the first.
            const double od = 0.3 + 1.4 * unit();
            set(item, "SampleA", NumberText::fixed(od, 3) + QLatin1Char(',') + NumberText::fixed(od * 1.02, 3));
            set(item, "StandardA", standards);
            set(item, "VerdictID", verdict);
            set(item, "Dilute", 1);
            set(item, "Reagent", QString::fromUtf8(scheme.project) + QStringLiteral("检测试剂盒"));
            set(item, "RgtPoduce", QStringLiteral("生物技术有限公司"));
            set(item, "RgtBatch", when.toString(QStringLiteral("yyyyMM")) + QStringLiteral("01"));
            r.items.append(item);
            // The record is inserted before its row of wells, which reads the record's
            // FoodCheckID.
            insert(r);
            // Each sample takes two wells in the same column, starting at column 3, four samples
            // to a column. Sample 0 takes A3 and B3, sample 3 G3 and H3, sample 4 A4 and B4, and
            // sample 12 A6 and B6.
            const int column = 3 + (2 * i) / 8, rowOf = (2 * i) % 8;
            const QString well = QString(QChar(u'A' + rowOf)) + QString::number(column);
            const QString pair = QString(QChar(u'A' + rowOf + 1)) + QString::number(column);
            if (!wells.exec({r.record.text(QStringLiteral("FoodCheckID")), recordId, well + QLatin1Char(',') + pair, 0}))
                throw std::runtime_error("wells: " + wells.lastError().text().toStdString());
        }
    }
};

void writeRecords(const Dictionaries &d, const QDate &first, int days, const QDate &lastDay)
{
    // Must be built after the dictionaries are written and read back, since it holds a reference
    // to them.
    DecadeWriter w(d, lastDay);
    // The four spreads are drawn in this order from the writer's stream before any record is made.
    const std::vector<int> others = spreadOverDays(DecadeStation::OtherMethodRecords, first, days, w.random);
    const std::vector<int> gcs = spreadOverDays(DecadeStation::GCRecords, first, days, w.random);
    const std::vector<int> plates = spreadOverDays(DecadeStation::MicroplateTests, first, days, w.random);
    const std::vector<int> reports = spreadOverDays(DecadeStation::DailyReports, first, days, w.random);
    // dmPublic must already be connected; makeStation calls connectDecadeModule just before this.
    QSqlDatabase db = dmPublic->Database();
    // Throws with the SQL as its message when a statement fails.
    const auto run = [&db](const char *sql) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(sql)))
            throw std::runtime_error(sql);
    };
    // Each bulk statement is prepared once and executed for every row.
    BulkStatement test(db, QStringLiteral("insert into T_CheckRecord (CheckRecordID, Solutions, CKValues, CheckDate, "
                                          "CKJudge, CalInfo) values (?, ?, ?, ?, ?, ?)"));
    BulkStatement wells(db, QStringLiteral("insert into T_CheckRecordSample (FoodCheckID, CheckRecordID, Wells, "
                                           "NoValue) values (?, ?, ?, ?)"));
    BulkStatement daily(db, QStringLiteral("insert into T_StatDaily (StatDailyID, CheckUnitID, GreatKind, LittleKind, "
                                           "SampleName, VerdictID, Amount, UseUnitID, CheckDate, UploadDate, Result, "
                                           "CheckUser, Source, IsSend) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Failed daily reports always take the first of these; passed ones pick any of the three.
    static const char *const disposals[] = {"销毁", "退货", "暂扣"};
    // Samples per plate: 100,000 samples on 8,000 plates, twelve or thirteen each.
    int platesMade = 0;
    int samplesMade = 0;
    // One transaction for many days at a time, closed at the periodic commits below.
    run("BEGIN");
    for (int day = 0; day < days; ++day) {
        const QDate date = first.addDays(day);
        enum Kind { Other, GC, Plate };
        // The three kinds of work on a day are merged and stably sorted by time, so bill serials
        // rise with the hour. Moments that tie keep the order Other, GC, Plate.
        std::vector<std::pair<QDateTime, Kind>> work;
        for (const auto &[kind, counts] : {std::pair{Other, &others}, {GC, &gcs}, {Plate, &plates}})
            for (const QDateTime &m : momentsOfDay(date, (*counts)[size_t(day)], w.random))
                work.emplace_back(m, kind);
        std::stable_sort(work.begin(), work.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        // Both serials restart each day.
        int serial = 0, plateSerial = 0;
        for (const auto &[when, kind] : work) {
            if (kind == Other)
                w.otherMethod(when, ++serial);
            else if (kind == GC)
                w.qualitative(when, ++serial);
            else {
                ++platesMade;
                // The last plate takes whatever brings the total to exactly MicroplateSamples.
                const int samples = platesMade == DecadeStation::MicroplateTests
                                        ? DecadeStation::MicroplateSamples - samplesMade
                                        : (platesMade % 2 ? 12 : 13);
                w.plate(when, samples, plateSerial, test, wells);
                samplesMade += samples;
            }
        }
        // Daily reports are written after the day's work and stamped 18:00.
        for (int i = 0; i < reports[size_t(day)]; ++i) {
            const Species &s = d.species[size_t(w.species.pick(w.random))];
            const bool failed = w.unit() < 0.05;
            const bool sent = isSent(date, lastDay, w.random);
            const QDateTime evening(date, QTime(18, 0));
            // VerdictID is 2 for failed and 1 for passed reports. The amount is 1 to 60. UseUnitID
            // is 2 for about 20% of reports. UploadDate is NULL when the report is not sent.
            if (!daily.exec({MyApp::NewGuidString(), DecadeStationID, s.greatKind, s.littleKind, s.name,
                             failed ? 2 : 1, double(1 + w.below(60)), 1 + (w.unit() < 0.2 ? 1 : 0),
                             DateText::FormatDate(date), sent ? QVariant(uploadMoment(evening, lastDay)) : QVariant(),
                             QString::fromUtf8(disposals[failed ? 0 : w.below(3)]), w.checker(),
                             d.companies[size_t(w.companies.pick(w.random))].name, sent ? 1 : 0}))
                throw std::runtime_error("daily report: " + daily.lastError().text().toStdString());
        }
        // A commit now and then keeps the -wal small.
        if (day % 200 == 199 || day + 1 == days) {
            // Commits every 200 days and on the last day. BEGIN follows only while days remain, so
            // no transaction is left open.
            run("COMMIT");
            // Progress on stderr, since making the station takes minutes.
            std::fprintf(stderr, "decade station: %d food-check records written\n", w.written);
            if (day + 1 < days)
                run("BEGIN");
        }
    }
}

// The one owner of the data module for the whole process; Close resets it.
std::unique_ptr<TdmPublic> &decadeModule()
{
    static std::unique_ptr<TdmPublic> dm;
    return dm;
}

// Filled by AtClose and emptied by Close.
std::vector<std::function<void()>> &decadeCleanups()
{
    static std::vector<std::function<void()>> cleanups;
    return cleanups;
}

// Connects only once: later calls return the same module.
TdmPublic &connectDecadeModule()
{
    std::unique_ptr<TdmPublic> &dm = decadeModule();
    if (dm)
        return *dm;
    const QString folder = decadeFolder();
    // Set before Layout and before the module exists, so that both use the station's folder and
    // its own registry file.
    qputenv("QUILLFIELD_HOME", QFile::encodeName(folder));
    qputenv("QUILLFIELD_REGISTRY", QFile::encodeName(folder + QStringLiteral(".registry.conf")));
    // A kept station of an earlier build of the schema is brought up to this one's, as the program's start does.
    ProgramFolder::Layout(folder);
    dm = std::make_unique<TdmPublic>();
    // Throws rather than returning a module that is not connected.
    if (!dm->ConnectDatabase())
        throw std::runtime_error("cannot connect to the decade station");
    // Written after connecting, every time the module is made.
    MyReg::WriteSystemString(QStringLiteral("MyRegID"), DecadeStationID);
    return *dm;
}

void makeStation(const QString &folder)
{
    // A kept station is reused only when its mark shows the current layout and the database file
    // exists.
    const QString file = folder + TdmPublic::DatabaseFileName();
    if (const auto mark = readDecadeMark(folder); mark && mark->layout == DecadeLayout && QFile::exists(file))
        return;
    // Anything else in the folder is replaced, but only if a mark is present.
    if (QFile::exists(file) || QFile::exists(file + QStringLiteral("-wal"))) {
        // Only a station this generator made (its mark says so) is made again.
        if (!readDecadeMark(folder))
            throw std::runtime_error(file.toStdString() + " is not a decade station of this bench; not replaced");
        // The journal files are removed with the database, so no old journal stays beside the new
        // file.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
    }
    // The folder may not exist yet on a first run.
    QDir().mkpath(folder);
    // Marked as being made (layout 0), so that a making cut short is made again on the next run.
    const auto writeMark = [&folder](int layout, const QDate &lastDay) {
        QFile mark(folder + DecadeMarkName);
        if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            mark.write(QStringLiteral("%1\n%2\n").arg(layout).arg(lastDay.toString(Qt::ISODate)).toUtf8()) < 0)
            throw std::runtime_error("cannot write the station's mark");
    };
    // Written before any work, so a run that stops partway leaves layout 0 and the station is made
    // again on the next run.
    writeMark(0, {});
    std::fprintf(stderr, "decade station: laying out %s (a few minutes, once)\n", qPrintable(folder));
    ProgramFolder::Layout(folder);

    // Today at making time. A kept station keeps this day through its mark, so on later runs
    // LastDay can lie before today.
    const QDate lastDay = QDate::currentDate();
    // The first day is the day after the same date ten years earlier, so `days` counts both ends:
    // 3,652 or 3,653, depending on leap days.
    const QDate first = lastDay.addYears(-10).addDays(1);
    const int days = int(first.daysTo(lastDay)) + 1;
    // Dictionaries and results are written through raw SQLite before the module connects; the
    // records need the module's store.
    const Dictionaries d = writeDictionaries(file);
    std::fprintf(stderr, "decade station: writing %d pesticide results\n", DecadeStation::PesticideResults);
    writeResults(file, d, first, days, lastDay);
    connectDecadeModule();
    writeRecords(d, first, days, lastDay);
    // Empties the -wal into the database, so the kept station is essentially the database file
    // alone.
    QSqlQuery(dmPublic->Database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));

    // Written last: only a station that was made completely carries the current layout.
    writeMark(DecadeLayout, lastDay);
}

}  // namespace

namespace DecadeStation {

// The static makes the station on the first call only. If makeStation throws, the static stays
// uninitialized and the next call tries again.
QString Folder()
{
    static const QString folder = [] {
        const QString f = decadeFolder();
        makeStation(f);
        return f;
    }();
    return folder;
}

// Calling Folder() first makes the station if needed.
QString DatabaseFile()
{
    return Folder() + TdmPublic::DatabaseFileName();
}

// Reads the mark on every call; today is the fallback when the date is missing or unreadable.
QDate LastDay()
{
    const auto mark = readDecadeMark(Folder());
    return mark && mark->lastDay.isValid() ? mark->lastDay : QDate::currentDate();
}

// Makes the station if needed, then connects the shared module.
TdmPublic &Open()
{
    Folder();
    return connectDecadeModule();
}

// Cleanups run in reverse order of registration.
void AtClose(std::function<void()> cleanup)
{
    decadeCleanups().push_back(std::move(cleanup));
}

// Each cleanup is moved out and popped before it runs, so one that registers another still sees it
// run within this loop. The module is reset only after all cleanups, so they can still use it.
void Close()
{
    std::vector<std::function<void()>> &cleanups = decadeCleanups();
    while (!cleanups.empty()) {
        const std::function<void()> cleanup = std::move(cleanups.back());
        cleanups.pop_back();
        cleanup();
    }
    decadeModule().reset();
}

// The copy must go into a folder that has no database yet.
QString Copy(const QString &folder)
{
    const QString source = DatabaseFile();
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(TdmPublic::DatabaseFileName());
    if (QFile::exists(target))
        throw std::runtime_error(target.toStdString() + " exists; the copy goes into a new folder");
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    decadeCheck(from, sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr),
                "open the station");
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closeFrom(from, &sqlite3_close);
    decadeCheck(to, sqlite3_open(QFile::encodeName(target).constData(), &to), "open the copy");
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closeTo(to, &sqlite3_close);
    // Copies the whole main database of the station into the new file in one step.
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        decadeCheck(to, SQLITE_ERROR, "copy");
    sqlite3_backup_step(backup, -1);
    decadeCheck(to, sqlite3_backup_finish(backup), "copy");
    // The copy uses WAL journaling.
    decadeExec(to, "PRAGMA journal_mode=WAL");
    // Closed before Layout works on the folder.
    closeTo.reset();
    // Prepares the copy's folder as the program's start does.
    ProgramFolder::Layout(folder);
    return target;
}

// WaitForMoreEvents blocks until an event arrives, so `busy` must turn false through something
// that posts events, or this waits forever.
void WaitWhile(const std::function<bool()> &busy)
{
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A read-only handle separate from the module's connection, opened once and closed by Close
// through AtClose.
sqlite3 *BareConnection()
{
    static sqlite3 *db = [] {
        Open();
        sqlite3 *opened = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(DatabaseFile()).constData(), &opened, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("cannot open the station");
        AtClose([opened] { sqlite3_close_v2(opened); });
        return opened;
    }();
    return db;
}

// Integers and doubles are bound as numbers; every other value is bound as UTF-8 text held in
// `kept`. SQLITE_STATIC means the bytes in `kept` must stay unchanged until the statement is
// finalized. The caller finalizes the statement.
sqlite3_stmt *BarePrepare(const QString &sql, const QVariantList &values, std::vector<QByteArray> &kept)
{
    sqlite3 *db = BareConnection();
    sqlite3_stmt *s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(s, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(s, i + 1, v.toDouble());
        else {
            kept.push_back(v.toString().toUtf8());
            sqlite3_bind_text(s, i + 1, kept.back().constData(), int(kept.back().size()), SQLITE_STATIC);
        }
    }
    return s;
}

}  // namespace DecadeStation

// ---- meters

StallMeter::StallMeter()
    : timer_(std::make_unique<QTimer>())
{
    // A precise 1 ms timer: the gap between two of its timeouts shows how long the event loop ran
    // nothing.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(1);
    // The timer belongs to the meter, so the connection ends with it.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { mark(); });
}

StallMeter::~StallMeter() = default;

// Clears the previous measurement, so the same meter can be reused.
void StallMeter::start()
{
    clock_.start();
    last_ = 0;
    longest_ = 0;
    timer_->start();
}

// Keeps the longest gap since the last mark, in nanoseconds.
void StallMeter::mark()
{
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
}

// A final mark counts a stall still going on when stop is called.
void StallMeter::stop()
{
    mark();
    timer_->stop();
}

// Nanoseconds to milliseconds: 25,000,000 gives 25.0.
double StallMeter::stallMs() const
{
    return double(longest_) / 1e6;
}

// The second field of statm is the resident page count; times the page size, it gives MB. Returns
// 0 when the file cannot be read.
double RssMeter::residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Also resets the high-water mark that peakGrowthMb reads.
void RssMeter::start()
{
    // "5" resets the high-water mark of the resident set to its current size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    startMb_ = residentMb();
}

// VmHWM is given in kB. For example, 512,000 kB after a start of 450 MB gives 500 − 450 = 50.
// Results below zero become 0, and 0 is returned when the line is missing.
double RssMeter::peakGrowthMb() const
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return std::max(0.0, line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0 - startMb_);
    return 0;
}

// Can be negative when memory was returned after start.
double RssMeter::growthMb() const
{
    return residentMb() - startMb_;
}
