#include "foundation/settings/forms/ViewLog.h"

#include "foundation/settings/Mylog.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
TfrmViewLog *instance = nullptr;
// The columns' widths of the original list: the date and category columns grow to their longest text.
constexpr int ColumnWidths[3] = {125, 100, 309};
}

TfrmViewLog::TfrmViewLog(QWidget *parent)
    : QDialog(parent)
    , lv1_(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("frmViewLog"));
    setWindowTitle(QStringLiteral("系统日志/调试信息"));
    lv1_->setObjectName(QStringLiteral("lv1"));
    lv1_->setColumnCount(3);
    lv1_->setHeaderLabels({QStringLiteral("日期"), QStringLiteral("类型"), QStringLiteral("信息")});
    for (int column = 0; column < 3; ++column)
        lv1_->setColumnWidth(column, ColumnWidths[column]);
    // The date and category columns are fitted to every record loaded, not only those in view.
    lv1_->header()->setResizeContentsPrecision(-1);
    lv1_->setRootIsDecorated(false);
    lv1_->setUniformRowHeights(true);
    lv1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv1_->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1_->setAllColumnsShowFocus(true);
    // Grid lines between the cells, as a report-style list shows them.
    lv1_->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                       "border-bottom: 1px solid #d0d0d0; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lv1_);
    resize(560, 400);
}

void TfrmViewLog::LoadLog()
{
    lv1_->clear();
    QList<QTreeWidgetItem *> items;
    const QVector<LogRecord> records = Mylog::ReadLast(999);  // newest first
    items.reserve(records.size());
    for (const LogRecord &r : records)
        items << new QTreeWidgetItem(QStringList{r.time, r.category, r.message});
    lv1_->addTopLevelItems(items);
    fitColumns();
}

void TfrmViewLog::fitColumns()
{
    // The date and the category are shown whole (a long category such as a routine's name is wider than the
    // original 100 pixels); the message keeps at least its width, and the window grows to hold the three.
    for (const int column : {0, 1}) {
        lv1_->resizeColumnToContents(column);
        lv1_->setColumnWidth(column, std::max(ColumnWidths[column], lv1_->columnWidth(column)));
    }
    const int wanted = lv1_->columnWidth(0) + lv1_->columnWidth(1) + ColumnWidths[2] + 2 * lv1_->frameWidth() +
                       lv1_->verticalScrollBar()->sizeHint().width();
    // The list fills the window without margins.
    int grow = wanted - width();
    if (const QScreen *screen = this->screen())
        grow = std::min(grow, screen->availableGeometry().width() - width());
    if (grow <= 0)
        return;
    // Centred as before: the window grows to both sides.
    move(pos() - QPoint(grow / 2, 0));
    resize(width() + grow, height());
}

void TfrmViewLog::showEvent(QShowEvent *event)
{
    LoadLog();
    QDialog::showEvent(event);
}

void ShowViewLog(QWidget *mainWindow)
{
    TfrmViewLog form(mainWindow);
    instance = &form;
    if (mainWindow) {
        const QRect outer = mainWindow->frameGeometry();
        form.move(outer.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    form.exec();
    instance = nullptr;
}

TfrmViewLog *frmViewLog()
{
    return instance;
}
