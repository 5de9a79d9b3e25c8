// The main window's device setting with the program's own component on a pseudo-terminal: the series buttons
// number the simulated tester on the live link even when the dialog is cancelled, and OK applies the new instrument.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/forms/DeviceOptions.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "tests/support/FourChannelTesterSim.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

class MainWindowDeviceOptions : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        RegisterInstrumentWindows(WindowRegistry::instance());
        db();
    }
    void TearDown() override
    {
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    // Runs `steps` on the device options once the main window has opened them.
    void onDialog(std::function<void(TFrmDeviceOptions &)> steps)
    {
        QTimer::singleShot(0, [steps = std::move(steps)] {
            auto *dialog = qobject_cast<TFrmDeviceOptions *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            steps(*dialog);
        });
    }

    PtyPeer peer;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowDeviceOptions, SeriesNumberingThenANewInstrument)
{
    MyReg::WriteSystemInteger("DeviceIndicator", 2);
    MyReg::WriteSystemString("Comport", peer.portName());
    FourChannelTesterSim sim(peer, 0x05);
    window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
    ASSERT_TRUE(window->component().Active());

    onDialog([this](TFrmDeviceOptions &dialog) {
        dialog.radio(DeviceOptionsRules::Radio::FourChannelsSeries)->click();
        dialog.btnSeries2->click();
        EXPECT_TRUE(spinUntil([this] { return presenter.texts().contains("通道设置成功！"); }));
        dialog.btnCancel->click();
    });
    window->action("actSetDevice")->trigger();
    EXPECT_EQ(sim.address(), 0x01);
    EXPECT_EQ(window->component().DriverType(), 3);
    EXPECT_EQ(MyReg::ReadSystemString("DeviceIndicator", QString()), "2");  // cancelled: nothing stored

    onDialog([](TFrmDeviceOptions &dialog) {
        dialog.radio(DeviceOptionsRules::Radio::Outer)->click();
        dialog.btnOK->click();
    });
    window->action("actSetDevice")->trigger();
    EXPECT_EQ(MyReg::ReadSystemString("DeviceIndicator", QString()), "1");
    EXPECT_EQ(window->component().DriverType(), 1);
    EXPECT_TRUE(window->component().Active());
}
