/*
 * Tests SoapClient and the two service proxies built on it, GetFileServiceSoap and
 * GetDrTServiceSoap, against the fixture's loopback server. The client builds each request
 * envelope from named parameters. It takes the endpoint path from the service description and
 * posts to the configured host. It reads the answer into typed values, or throws a SoapError whose
 * kind says how the call failed. The free tests call SoapClient::readAnswer directly: malformed,
 * oversized or deeply nested answers must be refused as BadAnswer within the memory bound
 * InputCost measures. ServiceSettings supplies namespaces and the validate code from settings.
 */
#include "exchange/DrTServiceSoap.h"
#include "exchange/FileServiceSoap.h"
#include "exchange/ServiceDescription.h"
#include "exchange/ServiceSettings.h"
#include "foundation/settings/MyApp.h"
#include "tests/exchange/UploadFixture.h"
#include "tests/support/InputCost.h"

#include <optional>

using Reply = LoopbackSoapServer::Reply;

class SoapClientTest : public UploadTest
{
};

TEST_F(SoapClientTest, EnvelopeEscapesTextAndEncodesBytesAndTables)
{
    // A client with no parent, a fixed endpoint, namespace "urn:ns/" and a 1000 ms limit;
    // envelope() builds bytes and sends nothing.
    SoapClient client(nullptr, QUrl(QStringLiteral("http://h/x")), QStringLiteral("urn:ns/"), 1000);
    // One parameter of each kind the envelope encodes: text, raw bytes, integer, boolean and a
    // table of integers.
    const QByteArray env = client.envelope(
        QStringLiteral("Op"), {{QStringLiteral("ACheckData"), QStringLiteral("<T_VRESULT><A>x&y</A></T_VRESULT>")},
                               {QStringLiteral("Chip"), QByteArray("\x14\x13\x12\xff", 4)},
                               {QStringLiteral("N"), 7},
                               {QStringLiteral("B"), true},
                               {QStringLiteral("T"), QVector<QVector<int>>{{0, 102400}, {1, 5}}}});
    const QString text = QString::fromUtf8(env);
    EXPECT_TRUE(text.contains(QStringLiteral("<Op xmlns=\"urn:ns/\">"))) << text.toStdString();
    // Text is escaped as character entities, so the markup inside arrives as plain characters.
    EXPECT_TRUE(text.contains(QStringLiteral("<ACheckData>&lt;T_VRESULT&gt;&lt;A&gt;x&amp;y&lt;/A&gt;&lt;/T_VRESULT&gt;"
                                             "</ACheckData>")));
    // Bytes travel as base64: the four bytes above give "FBMS/w==".
    EXPECT_TRUE(text.contains(QStringLiteral("<Chip>FBMS/w==</Chip>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<N>7</N><B>true</B>")));
    // Each inner vector becomes one ArrayOfInt of int elements, in order.
    EXPECT_TRUE(text.contains(QStringLiteral("<T><ArrayOfInt><int>0</int><int>102400</int></ArrayOfInt>"
                                             "<ArrayOfInt><int>1</int><int>5</int></ArrayOfInt></T>")));
}

