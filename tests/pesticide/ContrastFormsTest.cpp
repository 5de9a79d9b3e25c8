// The curve browser with fake channel windows (boxes per tester, refusals, questions, deletes, the lists), and the
// save dialogs reached from a channel window through the registered library.
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/DATACheckerTypes.h"
#include "pesticide/ContrastLibrary.h"
#include "pesticide/CurvePoints.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/ContrastCurveLibrary.h"
#include "pesticide/forms/LoadContrast.h"
#include "pesticide/forms/RegisterChannelWindows.h"
#include "pesticide/forms/RegisterContrastLibrary.h"
#include "pesticide/forms/SaveContrast.h"
#include "pesticide/forms/SaveStandardContrast.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <set>

// Fakes the tester's channel windows through the open and running sets and records every load and
// every prompt, so the browser and the save dialogs can be driven without real instruments.
class ContrastFormsTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // A fixed clock makes the dates shown in the dialogs and the keys of saved curves
        // predictable.
        Clock::setNow(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        // Prompts are recorded by name instead of played; UseAudio is set to "Y" so the browser
        // does ask for its prompt.
        TFrmCheckPesticideChild::SetPromptPlayer([this](QWidget *, const QString &name) { prompts << name; });
        MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("UseAudio"), false, QStringLiteral("Y"));
        channels.isOpen = [this](int channel) { return open.count(channel) > 0; };
        channels.isRunning = [this](int channel) { return running.count(channel) > 0; };
        // Each load is recorded as channel:id:factor, for example "1:k1:1" for curve k1 into
        // channel 1 with factor 1.
        channels.load = [this](int channel, const QString &id, double rf) { loads << QStringLiteral("%1:%2:%3").arg(channel).arg(id).arg(rf); };
    }
    void TearDown() override
    {
        // Player, installed library and registry are static, so they are reset here to keep the
        // next test clean.
        TFrmCheckPesticideChild::SetPromptPlayer(nullptr);
        ContrastCurveLibrary::Install({});
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    // Writes a control header and 37 points with x from 0 to 180 in steps of 5 and y = 95 - 0.2x,
    // with XI2 and XIYI precomputed as the point tables hold them.
    void putControl(const QString &key, const QString &date, const QString &indicator, const QString &user = {})
    {
        db().ExecSQL(QStringLiteral("INSERT INTO T_CONTRASTNOSTD (CONTRASTNOSTDID, CHECKTIME, INDICATOR, REMARK, USERID) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     false, {key, date, indicator, date + QStringLiteral(":第1检测仪。"), user});
        for (int i = 0; i <= 36; ++i) {
            const double x = 5 * i, y = 95 - 0.2 * x;
            db().ExecSQL(QStringLiteral("INSERT INTO T_CONTRAST (CONTRASTNOSTDID, VINDEX, XI, YI, XI2, XIYI) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         false, {key, i, x, y, x * x, x * y});
        }
    }
    // Writes a standard with fixed species and region and 37 points with y = 90 + slope * x;
    // SAMPLETYPE 1 marks the standard blank whose slope the factors are measured against.
    void putStandard(const QString &key, int sampleType, double slope)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO T_CONTRASTSTANDARD (CONTRASTSTANDARDID, Specials, Region, SAMPLETYPE) "
                                    "VALUES (?, '青菜', '上海', ?)"),
                     false, {key, sampleType});
        for (int i = 0; i <= 36; ++i) {
            const double x = 5 * i, y = 90 + slope * x;
            db().ExecSQL(QStringLiteral("INSERT INTO T_CSTANDARDDATA (CONTRASTSTANDARDID, VINDEX, XI, YI, XI2, XIYI) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         false, {key, i, x, y, x * x, x * y});
        }
    }
    int count(const QString &table)
    {
        return db().Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    // The browser gets the fixture's fake channels, so its open, running and load questions come
    // back to the sets and lists above.
    std::unique_ptr<TFrmLoadContrast> browser(int driver, int visiblePage = 0)
    {
        return std::make_unique<TFrmLoadContrast>(driver, visiblePage, channels);
    }

    ContrastBrowser::Channels channels;
    std::set<int> open;
    std::set<int> running;
    QStringList loads;
    QStringList prompts;
};

TEST_F(ContrastFormsTest, TheBoxesStandForTheTestersChannelWindows)
{
    const int four = int(TDriverType::FourChannels);
    // place is the box the caller stands for, active the channel of the calling window, enabled
    // the boxes expected to be usable and ticked the one expected ticked, 0 for none.
    struct Case {
        int driver;
        std::set<int> open;
        int place, active;
        QList<int> enabled;
        int ticked;
    };
    const QList<int> all = {1, 2, 3, 4, 5, 6, 7, 8};
    // With four channels only boxes of open windows are enabled; the other drivers enable all
    // eight. The KRVZ case ticks box 5 for channel 13, so the tick follows place, not the channel
    // number.
    const Case cases[] = {
        {four, {1, 3}, 3, 3, {1, 3}, 3},
        {four, {1, 3}, 2, 2, {1, 3}, 0},  // the active window is not open
        {four, {}, 1, 1, {}, 0},
        {int(TDriverType::KRVZ517H), {}, 5, 13, all, 5},
        {int(TDriverType::XMLA), {}, 0, 0, all, 0},  // from the main window: nothing ticked
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver);
        open = c.open;
        prompts.clear();
        auto form = browser(c.driver);
        form->Prepare(c.place, c.active);
        QList<int> enabled;
        for (int box = 1; box <= 8; ++box) {
            // The boxes are labelled 1 to 8 for every driver.
            EXPECT_EQ(form->Box(box)->text(), QString::number(box));
            if (form->Box(box)->isEnabled())
                enabled << box;
            EXPECT_EQ(form->Box(box)->isChecked(), box == c.ticked) << box;
        }
        EXPECT_EQ(enabled, c.enabled);
        // Each Prepare plays the LoadContrast prompt exactly once; prompts are cleared at the top
        // of each case.
        EXPECT_EQ(prompts, QStringList{QStringLiteral("LoadContrast")});
    }

    // The auto-load box shows the setting and writes it at every click.
    MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("AutoLoadContrast"), false, QStringLiteral("N"));
    auto form = browser(four);
    form->Prepare(1, 1);
    EXPECT_FALSE(form->chkAutoLoad->isChecked());
    // Each click writes the setting at once, so the library sees the change without the dialog
    // closing.
    form->chkAutoLoad->click();
    EXPECT_TRUE(ContrastLibrary::AutoLoadOn());
    form->chkAutoLoad->click();
    EXPECT_FALSE(ContrastLibrary::AutoLoadOn());
}

TEST_F(ContrastFormsTest, ReadingRefusesRunningChannelsAndConfirmsSeveral)
{
    putControl(QStringLiteral("k1"), QStringLiteral("2026-05-04"), QStringLiteral("C1"));
    // Channels 1 to 3 are open and channel 2 is busy; Prepare(1, 1) ticks box 1.
    open = {1, 2, 3};
    running = {2};
    auto form = browser(int(TDriverType::FourChannels));
    form->Prepare(1, 1);

    // With no box ticked the read only asks for a channel.
    form->Box(1)->setChecked(false);
    form->btnRead->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请选择要读取对照的检测仪通道！"));

    // Box 1 is unticked here, so channel 2 alone is read and refused for running, and nothing is
    // loaded.
    form->Box(2)->setChecked(true);
    form->btnRead->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("选取的 通道2 正在检测不能读取对照！"));
    EXPECT_TRUE(loads.isEmpty());

    form->Box(2)->setChecked(false);
    form->Box(1)->setChecked(true);
    form->Box(3)->setChecked(true);
    // Declining the question about several channels loads nothing and leaves the dialog open; the
    // second click, answered yes, loads both channels with factor 1 and accepts.
    presenter.answer(false);
    form->btnRead->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("您正在同时装载多个通道的对照数据，请确认要装载的\n"
                                                   "通道已经调0调100，并且所测样品与对照样本相同！"));
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_NE(form->result(), QDialog::Accepted);
    presenter.answer(true);
    form->btnRead->click();
    EXPECT_EQ(loads, QStringList({QStringLiteral("1:k1:1"), QStringLiteral("3:k1:1")}));
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(ContrastFormsTest, DeleteRemovesTheControlOrWithTheSwitchTheStandard)
{
    struct Case {
        int page;
        const char *canEdit;
        bool standardGoes;
    };
    // page 0 lists controls and page 1 standards; only page 1 with CanEditSTDContrast "Y" deletes
    // the standard, otherwise the selected control goes.
    const Case cases[] = {{0, "N", false}, {0, "Y", false}, {1, "N", false}, {1, "Y", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + c.canEdit);
        // The four tables are emptied each case, so every case starts with two controls and one
        // standard.
        for (const char *table : {"T_CONTRASTNOSTD", "T_CONTRAST", "T_CONTRASTSTANDARD", "T_CSTANDARDDATA"})
            db().ExecSQL(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)), false);
        putControl(QStringLiteral("k1"), QStringLiteral("2026-05-03"), QStringLiteral("C1"));
        putControl(QStringLiteral("k2"), QStringLiteral("2026-05-04"), QStringLiteral("C1"));
        putStandard(QStringLiteral("s1"), 0, -0.1);
        MyReg::WriteSystemString(QStringLiteral("CanEditSTDContrast"), QLatin1String(c.canEdit));
        auto form = browser(int(TDriverType::FourChannels));
        form->Prepare(0, 0);
        form->PageControl1->setCurrentIndex(c.page);
        presenter.clear();
        // The first click is declined: all three headers stay.
        presenter.answer(false);
        form->btnDelete->click();
        EXPECT_EQ(count(QStringLiteral("T_CONTRASTNOSTD")) + count(QStringLiteral("T_CONTRASTSTANDARD")), 3);
        presenter.answer(true);
        form->btnDelete->click();
        // With page 1 but the switch off, the control is deleted rather than nothing.
        if (c.standardGoes) {
            EXPECT_EQ(presenter.lastText(), QStringLiteral("你真的要删除这个标准对照纪录么？ 这不能恢复！"));
            EXPECT_EQ(count(QStringLiteral("T_CONTRASTSTANDARD")) + count(QStringLiteral("T_CSTANDARDDATA")), 0);
            EXPECT_EQ(count(QStringLiteral("T_CONTRASTNOSTD")), 2);
            EXPECT_EQ(form->grdStandard->model()->rowCount(), 0);
        } else {
            EXPECT_EQ(presenter.lastText(), QStringLiteral("你真的要删除这个对照纪录么？ 这不能恢复！"));
            // The newest goes with its points; the list shows what is left.
            EXPECT_EQ(db().Scalar(QStringLiteral("SELECT group_concat(CONTRASTNOSTDID) FROM T_CONTRASTNOSTD")),
                      QStringLiteral("k1"));
            EXPECT_EQ(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM T_CONTRAST WHERE CONTRASTNOSTDID = 'k2'")),
                      QStringLiteral("0"));
            EXPECT_EQ(count(QStringLiteral("T_CONTRASTSTANDARD")), 1);
            EXPECT_EQ(form->grdContrast->model()->rowCount(), 1);
            EXPECT_EQ(form->Browser().CurrentControl(), QStringLiteral("k1"));
        }
    }
}

