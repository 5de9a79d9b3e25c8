#pragma once
// Rows of texts held compactly: each distinct text once, a row as the places of its texts. A batch of a year's
// results (a hundred thousand rows of fourteen values) names a few thousand units, samples, companies, days and
// rates, so a row costs its own texts (a sample number) and a few integers.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

class TextRows
{
public:
    qsizetype size() const { return qsizetype(starts_.size()) - 1; }
    bool isEmpty() const { return size() == 0; }
    qsizetype rowSize(qsizetype row) const { return starts_[size_t(row) + 1] - starts_[size_t(row)]; }
    const QString &text(qsizetype row, qsizetype column) const;
    QStringList row(qsizetype row) const;

    void reserve(qsizetype rows, qsizetype cells);
    // Starts a row; the texts added after it are its cells.
    void startRow();
    void add(QStringView text) { addHeld(hold(text)); }
    // Where the text is held, held now where it was not.
    int32_t hold(QStringView text);
    // Adds a cell of a text held at `place`.
    void addHeld(int32_t place);
    void append(const QStringList &row);
    // Ends the adding: forgets where each text is held (a text added later is held anew).
    void squeeze();

private:
    QStringList texts_;
    QHash<QStringView, int32_t> places_;  // views of texts_
    std::vector<int32_t> cells_;
    std::vector<qsizetype> starts_{0};  // where each row's cells begin; one more: where the last ends
};
