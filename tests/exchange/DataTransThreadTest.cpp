/*
 * Tests DataTransThread, which uploads a file in chips. It first compares the station clock with
 * the server's, then announces an index table of chip numbers and sizes. It asks CheckOutFile1
 * which chips the server still wants, sends those with GetFileData, and repeats until a final
 * status comes back. ChipTable and ReadStateAnswer are tested directly; everything else runs
 * through the fixture's upload() against a loopback SOAP server whose answers, lost chips and
 * final status each test arranges. Each end must call the handlers once, show at most one message,
 * and record the GUID under DataTrans only on success.
 */
#include "exchange/DataTransThread.h"
#include "exchange/UploadCodes.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "tests/exchange/UploadFixture.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <memory>

using Reply = LoopbackSoapServer::Reply;

namespace {

// The fixed seed 42 gives the same bytes on every run, so the server's reassembled file can be
// compared byte for byte.
QByteArray sampleBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

}  // namespace

class DataTransThreadTest : public UploadTest
{
protected:
    void SetUp() override
    {
        UploadTest::SetUp();
        // Server and station agree on the time; the server writes it without zero padding.
        Clock::setNow(QDateTime(QDate(2024, 5, 1), QTime(8, 3, 4)));
        // Equal times pass the clock check; LocalClockAheadSendsNothing shows that a server one
        // second behind is already refused.
        server->serverTime = QStringLiteral("2024-5-1 8:3:4");
    }

    // Writes the bytes under datatrans in the program folder and returns the full path. The
    // default name without .txt is the GUID the server sees (UDF240501080304123).
    QString package(const QByteArray &bytes, const QString &name = QStringLiteral("UDF240501080304123.txt"))
    {
        QDir().mkpath(path(QStringLiteral("datatrans")));
        writeFile(QStringLiteral("datatrans/") + name, bytes);
        return path(QStringLiteral("datatrans/") + name);
    }

    // Reads the DataTrans registry value kept under the file's GUID: T after a successful
    // transfer, empty otherwise.
    QString transferred(const QString &guid) const
    {
        return MyReg::ReadString(QStringLiteral("DataTrans"), guid, false, QString());
    }
};

TEST(DataTransChipsTest, ChipTableAndStateAnswers)
{
    // Chips hold 102400 bytes, and each entry is number,size followed by a comma. So 204801 bytes
    // give chips 0 and 1 of 102400 and chip 2 of 1 byte, and an empty file gives an empty table.
    EXPECT_EQ(DataTransThread::ChipTable(0), QString());
    EXPECT_EQ(DataTransThread::ChipTable(102400), QStringLiteral("0,102400,"));
    EXPECT_EQ(DataTransThread::ChipTable(102401), QStringLiteral("0,102400,1,1,"));
    EXPECT_EQ(DataTransThread::ChipTable(204801), QStringLiteral("0,102400,1,102400,2,1,"));

    using Kind = DataTransThread::StateAnswer::Kind;
    struct Case {
        QString answer;
        Kind kind;
        int status;
        QVector<QPair<int, int>> chips;
    };
    // Answers are comma-terminated pairs. A lone pair is Final, with its first number as status.
    // When more pairs follow, the first pair is ignored, the status reads 0 and the rest are chips
    // still wanted. Without one complete pair the answer is NoPairs.
    const QList<Case> cases{
        {QString(), Kind::NoPairs, 0, {}},
        {QStringLiteral("5,"), Kind::NoPairs, 0, {}},
        {QStringLiteral("1,2"), Kind::NoPairs, 0, {}},  // fewer than two commas: no pair
        {QStringLiteral("-101,0,"), Kind::Final, -101, {}},
        {QStringLiteral("3,0,"), Kind::Final, 3, {}},
        {QStringLiteral("0,0,0,102400,1,5,"), Kind::Chips, 0, {{0, 102400}, {1, 5}}},
        {QStringLiteral("9,9,2,1,"), Kind::Chips, 0, {{2, 1}}},  // the first pair is ignored
    };
    for (const Case &c : cases) {
        const auto state = DataTransThread::ReadStateAnswer(c.answer);
        EXPECT_EQ(state.kind, c.kind) << c.answer.toStdString();
        EXPECT_EQ(state.status, c.status) << c.answer.toStdString();
        EXPECT_EQ(state.chips, c.chips) << c.answer.toStdString();
    }
    // Non-numeric fields throw rather than give NoPairs.
    EXPECT_THROW(DataTransThread::ReadStateAnswer(QStringLiteral("a,b,")), std::exception);
}

