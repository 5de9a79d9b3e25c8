/*
 * Implements the SOAP client. `envelope` writes the request body and `call` posts it. `perform`
 * then waits for the reply in a local event loop, under a timer and a byte bound. `readAnswer`
 * walks the answer through `AnswerReader`, which refuses document type declarations and entity
 * references and limits element count and depth, and returns the result element as a `SoapValue`
 * tree. The typed readers of `SoapValue` convert that tree and raise `SoapError(BadAnswer)` when
 * an element does not fit. `get` shares `perform` for plain fetches, and both requests turn off
 * automatic redirects.
 */
#include "exchange/SoapClient.h"

#include "exchange/CertificateRefusal.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>
#include <optional>

namespace {

// The envelope namespace is matched by URI, so an answer may use any prefix for it; `xsi` is also
// used to read `nil` attributes.
const QString EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString XsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString XsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

[[noreturn]] void badAnswer(const QString &what)
{
    throw SoapError(SoapError::Kind::BadAnswer, QStringLiteral("服务器的应答无法识别：") + what);
}

// `status` stays 0 when the reply carries no HTTP status, as after a transport failure.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// The reply belongs to the network manager's thread machinery, so it is released with
// `deleteLater` rather than deleted while signals may still be queued for it.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

[[noreturn]] void tooLarge(const QString &what)
{
    throw SoapError(SoapError::Kind::BadAnswer, QStringLiteral("%1：服务器的应答超过 %2 字节，已拒收")
                                                    .arg(what)
                                                    .arg(SoapClient::MaxAnswerBytes));
}

// Waits for one request in a local event loop, with a real limit on the whole request. The body is taken as it
// arrives, so an answer beyond the size bound is cut off there instead of being buffered whole.
HttpAnswer perform(QNetworkReply *raw, int timeoutMs, const QString &what)
{
    // Taking ownership first means every throw below still releases the reply.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(raw);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool oversized = false;
    QList<QSslError> refused;  // never ignored: the request then ends before anything of it is sent
    HttpAnswer answer;
    // Aborting makes the reply finish with an error, which ends the loop; `oversized` is checked
    // before that error so the size refusal wins.
    const auto refuse = [&] {
        oversized = true;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A server that announces a `Content-Length` above `MaxAnswerBytes` is cut off before any body
    // is read; an answer without that header is bounded by `readyRead` instead.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > SoapClient::MaxAnswerBytes && !oversized)
            refuse();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (oversized)
            return;
        // At most one byte past the bound is taken; for example, with 8,388,600 bytes held it
        // reads up to 9, and reaching 8,388,609 trips the refusal.
        answer.body += reply->read(SoapClient::MaxAnswerBytes + 1 - answer.body.size());
        if (answer.body.size() > SoapClient::MaxAnswerBytes)
            refuse();
    });
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop,
                     [&](const QList<QSslError> &errors) { refused += errors; });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // A `timeoutMs` of 0 or less starts no timer, so the request then waits without a time limit.
    if (timeoutMs > 0)
        timer.start(timeoutMs);
    // Entering the loop only while the reply still runs keeps it from waiting on a `finished`
    // signal that has already passed; user input is held back meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (oversized)
        tooLarge(what);
    // The status is read before the timeout check but is used only further down, to tell a fault
    // from other HTTP errors.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut)
        throw SoapError(SoapError::Kind::Timeout,
                        QStringLiteral("%1：服务器在 %2 毫秒内没有应答").arg(what).arg(timeoutMs));
    // This picks up bytes that arrived without a `readyRead` being handled, such as data buffered
    // when the reply had already finished.
    answer.body += reply->read(SoapClient::MaxAnswerBytes + 1 - answer.body.size());
    if (answer.body.size() > SoapClient::MaxAnswerBytes)
        tooLarge(what);
    // Certificate refusals are checked before the reply's generic error, which the same refusal
    // would also set, so they surface as `Kind::Certificate`.
    if (!refused.isEmpty())
        throw SoapError(SoapError::Kind::Certificate, CertificateRefusal::Message(refused),
                        QStringLiteral("%1: %2").arg(what, CertificateRefusal::LibraryText(reply->errorString(), refused)));
    if (reply->error() != QNetworkReply::NoError) {
        // A SOAP fault travels with status 500; its text says more than the status.
        if (answer.status == 500 && answer.body.contains("Fault"))
            return answer;
        // Errors without an HTTP status of 400 or more, such as connection failures, fall through
        // to `Transport`.
        if (answer.status >= 400)
            throw SoapError(SoapError::Kind::Http,
                            QStringLiteral("%1：HTTP %2 %3")
                                .arg(what)
                                .arg(answer.status)
                                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        throw SoapError(SoapError::Kind::Transport, QStringLiteral("%1：%2").arg(what, reply->errorString()));
    }
    return answer;
}

