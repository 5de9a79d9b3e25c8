/*
 * Recognises three kinds of NORVEXM96 block and raises the matching event for each: the start
 * notice, the 290-byte plate, and pages of 83-byte result records. The checks run in that order. A
 * block that matches none is dropped without being counted as refused.
 */
#include "instruments/drivers/NORVEXM96.h"

#include "foundation/text/Gbk.h"
#include "instruments/drivers/Plate.h"

namespace NORVEXM96 {

namespace {
// Bytes first..last of the record, decoded.
QString field(std::span<const uint8_t> record, size_t first, size_t last)
{
    // last is inclusive: bytes 4..10 are 7 bytes.
    return Gbk::decode(QByteArray(reinterpret_cast<const char *>(record.data() + first), qsizetype(last - first + 1)));
}
}  // namespace

bool isStart(std::span<const uint8_t> block)
{
    return block.size() == 5 && Plate::startsWith(block, "start");
}

std::optional<QVector<double>> parsePlate(std::span<const uint8_t> block)
{
    // Exactly 290 bytes: "ok" plus 96 triples of 3 bytes is 2 + 288.
    if (block.size() != PlateFrameLength || !Plate::startsWith(block, "ok"))
        return std::nullopt;
    QVector<double> values(Plate::Wells);
    for (int k = 0; k < Plate::Wells; ++k)
        values[k] = Plate::tripleValue(block, 2 + 3 * size_t(k));
    return values;
}

std::optional<QList<Record>> parseRecords(std::span<const uint8_t> block)
{
    // Only the first record's byte 0 must be "P"; later records are not checked for it.
    if (block.empty() || block.size() % RecordLength != 0 || block[0] != 'P')
        return std::nullopt;
    QList<Record> records;
    for (size_t at = 0; at < block.size(); at += RecordLength) {
        const auto record = block.subspan(at, RecordLength);
        if (record[41] == ' ')
            continue;
        Record r;
        r.sampleNo = field(record, 4, 10).trimmed();
        r.checkProject = field(record, 11, 30).trimmed();
        r.checkUnit = field(record, 31, 40).trimmed();
        r.checkVerdict = field(record, 41, 41).trimmed();
        r.checkValue = field(record, 42, 46).trimmed();
        r.checkTime = field(record, 52, 61);
        r.sampleName = field(record, 72, 81).trimmed();
        // If every record has a blank verdict, the result is an empty list; the block still counts
        // as records but raises no event.
        records << r;
    }
    return records;
}

}  // namespace NORVEXM96

void NORVEXM96Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const TDATACheckerEvents &events = host.events();
    if (NORVEXM96::isStart(block)) {
        if (events.OnStartNORVEXM96Event)
            events.OnStartNORVEXM96Event();
    } else if (const auto values = NORVEXM96::parsePlate(block)) {
        if (events.OnReceiveNORVEXM96DataEvent)
            events.OnReceiveNORVEXM96DataEvent(*values, Plate::Wells);
    } else if (const auto records = NORVEXM96::parseRecords(block)) {
        if (events.OnTReceiveNORVEXM96ResultEvent)
            for (const NORVEXM96::Record &r : *records)
                events.OnTReceiveNORVEXM96ResultEvent(r.checkProject, r.checkTime, r.sampleNo, r.checkValue,
                                                      r.checkUnit, r.checkVerdict, r.sampleName);
    }
}

std::unique_ptr<Driver> makeNORVEXM96Driver(TDriverType)
{
    return std::make_unique<NORVEXM96Driver>();
}
