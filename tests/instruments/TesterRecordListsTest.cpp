// The two tester record lists: the GDYN-308S records with their channel and save, and the SF-510 temporary
// results that go to the other-method entry. Models through data/setData, windows offscreen with the entries
// replaced by recorders in the window registry.
#include "foundation/shell/MainInstrument.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/TesterRecordLists.h"
#include "instruments/forms/GDYNLoadData.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "instruments/forms/TempCheckData.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QDateTime ListMoment(QDate(2011, 3, 5), QTime(9, 7));

// The list window's instrument: records the download request, or refuses it.
class GdynListInstrument : public SettingsInstrument
{
public:
    void ReadGDYN308SRecords() override
    {
        if (refuse)
            SettingsInstrument::ReadGDYN308SRecords();
        ++downloads;
    }
    bool refuse = false;
    int downloads = 0;
};

}  // namespace

TEST(TesterRecordLists, GdynRecordTextsBecomeRows)
{
    GdynLoadData model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    const QStringList texts = {"3,0.25,2011-3-5 9:7:0", "x,1,2011-3-5 9:7:0", "4,NAN,2011-3-5 9:7:0",
                               "5,INF,2011-3-5 9:7:0",  "6,1,2011-13-5 9:7:0", "7,1",
                               "",                      "8,-0.5,2012-12-31 23:59:0", "9,1,2011-3-5 9:7:0"};
    EXPECT_EQ(model.AddRecords(texts, 8), 6);  // the ninth is beyond the count
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, GdynLoadData::Index)), 3);
    EXPECT_EQ(model.data(model.index(0, GdynLoadData::Result), Qt::EditRole), 0.25);
    EXPECT_EQ(model.data(model.index(0, GdynLoadData::CheckDate), Qt::EditRole), ListMoment);
    EXPECT_EQ(model.data(model.index(0, GdynLoadData::Channel)), "");
    EXPECT_EQ(model.data(model.index(1, GdynLoadData::CheckDate)), "2012-12-31 23:59:00");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal), "浓度值");

    // The channel picks 1 to 8 or nothing; only with one does the row go to the entry, as provider kind 0.
    EXPECT_FALSE(model.EntryArgs(0));
    for (const char *refused : {"0", "9", "12", "a"})
        EXPECT_FALSE(model.setData(model.index(0, GdynLoadData::Channel), refused)) << refused;
    EXPECT_FALSE(model.setData(model.index(0, GdynLoadData::Result), "5"));
    EXPECT_TRUE(model.setData(model.index(0, GdynLoadData::Channel), "5"));
    EXPECT_EQ(model.EntryArgs(0), (QVariantList{5, 0, 0.25, ListMoment}));
    EXPECT_TRUE(model.setData(model.index(0, GdynLoadData::Channel), ""));
    EXPECT_FALSE(model.EntryArgs(0));
}

TEST(TesterRecordLists, TemporaryResultsKeepTheirTextsInEntryOrder)
{
    TempCheckData model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.Append("白菜", "2026-12-14 08:30:00", "S1", "农药残留", "12.5", "%", "50", "合格");
    model.Append("菠菜", "not a date", "S2", "甲醛", "1", "mg/kg", "2", "不合格");
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.Text(0, TempCheckData::CheckTime), "2026-12-14");
    EXPECT_EQ(model.Text(1, TempCheckData::CheckTime), "");
    EXPECT_EQ(model.data(model.index(0, TempCheckData::SampleNo)), "S1");
    EXPECT_EQ(model.headerData(TempCheckData::CheckVerdict, Qt::Horizontal), "检测结论");
    EXPECT_EQ(model.EntryArgs(1), (QVariantList{"菠菜", "", "S2", "甲醛", "1", "mg/kg", "2", "不合格"}));
    EXPECT_TRUE(model.Remove(0));
    EXPECT_FALSE(model.Remove(5));
    EXPECT_EQ(model.Text(0, TempCheckData::SampleNo), "S2");
}

class TesterRecordListWindows : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        RegisterInstrumentWindows(WindowRegistry::instance());
        MainInstrument::attach(&instrument);
        WindowRegistry::instance().registerShow(WindowKind::InstrumentResult, [this](QObject *, const QVariantList &a) {
            entries << a;
            return QVariant(true);
        });
        WindowRegistry::instance().registerShow(WindowKind::CheckOthersResultPrefilled,
                                                [this](QObject *, const QVariantList &a) {
                                                    entries << a;
                                                    return QVariant(saveAnswers.isEmpty() ? false : saveAnswers.takeFirst());
                                                });
    }
    void TearDown() override
    {
        delete TFrmTempCheckData::Instance();
        MainInstrument::attach(nullptr);
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    GdynListInstrument instrument;
    QList<QVariantList> entries;
    QList<bool> saveAnswers;
};

