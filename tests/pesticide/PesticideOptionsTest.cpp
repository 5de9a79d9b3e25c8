// The pesticide options, the analysis-time dialog and the calibration form.
#include "foundation/settings/MyReg.h"
#include "foundation/data/PublicDM.h"
#include "foundation/widgets/VerticalGrid.h"
#include "pesticide/PesticideMeasureStore.h"
#include "pesticide/PesticideSettings.h"
#include "pesticide/forms/CheckPesticideOptions.h"
#include "pesticide/forms/PesticideMeasure.h"
#include "pesticide/forms/SetCheckTimer.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <climits>

namespace {
QString option(const QString &key)
{
    return MyReg::ReadString(PesticideSettings::Section(), key, false, QStringLiteral("<none>"));
}
// Writes into the same section that option() reads, so a test can seed a stored value before a
// dialog or reader loads it.
void setOption(const QString &key, const QString &value)
{
    MyReg::WriteString(PesticideSettings::Section(), key, false, value);
}
QString reagent(const QString &key)
{
    return MyReg::ReadIniString(QStringLiteral("ReagentOption"), key, QStringLiteral("Reagent.ini"), QStringLiteral("<none>"));
}
}  // namespace

class PesticideOptionsTest : public ProgramFolderTest
{
};

// A plain TEST with no program folder, because parsing looks only at the text. Surrounding spaces
// are accepted, and whole numbers above 20 pass even though the timer dialog's arrows stop at 20.
// Empty, zero, decimal, negative and letter-trailed texts all give a false result.
TEST(AnalysisTime, AnyWholeNumberOfMinutesFromOne)
{
    EXPECT_EQ(PesticideSettings::ParseAnalysisMinutes(QStringLiteral(" 5 ")), 5);
    EXPECT_EQ(PesticideSettings::ParseAnalysisMinutes(QStringLiteral("20")), 20);
    EXPECT_EQ(PesticideSettings::ParseAnalysisMinutes(QStringLiteral("30")), 30);
    // A time too long for a timer's milliseconds is the longest it holds.
    EXPECT_EQ(PesticideSettings::ParseAnalysisMinutes(QStringLiteral("99999999")),
              PesticideSettings::LongestAnalysisMinutes);
    // Both sides are widened to qint64 so the check cannot itself overflow while it proves that
    // the clamped minutes, times 60000 ms, still fit an int.
    EXPECT_LE(qint64(PesticideSettings::LongestAnalysisMinutes) * 60000, qint64(INT_MAX));
    // Each bad text is streamed into the failure message so a failing case names itself.
    for (const char *bad : {"", "0", "2.5", "abc", "-3", "3a"})
        EXPECT_FALSE(PesticideSettings::ParseAnalysisMinutes(QString::fromUtf8(bad))) << bad;
}

// With nothing stored the reader gives 3 minutes, 3 × 60000 = 180000 ms. "2.5" is not a whole
// minute, so it also reads as 3; 30 gives 1800000 and 7 gives 420000.
TEST_F(PesticideOptionsTest, AStoredTimeThatIsNoWholeMinuteReadsAsThree)
{
    EXPECT_EQ(PesticideSettings::ReadAnalysisTimeMs(), 180000);
    setOption(PesticideSettings::AnalysisTimeKey(), QStringLiteral("2.5"));
    EXPECT_EQ(PesticideSettings::ReadAnalysisMinutes(), 3);
    setOption(PesticideSettings::AnalysisTimeKey(), QStringLiteral("30"));
    EXPECT_EQ(PesticideSettings::ReadAnalysisTimeMs(), 1800000);
    setOption(PesticideSettings::AnalysisTimeKey(), QStringLiteral("7"));
    EXPECT_EQ(PesticideSettings::ReadAnalysisTimeMs(), 420000);
    // The key is a Chinese text in a GBK file.
    EXPECT_TRUE(readFile(QStringLiteral("SysSetup.ini")).contains(QByteArray("\xBC\xEC\xB2\xE2\xCA\xB1\xBC\xE4=7")));
}

