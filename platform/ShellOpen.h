#pragma once
// Opens a local file or a web page with the desktop's program for it, through the desktop's opener (xdg-open).
// Only local files and http(s) addresses are opened. Tests replace the opener so that nothing is launched.
//
// Whether a program took the file is known only from the opener's exit: xdg-open starts the program and ends with
// 0, or ends with another code when it found none (3, "no method available") or the program failed. So the answer
// comes later, on the main thread, through `notTaken`; the call itself only says whether the opener was started.
#include <QString>
#include <functional>

namespace ShellOpen {
using Opener = std::function<bool(const QString &target)>;
// Why no program took the target: the opener's own words where it said any (its standard error), else what
// happened to it.
using NotTaken = std::function<void(const QString &reason)>;

// A local file path, or an address beginning with "http://" or "https://". False for anything else or when the
// opener could not be started; true once it runs. `notTaken` runs on the main thread whenever no program took the
// target: a refused target, an opener that could not start, one that ended with a failure, or an installed opener
// that answered false. Called on another thread, the opener is started on the main thread.
bool Open(const QString &target, NotTaken notTaken = {});
// Installs another opener (an empty function restores the desktop's). It answers at once whether it took the target.
void SetOpener(Opener opener);
// The desktop's opener the program starts.
inline constexpr const char *OpenerProgram = "xdg-open";
}  // namespace ShellOpen
