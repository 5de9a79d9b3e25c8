/*
 * Maps the system options dialog onto three INI sections through MyReg: "systemOptions" and
 * "SystemOptions", which differ only in case, and "System". Read fills every field, using the
 * defaults passed to MyReg::ReadString. Refusal checks only the server addresses. Write builds the
 * list of key and value pairs, then writes them one by one. The intended order of calls is Read,
 * edit, Refusal, then Write only when Refusal is empty.
 */
#include "foundation/settings/SystemOptionsSettings.h"

#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"

#include <QStringList>

namespace {
// Both spellings are used as separate section names, and each key is read from and written to the
// one it belongs to.
const QString Lower = QStringLiteral("systemOptions");
const QString Upper = QStringLiteral("SystemOptions");
const QString System = QStringLiteral("System");

// Only the exact text "Y" turns a switch on; "y", "Yes" or "1" read as off.
bool readSwitch(const QString &section, const QString &key, const QString &def)
{
    return MyReg::ReadString(section, key, false, def) == QLatin1String("Y");
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}
}  // namespace

SystemOptionsSettings SystemOptionsSettings::Read()
{
    SystemOptionsSettings s;
    s.noNeedPassword = readSwitch(Lower, QStringLiteral("NoNeedPassWD"), QStringLiteral("N"));
    s.autoLoadContrast = readSwitch(Lower, QStringLiteral("AutoLoadContrast"), QStringLiteral("Y"));
    s.noNotifyNoUpload = readSwitch(Lower, QStringLiteral("NoNotifyNoupload"), QStringLiteral("N"));
    s.saveAndClose = readSwitch(Upper, QStringLiteral("SaveAndClose"), QStringLiteral("N"));
    s.finishAutoSave = readSwitch(Upper, QStringLiteral("FinishAutoSave"), QStringLiteral("N"));
    s.autoFixCheckrate = readSwitch(Upper, QStringLiteral("AutoFixCheckrate"), QStringLiteral("N"));
    s.useAudio = readSwitch(Upper, QStringLiteral("UseAudio"), QStringLiteral("N"));
    s.secondServer = readSwitch(Upper, QStringLiteral("SecondServerActive"), QStringLiteral("N"));
    // The name is lowered before the lookup, so "QCard" reads as "qcard"; a name outside the four,
    // such as "main", gives an empty loadFace.
    const QString face = MyReg::ReadString(Upper, QStringLiteral("LoadFace"), false, QStringLiteral("norvex")).toLower();
    static const QStringList faces{QStringLiteral("norvex"), QStringLiteral("qcard"), QStringLiteral("gccheck"),
                                   QStringLiteral("othercheck")};
    s.loadFace = faces.contains(face) ? face : QString();
    // When the key gives nothing, the second argument of ReadString supplies MyApp's default
    // server host as the address.
    s.address = MyReg::ReadString(Lower, QStringLiteral("NetTransAddress"), false, MyApp::DefaultServerHost());
    s.stationID = MyReg::ReadString(System, QStringLiteral("MyRegID"), false, QString());
    s.stationPassword = MyReg::ReadString(System, QStringLiteral("MyRegPwd"), false, QString());
    s.secondAddress = MyReg::ReadString(Lower, QStringLiteral("NetTransAddress1"), false, MyApp::DefaultServerHost());
    s.secondStationID = MyReg::ReadString(System, QStringLiteral("MyRegID1"), false, QString());
    s.secondStationPassword = MyReg::ReadString(System, QStringLiteral("MyRegPwd1"), false, QString());
    // The service account is only read here: Write stores neither field.
    s.serviceUser = MyReg::ReadString(System, QStringLiteral("ServiceUser"), false, QString());
    s.servicePassword = MyReg::ReadString(System, QStringLiteral("ServicePW"), false, QString());
    return s;
}

QString SystemOptionsSettings::Refusal() const
{
    // The address is trimmed first, so one made only of blanks is refused like an empty one.
    if (address.trimmed().isEmpty())
        return QStringLiteral("服务器地址不能为空！");
    // The second address is checked only when the second server is switched on; otherwise any
    // value passes.
    if (secondServer && secondAddress.trimmed().isEmpty())
        return QStringLiteral("第二服务器地址不能为空！");
    return {};
}

bool SystemOptionsSettings::Write() const
{
    struct Entry {
        QString section, key, value;
    };
    // The list order is the order of writing, with SecondServerActive first.
    QList<Entry> entries{
        {Upper, QStringLiteral("SecondServerActive"), yesNo(secondServer)},
        {Lower, QStringLiteral("NoNeedPassWD"), yesNo(noNeedPassword)},
        {Lower, QStringLiteral("AutoLoadContrast"), yesNo(autoLoadContrast)},
        {Lower, QStringLiteral("NoNotifyNoupload"), yesNo(noNotifyNoUpload)},
        {Upper, QStringLiteral("SaveAndClose"), yesNo(saveAndClose)},
        {Upper, QStringLiteral("FinishAutoSave"), yesNo(finishAutoSave)},
        {Upper, QStringLiteral("AutoFixCheckrate"), yesNo(autoFixCheckrate)},
        {Upper, QStringLiteral("UseAudio"), yesNo(useAudio)},
    };
    // An empty loadFace writes nothing, so whatever LoadFace the file already holds stays there.
    if (!loadFace.isEmpty())
        entries.append({Upper, QStringLiteral("LoadFace"), loadFace});
    entries.append({Lower, QStringLiteral("NetTransAddress"), address.trimmed()});
    entries.append({System, QStringLiteral("MyRegID"), stationID.trimmed()});
    entries.append({System, QStringLiteral("MyRegPwd"), stationPassword.trimmed()});
    // With the second server off, its three keys are not written and their earlier values stay in
    // the file.
    if (secondServer) {
        entries.append({Lower, QStringLiteral("NetTransAddress1"), secondAddress.trimmed()});
        entries.append({System, QStringLiteral("MyRegID1"), secondStationID.trimmed()});
        entries.append({System, QStringLiteral("MyRegPwd1"), secondStationPassword.trimmed()});
    }
    // Writing stops at the first key that fails; the keys before it have already been written.
    for (const Entry &e : entries)
        if (!MyReg::WriteString(e.section, e.key, false, e.value))
            return false;
    return true;
}