TEST_F(ContrastFormsTest, TheListShowsTheTenNewestControlsWithTheirChecker)
{
    db().ExecSQL(QStringLiteral("INSERT INTO T_USERINFO (UserID, UserName, UserCode) VALUES ('u1', '王五', 'ww')"),
                 false);
    // Eleven controls dated 04-01 to 04-11, only the newest with user u1; keys are padded to two
    // digits so key order matches date order.
    for (int day = 1; day <= 11; ++day)
        putControl(QStringLiteral("k%1").arg(day, 2, 10, QLatin1Char('0')),
                   QDate(2026, 4, day).toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("C1"),
                   day == 11 ? QStringLiteral("u1") : QString());
    auto form = browser(int(TDriverType::FourChannels));
    form->Prepare(0, 0);
    QAbstractItemModel *model = form->grdContrast->model();
    // Ten rows, newest first: k01, the oldest, is left out.
    ASSERT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("2026-04-11"));
    // The checker's name comes from T_USERINFO through the control's USERID.
    EXPECT_EQ(model->data(model->index(0, 3)).toString(), QStringLiteral("王五"));
    EXPECT_EQ(model->data(model->index(9, 0)).toString(), QStringLiteral("2026-04-02"));
    QStringList headers;
    // Hidden columns such as keys are skipped, so only the shown headers are compared.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!form->grdContrast->isColumnHidden(c))
            headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({QStringLiteral("日期"), QStringLiteral("通道"), QStringLiteral("对照样本说明"),
                                    QStringLiteral("检测员")}));
    // The newest is drawn; moving in the grid redraws.
    EXPECT_EQ(form->Series1->count(), 37);
    // k10's points are deleted before its row is selected, so an empty series shows the graph
    // reads the points again on each selection.
    db().ExecSQL(QStringLiteral("DELETE FROM T_CONTRAST WHERE CONTRASTNOSTDID = 'k10'"), false);
    form->grdContrast->selectRow(1);
    EXPECT_EQ(form->Browser().CurrentControl(), QStringLiteral("k10"));
    EXPECT_EQ(form->Series1->count(), 0);
}

