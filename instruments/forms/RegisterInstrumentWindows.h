#pragma once
// The show routines of the instrument dialogs: the device options (owner: the main window; true on OK, after which
// the main window applies the settings) and the KHB ST-360 settings (owner: the instrument component; true on OK).
class WindowRegistry;

void RegisterInstrumentWindows(WindowRegistry &registry);
