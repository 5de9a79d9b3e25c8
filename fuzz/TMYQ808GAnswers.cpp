// The 808G tester's answers over raw USB: a read of its stored records from the length answer on, each record
// decoded, filtered by a since-date and listed as the record list shows it.
//
// Input: byte 0 bit 0 chooses the since-date (none, or a date that the record dates are compared with); the rest is
// what the tester answers, 16 bytes a read in order; the reads after the last byte fail, as a tester that stops
// answering does.
#include "foundation/settings/Mylog.h"
#include "fuzz/FuzzInput.h"
#include "instruments/TMYQ808G.h"
#include "instruments/TMYQ808GRecordList.h"

#include <QFile>
#include <memory>

namespace tmyq808g_answers {

class AnsweringTester : public UsbBulkTransport
{
public:
    explicit AnsweringTester(QByteArray answers)
        : answers_(std::move(answers))
    {
    }
    bool open(quint16, quint16) override { return true; }
    bool setConfiguration(int) override { return true; }
    bool claimInterface(int) override { return true; }
    int bulkWrite(int, const QByteArray &bytes, int) override { return int(bytes.size()); }
    int bulkRead(int, QByteArray &bytes, int maxBytes, int) override
    {
        if (next_ >= answers_.size())
            return -1;
        bytes = answers_.mid(next_, std::min(maxBytes, int(TMYQ808G::PacketSize)));
        next_ += bytes.size();
        return int(bytes.size());
    }
    void releaseInterface(int) override {}
    void close() override {}
    QString errorText() const override { return QStringLiteral("no more answers"); }

private:
    QByteArray answers_;
    qsizetype next_ = 0;
};

}  // namespace tmyq808g_answers

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tmyq808g_answers;
    if (size < 1)
        return 0;
    FuzzInput::scratchFolder();  // a failed read is logged
    TTMYQ808G tester(std::make_shared<AnsweringTester>(FuzzInput::bytes(data + 1, size - 1)));
    TMYQ808GRecordModel list;
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    tester.OnReceiveData = [](const uint8_t *, int length) {
        FuzzInput::require(length >= 0 && quint32(length) <= TMYQ808G::MaxDataLength, "the bound of the data");
    };
    tester.OnReceiveRec = [&](const DataRecord &record) {
        list.Append(record, now);
        const int row = list.rowCount() - 1;
        for (int column = 0; column < TMYQ808GRecordModel::ColumnCount; ++column)
            list.data(list.index(row, column));
        list.Record(row);
    };
    tester.ReadRecords((data[0] & 1) ? QStringLiteral(" 2021-06-01 ") : QString());
    // Every failed read adds a record: the log starts anew for each input.
    QFile::remove(Mylog::LogFilePath());
    return 0;
}
