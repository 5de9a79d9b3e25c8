#include "foundation/settings/Mylog.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "platform/DurableFile.h"

#include <QFile>
#include <QMutex>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serialises writers of this process; flock() serialises the copies of this code in other modules and processes.
QMutex logMutex;

void putField(QByteArray &out, const QString &text, int maxBytes)
{
    QByteArray bytes = Gbk::truncatedBytes(text, maxBytes);
    QByteArray field(maxBytes + 1, '\0');
    field[0] = char(bytes.size());
    std::copy(bytes.begin(), bytes.end(), field.begin() + 1);
    out += field;
}

QString getField(const QByteArray &record, int offset, int maxBytes)
{
    const int len = std::min<int>(uchar(record[offset]), maxBytes);
    return Gbk::decode(record.mid(offset + 1, len));
}

class FileLock
{
public:
    explicit FileLock(int fd) : fd_(fd) { ::flock(fd_, LOCK_EX); }
    ~FileLock() { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

// The log is not synced record by record: a new file's name, and the records, are synced with the next save.
void createLog(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot create the system log: ") + strerror(errno));
    ::close(fd);
    DurableFile::SyncWithNextSave(MyApp::AppPath());
}

void rotateLocked(const QString &path, int limit)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        createLog(path);
        return;
    }
    if (st.st_size / Mylog::RecordSize < limit)
        return;
    const QString rotated = MyApp::AppPath() + Clock::now().toString(QStringLiteral("yyMMddhhmmsszzz")) +
                            QStringLiteral("logs.log");
    // The records of the full log reach the disk under its new name before a new log takes the old one.
    DurableFile::SyncFile(path);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(rotated).constData()) != 0)
        throw std::runtime_error(std::string("cannot rotate the system log: ") + strerror(errno));
    createLog(path);
}

// A lock file beside the log guards rotation and append together across processes.
class LogGuard
{
public:
    LogGuard()
        : locker_(&logMutex)
    {
        const QByteArray lockPath = QFile::encodeName(MyApp::AppPath() + QStringLiteral(".SystemLogs.lock"));
        fd_ = ::open(lockPath.constData(), O_CREAT | O_RDWR, 0644);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~LogGuard()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }

private:
    QMutexLocker<QMutex> locker_;
    int fd_ = -1;
};

std::atomic_bool logFailureTold{false};

// A record the log could not take goes to standard error, after one line with the reason (said once, until the log
// works again), so that a full disk or a read-only folder does not swallow the reason a start failed.
void toStandardError(const QString &path, const QString &reason, const QString &time, const QString &category,
                     const QString &message)
{
    if (!logFailureTold.exchange(true))
        std::fprintf(stderr, "quillfield: cannot write the system log %s (%s); its records follow here\n",
                     QFile::encodeName(path).constData(), reason.toLocal8Bit().constData());
    std::fprintf(stderr, "%s %s %s\n", time.toLocal8Bit().constData(), category.toLocal8Bit().constData(),
                 message.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

QString Mylog::LogFilePath()
{
    return MyApp::AppPath() + QStringLiteral("SystemLogs.log");
}

QByteArray Mylog::EncodeRecord(const QString &category, const QString &message, const QString &time)
{
    QByteArray out;
    out.reserve(RecordSize);
    putField(out, category, 30);
    putField(out, message, 250);
    putField(out, time, 19);
    return out;
}

LogRecord Mylog::DecodeRecord(const QByteArray &record)
{
    return {getField(record, 0, 30), getField(record, 31, 250), getField(record, 282, 19)};
}

void Mylog::Rotate(int limit)
{
    LogGuard guard;
    rotateLocked(LogFilePath(), limit);
}

void Mylog::Write(const QString &message, const QString &category)
{
    const QString time = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    LogGuard guard;
    const QString path = LogFilePath();
    try {
        rotateLocked(path, RotateLimit);
    } catch (const std::runtime_error &e) {
        toStandardError(path, QString::fromUtf8(e.what()), time, category, message);
        throw;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
    if (fd < 0) {
        toStandardError(path, QString::fromLocal8Bit(strerror(errno)), time, category, message);
        throw std::runtime_error("cannot open the system log");
    }
    // Whole records only: a file left with a torn tail is cut back to its last whole record first.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size % RecordSize != 0)
        (void)::ftruncate(fd, st.st_size - st.st_size % RecordSize);
    const QByteArray record = EncodeRecord(category, message, time);
    // One append per record; a record that does not fit whole (a full disk) is taken back and goes to stderr.
    const ssize_t written = ::write(fd, record.constData(), record.size());
    if (written != record.size()) {
        const QString reason = QString::fromLocal8Bit(strerror(written < 0 ? errno : ENOSPC));
        if (written > 0 && ::fstat(fd, &st) == 0)
            (void)::ftruncate(fd, st.st_size - written);
        toStandardError(path, reason, time, category, message);
    } else {
        logFailureTold = false;  // the log works again: a later failure is told anew
        DurableFile::SyncWithNextSave(path);
    }
    ::close(fd);
}

void Mylog::WriteQuietly(const QString &message, const QString &category) noexcept
{
    try {
        Write(message, category);
    } catch (...) {
    }
}

QVector<LogRecord> Mylog::ReadLast(int highestIndex)
{
    QVector<LogRecord> out;
    QFile file(LogFilePath());
    if (highestIndex < 0 || !file.open(QIODevice::ReadOnly))
        return out;
    const qint64 count = file.size() / RecordSize;
    const qint64 wanted = std::min<qint64>(highestIndex + 1, count);
    for (qint64 i = 0; i < wanted; ++i) {
        file.seek((count - 1 - i) * RecordSize);
        const QByteArray rec = file.read(RecordSize);
        if (rec.size() != RecordSize)
            break;
        out.push_back(DecodeRecord(rec));
    }
    return out;
}
