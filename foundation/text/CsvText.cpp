/*
 * Reads comma-separated text into records one character at a time, tracking whether it is inside
 * quotes, and writes fields back quoted only when they need it. Record() passes each field through
 * Field().
 */
#include "foundation/text/CsvText.h"

namespace CsvText {

QList<QStringList> Records(const QString &text, int maxRecords)
{
    QList<QStringList> out;
    QStringList record;
    QString field;
    bool quoted = false;
    bool pending = false;  // something of the current record has been read
    for (qsizetype i = 0; i < text.size() && out.size() < maxRecords; ++i) {
        const QChar ch = text[i];
        pending = true;
        // A doubled quote inside quotes yields one quote and a lone one closes the field. A quote
        // opens quoting only at a field's start.
        if (quoted) {
            if (ch != QLatin1Char('"'))
                field += ch;
            else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else
                quoted = false;
        } else if (ch == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CR LF ends one record: "a\r\nb" gives [a] and [b], with no empty record between
            // them.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            record << field;
            out << record;
            record.clear();
            field.clear();
            pending = false;
        } else {
            field += ch;
        }
    }
    // Text without a final line end still yields its last record, and text ending in one adds no
    // empty record.
    if (pending && out.size() < maxRecords) {
        record << field;
        out << record;
    }
    return out;
}

QString Field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Record(const QStringList &fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString &f : fields)
        written << Field(f);
    return written.join(QLatin1Char(','));
}

}  // namespace CsvText
