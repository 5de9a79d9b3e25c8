#pragma once
// The named variables of one report, which its layout prints as "[Name]". Names are found without regard to case;
// a name the report does not declare is skipped. A narrow value (a report expression from the caller) is printed,
// never evaluated: one outer pair of single quotes is stripped and anything else prints as it stands. A wide value
// prints exactly as passed.
#include <QHash>
#include <QSet>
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
    QStringList names_;
    QHash<QString, QString> values_;  // lower-case name -> value
    QSet<QString> set_;
};
