#include "foundation/settings/forms/ViewLog.h"

#include "foundation/settings/Mylog.h"

#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
TfrmViewLog *instance = nullptr;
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
    lv1_->setColumnWidth(0, 125);
    lv1_->setColumnWidth(1, 100);
    lv1_->setColumnWidth(2, 309);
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
