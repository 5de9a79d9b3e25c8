// The scheme editor and the layout editor offscreen: loading a scheme into the controls, the controls that follow
// others, the save checks with their pages, the formula panel, colours, creating, deleting and reloading schemes.
#include "tests/microplate/MicroplateWindowFixture.h"

#include "foundation/dictionaries/forms/PublicEdit.h"
#include "microplate/MBYSchemeNotifier.h"
#include "microplate/forms/PlateGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Opens the scheme editor over the fixture's program folder and database. presenter records the
// messages shown and supplies queued answers to questions, colour pickers and name inputs.
class SolutionsFormTest : public MicroplateWindowTest
{
protected:
    void SetUp() override
    {
        MicroplateWindowTest::SetUp();
        // Gives project P01 a name, so the editor can show a name for the ID and the project
        // picker has a row to choose.
        db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject) values ('P01', '克伦特罗')"),
                     false);
    }
    // Puts into the editor's controls what savableSolution puts into a scheme, so a save passes
    // both formula checks and the project check.
    static void fillSavable(TfrmSolutions &d)
    {
        d.edtNCP->setText(QStringLiteral(" S < 0.5"));
        d.edtPCP->setText(QStringLiteral(" S >= 0.5"));
        d.lblCheckProjectID->setText(QStringLiteral("P01"));
    }
};

TEST_F(SolutionsFormTest, ASchemeFillsTheControlsAndTheControlsFollowEachOther)
{
    // With a single saved scheme the editor opens on it and fills its controls from the stored
    // values.
    saveScheme(QStringLiteral("s1"), [](stSysSolution &s) {
        s.DataFitting = 2;
        s.LogFormat = 9;
        s.NCExpression = QStringLiteral(" S < CO");
        s.ConCheck = 1;
        s.ColSNum = 4;
        s.ConList = QStringLiteral("A1:4");
        s.IsTwiceOD = 1;
        s.ODExpression = QStringLiteral("OD2-OD1");
        s.PSColor = 255;
        s.CheckProjectID = QStringLiteral("P01");
        s.DiluteF = 2.5;
    });
    TfrmSolutions d;
    EXPECT_EQ(d.chosenName(), QStringLiteral("s1"));
    // Stored model 2 and transform 9 select the linear-regression item and "lnXYOD0", so the combo
    // indices follow the stored numbers.
    EXPECT_EQ(d.cbxDataFitted->currentText(), QStringLiteral("线性回归"));
    EXPECT_EQ(d.cmbLogFormat->currentText(), QStringLiteral("lnXYOD0"));
    EXPECT_TRUE(d.cmbLogFormat->isEnabled());
    EXPECT_EQ(d.edtGongShi->text(), QStringLiteral("Y = aX + b"));
    EXPECT_EQ(d.edtNCP->text(), QStringLiteral(" S < CO"));
    EXPECT_TRUE(d.edtODExp->isEnabled());
    EXPECT_TRUE(d.ckbCon->isChecked());
    EXPECT_TRUE(d.edtConCell->isEnabled());
    EXPECT_TRUE(d.cxSNum->isEnabled());
    // Concentration mode enables the per-column count and disables the per-row count.
    EXPECT_FALSE(d.cxRSNum->isEnabled());
    EXPECT_EQ(d.cxSNum->value(), 4);
    EXPECT_EQ(d.labelColor(d.lblPSColor), 255);
    // A colour the scheme did not set shows as 16777215, i.e. 0xFFFFFF.
    EXPECT_EQ(d.labelColor(d.lblABSColor), 16777215);
    EXPECT_EQ(d.btnedtChkPrj->text(), QStringLiteral("克伦特罗"));
    EXPECT_EQ(d.lblCheckProjectID->text(), QStringLiteral("P01"));
    EXPECT_EQ(d.cxF->value(), 2.5);

    // Model 2 comes last, so the loop ends back on the scheme's own line model. Only model 2
    // enables the transform combo, and models 0 and 1 show no formula.
    const struct {
        int model;
        const char *formula;
        bool logFormat;
    } models[] = {{0, "", false},
                  {1, "", false},
                  {3, "Y = aX^3 + bX^2 + cX + d", false},
                  {4, "ln(y) = alg(x) + b", false},
                  {5, "Y = A + C / [1 + exp{-B(X - D)}]", false},
                  {6, "Y =(A - D)/[1 + (X/C)^B] + D", false},
                  {2, "Y = aX + b", true}};
    for (const auto &m : models) {
        d.cbxDataFitted->setCurrentIndex(m.model);
        EXPECT_EQ(d.edtGongShi->text(), QString::fromUtf8(m.formula));
        EXPECT_EQ(d.cmbLogFormat->isEnabled(), m.logFormat);
        // Each curve model says what becomes of a sample where its curve turns between two standards once read.
        const QString note = d.lblCurveNote->text();
        // Every model from 2 up shows the note about a curve that turns between two standards;
        // only the cubic model puts its own sentence in front of it.
        EXPECT_EQ(note.contains(QStringLiteral("标准曲线在相邻两个标准品之间不单调时")), m.model >= 2) << m.model;
        EXPECT_EQ(note.startsWith(QStringLiteral("三次曲线可能在标准品之间折返")), m.model == 3) << m.model;
        EXPECT_EQ(d.lblCurveNote->isVisibleTo(&d), m.model >= 2) << m.model;
    }
    // Clearing the twice-OD box disables the OD expression, which depends on it.
    d.ckIsTwiceOD->setChecked(false);
    EXPECT_FALSE(d.edtODExp->isEnabled());

    // PRRS/NHC: no concentration mode, six samples a row, fixed.
    d.cbxCType->setCurrentIndex(1);
    EXPECT_FALSE(d.ckbCon->isChecked());
    EXPECT_EQ(d.cxRSNum->value(), 6);
    EXPECT_FALSE(d.cxRSNum->isEnabled());
    EXPECT_FALSE(d.cxSNum->isEnabled());
    d.cbxCType->setCurrentIndex(0);
    EXPECT_TRUE(d.cxRSNum->isEnabled());
    d.ckbCon->setChecked(true);
    EXPECT_FALSE(d.cxRSNum->isEnabled());
}

