/*
 * Two table models back the record lists of two testers. GdynLoadData parses comma-separated
 * stored-record texts into typed rows (integer index, finite double result, date-time). Only its
 * channel column can be edited, through setData or SetChannel, which share one check, and
 * EntryArgs packs a row that has a channel into an argument list. TempCheckData keeps each result
 * as eight texts in column order, appends one row at a time and removes by row; its EntryArgs puts
 * the texts back into the order Append takes them. Both models give formatted text in the display
 * role and take their header captions from the static tables below.
 */
#include "instruments/TesterRecordLists.h"

#include "foundation/text/DateText.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"

#include <climits>
#include <cmath>

namespace {
// Field names and captions are indexed by each model's Column enum, so their order must match it;
// FieldName and Caption check the index before reading.
const char *const GdynFields[] = {"index", "result", "checkdate", "channel"};
const char *const GdynCaptions[] = {"序号", "浓度值", "检测时间", "通道"};
const char *const TempFields[] = {"SampleNo",   "SampleName",     "CheckTime",     "CheckProject",
                                  "CheckValue", "CheckValueUnit", "StandardValue", "CheckVerdict"};
const char *const TempCaptions[] = {"样品编号", "样品名称", "检测日期", "检测项目",
                                    "检测值",   "计量单位", "标准值",   "检测结论"};

// Accepts an empty text (no channel) or exactly one character 1 through 8; "10", "0" and " 3" are
// refused, which is why setData trims first.
bool isChannelText(const QString &text)
{
    return text.isEmpty() || (text.size() == 1 && text[0] >= QLatin1Char('1') && text[0] <= QLatin1Char('8'));
}
}  // namespace

// ---- GDYN-308S records ----------------------------------------------------------------------------------------

QString GdynLoadData::FieldName(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(GdynFields[column]) : QString();
}

QString GdynLoadData::Caption(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(GdynCaptions[column]) : QString();
}

void GdynLoadData::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int GdynLoadData::AddRecords(const QStringList &records, int count)
{
    QVector<Row> added;
    int refused = 0;
    // A count above the list's size is clamped to it, and a count of zero or below adds nothing;
    // for example, count 5 with 3 texts reads 3.
    for (int i = 0; i < std::min<qsizetype>(count, records.size()); ++i) {
        const QStringList parts = records[i].split(QLatin1Char(','));
        // A part is read only when the text splits into exactly three comma parts, so a wrong
        // count leaves all three empty and the single check below refuses it; "1,2" and "1,2,3,4"
        // are both left out.
        const auto index = parts.size() == 3 ? NumberText::toInteger(parts[0].trimmed()) : std::nullopt;
        const auto result = parts.size() == 3 ? NumberText::toDouble(parts[1].trimmed()) : std::nullopt;
        const auto date = parts.size() == 3 ? DateText::Parse(parts[2].trimmed()) : std::nullopt;
        // The index must also fit an int before the cast into the row, and a NaN or infinite
        // result counts as no reading.
        if (!index || *index < INT_MIN || *index > INT_MAX || !result || !std::isfinite(*result) || !date) {
            Mylog::WriteQuietly(QStringLiteral("GDYN-308S record that does not read left out: ") + records[i],
                                QStringLiteral("GDYNLoadData"));
            ++refused;
            continue;
        }
        // The channel starts empty, so a new row yields no entry arguments until one is picked.
        added << Row{int(*index), *result, *date, QString()};
    }
    // Accepted rows go in as one insertion at the end: with 3 rows held and 2 accepted, the views
    // are told of rows 3 to 4.
    if (!added.isEmpty()) {
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + added.size() - 1));
        rows_ += added;
        endInsertRows();
    }
    return refused;
}

bool GdynLoadData::SetChannel(int r, const QString &channel)
{
    if (r < 0 || r >= rows_.size() || !isChannelText(channel))
        return false;
    rows_[r].channel = channel;
    // Only the one channel cell is announced as changed.
    emit dataChanged(index(r, Channel), index(r, Channel));
    return true;
}