TEST_F(DataTransThreadTest, SendsEveryChipAndAChipAskedForAgain)
{
    // Two full chips plus 4321 bytes make three chips. The server loses chip 1 once, so chip 1 is
    // asked for again and arrives twice while chip 0 arrives once, and the final status 3 becomes
    // the done code.
    const QByteArray bytes = sampleBytes(2 * DataTransThread::ChipSize + 4321);
    const QString file = package(bytes);
    server->lostOnce = {1};
    server->finalStatus = 3;

    const UploadOutcome out = upload(file);

    EXPECT_EQ(out.codes, QList<int>{3});
    // The keyed handler gets the same code together with KEY-1, and onMainThread shows the
    // handlers ran on the main thread.
    EXPECT_EQ(out.keyed, (QList<QPair<int, QString>>{{3, QStringLiteral("KEY-1")}}));
    EXPECT_TRUE(out.onMainThread);
    // The bar moves with every chip, also within a pass.
    EXPECT_EQ(out.progress, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}, {3, 3}}));
    const QString guid = QStringLiteral("UDF240501080304123");
    EXPECT_EQ(server->assembled(guid), bytes);
    // Matches ChipTable for 2 × 102400 + 4321 bytes.
    EXPECT_EQ(server->announcedTable(guid), QStringLiteral("0,102400,1,102400,2,4321,"));
    EXPECT_EQ(server->chipArrivals(guid, 0), 1);
    EXPECT_EQ(server->chipArrivals(guid, 1), 2);
    EXPECT_EQ(server->calls(QStringLiteral("CheckOutFile1")).size(), 3);
    // The first state request names the GUID, the extension without its dot, an empty factory
    // barcode and export type 1.
    const auto state = server->calls(QStringLiteral("CheckOutFile1")).value(0).params;
    EXPECT_EQ(state.value(QStringLiteral("FileGUID")), guid);
    EXPECT_EQ(state.value(QStringLiteral("FileExtension")), QStringLiteral("txt"));
    EXPECT_EQ(state.value(QStringLiteral("FactoryEANBarCode")), QString());
    EXPECT_EQ(state.value(QStringLiteral("ExportType")), QStringLiteral("1"));
    EXPECT_EQ(transferred(guid), QStringLiteral("T"));
    EXPECT_TRUE(presenter.shown().isEmpty());
    // ChipsTotal and ChipsDone are shared atomic counters. Both end at the file's three chips, so
    // the resent chip is not counted twice.
    EXPECT_EQ(DataTransThread::ChipsTotal.load(), 3);
    EXPECT_EQ(DataTransThread::ChipsDone.load(), 3);
}

