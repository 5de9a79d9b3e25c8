// The food-check text import: GBK lines of 16 fields separated by "#".
#include "foodcheck/JiDaTextImport.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    JiDaText::Parse(FuzzInput::bytes(data, size));
    return 0;
}