TEST_F(PesticideOptionsTest, ReagentsOfTheListAndTheChosenFactor)
{
    // The list must be written before the dialog is built, because lbReagent is already filled at
    // construction, as the next line checks without any further call.
    MyReg::WriteIniString(QStringLiteral("ReagentOption"), QStringLiteral("ReagentList"), QStringLiteral("Reagent.ini"),
                          QStringLiteral("甲=1.2;乙=0.9"));
    TfrmCheckPesticideOptions dialog;
    // Three rows: the built-in TAVO试剂 at row 0, then 甲 and 乙 from the list in their written order.
    ASSERT_EQ(dialog.lbReagent->count(), 3);
    EXPECT_EQ(dialog.lbReagent->item(0)->text(), QStringLiteral("TAVO试剂"));
    EXPECT_EQ(dialog.lbReagent->item(2)->text(), QStringLiteral("乙"));
    // 乙 carries "1" under Qt::UserRole, which matches its zero-based position in the "甲=1.2;乙=0.9"
    // list.
    EXPECT_EQ(dialog.lbReagent->item(2)->data(Qt::UserRole).toString(), QStringLiteral("1"));
    dialog.lbReagent->setCurrentRow(2);
    // Saving row 2 stores both the row index and the factor after the "=" (0.9). ReadReagentFactor
    // then returns that same 0.9.
    dialog.btnOKClick();
    EXPECT_EQ(reagent(QStringLiteral("ReagentIndex")), QStringLiteral("2"));
    EXPECT_EQ(reagent(QStringLiteral("ReagentA")), QStringLiteral("0.9"));
    EXPECT_DOUBLE_EQ(PesticideSettings::ReadReagentFactor(), 0.9);

    // A second dialog opens on the saved row. Choosing the built-in reagent stores a factor of
    // "1".
    TfrmCheckPesticideOptions again;
    EXPECT_EQ(again.lbReagent->currentRow(), 2);
    again.lbReagent->setCurrentRow(0);
    again.btnOKClick();
    EXPECT_EQ(reagent(QStringLiteral("ReagentA")), QStringLiteral("1"));
}

TEST_F(PesticideOptionsTest, StandardsAndEnvironment)
{
    // Index 5 names no standard, so the dialog falls back to the national radio button with its
    // rate of 50 and ignores the stored 45.
    setOption(QStringLiteral("RateIndex"), QStringLiteral("5"));
    setOption(QStringLiteral("RateNow"), QStringLiteral("45"));
    {
        TfrmCheckPesticideOptions dialog;
        EXPECT_TRUE(dialog.rbNational->isChecked());
        EXPECT_EQ(dialog.edNational->text(), QStringLiteral("50"));
        EXPECT_EQ(dialog.seIndustry->value(), 50);
        EXPECT_EQ(dialog.seLocal->value(), 70);
        EXPECT_EQ(dialog.seTemperature->value(), 25);
        EXPECT_EQ(dialog.seCheckTime->value(), 3);
        // OK writes the national index 0, its rate 50 as RateNow, and the temperature and time
        // defaults. It also writes the base unit 公斤 into the system settings.
        dialog.btnOKClick();
    }
    EXPECT_EQ(option(QStringLiteral("RateIndex")), QStringLiteral("0"));
    EXPECT_EQ(option(QStringLiteral("RateNow")), QStringLiteral("50"));
    EXPECT_EQ(option(QStringLiteral("Temperature")), QStringLiteral("25"));
    EXPECT_EQ(option(PesticideSettings::AnalysisTimeKey()), QStringLiteral("3"));
    EXPECT_EQ(MyReg::ReadSystemString(QStringLiteral("BaseNumUnit"), QString()), QStringLiteral("公斤"));

    // Index 2 checks the local standard and puts RateNow 65 into its spin box, while the industry
    // spin box keeps 50.
    setOption(QStringLiteral("RateIndex"), QStringLiteral("2"));
    setOption(QStringLiteral("RateNow"), QStringLiteral("65"));
    TfrmCheckPesticideOptions dialog;
    EXPECT_TRUE(dialog.rbLocal->isChecked());
    EXPECT_EQ(dialog.seLocal->value(), 65);
    EXPECT_EQ(dialog.seIndustry->value(), 50);
    dialog.rbIndustry->setChecked(true);
    dialog.seIndustry->setValue(40);
    dialog.seHumidity->setValue(55);
    // RateNow always follows the checked standard: switching to industry with 40 saves index 1 and
    // rate 40, alongside the humidity.
    dialog.btnOKClick();
    EXPECT_EQ(option(QStringLiteral("RateIndex")), QStringLiteral("1"));
    EXPECT_EQ(option(QStringLiteral("RateNow")), QStringLiteral("40"));
    EXPECT_EQ(option(QStringLiteral("Humidity")), QStringLiteral("55"));
}

