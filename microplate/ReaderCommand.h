#pragma once
// The plate windows' way to their reader: the main window's instrument (or, without one, the settings' stand-in
// that refuses every command) and one command run so that a refusal is logged under the operation's name and
// told to the user as "仪器连接失败，请确定仪器连接是否正常".
#include <QString>
#include <functional>

class MainInstrument;

namespace ReaderCommand {
MainInstrument &Instrument();
int DriverType();
// False when the reader refused the command.
bool Run(const QString &operation, const std::function<void(MainInstrument &)> &call);
}  // namespace ReaderCommand
