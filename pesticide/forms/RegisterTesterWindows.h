#pragma once
// The show routines of the multi-channel testers' windows: the SPR-88/SPR-88C window (WindowKind::SPR88Check) and
// the YXXPR-8T window (WindowKind::YXXPR8TCheck); each returns the window.
class WindowRegistry;

void RegisterTesterWindows(WindowRegistry &registry);