// Stores 30 minutes, above the arrows' 20-minute ceiling, and checks that both the options dialog
// and the timer dialog show it and write it back unchanged.
TEST_F(PesticideOptionsTest, BothDialogsShowAndKeepATimeAboveTwentyMinutes)
{
    setOption(PesticideSettings::AnalysisTimeKey(), QStringLiteral("30"));
    {
        TfrmCheckPesticideOptions dialog;
        EXPECT_EQ(dialog.seCheckTime->value(), 30);
        dialog.btnOKClick();
    }
    EXPECT_EQ(option(PesticideSettings::AnalysisTimeKey()), QStringLiteral("30"));

    TFrmSetCheckTimer dialog;
    EXPECT_EQ(dialog.edtTime->value(), 30);
    EXPECT_TRUE(dialog.btnSetClick());
    EXPECT_EQ(option(PesticideSettings::AnalysisTimeKey()), QStringLiteral("30"));
    // The arrows stop at 20 and 1; typing goes beyond.
    dialog.edtTime->stepUp();
    // Stepping up from 30 stays at 30, and one step down lands on 20 rather than 29: arrow steps
    // are clamped to the 1–20 range.
    EXPECT_EQ(dialog.edtTime->value(), 30);
    dialog.edtTime->stepDown();
    EXPECT_EQ(dialog.edtTime->value(), 20);
    dialog.edtTime->stepUp();
    EXPECT_EQ(dialog.edtTime->value(), 20);
    dialog.edtTime->setValue(1);
    dialog.edtTime->stepDown();
    EXPECT_EQ(dialog.edtTime->value(), 1);
    // Text typed into the spin box's inner line edit is not bound by the arrow range, so 45 is
    // stored.
    QLineEdit *edit = dialog.edtTime->findChild<QLineEdit *>();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("45"));
    EXPECT_TRUE(dialog.btnSetClick());
    EXPECT_EQ(option(PesticideSettings::AnalysisTimeKey()), QStringLiteral("45"));
}

TEST_F(PesticideOptionsTest, TimeDialogTakesOnlyWholeMinutes)
{
    TFrmSetCheckTimer dialog;
    // With no stored time the dialog opens on the 3-minute default.
    EXPECT_EQ(dialog.edtTime->value(), 3);
    QLineEdit *edit = dialog.edtTime->findChild<QLineEdit *>();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ab.c"));
    EXPECT_EQ(dialog.edtTime->text(), QString());  // letters and "." do not enter
    EXPECT_FALSE(dialog.btnSetClick());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请输入设定的时间"));
    EXPECT_EQ(option(PesticideSettings::AnalysisTimeKey()), QStringLiteral("<none>"));

    // The line edit is still empty after the refused input, so typing "12" gives exactly 12.
    QTest::keyClicks(edit, QStringLiteral("12"));
    EXPECT_TRUE(dialog.btnSetClick());
    EXPECT_EQ(option(PesticideSettings::AnalysisTimeKey()), QStringLiteral("12"));
}

class PesticideMeasureTest : public ProgramFolderTest
{
protected:
    // Row count of the calibration table, used to show that an overwrite adds no row.
    int rows() { return db().Scalar(QStringLiteral("SELECT COUNT(*) FROM T_PesticideMeasure")).toInt(); }
};

