#pragma once
// "导入GDYN-308S农药残毒快速检测仪数据": the GDYN-308S's stored records, listed for the operator to give each a channel
// and save it through the pesticide result entry (reached through the window registry). Modal and maximised; its
// rows vanish with it. "导入记录" asks the main window's instrument for the download; the busy bar runs until the
// records are in.
#include "foundation/shell/InstrumentReceivers.h"
#include "instruments/TesterRecordLists.h"

#include <QDialog>

class QAction;
class QComboBox;
class QFrame;
class QProgressBar;
class QTableView;
class QTimer;
class QToolBar;

class TfrmGDYNLoadData : public QDialog, public RecordReceiver
{
    Q_OBJECT
public:
    explicit TfrmGDYNLoadData(QWidget *owner = nullptr);
    ~TfrmGDYNLoadData() override;

    // Creates the window, shows it modally and frees it.
    static void ShowGDYNLoadDataForm(QObject *owner);

    GdynLoadData cdsLoadData;
    QToolBar *ToolBar1 = nullptr;
    QAction *actLoad = nullptr;
    QAction *actExit = nullptr;
    QFrame *pnlNote = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTableView *cxGrid1 = nullptr;

    // The stored records the main window passes on (the window is marked open under WindowKind::GDYNLoadData):
    // "index,result,date-time" each.
    void AddLoadedRecords(const QStringList &records, int count) override;
    // The channel cell's "保存" of a row: nothing without a channel.
    void SaveRow(int row);
    // The channel picker of a row's cell (its "保存" button is named "btnSave").
    QComboBox *channelPicker(int row) const;

    // Timer1's tick: the bar one step on, from its end back to 0.
    void Timer1Timer();

private:
    void actLoadExecute();
    void placeChannelCells(int first, int last);
};