// Reads an answer's elements under the bounds of depth and count; the caller checks the reader's error state
// once the whole document has been read.
class AnswerReader
{
public:
    explicit AnswerReader(const QByteArray &body)
        : xml_(body)
    {
    }

    // Every token of a document passes through here, including those read by `element` and `skip`,
    // so the element count covers the whole answer.
    QXmlStreamReader::TokenType next()
    {
        const auto token = xml_.readNext();
        // SOAP messages carry no document type declaration; refusing it also refuses entity expansion.
        if (token == QXmlStreamReader::DTD)
            badAnswer(QStringLiteral("应答中含有文档类型声明"));
        if (token == QXmlStreamReader::EntityReference)
            badAnswer(QStringLiteral("应答中含有未定义的实体 %1").arg(xml_.name().toString()));
        if (token == QXmlStreamReader::StartElement && ++elements_ > SoapClient::MaxAnswerElements)
            badAnswer(QStringLiteral("应答的元素超过 %1 个").arg(SoapClient::MaxAnswerElements));
        return token;
    }

    // The element just started, with its content; `depth` is its level in the document (the envelope is 1).
    SoapValue element(int depth)
    {
        // `depth` grows by one per nested call, so this check also bounds the recursion of
        // `element`.
        if (depth > SoapClient::MaxAnswerDepth)
            badAnswer(QStringLiteral("应答的嵌套超过 %1 层").arg(SoapClient::MaxAnswerDepth));
        SoapValue value;
        value.name = xml_.name().toString();
        // Only the exact text `true` counts as nil; `1` does not.
        value.isNil = xml_.attributes().value(XsiNs, QStringLiteral("nil")) == QLatin1String("true");
        // Nested elements consume their own end tags inside the recursive call, so the first
        // `EndElement` seen here is this element's own.
        while (!xml_.atEnd()) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement)
                value.children.append(element(depth + 1));
            else if (token == QXmlStreamReader::Characters)
                value.text += xml_.text();
            else if (token == QXmlStreamReader::EndElement)
                break;
        }
        // With child elements present, text made only of whitespace (the indentation between
        // children) is dropped; other mixed text is kept untrimmed.
        if (!value.children.isEmpty())
            value.text = value.text.trimmed().isEmpty() ? QString() : value.text;
        return value;
    }

    // Reads the rest of an element that is not wanted (at level `depth`), still under the bounds.
    void skip(int depth)
    {
        // `level` counts open elements from the skipped one down. For example, `skip(3)` over
        // `<a><b/></a>` goes 3→4 on `b`, back to 3 on its end, then to 2 on `a`'s end, which stops
        // the loop.
        int level = depth;
        while (level >= depth && !xml_.atEnd()) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement && ++level > SoapClient::MaxAnswerDepth)
                badAnswer(QStringLiteral("应答的嵌套超过 %1 层").arg(SoapClient::MaxAnswerDepth));
            else if (token == QXmlStreamReader::EndElement)
                --level;
        }
    }

    QXmlStreamReader &xml() { return xml_; }

private:
    QXmlStreamReader xml_;
    int elements_ = 0;
};

}  // namespace