std::optional<QVariantList> GdynLoadData::EntryArgs(int r) const
{
    if (r < 0 || r >= rows_.size() || rows_[r].channel.isEmpty())
        return std::nullopt;
    const Row &row = rows_[r];
    // The channel text has already passed isChannelText, so toInt gives 1 to 8 here.
    return QVariantList{row.channel.toInt(), 0, row.result, row.checkdate};
}

int GdynLoadData::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int GdynLoadData::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GdynLoadData::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Row &row = rows_[index.row()];
    switch (index.column()) {
    case Index: return row.index;
    // The display role gives formatted text, and the edit role gives the raw double or date-time.
    case Result: return role == Qt::DisplayRole ? QVariant(NumberText::general(row.result)) : QVariant(row.result);
    case CheckDate: return role == Qt::DisplayRole ? QVariant(DateText::Format(row.checkdate)) : QVariant(row.checkdate);
    case Channel: return row.channel;
    default: return {};
    }
}

bool GdynLoadData::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the channel column in the edit role is written. The text is trimmed, so " 3 " is stored
    // as "3", and SetChannel then applies the same rules as a direct call.
    if (!index.isValid() || index.column() != Channel || role != Qt::EditRole)
        return false;
    return SetChannel(index.row(), value.toString().trimmed());
}

Qt::ItemFlags GdynLoadData::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The channel column alone is editable; the others keep the base flags.
    if (index.isValid() && index.column() == Channel)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GdynLoadData::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal captions come from the caption table; vertical headers and other roles fall back
    // to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Caption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- SF-510 temporary results --------------------------------------------------------------------------------

QString TempCheckData::FieldName(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(TempFields[column]) : QString();
}

QString TempCheckData::Caption(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(TempCaptions[column]) : QString();
}

void TempCheckData::Append(const QString &sampleName, const QString &checkTime, const QString &sampleNo,
                           const QString &checkProject, const QString &checkValue, const QString &checkValueUnit,
                           const QString &standardValue, const QString &checkVerdict)
{
    const auto time = DateText::Parse(checkTime);
    // The row is sized to ColumnCount and filled by column, since the parameter order differs from
    // the column order.
    QStringList row(ColumnCount);
    row[SampleNo] = sampleNo;
    row[SampleName] = sampleName;
    // Only the date part is kept; a time that does not parse leaves the cell empty rather than
    // refusing the row.
    row[CheckTime] = time ? DateText::FormatDate(time->date()) : QString();
    row[CheckProject] = checkProject;
    row[CheckValue] = checkValue;
    row[CheckValueUnit] = checkValueUnit;
    row[StandardValue] = standardValue;
    row[CheckVerdict] = checkVerdict;
    // One row is inserted at the end: with 4 rows held, the views are told of row 4 alone.
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_ << row;
    endInsertRows();
}

bool TempCheckData::Remove(int r)
{
    // An out-of-range row leaves the list unchanged and returns false.
    if (r < 0 || r >= rows_.size())
        return false;
    beginRemoveRows({}, r, r);
    rows_.remove(r);
    endRemoveRows();
    return true;
}

QString TempCheckData::Text(int r, int column) const
{
    // QList::value returns an empty string for a column outside the row, so a bad row or a bad
    // column both yield an empty text.
    return r >= 0 && r < rows_.size() ? rows_[r].value(column) : QString();
}

QVariantList TempCheckData::EntryArgs(int r) const
{
    // The texts follow Append's parameter order (name, time, number and so on), not the column
    // order; an out-of-range row gives eight empty texts.
    return {Text(r, SampleName),   Text(r, CheckTime),     Text(r, SampleNo),      Text(r, CheckProject),
            Text(r, CheckValue),   Text(r, CheckValueUnit), Text(r, StandardValue), Text(r, CheckVerdict)};
}

int TempCheckData::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TempCheckData::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TempCheckData::data(const QModelIndex &index, int role) const
{
    // Row and column bounds are left to Text, which returns an empty text when either is outside.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Text(index.row(), index.column());
}

QVariant TempCheckData::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Caption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
