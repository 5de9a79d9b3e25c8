// The result history window offscreen: opening from the menu and as the quick-card start screen, the painting,
// edit and add through a recording entry, the deletes, uploads against the loopback server, the prints and the
// statistics; and the two summary dialogs.
#include "tests/pesticide/HistoryFixture.h"

#include "exchange/DataTransThread.h"
#include "exchange/UpData.h"
#include "foundation/shell/ShowReport.h"
#include "foundation/text/WinColor.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/shell/forms/MainWindowLink.h"
#include "foundation/widgets/ButtonEdit.h"
#include "foundation/widgets/DateEdit.h"
#include "pesticide/forms/AllVreStat.h"
#include "pesticide/forms/RptCheckStat.h"
#include "pesticide/forms/Stat.h"
#include "pesticide/forms/Statistics.h"
#include "pesticide/forms/StatisticsWindows.h"
#include "pesticide/HistoryExports.h"
#include "foundation/widgets/TaskPanel.h"
#include "platform/ReportViewer.h"
#include "platform/ShellOpen.h"
#include "platform/SpreadsheetReader.h"
#include "tests/support/Keyboard.h"
#include "tests/support/OpenpyxlReader.h"
#include "tests/support/QueryWindowKeys.h"
#include "tests/support/Tasks.h"
#include "tests/support/UploadTimes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

const HistoryRow FormRows[] = {
    {"A", "010101", "P1", "U1", "城东市场", "TAVONT", 49.99, "2026-03-04 10:00:00", 1},
    {"B", "010102", "P2", "U2", "O'Neil", "QCARD", 50, "2026-03-03 11:00:00"},
    {"C", "010201", "P1", "U1", nullptr, "OTHERS", 50.01, "2026-02-01 09:00:00"},
    {"D", "010101", "P1", "U1", "城西", "GDYN", 20, "2025-12-01 09:00:00"},
};

// Plays the main window as the history finds it: by its name "frmMain", asking its instrument and showing its
// channel panel.
class HistoryMainWindow : public QWidget, public ChannelPanelHost
{
    Q_OBJECT
public:
    int driverType = 0;
    QList<bool> panelShown;
    int InstrumentDriverType() const override { return driverType; }
    void ShowChannelPanel(bool visible) override { panelShown << visible; }
};

struct FormViewer : ReportViewer {
    QList<PreparedReport> reports;
    void preview(PreparedReport &report) override { reports << report; }
};

