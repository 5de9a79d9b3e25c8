#pragma once
// The show routines of the instrument dialogs: the device options (owner: the main window; true on OK, after which
// the main window applies the settings), the KHB ST-360 settings (owner: the instrument component; true on OK) and
// the stored-result read dialog (owner: the main window; [readAll, sinceDate] on OK, nothing on cancel), the
// GDYN-308S record list (modal) and the SF-510 temporary results (AppendTempCheckData, eight texts).
class WindowRegistry;

void RegisterInstrumentWindows(WindowRegistry &registry);
