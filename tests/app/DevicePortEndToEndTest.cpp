// The serial port of the device options on a station whose adapter is known by its device path: the main window on
// the program's own component, pseudo-terminals as the adapters. The dialog shows the instrument and the port the
// main window works with, takes a typed path, refuses one that is no port, and the main window then talks on it.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/DATAChecker.h"
#include "instruments/forms/DeviceOptions.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/PtyPeer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class MainWindowDevicePort : public ProgramFolderTest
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
    // Opens the device options from the main window and runs `steps` on them.
    void deviceOptions(std::function<void(TFrmDeviceOptions &)> steps)
    {
        QTimer::singleShot(0, [steps = std::move(steps)] {
            auto *dialog = qobject_cast<TFrmDeviceOptions *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            steps(*dialog);
        });
        window->action("actSetDevice")->trigger();
    }
    static void type(QComboBox *ports, const QString &text)
    {
        ports->lineEdit()->selectAll();
        QTest::keyClicks(ports->lineEdit(), text);
    }
    TgzDATAChecker &checker() { return static_cast<CheckerComponent &>(window->component()).checker(); }
    static QString stored(const char *key) { return MyReg::ReadSystemString(QLatin1String(key), "<none>"); }

    PtyPeer line;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowDevicePort, ATypedDevicePathIsStoredAppliedAndShownAgain)
{
    // The port is stored, the instrument is not: the main window works with the four-channel tester on that port.
    MyReg::WriteSystemString("Comport", line.portName());
    window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
    ASSERT_TRUE(window->component().Active());
    EXPECT_EQ(window->component().DriverType(), 2);

    // The dialog shows just that, and OK keeps it.
    deviceOptions([this](TFrmDeviceOptions &dialog) {
        EXPECT_TRUE(dialog.radio(DeviceOptionsRules::Radio::FourChannels)->isChecked());
        EXPECT_FALSE(dialog.chkOther->isChecked());
        EXPECT_EQ(dialog.cbComport->currentText(), line.portName());
        dialog.btnOK->click();
    });
    EXPECT_EQ(stored("DeviceIndicator"), "2");
    EXPECT_EQ(stored("Comport"), line.portName());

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
    EXPECT_TRUE(line.received().isEmpty());
    window->component().CloseChannel(1);

    // Opened again, the dialog shows the typed path.
    deviceOptions([&adapter](TFrmDeviceOptions &dialog) {
        EXPECT_EQ(dialog.cbComport->currentText(), adapter.portName());
        dialog.btnCancel->click();
    });
}
