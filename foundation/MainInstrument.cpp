/*
 * Holds the one instrument pointer in this file's static storage, which attach sets and attached
 * returns (null until set). Also gives the settings-based fallback its driver type and its refusal
 * to open any channel.
 */
#include "foundation/MainInstrument.h"

#include "foundation/MyReg.h"

#include <stdexcept>
#include <string>

namespace {
MainInstrument *g_attached = nullptr;
}

MainInstrument *MainInstrument::attached()
{
    return g_attached;
}

void MainInstrument::attach(MainInstrument *instrument)
{
    g_attached = instrument;
}

void SettingsInstrument::OpenChannel(int channel)
{
    throw std::runtime_error("No instrument component is attached; channel " + std::to_string(channel)
                             + " cannot be opened");
}

int SettingsInstrument::DriverType() const
{
    return MyReg::ReadSystemInteger(QStringLiteral("DeviceIndicator"), 2);
}