// Every click of save stops at the first check that fails: the editor shows its message, turns to
// the page of that check (0 for the formulas, 1 for the layout, 3 for the project) and focuses its
// control. The test starts on page 3 to see the turn to 0.
TEST_F(SolutionsFormTest, SaveChecksTurnToTheirPageAndARowModeSaveStoresEightPerColumn)
{
    saveScheme(QStringLiteral("s1"), [](stSysSolution &s) { s.ColSNum = 2; });
    TfrmSolutions d;
    d.show();
    d.PageControl1->setCurrentIndex(3);
    d.btnSaveClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请填写阴性判断公式"));
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
    EXPECT_EQ(d.focusWidget(), d.edtNCP);
    fillSavable(d);
    d.ckbCon->setChecked(true);
    d.btnSaveClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请指定浓度布局"));
    EXPECT_EQ(d.PageControl1->currentIndex(), 1);
    d.edtConCell->setText(QStringLiteral("A1:4"));
    // Six per column is refused in concentration mode because it is a multiple of 3.
    d.cxSNum->setValue(6);
    d.btnSaveClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("每列样品数目必须是2的倍数，并且不能是3的倍数"));
    EXPECT_EQ(d.focusWidget(), d.cxSNum);
    d.ckbCon->setChecked(false);
    // Back in row mode, 5 does not divide 12.
    d.cxRSNum->setValue(5);
    d.btnSaveClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("每行样品数目必须是可以被12个孔位平均分配的"));
    EXPECT_EQ(d.focusWidget(), d.cxRSNum);
    d.cxRSNum->setValue(4);
    // Clearing the ID triggers the last check, the project, on page 3.
    d.lblCheckProjectID->clear();
    d.btnSaveClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请选择检测项目"));
    EXPECT_EQ(d.PageControl1->currentIndex(), 3);

    d.lblCheckProjectID->setText(QStringLiteral("P01"));
    d.btnSaveClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("此方案保存成功"));
    // A row-mode save writes 8 back into the spin box as well as into the file. The concentration
    // list A1:4 is stored although ConCheck is 0.
    EXPECT_EQ(d.cxSNum->value(), 8);
    stSysSolution saved;
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(saved, QStringLiteral("s1")));
    EXPECT_EQ(saved.ColSNum, 8);
    EXPECT_EQ(saved.RowSNum, 4);
    EXPECT_EQ(saved.ConCheck, 0);
    EXPECT_EQ(saved.ConList, QStringLiteral("A1:4"));
    EXPECT_EQ(saved.NCExpression, QStringLiteral(" S < 0.5"));
    EXPECT_EQ(saved.CheckProjectID, QStringLiteral("P01"));
    EXPECT_EQ(saved.DiseaseID, QStringLiteral("P01"));
}

