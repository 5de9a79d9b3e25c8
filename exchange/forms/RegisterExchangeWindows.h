#pragma once
// The batch-upload dialogs of the main window, under their kinds of the window registry.
class WindowRegistry;

void RegisterExchangeWindows(WindowRegistry &registry);
