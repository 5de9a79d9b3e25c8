#include "foundation/MainInstrument.h"

#include "foundation/MyReg.h"

int SettingsInstrument::DriverType() const
{
    return MyReg::ReadSystemInteger(QStringLiteral("DeviceIndicator"), 2);
}
