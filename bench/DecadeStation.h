#pragma once
// A station after ten years of work, for decade_bench: a program folder whose database holds a busy station's
// records as the program writes them, and the meters its benchmarks report beside their times.
//
// The station is laid out and filled on first use and kept on disk, so that a run does not make it again: in
// $QUILLFIELD_DECADE_DIR when set, else in decade-station/ of the build folder. It is made again only when the
// folder holds none, or one of an earlier layout of this generator (its mark says which); a database there without
// the mark is refused, never replaced. Benchmarks only read it; one that writes works on a Copy().
//
// What it holds (counts below), dates over the ten years ending on LastDay(), busier on weekdays and in later years,
// in working hours: pesticide results (rates mostly passing, a few percent failing; the last month and about one
// in a hundred older results unsent), food-check records of the other methods and qualitative/quantitative records
// with their items, microplate tests with one record and item per sample, daily reports; sample names and
// inspected companies drawn so that a few are common and most are rare.
#include <QDate>
#include <QElapsedTimer>
#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TdmPublic;
struct sqlite3;
struct sqlite3_stmt;

namespace DecadeStation {

inline constexpr int PesticideResults = 1000000;
inline constexpr int FoodCheckRecords = 400000;    // the three kinds below together
inline constexpr int FoodCheckItems = 700000;
inline constexpr int OtherMethodRecords = 200000;  // CheckType 1, two items each on average
inline constexpr int GCRecords = 100000;           // CheckType 2 from the entry, two items each on average
inline constexpr int MicroplateSamples = 100000;   // CheckType 2, one record and one item per sample
inline constexpr int MicroplateTests = 8000;
inline constexpr int DailyReports = 20000;
inline constexpr int SampleNames = 5000;           // T_SPECIALS
inline constexpr int InspectedCompanies = 2000;    // T_INSPECTEDCOMPANY
inline constexpr int Checkers = 20;                // T_USERINFO

// The program folder (with a trailing "/"), made when needed as said above. Throws std::runtime_error when it
// cannot be made.
QString Folder();
QString DatabaseFile();
// The last day of the ten years: the day the station was made.
QDate LastDay();
// Points the program at the folder (QUILLFIELD_HOME, a registry file of the folder's own) and connects the data
// module of the calling thread, once per process; the same data module after that.
TdmPublic &Open();
// Runs `cleanup` when the station closes: what a benchmark made and keeps between runs (a window), which must go
// before the data module and the application.
void AtClose(std::function<void()> cleanup);
// Runs the cleanups, last registered first, and disconnects the data module; decade_bench's main calls it once the
// benchmarks have run.
void Close();
// A copy of the station's database in `folder` (a program folder laid out there first), for a benchmark that
// writes; the folder is the caller's to remove. Returns the copy's database file.
QString Copy(const QString &folder);
// Runs the calling thread's event loop while `busy` holds, sleeping between events as a window's loop does (a loop
// that spins takes the core from the work it waits for when both share one).
void WaitWhile(const std::function<bool()> &busy);
// The station's database opened read-only on a connection of its own, for the bare loops; closed with the station.
sqlite3 *BareConnection();
// A statement of BareConnection() with `values` bound as the program binds them; `kept` holds the bound texts.
sqlite3_stmt *BarePrepare(const QString &sql, const QVariantList &values, std::vector<QByteArray> &kept);

}  // namespace DecadeStation

// The longest time the calling thread's event loop did not run, from start() to stop(): a precise timer of 1 ms
// marks the turns of the loop, and the longest gap between two marks (the start and the stop count as marks) is the
// stall, to about a millisecond. The loop sleeps between the marks, so that it leaves the core to the work measured.
// Work done outside the event loop between start() and stop() counts whole.
class StallMeter
{
public:
    StallMeter();
    ~StallMeter();
    void start();
    void stop();
    double stallMs() const;

private:
    void mark();
    std::unique_ptr<QTimer> timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// How much the process's resident memory grew from start(): at its highest since then, and now (MB). The
// kernel's high-water mark is reset by start(), so the peak is that of the measured work alone.
class RssMeter
{
public:
    void start();
    double peakGrowthMb() const;
    double growthMb() const;

    static double residentMb();

private:
    double startMb_ = 0;
};
