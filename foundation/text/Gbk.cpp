#include "foundation/text/Gbk.h"

#include <QStringDecoder>
#include <algorithm>
#include <QStringEncoder>

namespace Gbk {

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

Encoder::Encoder() : encoder_("GBK", QStringConverter::Flag::Stateless) {}

QByteArray Encoder::operator()(const QString &text)
{
    return encoder_.encode(text);
}

void Encoder::appendUtf8(std::string &out, std::string_view utf8)
{
    // GBK holds ASCII as it is.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; })) {
        out.append(utf8);
        return;
    }
    auto it = known_.find(utf8);
    if (it == known_.end()) {
        if (known_.size() >= 4096)  // texts that hardly repeat (remarks) do not pile up
            known_.clear();
        const QByteArray bytes = encoder_.encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        it = known_.emplace(std::string(utf8), bytes.toStdString()).first;
    }
    out.append(it->second);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool canEncode(const QString &text)
{
    return decode(encode(text)) == text;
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
    // Walk whole characters: a lead byte 0x81 to 0xFE starts a two-byte character; 0x80 and 0xFF stand alone.
    int end = 0;
    while (end < bytes.size()) {
        const uchar lead = uchar(bytes[end]);
        const int step = (lead >= 0x81 && lead <= 0xFE && end + 1 < bytes.size()) ? 2 : 1;
        if (end + step > maxBytes)
            break;
        end += step;
    }
    return bytes.left(end);
}

}  // namespace Gbk
