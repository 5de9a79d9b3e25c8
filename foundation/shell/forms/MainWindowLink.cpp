/*
 * Finds the main window among the application's top-level widgets by its object name "frmMain".
 * Its actions, status panels and page control are then found by their object names through
 * findChild, and every call looks them up again rather than keeping them. When the window or the
 * named child is missing, a call does nothing, returns an empty string, or returns -1.
 */
#include "foundation/shell/forms/MainWindowLink.h"

#include "foundation/shell/MainWindowRules.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace MainWindowLink {

namespace {
// Indexed by channel - 1, so channel 3 gives "actThird".
const char *ChannelActions[8] = {"actFirst", "actSecond", "actThird", "actFourth",
                                 "actFifth", "actSixth",  "actSeventh", "actEighth"};
}

QWidget *MainWindow()
{
    // The first top-level widget with that name wins.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            return w;
    return nullptr;
}

void SetChannelActionChecked(int channel, bool checked)
{
    // Any channel outside 1..8 would index past the eight names.
    if (channel < 1 || channel > 8)
        return;
    if (QWidget *main = MainWindow())
        if (auto *a = main->findChild<QAction *>(QString::fromLatin1(ChannelActions[channel - 1])))
            a->setChecked(checked);
}

void SetStatusText(int panel, const QString &text)
{
    if (QWidget *main = MainWindow())
        if (auto *label = main->findChild<QLabel *>(QStringLiteral("StatusBar1Panel%1").arg(panel)))
            ShowPanelText(label, text);
}

void ShowPanelText(QLabel *panel, const QString &text)
{
    panel->setText(text);
    panel->setToolTip(text);
}

QString StatusText(int panel)
{
    if (QWidget *main = MainWindow())
        if (auto *label = main->findChild<QLabel *>(QStringLiteral("StatusBar1Panel%1").arg(panel)))
            return label->text();
    return {};
}

int VisibleChannelPage()
{
    if (QWidget *main = MainWindow())
        if (auto *pages = main->findChild<QTabWidget *>(QStringLiteral("PageControl32Chl")))
            return pages->currentIndex();
    return -1;
}

void ShowChannelPanelForKRVZ517H()
{
    // dynamic_cast gives nullptr when the main window does not implement ChannelPanelHost, and the
    // call then does nothing.
    auto *main = dynamic_cast<ChannelPanelHost *>(MainWindow());
    if (main && main->InstrumentDriverType() == MainWindowRules::KRVZ517H)
        main->ShowChannelPanel(true);
}

void TileWindowsVerticallyLater()
{
    QWidget *main = MainWindow();
    if (!main)
        return;
    // Because main is the timer's context, the deferred call is dropped if the window is destroyed
    // first. The QPointer check guards the body as well.
    QTimer::singleShot(0, main, [main = QPointer<QWidget>(main)] {
        if (main)
            if (auto *a = main->findChild<QAction *>(QStringLiteral("WindowTileVertical1")))
                a->trigger();
    });
}

}  // namespace MainWindowLink
