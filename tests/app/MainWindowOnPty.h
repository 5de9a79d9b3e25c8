#pragma once
// The main window with the real instrument component talking to a simulated tester over a pseudo-terminal: the
// peer, the window and its opening, shared by the end-to-end tests of the main window's instrument paths.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/MyReg.h"
#include "tests/support/PtyPeer.h"

#include <gtest/gtest.h>

#include <memory>

struct MainWindowOnPty {
    // How long a test waits for the simulated tester's answers to arrive and be handled.
    static constexpr int Patience = 15000;

    // Opens the main window for the tester of `deviceIndicator` on the peer's port; its component must be active.
    void open(int deviceIndicator)
    {
        MyReg::WriteSystemInteger("DeviceIndicator", deviceIndicator);
        MyReg::WriteSystemString("Comport", peer.portName());
        window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
        ASSERT_TRUE(window->component().Active());
    }

    PtyPeer peer;
    std::unique_ptr<TfrmMain> window;
};
