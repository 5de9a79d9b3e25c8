// The Tab-chain walk the window tests rely on, on small windows whose faults are known: it must find a stop that
// cannot be seen (hidden, cut off, a container, a bar, a widget that draws no focus) and a control out of screen
// order, and take a declared column as one block.
#include "tests/support/FocusChain.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QLineEdit *field(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Two columns of two fields side by side above a button: read by columns when each column is a block.
struct TwoColumns : QWidget {
    QWidget *left = new QWidget(this);
    QWidget *right = new QWidget(this);
    QLineEdit *a, *b, *c, *d;
    QPushButton *save = new QPushButton(QStringLiteral("保存"), this);
    TwoColumns()
    {
        auto *v = new QVBoxLayout(this);
        auto *h = new QHBoxLayout;
        auto *l = new QVBoxLayout(left);
        auto *r = new QVBoxLayout(right);
        l->addWidget(a = field(left, "a"));
        l->addWidget(b = field(left, "b"));
        r->addWidget(c = field(right, "c"));
        r->addWidget(d = field(right, "d"));
        h->addWidget(left);
        h->addWidget(right);
        v->addLayout(h);
        v->addWidget(save);
        save->setObjectName(QStringLiteral("save"));
        resize(400, 200);
        show();
    }
};

}  // namespace

TEST(FocusChainTest, ColumnsDeclaredAsBlocksAreReadWhole)
{
    TwoColumns w;
    // The creation order runs down the left column, then the right one, then the button.
    FocusChain plain(&w);
    plain.walk(w.a);
    EXPECT_EQ(plain.names(), QStringList({"a", "b", "c", "d", "save"}));
    EXPECT_TRUE(plain.invisibleStops().isEmpty()) << plain.describe().toStdString();
    // Read row by row, b (second row, left) → c (first row, right) goes back up.
    EXPECT_EQ(plain.outOfOrder().size(), 1) << plain.describe().toStdString();
    EXPECT_TRUE(plain.outOfOrder().value(0).startsWith(QStringLiteral("b at"))) << plain.outOfOrder().join('\n').toStdString();

    FocusChain columns(&w);
    columns.block(w.left).block(w.right);
    columns.walk(w.a);
    EXPECT_TRUE(columns.problems().isEmpty()) << columns.describe().toStdString();

    // Across rows instead: a → c → b → d is out of order inside the blocks.
    QWidget::setTabOrder(w.a, w.c);
    QWidget::setTabOrder(w.c, w.b);
    QWidget::setTabOrder(w.b, w.d);
    columns.walk(w.a);
    EXPECT_EQ(columns.names(), QStringList({"a", "c", "b", "d", "save"}));
    EXPECT_EQ(columns.outOfOrder().size(), 1) << columns.describe().toStdString();  // c → b leaves the right block
}

TEST(FocusChainTest, StopsThatCannotBeSeenAreTold)
{
    QWidget w;
    auto *v = new QVBoxLayout(&w);
    auto *first = field(&w, "first");
    v->addWidget(first);
    // A field squeezed to nothing, as a hidden editor kept in the chain is.
    auto *squeezed = field(&w, "squeezed");
    squeezed->setFixedSize(0, 0);
    v->addWidget(squeezed);
    // A field placed beyond the window's edge.
    auto *beyond = field(&w, "beyond");
    // A bare frame that takes the focus and shows none.
    auto *frame = new QFrame(&w);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFocusPolicy(Qt::StrongFocus);
    v->addWidget(frame);
    // A splitter's bar, whose focus shows as a line at most.
    auto *bar = new QToolButton(&w);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setFixedWidth(8);
    v->addWidget(bar);
    // A text that takes the focus and draws none.
    auto *label = new QLabel(QStringLiteral("标签"), &w);
    label->setObjectName(QStringLiteral("label"));
    label->setFocusPolicy(Qt::StrongFocus);
    v->addWidget(label);
    // A grid without rows shows the focus by the program's frame (the style alone draws it round a cell only).
    QStandardItemModel noRows(0, 2);
    auto *grid = new QTableView(&w);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(&noRows);
    v->addWidget(grid);
    v->addWidget(field(&w, "last"));
    w.resize(300, 400);
    w.show();
    beyond->setGeometry(1000, 10, 80, 20);
    FocusChain chain(&w);
    chain.walk(first);
    const QString all = chain.problems().join(QLatin1Char('\n'));
    for (const char *unseen : {"beyond", "squeezed", "frame", "bar", "label"})
        EXPECT_TRUE(all.contains(QLatin1String(unseen))) << unseen << "\n" << chain.describe().toStdString();
    EXPECT_EQ(chain.invisibleStops().size(), 5) << chain.describe().toStdString();
}

TEST(FocusChainTest, RowsScrolledIntoViewKeepTheirOrder)
{
    // A scroll area of many rows of two fields in a small window: the area scrolls as the walk goes down, and
    // no row may read as the one above.
    QWidget w;
    auto *v = new QVBoxLayout(&w);
    auto *area = new QScrollArea(&w);
    area->setFocusPolicy(Qt::NoFocus);  // a scroll area takes the focus itself unless told not to
    area->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *g = new QGridLayout(body);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 2; ++c)
            g->addWidget(field(body, QStringLiteral("r%1c%2").arg(r).arg(c).toLatin1().constData()), r, c);
    area->setWidget(body);
    v->addWidget(area);
    w.resize(300, 150);
    w.show();
    FocusChain chain(&w);
    chain.walk(body->findChild<QLineEdit *>(QStringLiteral("r0c0")));
    EXPECT_EQ(chain.stops().size(), 40);
    EXPECT_TRUE(chain.problems().isEmpty()) << chain.describe().toStdString();
}