// This returns the first child with the name, as a pointer into `children` that stays valid only
// while this value lives and is unchanged.
const SoapValue *SoapValue::child(const QString &localName) const
{
    for (const SoapValue &c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

int SoapValue::toInt() const
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // An element with children never reads as an integer, even if its text would parse; the
    // message shows at most 40 characters of the text.
    if (!ok || !children.isEmpty())
        badAnswer(QStringLiteral("%1 不是整数（%2）").arg(name, text.left(40)));
    return v;
}

// Only `true`, `1`, `false` and `0` are accepted, after trimming; no return follows the last line
// because `badAnswer` never returns.
bool SoapValue::toBool() const
{
    const QString t = text.trimmed();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    badAnswer(QStringLiteral("%1 不是布尔值（%2）").arg(name, t.left(40)));
}

QByteArray SoapValue::toBytes() const
{
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        badAnswer(QStringLiteral("%1 不是 base64 数据").arg(name));
    return *decoded;
}

// Each child must be an `int` element; an element without children yields an empty vector.
QVector<int> SoapValue::toIntArray() const
{
    QVector<int> out;
    for (const SoapValue &c : children) {
        if (c.name != QLatin1String("int"))
            badAnswer(QStringLiteral("%1 中出现 %2").arg(name, c.name));
        out.append(c.toInt());
    }
    return out;
}

// This reads the shape that `envelope` writes for a table parameter: `ArrayOfInt` rows of `int`
// elements.
QVector<QVector<int>> SoapValue::toIntTable() const
{
    QVector<QVector<int>> out;
    for (const SoapValue &c : children) {
        if (c.name != QLatin1String("ArrayOfInt"))
            badAnswer(QStringLiteral("%1 中出现 %2").arg(name, c.name));
        out.append(c.toIntArray());
    }
    return out;
}

// Item text is kept as sent, untrimmed; an item with child elements is refused.
QStringList SoapValue::toStringArray() const
{
    QStringList out;
    for (const SoapValue &c : children) {
        if (c.name != QLatin1String("string") || !c.children.isEmpty())
            badAnswer(QStringLiteral("%1 中出现 %2").arg(name, c.name));
        out.append(c.text);
    }
    return out;
}

QVector<QStringList> SoapValue::toStringTable() const
{
    QVector<QStringList> out;
    for (const SoapValue &c : children) {
        if (c.name != QLatin1String("ArrayOfString"))
            badAnswer(QStringLiteral("%1 中出现 %2").arg(name, c.name));
        out.append(c.toStringArray());
    }
    return out;
}

SoapClient::SoapClient(QNetworkAccessManager *network, QUrl endpoint, QString ns, int timeoutMs)
    : network_(network)
    , endpoint_(std::move(endpoint))
    , ns_(std::move(ns))
    , timeoutMs_(timeoutMs)
{
}

// The namespace declarations come before the envelope element and so land on it. The default
// namespace is set on the operation element, which puts the operation and every parameter element
// in `ns_`.
QByteArray SoapClient::envelope(const QString &operation, const QList<SoapParam> &params) const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(EnvelopeNs, QStringLiteral("soap"));
    xml.writeNamespace(XsiNs, QStringLiteral("xsi"));
    xml.writeNamespace(XsdNs, QStringLiteral("xsd"));
    xml.writeStartElement(EnvelopeNs, QStringLiteral("Envelope"));
    xml.writeStartElement(EnvelopeNs, QStringLiteral("Body"));
    xml.writeStartElement(operation);
    xml.writeDefaultNamespace(ns_);
    for (const SoapParam &p : params) {
        // Each parameter's type picks its encoding; `writeTextElement` escapes string content.
        std::visit(
            [&](const auto &v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, QString>) {
                    xml.writeTextElement(p.name, v);
                } else if constexpr (std::is_same_v<T, int>) {
                    xml.writeTextElement(p.name, QString::number(v));
                } else if constexpr (std::is_same_v<T, bool>) {
                    xml.writeTextElement(p.name, v ? QStringLiteral("true") : QStringLiteral("false"));
                } else if constexpr (std::is_same_v<T, QByteArray>) {
                    xml.writeTextElement(p.name, QString::fromLatin1(v.toBase64()));
                } else {
                    // The remaining variant alternative is the table of integers, written as rows
                    // the same way `toIntTable` reads them.
                    xml.writeStartElement(p.name);
                    for (const QVector<int> &row : v) {
                        xml.writeStartElement(QStringLiteral("ArrayOfInt"));
                        for (int n : row)
                            xml.writeTextElement(QStringLiteral("int"), QString::number(n));
                        xml.writeEndElement();
                    }
                    xml.writeEndElement();
                }
            },
            p.value);
    }
    // These close the operation element, `Body` and `Envelope`, in that order.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