TEST_F(ContrastFormsTest, TheStandardPageLoadsAndDrawsWithTheStandardsFactor)
{
    putControl(QStringLiteral("k1"), QStringLiteral("2026-05-04"), QStringLiteral("C4"));
    putStandard(QStringLiteral("blank"), 1, -0.1);
    // The blank's slope 0.1 over the standard's 0.2 gives the factor 0.5 checked below.
    putStandard(QStringLiteral("s1"), 0, -0.2);  // factor 0.1 / 0.2
    open = {1};
    auto form = browser(int(TDriverType::FourChannels));
    form->Prepare(1, 1);
    // The standard series stays empty while the control page is shown.
    EXPECT_EQ(form->Series2->count(), 0);
    form->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(form->Browser().CurrentFactor(), 0.5);
    ASSERT_EQ(form->Series1->count(), 37);
    // Point 10 is x = 50: the control's 85 divided by the factor 0.5 gives 170.
    EXPECT_DOUBLE_EQ(form->Series1->at(10).y(), (95 - 0.2 * 50) / 0.5);
    ASSERT_EQ(form->Series2->count(), 37);
    // The standard's own points are drawn undivided: 90 - 10 = 80.
    EXPECT_DOUBLE_EQ(form->Series2->at(10).y(), 90 - 0.2 * 50);
    QStringList headers;
    for (int c = 0; c < form->grdStandard->model()->columnCount(); ++c)
        if (!form->grdStandard->isColumnHidden(c))
            headers << form->grdStandard->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers.join(QLatin1Char(' ')), QStringLiteral("品种 地域 时季 酶源 温度 时长 日期"));
    // No question about the curve's channel from the standard page.
    form->btnRead->click();
    // The read loads control k1 into channel 1 with the standard's factor 0.5, though k1 came from
    // channel 4.
    EXPECT_EQ(loads, QStringList{QStringLiteral("1:k1:0.5")});
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(ContrastFormsTest, TheWindowsActionsGoThroughTheDialogs)
{
    WindowRegistry::instance().clear();
    // Registering the real channel windows and library makes the window's actions open the real
    // dialogs.
    RegisterChannelWindows(WindowRegistry::instance());
    RegisterContrastLibrary();
    MyReg::WriteSystemString(QStringLiteral("CanEditSTDContrast"), QStringLiteral("Y"));
    putControl(QStringLiteral("k1"), QStringLiteral("2026-05-01"), QStringLiteral("C1"));
    // show returns the window wrapped in a variant; the QPointer lets the test see whether it
    // still exists.
    QPointer<TFrmCheckPesticideChild> w = qobject_cast<TFrmCheckPesticideChild *>(
        WindowRegistry::instance().show(WindowKind::CheckPesticideChild, nullptr, {1})->value<QObject *>());
    ASSERT_TRUE(w);
    w->action(QStringLiteral("actSaveContrast"))->trigger();  // disabled: nothing happens
    EXPECT_TRUE(presenter.shown().isEmpty());

    // Loading k1 into channel 1 makes ControlDone true, which enables the save actions.
    w->LoadContrastCurve(QStringLiteral("k1"), false, 1);
    ASSERT_TRUE(w->ControlDone());
    // "保存对照": by name, the names already used offered.
    db().ExecSQL(QStringLiteral("UPDATE T_CONTRASTNOSTD SET STOREC = '韭菜'"), false);
    // singleShot(0) runs once the modal dialog's event loop has started, so the lambda drives the
    // dialog while trigger() below blocks.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TFrmSaveContrast *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->cmbName->currentText(), QStringLiteral("韭菜"));
        EXPECT_FALSE(form->cmbName->isEnabled());
        // The dialog opens set to save by date with the clock's date; choosing by name swaps which
        // field is editable.
        EXPECT_EQ(form->dtpDate->date(), QDate(2026, 5, 4));
        form->rbByName->setChecked(true);
        EXPECT_TRUE(form->cmbName->isEnabled());
        EXPECT_FALSE(form->dtpDate->isEnabled());
        form->cmbName->setEditText(QStringLiteral("菠菜"));
        form->btnSave->click();
    });
    w->action(QStringLiteral("actSaveContrast"))->trigger();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("对照已经正确保存！"));
    // The new row carries the typed name and the window's channel C1.
    EXPECT_EQ(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM T_CONTRASTNOSTD WHERE STOREC = '菠菜' AND INDICATOR = 'C1'")),
              QStringLiteral("1"));

    // "保存标准对照样例": the species is required, then the standard is stored.
    QTimer::singleShot(0, [this] {
        auto *form = qobject_cast<TFrmSaveStandardContrast *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // The count is the 37 points of the loaded curve; region and enzyme start from defaults.
        EXPECT_EQ(form->lblCount->text(), QStringLiteral("对照数据量:37"));
        EXPECT_EQ(form->edtRegion->text(), QStringLiteral("上海"));
        EXPECT_EQ(form->cmbMeiyuan->currentText(), QStringLiteral("乙酰胆碱酯酶"));
        form->btnSave->click();
        // The refused save keeps the dialog open, so a second click with the species filled in
        // saves.
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请填写品种!"));
        EXPECT_TRUE(form->isVisible());
        form->edtSpecials->setText(QStringLiteral("青菜"));
        form->btnSave->click();
    });
    w->action(QStringLiteral("ActSaveSTDContrast"))->trigger();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("标准对照样保存完成!"));
    EXPECT_EQ(count(QStringLiteral("T_CONTRASTSTANDARD")), 1);

    // "装入对照样例": the browser ticks the window's own box and loads the newest curve into it.
    prompts.clear();
    QTimer::singleShot(0, [] {
        // Instance gives the browser while it is shown modally.
        TFrmLoadContrast *form = TFrmLoadContrast::Instance();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->Box(1)->isChecked());
        EXPECT_FALSE(form->Box(2)->isEnabled());
        form->btnRead->click();
    });
    w->action(QStringLiteral("actLoadContrast"))->trigger();
    // Once the dialog closes no instance is left.
    EXPECT_EQ(TFrmLoadContrast::Instance(), nullptr);
    EXPECT_EQ(prompts, QStringList{QStringLiteral("LoadContrast")});
    const QString newest =
        db().Scalar(QStringLiteral("SELECT CONTRASTNOSTDID FROM T_CONTRASTNOSTD WHERE STOREC = '菠菜'"));
    // The curve saved by name above is newer than k1, so the channel's last curve becomes "N"
    // followed by its key.
    EXPECT_EQ(MyReg::ReadSystemString(ContrastLibrary::LastCurveKey(1), QString()), QStringLiteral("N") + newest);
    EXPECT_TRUE(w->ControlDone());
    // The window is deleted through the QPointer's target so no window outlives the test.
    delete w.data();
}