TEST_F(SoapClientTest, DescriptionEndpointKeepsTheConfiguredServer)
{
    // The description names the maker's host; the calls still go to the configured server.
    auto client = GetFileServiceSoap(true, MyApp::FileServiceURL(0));
    EXPECT_EQ(client->client().endpoint(),
              QUrl(QStringLiteral("http://%1/FileService/FileService.asmx").arg(server->hostAndPort())));
    EXPECT_EQ(client->GetServerDateTime().isEmpty(), false);
    const auto call = server->calls(QStringLiteral("GetServerDateTime")).value(0);
    EXPECT_EQ(call.path, QStringLiteral("/FileService/FileService.asmx"));
    // The SOAPAction is the namespace followed by the operation name.
    EXPECT_EQ(call.soapAction, ServiceSettings::DefaultFileServiceNamespace() + QStringLiteral("GetServerDateTime"));
    EXPECT_EQ(call.ns, ServiceSettings::DefaultFileServiceNamespace());

    // Rebase keeps the scheme, host and port of the first URL and takes the path of the second,
    // dropping the ?wsdl query.
    EXPECT_EQ(ServiceDescription::Rebase(QUrl(QStringLiteral("https://station.example:8443/FileService/x.asmx?wsdl")),
                                         QStringLiteral("http://elsewhere.example/FileService/FileService.asmx")),
              QUrl(QStringLiteral("https://station.example:8443/FileService/FileService.asmx")));

    auto drt = GetDrTServiceSoap(true, ServiceSettings::DrTServiceURL(0));
    // The DrT service has its own description and its own path on the same server.
    EXPECT_EQ(drt->client().endpoint().path(), QStringLiteral("/FileService/drTservice/DrTService.asmx"));
    EXPECT_TRUE(DrTServiceSoap::IsSuccess(drt->DrTCheckUpLoad(QStringLiteral("<check_data_info/>"))));
    EXPECT_EQ(server->calls(QStringLiteral("DrTCheckUpLoad")).value(0).ns, ServiceSettings::DefaultDrTServiceNamespace());
}

TEST_F(SoapClientTest, NamespacesComeFromTheSettings)
{
    // A namespace in the WebService settings replaces the default in the SOAPAction.
    MyReg::WriteString(QStringLiteral("WebService"), QStringLiteral("FileServiceNamespace"), false,
                       QStringLiteral("http://other.example/FileService/"));
    auto client = GetFileServiceSoap(true, MyApp::FileServiceURL(0));
    client->GetServerDateTime();
    EXPECT_EQ(server->calls(QStringLiteral("GetServerDateTime")).value(0).soapAction,
              QStringLiteral("http://other.example/FileService/GetServerDateTime"));
}

TEST_F(SoapClientTest, TypedResults)
{
    server->on(QStringLiteral("GetMessages"), [](const auto &) {
        // A string table: each inner list is one row; the second row's empty strings must come
        // back as four empty entries, not a shorter row.
        return Reply::stringTable({{QStringLiteral("7"), QStringLiteral("标题 <1>"), QStringLiteral("2024-5-1"),
                                    QStringLiteral("admin")},
                                   {QStringLiteral("8"), QString(), QString(), QString()}});
    });
    server->on(QStringLiteral("GetCheckTask"),
               [](const auto &) { return Reply::strings({QStringLiteral("任务"), QStringLiteral("蔬菜,3")}); });
    // A raw ArrayOfInt answer reads as a table with the single row {1, -2}.
    server->on(QStringLiteral("CheckOutFile2"),
               [](const auto &) { return Reply::raw("<ArrayOfInt><int>1</int><int>-2</int></ArrayOfInt>"); });
    server->on(QStringLiteral("ValidateUser"), [](const auto &) { return Reply::boolean(true); });
    // Answers 0 only when AOldPass is "old", so the two calls below show the argument reached the
    // server under that name.
    server->on(QStringLiteral("ModifyPassword"), [](const auto &c) {
        return Reply::integer(c.params.value(QStringLiteral("AOldPass")) == QLatin1String("old") ? 0 : -2);
    });
    server->on(QStringLiteral("GetSampleTask"),
               [](const auto &) { return Reply::raw("<task><name>猪肉</name></task>"); });

    auto client = GetFileServiceSoap(true, MyApp::FileServiceURL(0));
    const auto messages = client->GetMessages(QStringLiteral("S1"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].value(1), QStringLiteral("标题 <1>"));
    EXPECT_EQ(messages[1], (QStringList{QStringLiteral("8"), QString(), QString(), QString()}));
    EXPECT_EQ(messages[1].value(0), QStringLiteral("8"));
    EXPECT_EQ(client->GetCheckTask(QStringLiteral("S1")), QStringList({QStringLiteral("任务"), QStringLiteral("蔬菜,3")}));
    EXPECT_EQ(client->CheckOutFile2(QStringLiteral("g"), QStringLiteral("txt"), QString(), 1),
              (QVector<QVector<int>>{{1, -2}}));
    EXPECT_TRUE(client->ValidateUser(QStringLiteral("S1"), QStringLiteral("p")));
    EXPECT_EQ(client->ModifyPassword(QStringLiteral("S1"), QStringLiteral("old"), QStringLiteral("n"),
                                     QStringLiteral("n")),
              0);
    EXPECT_EQ(client->ModifyPassword(QStringLiteral("S1"), QStringLiteral("bad"), QStringLiteral("n"),
                                     QStringLiteral("n")),
              -2);
    // An XML answer comes back as a SoapValue tree walked by element name.
    const SoapValue task = client->GetSampleTask(QStringLiteral("c"), QStringLiteral("S1"));
    ASSERT_NE(task.child(QStringLiteral("task")), nullptr);
    EXPECT_EQ(task.child(QStringLiteral("task"))->child(QStringLiteral("name"))->text, QStringLiteral("猪肉"));
    // A chip travels as base64 of the raw bytes.
    const QByteArray bytes("\x14\x13\x12\xb2\xe2\r\n", 7);
    server->once(QStringLiteral("GetFileIndex"), Reply::integer(0));
    client->GetFileData(QStringLiteral("g"), 0, bytes);
    EXPECT_EQ(QByteArray::fromBase64(server->calls(QStringLiteral("GetFileData")).value(0)
                                         .params.value(QStringLiteral("FileDataChip")).toLatin1()),
              bytes);
}

