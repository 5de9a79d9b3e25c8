#include "foundation/shell/MainInstrument.h"

#include "foundation/settings/MyReg.h"

#include <stdexcept>
#include <string>

namespace {
// Not owned here: attach only stores the pointer, attach(nullptr) clears it, and it stays null
// until the first attach.
MainInstrument *g_attached = nullptr;

// Shared by the refusing stubs below; being [[noreturn]], it lets each void stub end in it.
[[noreturn]] void noComponent(const char *operation)
{
    throw std::runtime_error(std::string("No instrument component is attached; ") + operation + " cannot be sent");
}
}  // namespace

MainInstrument *MainInstrument::attached()
{
    return g_attached;
}

void MainInstrument::attach(MainInstrument *instrument)
{
    g_attached = instrument;
}

// The cause goes on its own line, e.g. "Cannot open port" with "/dev/ttyUSB0: busy" gives two
// lines; an empty cause leaves the message alone.
QString MainInstrument::PortFailureText(const QString &message, const QString &cause)
{
    return cause.isEmpty() ? message : message + QLatin1Char('\n') + cause;
}

// Refuses with the channel number in the text (channel 3 gives "...; channel 3 cannot be opened"),
// a std::exception as the interface promises.
void SettingsInstrument::OpenChannel(int channel)
{
    throw std::runtime_error("No instrument component is attached; channel " + std::to_string(channel)
                             + " cannot be opened");
}

// The integer under DeviceIndicator in the system settings, with 2 passed as the default.
int SettingsInstrument::DriverType() const
{
    return MyReg::ReadSystemInteger(QStringLiteral("DeviceIndicator"), 2);
}

// Each command from here on throws through noComponent, so a caller's catch for std::exception
// also covers the case with no component.
void SettingsInstrument::StartInstrumentRead() { noComponent("StartInstrumentRead"); }
void SettingsInstrument::DisconnectInstrument() { noComponent("DisconnectInstrument"); }
void SettingsInstrument::SendMK3Link() { noComponent("SendMK3Link"); }
void SettingsInstrument::SendMK3Read() { noComponent("SendMK3Read"); }
void SettingsInstrument::SendMK3Stop() { noComponent("SendMK3Stop"); }
void SettingsInstrument::SetMK3ShakeSpeed(int) { noComponent("SetMK3ShakeSpeed"); }
void SettingsInstrument::SendMK3Shake(const QString &) { noComponent("SendMK3Shake"); }
void SettingsInstrument::SendDNM9602Link() { noComponent("SendDNM9602Link"); }
void SettingsInstrument::SendDNM9602Release() { noComponent("SendDNM9602Release"); }
void SettingsInstrument::ImportDG5033AFile() { noComponent("ImportDG5033AFile"); }
void SettingsInstrument::SendKHBST360Measure() { noComponent("SendKHBST360Measure"); }
void SettingsInstrument::SendHZTM96HLink() { noComponent("SendHZTM96HLink"); }
void SettingsInstrument::SendHZTM96HMeasure(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t)
{
    noComponent("SendHZTM96HMeasure");
}
void SettingsInstrument::SendSF510Read(int) { noComponent("SendSF510Read"); }
void SettingsInstrument::SendSF510Stop() { noComponent("SendSF510Stop"); }
void SettingsInstrument::SendSF510Shake(int, int) { noComponent("SendSF510Shake"); }
void SettingsInstrument::PollYXXPR8T() { noComponent("PollYXXPR8T"); }
void SettingsInstrument::SendYXXPR8TBlank() { noComponent("SendYXXPR8TBlank"); }
void SettingsInstrument::SendYXXPR8TConnect() { noComponent("SendYXXPR8TConnect"); }
void SettingsInstrument::ReadGDYN308SRecords() { noComponent("ReadGDYN308SRecords"); }
void SettingsInstrument::SendText(const QString &) { noComponent("SendText"); }
void SettingsInstrument::NumberSeriesTester(int) { noComponent("NumberSeriesTester"); }
void SettingsInstrument::LinkOptizen2120() { noComponent("LinkOptizen2120"); }
void SettingsInstrument::LinkOptizen2120A() { noComponent("LinkOptizen2120A"); }
void SettingsInstrument::MeasureOptizen2120(const QString &, const QString &) { noComponent("MeasureOptizen2120"); }
void SettingsInstrument::MeasureOptizen2120A(const QString &, const QString &) { noComponent("MeasureOptizen2120A"); }
void SettingsInstrument::QueryOptizen2120AUnit(const QString &) { noComponent("QueryOptizen2120AUnit"); }
