/*
 * Keeps the 9×14 plate grid as a flat vector of optional cells, indexed by grid row × 14 + grid
 * column, and serves it to Qt views as a table model. ResetForScheme and DrawLayout rebuild the
 * whole grid inside one model reset. Each empties the vector, loads the scheme's colours and fills
 * every well slot, then lays the concentration column, blanks and controls over it; ResetForScheme
 * also adds the standards. Later lists overwrite earlier ones at a shared well.
 * ToggleConcentration and restore change cells in place and emit dataChanged instead. Header texts
 * are built by text() rather than stored.
 */
#include "microplate/MBYPlateCells.h"

#include "foundation/text/StrDeal.h"
#include "foundation/text/WinColor.h"

#include <QBrush>

namespace {

// The button face of the stored colour numbers (system colour 15): the header cells.
constexpr int PlateCellsButtonFace = int(0x8000000Fu);

}  // namespace

// A cell with no Lines gives just its Label; e.g. Label "S1" with lines "0.52" and "+" gives
// "S1\r0.52\r+", which data() and the printer turn into three display lines.
QString TGridCell::Text() const
{
    QString text = Label;
    for (const QString &line : Lines)
        text += QLatin1Char('\r') + line;
    return text;
}

MBYPlateCells::MBYPlateCells(QObject *parent)
    : QAbstractTableModel(parent)
    , cells_(GridRows * GridColumns)
{
}

std::optional<MatrixCell> MBYPlateCells::WellOf(int gridRow, int gridColumn)
{
    // Grid rows 1..Plate::Rows and grid columns 2..13 are wells. E.g. grid (3,5) gives well row 2,
    // column 3, while row 0, column 0 and column 1 give nullopt.
    if (gridRow < 1 || gridRow > Plate::Rows || gridColumn < 2 || gridColumn >= GridColumns)
        return std::nullopt;
    return MatrixCell{gridRow - 1, gridColumn - 2};
}

void MBYPlateCells::Clear()
{
    beginResetModel();
    // Replacing the vector drops every cell, the concentration column included; the headers still
    // show because text() builds them.
    cells_ = Snapshot(GridRows * GridColumns);
    concentrationHeader_ = false;
    endResetModel();
}

void MBYPlateCells::setColors(const stSysSolution &s)
{
    // Each scheme colour is stored under the type that uses it. Sample, Concentration and Free get
    // none here; colorOfType gives Concentration and Free the idle colour instead.
    colors_[TGridCell::Blank] = WinColor::ToColor(s.ABSColor);
    colors_[TGridCell::Positive] = WinColor::ToColor(s.PCColor);
    colors_[TGridCell::Negative] = WinColor::ToColor(s.NCColor);
    colors_[TGridCell::JudgedPositive] = WinColor::ToColor(s.PSColor);
    colors_[TGridCell::JudgedNegative] = WinColor::ToColor(s.NSColor);
    colors_[TGridCell::Standard] = WinColor::ToColor(s.StdColor);
    colors_[TGridCell::JudgedDoubtful] = WinColor::ToColor(s.DSColor);
    colors_[TGridCell::NoVerdict] = WinColor::ToColor(s.USColor);
}

void MBYPlateCells::putConcentrations(const stSysSolution &s)
{
    // Outside concentration mode the column stays empty and its header blank.
    if (!s.ConcentrationMode())
        return;
    concentrationHeader_ = true;
    // Each item is a well, a colon and a concentration ("A1:4"); its row shows the text after the letter.
    for (const QString &item : StrDeal::Split(s.ConList, QStringLiteral(","))) {
        // Only items whose first character is a row letter A to H are used, and empty items are
        // skipped. E.g. "C2:0.5" puts a cell labelled "2:0.5" in grid row 3, column 1; a later
        // item with the same letter replaces it.
        if (item.isEmpty() || item[0] < u'A' || item[0] > u'H')
            continue;
        TGridCell c;
        c.Type = TGridCell::Concentration;
        c.Label = item.mid(1);
        cells_[slot(GridRow(item[0].unicode() - u'A'), ConcentrationColumn)] = c;
    }
}

