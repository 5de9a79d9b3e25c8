/*
 * Routes plate-window commands to the attached main instrument, or to one function-local
 * SettingsInstrument when none is attached. A thrown error becomes a log entry plus a warning, so
 * callers see only true or false.
 */
#include "microplate/ReaderCommand.h"

#include "foundation/settings/AppError.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"

#include <exception>

namespace ReaderCommand {

MainInstrument &Instrument()
{
    // Made once on first use and kept for the program's life, so the returned reference stays
    // valid.
    static SettingsInstrument none;
    MainInstrument *attached = MainInstrument::attached();
    return attached ? *attached : none;
}

int DriverType()
{
    return Instrument().DriverType();
}

bool Run(const QString &operation, const std::function<void(MainInstrument &)> &call)
{
    try {
        call(Instrument());
        return true;
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(ErrorText(e), operation);
    } catch (...) {
        Mylog::WriteQuietly(QStringLiteral("unknown error"), operation);
    }
    MyApp::ShowWarning(QStringLiteral("仪器连接失败，请确定仪器连接是否正常"));
    return false;
}

bool Reconnect()
{
    // Only std::exception is caught; the warning joins the port message with the error's text.
    try {
        Instrument().Reconnect();
        return true;
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(ErrorText(e), QStringLiteral("Reconnect"));
        MyApp::ShowWarning(MainInstrument::PortFailureText(
            QStringLiteral("串口打开失败！请检查串口设置或是否已被其它程序占用！"), ErrorText(e)));
    }
    return false;
}

}  // namespace ReaderCommand