TEST_F(PesticideMeasureTest, ACalibrationRunStoresANewRowWithItsRate)
{
    db();
    // The measured rate 45.678 is shown with two decimals as 45.68, and that rounded value is what
    // Find returns after the save.
    TFrmPesticideMeasure form(QString(), 45.678);
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.rowMeasureRate->value().toDouble(), 45.68);
    // No name: refused, the form stays.
    EXPECT_FALSE(form.btnSaveClick());
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请设置标定农药名称！"));
    form.rowPesticideName->setValue(QStringLiteral("敌敌畏"));
    form.rowDensity->setValue(0.5);
    form.rowMeasureTemperature->setValue(24);
    EXPECT_TRUE(form.btnSaveClick());
    EXPECT_EQ(rows(), 1);
    PesticideMeasureRow row;
    ASSERT_EQ(PesticideMeasureStore::Find(QStringLiteral("敌敌畏"), row), PesticideMeasureStore::Lookup::Found);
    EXPECT_DOUBLE_EQ(row.rate.toDouble(), 45.68);
    EXPECT_DOUBLE_EQ(row.density.toDouble(), 0.5);

    // Density and temperature are remembered for the next calibration.
    TFrmPesticideMeasure next(QString(), 50);
    // A fresh form, given no name, loads the density and temperature of the last save.
    ASSERT_TRUE(next.Load());
    EXPECT_DOUBLE_EQ(next.rowDensity->value().toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(next.rowMeasureTemperature->value().toDouble(), 24);
}

TEST_F(PesticideMeasureTest, ANameAlreadyCalibratedIsOverwrittenAfterConfirmation)
{
    db();
    PesticideMeasureRow old;
    old.name = QStringLiteral("乐果");
    old.rate = 40.0;
    old.stdValue = 1.0;
    // Seeds a calibration for 乐果 with rate 40 and standard value 1, which the form's save then
    // meets as an existing name.
    ASSERT_TRUE(PesticideMeasureStore::Insert(old));

    TFrmPesticideMeasure form(QString(), 55);
    ASSERT_TRUE(form.Load());
    form.rowPesticideName->setValue(QStringLiteral("乐果"));
    form.rowStdValue->setValue(2.0);
    // The presenter's answer is the reply to the overwrite question: false cancels, and
    // btnSaveClick returns false with nothing written.
    presenter.answer(false);  // Cancel: nothing stored, the form stays
    EXPECT_FALSE(form.btnSaveClick());
    presenter.answer(true);
    EXPECT_FALSE(form.btnSaveClick());  // overwritten; the form shows that row and stays open
    EXPECT_TRUE(form.btnSaveClick());   // the next save closes it
    // The overwrite replaced the seeded row: the rate comes from the form's constructor (55) and
    // the standard value from the edit (2.0).
    EXPECT_EQ(rows(), 1);
    PesticideMeasureRow row;
    ASSERT_EQ(PesticideMeasureStore::Find(QStringLiteral("乐果"), row), PesticideMeasureStore::Lookup::Found);
    EXPECT_DOUBLE_EQ(row.rate.toDouble(), 55);
    EXPECT_DOUBLE_EQ(row.stdValue.toDouble(), 2.0);
}

TEST_F(PesticideMeasureTest, NamesAreMatchedExactlyNotAsPatterns)
{
    db();
    PesticideMeasureRow old;
    old.name = QStringLiteral("甲拌磷");
    ASSERT_TRUE(PesticideMeasureStore::Insert(old));
    PesticideMeasureRow row;
    // "甲%" is not found although a LIKE pattern would match 甲拌磷, so names are compared literally.
    EXPECT_EQ(PesticideMeasureStore::Find(QStringLiteral("甲%"), row), PesticideMeasureStore::Lookup::Missing);
    EXPECT_EQ(PesticideMeasureStore::Find(QStringLiteral("甲拌磷"), row), PesticideMeasureStore::Lookup::Found);

    // Opening an existing name and loading it leaves the form unmodified, so the save asks nothing
    // and returns true.
    TFrmPesticideMeasure form(QStringLiteral("甲拌磷"), 0);
    ASSERT_TRUE(form.Load());
    EXPECT_FALSE(form.modified());
    EXPECT_TRUE(form.btnSaveClick());  // nothing changed: closes without a question
}
