/*
 * Converts between QString and GBK bytes with a fresh stateless converter on each call, so no
 * partial character carries over from one call to the next; byteLength and truncatedBytes measure
 * and cut text by its GBK size.
 */
#include "foundation/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

int byteLength(const QString &text)
{
    return int(encode(text).size());
}

QByteArray truncatedBytes(const QString &text, int maxBytes)
{
    const QByteArray bytes = encode(text);
    if (bytes.size() <= maxBytes)
        return bytes;
    // Walk whole characters: a lead byte >= 0x81 always starts a two-byte character in GBK.
    int end = 0;
    while (end < bytes.size()) {
        // A lead byte in the very last position counts as one byte. Example: "a中中" is 5 bytes, so
        // with maxBytes 3 end goes 0→1→3, then 3+2 > 3 stops it, giving "a中".
        const int step = (uchar(bytes[end]) >= 0x81 && end + 1 < bytes.size()) ? 2 : 1;
        if (end + step > maxBytes)
            break;
        end += step;
    }
    return bytes.left(end);
}

}  // namespace Gbk
