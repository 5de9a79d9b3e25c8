// The main window's work area around the query windows, with the program's own windows at 1366x768: eight tiled
// channel windows, a query window opened from the menus (maximised), and its 退出 or its frame's close. The work
// area comes back as it was: the same windows with the same states and geometry, the same one active; the 窗口
// menu no longer lists the query, and opening it again gives one window.
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/RegisterWindows.h"
#include "foundation/query/forms/QueryForm.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "tests/app/FakeComponent.h"
#include "tests/app/MainWindowFixture.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

// One window of the work area as the operator sees it.
struct Placed {
    QString title;
    QRect geometry;
    bool maximised = false, minimised = false;
    bool operator==(const Placed &) const = default;
};

struct WorkArea {
    QList<Placed> windows;  // bottom to top
    QString active;
    bool operator==(const WorkArea &) const = default;
};

std::ostream &operator<<(std::ostream &out, const WorkArea &a)
{
    out << "active " << a.active.toStdString() << ":";
    for (const Placed &p : a.windows) {
        out << " [" << p.title.toStdString() << " " << p.geometry.x() << "," << p.geometry.y() << " "
            << p.geometry.width() << "x" << p.geometry.height();
        if (p.maximised)
            out << " max";
        if (p.minimised)
            out << " min";
        out << "]";
    }
    return out;
}

class MdiArrangementTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterProgramWindows();
        // The check tasks, the messages and the voice prompts stay out of the way.
        for (const QString &kind :
             QStringList{WindowKind::CheckTask, WindowKind::MessageDownload, WindowKind::PlayAudioPrompt})
            WindowRegistry::instance().registerShow(kind, [](QObject *, const QVariantList &) { return QVariant(); });
    }
    // The main window as the program shows it: sized by the window manager after it is shown, to a screen of
    // 1366x768 less a task bar and a title bar.
    void open()
    {
        window = std::make_unique<TfrmMain>(std::make_unique<FakeComponent>());
        window->show();
        window->resize(1366, 700);
        QTest::qWait(20);
    }

    QMdiArea *mdi() const { return window->mdiArea(); }
    WorkArea workArea() const
    {
        WorkArea a;
        for (QMdiSubWindow *sub : mdi()->subWindowList(QMdiArea::StackingOrder))
            if (!sub->isHidden())
                a.windows << Placed{sub->windowTitle(), sub->isMaximized() ? QRect() : sub->geometry(), sub->isMaximized(),
                                    sub->isMinimized()};
        if (QMdiSubWindow *active = mdi()->activeSubWindow())
            a.active = active->windowTitle();
        return a;
    }
    // Waits until the work area shows `expected` (the closed window freed, the arrangement back), then compares.
    void expectWorkArea(const WorkArea &expected, const char *step)
    {
        QTest::qWaitFor([&] { return workArea() == expected; }, 2000);
        EXPECT_EQ(workArea(), expected) << step;
    }
    // The titles the 窗口 menu lists when it opens.
    QStringList windowMenuTitles() const
    {
        QMenu *menu = window->menu(QStringLiteral("mnuWindow"));
        emit menu->aboutToShow();
        QStringList titles;
        for (QAction *a : menu->actions())
            if (a->property("windowListEntry").toBool() && !a->isSeparator())
                titles << a->text().section(QLatin1Char(' '), 1);
        return titles;
    }
    // Opens a query window through its menu action: the active window, maximised, a query window.
    QMdiSubWindow *openQuery(const char *action)
    {
        window->action(QLatin1String(action))->trigger();
        QMdiSubWindow *sub = mdi()->activeSubWindow();
        EXPECT_TRUE(sub && qobject_cast<TFrmQueryForm *>(sub->widget())) << action;
        if (sub)
            EXPECT_TRUE(sub->isMaximized()) << action;
        return sub;
    }
    // Each window's title and geometry, in title order.
    std::string geometries() const
    {
        QStringList out;
        for (QMdiSubWindow *sub : mdi()->subWindowList()) {
            const QRect g = sub->geometry();
            out << QStringLiteral("%1 %2,%3 %4x%5").arg(sub->windowTitle()).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
        }
        out.sort();
        return out.join(QStringLiteral("; ")).toStdString();
    }
    int windowsTitled(const QString &title) const
    {
        int n = 0;
        for (QMdiSubWindow *sub : mdi()->subWindowList())
            n += sub->windowTitle() == title;
        return n;
    }

};

}  // namespace

