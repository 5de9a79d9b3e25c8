#include "tests/support/LoopbackSoapServer.h"

#include "foundation/settings/Clock.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// Escapes &, <, > and quotes, so a value can sit inside XML element text; used for text results,
// string arrays and fault messages.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Gives the reason phrase for the status line; any status not listed gets the generic word, e.g.
// 302 is written as "302 Status".
const char *reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The texts of an element's descendants joined by ",", or its own text.
QString readText(QXmlStreamReader &xml)
{
    QStringList parts;
    QString own;
    bool nested = false;
    // Called just after a parameter's StartElement has been read, so depth starts at 1. The loop
    // ends on that element's own EndElement, which leaves the reader after it for the caller.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            nested = true;
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters) {
            // Text directly inside the parameter is kept whole, whitespace included. Text of
            // nested elements is kept per element, with whitespace between them skipped, e.g.
            // <ids><int>3</int> <int>5</int></ids> gives "3,5".
            if (depth == 1)
                own += xml.text();
            else if (!xml.isWhitespace())
                parts << xml.text().toString();
        }
    }
    // Once any child element has appeared, text sitting directly in the parameter is dropped.
    return nested ? parts.join(QLatin1Char(',')) : own;
}

}  // namespace

// The value is escaped, so callers pass plain text; raw takes XML as it stands.
LoopbackSoapServer::Reply LoopbackSoapServer::Reply::text(const QString &value)
{
    Reply r;
    r.resultXml = escaped(value);
    return r;
}

LoopbackSoapServer::Reply LoopbackSoapServer::Reply::integer(int value)
{
    return raw(QString::number(value));
}

LoopbackSoapServer::Reply LoopbackSoapServer::Reply::boolean(bool value)
{
    return raw(value ? QStringLiteral("true") : QStringLiteral("false"));
}

// Each value becomes a <string> element, e.g. {"a","b"} gives
// <string>a</string><string>b</string>, the form of a string array result.
LoopbackSoapServer::Reply LoopbackSoapServer::Reply::strings(const QStringList &values)
{
    QString xml;
    for (const QString &v : values)
        xml += QStringLiteral("<string>") + escaped(v) + QStringLiteral("</string>");
    return raw(xml);
}

// Each row becomes an <ArrayOfString> of <string> elements, so a table is an array of arrays.
LoopbackSoapServer::Reply LoopbackSoapServer::Reply::stringTable(const QVector<QStringList> &rows)
{
    QString xml;
    for (const QStringList &row : rows)
        xml += QStringLiteral("<ArrayOfString>") + strings(row).resultXml + QStringLiteral("</ArrayOfString>");
    return raw(xml);
}

LoopbackSoapServer::Reply LoopbackSoapServer::Reply::raw(const QString &innerXml)
{
    Reply r;
    r.resultXml = innerXml;
    return r;
}

// Stays a Result reply, but Envelope then writes an empty Response element with no Result inside,
// as a void operation answers.
LoopbackSoapServer::Reply LoopbackSoapServer::Reply::none()
{
    Reply r;
    r.hasResult = false;
    return r;
}

// Carries status 500; send writes the text, escaped, as the faultstring of a soap:Fault envelope.
LoopbackSoapServer::Reply LoopbackSoapServer::Reply::faultWith(const QString &text)
{
    Reply r;
    r.kind = Kind::Fault;
    r.fault = text;
    r.httpStatus = 500;
    return r;
}

// send aborts the connection without writing any bytes.
LoopbackSoapServer::Reply LoopbackSoapServer::Reply::close()
{
    Reply r;
    r.kind = Kind::Close;
    return r;
}

LoopbackSoapServer::Reply LoopbackSoapServer::Reply::unanswered()
{
    Reply r;
    r.kind = Kind::Unanswered;
    return r;
}

