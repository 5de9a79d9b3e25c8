#pragma once
// The result export file (".tav") that a station hands on to others: an SQLite database with four tables, one per
// kind of result (ExportVresult, EXPORTFOODCHECK, EXPORTFOODCHECKITEM, EXPORTSTATDAILY), made anew by every export
// from the schema below, so that a file holds the rows of one export only. Values are stored by the column's type:
// texts, whole numbers, real numbers, and date-times as "yyyy-MM-dd hh:mm:ss"; a blank value is NULL.
//
// The file is written under a temporary name in the target folder and renamed over the chosen name once it is
// complete: a failed export leaves an existing file as it was and no partial file behind.
//
// A window exports through Export() with one of the fillers, which read the rows of its list in list order from the
// list's own statement (ListStatement) on the connection of the thread that writes: the window's worker, so that an
// export of a year neither freezes the window nor touches its list. Each value goes across as SQLite holds it. The
// fields exported are fields of the list's select.
#include "foundation/data/BackgroundTask.h"
#include "foundation/query/ListStatement.h"
#include "foundation/query/QueryListModel.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace TavExport {

// The save dialog's titles and the windows' default names.
inline const QString ResultTitle = QStringLiteral("输出检测结果");
inline const QString DailyTitle = QStringLiteral("输出统计日报");
inline const QString GCCheckName = QStringLiteral("定性定量检测结果");
inline const QString OtherMethodsName = QStringLiteral("其它速测法检测结果");
inline const QString DailyName = QStringLiteral("检测日报");
inline const QString PesticideName = QStringLiteral("农残检测结果");

// What an export writes: the rows the window lists (none: nothing to export) and the routine that writes them
// into the open file, raising an exception on any failure. `control` (null outside a worker) gives the progress,
// the cancel and the worker's connection.
struct Filler {
    int rows = 0;
    std::function<void(QSqlDatabase &file, TaskControl *control)> fill;
};

// The common procedure: "您还没有选定数据!" without rows; the save dialog (title, default name, ".tav"); the file
// written whole by the window's worker (`run`); then "保存完成!", or "保存失败！" with the reason logged under
// "SaveTAVError"; a cancel leaves nothing under the name and says nothing. True when the writing started.
bool Export(const TaskRunner &run, const QString &title, const QString &defaultName, const Filler &filler);
// The file a chosen name gives: a trailing ".tav" (exactly so) is cut off, then ".tav" appended.
QString FileNameFor(const QString &chosen);
// Writes the file with the filler's rows, replacing `fileName` only once it is complete; throws on failure, and
// TaskCancelled (the temporary gone, nothing under the name) on a cancel.
void Write(const QString &fileName, const Filler &filler, TaskControl *control = nullptr);
// The statements that make the four empty tables.
QStringList SchemaStatements();

// The record columns of EXPORTFOODCHECK (all 35, as the qualitative/quantitative list fills them) and the 18 the
// other-methods list fills.
QStringList FoodCheckColumns();
QStringList OtherMethodColumns();

// The fillers take the list's statement as it stands when they are made.
// Food-check records (EXPORTFOODCHECK) each once, in list order, with their items (EXPORTFOODCHECKITEM) read by
// record key; `columns` are copied from the list (FarmID: [System] MyRegID, else the record's own).
Filler FoodCheck(const QueryListModel &list, const QStringList &columns = FoodCheckColumns());
// Daily check reports (EXPORTSTATDAILY), one per listed T_StatDaily row (CheckUnitID: MyRegID, else the row's).
Filler StatDaily(const QueryListModel &list);
// Pesticide results (ExportVresult), one per row of the result history's list, read by column name: FARMID the
// station ([System] MyRegID), HARDWARENO the disk serial, REMARK from Descript, SONGJIANBASEUNITID from UseUnitID.
Filler Vresult(const QueryListModel &list);

}  // namespace TavExport
