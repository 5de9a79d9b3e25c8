/*
 * Holds the rules of the 96-well inhibition test and one plate's session state. Plain functions
 * turn grid coordinates into channel numbers and keys, a blank's and a channel's OD changes into a
 * shown rate and verdict, and stored settings into a threshold and reader parameters. MK3Session
 * is driven in order: Select picks channels and the blank, StartCheck sets testing, a TakePlate
 * while testing keeps the first reading, SecondReadingRequested ends testing so the next TakePlate
 * computes rates, and StoreResults writes the rows not yet stored; Clear resets everything.
 */
#include "microplate/MK3Plate.h"

#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"
#include "instruments/CheckResultProc.h"
#include "instruments/ResultRecord.h"

#include <QChar>
#include <algorithm>

namespace MK3Plate {

// Channels count down each column: column 2, row 1 gives (2 - 1) * 8 + 1 = 9.
int ChannelOf(int column, int row)
{
    return (column - 1) * Rows + row;
}

QString ChannelText(int channel)
{
    // Pads to two digits: 9 becomes "09", 96 stays "96".
    return QStringLiteral("%1").arg(channel, 2, 10, QLatin1Char('0'));
}

QString WellKey(int column, int row)
{
    return QString::number(column) + QLatin1Char(',') + QString::number(row);
}

QString ColumnHeader(int column)
{
    return column == 1 ? QStringLiteral("1") : QStringLiteral("  ") + QString::number(column);
}

QString RowHeader(int row)
{
    return QStringLiteral("  ") + QChar(u'A' + (row - 1));
}

Rate RateOf(double blankDiff, double diff, double threshold)
{
    Rate r;
    // A blank that did not change would divide by zero; the rate is then 0 and is still compared
    // against the threshold like any other.
    if (blankDiff == 0) {
        r.text = QStringLiteral("0");
        r.value = 0;
    } else {
        // Blank change 0.8 and channel change 0.32 give (0.8 - 0.32) / 0.8 * 100 = 60, shown
        // "60.0"; the clipped texts carry two decimals, the others one.
        const double rate = (blankDiff - diff) / blankDiff * 100;
        if (rate < 0)
            r.text = QStringLiteral("0.00");
        else if (rate > 100)
            r.text = QStringLiteral("100.00");
        else
            r.text = NumberText::fixed(rate, 1);
        // The verdict follows the rate as it is shown and stored.
        r.value = NumberText::toDoubleOr(r.text, 0);
    }
    r.result = r.value >= threshold ? QStringLiteral("阳性*") : QStringLiteral("阴性");
    return r;
}

std::optional<double> RateOfCellText(const QString &cellText)
{
    // The last line with "%": a species line added below the rate leaves it readable.
    const QStringList lines = cellText.split(QLatin1Char('\n'));
    // Walks the lines from the last and stops at the first one holding "%":
    // "0.5\n0.3\n60.0%\nspecies" reads the text "60.0".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const qsizetype percent = line->indexOf(QLatin1Char('%'));
        if (percent >= 0)
            return NumberText::toDouble(line->left(percent));
    }
    return std::nullopt;
}

bool IsRedRate(double rate, double threshold)
{
    // Rates at or below 0 are red too, so a clipped "0.00" shows red like a positive one.
    return rate >= threshold || rate <= 0;
}

double ReadThreshold()
{
    const QString text = MyReg::ReadString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false,
                                           QStringLiteral("50"));
    // A stored text that is no number falls back to 50, the same as the setting's default.
    return NumberText::toDoubleOr(text, 50);
}

std::optional<std::array<int, 5>> ReaderParameters(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    std::array<int, 5> p{0, 0, 0, 0, 0};
    // Exactly five parts, each a whole number within 0..255: "1,2,3,4,5" gives {1,2,3,4,5}, while
    // "1,2,3,4" or "1,2,3,4,256" gives nothing.
    if (parts.size() != 5)
        return std::nullopt;
    for (int i = 0; i < 5; ++i) {
        const auto n = NumberText::toInteger(parts[i]);
        if (!n || *n < 0 || *n > 255)
            return std::nullopt;
        p[size_t(i)] = int(*n);
    }
    return p;
}

std::optional<std::array<int, 5>> ReadReaderParameters()
{
    return ReaderParameters(MyReg::ReadSystemString(QStringLiteral("MBYParameter"), QStringLiteral("0,0,0,0,0")));
}

