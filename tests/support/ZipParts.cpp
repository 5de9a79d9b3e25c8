/*
 * Writes each named entry into a new zip through minizip's zipOpen64 calls, deflated at the
 * default level, and reports whether the archive was written whole.
 */
#include "tests/support/ZipParts.h"

#include <QFile>
#include <zip.h>

namespace ZipParts {

bool Write(const QString &path, const Parts &parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &[name, bytes] : parts) {
        // Once a step fails, ok stays false and the && chain short-circuits, so no later entry is
        // opened; the archive is still closed on the return line.
        ok = ok
             && zipOpenNewFileInZip64(zip, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0) == ZIP_OK
             && zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK
             && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace ZipParts
