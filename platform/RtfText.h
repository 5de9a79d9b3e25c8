#pragma once
// Text as RTF writes it: the document is GBK (code page 936); characters that GBK has become \'xx escapes of their
// GBK bytes, any other character a \uN escape, and RTF's own control characters are escaped, so that no value can
// change the structure of a document.
#include <QByteArray>
#include <QString>

namespace RtfText {
QByteArray escape(const QString &text);
// "{\rtf1\ansi\ansicpg936..." with a font table whose font 0 is a Chinese font.
QByteArray documentHeader();
// The twips of a length in millimetres.
int twips(double mm);
}  // namespace RtfText