QString ReadMK3Parameter()
{
    return MyReg::ReadSystemString(QStringLiteral("MK3Parameter"), QStringLiteral("1,10"));
}

std::optional<int> MK3ShakeSpeed(const QString &parameter)
{
    // Only the first character counts: "1,10" gives speed 1, "3,10" nothing; an empty text returns
    // before at(0) is read.
    if (parameter.isEmpty())
        return std::nullopt;
    const QChar c = parameter.at(0);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('2'))
        return c.unicode() - u'0';
    return std::nullopt;
}

QString MK3ShakeTime(const QString &parameter)
{
    // Returns the last two characters as they stand: "1,10" gives "10", "1,5" gives ",5".
    return parameter.right(2);
}

}  // namespace MK3Plate


// Each of the 96 cell texts starts empty; they are indexed row by row like the readings.
MK3Session::MK3Session()
    : cells_(MK3Plate::Wells)
{
}

void MK3Session::Select(Mode mode, int column1, int row1, int column2, int row2)
{
    // Corners are ordered and clipped, so (14,0)-(3,2) covers columns 3..12 and rows 1..2.
    const int left = std::max(1, std::min(column1, column2));
    const int right = std::min(MK3Plate::Columns, std::max(column1, column2));
    const int top = std::max(1, std::min(row1, row2)), bottom = std::min(MK3Plate::Rows, std::max(row1, row2));
    for (int c = left; c <= right; ++c)
        for (int r = top; r <= bottom; ++r) {
            const QString key = MK3Plate::WellKey(c, r);
            switch (mode) {
            // Each cell in turn becomes the blank, so the last one visited, the bottom-right
            // corner, wins.
            case Mode::Blank:
                blankColumn_ = c;
                blankRow_ = r;
                break;
            case Mode::Channel:
                // Duplicates and the blank are refused, so each channel key appears once.
                if (!channels_.contains(key) && !IsBlank(c, r))
                    channels_ << key;
                break;
            case Mode::Unselect:
                channels_.removeAll(key);
                break;
            }
        }
}

bool MK3Session::IsChannel(int column, int row) const
{
    return channels_.contains(MK3Plate::WellKey(column, row));
}

bool MK3Session::IsBlank(int column, int row) const
{
    return column == blankColumn_ && row == blankRow_;
}

QString MK3Session::CellText(int column, int row) const
{
    if (column < 1 || column > MK3Plate::Columns || row < 1 || row > MK3Plate::Rows)
        return {};
    // Row-by-row index after the range check: column 3, row 2 is 1 * 12 + 2 = 14.
    return cells_[(row - 1) * MK3Plate::Columns + (column - 1)];
}

void MK3Session::AppendCellLine(int column, int row, const QString &line)
{
    // Cells outside the plate are ignored; the line follows a newline.
    if (column >= 1 && column <= MK3Plate::Columns && row >= 1 && row <= MK3Plate::Rows)
        cell(column, row) += QLatin1Char('\n') + line;
}

void MK3Session::StartCheck()
{
    // Channels and the blank are kept for the new check; only the cell texts, results and reading
    // state are reset.
    cells_.fill(QString());
    results_.clear();
    samplePrefix_.clear();
    resultsOpen_ = false;
    finished_ = false;
    hasFirst_ = false;
    testing_ = true;
}

void MK3Session::AbandonReading()
{
    hasFirst_ = false;
    first_.clear();
}