class StatisticsFormTest : public HistoryTest
{
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        WindowRegistry &r = WindowRegistry::instance();
        r.clear();
        RegisterStatisticsWindows();
        r.registerShow(WindowKind::CheckResult, [this](QObject *, const QVariantList &args) {
            entryCalls << args;
            return QVariant(entrySaves);
        });
        r.registerShow(WindowKind::PlayAudioPrompt, [](QObject *, const QVariantList &) { return QVariant(); });
        TFrmStatistics::printReport = [this](const ResultHistory::PrintRequest &p) {
            printed << p;
            printedOnMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        };
        TFrmStatistics::showStat = [this](QWidget *, const QStringList &params, double x, const QueryCondition &rows) {
            statParams = params;
            statThreshold = x;
            statRows = rows;
        };
        TfrmRptCheckStat::callReport = [this](const TfrmRptCheckStat::ReportCall &c) { reportCalls << c; };
        ReportViewer::install(&viewer);
        setOption("System", "MyRegID", QStringLiteral("3301000042"));
        setOption("System", "MyRegPwd", QStringLiteral("pw1"));
        for (const HistoryRow &row : FormRows)
            insert(row);
    }
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return DataTransThread::Instances == 0; }, 30000));
        QCoreApplication::processEvents();
        delete window.data();
        ReportViewer::install(nullptr);
        WindowRegistry::instance().clear();
        HistoryTest::TearDown();
    }
    TFrmStatistics &open(int provider = 0)
    {
        WindowRegistry::instance().show(WindowKind::Statistics, nullptr, {provider});
        EXPECT_TRUE(Tasks::WaitAll());  // its query
        window = TFrmStatistics::Instance();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // The rows listed once the list's query has landed.
    QStringList shown()
    {
        EXPECT_TRUE(Tasks::WaitAll());
        QStringList out;
        window->ADOQuery1->fetchAll();
        for (int row = 0; row < window->ADOQuery1->fetchedCount(); ++row)
            out << window->ADOQuery1->text(row, QStringLiteral("SampleNo"));
        return out;
    }
    int rowOf(const char *sampleNo)
    {
        return int(shown().indexOf(QLatin1String(sampleNo)));
    }
    QVariant cell(const char *sampleNo, const char *field, int role)
    {
        QueryListModel &list = *window->ADOQuery1;
        return list.data(list.index(rowOf(sampleNo), list.columnOfField(QLatin1String(field))), role);
    }
    QStringList sent()
    {
        QStringList out;
        QSqlQuery q(db().adoConn());
        q.exec(QStringLiteral("select SampleNo from T_VRESULT where ISSEND = 1 order by SampleNo"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Sends from the listed rows, and waits for the list queried again afterwards.
    void send(QAction *item)
    {
        EXPECT_TRUE(Tasks::WaitAll());
        item->trigger();
        EXPECT_TRUE(QTest::qWaitFor([] { return DataTransThread::Instances == 0; }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->IsSending(); }, 5000));
        EXPECT_TRUE(Tasks::WaitAll());
        EXPECT_TRUE(window->tbSend->isEnabled());
    }

    QPointer<TFrmStatistics> window;
    QList<QVariantList> entryCalls;
    bool entrySaves = true;
    QList<ResultHistory::PrintRequest> printed;
    QList<bool> printedOnMainThread;
    // The sample numbers of every row printed, in the order the library received them.
    QStringList printedSamples() const
    {
        QStringList out;
        for (const ResultHistory::PrintRequest &p : printed)
            for (const QStringList &values : p.values)
                out << values.value(13).remove(QLatin1Char('\''));
        return out;
    }
    QStringList statParams;
    double statThreshold = 0;
    QueryCondition statRows;
    QList<TfrmRptCheckStat::ReportCall> reportCalls;
    FormViewer viewer;
};

}  // namespace

TEST_F(StatisticsFormTest, OpensOnTheLastSixtyDaysAndAsTheQuickCardStartScreen)
{
    TFrmStatistics &w = open(1);
    EXPECT_EQ(w.cmbProviderType->currentText(), QStringLiteral("速测卡"));
    EXPECT_EQ(w.deBegin->value(), QDate(2026, 1, 4));
    EXPECT_EQ(w.deEnd->value(), QDate(2026, 3, 5));
    EXPECT_EQ(shown(), QStringList{"B"});
    EXPECT_EQ(w.lblRecordNum->text(), QStringLiteral("共1条记录"));

    // The menu's action: no instrument filter chosen.
    delete window.data();
    TFrmStatistics &all = open(0);
    EXPECT_EQ(all.cmbProviderType->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(shown(), QStringList({"A", "B", "C"}));

    // An end before the start is refused and keeps the list.
    all.deBegin->setValue(QDate(2026, 3, 5));
    all.deEnd->setValue(QDate(2026, 3, 1));
    all.btnQuery->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("开始时间不能大于结束时间！"));
    EXPECT_EQ(shown(), QStringList({"A", "B", "C"}));

    // A query without rows keeps the condition of the last one that found rows.
    all.deBegin->setValue(QDate(2020, 1, 1));
    all.deEnd->setValue(QDate(2020, 1, 2));
    all.btnQuery->click();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(all.RememberedCondition().values().value(0), QVariant(QStringLiteral("2026-01-04")));
}

TEST_F(StatisticsFormTest, APeriodTypedKeyByKeyIsTheOneQueried)
{
    TFrmStatistics &w = open(0);
    QApplication::setActiveWindow(&w);
    w.cxGrid1->setFocus();
    // The month typed after the year, with and without separators; Return in the filter queries.
    Keyboard::tabTo(w.deBegin);
    Keyboard::type(QStringLiteral("2026-02-01"));
    Keyboard::tabTo(w.deEnd);
    Keyboard::type(QStringLiteral("20260303"));
    EXPECT_EQ(w.deBegin->value(), QDate(2026, 2, 1));
    EXPECT_EQ(w.deEnd->value(), QDate(2026, 3, 3));
    Keyboard::press(Qt::Key_Return);
    EXPECT_EQ(shown(), QStringList({"B", "C"}));
}

TEST_F(StatisticsFormTest, PaintingVerdictAndColoursAtTheThreshold)
{
    setOption("CheckPesticideOptions", "RateNow", QStringLiteral("50"));
    setOption("System", "DisqColor", QStringLiteral("16711680"));  // blue
    TFrmStatistics &w = open();
    // The verdict column and the rate's colour at the window's threshold: 50 fails.
    EXPECT_EQ(cell("A", "calcCheckResult", Qt::DisplayRole).toString(), QStringLiteral("合格"));
    EXPECT_EQ(cell("C", "calcCheckResult", Qt::DisplayRole).toString(), QStringLiteral("不合格"));
    EXPECT_EQ(cell("B", "calcCheckResult", Qt::DisplayRole).toString(), QStringLiteral("不合格"));
    EXPECT_FALSE(cell("A", "RATE", Qt::ForegroundRole).isValid());
    EXPECT_EQ(cell("C", "RATE", Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    // A quick card: grey, and "——" centred in place of its rate; its failed rate colours its text.
    EXPECT_EQ(cell("B", "RATE", Qt::DisplayRole).toString(), QStringLiteral("——"));
    EXPECT_EQ(cell("B", "RATE", Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(cell("B", "COMPANY", Qt::BackgroundRole).value<QColor>(), QColor(238, 238, 238));
    EXPECT_EQ(cell("B", "COMPANY", Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(cell("B", "PROVIDERTYPE", Qt::DisplayRole).toString(), QStringLiteral("速测卡"));
    EXPECT_EQ(cell("A", "PROVIDERTYPE", Qt::DisplayRole).toString(), QStringLiteral("TAVO"));
    // A sent row takes the sent colour (default: the tool-tip background).
    EXPECT_EQ(cell("A", "COMPANY", Qt::BackgroundRole).value<QColor>(), WinColor::ToColor(WinColor::InfoBackground));

    // A colour chosen on the label is stored as a number and paints the list.
    presenter.answerColor(0x00FF00);
    w.ColorLabelDblClick(w.lblSendColor);
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("System"), QStringLiteral("SendColor"), false, {}), QStringLiteral("65280"));
    EXPECT_EQ(cell("A", "COMPANY", Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
    // Colour settings that are no numbers take the defaults.
    delete window.data();
    setOption("System", "DisqColor", QStringLiteral("red"));
    open();
    EXPECT_EQ(window->DisqColor(), WinColor::Red);
}

TEST_F(StatisticsFormTest, EditKeepsTheRowsTypeAndDeletesFollowTheirRules)
{
    TFrmStatistics &w = open();
    const QString idOfC = scalar(QStringLiteral("select VRESULTID from T_VRESULT where SampleNo = 'C'"));
    w.setCurrentRow(rowOf("C"));
    w.tbEdit->click();
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_EQ(entryCalls.size(), 1);
    EXPECT_EQ(entryCalls[0], QVariantList({0, true, 50.01, idOfC.toLongLong(), 2, 0}));
    EXPECT_EQ(w.ADOQuery1->text(w.currentRow(), QStringLiteral("SampleNo")), QStringLiteral("C"));
    w.tbAdd->click();
    EXPECT_EQ(entryCalls.value(1), QVariantList({1, false, 0.0, 0, 1, 0}));

    // "删除当前数据" only on quick cards and other rapid testers.
    w.setCurrentRow(rowOf("A"));
    emit w.pmDelete->aboutToShow();
    EXPECT_FALSE(w.pmiDeleteCurrent->isEnabled());
    w.setCurrentRow(rowOf("C"));
    emit w.pmDelete->aboutToShow();
    EXPECT_TRUE(w.pmiDeleteCurrent->isEnabled());
    presenter.answer(true);
    w.pmiDeleteCurrent->trigger();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("您确定删除当前数据吗？"));
    EXPECT_EQ(shown(), QStringList({"A", "B"}));
    // Sixty days: D goes, the quick card B stays.
    presenter.answer(true);
    w.pmiDelete60->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(SampleNo) from T_VRESULT")), QStringLiteral("A,B"));
}

TEST_F(StatisticsFormTest, UploadOfAllUnsentMarksOnlyThePackedRows)
{
    TFrmStatistics &w = open();
    bool added = false;
    server->onChip = [&](int) {
        if (!added) {
            added = true;
            insert({"LATE", "010101", "P1", "U1", "城东市场", "QCARD", 10, "2026-03-05 09:00:00"});
        }
    };
    send(w.pmiSendUnSendedData);
    EXPECT_TRUE(added);
    EXPECT_EQ(sent(), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(scalar(QStringLiteral("select ifnull(ISSEND, '-') from T_VRESULT where SampleNo = 'LATE'")), QStringLiteral("0"));
    EXPECT_TRUE(presenter.texts().contains(QStringLiteral("上传完毕！")));
    const auto indexes = server->calls(QStringLiteral("GetFileIndex"));
    ASSERT_EQ(indexes.size(), 1);
    const QByteArray package = server->assembled(indexes[0].params.value(QStringLiteral("FileGUID")));
    EXPECT_TRUE(package.contains("3301000042\x14pw1\r\nv2010_1\r\n"));

    // Nothing left unsent but the late row; once that is sent too, there is nothing to send.
    exec(QStringLiteral("UPDATE T_VRESULT SET ISSEND = 1"));
    presenter.clear();
    send(w.pmiSendUnSendedData);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("没有要发送的数据!")});
}

TEST_F(StatisticsFormTest, UploadOfTheQueriedRowsWithALittleKindFilter)
{
    TFrmStatistics &w = open();
    w.deBegin->clear();
    w.beSpecialKind->setText(QStringLiteral("叶菜类"));
    w.txtSpecialKindID->setText(QStringLiteral("0101"));
    w.btnQuery->click();
    EXPECT_EQ(shown(), QStringList({"A", "B", "D"}));
    send(w.pmiSendQueryData);
    EXPECT_EQ(sent(), QStringList({"A", "B", "D"}));

    // An empty list has nothing to send; a second server without its station stops the upload.
    w.beSpecialKind->setText(QStringLiteral("无"));
    w.btnQuery->click();
    presenter.clear();
    send(w.pmiSendQueryData);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("您还没有选定数据!")});
    setOption("SystemOptions", "SecondServerActive", QStringLiteral("Y"));
    presenter.clear();
    send(w.pmiSendUnSendedData);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("第二服务器没有注册，不能上传数据！")});
    EXPECT_EQ(sent(), QStringList({"A", "B", "D"}));
}

// A refused upload to both servers, of the queried rows (one sent before among them) and of every unsent one: nothing
// is marked and no upload time moves.
TEST_F(StatisticsFormTest, ARefusedUploadLeavesEveryUploadTimeAsItWas)
{
    exec(QStringLiteral("UPDATE T_VRESULT SET UPLOADDATE = '2026-03-04 14:28:35' WHERE SampleNo = 'A'"));
    setOption("SystemOptions", "SecondServerActive", QStringLiteral("Y"));
    setOption("System", "MyRegID1", QStringLiteral("S-2"));
    setOption("systemOptions", "NetTransAddress1", server->hostAndPort());
    server->indexResult = 1;
    const QStringList before = StoredUploadTimes();
    TFrmStatistics &w = open();
    ASSERT_TRUE(shown().contains(QStringLiteral("A")));
    for (QAction *item : {w.pmiSendQueryData, w.pmiSendUnSendedData}) {
        send(item);
        EXPECT_TRUE(QTest::qWaitFor([] { return TUpData::Instances == 0; }, 30000));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(server->calls(QStringLiteral("GetFileIndex")).size(), 2);
    EXPECT_FALSE(presenter.texts().contains(QStringLiteral("数据上传完毕！")));
    EXPECT_EQ(StoredUploadTimes(), before);
}

TEST_F(StatisticsFormTest, PrintsStatisticsAndEmptyListMessages)
{
    TFrmStatistics &w = open();
    w.setCurrentRow(rowOf("B"));
    w.tbPrint->click();
    w.tbPrintAll->click();
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].quickCard);
    EXPECT_EQ(printed[1].values.size(), 3);
    EXPECT_EQ(printed[1].values[1][6], QStringLiteral("——"));

    w.beCheckUnit->setText(QStringLiteral("城东站"));
    w.tbStat->click();
    EXPECT_EQ(statParams, QStringList({"2026-01-04 00:00:00", "2026-03-05 23:59:59", "", "城东站", "", "全部", ""}));
    EXPECT_EQ(statThreshold, 50);
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(SampleNo) from (select SampleNo from T_VRESULT") +
                         statRows.where() + QStringLiteral(" order by SampleNo)"),
                     statRows.values()),
              QStringLiteral("A,B,C"));

    w.deBegin->setValue(QDate(2020, 1, 1));
    w.deEnd->setValue(QDate(2020, 1, 1));
    w.btnQuery->click();
    ASSERT_TRUE(Tasks::WaitAll());
    presenter.clear();
    w.tbStat->click();
    w.EXECL1->trigger();
    EXPECT_EQ(presenter.texts(), QStringList({"您还没有选定数据!", "您还没有选定数据!"}));
}

