// The NCY-01/PCC testers' record files: the count file "UserInfoCount.cnt" and the ".dat" of 156-byte records.
//
// Input: the count file up to the first line feed, then the records. A count file that gives no count stands for
// one that counts every record the data holds and one more.
#include "fuzz/FuzzInput.h"
#include "instruments/RecordFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzInput::bytes(data, size);
    const qsizetype end = input.indexOf('\n');
    const QByteArray cnt = end < 0 ? input : input.left(end);
    const QByteArray dat = end < 0 ? QByteArray() : input.mid(end + 1);
    const int count = NcyDatFile::CountFromCnt(cnt).value_or(int(dat.size() / NcyDatFile::RecordSize) + 1);
    QString problem;
    const auto records = NcyDatFile::ParseAll(dat, count, &problem);
    if (!records)
        return 0;
    FuzzInput::require(records->size() == count, "every counted record or none");
    for (const NcyDatFile::Record &record : *records)
        record.dump();
    return 0;
}
