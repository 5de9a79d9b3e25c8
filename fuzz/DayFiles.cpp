// The multi-channel tester's day files "yyyymmdd.txt": the lines up to the first empty one, each read as a result.
#include "fuzz/FuzzInput.h"
#include "instruments/RecordFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QByteArray &line : DayFiles::Lines(FuzzInput::bytes(data, size)))
        DayFiles::ReadLine(line);
    return 0;
}