// "打印所有" reads the rows again on its worker, through the list's statement as the list stands (sorted by a click
// on a caption), and hands the report library every row in the list's order there.
TEST_F(StatisticsFormTest, PrintAllHandsTheLibraryTheListedRowsInTheListsOrderOnTheWorker)
{
    TFrmStatistics &w = open();
    QHeaderView *header = w.cxGrid1->horizontalHeader();
    const int rate = w.ADOQuery1->columnOfField(QStringLiteral("RATE"));
    for (int click = 0; click < 2; ++click)  // the highest rate first
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(rate) + header->sectionSize(rate) / 2,
                                 header->height() / 2));
    ASSERT_EQ(shown(), QStringList({"C", "B", "A"}));
    w.tbPrintAll->click();
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printedOnMainThread, QList<bool>{false});
    EXPECT_FALSE(printed[0].quickCard);
    EXPECT_EQ(printed[0].names, ResultCertificate::BatchNames());
    EXPECT_EQ(printedSamples(), QStringList({"C", "B", "A"}));
    // A row as the print of that row alone gives it; a quick card's rate as "——".
    EXPECT_EQ(printed[0].values.value(0), ResultHistory::PrintRow(*w.ADOQuery1, 0, 50).values.value(0));
    EXPECT_EQ(printed[0].values.value(2), ResultHistory::PrintRow(*w.ADOQuery1, 2, 50).values.value(0));
    EXPECT_EQ(printed[0].values.value(1).value(6), QStringLiteral("——"));
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(StatisticsFormTest, StatisticsDialogSummarisesAndShowsTheDetailOnlyOnItsPage)
{
    const QueryCondition rows = ResultHistory::RowsOf(QueryCondition().add(QStringLiteral("1=1")));
    TfrmStat stat(nullptr, ResultHistory::StatParameters(QDate(2026, 1, 1), QDate(2026, 3, 5), {}, {}, {}, {}, {}), 50,
                  rows);
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(stat.pcStat->currentIndex(), 0);
    EXPECT_EQ(stat.companies().rowCount(), 4);
    EXPECT_TRUE(stat.lblTotalFooter->text().startsWith(QStringLiteral("合计：")));
    stat.CompanyClicked(0);
    EXPECT_EQ(stat.detail().rowCount(), 0);
    stat.pcStat->setCurrentIndex(1);
    stat.CompanyClicked(0);  // the group without a company
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(stat.detailModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("(未知单位)详细检测统计"));
    EXPECT_EQ(stat.detail().textRows().value(0), QStringList({"黄瓜", "0", "1", "1", "0", "100"}));
    stat.PrintClick();
    ASSERT_EQ(viewer.reports.size(), 1);
    EXPECT_TRUE(viewer.reports[0].allText().contains(QStringLiteral("合计：")));
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(stat.companies().rowCount(), 4);
}