TEST_F(MdiArrangementTest, QueryWindowsCloseWithTheirFrameAndLeaveTheTilesAsTheyWere)
{
    open();
    const WorkArea tiled = workArea();
    ASSERT_EQ(tiled.windows.size(), 8);  // the eight channel windows of a new folder
    for (const Placed &p : tiled.windows)
        ASSERT_FALSE(p.maximised || p.minimised) << p.title.toStdString();
    // Query windows of the history, the shell, the food-check records and the daily reports, each by 退出 and by
    // the close of its frame (the title bar's close box).
    for (const char *action : {"actCheckPesticideHistory", "actAutoSaveHistory", "actGCCCheckQuery",
                               "ActQueryStatDaily"}) {
        for (const bool byExit : {true, false}) {
            QMdiSubWindow *sub = openQuery(action);
            ASSERT_TRUE(sub);
            const QString title = sub->windowTitle();
            EXPECT_TRUE(windowMenuTitles().contains(title)) << action;
            if (byExit)
                sub->widget()->findChild<QToolButton *>(QStringLiteral("tbExit"))->click();
            else
                sub->close();
            expectWorkArea(tiled, action);
            EXPECT_FALSE(windowMenuTitles().contains(title)) << action;
            EXPECT_EQ(windowsTitled(title), 0) << action;
        }
        // Opening it again after 退出 gives one window.
        QMdiSubWindow *again = openQuery(action);
        ASSERT_TRUE(again);
        window->action(QLatin1String(action))->trigger();
        EXPECT_EQ(windowsTitled(again->windowTitle()), 1) << action;
        again->widget()->findChild<QToolButton *>(QStringLiteral("tbExit"))->click();
        expectWorkArea(tiled, action);
    }
}

TEST_F(MdiArrangementTest, EachMaximisedWindowGivesBackTheAreaItCovered)
{
    open();
    const WorkArea tiled = workArea();
    // One query over another: closing the upper one shows the lower one maximised as before.
    openQuery("actCheckPesticideHistory");
    const WorkArea history = workArea();
    QMdiSubWindow *gc = openQuery("actGCCCheckQuery");
    gc->widget()->findChild<QToolButton *>(QStringLiteral("tbExit"))->click();
    expectWorkArea(history, "the upper query closed");
    mdi()->activeSubWindow()->widget()->findChild<QToolButton *>(QStringLiteral("tbExit"))->click();
    expectWorkArea(tiled, "the lower query closed");

    // A query the operator arranged with the others (窗口垂直排列) is one tile among them: closing it leaves the
    // others where that arrangement put them.
    QMdiSubWindow *history2 = openQuery("actCheckPesticideHistory");
    window->action(QStringLiteral("WindowTileVertical1"))->trigger();
    ASSERT_FALSE(history2->isMaximized());
    WorkArea arranged = workArea();
    arranged.windows.removeIf([&](const Placed &p) { return p.title == history2->windowTitle(); });
    QPointer<QMdiSubWindow> gone = history2;
    history2->widget()->findChild<QToolButton *>(QStringLiteral("tbExit"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 2000));
    QTest::qWait(20);
    WorkArea after = workArea();
    after.active = arranged.active;  // the area activates another window of its own choice
    EXPECT_EQ(after, arranged);
}

TEST_F(MdiArrangementTest, AMaximisedQueryStaysSoWhenTheMainWindowIsResized)
{
    // The start screen's history opens while the main window is shown, before the window manager sizes it.
    MyReg::WriteString(QStringLiteral("SystemOptions"), QStringLiteral("LoadFace"), false, QStringLiteral("history"));
    open();
    QMdiSubWindow *history = mdi()->activeSubWindow();
    ASSERT_TRUE(history && qobject_cast<TFrmQueryForm *>(history->widget()));
    EXPECT_TRUE(history->isMaximized());
    EXPECT_EQ(mdi()->subWindowList().size(), 1);

    // Over the channel windows: they are tiled beneath it for the new size, and so they come back.
    window->action(QStringLiteral("actCheckPesticide"))->trigger();
    const auto tiledAt = [this](const QSize &size) {
        window->resize(size);
        window->action(QStringLiteral("WindowTileVertical1"))->trigger();
        return geometries();
    };
    const auto tiled = tiledAt(QSize(1200, 650));
    window->resize(1366, 700);
    QMdiSubWindow *query = openQuery("actGCCCheckQuery");
    window->resize(1200, 650);
    EXPECT_TRUE(query->isMaximized());
    EXPECT_EQ(mdi()->activeSubWindow(), query);
    query->widget()->findChild<QToolButton *>(QStringLiteral("tbExit"))->click();
    QTest::qWaitFor([&] { return geometries() == tiled; }, 2000);
    EXPECT_EQ(geometries(), tiled);
    for (QMdiSubWindow *sub : mdi()->subWindowList())
        EXPECT_FALSE(sub->isMaximized()) << sub->windowTitle().toStdString();
}