TEST_F(SolutionsFormTest, ALineWithTheTransformLgXD0IsNotSaved)
{
    saveScheme(QStringLiteral("s1"), [](stSysSolution &s) { s.DataFitting = 2; });
    // The file's bytes are kept so the test can show that a refused save writes nothing.
    const QByteArray before = readFile(QStringLiteral("Solutions/s1.ini"));
    TfrmSolutions d;
    d.show();
    fillSavable(d);
    // The last transform of the list, picked by key.
    d.cmbLogFormat->setFocus();
    // End selects the last item, "lgXD0", which is transform 10.
    QTest::keyClick(d.cmbLogFormat, Qt::Key_End);
    ASSERT_EQ(d.cmbLogFormat->currentText(), QStringLiteral("lgXD0"));
    d.PageControl1->setCurrentIndex(3);
    d.btnSave->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("对数变换“lgXD0”没有拟合方法，不能计算浓度，请选择其它对数变换"));
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
    EXPECT_EQ(d.focusWidget(), d.cmbLogFormat);
    EXPECT_EQ(readFile(QStringLiteral("Solutions/s1.ini")), before);
    // The one above it, "lnXYOD0", is fitted.
    QTest::keyClick(d.cmbLogFormat, Qt::Key_Up);
    ASSERT_EQ(d.cmbLogFormat->currentText(), QStringLiteral("lnXYOD0"));
    d.btnSave->click();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("此方案保存成功"));
    stSysSolution saved;
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(saved, QStringLiteral("s1")));
    EXPECT_EQ(saved.LogFormat, 9);
}

