#pragma once
// GBK (code page 936) at the edges: settings files, the log, instrument frames, packages and exports.
#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <string>
#include <string_view>
#include <unordered_map>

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
    // Appends the GBK form of a UTF-8 text (as SQLite hands texts over): ASCII as it is, any other text through the
    // converter once (a file of thousands of lines repeats its station, places, species and users over and over).
    void appendUtf8(std::string &out, std::string_view utf8);

private:
    // Looked up by the text's view, without a copy of it.
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    QStringEncoder encoder_;
    std::unordered_map<std::string, std::string, ViewHash, std::equal_to<>> known_;
};
}  // namespace Gbk
