#pragma once
// "北京普朗DNM－9602酶标仪检测": the MDI window of the DNM-9602 readers. It reads a plate from the reader (or makes
// a test plate), evaluates it on the fixed layout of microplate/DNM9602Plate.h, shows every well with its sample's
// concentration and saves the chosen sample pair through the microplate result entry. One instance at a time,
// kept open under WindowKind::DNM9602Check; the main window hands it the reader's plates as its PlateReceiver.
// Closing it (or the program) while a sample of the plate is not saved asks first: "保存" saves the chosen pair (no
// pair chosen, or the entry left without saving, keeps the window), "不保存" lets the plate go, "取消" keeps it.
#include "foundation/shell/InstrumentReceivers.h"
#include "foundation/shell/UnsavedWork.h"
#include "microplate/DNM9602Plate.h"

#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>

class MainInstrument;
class QAction;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolBar;
class TDNM9602GridModel;

class TFrmDNM9602Check : public QWidget, public PlateReceiver, public UnsavedWork
{
    Q_OBJECT
public:
    explicit TFrmDNM9602Check(QWidget *parent = nullptr);
    ~TFrmDNM9602Check() override;

    // Creates the window once as an MDI child and shows it; an open one is brought to the front.
    static TFrmDNM9602Check *ShowDNM9602CheckForm(QWidget *owner);
    static TFrmDNM9602Check *Instance();

    // One plate, as the reader sends it (value i: row i mod 8, column i div 8).
    void ReceivePlateData(const QVector<double> &values, int count) override;
    bool HasUnsavedWork() const override;
    bool MayClose() override;

    void actLinkExecute();     // "读取数据": one read command
    void actCheckExecute();    // "断开连接": the release command
    void actSaveAllExecute();  // "保存数据": the chosen sample through the result entry
    void actClearExecute();    // "清除数据"
    void actTremorExecute();   // "检测参数"
    void Button1Click();       // "生成测试数据"
    // The mouse released on a grid cell (grid coordinates: headers in row 0 and column 0).
    void strgrdDataMouseUp(int gridColumn, int gridRow);

    // The result entry the save opens (standards text, sample text, concentration, slope, intercept); true when
    // the sample was stored. Empty: TfrmCheckMBYResult::ShowCheckMBYResult. Tests put a fake here.
    using EntryDialog = std::function<bool(QWidget *owner, const QString &standards, const QString &sample,
                                           double concentration, double slope, double intercept)>;
    static EntryDialog entryDialog;

    const DNM9602Grid &grid() const { return grid_; }

    QToolBar *ToolBar1 = nullptr;
    QAction *actLink = nullptr, *actCheck = nullptr, *actSaveAll = nullptr, *actClear = nullptr,
            *actTremor = nullptr, *actExit = nullptr;
    QPushButton *Button1 = nullptr;
    QTableView *strgrdData = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    // "保存数据": true when the chosen pair was stored.
    bool saveChosen();
    void refresh();
    // Runs a reader command; a refusal is shown as the component words it and logged.
    void command(const std::function<void(MainInstrument &)> &send, const QString &category);

    DNM9602Grid grid_;
    TDNM9602GridModel *model_ = nullptr;
};
