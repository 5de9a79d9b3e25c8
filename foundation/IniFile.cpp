/*
 * Reads and edits an INI file stored as GBK text with CRLF line ends. Each call reads the whole
 * file again and finds the section by a case-insensitive name. An edit changes the line list and
 * writes it all back through QSaveFile. Keys also match case-insensitively, and comment and blank
 * lines stay where they are.
 */
#include "foundation/IniFile.h"

#include "foundation/Gbk.h"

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
    return t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

QString keyOf(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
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
        int end = i + 1;
        // The body runs to the next header or to the end of the file, blank and comment lines
        // included. Only the first section with the name is found, so a later duplicate is never
        // read or changed.
        while (end < lines.size() && !sectionOf(lines[end]))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

}  // namespace

IniFile::IniFile(QString path, bool privateFile)
    : path_(std::move(path))
    , private_(privateFile)
{
}

QStringList IniFile::readLines() const
{
    QFile file(path_);
    // A missing or unreadable file reads as empty: value then gives nullopt, and setValue writes a
    // new file holding just the section and entry.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = Gbk::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Removing the empty piece after the final newline keeps each read-write round trip from
    // adding a blank line at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void IniFile::writeLines(const QStringList &lines) const
{
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path_.toStdString());
    if (private_)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Gbk::encode(line) + "\r\n";
    // A short write or a failed commit throws, and QSaveFile leaves the old file untouched unless
    // commit succeeds.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path_.toStdString());
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const QStringList lines = readLines();
    const auto range = findSection(lines, section);
    if (!range)
        return std::nullopt;
    for (int i = range->first; i < range->second; ++i) {
        if (isComment(lines[i]) || !same(keyOf(lines[i]), key))
            continue;
        if (lines[i].indexOf(QLatin1Char('=')) < 0)
            continue;
        // The value is everything after the first '=' and is not trimmed, so "Key = 5" gives " 5".
        return lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1);
    }
    return std::nullopt;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) const
{
    QStringList lines = readLines();
    const QString entry = key + QLatin1Char('=') + value;
    const auto range = findSection(lines, section);
    if (!range) {
        // A new section is appended with one blank separator line, unless the file is empty or
        // already ends with a blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        writeLines(lines);
        return;
    }
    // Starting at the header line means an empty section gets the entry right below its header.
    // Otherwise the entry goes after the last non-blank line, ahead of the trailing blank lines
    // before the next header.
    int lastContent = range->first - 1;
    for (int i = range->first; i < range->second; ++i) {
        if (!lines[i].trimmed().isEmpty())
            lastContent = i;
        if (isComment(lines[i]) || lines[i].indexOf(QLatin1Char('=')) < 0 || !same(keyOf(lines[i]), key))
            continue;
        // The key keeps the spelling already in the file, and only the first matching line
        // changes.
        lines[i] = keyOf(lines[i]) + QLatin1Char('=') + value;
        writeLines(lines);
        return;
    }
    lines.insert(lastContent + 1, entry);
    writeLines(lines);
}

QStringList IniFile::sectionLines(const QString &section) const
{
    const QStringList lines = readLines();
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
    for (const QString &line : readLines())
        if (const auto name = sectionOf(line))
            out << *name;
    return out;
}

void IniFile::removeKey(const QString &section, const QString &key) const
{
    QStringList lines = readLines();
    const auto range = findSection(lines, section);
    if (!range)
        return;
    // Walking backwards lets removeAt drop lines without shifting the ones still to be checked, so
    // every duplicate of the key goes.
    for (int i = range->second - 1; i >= range->first; --i)
        if (!isComment(lines[i]) && lines[i].contains(QLatin1Char('=')) && same(keyOf(lines[i]), key))
            lines.removeAt(i);
    writeLines(lines);
}

void IniFile::removeSection(const QString &section) const
{
    QStringList lines = readLines();
    const auto range = findSection(lines, section);
    if (!range)
        return;
    // Index first - 1 is the header line, so the header and its whole body are erased, comments
    // and blank lines included.
    lines.erase(lines.begin() + range->first - 1, lines.begin() + range->second);
    writeLines(lines);
}
