/*
 * Drives a query window with real key presses. ExpectScreenOrder walks the Tab chain from the
 * first usable tool bar button, records where the list, the filter panel's widgets and the query
 * button fall, and checks that Shift+Tab from the list reaches the tool bar. OpenRowByReturn
 * focuses the list, goes to its top and arrows down before pressing Return. Each first makes the
 * window active, since key presses reach the focused widget of the active window.
 */
#include "tests/support/QueryWindowKeys.h"

#include "foundation/query/forms/QueryForm.h"
#include "tests/support/FocusChain.h"
#include "tests/support/Keyboard.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <gtest/gtest.h>

namespace QueryWindowKeys {

void ExpectScreenOrder(TFrmQueryForm &w)
{
    SCOPED_TRACE(w.objectName().toStdString());
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(QApplication::focusWidget(), w.cxGrid1);

    FocusChain chain(&w);
    chain.block(w.pnlList).block(w.pnlQuery);   // the list and the filters stand side by side
    QWidget *first = nullptr;
    // The walk starts at the first tool bar widget that is visible and enabled.
    for (QAction *a : w.ToolBar1->actions())
        if (QWidget *b = w.ToolBar1->widgetForAction(a); !first && b && b->isVisible() && b->isEnabled())
            first = b;
    ASSERT_NE(first, nullptr);
    chain.walk(first);
    EXPECT_TRUE(chain.problems().isEmpty()) << chain.problems().join('\n').toStdString() << "\n"
                                             << chain.describe().toStdString();
    // -1 means not reached yet, so each filter stop must come after the list and while query is
    // still -1. Example: list at 2, filters at 3 to 5 and query at 6 pass; a filter at 7 fails.
    int list = -1, query = -1, filters = 0;
    for (int i = 0; i < chain.stops().size(); ++i) {
        QWidget *stop = chain.stops()[i].widget;
        if (stop == w.cxGrid1)
            list = i;
        else if (stop == w.btnQuery)
            query = i;
        else if (stop && w.pnlQuery->isAncestorOf(stop)) {
            ++filters;
            EXPECT_LT(list, i) << chain.stops()[i].name.toStdString() << " before the list";
            EXPECT_LT(query, 0) << chain.stops()[i].name.toStdString() << " after 查询";
        }
    }
    EXPECT_GE(list, 0);
    EXPECT_GT(query, list);
    EXPECT_GT(filters, 0);

    w.cxGrid1->setFocus();
    // Shift+Tab from the list must land inside the tool bar.
    Keyboard::press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(w.ToolBar1->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->objectName().toStdString();
}

void OpenRowByReturn(TFrmQueryForm &w, int row)
{
    QApplication::setActiveWindow(&w);
    w.cxGrid1->setFocus();
    // Ctrl+Home makes the first row current, so `row` presses of Down reach row `row`; the assert
    // stops the test before Return if the grid landed elsewhere.
    Keyboard::press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i)
        Keyboard::press(Qt::Key_Down);
    ASSERT_EQ(w.currentRow(), row);
    Keyboard::press(Qt::Key_Return);
}

}  // namespace QueryWindowKeys
