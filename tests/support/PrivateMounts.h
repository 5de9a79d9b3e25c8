#pragma once
// Real storage faults for a test: a small file system that fills up, a folder the kernel refuses to write even to
// root. The body runs in a child process with a mount namespace of its own (as root, or as root of a user
// namespace where the system allows one), so nothing is mounted where the rest of the machine sees it, and the
// mounts end with the child. Failures of the body's assertions are reported by the child and make its run fail.
#include <QString>
#include <functional>

namespace PrivateMounts {

enum class Outcome { Passed, Failed, Unavailable };

// Runs `body` in the child; Unavailable when this system grants no mount namespace (the test then says so and
// skips what needs it).
Outcome Run(const std::function<void()> &body);

// Inside Run's body: mounts a tmpfs of `bytes` over the existing folder `at`.
bool MountTmpfs(const QString &at, qint64 bytes);
// Inside Run's body: makes the existing folder `at` read-only for everyone, root included (a read-only bind mount).
bool MountReadOnly(const QString &at);
// Fills the file system that holds `folder` with a file named `name` until no more than `leftBytes` are free.
bool Fill(const QString &folder, const QString &name, qint64 leftBytes);

}  // namespace PrivateMounts
