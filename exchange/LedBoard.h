#pragma once
// The file that the LED board's display program reads: today's results as a grid, written as comma-separated
// text (GBK, CR LF, RFC 4180 quoting; a line is a grid row, a field a grid column, column 0 included). The board
// is built on the template leddata.csv of the program folder: its rows 0 and 1 (title and captions) stay, the
// results fill rows 2 onwards in columns 1 to 4 (name, value, verdict, company). Without a result today the file
// is the template unchanged. The file nowcheck.csv is replaced in one step (a temporary file renamed over it).
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace LedBoard {

// What a template may cost: far more than any board shows.
inline constexpr qint64 MaxTemplateBytes = 1024 * 1024;
inline constexpr int MaxTemplateRows = 10000;

struct Row {
    QString name;
    QString value;
    QString verdict;
    QString company;
    bool operator==(const Row &) const = default;
};

QString TemplateFile();  // leddata.csv of the program folder
QString OutputFile();    // nowcheck.csv of the program folder

// The results of the day window from `today` 00:00:00 to the next day 00:00:00, both ends included: pesticide
// results (species, rate, "不合格" above a fixed 50 else "合格", company) and food-check records with a known verdict
// (sample, each item's value or an empty one for a record without items, verdict name, company); identical rows
// once. Runs on the calling thread's connection; false with the reason.
bool TodayRows(const QDate &today, QList<Row> &rows, QString *error = nullptr);

class Board
{
public:
    // Loads the template; false with the reason when it is missing, too large or has too many rows (the board
    // then starts empty).
    bool Load(const QString &path, QString *error = nullptr);
    // Sets the grid to the rows + 2 lines and writes the rows from line 2 on; no rows leave the template as it is.
    void Fill(const QList<Row> &rows);

    const QList<QStringList> &grid() const { return grid_; }
    QByteArray Bytes() const;
    // Writes the board over `path` in one step; false with the reason.
    bool Save(const QString &path, QString *error = nullptr) const;

private:
    QByteArray template_;
    QList<QStringList> grid_;
    bool filled_ = false;
};

}  // namespace LedBoard