TEST_F(StatisticsFormTest, SummaryDialogsKeepTheirUnitsAndPassTheirArguments)
{
    // The per-species summary: the unit name lives in the registry stand-in and is written back on print.
    MyReg::WriteSystemString(QStringLiteral("UnitName"), QStringLiteral("城东检测站"), true);
    {
        TfrmAllVreStat summary;
        ASSERT_TRUE(Tasks::WaitAll());
        EXPECT_EQ(summary.dtpBegin->date(), QDate(2026, 2, 25));
        EXPECT_EQ(summary.dtpEnd->date(), QDate(2026, 3, 28));
        EXPECT_EQ(summary.edtUnitName->text(), QStringLiteral("城东检测站"));
        EXPECT_EQ(summary.summary().rowCount(), 2);  // 白菜 (A), 菠菜 (B)
        summary.edtUnitName->setText(QStringLiteral("城西站"));
        summary.PrintClick();
        EXPECT_EQ(MyReg::ReadSystemString(QStringLiteral("UnitName"), {}, true), QStringLiteral("城西站"));
        ASSERT_EQ(viewer.reports.size(), 1);
        EXPECT_TRUE(viewer.reports[0].allText().contains(QStringLiteral("城西站")));
    }

    // The summary reports: the last check unit shown first, picking a unit copies it, "全部" restores the stored.
    exec(QStringLiteral("INSERT INTO T_CHECKUNIT (CheckUnitID, CheckUnit) VALUES ('1', '甲站'), ('2', '乙站')"));
    setOption("CheckPesticideOptions", "RateNow", QStringLiteral("x"));
    TfrmRptCheckStat dialog;
    EXPECT_EQ(dialog.lblUnit->text(), QStringLiteral("计量单位：公斤"));
    EXPECT_EQ(dialog.cmbCheckUnit->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(dialog.cmbReportUnit->currentText(), QStringLiteral("乙站"));
    dialog.cmbCheckUnit->setCurrentText(QStringLiteral("甲站"));
    EXPECT_EQ(dialog.cmbReportUnit->currentText(), QStringLiteral("甲站"));
    dialog.cmbType->setCurrentIndex(1);
    dialog.btnWord->click();
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_EQ(reportCalls.size(), 1);
    const TfrmRptCheckStat::ReportCall &c = reportCalls[0];
    EXPECT_EQ((std::tuple{c.type, c.word, c.checkUnit, c.reportUnit, c.rate}),
              (std::tuple{1, true, QStringLiteral("甲站"), QStringLiteral("甲站"), 50.0}));
    EXPECT_DOUBLE_EQ(c.to - c.from, QDate(2026, 2, 5).daysTo(QDate(2026, 3, 5)));
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("AutoData"), QStringLiteral("ReportUnit"), false, {}), QStringLiteral("甲站"));
    dialog.cmbReportUnit->setCurrentText(QStringLiteral("乙站"));
    dialog.cmbCheckUnit->setCurrentText(QStringLiteral("全部"));
    EXPECT_EQ(dialog.cmbReportUnit->currentText(), QStringLiteral("甲站"));
}

