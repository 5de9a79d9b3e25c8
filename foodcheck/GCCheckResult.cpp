/*
 * Serves a session-bus object whose ShowGCResult call hands measured results and a picture to a
 * new entry window. A call is refused with an error reply when another call is in progress or the
 * entry window is already open, and when it carries too many names or too large a picture. It is
 * also refused when some name or value cannot become text. An accepted call defers its reply,
 * writes the picture into TMP/, opens the window from the event loop and then answers the caller.
 * RegisterGCCheckResult parents the object to the application and deletes it again if registration
 * fails.
 */
#include "foodcheck/GCCheckResult.h"

#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/settings/PrivateFile.h"
#include "foundation/shell/WindowRegistry.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDir>
#include <QTimer>

TGCCheckResult::TGCCheckResult(QObject *parent)
    : QObject(parent)
{
}

bool TGCCheckResult::Register(QDBusConnection connection, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!connection.isConnected())
        return fail(QStringLiteral("no bus: ") + connection.lastError().message());
    // The object is exported before the name is claimed, and unexported again when the claim
    // fails, so a failed Register leaves no exported object behind.
    if (!connection.registerObject(ObjectPath(), this, QDBusConnection::ExportAllSlots))
        return fail(QStringLiteral("object not exported: ") + connection.lastError().message());
    if (!connection.registerService(ServiceName())) {
        const QString why = connection.lastError().message();
        connection.unregisterObject(ObjectPath());
        return fail(QStringLiteral("name not claimed: ") + why);
    }
    return true;
}

// Unwraps bus variants recursively and turns strings, booleans, integers and doubles into text.
// Any other type, such as a list or a map, gives nullopt, and the call is then refused.
std::optional<QString> TGCCheckResult::ValueText(const QVariant &value)
{
    const int type = value.typeId();
    if (type == qMetaTypeId<QDBusVariant>())
        return ValueText(value.value<QDBusVariant>().variant());
    if (type == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (type == qMetaTypeId<QDBusSignature>())
        return value.value<QDBusSignature>().signature();
    switch (type) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        // Booleans become "True" or "False".
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double:
        return NumberText::general(value.toDouble());
    default:
        return std::nullopt;
    }
}

std::optional<QList<GCHandedResult>> TGCCheckResult::Results(const QVariantList &itemNames,
                                                             const QVariantList &itemValues)
{
    // Values beyond the last name are ignored. Fewer values than names refuses the whole list, as
    // does any entry without text.
    if (itemValues.size() < itemNames.size())
        return std::nullopt;
    QList<GCHandedResult> results;
    for (int i = 0; i < itemNames.size(); ++i) {
        const auto name = ValueText(itemNames[i]);
        const auto value = ValueText(itemValues[i]);
        if (!name || !value)
            return std::nullopt;
        results << GCHandedResult{*name, *value};
    }
    return results;
}

QString TGCCheckResult::WritePicture(const QByteArray &bytes)
{
    // An empty name comes back both for no picture and for a failed write, which is logged; the
    // window then opens without a picture.
    if (bytes.isEmpty())
        return {};  // no picture: nothing to store either
    const QString folder = MyApp::AppPath() + QStringLiteral("TMP/");
    const QString file = folder + MyApp::NewGuidString() + QStringLiteral(".wmf");
    QString error;
    if (!QDir().mkpath(folder) || !PrivateFile::Write(file, bytes, &error)) {
        Mylog::WriteQuietly(file + QLatin1Char(' ') + error, QStringLiteral("ShowGCResultError"));
        return {};
    }
    return file;
}

void TGCCheckResult::ShowGCResult(const QVariantList &ItemNames, const QVariantList &ItemValues,
                                  const QDBusVariant &OtherInfo, const QByteArray &CheckPic)
{
    Q_UNUSED(OtherInfo)  // accepted and not used
    if (!calledFromDBus())
        return;
    // busy_ covers the span between accepting a call and the window being shown, when the registry
    // may not yet report the window as open.
    if (busy_ || WindowRegistry::instance().isOpen(WindowKind::GCCheck)) {
        sendErrorReply(BusyError(), QStringLiteral("定性定量检测窗口已经打开，请关闭后再传入检测结果。"));
        return;
    }
    // What no entry can hold is refused before anything is read, written or shown.
    if (ItemNames.size() > GCCheckRules::MaxItems()) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("ItemNames may hold at most %1 names").arg(GCCheckRules::MaxItems()));
        return;
    }
    if (CheckPic.size() >= GCCheckRules::PictureLimit) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("CheckPic must be smaller than %1 bytes").arg(GCCheckRules::PictureLimit));
        return;
    }
    const auto results = Results(ItemNames, ItemValues);
    if (!results) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("ItemValues must hold a text or number for every name of ItemNames"));
        return;
    }
    // The reply is deferred. The message and connection are copied so the queued lambda can answer
    // after this slot returns.
    setDelayedReply(true);
    busy_ = true;
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    // The window opens from the event loop; the caller gets its answer when the window is closed.
    QTimer::singleShot(0, this, [this, call, bus, results = *results, bytes = CheckPic]() mutable {
        const QString file = WritePicture(bytes);
        const auto shown = WindowRegistry::instance().show(WindowKind::GCCheckWithResults, nullptr,
                                                           {QVariant::fromValue(results), file});
        // busy_ is cleared only after show returns, so another call is refused until then.
        busy_ = false;
        bus.send(shown ? call.createReply()
                       : call.createErrorReply(QDBusError::Failed, QStringLiteral("no entry window")));
    });
}

void RegisterGCCheckResult()
{
    // Parented to the application so it lives as long as the application, unless registration
    // fails and it is deleted at once with the reason logged.
    auto *service = new TGCCheckResult(QCoreApplication::instance());
    QString error;
    if (!service->Register(QDBusConnection::sessionBus(), &error)) {
        Mylog::WriteQuietly(error, QStringLiteral("RegisterGCCheckResult"));
        delete service;
    }
}
