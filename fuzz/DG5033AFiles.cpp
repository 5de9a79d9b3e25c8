// The DG5033A microplate reader's CSV export: one plate of 96 values or the first cell that refuses it.
#include "fuzz/FuzzInput.h"
#include "instruments/DG5033AFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const DG5033AFile::Result result = DG5033AFile::parse(FuzzInput::bytes(data, size));
    if (const auto *refusal = std::get_if<DG5033AFile::Refusal>(&result))
        refusal->text();
    else
        FuzzInput::require(std::get<QVector<double>>(result).size() == 96, "a plate is whole");
    return 0;
}
