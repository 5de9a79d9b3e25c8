#pragma once
// Opens a local file or a web page with the desktop's default application. Only local files and http(s)
// addresses are opened. Tests replace the opener so that nothing is launched.
#include <QString>
#include <functional>

namespace ShellOpen {
using Opener = std::function<bool(const QString &target)>;
// A local file path, or an address beginning with "http://" or "https://"; false for anything else or when the
// desktop could not open it.
bool Open(const QString &target);
// Installs another opener (an empty function restores the desktop's).
void SetOpener(Opener opener);
}  // namespace ShellOpen
