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

void TextRows::startRow()
{
    starts_.push_back(starts_.back());
}

int32_t TextRows::add(QStringView text)
{
    auto place = places_.constFind(text);
    if (place == places_.constEnd()) {
        texts_.append(text.toString());
        // The view points at the text's own characters, which stay where they are when the list grows.
        place = places_.insert(QStringView(texts_.constLast()), int32_t(texts_.size() - 1));
    }
    addHeld(*place);
    return *place;
}

void TextRows::addHeld(int32_t place)
{
    cells_.push_back(place);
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
    cells_.shrink_to_fit();
    starts_.shrink_to_fit();
}