TEST_F(DataTransThreadTest, EveryEndCallsTheHandlersOnce)
{
    struct Case {
        const char *name;
        std::function<void(LoopbackSoapServer &, QString &file)> arrange;
        int code;
        QString message;
        bool logged;
    };
    const QString broken = QStringLiteral("错误连接到服务器，请重新设置有效的服务器地址！");
    // Each case uses a fresh server and a 150000-byte file, which makes two chips. Statuses -101
    // and -102 show their own text and are not logged; every other failure here is logged. A
    // requested chip that lies past the file, or is longer than what remains (102400 against
    // 47600), must break the transfer rather than read out of range.
    const QList<Case> cases{
        {"index refused", [](auto &s, auto &) { s.indexResult = 2; }, UploadCode::IndexRefused,
         QStringLiteral("服务器拒绝了上传文件的索引表（2）！"), true},
        {"nothing to send",
         [](auto &s, auto &) { s.once(QStringLiteral("CheckOutFile1"), Reply::text(QStringLiteral("-101,0,"))); },
         -101, QStringLiteral("没有检测数据发送！"), false},
        {"rights refused",
         [](auto &s, auto &) { s.once(QStringLiteral("CheckOutFile1"), Reply::text(QStringLiteral("-102,0,"))); },
         -102, QStringLiteral("用户权限认证失败！"), false},
        {"unknown negative status", [](auto &s, auto &) { s.finalStatus = -7; }, -7,
         QStringLiteral("文件上传失败，服务器返回状态 -7！"), true},
        {"answer without pairs",
         [](auto &s, auto &) { s.once(QStringLiteral("CheckOutFile1"), Reply::text(QStringLiteral("0,"))); },
         UploadCode::AnswerWithoutPairs, QStringLiteral("服务器返回的文件状态无法识别！"), true},
        {"fault on a chip",
         [](auto &s, auto &) { s.on(QStringLiteral("GetFileData"), [](auto &) { return Reply::faultWith("disk full"); }); },
         UploadCode::TransferBroken, broken, true},
        {"connection closed",
         [](auto &s, auto &) { s.on(QStringLiteral("CheckOutFile1"), [](auto &) { return Reply::close(); }); },
         UploadCode::TransferBroken, broken, true},
        {"state cut short inside its closing tag (it would read as the final status 1)",
         [](auto &s, auto &) {
             // The cut keeps six characters of the closing result tag. This leaves 1,0, followed
             // by a partial tag, and the upload must treat that as broken rather than as final
             // status 1.
             const QByteArray whole = LoopbackSoapServer::Envelope(QStringLiteral("CheckOutFile1"), "1,0,");
             const QByteArray cut = whole.left(whole.indexOf("</CheckOutFile1Result>") + 6);
             s.on(QStringLiteral("CheckOutFile1"), [cut](auto &) { return Reply::bytes(cut); });
         },
         UploadCode::TransferBroken, broken, true},
        {"chip beyond the file",
         [](auto &s, auto &) { s.once(QStringLiteral("CheckOutFile1"), Reply::text(QStringLiteral("0,0,7,100,"))); },
         UploadCode::TransferBroken, broken, true},
        {"chip longer than the file",
         [](auto &s, auto &) {
             s.once(QStringLiteral("CheckOutFile1"), Reply::text(QStringLiteral("0,0,0,102400,1,102400,")));
         },
         UploadCode::TransferBroken, broken, true},
        {"file missing", [](auto &, auto &file) { file += QStringLiteral(".gone"); }, UploadCode::FileMissing,
         QString(), true},
        {"description unreachable",
         [](auto &s, auto &) { s.once(QStringLiteral("GET"), Reply::http(404)); }, UploadCode::ServerClockUnreadable,
         QStringLiteral("无法取得服务器时间，请检查服务器地址和网络连接！"), true},
        {"server clock unreadable", [](auto &s, auto &) { s.serverTime = QStringLiteral("yesterday"); },
         UploadCode::ServerClockUnreadable, QStringLiteral("无法识别服务器时间（yesterday）！"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case keeps one-time answers and handlers from leaking into the next
        // case; the address setting is rewritten to point at it.
        server = std::make_unique<LoopbackSoapServer>();
        server->serverTime = QStringLiteral("2024-5-1 8:3:4");
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), false,
                           server->hostAndPort());
        presenter.clear();
        QString file = package(sampleBytes(150000), QStringLiteral("UDFcase.txt"));
        c.arrange(*server, file);
        // Counting the log records beforehand lets the check below see whether this case added
        // one.
        const int logsBefore = Mylog::ReadLast(2000).size();

        const UploadOutcome out = upload(file);

        EXPECT_EQ(out.codes, QList<int>{c.code});
        EXPECT_EQ(out.keyed, (QList<QPair<int, QString>>{{c.code, QStringLiteral("KEY-1")}}));
        // A case without fixed text still requires exactly one shown message.
        if (c.message.isEmpty())
            EXPECT_EQ(presenter.shown().size(), 1);
        else
            EXPECT_EQ(presenter.texts(), QStringList{c.message});
        const auto logs = Mylog::ReadLast(2000);
        EXPECT_EQ(logs.size() > logsBefore, c.logged);
        if (c.logged && !logs.isEmpty())
            EXPECT_EQ(logs.first().category, QStringLiteral("TransExecuteError"));
        EXPECT_EQ(transferred(QStringLiteral("UDFcase")), QString()) << "only a successful transfer is recorded";
    }
}