TEST_F(SoapClientTest, FailuresRaiseTheirKind)
{
    // A 300 ms request limit for the time-out case below.
    setRequestTimeout(300);
    auto client = GetFileServiceSoap(true, MyApp::FileServiceURL(0));
    struct Case {
        Reply reply;
        SoapError::Kind kind;
        QString text;
    };
    // Each reply maps to one kind, and the message must contain the case's text: the fault string,
    // status 503, the 300 ms limit or the unreadable body. The transport case's empty text matches
    // any message.
    const QList<Case> cases{
        {Reply::faultWith(QStringLiteral("站点未注册")), SoapError::Kind::Fault, QStringLiteral("站点未注册")},
        {Reply::http(503), SoapError::Kind::Http, QStringLiteral("503")},
        {Reply::close(), SoapError::Kind::Transport, QString()},
        // An answer after the time limit: a client that waited for it would return it instead of the time-out.
        {Reply::integer(0).after(3000), SoapError::Kind::Timeout, QStringLiteral("300")},
        {Reply::text(QStringLiteral("abc")), SoapError::Kind::BadAnswer, QStringLiteral("abc")},
    };
    for (const Case &c : cases) {
        // Replaces the handler for each case, with the reply copied into the lambda.
        server->on(QStringLiteral("UpdateUnitAndFarmer"), [r = c.reply](const auto &) { return r; });
        try {
            client->UpdateUnitAndFarmer(QStringLiteral("S1"), QStringLiteral("p"), QStringLiteral("v"));
            // Reached only when the call returned instead of throwing.
            ADD_FAILURE() << "no error for kind " << int(c.kind);
        } catch (const SoapError &e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
        }
    }
}

namespace {

// Wraps result XML in the loopback server's envelope for operation Op, the way a server answer
// would arrive.
QByteArray answerOf(const QByteArray &resultXml)
{
    return LoopbackSoapServer::Envelope(QStringLiteral("Op"), QString::fromUtf8(resultXml));
}

// Reserves the full size first, so the 50,000-fold repeats below allocate once.
QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The kind of error the answer raises, or nullopt when it reads as a value.
std::optional<SoapError::Kind> refusal(const QByteArray &body, QString *message = nullptr)
{
    try {
        SoapClient::readAnswer(body, QStringLiteral("Op"));
    } catch (const SoapError &e) {
        if (message)
            *message = e.message();
        return e.kind();
    }
    return std::nullopt;
}

}  // namespace

