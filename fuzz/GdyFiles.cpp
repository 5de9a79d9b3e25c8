// The GDYQ-501MA2's ".gdy" record files: the header and records, each result split from its unit.
#include "fuzz/FuzzInput.h"
#include "instruments/RecordFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto content = GdyFile::Parse(FuzzInput::bytes(data, size));
    if (!content)
        return 0;
    for (const GdyFile::Record &record : content->records) {
        GdyFile::ItemName(record.item);
        GdyFile::SplitUnit(record.result);
    }
    return 0;
}
