#pragma once
// The named variables of one report, which its layout prints as "[Name]". Names are found without regard to case;
// a name the report does not declare is skipped. A narrow value (a report expression from the caller) is printed,
// never evaluated: one outer pair of single quotes is stripped and anything else prints as it stands. A wide value
// prints exactly as passed.
#include <QList>
#include <QString>
#include <QStringList>

class ReportVariables
{
public:
    explicit ReportVariables(const QStringList &names);

    bool has(const QString &name) const;
    // False when the report has no variable of that name.
    bool setNarrow(const QString &name, const QString &expression);
    bool setWide(const QString &name, const QString &value);
    QString value(const QString &name) const;
    bool isSet(const QString &name) const;
    // The pattern with every "[Name]" of a declared variable replaced by its value.
    QString fill(const QString &pattern) const;
    QStringList names() const { return names_; }

    // The printed text of a narrow value: 'text' -> text; anything else unchanged.
    static QString literalOf(const QString &expression);

private:
    // The declared name's place, found without regard to case; -1 for none. A report declares a few dozen names at
    // most, and a long report makes a set of them for every page it lays out: a look along them costs nothing.
    qsizetype indexOf(QStringView name) const;

    QStringList names_;
    QStringList values_;  // by the names' places
    QList<bool> set_;
};
