/*
 * Reads and rewrites a sectioned text file line by line, with no parse tree: every public call
 * reads the whole file into Lines, finds a section with findSection and works on the line range it
 * returns. Writers change the decoded texts and their raw bytes together, so untouched lines go
 * back byte for byte while edited lines are re-encoded through Gbk. setValues applies every Entry
 * to one in-memory copy before a single writeLines, so a throw from apply leaves the file
 * unchanged. Every line is written with a CRLF ending, however it was read.
 */
#include "foundation/settings/IniFile.h"

#include "foundation/text/Gbk.h"
#include "foundation/settings/PrivateFile.h"
#include "platform/DurableFile.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace {

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    // Blank lines count as comments, so every loop that skips comments also skips empty lines.
    return t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

QString keyOf(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    // The key is everything before the first '=', trimmed; a line without '=' gives an empty key.
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// [begin, end) of the lines of a section's body, or nullopt.
std::optional<std::pair<int, int>> findSection(const QStringList &lines, const QString &section)
{
    for (int i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!name || !same(*name, section))
            continue;
        // The body runs to the next section header or the end of the file; only the first matching
        // header is used, so a later copy of the same section is never seen.
        int end = i + 1;
        while (end < lines.size() && !sectionOf(lines[end]))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

// A value stays on its key's line: each line break becomes a blank.
QString oneLine(const QString &value)
{
    QString out = value;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

}  // namespace

// The file's lines as read: their bytes, kept for the lines a write does not touch, and their texts.
struct IniFile::Lines {
    // bytes and texts are parallel lists, with the same index for the same line; each mutator
    // below changes both so they never drift apart.
    QList<QByteArray> bytes;
    QStringList texts;

    void set(int i, const QString &text)
    {
        texts[i] = text;
        bytes[i] = Gbk::encode(text);
    }
    void insert(int i, const QString &text)
    {
        texts.insert(i, text);
        bytes.insert(i, Gbk::encode(text));
    }
    void append(const QString &text) { insert(int(texts.size()), text); }
    void remove(int from, int to)
    {
        texts.erase(texts.begin() + from, texts.begin() + to);
        bytes.erase(bytes.begin() + from, bytes.begin() + to);
    }
};

IniFile::IniFile(QString path, bool privateFile)
    : path_(std::move(path))
    , private_(privateFile)
{
}

IniFile::Lines IniFile::readLines() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that is there but cannot be read must not be rewritten from nothing.
        if (file.exists())
            throw std::runtime_error("cannot read " + path_.toStdString());
        // A missing file reads as no lines, so the first write creates it.
        return {};
    }
    // Lines are cut on the bytes: 0x0A and 0x0D are never part of a GBK double-byte character.
    Lines lines;
    lines.bytes = file.readAll().split('\n');
    if (!lines.bytes.isEmpty() && lines.bytes.last().isEmpty())
        lines.bytes.removeLast();
    for (QByteArray &line : lines.bytes) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.texts << Gbk::decode(line);
    }
    return lines;
}

void IniFile::writeLines(const Lines &lines) const
{
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path_.toStdString());
    if (private_)
        file.setPermissions(PrivateFile::OwnerOnly);
    QByteArray bytes;
    for (const QByteArray &line : lines.bytes)
        bytes += line + "\r\n";
    // A short write or a failed commit throws; a QSaveFile destroyed without being committed drops
    // its temporary file, so the original stays as it was.
    if (file.write(bytes) != bytes.size() || !DurableFile::Commit(file))
        throw std::runtime_error("cannot write " + path_.toStdString());
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const QStringList lines = readLines().texts;
    const auto range = findSection(lines, section);
    if (!range)
        return std::nullopt;
    // The first matching key in the section wins; a later duplicate is never returned.
    for (int i = range->first; i < range->second; ++i) {
        if (isComment(lines[i]) || !same(keyOf(lines[i]), key))
            continue;
        if (lines[i].indexOf(QLatin1Char('=')) < 0)
            continue;
        // The value is everything after the first '=', untrimmed: "Port= 80 " gives " 80 ".
        return lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1);
    }
    return std::nullopt;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) const
{
    setValues({Entry{section, key, value}});
}

void IniFile::setValues(const QList<Entry> &entries) const
{
    Lines lines = readLines();
    for (const Entry &e : entries)
        apply(lines, e);
    writeLines(lines);
}

void IniFile::apply(Lines &lines, const Entry &e) const
{
    const QString text = oneLine(e.value);
    // What GBK cannot hold would come back as "?": the old value is kept rather than silently changed.
    if (!Gbk::canEncode(e.key + text))
        throw std::runtime_error(QStringLiteral("%1 [%2] %3：值含有GBK无法表示的字符，未写入")
                                     .arg(path_, e.section, e.key)
                                     .toStdString());
    const QString entry = e.key + QLatin1Char('=') + text;
    const auto range = findSection(lines.texts, e.section);
    if (!range) {
        // A new section goes at the end, after one blank line unless the file is empty or already
        // ends with a blank line.
        if (!lines.texts.isEmpty() && !lines.texts.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + e.section + QLatin1Char(']'));
        lines.append(entry);
        return;
    }
    // lastContent starts at the header, so a section with an empty body gets the new key right
    // under its header; otherwise the key goes after the last non-blank line, ahead of any
    // trailing blank lines.
    int lastContent = range->first - 1;
    for (int i = range->first; i < range->second; ++i) {
        const QString &line = lines.texts[i];
        if (!line.trimmed().isEmpty())
            lastContent = i;
        if (isComment(line) || line.indexOf(QLatin1Char('=')) < 0 || !same(keyOf(line), e.key))
            continue;
        // The key keeps its spelling in the file and only the value is replaced: "port=x", written
        // with key "Port", stays "port=...".
        lines.set(i, keyOf(line) + QLatin1Char('=') + text);
        return;
    }
    lines.insert(lastContent + 1, entry);
}

QStringList IniFile::sectionLines(const QString &section) const
{
    const QStringList lines = readLines().texts;
    QStringList out;
    const auto range = findSection(lines, section);
    if (!range)
        return out;
    for (int i = range->first; i < range->second; ++i)
        if (!isComment(lines[i]) && lines[i].contains(QLatin1Char('=')))
            out << lines[i];
    return out;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const QString &line : readLines().texts)
        if (const auto name = sectionOf(line))
            out << *name;
    return out;
}

void IniFile::removeKey(const QString &section, const QString &key) const
{
    Lines lines = readLines();
    const auto range = findSection(lines.texts, section);
    if (!range)
        return;
    // Walking backwards means each removal leaves the indices still to visit unchanged; every
    // duplicate of the key is removed.
    for (int i = range->second - 1; i >= range->first; --i) {
        const QString &line = lines.texts[i];
        if (!isComment(line) && line.contains(QLatin1Char('=')) && same(keyOf(line), key))
            lines.remove(i, i + 1);
    }
    writeLines(lines);
}

void IniFile::removeSection(const QString &section) const
{
    Lines lines = readLines();
    const auto range = findSection(lines.texts, section);
    if (!range)
        return;
    // range->first - 1 is the header line, so the header and its body go together.
    lines.remove(range->first - 1, range->second);
    writeLines(lines);
}
