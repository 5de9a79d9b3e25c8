#pragma once
// The system log SystemLogs.log of the program folder: fixed records of 302 bytes (category 31, message 251,
// time 20; each a length byte, the GBK bytes, zero fill), oldest first, moved away at 1000 records. Records are not
// synced one by one: they reach the disk with the next save (DurableFile::SyncWithNextSave), so that after a power
// cut the log holds every record written before the last save.
#include <QString>
#include <QVector>

struct LogRecord {
    QString category;
    QString message;
    QString time;  // "yyyy-MM-dd hh:mm:ss"
};

class Mylog
{
public:
    static constexpr int RecordSize = 302;
    static constexpr int RotateLimit = 1000;

    // Appends one record with the current time. A record the log cannot take (a full disk, a read-only folder)
    // goes to standard error instead, after one line that says why; a log that cannot be opened or rotated then
    // throws std::runtime_error, as the callers of the original expect an I/O error.
    static void Write(const QString &message, const QString &category);
    // Same, for callers that must never see an exception (slots, timers, worker threads).
    static void WriteQuietly(const QString &message, const QString &category) noexcept;
    // Moves a log of `limit` or more records to "yymmddhhnnsszzzlogs.log" and begins a new one.
    static void Rotate(int limit);
    // The newest min(highestIndex + 1, count) records, newest first.
    static QVector<LogRecord> ReadLast(int highestIndex);

    static QString LogFilePath();
    static QByteArray EncodeRecord(const QString &category, const QString &message, const QString &time);
    static LogRecord DecodeRecord(const QByteArray &record);
};
