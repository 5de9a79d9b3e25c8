#pragma once
// Installs the control and standard curve library into the channel windows (ContrastCurveLibrary): the silent
// by-date save of a control that ran its time, the save dialogs, the automatic load of a new window's last curve
// and the curve browser.
void RegisterContrastLibrary();