// A bare status: send writes the body "error" as text/plain for 400 and above, and an empty body
// below that.
LoopbackSoapServer::Reply LoopbackSoapServer::Reply::http(int status)
{
    Reply r;
    r.kind = Kind::Http;
    r.httpStatus = status;
    return r;
}

// announcedLength -1 means Content-Length is the body's real size. Any other value is written as
// it stands, and Unannounced drops the header and closes the connection after the body.
LoopbackSoapServer::Reply LoopbackSoapServer::Reply::bytes(const QByteArray &body, qint64 announcedLength)
{
    Reply r;
    r.kind = Kind::Body;
    r.body = body;
    r.announcedLength = announcedLength;
    return r;
}

LoopbackSoapServer::Reply LoopbackSoapServer::Reply::json(const QByteArray &body)
{
    Reply r = bytes(body);
    r.contentType = "application/json; charset=utf-8";
    return r;
}

// Wraps the result in <opResponse xmlns=ns><opResult>…</opResult></opResponse> inside soap:Body;
// resultXml is inserted unescaped. E.g. ("HelloWorld", "Hello World") gives <HelloWorldResponse
// xmlns="…"><HelloWorldResult>Hello World</HelloWorldResult></HelloWorldResponse>.
QByteArray LoopbackSoapServer::Envelope(const QString &operation, const QString &resultXml, bool hasResult,
                                        const QString &ns)
{
    const QString inner = hasResult ? QStringLiteral("<%1Result>%2</%1Result>").arg(operation, resultXml) : QString();
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
            QStringLiteral("<%1Response xmlns=\"%2\">%3</%1Response>").arg(operation, ns, inner) +
            "</soap:Body></soap:Envelope>")
        .toUtf8();
}

// Used as the target namespace of the file description and as the response namespace when a
// request carries none.
QString LoopbackSoapServer::FileNamespace()
{
    return QStringLiteral("http://www.veltrosoft.com/FileService/");
}

QString LoopbackSoapServer::DrTNamespace()
{
    return QStringLiteral("http://www.veltrosoft.com/DrTService/");
}

LoopbackSoapServer::LoopbackSoapServer(QObject *parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
{
    // Port 0 lets the system choose a free port, which port() reads back. newConnection fires as
    // soon as the TCP connection is accepted.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &LoopbackSoapServer::onConnection);
}

LoopbackSoapServer::LoopbackSoapServer(const Tls &tls, QObject *parent)
    : QObject(parent)
    , tls_(true)
{
    auto *secure = new QSslServer(this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(tls.certificate, QSsl::Pem));
    // The key is read as an elliptic-curve PEM key, the kind SelfSigned generates.
    config.setPrivateKey(QSslKey(tls.key, QSsl::Ec, QSsl::Pem));
    // VerifyNone: the server asks the client for no certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    secure->setSslConfiguration(config);
    server_ = secure;
    server_->listen(QHostAddress::LocalHost, 0);
    // The connection is handed on once its handshake is done; one the client refuses never is.
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, &LoopbackSoapServer::onConnection);
}

// Runs the openssl command-line program. A step counts as done only if it finishes within 30 s
// with a normal exit and code 0.
LoopbackSoapServer::Tls LoopbackSoapServer::Tls::SelfSigned(const QString &folder, const QString &host, bool expired)
{
    QDir().mkpath(folder);
    const QString key = folder + QStringLiteral("/key.pem");
    const QString certificate = folder + QStringLiteral("/certificate.pem");
    const bool ip = !QHostAddress(host).isNull();
    const QString name = (ip ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + host;
    const auto openssl = [](const QStringList &arguments) {
        QProcess p;
        p.start(QStringLiteral("openssl"), arguments);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // Arguments shared by both paths: a fresh P-256 key written unencrypted (-nodes) to key.pem,
    // and a subject whose common name is the host.
    const QStringList newKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                             QStringLiteral("-keyout"), key, QStringLiteral("-subj"), QStringLiteral("/CN=") + host};
    bool made = false;
    if (!expired) {
        // In one step, req -x509 writes a self-signed certificate that carries the subjectAltName
        // and is valid for 30 days.
        made = openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
                       QStringList{QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + name,
                                   QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-out"), certificate});
    } else {
        // A certificate that ended the day before it began, signed by its own key.
        const QString request = folder + QStringLiteral("/request.csr");
        // The expired case needs two steps: a signing request first, then x509 -req signs it with
        // its own key for -1 days.
        made = openssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + newKey +
                       QStringList{QStringLiteral("-out"), request}) &&
               openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                        QStringLiteral("-signkey"), key, QStringLiteral("-days"), QStringLiteral("-1"),
                        QStringLiteral("-out"), certificate});
    }
    Tls tls;
    QFile k(key), c(certificate);
    // If any openssl step fails or a file cannot be read, both fields are returned empty.
    if (made && k.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly)) {
        tls.key = k.readAll();
        tls.certificate = c.readAll();
    }
    return tls;
}