TEST(SoapAnswer, MalformedAnswersAreRefusedNeverReadAsValues)
{
    // A well-formed answer reads as its value 12345 before the broken variants are tried.
    const QByteArray whole = answerOf("12345");
    ASSERT_EQ(SoapClient::readAnswer(whole, QStringLiteral("Op")).toInt(), 12345);
    // Entities that grow tenfold at each level, declared where a SOAP message may have no declarations at all.
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // Three levels of ten: a is 10 characters, b 100, c 1,000, so the ten &c; in the body would
    // expand to 10,000. The envelope's own declaration is cut with mid() so the DOCTYPE can stand
    // before it.
    const QByteArray laughs = declaration +
                              "<!DOCTYPE soap:Envelope [<!ENTITY a \"aaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>" +
                              answerOf("&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;").mid(declaration.size());
    // The first cut keeps "</OpRe", six characters into the closing tag; every case must be
    // refused as BadAnswer, never read as a partial value.
    const struct {
        const char *what;
        QByteArray body;
    } cases[] = {
        {"cut inside the closing tag", whole.left(whole.indexOf("</OpResult>") + 6)},
        {"cut after the result", whole.left(whole.indexOf("</soap:Body>"))},
        {"undefined entity", answerOf("1&bogus;2")},
        {"trailing garbage", whole + "<more/>"},
        {"trailing text", whole + "12"},
        {"entity expansion", laughs},
        {"50,000 nested elements", answerOf(repeated("<a>", 50000) + repeated("</a>", 50000))},
        {"nesting in a skipped header",
         whole.left(whole.indexOf("<soap:Body>")) + "<soap:Header>" + repeated("<h>", 50000) + repeated("</h>", 50000) +
             "</soap:Header>" + whole.mid(whole.indexOf("<soap:Body>"))},
        {"too many elements", answerOf("<ArrayOfInt>" + repeated("<int>1</int>", SoapClient::MaxAnswerElements) +
                                       "</ArrayOfInt>")},
        {"no envelope", "<OpResponse><OpResult>1</OpResult></OpResponse>"},
        {"empty", QByteArray()},
    };
    // Memory is measured from here, so the peak check below covers parsing every case.
    InputCost cost;
    for (const auto &c : cases) {
        QString message;
        EXPECT_EQ(refusal(c.body, &message), SoapError::Kind::BadAnswer) << c.what;
        // Every refusal message starts with the same fixed prefix.
        EXPECT_TRUE(message.startsWith(QStringLiteral("服务器的应答无法识别："))) << c.what << message.toStdString();
    }
    // The peak growth must stay under InputCost::GenerousMb across all the cases above.
    EXPECT_LT(cost.peakGrowthMb(), InputCost::GenerousMb);

    // Within the bounds an answer still reads whole.
    const QByteArray deepEnough = answerOf("<ArrayOfString><string>x</string></ArrayOfString>");
    // An ordinary string array still reads as a one-row table.
    EXPECT_EQ(SoapClient::readAnswer(deepEnough, QStringLiteral("Op")).toStringTable(),
              QVector<QStringList>{QStringList{QStringLiteral("x")}});
}