TEST_F(StatisticsFormTest, SavesTheListAsExportFileAndText)
{
    TFrmStatistics &w = open();
    presenter.answerFile(path(QStringLiteral("history.tav")));
    w.TAV1->trigger();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("保存完成!"));
    {
        QSqlDatabase tav = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("historytav"));
        tav.setDatabaseName(path(QStringLiteral("history.tav")));
        ASSERT_TRUE(tav.open());
        QSqlQuery q(tav);
        ASSERT_TRUE(q.exec(QStringLiteral("select group_concat(VEGETABLETYPENAME || '/' || RATE, ';') from ExportVresult")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("叶菜类/49.99;叶菜类/50.0;瓜果类/50.01"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("historytav"));

    // The text file: asked, written into TMP/, copied to the chosen name with ".txt", an older file replaced.
    writeFile(QStringLiteral("out.txt"), "old");
    presenter.answer(true);
    presenter.answerFile(path(QStringLiteral("out")));
    w.TXT1->trigger();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_TRUE(presenter.texts().contains(QStringLiteral("导出完毕")));
    EXPECT_TRUE(readFile(QStringLiteral("out.txt")).endsWith("\t\t\r\n"));
    EXPECT_EQ(readFile(QStringLiteral("out.txt")).count("\r\n"), 3);
    EXPECT_TRUE(QDir(path(QStringLiteral("TMP"))).entryList({QStringLiteral("resulttxt*")}).isEmpty());
}

TEST_F(StatisticsFormTest, WorkbookReadsBackWithItsThreeSheets)
{
    QString opened;
    ShellOpen::SetOpener([&](const QString &target) {
        opened = target;
        return true;
    });
    TFrmStatistics &w = open();
    w.EXECL1->trigger();
    ASSERT_TRUE(Tasks::WaitAll());
    ShellOpen::SetOpener({});
    ASSERT_FALSE(opened.isEmpty());
    QString error;
    const std::optional<Spreadsheet::Workbook> book = Spreadsheet::Read(QUrl(opened).isLocalFile() ? QUrl(opened).toLocalFile() : opened, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheets.size(), 3);
    EXPECT_EQ(book->sheets[0].name, QStringLiteral("检测数据"));
    EXPECT_EQ(book->sheets[0].cell(0, 0).text, QStringLiteral("农残检测结果编号"));
    EXPECT_EQ(book->sheets[0].rowCount, 4);  // the title row and A, B, C
    EXPECT_EQ(book->sheets[1].name, QStringLiteral("检测结果"));
    EXPECT_EQ(book->sheets[1].cell(1, 0).text, QStringLiteral("白菜"));
    const Spreadsheet::Sheet &summary = book->sheets[2];
    EXPECT_EQ(summary.name, QStringLiteral("结果汇总"));
    QStringList header;
    for (int c = 0; c < summary.columnCount; ++c)
        header << summary.cell(0, c).text;
    EXPECT_EQ(header, QStringList({"品名", "O'Neil(合格)", "O'Neil(不合格)", "O'Neil(总数)", "O'Neil(合格率%)", "城东市场(合格)",
                                   "城东市场(不合格)", "城东市场(总数)", "城东市场(合格率%)", "空(合格)", "空(不合格)",
                                   "空(总数)", "空(合格率%)"}));
    // 白菜: one pass at 城东市场.
    EXPECT_EQ(summary.cell(1, 0).text, QStringLiteral("白菜"));
    EXPECT_EQ(summary.cell(1, 8).text, QStringLiteral("100.00"));
    EXPECT_EQ(summary.cell(1, 4).text, QStringLiteral("0"));

    // A real consumer reads the same: the sheets, the listed rows newest first, the checker by name on both.
    QString why;
    const auto consumed = OpenpyxlReader::Read(QUrl(opened).isLocalFile() ? QUrl(opened).toLocalFile() : opened, &why);
    ASSERT_TRUE(consumed) << why.toStdString();
    ASSERT_EQ(consumed->size(), 3);
    const OpenpyxlReader::Sheet &data = (*consumed)[0];
    EXPECT_EQ(data.name, QStringLiteral("检测数据"));
    EXPECT_EQ(data.rows.value(0), HistoryExports::CheckDataLabels());
    ASSERT_EQ(data.rows.size(), 4);
    EXPECT_EQ(data.rows[1].mid(1, 5), QStringList({"010101", "张三", "城东站", "49.99", "2026-03-04 10:00:00"}));
    EXPECT_EQ(data.rows[2].value(2), QStringLiteral("李四"));
    const OpenpyxlReader::Sheet &results = (*consumed)[1];
    EXPECT_EQ(results.rows.value(0), HistoryExports::CheckResultLabels());
    EXPECT_EQ(results.rows.value(1).mid(0, 4), QStringList({"白菜", "49.99", "2026-03-04 10:00:00", "城东市场"}));
    EXPECT_EQ(results.rows.value(1).value(9), QStringLiteral("张三"));
    EXPECT_EQ((*consumed)[2].rows.value(0), header);
}

// An export runs beside the window: held at its first row, the window's thread goes on (its timers fire, the task
// panel shows the work, the save button waits); Escape in the window, or "取消" reached by Tab, cancels it, after
// which nothing lies under the file's name, no temporary beside it, and the window exports again.
TEST_F(StatisticsFormTest, AnExportRunsBesideTheWindowAndACancelLeavesNoFile)
{
    const struct {
        const char *name;
        std::function<void(TFrmStatistics &)> start;
        std::function<QStringList()> files;  // what lies where the export writes (what the library got)
        QString done;  // what the finished export says
        bool byButton = false;  // cancelled by "取消" instead of Escape
    } cases[] = {
        {"result export file",
         [this](TFrmStatistics &w) {
             presenter.answerFile(path(QStringLiteral("chosen.tav")));
             w.TAV1->trigger();
         },
         [this] { return QDir(folder()).entryList({QStringLiteral("*chosen*")}, QDir::Files | QDir::Hidden); },
         QStringLiteral("保存完成!")},
        {"workbook",
         [](TFrmStatistics &w) { w.EXECL1->trigger(); },
         [this] { return QDir(path(QStringLiteral("TMP"))).entryList(QDir::Files | QDir::Hidden); }, QString()},
        {"打印所有: the rows the report library is handed", [](TFrmStatistics &w) { w.tbPrintAll->click(); },
         [this] { return printed.isEmpty() ? QStringList() : QStringList{printedSamples().join(QLatin1Char(','))}; },
         QString(), true},
    };
    ShellOpen::SetOpener([](const QString &) { return true; });
    const auto noOpener = qScopeGuard([] { ShellOpen::SetOpener({}); });
    TFrmStatistics &w = open();
    QApplication::setActiveWindow(&w);
    w.cxGrid1->setFocus();
    for (const auto &c : cases) {
        presenter.clear();
        {
            Tasks::HeldStep hold;
            c.start(w);
            ASSERT_TRUE(hold.waitHeld()) << c.name;
            bool fired = false;
            QTimer::singleShot(0, &w, [&fired] { fired = true; });
            EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; })) << c.name;
            EXPECT_TRUE(w.IsTaskRunning()) << c.name;
            EXPECT_TRUE(w.pnlTask->isVisible()) << c.name;
            EXPECT_FALSE(w.tbSaveto->isEnabled()) << c.name;
            EXPECT_FALSE(w.tbPrintAll->isEnabled()) << c.name;
            EXPECT_FALSE(w.tbStat->isEnabled()) << c.name;
            if (c.byButton) {
                // Tab from the grid to "取消", and Space.
                for (int tab = 0; tab < 40 && QApplication::focusWidget() != w.pnlTask->btnTaskCancel; ++tab)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), w.pnlTask->btnTaskCancel) << c.name;
                QTest::keyClick(w.pnlTask->btnTaskCancel, Qt::Key_Space);
            } else {
                // The operator cancels by key where he works, in the grid.
                QTest::keyClick(w.cxGrid1, Qt::Key_Escape);
            }
            EXPECT_FALSE(w.pnlTask->btnTaskCancel->isEnabled()) << c.name;
        }
        ASSERT_TRUE(Tasks::WaitAll()) << c.name;
        EXPECT_EQ(c.files(), QStringList()) << c.name;
        EXPECT_EQ(presenter.texts(), QStringList()) << c.name;
        EXPECT_FALSE(w.pnlTask->isVisible()) << c.name;
        EXPECT_TRUE(w.tbSaveto->isEnabled()) << c.name;

        // The window is itself again: the same export runs to its end.
        c.start(w);
        ASSERT_TRUE(Tasks::WaitAll()) << c.name;
        EXPECT_EQ(c.files().size(), 1) << c.name;
        EXPECT_EQ(presenter.texts(), c.done.isEmpty() ? QStringList() : QStringList{c.done}) << c.name;
    }
}