LoopbackSoapServer::~LoopbackSoapServer() = default;

quint16 LoopbackSoapServer::port() const
{
    // Reads 0 while the server is not listening.
    return server_->serverPort();
}

QString LoopbackSoapServer::hostAndPort() const
{
    return (tls_ ? QStringLiteral("https://") : QString()) + QStringLiteral("127.0.0.1:%1").arg(port());
}

QString LoopbackSoapServer::fileServiceUrl() const
{
    // The path and the "?wsdl" query match exactly what handle compares against to serve the file
    // description.
    return QStringLiteral("%1://127.0.0.1:%2/FileService/FileService.asmx?wsdl")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

QString LoopbackSoapServer::drtServiceUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2/FileService/drTservice/DrTService.asmx?wsdl")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

void LoopbackSoapServer::on(const QString &operation, Script script)
{
    // A later script for the same operation replaces the earlier one.
    scripts_[operation] = std::move(script);
}

void LoopbackSoapServer::onGet(const QString &path, Script script)
{
    getRoutes_[path] = std::move(script);
}

void LoopbackSoapServer::once(const QString &operation, const Reply &reply)
{
    // Replies queue per operation and are taken from the front, so two calls of once answer the
    // next two calls. The name "GET" queues replies for unrouted GET requests.
    queued_[operation].push_back(reply);
}

QList<LoopbackSoapServer::Call> LoopbackSoapServer::calls(const QString &operation) const
{
    QList<Call> out;
    for (const Call &c : calls_)
        if (c.operation == operation)
            out << c;
    return out;
}

QByteArray LoopbackSoapServer::assembled(const QString &fileGuid) const
{
    QByteArray out;
    // An unknown guid gives an empty state, and so an empty result.
    const FileState state = files_.value(fileGuid);
    // Joins chips 0 to n-1 in order, as announced by the table. A chip that never arrived adds
    // nothing, so the result is shorter rather than padded.
    for (int i = 0; i < state.sizes.size(); ++i)
        out += state.chips.value(i);
    return out;
}

void LoopbackSoapServer::onConnection()
{
    // Takes every pending connection. With TLS this runs on pendingConnectionAvailable, which
    // comes only after the handshake.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        // Turns off Nagle's algorithm, so small replies go out at once.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // On hang-up the partial-request buffer is dropped. The socket is deleted later because
        // the signal is coming from it.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)  // a request that came with the end of the handshake
            onReadable(socket);
    }
}

