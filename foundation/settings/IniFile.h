#pragma once
// Sectioned settings files as the program has always written them: GBK text, section and key names compared
// without regard to case, the first of duplicate keys wins, values kept as written (untrimmed), order and comments
// kept on write, and the lines a write does not touch keep their bytes. Nothing is cached: every call reads the
// file again, every write rewrites it atomically and durably (DurableFile). A value stays on its line (line breaks
// become blanks).
#include <QString>
#include <QStringList>
#include <optional>

class IniFile
{
public:
    // A private file (it holds station credentials) is written with mode 0600.
    explicit IniFile(QString path, bool privateFile = false);

    // nullopt when the file, the section or the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    // Throws std::runtime_error when the file cannot be read or written, or when GBK cannot hold the value (the
    // file is then left as it was).
    void setValue(const QString &section, const QString &key, const QString &value) const;
    // Every entry in turn, as setValue would, in one rewrite of the file: all of them or (it throws) none.
    void setValues(const QList<Entry> &entries) const;
    // The "name=value" lines of a section, in file order; empty when missing.
    QStringList sectionLines(const QString &section) const;
    QStringList sections() const;
    void removeKey(const QString &section, const QString &key) const;
    void removeSection(const QString &section) const;
    const QString &path() const { return path_; }

private:
    struct Lines;
    Lines readLines() const;
    void apply(Lines &lines, const Entry &entry) const;
    void writeLines(const Lines &lines) const;

    QString path_;
    bool private_;
};
