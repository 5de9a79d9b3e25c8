#include "exchange/SoapClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>

namespace {

const QString EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString XsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString XsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

[[noreturn]] void badAnswer(const QString &what)
{
    throw SoapError(SoapError::Kind::BadAnswer, QStringLiteral("服务器的应答无法识别：") + what);
}

struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Waits for one request in a local event loop, with a real limit on the whole request.
HttpAnswer perform(QNetworkReply *raw, int timeoutMs, const QString &what)
{
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(raw);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    if (timeoutMs > 0)
        timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut)
        throw SoapError(SoapError::Kind::Timeout,
                        QStringLiteral("%1：服务器在 %2 毫秒内没有应答").arg(what).arg(timeoutMs));
    answer.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        // A SOAP fault travels with status 500; its text says more than the status.
        if (answer.status == 500 && answer.body.contains("Fault"))
            return answer;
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

SoapValue readElement(QXmlStreamReader &xml)
{
    SoapValue value;
    value.name = xml.name().toString();
    value.isNil = xml.attributes().value(XsiNs, QStringLiteral("nil")) == QLatin1String("true");
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            value.children.append(readElement(xml));
        else if (token == QXmlStreamReader::Characters)
            value.text += xml.text();
        else if (token == QXmlStreamReader::EndElement)
            break;
    }
    if (!value.children.isEmpty())
        value.text = value.text.trimmed().isEmpty() ? QString() : value.text;
    return value;
}

}  // namespace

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
    if (!ok || !children.isEmpty())
        badAnswer(QStringLiteral("%1 不是整数（%2）").arg(name, text.left(40)));
    return v;
}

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
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

SoapValue SoapClient::readAnswer(const QByteArray &body, const QString &operation)
{
    QXmlStreamReader xml(body);
    // Envelope, then Body, then the response element (or a fault).
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1) {
            if (xml.name() != QLatin1String("Envelope"))
                badAnswer(QStringLiteral("不是 SOAP 信封"));
            continue;
        }
        if (depth == 2) {
            if (xml.name() != QLatin1String("Body")) {
                xml.skipCurrentElement();
                --depth;
            }
            continue;
        }
        SoapValue response = readElement(xml);
        if (response.name == QLatin1String("Fault")) {
            const SoapValue *text = response.child(QStringLiteral("faultstring"));
            const SoapValue *code = response.child(QStringLiteral("faultcode"));
            throw SoapError(SoapError::Kind::Fault,
                            QStringLiteral("服务器返回错误（%1）：%2")
                                .arg(code ? code->text.trimmed() : QString(),
                                     text ? text->text.trimmed() : QString()));
        }
        if (const SoapValue *result = response.child(operation + QStringLiteral("Result")))
            return *result;
        return SoapValue{operation + QStringLiteral("Result"), {}, {}, true};
    }
    if (xml.hasError())
        badAnswer(xml.errorString());
    badAnswer(QStringLiteral("应答中没有内容"));
}

SoapValue SoapClient::call(const QString &operation, const QList<SoapParam> &params) const
{
    QNetworkRequest request(endpoint_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + (ns_ + operation).toUtf8() + '"');
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const HttpAnswer answer = perform(network_->post(request, envelope(operation, params)), timeoutMs_, operation);
    return readAnswer(answer.body, operation);
}

QByteArray SoapClient::get(QNetworkAccessManager *network, const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return perform(network->get(request), timeoutMs, url.toString(QUrl::RemoveUserInfo)).body;
}