MK3Session::Outcome MK3Session::TakePlate(const QVector<double> &values, int count, double threshold,
                                          QString *error)
{
    // The message is written only where the caller gave a place for it; the lambda always yields
    // Error.
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return Outcome::Error;
    };
    // Both the announced count and the vector's size are checked; a longer vector is accepted and
    // only its first 96 values are used.
    if (count != MK3Plate::Wells || values.size() < MK3Plate::Wells)
        return fail(QStringLiteral("A plate of %1 values (count %2) cannot be read").arg(values.size()).arg(count));
    // value i: row i div 12, column i mod 12
    const auto at = [&values](int column, int row) { return values[(row - 1) * MK3Plate::Columns + (column - 1)]; };

    if (testing_) {
        // While testing, each plate replaces the kept first reading, and only channel and blank
        // cells show its value; it returns before any rate is computed.
        first_ = values.mid(0, MK3Plate::Wells);
        hasFirst_ = true;
        for (int c = 1; c <= MK3Plate::Columns; ++c)
            for (int r = 1; r <= MK3Plate::Rows; ++r)
                if (IsChannel(c, r) || IsBlank(c, r))
                    cell(c, r) = NumberText::general(at(c, r));
        return Outcome::FirstReading;
    }
    if (!hasFirst_)
        return fail(QStringLiteral("A second plate arrived without a first reading"));
    if (!HasBlank())
        return fail(QStringLiteral("A second plate arrived without a blank well"));

    const auto diff = [&](int column, int row) {
        return at(column, row) - first_[(row - 1) * MK3Plate::Columns + (column - 1)];
    };
    // The blank's change d0 is the reference every channel's rate is measured against.
    const double d0 = diff(blankColumn_, blankRow_);
    results_.clear();
    samplePrefix_.clear();
    // Opening the results and clearing the prefix means a recomputed plate is stored under a new
    // prefix.
    resultsOpen_ = true;
    cell(blankColumn_, blankRow_) +=
        QLatin1Char('\n') + NumberText::general(at(blankColumn_, blankRow_)) + QStringLiteral("\n空白");
    // Rows 1 to 8 across columns 1 to 12, as the plate is laid out.
    for (int r = 1; r <= MK3Plate::Rows; ++r)
        for (int c = 1; c <= MK3Plate::Columns; ++c) {
            if (!IsChannel(c, r))
                continue;
            const MK3Plate::Rate rate = MK3Plate::RateOf(d0, diff(c, r), threshold);
            MK3ResultRow row;
            row.Channel = MK3Plate::ChannelText(MK3Plate::ChannelOf(c, r));
            row.one = cell(c, r);
            row.two = NumberText::general(at(c, r));
            row.rate = rate.text + QLatin1Char('%');
            row.result = rate.result;
            row.column = c;
            row.row = r;
            // The cell then holds the first value, the second value and the rate on separate
            // lines, the form RateOfCellText reads.
            cell(c, r) += QLatin1Char('\n') + row.two + QLatin1Char('\n') + row.rate;
            results_ << row;
        }
    // The first reading has been used.
    hasFirst_ = false;
    finished_ = true;
    return Outcome::Finished;
}

const MK3ResultRow *MK3Session::ResultOf(int column, int row) const
{
    // Returns null for a cell without a result row, such as the blank or an unchosen well.
    for (const MK3ResultRow &r : results_)
        if (r.column == column && r.row == row)
            return &r;
    return nullptr;
}

bool MK3Session::StoreResults(const QString &providerType, const QDateTime &now)
{
    // Nothing to store counts as success.
    if (!HasUnstoredResults())
        return true;
    TCheckResultProc proc;
    // The prefix and time are fixed at the first store and reused, so a retry after a refusal
    // keeps the plate's rows together.
    if (samplePrefix_.isEmpty()) {
        samplePrefix_ = proc.NextSampleNo(4, 2);
        storedAt_ = now;
    }
    for (MK3ResultRow &row : results_) {
        // Rows that already have a key are skipped, so a retry stores only the rest.
        if (row.vresultid > 0)
            continue;
        ResultRecord record;
        proc.LoadDefaults(record);
        // The rate text loses its trailing "%" before it is read; an unreadable one stores 0.
        record.Rate = NumberText::toDoubleOr(row.rate.left(row.rate.size() - 1), 0);
        record.TimeDo = storedAt_;
        record.Channel = row.Channel;
        // The sample number is the prefix followed by the channel text, such as "09".
        record.SampleNo = samplePrefix_ + row.Channel;
        record.ProviderType = providerType;
        if (!proc.InsertResult(record))
            return false;
        row.vresultid = record.VResultID;
    }
    return true;
}

bool MK3Session::HasUnstoredResults() const
{
    // False whenever the result list is closed, and for an empty list.
    return resultsOpen_ && std::any_of(results_.begin(), results_.end(), [](const MK3ResultRow &r) {
        return r.vresultid <= 0;
    });
}

void MK3Session::Clear()
{
    cells_.fill(QString());
    results_.clear();
    samplePrefix_.clear();
    resultsOpen_ = false;
    finished_ = false;
    channels_.clear();
    // -1 marks no blank, which HasBlank tests through the column.
    blankColumn_ = blankRow_ = -1;
    AbandonReading();
}
