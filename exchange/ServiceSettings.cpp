/*
 * Reads the web-service settings from the WebService section through MyReg, each with a built-in
 * default, and derives the validate code from them. Text settings are trimmed, and integer
 * settings fall back to their defaults when they are zero or negative.
 */
#include "exchange/ServiceSettings.h"

#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"

namespace ServiceSettings {

namespace {
QString read(const QString &key, const QString &def)
{
    return MyReg::ReadString(Section(), key, false, def).trimmed();
}
}  // namespace

QString Section()
{
    return QStringLiteral("WebService");
}

QString DefaultFileServiceNamespace()
{
    return QStringLiteral("http://www.veltrosoft.com/FileService/");
}

QString DefaultDrTServiceNamespace()
{
    return QStringLiteral("http://www.veltrosoft.com/DrTService/");
}

QString FileServiceNamespace()
{
    return read(QStringLiteral("FileServiceNamespace"), DefaultFileServiceNamespace());
}

QString DrTServiceNamespace()
{
    return read(QStringLiteral("DrTServiceNamespace"), DefaultDrTServiceNamespace());
}

std::array<int, 4> ValidateCodeWeights()
{
    std::array<int, 4> weights{1, 1, 1, 1};
    const QStringList parts = read(QStringLiteral("ValidateCodeWeights"), QStringLiteral("1,1,1,1"))
                                  .split(QLatin1Char(','));
    // Anything but exactly four comma-separated integers leaves every weight at 1; both "2,1,1"
    // and "2,x,1,1" give 1,1,1,1.
    if (parts.size() != 4)
        return weights;
    std::array<int, 4> read{};
    for (int i = 0; i < 4; ++i) {
        const auto v = NumberText::toInteger(parts[i]);
        if (!v)
            return weights;
        read[i] = int(*v);
    }
    return read;
}

QString ValidateCode(const QDateTime &moment)
{
    return ValidateCode(moment, ValidateCodeWeights());
}

QString ValidateCode(const QDateTime &moment, const std::array<int, 4> &w)
{
    // The weighted sum of hour, year, month and day, computed in 64 bits and returned as decimal
    // text; weights 2,0,0,0 at 14:05 give "28".
    const qint64 sum = qint64(w[0]) * moment.time().hour() + qint64(w[1]) * moment.date().year() +
                       qint64(w[2]) * moment.date().month() + qint64(w[3]) * moment.date().day();
    return QString::number(sum);
}

QString CheckKindUser()
{
    return read(QStringLiteral("CheckKindUser"), QStringLiteral("holvin"));
}

QString CheckKindPassword()
{
    return read(QStringLiteral("CheckKindPassword"), QStringLiteral("7p4w9h"));
}

int RequestTimeoutMs()
{
    const int ms = MyReg::ReadInteger(Section(), QStringLiteral("RequestTimeoutMs"), 60000);
    // Zero or a negative value falls back to 60000 ms.
    return ms > 0 ? ms : 60000;
}

int SecondServiceCallLimitMs()
{
    const int ms = MyReg::ReadInteger(Section(), QStringLiteral("SecondServiceCallLimitMs"), 10000);
    // The same rule with a default of 10000 ms.
    return ms > 0 ? ms : 10000;
}

QString DrTServiceURL(int server)
{
    // The server address is joined without a separator, so it has to end in its own slash.
    return MyApp::ServerAddress(server) + QStringLiteral("FileService/drTservice/DrTService.asmx?wsdl");
}

}  // namespace ServiceSettings
