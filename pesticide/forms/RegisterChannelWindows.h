#pragma once
// The show routines of the pesticide channel windows and their settings dialogs: the channel test window
// ([channel]; owner: the main window or the flow panel it is placed in), the pesticide options and the
// calibration form ([name, rate], returns true when stored).
class WindowRegistry;

void RegisterChannelWindows(WindowRegistry &registry);
