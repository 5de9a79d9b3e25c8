// The main window's menus at the keyboard, with its eight real channel windows: the window list numbered as the
// channels lie on the screen (a tenth window without a key of its own), the 系统 menu's entries each with a key of
// their own, and Alt+O opening a channel window's 操作 menu while that window has the focus (the main window's 设置
// elsewhere); the channel window shows that it has the focus.
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/RegisterChannelWindows.h"
#include "tests/app/FakeComponent.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/Keyboard.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QHash>
#include <QToolBar>
#include <QToolButton>

namespace {

QMdiArea *area(TfrmMain &w)
{
    return w.findChild<QMdiArea *>(QStringLiteral("MDIClient"));
}

QMdiSubWindow *subWindowTitled(TfrmMain &w, const QString &title)
{
    for (QMdiSubWindow *sub : area(w)->subWindowList())
        if (sub->windowTitle() == title)
            return sub;
    return nullptr;
}

// The entries of the window list as the menu shows them, opened by its key.
QStringList windowList(TfrmMain &w)
{
    QMenu *menu = w.menu(QStringLiteral("mnuWindow"));
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction *a : menu->actions())
        if (a->property("windowListEntry").toBool() && !a->isSeparator())
            texts << a->text();
    return texts;
}

}  // namespace

class MainWindowKeysTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        for (const QString &kind : QStringList{WindowKind::CheckTask, WindowKind::MessageDownload})
            WindowRegistry::instance().registerShow(kind, [](QObject *, const QVariantList &) { return QVariant(); });
        WindowRegistry::instance().registerShow(WindowKind::StatDaily, [this](QObject *, const QVariantList &) {
            calls << WindowKind::StatDaily;
            return QVariant();
        });
        RegisterChannelWindows(WindowRegistry::instance());
        MyReg::WriteSystemInteger(QStringLiteral("DeviceIndicator"), 2);
        window = std::make_unique<TfrmMain>(std::make_unique<FakeComponent>());
        window->resize(1366, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override
    {
        while (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        MainWindowFixture::TearDown();
    }
    TFrmCheckPesticideChild *channel(int n)
    {
        QMdiSubWindow *sub = subWindowTitled(*window, QStringLiteral("第%1检测仪").arg(n));
        return sub ? qobject_cast<TFrmCheckPesticideChild *>(sub->widget()) : nullptr;
    }
    QStringList calls;
};

TEST_F(MainWindowKeysTest, TheWindowListNumbersTheChannelsAsTheyLieAndTheTenthWindowHasNoKey)
{
    // The channel windows were opened from the eighth down; the list follows the tile, channel 1 at the top left.
    QStringList expected;
    for (int n = 1; n <= 8; ++n)
        expected << QStringLiteral("&%1 第%1检测仪").arg(n);
    EXPECT_EQ(windowList(*window), expected);
    const QRect first = subWindowTitled(*window, "第1检测仪")->geometry();
    const QRect second = subWindowTitled(*window, "第2检测仪")->geometry();
    EXPECT_EQ(first.top(), second.top());
    EXPECT_LT(first.left(), second.left());

    // Two more windows follow in the order they were opened; the tenth has no key, as in Qt's own lists.
    auto *other1 = new QWidget;   // the work area owns them
    auto *other2 = new QWidget;
    other1->setWindowTitle(QStringLiteral("甲&乙"));
    other2->setWindowTitle(QStringLiteral("丙"));
    MdiHost::add(other1);
    MdiHost::add(other2);
    const QStringList texts = windowList(*window);
    ASSERT_EQ(texts.size(), 10);
    EXPECT_EQ(texts[8], "&9 甲&&乙");
    EXPECT_EQ(texts[9], "10 丙");
    QHash<int, bool> keys;
    for (const QString &t : texts)
        if (const QKeySequence key = QKeySequence::mnemonic(t); !key.isEmpty())
            EXPECT_FALSE(std::exchange(keys[key[0].toCombined()], true)) << t.toStdString();
    EXPECT_TRUE(QKeySequence::mnemonic(texts[9]).isEmpty());

    // By keys alone: Alt+W, then 3.
    window->setFocus();
    Keyboard::press(Qt::Key_W, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    Keyboard::press(Qt::Key_3);
    EXPECT_EQ(area(*window)->activeSubWindow()->windowTitle(), "第3检测仪");
}

TEST_F(MainWindowKeysTest, EveryEntryOfTheSystemMenuHasAKeyOfItsOwnAndTheToolBarKeepsTheCaptions)
{
    QMenu *system = window->menu(QStringLiteral("mnuSystem"));
    QHash<int, bool> keys;
    int entries = 0;
    for (QAction *a : system->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        ++entries;
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        ASSERT_FALSE(key.isEmpty()) << a->text().toStdString();
        EXPECT_FALSE(std::exchange(keys[key[0].toCombined()], true)) << a->text().toStdString();
    }
    EXPECT_GT(entries, 20);
    // The tool bar shows the captions without the menu's keys.
    QToolBar *bar = window->findChild<QToolBar *>(QStringLiteral("ToolBarMain"));
    for (QAction *a : bar->actions())
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
            EXPECT_FALSE(b->text().contains(QLatin1Char('&'))) << b->text().toStdString();
    EXPECT_EQ(qobject_cast<QToolButton *>(bar->widgetForAction(window->action(QStringLiteral("actCheckPesticide"))))
                  ->text(),
              "农药残留检测");
    EXPECT_EQ(window->action(QStringLiteral("ActStatDaily"))->iconText(), "检测日报");

    // Alt+S, then R: 检测日报.
    window->setFocus();
    Keyboard::press(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), system);
    Keyboard::press(Qt::Key_R);
    EXPECT_EQ(calls, QStringList{WindowKind::StatDaily});
}

TEST_F(MainWindowKeysTest, AChannelWindowShowsItsFocusAndAltOOpensItsOwnMenu)
{
    TFrmCheckPesticideChild *second = channel(2);
    ASSERT_NE(second, nullptr);
    const QPen unfocused = second->Chart1->backgroundPen();
    area(*window)->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(second->parentWidget()));
    ASSERT_EQ(QApplication::focusWidget(), second->ChartView1);
    EXPECT_EQ(second->Chart1->backgroundPen().color(), second->palette().color(QPalette::Highlight));
    EXPECT_NE(second->Chart1->backgroundPen(), unfocused);

    // Alt+O in the active channel window: its 操作 menu, every time.
    QMenu *operations = second->findChild<QMenu *>(QStringLiteral("mnuOperation"));
    for (int i = 0; i < 2; ++i) {
        Keyboard::press(Qt::Key_O, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), operations);
        Keyboard::press(Qt::Key_Escape);
        Keyboard::press(Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    // Elsewhere the main window's 设置 keeps the key, and the channel's chart no longer shows the focus.
    auto *form = new QWidget;
    auto *field = new QLineEdit(form);
    form->setWindowTitle(QStringLiteral("查询"));
    MdiHost::add(form);
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(second->Chart1->backgroundPen(), unfocused);
    Keyboard::press(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), window->menu(QStringLiteral("mnuOptions")));
    Keyboard::press(Qt::Key_Escape);
}
