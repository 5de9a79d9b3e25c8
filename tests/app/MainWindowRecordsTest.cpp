// The main window's stored records and its import entries: ANC datagrams over loopback UDP become food-check
// records, Optizen readings are stored only while the other-methods query is open, the query is reopened once per
// burst, and the import menu's entries open the import window of an instrument's file.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/RegisterWindows.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/InstrumentReceivers.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "instruments/DATAChecker.h"
#include "instruments/forms/LoadOData.h"
#include "instruments/forms/RecordFileImportForms.h"
#include "instruments/links/UdpLink.h"
#include "platform/XlsxWriter.h"
#include "tests/app/FakeComponent.h"
#include "tests/instruments/RecordFileFixtures.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/PtyPeer.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QUdpSocket>
#include <stdexcept>

// The other-methods query as the main window sees it: the item and unit of its Optizen panel, and the selection it
// reopens on.
class RecordsQueryWindow : public QWidget, public OptizenReceiver, public ReopenableQuery
{
    Q_OBJECT
public:
    // Only the refresh is recorded: each call appends its select and bound values, so tests count
    // refreshes and read their keys. The Optizen members return the fields the tests set, and the
    // rest do nothing.
    void ReopenQuery(const QString &select, const QVariantList &values) override
    {
        selects << select;
        valueLists << values;
    }
    bool OptizenMode() const override { return false; }
    QString OptizenItemName() const override { return itemName; }
    QString OptizenUnit() const override { return unit; }
    void setOptizenUnit(const QString &u) override { unit = u; }
    void StartOptizenMeasurement() override {}
    void QueryOptizenItemUnit() override {}
    void EnableBeginCheck() override {}
    QString unit;
    QString itemName;
    QStringList selects;
    QList<QVariantList> valueLists;
};

