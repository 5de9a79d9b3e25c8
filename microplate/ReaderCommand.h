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
// Opens the reader's port anew as the settings name it now, before a link (连接仪器, a plate window shown): a reader
// whose port was replaced or renamed since the start is reached without a restart. False, with the port and its
// cause told, when the port cannot be opened.
bool Reconnect();
}  // namespace ReaderCommand