TEST_F(DataTransThreadTest, LocalClockAheadSendsNothing)
{
    // One second of local lead is enough to refuse. The text must equal ClockWarning for the two
    // times, and no index is sent.
    server->serverTime = QStringLiteral("2024-5-1 8:3:3");
    const UploadOutcome out = upload(package("x"));
    EXPECT_EQ(out.codes, QList<int>{UploadCode::LocalClockAhead});
    EXPECT_EQ(presenter.texts(),
              QStringList{DataTransThread::ClockWarning(Clock::now(), QDateTime(QDate(2024, 5, 1), QTime(8, 3, 3)))});
    EXPECT_TRUE(presenter.lastText().contains(QStringLiteral("，\n\r本地")));
    EXPECT_TRUE(server->calls(QStringLiteral("GetFileIndex")).isEmpty());
}

TEST_F(DataTransThreadTest, TimeLimitIsCheckedAfterAPass)
{
    // 120 and 121 straddle the 120-second limit passed to upload(). The limit is checked only
    // after a whole pass, so a 120-second first pass still lets the second pass resend the lost
    // chip and end with status 1, while 121 ends in TimeLimitExceeded.
    for (const int seconds : {120, 121}) {
        SCOPED_TRACE(seconds);
        server = std::make_unique<LoopbackSoapServer>();
        server->serverTime = QStringLiteral("2024-5-1 8:3:4");
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), false,
                           server->hostAndPort());
        presenter.clear();
        Clock::setNow(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        // The first pass takes `seconds`; a lost chip makes a second pass necessary.
        server->lostOnce = {0};
        // Advancing the clock on the first chip only makes the first pass alone take the given
        // time.
        server->onChip = [seconds, first = true](int) mutable {
            if (first)
                Clock::advance(seconds * 1000LL);
            first = false;
        };
        const UploadOutcome out = upload(package(sampleBytes(1000)), 120);
        if (seconds == 120) {
            EXPECT_EQ(out.codes, QList<int>{1});
            EXPECT_TRUE(presenter.shown().isEmpty());
        } else {
            EXPECT_EQ(out.codes, QList<int>{UploadCode::TimeLimitExceeded});
            EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("文件传输超时！")});
        }
    }
}

TEST_F(DataTransThreadTest, RequestsHaveARealTimeLimit)
{
    // The server never answers the chip: only the request's own time limit can end the upload.
    setRequestTimeout(300);
    server->on(QStringLiteral("GetFileData"), [](auto &) { return Reply::unanswered(); });
    // With the 300 ms limit, the unanswered chip ends as TransferBroken, and the newest log record
    // names the method and the limit.
    const UploadOutcome out = upload(package(sampleBytes(10)));
    EXPECT_EQ(out.codes, QList<int>{UploadCode::TransferBroken});
    const LogRecord logged = Mylog::ReadLast(0).value(0);
    EXPECT_TRUE(logged.message.contains(QStringLiteral("GetFileData：服务器在 300 毫秒内没有应答")))
        << logged.message.toStdString();
}

TEST_F(DataTransThreadTest, EmptyFileIsAnnouncedWithoutChips)
{
    // An empty file announces an empty table and sends no chip, and the server's final -1 shows
    // its own message.
    server->once(QStringLiteral("CheckOutFile1"), Reply::text(QStringLiteral("-1,0,")));
    const UploadOutcome out = upload(package(QByteArray()));
    EXPECT_EQ(out.codes, QList<int>{-1});
    EXPECT_EQ(server->announcedTable(QStringLiteral("UDF240501080304123")), QString());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("文件索引表没有数据！")});
}