TEST_F(TesterRecordListWindows, GdynListLoadsShowsAndSavesWithAChannel)
{
    TfrmGDYNLoadData w;
    EXPECT_EQ(WindowRegistry::instance().window(WindowKind::GDYNLoadData), &w);
    w.AddLoadedRecords({"1,0.5,2011-3-5 9:7:0"}, 1);
    w.actLoad->trigger();  // empties the list and asks for the download; the bar runs
    EXPECT_EQ(instrument.downloads, 1);
    EXPECT_EQ(w.cdsLoadData.rowCount(), 0);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 50);
    w.ProgressBar1->setValue(w.ProgressBar1->maximum() - 1);
    w.Timer1Timer();
    EXPECT_EQ(w.ProgressBar1->value(), w.ProgressBar1->maximum());
    w.Timer1Timer();
    EXPECT_EQ(w.ProgressBar1->value(), 0);

    // Records stop the bar at its end, also when one of them does not read.
    RecordReceiver *receiver = WindowRegistry::instance().window<RecordReceiver>(WindowKind::GDYNLoadData);
    ASSERT_EQ(receiver, static_cast<RecordReceiver *>(&w));  // as the main window finds it
    receiver->AddLoadedRecords({"3,0.25,2011-3-5 9:7:0", "bad", "4,1.5,2011-3-6 10:0:0"}, 3);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.ProgressBar1->value(), w.ProgressBar1->maximum());
    ASSERT_EQ(w.cdsLoadData.rowCount(), 2);

    // "保存" without a channel does nothing; with one it opens the entry, and the row stays.
    QWidget *cell = w.cxGrid1->indexWidget(w.cdsLoadData.index(0, GdynLoadData::Channel));
    ASSERT_NE(cell, nullptr);
    auto *save = cell->findChild<QToolButton *>("btnSave");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), "保存");
    save->click();
    EXPECT_TRUE(entries.isEmpty());
    w.channelPicker(0)->setCurrentText("4");
    save->click();
    EXPECT_EQ(entries, QList<QVariantList>{QVariantList({4, 0, 0.25, ListMoment})});
    EXPECT_EQ(w.cdsLoadData.rowCount(), 2);

    // A refused download: a warning, and the bar does not run.
    instrument.refuse = true;
    w.actLoad->trigger();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_TRUE(presenter.texts().contains("仪器连接失败，请确定仪器连接是否正常"));
}

TEST_F(TesterRecordListWindows, TemporaryResultsWindowIsMadeOnceAndKeepsUnsavedRows)
{
    WindowRegistry &registry = WindowRegistry::instance();
    const QVariantList first = {"白菜", "2026-12-14 08:30:00", "S1", "农药残留", "12.5", "%", "50", "合格"};
    const QVariantList second = {"菠菜", "2026-12-14 08:31:00", "S2", "甲醛", "1", "mg/kg", "2", "不合格"};
    registry.show(WindowKind::TempCheckData, nullptr, first);
    TFrmTempCheckData *w = TFrmTempCheckData::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "临时检测数据");
    registry.show(WindowKind::TempCheckData, nullptr, second);
    EXPECT_EQ(TFrmTempCheckData::Instance(), w);
    ASSERT_EQ(w->cdsTemp.rowCount(), 2);
    EXPECT_FALSE(w->IsQueryPanelShown());
    for (QToolButton *b : {w->tbAdd, w->tbEdit, w->tbSend, w->tbPrint, w->tbPrintAll})
        EXPECT_FALSE(w->IsToolButtonVisible(b)) << b->objectName().toStdString();
    for (QToolButton *b : {w->tbDelete, w->tbSaveto, w->tbImport, w->tbExit})
        EXPECT_TRUE(w->IsToolButtonVisible(b)) << b->objectName().toStdString();
    EXPECT_EQ(w->tbSaveto->text(), "保存");

    // A cancelled entry keeps the row; a saved one takes it away (a double click is "保存" too).
    w->setCurrentRow(1);
    saveAnswers = {false};
    w->tbSaveto->click();
    EXPECT_EQ(w->cdsTemp.rowCount(), 2);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0], (QVariantList{"菠菜", "2026-12-14", "S2", "甲醛", "1", "mg/kg", "2", "不合格"}));
    w->setCurrentRow(1);
    saveAnswers = {true};
    emit w->cxGrid1->doubleClicked(w->cdsTemp.index(1, 0));
    ASSERT_EQ(w->cdsTemp.rowCount(), 1);
    EXPECT_EQ(w->cdsTemp.Text(0, TempCheckData::SampleNo), "S1");
    // Delete asks nothing.
    w->setCurrentRow(0);
    w->tbDelete->click();
    EXPECT_EQ(w->cdsTemp.rowCount(), 0);
    w->tbSaveto->click();  // nothing left: no entry
    EXPECT_EQ(entries.size(), 2);
}