// Handles as many complete requests as the buffer holds, so requests sent back to back in one read
// are all answered. A partial request waits for the next readyRead.
void LoopbackSoapServer::onReadable(QTcpSocket *socket)
{
    // Acknowledge at once: a delayed acknowledgement would hold a client that sends headers and body apart.
    const int on = 1;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    while (true) {
        // No blank line yet means the headers are incomplete, so wait for more bytes.
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Lines are split on '\n' and trimmed below, which removes the '\r'. A request line "POST
        // /x HTTP/1.1" gives the method "POST" and the path "/x".
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        Call call;
        call.method = QString::fromLatin1(requestLine.value(0));
        call.path = QString::fromLatin1(requestLine.value(1));
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // Header names are lower-cased. A header that repeats keeps its last value.
            call.headers.insert(name, value);
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "soapaction")
                call.soapAction = QString::fromUtf8(value).remove(QLatin1Char('"'));
        }
        // The body is not complete: return and keep the buffer, so the headers are parsed again on
        // the next read. E.g. with headers ending at 120 and a length of 300, 424 bytes are
        // needed.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        call.body = buffer.mid(headerEnd + 4, length);
        // Removes the request just read, so the loop can look at whatever follows it.
        buffer.remove(0, headerEnd + 4 + length);
        if (call.method == QLatin1String("POST")) {
            QXmlStreamReader xml(call.body);
            int depth = 0;
            while (!xml.atEnd()) {
                // Depth counts start elements only; end elements are skipped, never subtracted.
                // Envelope is 1 and Body is 2, so the operation is the third.
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                ++depth;
                if (depth == 3) {
                    call.operation = xml.name().toString();
                    call.ns = xml.namespaceUri().toString();
                } else if (depth == 4) {
                    const QString name = xml.name().toString();
                    // readText reads each parameter through to its end element, so depth goes back
                    // to 3 here, ready for the next sibling. A parameter whose name repeats keeps
                    // the last text.
                    call.params[name] = readText(xml);
                    --depth;
                }
            }
        }
        // With recording off no call is kept, but every call is still answered.
        if (recording)
            calls_.append(call);
        handle(socket, call);
    }
}

void LoopbackSoapServer::handle(QTcpSocket *socket, const Call &call)
{
    if (call.method == QLatin1String("GET")) {
        // GET routes match the path without its query, e.g. "/api/x?id=1" finds the route
        // "/api/x".
        if (const auto route = getRoutes_.constFind(call.path.section(QLatin1Char('?'), 0, 0));
            route != getRoutes_.constEnd()) {
            send(socket, call, (*route)(call));
            return;
        }
        // Every GET without a route counts as a description fetch, one answered with 404 included.
        ++descriptionFetches_;
        const bool file = call.path == QLatin1String("/FileService/FileService.asmx?wsdl");
        const bool drt = call.path == QLatin1String("/FileService/drTservice/DrTService.asmx?wsdl");
        // Replies queued with once("GET", …) answer unrouted GETs first, in order.
        if (queued_.contains(QStringLiteral("GET")) && !queued_[QStringLiteral("GET")].empty()) {
            Reply r = queued_[QStringLiteral("GET")].front();
            queued_[QStringLiteral("GET")].pop_front();
            send(socket, call, r);
            return;
        }
        Reply r;
        // The description goes into resultXml, which send writes unwrapped for a GET.
        if (file || drt)
            r.resultXml = QString::fromUtf8(description(drt));
        else
            r = Reply::http(404);
        send(socket, call, r);
        return;
    }
    if (call.operation.isEmpty()) {  // a plain POST of bytes: taken and acknowledged
        send(socket, call, Reply::http(200));
        return;
    }
    // Order of precedence: a queued once reply, then the operation's script, then the built-in
    // default.
    Reply reply;
    // operator[] creates an empty queue for an operation seen for the first time.
    auto &queue = queued_[call.operation];
    if (!queue.empty()) {
        reply = queue.front();
        queue.pop_front();
    } else if (scripts_.contains(call.operation)) {
        reply = scripts_[call.operation](call);
    } else {
        reply = defaultReply(call);
    }
    send(socket, call, reply);
}

