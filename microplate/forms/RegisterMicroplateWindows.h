#pragma once
// Registers the microplate windows' show routines with the WindowRegistry (called once at start-up), so that the
// main window and the record query open them without linking them:
//   WindowKind::MBYCheck      the enzyme-immunoassay window; returns it (QObject *), already open or new.
//   WindowKind::DNM9602Check  the DNM-9602 reader window.
//   WindowKind::MK3Check      the 96-well inhibition test window; returns it.
//   WindowKind::MBYCheckQuery the microplate record query (owner: the main window); returns it.
void RegisterMicroplateWindows();
