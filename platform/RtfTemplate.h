#pragma once
// Fills RTF templates of the program folder into Word documents. A template is an RTF file with marks:
//   [Name]                      a variable (given as "name=value" lines or as numbers)
//   [Set:Field] or [Set.Field]  the field of a data set's current row (a dot reads as a colon)
//   [Func(arg, ...)]            a template function: GenIndex(v), InitIndex(v), GetCaptionNum(s), Div(a, b, prec),
//                               SameText(a, b), InitVar(var, v); arguments are expressions
//   [a + b * (c - 1) / 2]       arithmetic on numbers (an empty value counts 0; a text that is no number or a
//                               division by 0 gives an empty value); operands are names, fields, 'texts', numbers
//                               and calls. [IF InitVar(total, total + Set:n)][ENDIF] adds up without printing.
//   [SCAN Set] ... [ENDSCAN]    repeats its part for every row of the data set (scans nest; a detail set linked
//                               to a master set shows only the master row's details)
//   [IF expr] ... [ELSE] ... [ENDIF]
// Every value is escaped for RTF, so no value can change the document's structure. A mark that is none of these
// stays as it is.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct RtfDataSet {
    QString name;
    QStringList fields;
    QList<QStringList> rows;
    // A detail set: only rows whose linkField equals masterField of the current row of masterSet.
    QString masterSet;
    QString masterField;
    QString linkField;
};

class RtfTemplate
{
public:
    void clearVariables() { variables_.clear(); }
    // "name=value" lines; a line without "=" is ignored.
    void addVariableLines(const QStringList &lines);
    void setVariable(const QString &name, const QString &value);
    void setVariable(const QString &name, double number);
    QString variable(const QString &name) const;
    // Data sets in the order the template expects them; a set of the same name replaces the earlier one.
    void addDataSet(const RtfDataSet &set);

    // Fills the template into the output file; false with the reason in error when either file fails.
    bool generate(const QString &templateFile, const QString &outputFile, QString *error = nullptr);
    // Fills template bytes in memory.
    QByteArray fill(const QByteArray &templateText);

    // The template functions, usable on their own.
    static QString GetCaptionNum(const QString &text);
    static QString Div(double a, double b, int precision);

private:
    struct Node;
    QString evaluate(const QString &expression);
    QString callFunction(const QString &expression);
    QString valueOf(const QString &token);
    bool truthy(const QString &value) const;
    void render(const QList<Node> &nodes, QByteArray &out);
    QList<QStringList> rowsOf(const RtfDataSet &set) const;

    QHash<QString, QString> variables_;  // lower-case names
    QList<RtfDataSet> sets_;
    QHash<QString, int> current_;        // lower-case set name -> current row index in its visible rows
    QHash<QString, QList<QStringList>> visible_;
};