TEST_F(SolutionsFormTest, TheSchemeListIsSortedAndTakesInSchemesCopiedMeanwhile)
{
    // Names that differ only in their number, 9 and 10, are expected in numeric order, and the
    // uppercase A comes before the lowercase b.
    for (const char *name : {"猪肉10", "b", "猪肉9", "A"})
        saveScheme(QString::fromUtf8(name), [](stSysSolution &) {});
    TfrmSolutions d;
    d.show();
    const auto items = [&d] {
        QStringList names;
        for (int i = 0; i < d.cbxSolutions->count(); ++i)
            names << d.cbxSolutions->itemText(i);
        return names;
    };
    EXPECT_EQ(items(), (QStringList{"猪肉9", "猪肉10", "A", "b"}));
    d.cbxSolutions->setFocus();
    // Down moves the choice to the second item.
    QTest::keyClick(d.cbxSolutions, Qt::Key_Down);
    ASSERT_EQ(d.chosenName(), QStringLiteral("猪肉10"));
    // A file copied into the folder is in the list when it is opened; the choice stays.
    writeFile(QStringLiteral("Solutions/克伦特罗.ini"), "[Cell]\r\nRowSNum=6\r\n");
    QTest::keyClick(d.cbxSolutions, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(items(), (QStringList{"克伦特罗", "猪肉9", "猪肉10", "A", "b"}));
    EXPECT_EQ(d.chosenName(), QStringLiteral("猪肉10"));
    d.cbxSolutions->hidePopup();
}

TEST_F(SolutionsFormTest, TheFormulaPanelBuildsAFormulaFromTokens)
{
    saveScheme(QStringLiteral("s1"), [](stSysSolution &s) { s.CutOffExpression = QStringLiteral("vN"); });
    TfrmSolutions d;
    d.show();
    EXPECT_FALSE(d.Panel1->isVisible());
    // Double-clicking the cut-off field opens the panel holding that field's text.
    QTest::mouseDClick(d.edtCO, Qt::LeftButton);
    ASSERT_TRUE(d.Panel1->isVisible());
    EXPECT_EQ(d.edtExp->text(), QStringLiteral("vN"));
    for (const char *token : {"*", "(", "vP", "+", "OD1", ")"})
        d.findChild<QPushButton *>(QStringLiteral("btnToken") + QLatin1String(token))->click();
    EXPECT_EQ(d.edtExp->text(), QStringLiteral("vN * ( vP + OD1 )"));
    EXPECT_EQ(d.edtExp->cursorPosition(), d.edtExp->text().size());
    QPushButton *as = d.findChild<QPushButton *>(QStringLiteral("btnTokenAS"));
    QEvent enter(QEvent::Enter);
    // Hovering a token shows its hint, and leaving clears it.
    QCoreApplication::sendEvent(as, &enter);
    EXPECT_EQ(d.lblOPHint->text(), QStringLiteral("样品浓度"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(as, &leave);
    EXPECT_EQ(d.lblOPHint->text(), QString());
    // Generate trims the spaces around the formula, writes it into the field the panel was opened
    // for, and hides the panel.
    d.edtExp->setText(QStringLiteral("  vN * 2.1  "));
    d.btnGenerate->click();
    EXPECT_EQ(d.edtCO->text(), QStringLiteral("vN * 2.1"));
    EXPECT_FALSE(d.Panel1->isVisible());

    // Esc and "×" leave the field as it was.
    d.ShowFormulaPanel(d.edtPCP);
    d.edtExp->setText(QStringLiteral("x"));
    QTest::keyClick(d.edtExp, Qt::Key_Escape);
    EXPECT_FALSE(d.Panel1->isVisible());
    d.ShowFormulaPanel(d.edtPCP);
    d.btnClosePanel->click();
    EXPECT_EQ(d.edtPCP->text(), QString());
    EXPECT_EQ(d.tokenButtons.size(), 29);
}

TEST_F(SolutionsFormTest, ColourLabelsAndTheCheckProject)
{
    saveScheme(QStringLiteral("s1"), [](stSysSolution &) {});
    TfrmSolutions d;
    // Queued answers: the first picker returns green and the second is cancelled, which keeps
    // green. colorRequests shows the colour each picker started from: white first, then green.
    presenter.answerColor(0x00FF00);
    presenter.answerColor(std::nullopt);
    d.ChooseColor(d.lblNSColor);
    d.ChooseColor(d.lblNSColor);
    EXPECT_EQ(presenter.colorRequests, (QList<int>{16777215, 0x00FF00}));
    EXPECT_EQ(d.labelColor(d.lblNSColor), 0x00FF00);
    // The samples without a verdict have a colour of their own.
    presenter.answerColor(0x800080);
    d.ChooseColor(d.lblUSColor);

    // The hook runs as the picker opens. singleShot(0) defers the choice until the dialog's own
    // loop is running, and the hook is cleared afterwards so later dialogs open untouched.
    TFrmPublicEdit::beforeExec = [](TFrmPublicEdit &picker) {
        QTimer::singleShot(0, &picker, [&picker] {
            picker.cxGrid1DBTableView1->setCurrentIndex(picker.cxGrid1DBTableView1->model()->index(0, 0));
            picker.choose();
        });
    };
    d.btnChkPrjClick();
    TFrmPublicEdit::beforeExec = {};
    EXPECT_EQ(d.lblCheckProjectID->text(), QStringLiteral("P01"));
    EXPECT_EQ(d.btnedtChkPrj->text(), QStringLiteral("克伦特罗"));
    fillSavable(d);
    d.btnSaveClick();
    stSysSolution saved;
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(saved, QStringLiteral("s1")));
    EXPECT_EQ(saved.NSColor, 0x00FF00);
    EXPECT_EQ(saved.USColor, 0x800080);
    // The colour that was never picked is stored as white.
    EXPECT_EQ(saved.DSColor, 16777215);
}

TEST_F(SolutionsFormTest, ANewProjectIsAddedThroughTheCheckProjectMaintenanceAndPicked)
{
    saveScheme(QStringLiteral("s1"), [](stSysSolution &) {});
    TfrmSolutions d;
    EXPECT_EQ(d.btnChkPrjDict->toolTip(), QStringLiteral("检测项目维护"));
    // The hook fills the maintenance dialog (mode 0, not the picker): it adds a row, names it and
    // saves.
    TFrmPublicEdit::beforeExec = [](TFrmPublicEdit &maintenance) {
        QTimer::singleShot(0, &maintenance, [&maintenance] {
            EXPECT_EQ(maintenance.GetMode(), 0);  // the maintenance, not the picker
            maintenance.tbAdd->click();
            auto *name = maintenance.findChild<QLineEdit *>(QStringLiteral("rowCheckProject0"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("黄曲霉毒素B1"));
            // setText does not emit textEdited, so the signal is emitted by hand for the row to
            // take the new name.
            emit name->textEdited(name->text());
            maintenance.tbSave->click();
            maintenance.close();
        });
    };
    d.btnChkPrjDictClick();
    const QString id = db().Scalar(QStringLiteral("select CheckProjectID from T_CheckProject where CheckProject = "
                                                  "'黄曲霉毒素B1'"));
    ASSERT_FALSE(id.isEmpty());

    TFrmPublicEdit::beforeExec = [](TFrmPublicEdit &picker) {
        QTimer::singleShot(0, &picker, [&picker] {
            // Typing "hqm" in the filter leaves only the new project; Down and Return then choose
            // it.
            QTest::keyClicks(picker.cxEditPY, QStringLiteral("hqm"));
            ASSERT_EQ(picker.visibleRowCount(), 1);
            QTest::keyClick(picker.cxEditPY, Qt::Key_Down);
            QTest::keyClick(picker.cxEditPY, Qt::Key_Return);
        });
    };
    d.btnChkPrjClick();
    TFrmPublicEdit::beforeExec = {};
    EXPECT_EQ(d.lblCheckProjectID->text(), id);
    EXPECT_EQ(d.btnedtChkPrj->text(), QStringLiteral("黄曲霉毒素B1"));
    fillSavable(d);
    // fillSavable set the ID back to P01, so the new project's ID is set again before saving.
    d.lblCheckProjectID->setText(id);
    d.btnSaveClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("此方案保存成功"));
}

TEST_F(SolutionsFormTest, LeavingWithChangesNotSavedAsksFirst)
{
    const QString question = QStringLiteral("方案还没有保存，确定要放弃所做的修改吗？");
    // The loaded value does not show as itself, yet cancelling asks nothing, so loading alone does
    // not count as a change.
    saveScheme(QStringLiteral("s1"), [](stSysSolution &s) { s.DiluteF = 0.25; });  // the spin box shows 1
    {
        TfrmSolutions d;
        d.show();
        d.btnCancel->click();  // nothing typed: no question
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(presenter.texts().isEmpty());
    }
    TfrmSolutions d;
    d.show();
    d.edtNCP->setText(QStringLiteral(" S < 0.3"));
    // Escape and closing the window each ask the question, and the queued refusals keep the editor
    // open both times.
    presenter.answer(false);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    presenter.answer(false);
    d.close();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(presenter.texts(), (QStringList{question, question}));

    // Saved, the editor closes without a question; typed again, "取消" drops it when the user agrees.
    fillSavable(d);
    d.btnSaveClick();
    presenter.clear();
    d.btnCancel->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(presenter.texts().isEmpty());
    d.show();
    // After a save, cancelling closes silently. A new change and an agreeing answer close the
    // editor and drop the change, so the stored averaging stays 0.
    d.cbxAvg->setCurrentIndex(1);
    presenter.answer(true);
    d.btnCancel->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(presenter.texts(), QStringList{question});
    stSysSolution saved;
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(saved, QStringLiteral("s1")));
    EXPECT_EQ(saved.AvgClass, 0);
}

TEST_F(SolutionsFormTest, AnotherSchemeTakesThePlaceOfTypedChangesOnlyWhenTheUserLetsIt)
{
    const QString question = QStringLiteral("方案还没有保存，确定要放弃所做的修改吗？");
    saveScheme(QStringLiteral("s1"), [](stSysSolution &s) { s.NCExpression = QStringLiteral("S < 0.1"); });
    saveScheme(QStringLiteral("s2"), [](stSysSolution &s) { s.NCExpression = QStringLiteral("S < 0.2"); });
    TfrmSolutions d;
    d.show();
    ASSERT_EQ(d.chosenName(), QStringLiteral("s1"));
    d.edtNCP->setText(QStringLiteral("S < 0.3"));

    // Kept: the list goes back to the scheme being edited, with what was typed.
    presenter.answer(false);
    d.cbxSolutions->setCurrentIndex(d.cbxSolutions->findText(QStringLiteral("s2")));
    EXPECT_EQ(d.chosenName(), QStringLiteral("s1"));
    EXPECT_EQ(d.edtNCP->text(), QStringLiteral("S < 0.3"));
    presenter.answer(false);
    d.btnNewSolutionClick();  // no name is asked for while the changes stay
    EXPECT_EQ(d.chosenName(), QStringLiteral("s1"));
    EXPECT_EQ(presenter.texts(), (QStringList{question, question}));

    // Let go: the other scheme is shown, and the first stays as it was saved.
    presenter.answer(true);
    d.cbxSolutions->setCurrentIndex(d.cbxSolutions->findText(QStringLiteral("s2")));
    EXPECT_EQ(d.chosenName(), QStringLiteral("s2"));
    EXPECT_EQ(d.edtNCP->text(), QStringLiteral("S < 0.2"));
    stSysSolution first;
    ASSERT_TRUE(stSysSolution::LoadMBYSolution(first, QStringLiteral("s1")));
    EXPECT_EQ(first.NCExpression, QStringLiteral("S < 0.1"));
}

TEST_F(SolutionsFormTest, CreatingDeletingAndReloadingSchemes)
{
    // No scheme: only a new one can be made.
    TfrmSolutions d;
    // With no scheme, save and delete are disabled.
    EXPECT_EQ(d.cbxSolutions->count(), 0);
    EXPECT_FALSE(d.btnSave->isEnabled());
    EXPECT_FALSE(d.btnDeleteSolution->isEnabled());

    TfrmMBYCheck &w = openWindow();
    // Each created scheme signals solutionsChanged, and the main window's load menu follows it.
    QSignalSpy changed(&MBYSchemeNotifier::instance(), &MBYSchemeNotifier::solutionsChanged);
    presenter.answerInput(QStringLiteral("甲"));
    d.btnNewSolutionClick();
    EXPECT_EQ(d.chosenName(), QStringLiteral("甲"));
    EXPECT_TRUE(d.btnSave->isEnabled());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(w.mnuLoadSolution->actions().size(), 1);
    // An existing file of the same name refuses creation and is left untouched. A name with a
    // slash fails to create, and a blank name does nothing, not even a signal.
    writeFile(QStringLiteral("Solutions/甲.ini"), "[Cell]\r\nRowSNum=6\r\n");
    presenter.answerInput(QStringLiteral("甲"));
    d.btnNewSolutionClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("方案已存在"));
    EXPECT_EQ(readFile(QStringLiteral("Solutions/甲.ini")), QByteArray("[Cell]\r\nRowSNum=6\r\n"));
    presenter.answerInput(QStringLiteral("a/b"));
    d.btnNewSolutionClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("创建失败"));
    presenter.answerInput(QStringLiteral(" "));
    d.btnNewSolutionClick();
    EXPECT_EQ(changed.size(), 1);

    // Saving the scheme the test window uses asks to reload it; the window's grid is reset.
    presenter.answerInput(QStringLiteral("乙"));
    d.btnNewSolutionClick();
    // 乙 becomes the scheme in use. A sample assigned to C1 ({2, 0}) shows that the reload resets
    // the grid.
    ASSERT_TRUE(MBYMod::Instance().LoadSolution(QStringLiteral("乙")));
    w.ToolButton1Click();
    sample entry;
    entry.SampleNo = QStringLiteral("1");
    w.session().AssignSample({2, 0}, entry);
    fillSavable(d);
    d.edtNull->setText(QStringLiteral("A1"));
    // The agreeing answer lets the saved scheme reload: A1 becomes the blank and C1's sample is
    // cleared.
    presenter.answer(true);
    d.btnSaveClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("方案载入成功"));
    EXPECT_EQ(MBYMod::Instance().Solution.ABSList, QStringLiteral("A1"));
    EXPECT_EQ(cell(w, "A1").Type, TGridCell::Blank);
    EXPECT_EQ(cell(w, "C1").Type, TGridCell::Free);

    // Deleting asks only for the model's scheme.
    d.cbxSolutions->setCurrentText(QStringLiteral("甲"));
    ASSERT_EQ(d.chosenName(), QStringLiteral("甲"));
    presenter.clear();
    d.btnDeleteSolutionClick();
    EXPECT_TRUE(presenter.texts().isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Solutions/甲.ini"))));
    EXPECT_EQ(d.chosenName(), QStringLiteral("乙"));
    EXPECT_EQ(w.mnuLoadSolution->actions().size(), 1);
    presenter.answer(false);
    d.btnDeleteSolutionClick();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("此方案当前正在使用，删除后请载入其它方案，确定要删除吗"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Solutions/乙.ini"))));
}

TEST_F(SolutionsFormTest, TheLayoutEditorDrawsTheModelsScheme)
{
    // The layout editor draws the scheme in use, loaded as "model", not the scheme chosen in the
    // editor.
    loadScheme(QStringLiteral("model"), [](stSysSolution &s) {
        s.ConCheck = 1;
        s.ConList = QStringLiteral("A1:4");
        s.NCList = QStringLiteral("B2");
        s.StdList = QStringLiteral("0:C3");
    });
    saveScheme(QStringLiteral("edited"), [](stSysSolution &s) { s.NCList = QStringLiteral("H12"); });
    TfrmSolutions d;
    d.cbxSolutions->setCurrentText(QStringLiteral("edited"));
    QString listShown;
    whenShown<TfrmMBYLayout>([&](TfrmMBYLayout &layout) {
        listShown = layout.edtCellList->text();
        MBYPlateCells &cells = layout.cells();
        // Grid cells are {row, column} with a header row and two leading columns, so grid (1, 1)
        // is row A's concentration cell and grid (4, 5) is well {3, 3}.
        EXPECT_EQ(cells.text(0, 1), QStringLiteral("浓度"));
        EXPECT_EQ(cells.text(1, 1), QStringLiteral("1:4"));
        EXPECT_EQ(cells.well({1, 1})->Label, QStringLiteral("阴性"));
        EXPECT_EQ(cells.well({7, 11})->Type, TGridCell::Sample);  // not the edited scheme's control
        // The standards list "0:C3" puts no standard on C3, which stays a sample.
        EXPECT_EQ(cells.well({2, 2})->Type, TGridCell::Sample);   // no standards
        layout.CellMouseUp(4, 5);
        EXPECT_EQ(cells.well({3, 3})->Type, TGridCell::Concentration);
        // Type 1 makes clicks mark samples. Clear empties the list and turns marked wells back
        // into samples.
        layout.cbxType->setCurrentIndex(1);
        layout.CellMouseUp(4, 6);
        EXPECT_EQ(cells.well({3, 4})->Type, TGridCell::Sample);
        layout.btnClearClick();
        EXPECT_EQ(layout.edtCellList->text(), QString());
        EXPECT_EQ(cells.well({3, 3})->Type, TGridCell::Sample);
        layout.btnOK->click();
    });
    d.edtNCCell->setText(QStringLiteral("B2"));
    // Double-clicking the field opens the layout editor on the field's list; after OK the field
    // keeps its own text.
    QTest::mouseDClick(d.edtNCCell, Qt::LeftButton);
    EXPECT_EQ(listShown, QStringLiteral("B2"));
    EXPECT_EQ(d.edtNCCell->text(), QStringLiteral("B2"));  // the returned list stays unused
}
