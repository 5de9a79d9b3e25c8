// The record-file import windows through their registered routines, each once end to end on a fixture file, with
// the scripted presenter answering the open dialogs.
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/forms/RecordFileImportForms.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "tests/instruments/RecordFileFixtures.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace RecordFileFixtures;

// Fixture with a program folder and database, a fixed clock, the program's real windows, and the
// ncy and tm folders the fixture files go in.
class RecordFileFormsTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // Fixed at 14 Dec 2026 so the day-file dialog's date pickers have a known default.
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
        RegisterInstrumentWindows(WindowRegistry::instance());
        QDir().mkpath(path("ncy"));
        QDir().mkpath(path("tm"));
    }
    void TearDown() override
    {
        // Cleared so the AutoSaveHistory handler, which captures a local by reference, does not
        // outlive its test.
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    // Runs the kind's routine with `act` done on its open dialog, which is then closed.
    template <typename Dialog>
    void run(const QString &kind, std::function<void(Dialog &)> act)
    {
        bool acted = false;
        // Runs once the dialog's modal loop is running inside show; reject then closes it so show
        // returns.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            acted = true;
            dialog->reject();
        });
        WindowRegistry::instance().show(kind);
        // Fails the test if no dialog of the given type ever appeared.
        EXPECT_TRUE(acted);
    }
    QString count(const QString &table)
    {
        // Scalar returns text, so counts are compared as strings like "2".
        return dmPublic->Scalar("select count(*) from " + table);
    }
};

TEST_F(RecordFileFormsTest, GdyImportReportsItsRecordsAndADamagedFile)
{
    writeFile("a.gdy", gdyFile("白菜", {{0, "0.5mg/kg", 492000}, {4, "阴性", 492001}}));
    // Cutting one byte off the end makes b.gdy damaged; only a.gdy's two items reach
    // T_FoodCheckItem.
    writeFile("b.gdy", gdyFile("白菜", {{0, "1", 1}}).chopped(1));
    presenter.answerFile(path("a.gdy"));
    presenter.answerFile(path("b.gdy"));
    run<TfrmImportCheckResultGDYQ501MA2>(WindowKind::ImportGDYQ501MA2, [](TfrmImportCheckResultGDYQ501MA2 &d) {
        EXPECT_EQ(d.windowTitle(), "导入GDYQ-501MA2数据");
        EXPECT_EQ(d.Label2->text(), "准备导入");
        d.BitBtn1->click();
        // The first click imports a.gdy and shows its two of two items; the second click reads
        // b.gdy.
        EXPECT_EQ(d.Label2->text(), "2/2");
        d.BitBtn1->click();
    });
    EXPECT_EQ(presenter.texts(),
              (QStringList{"成功导入数据,包含 2 项检测数据!", "数据导入异常,可能文件已经损坏!"}));
    EXPECT_EQ(count("T_FoodCheckItem"), "2");
    EXPECT_EQ(presenter.fileRequests.first().filter, "GDY(*.gdy)|*.gdy");
}

TEST_F(RecordFileFormsTest, NcyImportReadsTheCountFileFirst)
{
    NcyFields good;
    NcyFields refused;
    refused.result = "--";
    writeFile("ncy/data.dat", ncyRecord(good) + ncyRecord(refused));
    // Three queued file answers, one per click below.
    presenter.answerFile(path("ncy/data.dat"));  // no count file yet: nothing happens
    presenter.answerFile(path("ncy/data.dat"));
    presenter.answerFile(path("ncy/data.dat"));
    run<TFrmImportCheckResultWQSR>(WindowKind::ImportWQSR, [this](TFrmImportCheckResultWQSR &d) {
        EXPECT_EQ(d.windowTitle(), "NCY-01/PCC型检测数据导入");
        EXPECT_TRUE(d.Memo1->isHidden());
        d.btnImport->click();
        EXPECT_TRUE(presenter.texts().isEmpty());
        // A count of 3 for a file of two records is refused, with the "数据文件不正确" message and no
        // rows.
        writeFile("ncy/UserInfoCount.cnt", "NCY,3,x");  // more records than the file holds
        d.btnImport->click();
        EXPECT_EQ(count("T_VRESULT"), "0");
        writeFile("ncy/UserInfoCount.cnt", "NCY,2,x");
        d.btnImport->click();
        // With a count of 2 the record whose result is "--" is refused: one log line, one of two
        // imported.
        EXPECT_EQ(d.Memo1->toPlainText().count('\n'), 1);
        EXPECT_EQ(d.lblProgress->text(), "导入数据完成(1/2)");
    });
    EXPECT_EQ(presenter.texts(), (QStringList{"数据文件不正确或数据为空！",
                                              "导入NCY-01/PCC型检测数据成功！\r\n有1条数据未能导入，详见日志。"}));
    EXPECT_EQ(count("T_VRESULT"), "1");
}

