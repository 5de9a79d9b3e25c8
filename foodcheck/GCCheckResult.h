#pragma once
// The automation object through which another program (the data system of a qualitative/quantitative instrument)
// hands over measured items and the chromatogram: a D-Bus service on the session bus,
//   bus name "Quillfield.GCCheckResult", object "/GCCheckResult", interface "Quillfield.IGCCheckResult",
//   method ShowGCResult(av ItemNames, av ItemValues, v OtherInfo, ay CheckPic).
// Each name becomes an item's project with the value at the same index as its result (strings as they are, numbers in
// their general form), both carried whole to the entry; the picture bytes are written unchanged to TMP/ + a new braced
// GUID + ".wmf", readable by the station's user alone; the entry window then opens for a new record with them. More
// names than a new record can hold (GCCheckRules::MaxItems) and a picture the entry could never store
// (GCCheckRules::PictureLimit bytes or more) are refused with InvalidArgs before anything is written or shown. The
// reply is sent when that window closes, saved or not, so a caller must allow a long reply time. The bus handler itself
// returns at once (a delayed reply): the window opens from the event loop, never from inside the handler.
#include "foodcheck/GCCheckEntry.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class TGCCheckResult : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Quillfield.IGCCheckResult")
public:
    static QString ServiceName() { return QStringLiteral("Quillfield.GCCheckResult"); }
    static QString ObjectPath() { return QStringLiteral("/GCCheckResult"); }
    static QString InterfaceName() { return QStringLiteral("Quillfield.IGCCheckResult"); }
    // The error of a call while an entry window of this kind is open.
    static QString BusyError() { return QStringLiteral("Quillfield.Error.EntryOpen"); }

    explicit TGCCheckResult(QObject *parent = nullptr);

    // Exports the object and claims the name on the connection; false with the reason.
    bool Register(QDBusConnection connection, QString *error = nullptr);

    // A handed-over value as the entry shows it; nullopt for a value that is no text, number or truth value.
    static std::optional<QString> ValueText(const QVariant &value);
    // The results of the hand-over; nullopt when a name or value cannot be read or there are fewer values than names.
    static std::optional<QList<GCHandedResult>> Results(const QVariantList &itemNames,
                                                        const QVariantList &itemValues);
    // Writes the picture bytes to a new file in TMP/; empty (logged) when there are none or it cannot be written.
    static QString WritePicture(const QByteArray &bytes);

public slots:
    void ShowGCResult(const QVariantList &ItemNames, const QVariantList &ItemValues, const QDBusVariant &OtherInfo,
                      const QByteArray &CheckPic);

private:
    bool busy_ = false;  // a hand-over is waiting for its window or shown
};

// The start-up step: claims the service on the session bus once the main window runs. Without a session bus (or
// with the name taken) the failure is logged under "RegisterGCCheckResult" and the program goes on.
void RegisterGCCheckResult();