// The clock is fixed at 2026-06-02 14:00, so stored dates, bill numbers and query date ranges are
// stable. The user name set here comes back as CheckUser.
class MainWindowRecordsTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        Clock::setNow(QDateTime(QDate(2026, 6, 2), QTime(14, 0)));
        MyApp::SetUserID("u1");
        MyApp::SetUserName("赵六");
        WindowRegistry::instance().clear();
        RegisterProgramWindows();
        WindowRegistry::instance().registerShow(WindowKind::QueryCheckOthers, [this](QObject *, const QVariantList &) {
            query = new RecordsQueryWindow;
            MdiHost::add(query);
            WindowRegistry::instance().markOpen(WindowKind::QueryCheckOthers, query);
            ++queriesMade;
            return QVariant();
        });
        // The photometer panel that opens with an Optizen driver is left out: these tests open the query themselves.
        WindowRegistry::instance().registerShow(WindowKind::Optizen2120,
                                                [](QObject *, const QVariantList &) { return QVariant(); });
    }
    void TearDown() override
    {
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    TfrmMain &openWith(int driver)
    {
        MyReg::WriteSystemInteger(QStringLiteral("DeviceIndicator"), driver);
        auto c = std::make_unique<FakeComponent>();
        fake = c.get();
        window = std::make_unique<TfrmMain>(std::move(c));
        window->show();
        return *window;
    }
    int count(const QString &table) { return db().Scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
    QString sampleNames()
    {
        return db().Scalar(QStringLiteral("select group_concat(SampleName, ',') from (select SampleName from "
                                          "T_FoodCheck order by BillNo)"));
    }

    std::unique_ptr<TfrmMain> window;
    FakeComponent *fake = nullptr;
    // A guarded pointer, so it becomes null if the hosted window is deleted.
    QPointer<RecordsQueryWindow> query;
    int queriesMade = 0;
};

TEST_F(MainWindowRecordsTest, AncDatagramsOverUdpBecomeRecordsShownInTheQuery)
{
    MyReg::WriteSystemInteger(QStringLiteral("DeviceIndicator"), 25);
    MyReg::WriteSystemInteger(QStringLiteral("SocketPort"), 0);
    // The real component is used here. SocketPort 0 lets the system choose the UDP port, which is
    // read back from the link.
    window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
    TgzDATAChecker &checker = dynamic_cast<CheckerComponent &>(window->component()).checker();
    ASSERT_TRUE(checker.Active());
    const quint16 port = checker.udpLink().localPort();

    QUdpSocket tester;
    const QByteArray project = QString("瘦肉精").toUtf8();
    // Two complete datagrams, one negative and one positive, each carrying the sample, verdict,
    // time and project as '&'-separated fields.
    tester.writeDatagram("FF\x01S001&" + QString("阴性").toUtf8() + "&2026-06-02 13:05:00&" + project + "&",
                         QHostAddress::LocalHost, port);
    tester.writeDatagram("FF\x01S002&" + QString("阳性").toUtf8() + "&2026-06-02 13:06:00&" + project + "&",
                         QHostAddress::LocalHost, port);
    tester.writeDatagram("FF\x01S003&1.0&", QHostAddress::LocalHost, port);  // short of its fields: not stored
    // Waits until both records are stored and the query has been refreshed at least once.
    ASSERT_TRUE(spinUntil([&] { return count("T_FoodCheck") == 2 && query && !query->selects.isEmpty(); }));
    // A short extra spin lets a late datagram land, so a wrongly stored third record would show in
    // the counts.
    spinFor(50);
    EXPECT_EQ(count("T_FoodCheck"), 2);
    EXPECT_EQ(count("T_FoodCheckItem"), 2);
    EXPECT_EQ(sampleNames(), "S001号尿样,S002号尿样");
    EXPECT_EQ(db().Scalar("select group_concat(CheckVerdict || '/' || CheckProject || '/' || BillNo || '/' || "
                          "CheckUser, ',') from (select * from T_FoodCheck order by BillNo)"),
              "阴性/瘦肉精/J260001/赵六,阳性/瘦肉精/J260002/赵六");
    EXPECT_EQ(queriesMade, 1);  // opened by the first record, then kept
    // The query shows the stored records by their keys.
    const QVariantList keys = query->valueLists.last();
    // Records may arrive in one refresh or two. A single refresh carries both keys, while the last
    // of two carries only the second.
    EXPECT_EQ(keys.size(), query->selects.size() == 1 ? 2 : 1);
    EXPECT_TRUE(query->selects.last().contains("f.FoodCheckID in ("));
    EXPECT_EQ(db().Scalar("select SampleName from T_FoodCheck where FoodCheckID = ?", {keys.last()}), "S002号尿样");
}

TEST_F(MainWindowRecordsTest, OptizenReadingsAreStoredOnlyWhileTheQueryIsOpen)
{
    // The reading arrives with no query open: history is re-enabled, but nothing is stored.
    TfrmMain &w = openWith(8);
    QAction *history = w.action("actCheckOthersHistory");
    history->setEnabled(false);
    fake->handlers.OnReceiveOptizen2120Data("农药残留", "1", "45.1", "%");
    EXPECT_TRUE(history->isEnabled());
    EXPECT_EQ(count("T_FoodCheck"), 0);

    WindowRegistry::instance().show(WindowKind::QueryCheckOthers, &w);
    ASSERT_TRUE(query);
    for (const char *channel : {"2", "3", "4"})
        fake->handlers.OnReceiveOptizen2120Data("农药残留", channel, "45.1", "%");
    // Refreshes are deferred to the event loop, so the three readings end in one refresh.
    QCoreApplication::processEvents();  // the refresh waits for the event loop
    EXPECT_EQ(sampleNames(), "第2通道样品,第3通道样品,第4通道样品");
    ASSERT_EQ(query->selects.size(), 1);  // one refresh for the reply's three readings
    EXPECT_TRUE(query->selects[0].contains("like '%通道样品'"));
    // The bound range runs from the fixed day to the next.
    EXPECT_EQ(query->valueLists[0], (QVariantList{"2026-06-02", "2026-06-03"}));

    // The 2120A's readings take the item name and unit the panel holds.
    w.ShownDeviceIndicator = 24;
    query->itemName = "硝酸盐";
    query->unit = "<mg/kg>";
    fake->handlers.OnReceiveOptizen2120Data("2010", "5", "0.8", "");
    EXPECT_EQ(db().Scalar("select f.CheckProject || '/' || i.Unit || '/' || i.ResultValue from T_FoodCheck f join "
                          "T_FoodCheckItem i on i.FoodCheckID = f.FoodCheckID where f.SampleName = '第5通道样品'"),
              "硝酸盐/<mg/kg>/0.8");
}

TEST_F(MainWindowRecordsTest, QELDRecordsOpenTheQueryAndRefreshItOncePerBurst)
{
    TfrmMain &w = openWith(27);
    // The timer is started so the test can see that a received record stops it.
    w.timer(3)->start();
    fake->handlers.OnReceiveQELD10CheckData("甲醛", "2026-06-01 08:00:00", "1", 0.125);
    fake->handlers.OnReceiveQELD10CheckData("甲醛", "2026-06-01 08:01:00", "2", 3.456);
    EXPECT_FALSE(w.timer(3)->isActive());
    ASSERT_TRUE(query);
    EXPECT_EQ(queriesMade, 1);
    QCoreApplication::processEvents();  // the refresh waits for the event loop
    ASSERT_EQ(query->selects.size(), 1);
    EXPECT_TRUE(query->selects[0].contains("as CheckProjecti"));
    // The bound range starts three days before the fixed day and ends the day after.
    EXPECT_EQ(query->valueLists[0], (QVariantList{"2026-05-30", "2026-06-03"}));
    // Values are stored to two decimals: 0.125 becomes 0.13 and 3.456 becomes 3.46.
    EXPECT_EQ(db().Scalar("select group_concat(ResultValue, ',') from (select ResultValue from T_FoodCheckItem "
                          "order by ResultValue)"),
              "0.13,3.46");
}

TEST_F(MainWindowRecordsTest, ImportEntriesOpenTheImportWindowOfTheirInstrument)
{
    // Each section's Equipments list becomes import menu entries of that kind.
    writeFile("Equipments.ini", Gbk::encode("[LoadExcel]\r\nEquipments=&SF-510(酶标仪)数据,DY3000\r\n"
                                            "[LoadAccess]\r\nEquipments=GDYQ(501)\r\n[LoadText]\r\nEquipments=吉大(文本)\r\n"));
    QList<QVariantList> imports;
    bool failCreation = false;
    WindowRegistry::instance().registerShow(WindowKind::LoadOData, [&](QObject *owner, const QVariantList &args) {
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);  // the hourglass while it opens
        EXPECT_EQ(owner, window.get());
        if (failCreation)
            throw std::runtime_error("the file is no workbook");
        imports << args;
        return QVariant();
    });
    TfrmMain &w = openWith(2);
    // Finds a menu entry by its caption. When the caption is missing, it fails with every caption
    // listed and returns null.
    const auto entry = [&](const QString &caption) {
        for (QAction *a : w.menu("mnuImport")->actions())
            if (a->text() == caption)
                return a;
        QStringList all;
        for (QAction *a : w.menu("mnuImport")->actions())
            all << a->text();
        ADD_FAILURE() << caption.toStdString() << " not in " << all.join("/").toStdString();
        return static_cast<QAction *>(nullptr);
    };
    presenter.clear();

    presenter.answerFile(path("plate.xls"));
    entry("&SF-510(酶标仪)数据")->trigger();
    // An empty file name is a cancel. The request is still recorded, which is why there are three
    // requests for two imports.
    presenter.answerFile(QString());  // cancelled: nothing opens
    entry("DY3000")->trigger();
    presenter.answerFile(path("records.mdb"));
    entry("GDYQ(501)")->trigger();
    // The arguments are the kind (0 for Excel, 1 for Access), the file, and the entry's caption
    // without "&" and "数据".
    EXPECT_EQ(imports, (QList<QVariantList>{{0, path("plate.xls"), "SF-510(酶标仪)"}, {1, path("records.mdb"), "GDYQ(501)"}}));
    ASSERT_EQ(presenter.fileRequests.size(), 3);
    EXPECT_EQ(presenter.fileRequests[0].filter, "SF-510(酶标仪) Excel File(*.xls *.xlsx)|*.xls;*.xlsx");
    // DY3000 has no parenthesised name, so its filter begins with nothing before " Excel File".
    EXPECT_EQ(presenter.fileRequests[1].filter, " Excel File(*.xls *.xlsx)|*.xls;*.xlsx");
    EXPECT_EQ(presenter.fileRequests[2].filter, "GDYQ(501) Access File(*.mdb)|*.mdb");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    failCreation = true;
    presenter.answerFile(path("plate.xls"));
    // The creation throws. The user sees a retry message, the error is logged, and the cursor is
    // restored anyway.
    entry("&SF-510(酶标仪)数据")->trigger();
    EXPECT_EQ(presenter.texts(), QStringList{"文件打开失败，请重试"});
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, "LoadExclError");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The text entries run the text import.
    presenter.answerFile(QString());
    entry("吉大(文本)")->trigger();
    EXPECT_EQ(presenter.fileRequests.last().filter, "文本文档(*.txt)|*.txt");
}