void MBYPlateCells::putWells(const QString &wells, const QString &label, quint8 type)
{
    for (const QString &name : StrDeal::Split(wells, QStringLiteral(","))) {
        // A name that Plate::ParseWell rejects is skipped. A well named twice, or already set by
        // an earlier call, keeps the cell of the last put, with Flag and Lines back at their
        // defaults.
        const auto w = Plate::ParseWell(name.trimmed());
        if (!w)
            continue;
        TGridCell c;
        c.Type = type;
        c.Label = label;
        cells_[slot(GridRow(w->Row), GridColumn(w->Column))] = c;
    }
}

void MBYPlateCells::ResetForScheme(const stSysSolution &s)
{
    beginResetModel();
    cells_ = Snapshot(GridRows * GridColumns);
    concentrationHeader_ = false;
    setColors(s);
    // Every well first gets a default cell of type Free, so a well missing from every list shows
    // the idle colour.
    for (int r = 0; r < Plate::Rows; ++r)
        for (int c = 0; c < Plate::Columns; ++c)
            cells_[slot(GridRow(r), GridColumn(c))] = TGridCell{};
    putConcentrations(s);
    putWells(s.ABSList, QStringLiteral("空白"), TGridCell::Blank);
    // When CType is 1, each control list holds two groups split at "|": the first is labelled PRRS
    // and the second NHC. A missing group yields an empty string from value().
    if (s.CType == 1) {
        const QStringList nc = StrDeal::Split(s.NCList, QStringLiteral("|"));
        const QStringList pc = StrDeal::Split(s.PCList, QStringLiteral("|"));
        putWells(nc.value(0), QStringLiteral("阴性PRRS"), TGridCell::Negative);
        putWells(nc.value(1), QStringLiteral("阴性NHC"), TGridCell::Negative);
        putWells(pc.value(0), QStringLiteral("阳性PRRS"), TGridCell::Positive);
        putWells(pc.value(1), QStringLiteral("阳性NHC"), TGridCell::Positive);
    } else {
        putWells(s.NCList, QStringLiteral("阴性"), TGridCell::Negative);
        putWells(s.PCList, QStringLiteral("阳性"), TGridCell::Positive);
    }
    // Each standard item is "name:wells". E.g. "S1:A1,B1" labels A1 and B1 with the standard
    // prefix followed by "S1"; an item without a colon is skipped.
    for (const QString &standard : StrDeal::Split(s.StdList, QStringLiteral("|"))) {
        const qsizetype colon = standard.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        putWells(standard.mid(colon + 1), QStringLiteral("标准") + standard.left(colon), TGridCell::Standard);
    }
    endResetModel();
}

void MBYPlateCells::DrawLayout(const stSysSolution &s)
{
    beginResetModel();
    cells_ = Snapshot(GridRows * GridColumns);
    concentrationHeader_ = false;
    setColors(s);
    // Here every well starts as Sample rather than Free, so ToggleConcentration can act on any
    // well not taken by a blank or a control.
    for (int r = 0; r < Plate::Rows; ++r)
        for (int c = 0; c < Plate::Columns; ++c) {
            TGridCell cell;
            cell.Type = TGridCell::Sample;
            cells_[slot(GridRow(r), GridColumn(c))] = cell;
        }
    putConcentrations(s);
    putWells(s.ABSList, QStringLiteral("空白"), TGridCell::Blank);
    // With PRRS/NHC controls each list holds two groups split at "|".
    const QString bars = QStringLiteral("|");
    const QString commas = QStringLiteral(",");
    // Both groups are merged into one comma list and labelled alike, whatever CType is.
    putWells(StrDeal::Split(s.NCList, bars).join(commas), QStringLiteral("阴性"), TGridCell::Negative);
    putWells(StrDeal::Split(s.PCList, bars).join(commas), QStringLiteral("阳性"), TGridCell::Positive);
    endResetModel();
}

