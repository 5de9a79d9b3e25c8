/*
 * Holds the records read from the 808G in a table model and drives the tester and the duplicate
 * test for the record list window. The tester's OnReceiveRec appends each record as a row of
 * texts, with the record time formatted against the clock at that moment. Record parses that text
 * back into TTMYQ808GData. The read actions clear the table first, and every action reports its
 * result code through one helper. Store asks the database about a duplicate before handing the row
 * to the editor, and removes the row only for a known duplicate or a saved one.
 */
#include "instruments/TMYQ808GRecordList.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

struct ColumnInfo {
    const char *field;
    const char *caption;
    bool shown;
};
// Indexed by the Column enum, so the entries must keep its order; MachNo has no caption and is
// hidden, kept for the duplicate test.
const ColumnInfo Columns[TMYQ808GRecordModel::ColumnCount] = {
    {"SampleNo", "样品编号", false},   {"SampleName", "样品名称", true}, {"CheckItem", "检测项目", true},
    {"Result", "实测值", true},        {"JudgeResult", "检测结果", true}, {"CheckDate", "检测日期", true},
    {"StallNo", "被检单位", true},     {"Weight", "样品重量", false},    {"Dealway", "处理方式", true},
    {"MachNo", "", false},
};

const QString NoDevice = QStringLiteral("没有找到设备!");

// The messages of a tester operation: -1 has its own, any other failure the operation's.
void report(int code, const QString &failed, const QString &done)
{
    // A missing tester gets its own warning; every other non-zero code shows the operation's
    // failure text.
    if (code == TMYQ808G::NotFound)
        MyApp::ShowWarning(NoDevice);
    else if (code != TMYQ808G::Done)
        MyApp::ShowError(failed);
    else
        MyApp::ShowInfo(done);
}

}  // namespace

QString TMYQ808GRecordModel::FieldName(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(Columns[column].field) : QString();
}

QString TMYQ808GRecordModel::Caption(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(Columns[column].caption) : QString();
}

bool TMYQ808GRecordModel::Shown(int column)
{
    return column >= 0 && column < ColumnCount && Columns[column].shown;
}

void TMYQ808GRecordModel::Append(const DataRecord &record, const QDateTime &now)
{
    QStringList row(ColumnCount);
    row[SampleNo] = DataRecord::Text(record.SampleNo);
    row[SampleName] = DataRecord::Text(record.SampleName);
    row[CheckItem] = DataRecord::Text(record.CheckItem);
    row[Result] = DataRecord::Text(record.Result);
    row[JudgeResult] = DataRecord::Text(record.JudgeResult);
    // A date field that cannot be read shows the time of reading instead, through the now given
    // here.
    row[CheckDate] = record.RecordTime(now);
    row[StallNo] = DataRecord::Text(record.StallNo);
    row[Weight] = DataRecord::Text(record.Weight);
    row[Dealway] = DataRecord::Text(record.DealWay);
    row[MachNo] = DataRecord::Text(record.MachNo);
    // First and last equal to the current size insert one row at the end.
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(row);
    endInsertRows();
}

void TMYQ808GRecordModel::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

bool TMYQ808GRecordModel::RemoveRecord(int row)
{
    if (row < 0 || row >= rows_.size())
        return false;
    beginRemoveRows({}, row, row);
    rows_.remove(row);
    endRemoveRows();
    return true;
}

QString TMYQ808GRecordModel::Text(int row, int column) const
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= ColumnCount)
        return {};
    return rows_[row][column];
}

TTMYQ808GData TMYQ808GRecordModel::Record(int row) const
{
    TTMYQ808GData d;
    d.MachNo = Text(row, MachNo);
    d.SampleName = Text(row, SampleName);
    d.SampleNo = Text(row, SampleNo);
    d.CheckItem = Text(row, CheckItem);
    d.Result = Text(row, Result);
    d.JudgeResult = Text(row, JudgeResult);
    // Text that does not parse gives an invalid QDateTime, which the editor shows as an empty row.
    d.CheckDate = DateText::Parse(Text(row, CheckDate)).value_or(QDateTime());
    d.StallNo = Text(row, StallNo);
    d.Weight = Text(row, Weight);
    d.DealWay = Text(row, Dealway);
    return d;
}