// The first sheet holds records and the second their items. Of 3 records, one is imported, one
// repeats W1 and one lacks a sample name. Of 2 items, only W1's is imported, and W9's is counted
// neither as existing nor as incomplete.
TEST_F(MainWindowRecordsTest, WorkbookEntriesImportRecordsAndItemsWithTheirCheckType)
{
    const QString file = path("records.xlsx");
    {
        const QList<QList<QStringList>> sheets = {
            {{"样本编号（检测编号）", "样品大类", "样品名称", "检测日期", "检测单位", "检测结果", "是否上传"},
             {"W1", "蔬菜类", "白菜", "2026-06-01", "站1", "1", "0"},
             {"W1", "蔬菜类", "白菜", "2026-06-01", "站1", "1", "0"},  // the same bill number: exists
             {"W2", "水果类", "", "2026-06-01", "站1", "1", "0"}},     // no sample name: incomplete
            {{"样本编号（检测编号）", "检测项目", "实测值", "检测结论", "是否上传"},
             {"W1", "甲醛", "0.5", "1", "0"},
             {"W9", "甲醛", "0.5", "1", "0"}}};  // no such record: counted nowhere else
        // Empty cells are not written, so W2's sample name is absent from the sheet.
        XlsxWriter w(file);
        for (const auto &rows : sheets) {
            ASSERT_TRUE(w.addSheet());
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < rows[r].size(); ++c)
                    if (!rows[r][c].isEmpty())
                        ASSERT_TRUE(w.writeText(r, c, rows[r][c]));
        }
        ASSERT_TRUE(w.close());
    }
    TfrmMain &w = openWith(2);
    presenter.clear();
    // A cancelled file choice shows no message at all.
    presenter.answerFile(QString());  // cancelled: nothing happens
    w.action("actImportGCC")->trigger();
    EXPECT_TRUE(presenter.texts().isEmpty());

    presenter.answerFile(file);
    w.action("actImportQueryCheck")->trigger();
    EXPECT_EQ(presenter.fileRequests.last().filter, " Excel File(*.xls *.xlsx)|*.xls;*.xlsx");
    EXPECT_EQ(presenter.texts(), (QStringList{"检测数据共3条，已存在1条，不完整数据1条，导入1条",
                                              "检测数据共2条，已存在0条，不完整数据0条，导入1条"}));
    EXPECT_EQ(db().Scalar("select group_concat(BillNo || ':' || CheckType) from T_FoodCheck"), "W1:1");
    EXPECT_EQ(db().Scalar("select group_concat(CheckProject) from T_FoodCheckItem"), "甲醛");
}

