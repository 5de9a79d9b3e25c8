#pragma once
// Registers the show routines of the pesticide result entry with the window registry (WindowKind::CheckResult,
// AutoSavedResult and InstrumentResult), so that windows of other subsystems open it without linking it.

void RegisterCheckResultWindows();
