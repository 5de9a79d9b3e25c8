#pragma once
// Files that hold station data (the database and its copies, settings, upload packages) are for the station's
// user alone: they are made owner-only from the first byte, never narrowed after they were written.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace PrivateFile {

inline constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates `path` empty and owner-only; false when it exists already or cannot be made.
bool CreateEmpty(const QString &path);
// Copies `source` into a new owner-only file `target` (which must not exist), its data synced to the disk; false,
// with no target left, when the copy fails.
bool Copy(const QString &source, const QString &target);
// Writes `bytes` as the whole of `path` (an existing file is replaced), owner-only from the first byte, durably
// (DurableFile); false with the reason, and the file as it was, when the write fails.
bool Write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// Narrows a station database and its -wal and -shm files, where they exist, to owner-only (files laid out by an
// earlier build were readable by all). Only a regular file wider than 0600 that its owner may write is narrowed:
// a mode is never widened, and what an administrator made read-only stays as it is. The caller makes sure the
// file is one of ours.
void RestrictDatabase(const QString &databaseFile);

}  // namespace PrivateFile