TEST_F(SoapClientTest, AnswersBeyondTheSizeBoundAreCutOff)
{
    setRequestTimeout(30000);  // a refusal must not wait for the time limit
    auto client = GetFileServiceSoap(true, MyApp::FileServiceURL(0));
    // MaxAnswerBytes spaces plus one digit, so the body alone is one byte over the bound.
    const QByteArray padded = LoopbackSoapServer::Envelope(
        QStringLiteral("UpdateUnitAndFarmer"), QString(int(SoapClient::MaxAnswerBytes), u' ') + QStringLiteral("0"));
    // Three ways past the bound: a length header matching an oversized body, a 10 GiB header over
    // a few bytes, and no header with the body streamed until close; each must be refused with a
    // message naming MaxAnswerBytes.
    const struct {
        const char *what;
        Reply reply;
    } cases[] = {
        {"announced", Reply::bytes(padded)},
        {"announced larger than sent", Reply::bytes(QByteArray("<soap:Envelope"), 10LL * 1024 * 1024 * 1024)},
        {"streamed until the connection closes", Reply::bytes(padded, Reply::Unannounced)},
    };
    InputCost cost;
    for (const auto &c : cases) {
        server->once(QStringLiteral("UpdateUnitAndFarmer"), c.reply);
        try {
            client->UpdateUnitAndFarmer(QStringLiteral("S1"), QStringLiteral("p"), QStringLiteral("v"));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SoapError &e) {
            EXPECT_EQ(e.kind(), SoapError::Kind::BadAnswer) << c.what << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::number(SoapClient::MaxAnswerBytes))) << c.what;
        }
    }
    // Memory stays bounded in all three cases, the 10 GiB announcement included.
    EXPECT_LT(cost.peakGrowthMb(), InputCost::GenerousMb);
    // The client goes on working after each refusal.
    server->once(QStringLiteral("UpdateUnitAndFarmer"), Reply::integer(0));
    // After three refusals the same client still completes a normal call.
    EXPECT_EQ(client->UpdateUnitAndFarmer(QStringLiteral("S1"), QStringLiteral("p"), QStringLiteral("v")), 0);
}

TEST_F(SoapClientTest, UnreachableDescription)
{
    // The description fetch is a GET; a 404 for it makes the proxy factory throw.
    server->once(QStringLiteral("GET"), Reply::http(404));
    EXPECT_THROW(GetFileServiceSoap(true, MyApp::FileServiceURL(0)), SoapError);
    // A description with no service names no endpoint and also throws.
    server->once(QStringLiteral("GET"), Reply::raw(QStringLiteral("<definitions/>")));
    EXPECT_THROW(GetFileServiceSoap(true, MyApp::FileServiceURL(0)), SoapError);
    // A description cut short names no endpoint, even where the part read so far names one.
    const QByteArray cut = "<?xml version=\"1.0\"?><definitions xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                           "<service name=\"FileService\"><port name=\"FileServiceSoap\">"
                           "<soap:address location=\"http://h/FileService/FileService.asmx\"/></port></ser";
    // The cut text already holds a soap:address, but EndpointLocation must refuse it as BadAnswer
    // because the document does not end well formed.
    try {
        ServiceDescription::EndpointLocation(cut, QStringLiteral("FileService"), QStringLiteral("FileServiceSoap"));
        ADD_FAILURE() << "a cut description was read";
    } catch (const SoapError &e) {
        EXPECT_EQ(e.kind(), SoapError::Kind::BadAnswer);
    }
}

TEST_F(SoapClientTest, ValidateCodeWeightsAreASetting)
{
    // The default weights are all 1, on hour, year, month and day: 8 + 2024 + 5 + 17 = 2054.
    EXPECT_EQ(ServiceSettings::ValidateCode(QDateTime(QDate(2024, 5, 17), QTime(8, 30))),
              QString::number(8 + 2024 + 5 + 17));
    // The setting lists weights in the same order, hour first: 3*8 + 1*2024 + 5*5 + 7*17 = 24 +
    // 2024 + 25 + 119 = 2192.
    MyReg::WriteString(QStringLiteral("WebService"), QStringLiteral("ValidateCodeWeights"), false,
                       QStringLiteral("3,1,5,7"));
    EXPECT_EQ(ServiceSettings::ValidateCode(QDateTime(QDate(2024, 5, 17), QTime(8, 30))),
              QString::number(3 * 8 + 2024 + 5 * 5 + 7 * 17));
    // CheckKindUser keeps its default string, untouched by the weights setting.
    EXPECT_EQ(ServiceSettings::CheckKindUser(), QStringLiteral("holvin"));
}
