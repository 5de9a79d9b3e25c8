#pragma once
// The automatic upload of a saved pesticide result: the row and the rows that recheck it go to the file web service
// as XML; when that fails they are written into an upload package that the chunked upload sends. The handlers run
// on the main thread when a worker ends, usually after the entry form is gone, so they use only their arguments and
// shared objects (the connection, the settings, the check-task window).
#include <QString>
#include <QStringList>

namespace CheckResultUpload {
// The row of `guid` and its rechecks: stamped with the upload date and sent (only with a station ID of the first
// server). A failure before the worker starts falls back to the package.
void AutoUpload(const QString &guid);
// The XML upload ended: success marks the rows sent, -999 (a row failed) falls back to the package, any other code
// leaves a notice in the check-task window when it is open.
void UploadFinished(int code, const QString &guid);
// Writes the rows into a package under datatrans/ and sends it.
void UploadPackageFallback(const QString &guid);
// The package upload ended: success marks only the rows the package carried; every failure (also -999) leaves the
// notice, so a package never starts another package.
void PackageUploadFinished(int code, const QString &guid, const QStringList &packedIds);

QString FailureText();
}  // namespace CheckResultUpload
