#include "foundation/settings/Mylog.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"

#include <QFile>
#include <QMutex>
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

void rotateLocked(const QString &path, int limit)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create the system log");
        ::close(fd);
        return;
    }
    if (st.st_size / Mylog::RecordSize < limit)
        return;
    const QString rotated = MyApp::AppPath() + Clock::now().toString(QStringLiteral("yyMMddhhmmsszzz")) +
                            QStringLiteral("logs.log");
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(rotated).constData()) != 0)
        throw std::runtime_error("cannot rotate the system log");
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create the system log");
    ::close(fd);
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
    LogGuard guard;
    const QString path = LogFilePath();
    rotateLocked(path, RotateLimit);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
    if (fd < 0)
        throw std::runtime_error("cannot open the system log");
    // Whole records only: a file left with a torn tail is cut back to its last whole record first.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size % RecordSize != 0)
        (void)::ftruncate(fd, st.st_size - st.st_size % RecordSize);
    const QByteArray record =
        EncodeRecord(category, message, Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    (void)::write(fd, record.constData(), record.size());  // one append per record; a failure is ignored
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
