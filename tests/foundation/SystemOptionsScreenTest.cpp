// 系统选项 whole on a 1920x1080 screen scaled to 150 % (1280x720 logical pixels), the second server ticked: the
// dialog and a title bar fit the screen, 确定 and 取消 stay on it, and every field is reached by Tab and shown when
// it has the focus. CTest runs these tests as foundation_tests_scaled, on such a screen.
#include "foundation/settings/MyReg.h"
#include "foundation/settings/forms/SystemOptions.h"
#include "tests/support/FocusChain.h"
#include "tests/support/Keyboard.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {
// What a window manager's title bar takes above a dialog at 150 % (logical pixels), at the most.
constexpr int TitleBar = 32;

QRect onScreen(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}
}  // namespace

class SystemOptionsAt150Percent : public ProgramFolderTest
{
protected:
    void TearDown() override
    {
        TFrmSystemOptions::beforeExec = {};
        ProgramFolderTest::TearDown();
    }
};

TEST_F(SystemOptionsAt150Percent, TheWholeDialogWithTheSecondServerFitsOrScrolls)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->geometry().size(), QSize(1280, 720)) << "run as the CTest entry foundation_tests_scaled";
    ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), 1.5);
    const QRect available = screen->availableGeometry();
    MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("SecondServerActive"), false,
                       QStringLiteral("Y"));

    shownScripts.whenShown<TFrmSystemOptions>([&](TFrmSystemOptions &d) {
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(d.gbSecondServer->isVisible());
        const QRect dialog = d.frameGeometry();
        EXPECT_TRUE(available.contains(dialog)) << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height();
        EXPECT_GE(d.geometry().top() - available.top(), TitleBar);   // room for a title bar above it
        for (const QPushButton *b : {d.btn_OK, d.btn_Cancel}) {
            EXPECT_TRUE(b->isVisible());
            EXPECT_TRUE(available.contains(onScreen(b))) << b->objectName().toStdString();
            EXPECT_TRUE(dialog.contains(onScreen(b))) << b->objectName().toStdString();
        }

        // Tab reaches every field, each shown when it has the focus, and both buttons.
        FocusChain chain(&d);
        chain.walk(d.ckb_Noneedpass);
        EXPECT_TRUE(chain.problems().isEmpty()) << chain.problems().join('\n').toStdString() << "\n"
                                                 << chain.describe().toStdString();
        for (const QWidget *w : std::initializer_list<const QWidget *>{
                 d.ckbUseAudio, d.edtAddress, d.ckbSecondServer, d.edtSecondAddress, d.edtUserPW, d.rbCommon,
                 d.btn_OK, d.btn_Cancel})
            EXPECT_TRUE(chain.names().contains(w->objectName())) << w->objectName().toStdString();

        // Unticked by key, the dialog gets lower and stays on the screen; ticked again, it is whole again.
        const int tall = d.height();
        d.ckbSecondServer->setFocus();
        Keyboard::press(Qt::Key_Space);
        EXPECT_FALSE(d.gbSecondServer->isVisible());
        EXPECT_LT(d.height(), tall);
        Keyboard::press(Qt::Key_Space);
        EXPECT_TRUE(d.gbSecondServer->isVisible());
        EXPECT_TRUE(available.contains(d.frameGeometry()));
        EXPECT_TRUE(available.contains(onScreen(d.btn_OK)));

        // Esc leaves without writing.
        Keyboard::press(Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_FALSE(TFrmSystemOptions::ShowSystemOptions());
}
