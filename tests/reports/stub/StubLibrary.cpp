// A report library with only its start and exit: counts the calls in an environment variable the test reads.
#include "platform/ReportBoundary.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
void bump(const char *name)
{
    const int n = qEnvironmentVariableIntValue(name);
    qputenv(name, QByteArray::number(n + 1));
}
}  // namespace

extern "C" __attribute__((visibility("default"))) void NORVEXreportsStart(const ReportHost *)
{
    bump("NORVEXSTUB_STARTS");
}

extern "C" __attribute__((visibility("default"))) void NORVEXreportsExit()
{
    bump("NORVEXSTUB_EXITS");
}