SoapValue SoapClient::readAnswer(const QByteArray &body, const QString &operation)
{
    // The size is checked again because `readAnswer` can be called directly with a body that
    // `perform` never bounded.
    if (body.size() > MaxAnswerBytes)
        tooLarge(operation);
    AnswerReader reader(body);
    QXmlStreamReader &xml = reader.xml();
    // Envelope, then Body, then the response element (or a fault). The document is read to its end before any
    // of it counts: an answer cut short or followed by garbage is no answer.
    std::optional<SoapValue> response;
    // `element` and `skip` consume the end tag of what they read, so `depth` is lowered by hand
    // after each of them.
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = reader.next();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1) {
            if (xml.name() != QLatin1String("Envelope"))
                badAnswer(QStringLiteral("不是 SOAP 信封"));
        } else if (depth == 2 && xml.name() == QLatin1String("Body")) {
            // read on into the body
        } else if (depth == 3 && !response) {
            response = reader.element(depth);
            --depth;
        } else {
            reader.skip(depth);
            --depth;
        }
    }
    // The reader's error is only looked at here, after the loop has run to the end, so a truncated
    // document or trailing garbage rejects the whole answer.
    if (xml.hasError())
        badAnswer(xml.errorString());
    if (!response)
        badAnswer(QStringLiteral("应答中没有内容"));
    if (response->name == QLatin1String("Fault")) {
        // Either fault part may be missing; it then shows as empty text in the message.
        const SoapValue *text = response->child(QStringLiteral("faultstring"));
        const SoapValue *code = response->child(QStringLiteral("faultcode"));
        throw SoapError(SoapError::Kind::Fault, QStringLiteral("服务器返回错误（%1）：%2")
                                                    .arg(code ? code->text.trimmed() : QString(),
                                                         text ? text->text.trimmed() : QString()));
    }
    if (const SoapValue *result = response->child(operation + QStringLiteral("Result")))
        return *result;
    // An answer without the result element yields a nil value named `<operation>Result` with no
    // text or children.
    return SoapValue{operation + QStringLiteral("Result"), {}, {}, true};
}

SoapValue SoapClient::call(const QString &operation, const QList<SoapParam> &params) const
{
    QNetworkRequest request(endpoint_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // The `SOAPAction` header is the namespace followed directly by the operation, in quotes, so
    // `ns_` must carry its own trailing separator if the service expects one.
    request.setRawHeader("SOAPAction", '"' + (ns_ + operation).toUtf8() + '"');
    // Redirects are not followed, so the post only ever goes to `endpoint_`.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const HttpAnswer answer = perform(network_->post(request, envelope(operation, params)), timeoutMs_, operation);
    return readAnswer(answer.body, operation);
}

QByteArray SoapClient::get(QNetworkAccessManager *network, const QUrl &url, int timeoutMs, const Headers &headers)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The URL without user info names the request in error texts, which keeps credentials out of
    // messages.
    return perform(network->get(request), timeoutMs, url.toString(QUrl::RemoveUserInfo)).body;
}

// `own` is replaced only when `given` is null; the returned pointer then lives as long as `own`.
QNetworkAccessManager *SoapClient::NetworkOf(std::unique_ptr<QNetworkAccessManager> &own, QNetworkAccessManager *given)
{
    if (given)
        return given;
    own = std::make_unique<QNetworkAccessManager>();
    return own.get();
}
