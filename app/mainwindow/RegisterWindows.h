#pragma once
// Registers the show routines of every window the main window opens (WindowRegistry). Each subsystem that brings
// windows adds one call here when they land; the program calls this once before the main window is created.
void RegisterProgramWindows();
