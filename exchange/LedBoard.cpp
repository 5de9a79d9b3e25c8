#include "exchange/LedBoard.h"

#include "foundation/text/CsvText.h"
#include "foundation/text/DateText.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "platform/DurableFile.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace LedBoard {

namespace {
// Doubles go through NumberText::general so that rates print in its format, not in QVariant's.
// Other values use toString, so a null gives an empty text.
QString cellText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return NumberText::general(value.toDouble());
    return value.toString();
}
}  // namespace

QString TemplateFile()
{
    return MyApp::AppPath() + QStringLiteral("leddata.csv");
}

QString OutputFile()
{
    return MyApp::AppPath() + QStringLiteral("nowcheck.csv");
}

bool TodayRows(const QDate &today, QList<Row> &rows, QString *error)
{
    // Stored times are "yyyy-MM-dd hh:mm:ss" or a date alone: from the date text (which sorts before its own
    // times) to the next day's midnight (after which only later times sort), both included.
    const QString from = DateText::FormatDate(today);
    // For a day D, `from` is D's date text and `to` is D+1 at 00:00:00. Both are compared as
    // texts, so every time on D and exactly midnight of D+1 fall inside.
    const QString to = DateText::Format(QDateTime(today.addDays(1), QTime(0, 0)));
    QSqlQuery q(dmPublic->Database());
    q.setForwardOnly(true);
    bool ok = q.prepare(QStringLiteral(
        "select s.Specials, v.RATE, case when v.RATE > 50 then '不合格' else '合格' end, v.COMPANY "
        "from T_VRESULT v left join T_SPECIALS s on s.SpecialsID = v.SpecialsID "
        "where v.TIMEDO >= ? and v.TIMEDO <= ? "
        "union "
        "select f.SampleName, coalesce(i.ResultValue, ''), c.VerdictName, f.Company "
        "from T_FoodCheck f inner join T_CheckVerdict c on c.VerdictID = f.VerdictID "
        "left join T_FoodCheckItem i on i.FoodCheckID = f.FoodCheckID "
        "where f.CheckDate >= ? and f.CheckDate <= ?"));
    if (ok) {
        // Each half of the union takes `from` and then `to`, in the order of its placeholders.
        for (const QString &bound : {from, to, from, to})
            q.addBindValue(bound);
        ok = q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // The caller's list is cleared only after the query succeeded, so a failure leaves it
    // unchanged.
    rows.clear();
    while (q.next())
        rows.append({cellText(q.value(0)), cellText(q.value(1)), cellText(q.value(2)), cellText(q.value(3))});
    return true;
}

bool Board::Load(const QString &path, QString *error)
{
    // The state is reset first, so a failed load leaves an empty, unfilled board.
    template_.clear();
    grid_.clear();
    filled_ = false;
    QString why;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else if (file.size() > MaxTemplateBytes)
        why = QStringLiteral("larger than %1 bytes").arg(MaxTemplateBytes);
    else
        template_ = file.read(MaxTemplateBytes + 1);
    if (why.isEmpty()) {
        // The parser is asked for at most one record over the limit, which is enough to tell a
        // too-long template from one at the limit.
        grid_ = CsvText::Records(Gbk::decode(template_), MaxTemplateRows + 1);
        if (grid_.size() > MaxTemplateRows)
            why = QStringLiteral("more than %1 rows").arg(MaxTemplateRows);
    }
    if (why.isEmpty())
        return true;
    template_.clear();
    grid_.clear();
    if (error)
        *error = path + QStringLiteral(": ") + why;
    return false;
}

void Board::Fill(const QList<Row> &rows)
{
    // No rows leave filled_ false, so Bytes hands back the template's bytes untouched.
    if (rows.isEmpty())
        return;
    filled_ = true;
    // Template lines past rows+2 are dropped, and missing lines are added empty; a 10-line
    // template with 3 results keeps 5 lines.
    grid_.resize(rows.size() + 2);
    // Every line is padded to the widest line and to at least 5 fields, so indexes 1 to 4 below
    // are always in range.
    qsizetype width = 5;
    for (const QStringList &line : grid_)
        width = std::max(width, line.size());
    for (QStringList &line : grid_)
        while (line.size() < width)
            line << QString();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList &line = grid_[i + 2];
        line[1] = rows[i].name;
        line[2] = rows[i].value;
        line[3] = rows[i].verdict;
        line[4] = rows[i].company;
    }
}

QByteArray Board::Bytes() const
{
    // An unfilled board returns the original bytes, keeping the template's own quoting and line
    // ends byte for byte.
    if (!filled_)
        return template_;
    QString text;
    for (const QStringList &line : grid_)
        text += CsvText::Record(line) + QStringLiteral("\r\n");
    return Gbk::encode(text);
}

bool Board::Save(const QString &path, QString *error) const
{
    // The output comes from Bytes, so a board whose load failed writes an empty file.
    return DurableFile::Write(path, Bytes(), std::nullopt, error);
}

}  // namespace LedBoard
