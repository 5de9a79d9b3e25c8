#pragma once
// Registers the show routines of the auto-saved results window, the system options and the password change with
// the window registry (WindowKind::AutoSaveHistory, SystemOptions and SetPassword).

void RegisterSystemWindows();
