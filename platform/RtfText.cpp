/*
 * Turns text into RTF bytes for a GBK (code page 936) document. escape walks the string one UTF-16
 * unit at a time and picks an escape for each character. documentHeader builds the opening group,
 * whose font table runs its Chinese font name through escape. twips converts millimetres for page
 * measures.
 */
#include "platform/RtfText.h"

#include <QStringEncoder>

QByteArray RtfText::escape(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    QStringEncoder gbk("GBK");
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else if (u < 0x20) {
            continue;  // other control characters have no place in a document
        } else {
            const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            const QString one = pair ? text.mid(i, 2) : QString(c);
            const QByteArray bytes = gbk.encode(one);
            if (!gbk.hasError() && !bytes.isEmpty() && bytes != "?") {
                for (char b : bytes)
                    out += "\\'" + QByteArray::number(uchar(b), 16).rightJustified(2, '0');
            } else {
                gbk = QStringEncoder("GBK");
                for (QChar unit : one)
                    out += "\\u" + QByteArray::number(qint16(unit.unicode())) + '?';
            }
            if (pair)
                ++i;
        }
    }
    return out;
}

QByteArray RtfText::documentHeader()
{
    return "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052\\uc1"
           "{\\fonttbl{\\f0\\fnil\\fcharset134 " + escape(QStringLiteral("宋体")) + ";}"
           "{\\f1\\fswiss\\fcharset0 Arial;}}\n";
}

int RtfText::twips(double mm)
{
    // Rounds to the nearest twip: 10 mm gives 566.93 + 0.5, so 567.
    return int(mm * 1440.0 / 25.4 + 0.5);
}
