// The file service's document of check kinds, which replaces the CheckKind dictionary.
#include "exchange/AniMoniDownThread.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto kinds = TAniMoniDownThread::ReadCheckKinds(QString::fromUtf8(FuzzInput::bytes(data, size)), &error);
    FuzzInput::require(kinds || !error.isEmpty(), "a refusal says why");
    if (kinds)
        FuzzInput::require(kinds->size() <= TAniMoniDownThread::MaxElements, "the bound of elements");
    return 0;
}