TEST_F(RecordFileFormsTest, NcyImportReadsRecordsUpToTheCountWhateverFollowsThem)
{
    NcyFields first;
    NcyFields second;
    second.card = "22222222";
    NcyFields third;
    third.card = "33333333";
    // A file of three records and a count of two, then one record with half a record after it and a count of one.
    writeFile("ncy/data.dat", ncyRecord(first) + ncyRecord(second) + ncyRecord(third));
    writeFile("ncy/UserInfoCount.cnt", "NCY,2,x");
    // tail.dat holds one whole record and half of another; a count of 1 reads only the whole one.
    writeFile("ncy/tail.dat", ncyRecord(third) + ncyRecord(first).left(NcyDatFile::RecordSize / 2));
    presenter.answerFile(path("ncy/data.dat"));
    presenter.answerFile(path("ncy/tail.dat"));
    run<TFrmImportCheckResultWQSR>(WindowKind::ImportWQSR, [this](TFrmImportCheckResultWQSR &d) {
        d.btnImport->click();
        EXPECT_EQ(d.lblProgress->text(), "导入数据完成(2/2)");
        writeFile("ncy/UserInfoCount.cnt", "NCY,1,x");
        d.btnImport->click();
        EXPECT_EQ(d.lblProgress->text(), "导入数据完成(1/1)");
    });
    EXPECT_EQ(presenter.texts(), (QStringList{"导入NCY-01/PCC型检测数据成功！", "导入NCY-01/PCC型检测数据成功！"}));
    // Each card is stored once; the third record of data.dat, beyond its count of 2, is not
    // imported from it.
    EXPECT_EQ(dmPublic->Scalar("select group_concat(SampleNo, ',') from (select SampleNo from T_VRESULT "
                               "order by SampleNo)"),
              "12345678,22222222,33333333");
}

TEST_F(RecordFileFormsTest, DayFilesAreListedThenImportedIntoTheAutoSavedResults)
{
    QStringList shown;
    // Records the first argument the import passes when it shows the auto-save history.
    WindowRegistry::instance().registerShow(WindowKind::AutoSaveHistory, [&](QObject *, const QVariantList &a) {
        shown << a.value(0).toString();
        return QVariant();
    });
    writeFile("tm/20261213.txt", dayLine("35.2", "2026", "08:30:15", "C3 ") + "\r\n");
    writeFile("tm/20261214.txt", dayLine("12.0", "2026", "08:31:00", "A1 ") + "\r\n");
    writeFile("tm/20261215.txt", dayLine("13.0", "2026", "08:31:00", "A1 ") + "\r\n");
    // Two queued file answers for the file requests made in the dialog.
    presenter.answerFile(path("tm/20261214.txt"));
    presenter.answerFile(path("tm/20261214.txt"));
    run<TfrmLoadTMFileData>(WindowKind::LoadTMFileData, [](TfrmLoadTMFileData &d) {
        EXPECT_EQ(d.dtpBegin->date(), QDate(2026, 12, 14));
        EXPECT_EQ(d.dtpEnd->date(), QDate(2026, 12, 14));
        d.dtpBegin->setDate(QDate(2026, 12, 1));
        d.dtpEnd->setDate(QDate(2026, 12, 5));
        d.btnQuery->click();
        // No files fall in 1–5 Dec, which raises the "仪器内没有" message.
        EXPECT_EQ(d.lbxDataFile->count(), 0);
        d.dtpEnd->setDate(QDate(2026, 12, 14));
        d.btnQuery->click();
        // 1–14 Dec lists the files for 13 and 14 Dec; 15 Dec is outside.
        EXPECT_EQ(d.lbxDataFile->count(), 2);
        d.btnImport->click();
    });
    EXPECT_EQ(presenter.texts(), (QStringList{"仪器内没有指定时间段的数据", "数据导入完毕"}));
    EXPECT_EQ(count("T_AUTOSAVE_VRESULT"), "2");
    // The history window is shown once, with "0" as its argument.
    EXPECT_EQ(shown, QStringList{"0"});
}
