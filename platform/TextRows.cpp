/*
 * Holds rows as indexes into one list of distinct texts. hold finds a text through the places_
 * hash or appends it, and addHeld appends that index to cells_. starts_ holds where each row's
 * cells begin, plus the end of the last row. startRow must come before a row's cells, and after
 * squeeze a repeated text is stored again.
 */
#include "platform/TextRows.h"

const QString &TextRows::text(qsizetype row, qsizetype column) const
{
    return texts_[cells_[size_t(starts_[size_t(row)] + column)]];
}

QStringList TextRows::row(qsizetype row) const
{
    QStringList out;
    out.reserve(rowSize(row));
    for (qsizetype c = starts_[size_t(row)]; c < starts_[size_t(row) + 1]; ++c)
        out.append(texts_[cells_[size_t(c)]]);
    return out;
}

void TextRows::reserve(qsizetype rows, qsizetype cells)
{
    starts_.reserve(size_t(rows) + 1);
    cells_.reserve(size_t(cells));
}

void TextRows::startRow()
{
    // The new row begins where the last one ends, with no cells yet.
    starts_.push_back(starts_.back());
}

int32_t TextRows::hold(QStringView text)
{
    auto place = places_.constFind(text);
    if (place == places_.constEnd()) {
        texts_.append(text.toString());
        // The view points at the text's own characters, which stay where they are when the list grows.
        place = places_.insert(QStringView(texts_.constLast()), int32_t(texts_.size() - 1));
    }
    return *place;
}

void TextRows::addHeld(int32_t place)
{
    cells_.push_back(place);
    // The last entry of starts_ is the end of the current row, so it moves on by one cell.
    ++starts_.back();
}

void TextRows::append(const QStringList &row)
{
    startRow();
    for (const QString &text : row)
        add(text);
}

void TextRows::squeeze()
{
    places_ = {};
    texts_.squeeze();
    // Shrinks only when over an eighth of the room is unused: 800 cells in room for 1000 shrink
    // (1000 > 900), but 900 cells in room for 1000 stay (1000 ≤ 1012).
    if (cells_.capacity() > cells_.size() + cells_.size() / 8)
        cells_.shrink_to_fit();
    if (starts_.capacity() > starts_.size() + starts_.size() / 8)
        starts_.shrink_to_fit();
}
