/*
 * Forks a child that enters a mount namespace of its own, plus a user namespace when it is not
 * root, runs the test body there, and turns the child's exit code into Passed, Failed or
 * Unavailable. The mount helpers run inside that body. When the system refuses a mount they end
 * the child with code 77, which Run reads as Unavailable rather than as a failure, so a caller
 * only ever sees them return true. Output is flushed before fork and before each _exit, because
 * _exit skips stdio's own flushing.
 */
#include "tests/support/PrivateMounts.h"

#include <QFile>
#include <QStorageInfo>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child's exit code when the system grants no namespace or mount.
constexpr int UnavailableExit = 77;

bool writeFile(const char *path, const QByteArray &text)
{
    // A raw descriptor and a single write; a short or failed write returns false.
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Flushing first keeps diagnostics already printed by the child, since _exit discards stdio
// buffers.
[[noreturn]] void unavailable()
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(UnavailableExit);
}

}  // namespace

namespace PrivateMounts {

Outcome Run(const std::function<void()> &body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // Flushing before the fork keeps the child from inheriting, and printing a second time, text
    // still buffered in the parent.
    const pid_t child = ::fork();
    if (child < 0)
        return Outcome::Unavailable;
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // Only a non-root process needs a user namespace to gain the right to mount; root unshares
        // the mount namespace alone.
        if (::unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0)
            unavailable();
        // setgroups must be denied before an unprivileged process may write gid_map; each map
        // gives inside id 0 to the caller's single outside id, e.g. "0 1000 1" for uid 1000.
        if (uid != 0 && (!writeFile("/proc/self/setgroups", "deny") ||
                         !writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
                         !writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")))
            unavailable();
        // Mounts made from here on stay in this namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            unavailable();
        // A throw from the body is recorded as a test failure instead of unwinding out of the
        // child, which then still ends at _exit with code 1.
        try {
            body();
        } catch (...) {
            ADD_FAILURE() << "the body threw";
        }
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Only exit code 77 means Unavailable; any other nonzero code, or death by a signal, is
    // Failed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == UnavailableExit)
        return Outcome::Unavailable;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Passed : Outcome::Failed;
}

bool MountTmpfs(const QString &at, qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    // A refused mount ends the child as Unavailable, never returning false.
    if (::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options.constData()) != 0)
        unavailable();
    return true;
}

bool MountReadOnly(const QString &at)
{
    const QByteArray path = QFile::encodeName(at);
    // A bind mount of the folder onto itself, then a remount of that bind as read-only, because
    // the read-only flag is not applied by the first bind call.
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        unavailable();
    return true;
}

bool Fill(const QString &folder, const QString &name, qint64 leftBytes)
{
    QFile filler(folder + QLatin1Char('/') + name);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    // Free space is read again each round, so the loop stops as soon as the file system reports at
    // most leftBytes free; a write or flush that fails first returns false.
    for (;;) {
        QStorageInfo disk(folder);
        disk.refresh();
        if (disk.bytesAvailable() <= leftBytes)
            return true;
        if (filler.write(block) != block.size() || !filler.flush())
            return false;
    }
}

}  // namespace PrivateMounts