LoopbackSoapServer::Reply LoopbackSoapServer::defaultReply(const Call &call)
{
    const QString &op = call.operation;
    // Empty when the call has no FileGUID parameter; that empty string is then used as the key
    // like any other guid.
    const QString guid = call.params.value(QStringLiteral("FileGUID"));
    if (op == QLatin1String("GetServerDateTime")) {
        // A fixed serverTime wins over the clock.
        if (!serverTime.isEmpty())
            return Reply::text(serverTime);
        return Reply::text(Clock::now().toString(QStringLiteral("yyyy-M-d H:m:s")));
    }
    if (op == QLatin1String("GetFileIndex")) {
        // A nonzero indexResult is returned without storing the announced table.
        if (indexResult != 0)
            return Reply::integer(indexResult);
        FileState state;
        state.table = call.params.value(QStringLiteral("IndexTable"));
        // The table is read as pairs of index and size, e.g. "0,1024,1,512," gives sizes {1024,
        // 512}. The index numbers themselves are ignored: a size's position gives its chip number.
        // An odd trailing number is dropped.
        const QStringList numbers = state.table.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i + 1 < numbers.size(); i += 2)
            state.sizes.append(numbers[i + 1].toInt());
        // Announcing a file again replaces its whole state, received chips and arrival counts
        // included.
        files_[guid] = state;
        return Reply::integer(0);
    }
    if (op == QLatin1String("GetFileData")) {
        // Chips are stored by their IndexID after base64 decoding. Every delivery is counted in
        // arrivals.
        FileState &state = files_[guid];
        const int chip = call.params.value(QStringLiteral("IndexID")).toInt();
        const QByteArray bytes = QByteArray::fromBase64(call.params.value(QStringLiteral("FileDataChip")).toLatin1());
        const int arrival = ++state.arrivals[chip];
        // A chip listed in lostOnce is counted but not stored on its first arrival. E.g. with
        // lostOnce {2}, CheckOutFile1 asks for chip 2 again, and the second copy is kept.
        if (!(arrival == 1 && lostOnce.contains(chip)))
            state.chips[chip] = bytes;
        // Runs for every arrival, a dropped first arrival included.
        if (onChip)
            onChip(chip);
        // GetFileData answers with no result element.
        return Reply::none();
    }
    if (op == QLatin1String("CheckOutFile1")) {
        // An unknown file answers "-2,0,".
        if (!files_.contains(guid))
            return Reply::text(QStringLiteral("-2,0,"));
        const FileState &state = files_[guid];
        QString wanted;
        // Lists each chip still missing as an index,size pair after "0,0,". E.g. sizes {1024, 512}
        // with only chip 0 received gives "0,0,1,512,". When nothing is missing the answer is
        // "<finalStatus>,0,", by default "1,0,".
        for (int i = 0; i < state.sizes.size(); ++i)
            if (!state.chips.contains(i))
                wanted += QStringLiteral("%1,%2,").arg(i).arg(state.sizes[i]);
        if (wanted.isEmpty())
            return Reply::text(QStringLiteral("%1,0,").arg(finalStatus));
        return Reply::text(QStringLiteral("0,0,") + wanted);
    }
    if (op == QLatin1String("ImportCheckData"))
        return Reply::integer(1);
    if (op == QLatin1String("DrTCheckUpLoad"))
        return Reply::text(QStringLiteral("<result><success>0</success></result>"));
    if (op == QLatin1String("HelloWorld"))
        return Reply::text(QStringLiteral("Hello World"));
    // Any other operation gets a fault that names it, so a test sees which operation it forgot to
    // script.
    return Reply::faultWith(QStringLiteral("operation %1 is not scripted").arg(op));
}

