#pragma once
// GBK (code page 936) at the edges: settings files, the log, instrument frames, packages and exports.
#include <QByteArray>
#include <QString>
#include <QStringEncoder>

namespace Gbk {
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
// Whether GBK holds every character of the text (what it cannot hold would be written as "?").
bool canEncode(const QString &text);
// Length of the text in GBK bytes: the unit in which forms check length limits.
int byteLength(const QString &text);
// The first maxBytes bytes of the GBK form, never splitting a double-byte character.
QByteArray truncatedBytes(const QString &text, int maxBytes);

// The encoder of a file written line by line (a package, an export): the bytes of encode(), with the converter set
// up once instead of once a line.
class Encoder
{
public:
    Encoder();
    QByteArray operator()(const QString &text);

private:
    QStringEncoder encoder_;
};
}  // namespace Gbk