TEST_F(StatisticsFormTest, ClosingShowsTheChannelPanelAgainOnlyForTheKRVZ517H)
{
    HistoryMainWindow main;
    main.setObjectName(QStringLiteral("frmMain"));
    for (const int driver : {3, 26}) {
        main.driverType = driver;
        open();
        EXPECT_TRUE(window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(main.panelShown, QList<bool>{true});
}

TEST_F(StatisticsFormTest, PlacedInsideAPanelItFillsItWithTheQueryPanelCollapsed)
{
    QWidget panel;
    window = TFrmStatistics::ShowStatisticsWindow(nullptr, 1, false, &panel);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &panel);
    EXPECT_FALSE(window->IsQueryPanelShown());
    EXPECT_EQ(shown(), QStringList{"B"});
    // A second call finds the same window.
    EXPECT_EQ(TFrmStatistics::ShowStatisticsWindow(nullptr, 0, false, &panel), window.data());
    delete window.data();
}

#include "StatisticsFormTest.moc"

TEST_F(StatisticsFormTest, TheHistoryIsQueriedOpenedPrintedAndLeftAtTheKeyboard)
{
    TFrmStatistics &w = open();
    QueryWindowKeys::ExpectScreenOrder(w);
    // Return on a row opens it as a double click does.
    QueryWindowKeys::OpenRowByReturn(w, 1);   // A, then B
    const QString idOfB = scalar(QStringLiteral("select VRESULTID from T_VRESULT where SampleNo = 'B'"));
    ASSERT_EQ(entryCalls.size(), 1);
    EXPECT_EQ(entryCalls[0], QVariantList({0, true, 50.0, idOfB.toLongLong(), 1, 0}));

    // Return in a date queries; so does Ctrl+F anywhere in the window.
    insert({"E", "010101", "P1", "U1", "城南", "TAVONT", 30, "2026-03-05 08:00:00"});
    w.deEnd->setFocus();
    Keyboard::press(Qt::Key_Return);
    EXPECT_EQ(shown(), QStringList({"E", "A", "B", "C"}));
    insert({"F", "010101", "P1", "U1", "城南", "TAVONT", 30, "2026-03-05 08:30:00"});
    w.cxGrid1->setFocus();
    Keyboard::press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shown(), QStringList({"F", "E", "A", "B", "C"}));

    // Ctrl+P prints the current row, Ctrl+N adds a quick card.
    w.setCurrentRow(rowOf("B"));
    Keyboard::press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].quickCard);
    Keyboard::press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(entryCalls.value(1), QVariantList({1, false, 0.0, 0, 1, 0}));

    // Esc leaves the window as 退出 does.
    Keyboard::press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