void LoopbackSoapServer::send(QTcpSocket *socket, const Call &call, const Reply &reply)
{
    // Nothing is written and the socket stays open, so the request waits until the client gives
    // up.
    if (reply.kind == Reply::Kind::Unanswered)
        return;
    // The write may run later, after the client has hung up and the socket is gone. The QPointer
    // turns that into a no-op, and the lambda holds its own copies of call and reply.
    QPointer<QTcpSocket> guard(socket);
    auto write = [this, guard, call, reply] {
        if (!guard)
            return;
        if (reply.kind == Reply::Kind::Close) {
            // abort drops the connection at once and discards any unwritten data.
            guard->abort();
            return;
        }
        QByteArray body;
        QByteArray contentType = "text/xml; charset=utf-8";
        // A Body reply is written as it stands. For a GET any other kind writes resultXml
        // unwrapped, so an Http reply to a GET has an empty body.
        if (reply.kind == Reply::Kind::Body) {
            body = reply.body;
            if (!reply.contentType.isEmpty())
                contentType = reply.contentType;
        } else if (call.method == QLatin1String("GET")) {
            body = reply.resultXml.toUtf8();
        } else if (reply.kind == Reply::Kind::Fault) {
            body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                   "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" +
                   escaped(reply.fault).toUtf8() + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
        } else if (reply.kind == Reply::Kind::Result) {
            // The response uses the request's namespace, or the file service's when the request
            // had none.
            body = Envelope(call.operation, reply.resultXml, reply.hasResult,
                            call.ns.isEmpty() ? FileNamespace() : call.ns);
        } else {
            // Only Http replies reach this branch: Close and Unanswered have already returned.
            contentType = "text/plain";
            body = reply.httpStatus >= 400 ? QByteArray("error") : QByteArray();
        }
        // The status line is built from httpStatus, e.g. a fault gives "HTTP/1.1 500 Internal
        // Server Error".
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.httpStatus) + ' ' + reasonOf(reply.httpStatus) +
                          "\r\nContent-Type: " + contentType;
        if (reply.announcedLength == Reply::Unannounced) {
            guard->write(head + "\r\nConnection: close\r\n\r\n" + body);
            guard->disconnectFromHost();  // after the pending bytes are written
            return;
        }
        // A given announcedLength is written even when it differs from the body, e.g. bytes("abc",
        // 10) announces 10 and sends 3.
        head += "\r\nContent-Length: " +
                QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : body.size()) +
                "\r\nConnection: keep-alive\r\n\r\n";
        // The connection stays open, and onReadable's loop takes the next request on it.
        guard->write(head + body);
    };
    // ready is checked every 2 ms on this object's event loop, and the reply goes out on the first
    // tick where it holds. When ready is set, delayMs is not used.
    if (reply.ready) {
        auto *poll = new QTimer(this);
        poll->setInterval(2);
        connect(poll, &QTimer::timeout, this, [poll, ready = reply.ready, write] {
            if (!ready())
                return;
            // The timer belongs to this object; it is stopped so it fires no more, and deleted
            // once the slot returns.
            poll->deleteLater();
            poll->stop();
            write();
        });
        poll->start();
    } else if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, this, write);
    } else {
        write();
    }
}

QByteArray LoopbackSoapServer::description(bool drt) const
{
    // As deployed: the endpoint names the maker's host; clients must keep the configured server instead.
    const QString service = drt ? QStringLiteral("DrTService") : QStringLiteral("FileService");
    const QString ns = drt ? DrTNamespace() : FileNamespace();
    // Two ports are listed: a SOAP 1.2 one whose address ends in "/v12", and a SOAP 1.1 one at the
    // bare location.
    const QString location = drt ? QStringLiteral("http://www.veltrosoft.com/FileService/drTservice/DrTService.asmx")
                                 : QStringLiteral("http://www.veltrosoft.com/FileService/FileService.asmx");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<wsdl:definitions xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
               "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" "
               "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" targetNamespace=\"%1\">"
               "<wsdl:service name=\"%2\">"
               "<wsdl:port name=\"%2Soap12\" binding=\"tns:%2Soap12\"><soap12:address location=\"%3/v12\"/></wsdl:port>"
               "<wsdl:port name=\"%2Soap\" binding=\"tns:%2Soap\"><soap:address location=\"%3\"/></wsdl:port>"
               "</wsdl:service></wsdl:definitions>")
        .arg(ns, service, location)
        .toUtf8();
}
