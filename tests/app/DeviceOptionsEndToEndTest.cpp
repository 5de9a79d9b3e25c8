// The main window's device setting with the program's own component on pseudo-terminals: the series buttons
// number the simulated tester on the live link even when the dialog is cancelled, and OK applies the new instrument.
// On a station whose adapter is known by its device path, the dialog shows the instrument and the port the main
// window works with, takes a typed path, refuses one that is no port, and the main window then talks on it.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/DATAChecker.h"
#include "instruments/forms/DeviceOptions.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "tests/support/FourChannelTesterSim.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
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

    // Opens the device options from the main window and runs `steps` on them.
    void deviceOptions(std::function<void(TFrmDeviceOptions &)> steps)
    {
        onDialog(std::move(steps));
        window->action("actSetDevice")->trigger();
    }
    static void type(QComboBox *ports, const QString &text)
    {
        ports->lineEdit()->selectAll();
        QTest::keyClicks(ports->lineEdit(), text);
    }
    TgzDATAChecker &checker() { return static_cast<CheckerComponent &>(window->component()).checker(); }
    static QString stored(const char *key) { return MyReg::ReadSystemString(QLatin1String(key), "<none>"); }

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

TEST_F(MainWindowDeviceOptions, ATypedDevicePathIsStoredAppliedAndShownAgain)
{
    // The port is stored, the instrument is not: the main window works with the four-channel tester on that port.
    MyReg::WriteSystemString("Comport", peer.portName());
    window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
    ASSERT_TRUE(window->component().Active());
    EXPECT_EQ(window->component().DriverType(), 2);

    // The dialog shows just that, and OK keeps it.
    deviceOptions([this](TFrmDeviceOptions &dialog) {
        EXPECT_TRUE(dialog.radio(DeviceOptionsRules::Radio::FourChannels)->isChecked());
        EXPECT_FALSE(dialog.chkOther->isChecked());
        EXPECT_EQ(dialog.cbComport->currentText(), peer.portName());
        dialog.btnOK->click();
    });
    EXPECT_EQ(stored("DeviceIndicator"), "2");
    EXPECT_EQ(stored("Comport"), peer.portName());

    // Another adapter, typed in: a name that is no port is refused and nothing is stored, the path is taken.
    PtyPeer adapter;
    deviceOptions([&adapter](TFrmDeviceOptions &dialog) {
        type(dialog.cbComport, QStringLiteral("ttyUSB0"));
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.isVisible());
        type(dialog.cbComport, adapter.portName());
        dialog.btnOK->click();
    });
    EXPECT_EQ(presenter.texts(),
              QStringList{QStringLiteral("串口设置错误！请选择COM1至COM8，或输入串口设备的路径，如/dev/ttyUSB0。")});
    EXPECT_EQ(stored("Comport"), adapter.portName());
    EXPECT_EQ(checker().Commport(), adapter.portName());
    ASSERT_TRUE(window->component().Active());
    // The tester is asked for its address on the typed line.
    window->component().OpenChannel(1);
    EXPECT_TRUE(adapter.waitForReceived(4));
    EXPECT_EQ(adapter.received().left(4), QByteArray("[RS]"));
    EXPECT_TRUE(peer.received().isEmpty());
    window->component().CloseChannel(1);

    // Opened again, the dialog shows the typed path.
    deviceOptions([&adapter](TFrmDeviceOptions &dialog) {
        EXPECT_EQ(dialog.cbComport->currentText(), adapter.portName());
        dialog.btnCancel->click();
    });
}
