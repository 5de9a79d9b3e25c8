// The food-check text import: GBK lines of 16 fields separated by "#".
#include "foodcheck/JiDaTextImport.h"
#include "fuzz/FuzzInput.h"

// Each line's number must be above the one before, so numbers rise strictly and none repeats. A
// line may lack fields only when it carries a problem text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int last = 0;
    for (const JiDaText::Line &line : JiDaText::Parse(FuzzInput::bytes(data, size))) {
        FuzzInput::require(line.number > last, "lines numbered in file order");
        FuzzInput::require(!line.problem.isEmpty() || line.fields.size() == JiDaText::FieldCount,
                           "a conforming line has every field");
        last = line.number;
    }
    return 0;
}