bool MBYPlateCells::ToggleConcentration(const MatrixCell &w)
{
    TGridCell *c = well(w);
    // Only Sample and Concentration cells flip. A well without a cell, or a cell of any other
    // type, returns false and emits nothing.
    if (!c || (c->Type != TGridCell::Sample && c->Type != TGridCell::Concentration))
        return false;
    c->Type = c->Type == TGridCell::Sample ? TGridCell::Concentration : TGridCell::Sample;
    const QModelIndex at = index(GridRow(w.Row), GridColumn(w.Column));
    emit dataChanged(at, at);
    return true;
}

const TGridCell *MBYPlateCells::cellAt(int gridRow, int gridColumn) const
{
    if (gridRow < 0 || gridRow >= GridRows || gridColumn < 0 || gridColumn >= GridColumns)
        return nullptr;
    const auto &c = cells_[slot(gridRow, gridColumn)];
    // A nullopt slot, such as a header or an empty concentration slot, gives nullptr.
    return c ? &*c : nullptr;
}

const TGridCell *MBYPlateCells::well(const MatrixCell &w) const
{
    if (w.Row < 0 || w.Row >= Plate::Rows || w.Column < 0 || w.Column >= Plate::Columns)
        return nullptr;
    return cellAt(GridRow(w.Row), GridColumn(w.Column));
}

TGridCell *MBYPlateCells::well(const MatrixCell &w)
{
    // The non-const overload reuses the const bounds checks. Casting const away is allowed because
    // *this is not const here.
    return const_cast<TGridCell *>(std::as_const(*this).well(w));
}

QString MBYPlateCells::text(int gridRow, int gridColumn) const
{
    // Header row: column 1 shows its title only in concentration mode. Columns 2..13 show 1..12
    // after two spaces; e.g. column 5 shows "  4".
    if (gridRow == 0) {
        if (gridColumn == ConcentrationColumn)
            return concentrationHeader_ ? QStringLiteral("浓度") : QString();
        if (gridColumn >= 2 && gridColumn < GridColumns)
            return QStringLiteral("  ") + QString::number(gridColumn - 1);
        return {};
    }
    if (gridColumn == 0)
        return gridRow <= Plate::Rows ? QStringLiteral("  ") + QChar(u'A' + gridRow - 1) : QString();
    const TGridCell *c = cellAt(gridRow, gridColumn);
    return c ? c->Text() : QString();
}

QColor MBYPlateCells::colorOfType(int type) const
{
    switch (type) {
    case TGridCell::Blank:
    case TGridCell::Positive:
    case TGridCell::Negative:
    case TGridCell::JudgedPositive:
    case TGridCell::JudgedNegative:
    case TGridCell::Standard:
    case TGridCell::JudgedDoubtful:
    case TGridCell::NoVerdict:
        // colors_ has NoVerdict + 1 entries, so only these types index it. Sample and unknown
        // types fall to the default and get an invalid colour, which data() turns into no
        // background.
        return colors_[type];
    case TGridCell::Concentration:
    case TGridCell::Free:
        return idle_;
    default:
        return {};
    }
}

void MBYPlateCells::restore(const Snapshot &cells)
{
    // A snapshot of another size is ignored, so slot indices stay in range.
    if (cells.size() != cells_.size())
        return;
    cells_ = cells;
    // The whole grid is signalled as changed instead of resetting the model, so views keep their
    // state.
    refresh();
}

void MBYPlateCells::refresh()
{
    emit dataChanged(index(0, 0), index(GridRows - 1, GridColumns - 1));
}

int MBYPlateCells::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : GridRows;
}

int MBYPlateCells::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : GridColumns;
}

QVariant MBYPlateCells::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row(), column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Cells separate lines with '\r'; views need '\n' to break them.
        return text(row, column).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole: {
        // The header row and the letter column always use the button face, whatever they contain.
        if (row == 0 || column == 0)
            return QBrush(WinColor::ToColor(PlateCellsButtonFace));
        const TGridCell *c = cellAt(row, column);
        if (!c)
            return {};
        const QColor color = colorOfType(c->Type);
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    default:
        return {};
    }
}
