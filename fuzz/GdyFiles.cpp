// The GDYQ-501MA2's ".gdy" record files: the header and records, each result split from its unit.
#include "fuzz/FuzzInput.h"
#include "instruments/RecordFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto content = GdyFile::Parse(FuzzInput::bytes(data, size));
    if (!content)
        return 0;
    for (const GdyFile::Record &record : content->records) {
        FuzzInput::require(!GdyFile::ItemName(record.item).isEmpty(), "items 0 to 4 only");
        GdyFile::SplitUnit(record.result);
    }
    return 0;
}