int TMYQ808GRecordModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int TMYQ808GRecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TMYQ808GRecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Text(index.row(), index.column());
}

QVariant TMYQ808GRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return Caption(section);
}

// ---------------------------------------------------------------------------------------------------------------

TMYQ808GRecordList::TMYQ808GRecordList(std::shared_ptr<UsbBulkTransport> transport)
    : tester_(std::move(transport))
{
    // Each record takes the clock at its own arrival, so fallback times within one read can
    // differ.
    tester_.OnReceiveRec = [this](const DataRecord &record) { qryData.Append(record, Clock::now()); };
}

void TMYQ808GRecordList::GetAll()
{
    // A failed read reports no records, so the table stays empty after it.
    qryData.Clear();
    report(tester_.ReadRecords(QString()), QStringLiteral("获取数据失败！"), QStringLiteral("获取数据完成！"));
}

bool TMYQ808GRecordList::GetNewest(const QString &dateText)
{
    qryData.Clear();
    // The table is already cleared when the date is refused.
    const auto since = DateText::Parse(dateText.trimmed());
    if (!since) {
        MyApp::ShowError(QStringLiteral("请输入正确格式的查询日期！"));
        return false;
    }
    // Only the date part of the parsed text is passed, so any time in it is ignored.
    report(tester_.ReadRecords(DateText::FormatDate(since->date())), QStringLiteral("获取最新数据失败！"),
           QStringLiteral("获取最新数据完成！"));
    return true;
}

void TMYQ808GRecordList::SetCompany(const QString &unitName)
{
    report(tester_.SetCheckUnit(unitName.trimmed()), QStringLiteral("设置检测单位失败！"),
           QStringLiteral("设置检测单位成功，请重新启动仪器！"));
}

void TMYQ808GRecordList::SyncTime()
{
    report(tester_.SetClock(), QStringLiteral("仪器与电脑同步时间失败！"),
           QStringLiteral("仪器与电脑同步时间成功，请重启仪器！"));
}

void TMYQ808GRecordList::Delete(int row)
{
    qryData.RemoveRecord(row);
}

std::optional<bool> TMYQ808GRecordList::IsStored(const TTMYQ808GData &data)
{
    // A blank machine number is stored as no value, so it is looked for as one.
    const QString machNo = data.MachNo.trimmed().isEmpty() ? QString(QLatin1String("")) : data.MachNo;
    QSqlQuery q;
    // CheckDate is compared as text, so DateText::Format must give the form the editor stored; a
    // failed query or no row gives nothing.
    if (!dmPublic->OpenQuery(q,
                             QStringLiteral("select count(*) from T_FoodCheck where coalesce(RecheckNo, '') = ? and "
                                            "CheckDate = ? and Instrument = ?"),
                             true, {machNo, DateText::Format(data.CheckDate), Instrument()}) ||
        !q.next())
        return std::nullopt;
    return q.value(0).toInt() != 0;
}

void TMYQ808GRecordList::Store(int row, const Editor &editor)
{
    // A row out of range is ignored without a message.
    if (row < 0 || row >= qryData.rowCount())
        return;
    const TTMYQ808GData data = qryData.Record(row);
    const auto stored = IsStored(data);
    if (!stored) {
        // Nothing is removed on a guess: the row stays for another try.
        MyApp::ShowError(QStringLiteral("查询入库记录失败，详细信息请查看日志！"));
        return;
    }
    if (*stored) {
        MyApp::ShowWarning(QStringLiteral("当前数据已经入过库，不能重复入库，数据将自动删除！"));
        qryData.RemoveRecord(row);
        return;
    }
    // Without an editor, or when it returns false, the row stays in the list.
    if (editor && editor(data))
        qryData.RemoveRecord(row);
}
