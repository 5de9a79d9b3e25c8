#pragma once
// Registers the microplate windows' show routines with the WindowRegistry (called once at start-up).
void RegisterMicroplateWindows();