#include "MainWindowRecordsTest.moc"

TEST_F(MainWindowRecordsTest, ImportMenuAndRecordFileActionsImportTheirFilesEndToEnd)
{
    // The [SF-510] section maps the workbook's column names to the fields stored.
    writeFile("Equipments.ini", Gbk::encode("[LoadExcel]\r\nEquipments=&SF-510(SF510)数据\r\n"
                                            "[SF-510]\r\nSampleNo=编号\r\nrate=抑制率\r\ntimedo=时间\r\ncompany=单位\r\n"));
    const QString file = path("device.xlsx");
    {
        XlsxWriter book(file);
        ASSERT_TRUE(book.addSheet());
        const QList<QStringList> rows = {{"编号", "抑制率", "时间", "单位"},
                                         {"D1", "12.5", "2026-06-01 08:00:00", "东门"},
                                         {"D2", "70", "2026-06-01 09:00:00", "西门"}};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                ASSERT_TRUE(book.writeText(r + 1, c, rows[r][c]));  // the names stand on row 2
        ASSERT_TRUE(book.close());
    }
    writeFile("a.gdy", RecordFileFixtures::gdyFile("白菜", {{0, "0.5mg/kg", 492000}}));
    TfrmMain &w = openWith(2);
    presenter.clear();
    QAction *entry = nullptr;
    for (QAction *a : w.menu("mnuImport")->actions())
        if (a->text() == "&SF-510(SF510)数据")
            entry = a;
    ASSERT_NE(entry, nullptr);
    // The zero-delay timer runs inside the import dialog's modal loop. It chooses to load
    // everything, loads, and closes the dialog.
    const auto importAll = [&] {
        presenter.answerFile(file);
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TfrmLoadOData *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            dialog->rdbLoadAll->setChecked(true);
            dialog->btnLoad->click();
            dialog->reject();
        });
        entry->trigger();
        EXPECT_TRUE(shown);
    };
    importAll();
    // The second run finds both rows already stored, so 0 are imported and 2 exist.
    importAll();
    EXPECT_EQ(presenter.texts(), (QStringList{"数据导入完毕，共有2条数据被导入;\r\n0条数据已经存在！",
                                              "数据导入完毕，共有0条数据被导入;\r\n2条数据已经存在！"}));
    // PROVIDERTYPE is the name in the entry's parentheses.
    EXPECT_EQ(db().Scalar("select group_concat(SampleNo || ':' || PROVIDERTYPE) from T_VRESULT"), "D1:SF510,D2:SF510");

    presenter.clear();
    presenter.answerFile(path("a.gdy"));
    bool shown = false;
    // The same zero-delay pattern drives the record-file dialog, whose import stores the one item
    // of the file.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfrmImportCheckResultGDYQ501MA2 *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        dialog->BitBtn1->click();
        dialog->reject();
    });
    w.action("ActGDYQ501MA2")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(presenter.texts(), QStringList{"成功导入数据,包含 1 项检测数据!"});
    EXPECT_EQ(count("T_FoodCheckItem"), 1);
}
