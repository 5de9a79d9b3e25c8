// Where the keys go when a window of the program closes: back to the window it came from. The offscreen platform,
// like a window manager whose focus went to a dialog that closed straight after, activates no window by itself
// once the active one is gone, so what the program decides is all there is. Every test's application has the
// program's guard installed (TestMain).
#include "foundation/widgets/MdiHost.h"
#include "tests/support/Keyboard.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The main window with two MDI children, each a field; the second is the active child.
struct Workspace {
    QMainWindow main;
    QMdiArea *area = new QMdiArea;
    QLineEdit *first = new QLineEdit;
    QLineEdit *second = new QLineEdit;
    QMdiSubWindow *firstSub = nullptr;
    QMdiSubWindow *secondSub = nullptr;

    Workspace()
    {
        main.setCentralWidget(area);
        MdiHost::setArea(area);
        first->setObjectName(QStringLiteral("first"));
        second->setObjectName(QStringLiteral("second"));
        firstSub = area->addSubWindow(first);
        secondSub = area->addSubWindow(second);
        main.resize(800, 600);
        main.show();
        firstSub->show();
        secondSub->show();
        QApplication::setActiveWindow(&main);
        area->setActiveSubWindow(secondSub);
        second->setFocus();
        Keyboard::settle();
    }
    ~Workspace() { MdiHost::setArea(nullptr); }
};

// Runs `steps` inside the dialog's modal loop, once it is up and active, and returns when the loop has ended.
void execWith(QDialog &dialog, std::function<void()> steps)
{
    QTimer::singleShot(0, &dialog, [&dialog, steps = std::move(steps)] {
        Keyboard::settle();
        EXPECT_EQ(QApplication::activeWindow(), &dialog);
        steps();
    });
    dialog.exec();
    Keyboard::settle();
}

QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(nothing)");
}

}  // namespace

TEST(FocusReturnTest, AnEntryClosedRightAfterItsBoxHandsTheKeysBackToTheMainWindow)
{
    Workspace w;
    QDialog entry(&w.main);
    auto *field = new QLineEdit(&entry);
    execWith(entry, [&] {
        field->setFocus();
        // "数据保存成功！" answered, then the entry closes at once.
        QDialog box(&entry);
        execWith(box, [&] { box.accept(); });
        entry.accept();
    });
    EXPECT_EQ(QApplication::activeWindow(), &w.main);
    EXPECT_EQ(w.area->activeSubWindow(), w.secondSub);
    EXPECT_EQ(focusName(), QStringLiteral("second"));
    Keyboard::type(QStringLiteral("x"));
    EXPECT_EQ(w.second->text(), QStringLiteral("x"));
}

TEST(FocusReturnTest, ARecordOpenedFromAnMdiChildGoesBackToThatChild)
{
    Workspace w;
    // Opened over the first child while the second was the active one (the query it came from was brought
    // forward by the click that opened it).
    QDialog record(w.first);
    execWith(record, [&] { record.reject(); });
    EXPECT_EQ(QApplication::activeWindow(), &w.main);
    EXPECT_EQ(w.area->activeSubWindow(), w.firstSub);
    EXPECT_EQ(focusName(), QStringLiteral("first"));
}

TEST(FocusReturnTest, AWindowWithoutOwnerGoesBackToTheWindowItWasOpenedFrom)
{
    Workspace w;
    QWidget other;
    auto *otherField = new QLineEdit(&other);
    otherField->setObjectName(QStringLiteral("otherField"));
    other.show();
    QApplication::setActiveWindow(&other);
    otherField->setFocus();
    QDialog dialog;
    execWith(dialog, [&] { dialog.accept(); });
    EXPECT_EQ(QApplication::activeWindow(), &other);
    EXPECT_EQ(focusName(), QStringLiteral("otherField"));

    // Opened from nowhere (nothing was active): the main window.
    QApplication::setActiveWindow(nullptr);
    QDialog lost;
    execWith(lost, [&] { lost.accept(); });
    EXPECT_EQ(QApplication::activeWindow(), &w.main);
}

TEST(FocusReturnTest, AWindowHiddenWhileAnotherIsActiveLeavesTheKeysWhereTheyAre)
{
    Workspace w;
    QWidget panel(&w.main, Qt::Tool);
    panel.show();
    Keyboard::settle();
    QApplication::setActiveWindow(&w.main);
    w.first->setFocus();
    Keyboard::settle();
    panel.hide();
    Keyboard::settle();
    EXPECT_EQ(QApplication::activeWindow(), &w.main);
    EXPECT_EQ(focusName(), QStringLiteral("first"));
}
