/*
 * Builds the 808G record-list window and forwards its controls to the TMYQ808GRecordList it owns,
 * whose model the grid shows directly. The constructor builds the widgets, records the window as
 * open in the window registry, puts today's date into the start-date box and empties the model;
 * the destructor records it as closed. Each button hands the list either the grid's current row or
 * a text box's content. Editing gives the list a callback that opens the modal editor for a
 * record. The show routine frees a window of this kind that the registry knows before making a new
 * one, so each show replaces the previous window.
 */
#include "instruments/forms/TMYQ808GCheck.h"

#include "instruments/forms/TMYQ808GCheckEdit.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/widgets/ToolBarButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Help text for the side panel. Each entry becomes one line of Memo1, because buildWindow joins
// the entries with '\n'.
const QStringList Instructions = {
    QStringLiteral("        操作说明        "),
    QStringLiteral("1、获取最新数据，先设置开始日期，"),
    QStringLiteral("再点击“获取最新数据”；"),
    QStringLiteral("2、获取全部数据，直接点击“获取"),
    QStringLiteral("全部数据”；"),
    QStringLiteral("3、同步仪器时间，点击“同步仪器"),
    QStringLiteral("时间”，成功后请重新启动仪器；"),
    QStringLiteral("4、数据入库，选中一条数据后点击"),
    QStringLiteral("“数据入库”或双击该条数据，在"),
    QStringLiteral("弹出的窗口中补全样品大类、小类"),
    QStringLiteral("和检测结论后保存。"),
};

// Makes a named side-panel button with auto-default turned off. The object name lets tests and
// style sheets find the button.
QPushButton *pushButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFrmTMYQ808GCheck::TFrmTMYQ808GCheck(std::shared_ptr<UsbBulkTransport> transport, QWidget *parent)
    : QWidget(parent)
    , list_(std::move(transport))
{
    setObjectName(QStringLiteral("FrmTMYQ808GCheck"));
    // Closing the window, which is what tbExit does, deletes it. That runs the destructor, which
    // unregisters it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("天迈八合一检测仪(808G)"));
    buildWindow();
    // Once registered, ShowTMYQ808GCheckForm can find this window and free it on the next show.
    WindowRegistry::instance().markOpen(WindowKind::TMYQ808GCheck, this);
    // Showing: the date box gets today and the table starts empty.
    cxDateEdit1->setText(DateText::FormatDate(Clock::now().date()));
    list_.qryData.Clear();
}

TFrmTMYQ808GCheck::~TFrmTMYQ808GCheck()
{
    // Unregistering here stops the registry from handing out this window after it is gone.
    WindowRegistry::instance().markClosed(WindowKind::TMYQ808GCheck, this);
}

void TFrmTMYQ808GCheck::buildWindow()
{
    // Layout: the toolbar on top, then a row holding the grid (stretch 1) and a side panel fixed
    // at 230 pixels.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tbEdit = AddToolBarButton(ToolBar1, QStringLiteral("tbEdit"), QStringLiteral("数据入库"));
    tbDelete = AddToolBarButton(ToolBar1, QStringLiteral("tbDelete"), QStringLiteral("删除"));
    tbExit = AddToolBarButton(ToolBar1, QStringLiteral("tbExit"), QStringLiteral("退出"));
    v->addWidget(ToolBar1);

    auto *body = new QHBoxLayout;
    v->addLayout(body, 1);
    cxGrid1DBTableView1 = new QTableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // The grid shows the list's own model, so rows the list loads or deletes appear without
    // further calls.
    cxGrid1DBTableView1->setModel(&list_.qryData);
    // Single whole-row selection with no in-place editing: rows change only through the list's
    // actions.
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    // Visibility is decided per column by TMYQ808GRecordModel::Shown. Every column stays in the
    // model; only the view hides some.
    for (int c = 0; c < TMYQ808GRecordModel::ColumnCount; ++c)
        cxGrid1DBTableView1->setColumnHidden(c, !TMYQ808GRecordModel::Shown(c));
    body->addWidget(cxGrid1DBTableView1, 1);

    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("pnlRight"));
    side->setFixedWidth(230);
    auto *panel = new QVBoxLayout(side);
    auto *dateLine = new QHBoxLayout;
    dateLine->addWidget(new QLabel(QStringLiteral("开始日期"), side));
    cxDateEdit1 = new QLineEdit(side);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    dateLine->addWidget(cxDateEdit1);
    panel->addLayout(dateLine);
    btnGetNewest = pushButton(side, "btnGetNewest", QStringLiteral("获取最新数据"));
    btnGetAll = pushButton(side, "btnGetAll", QStringLiteral("获取全部数据"));
    panel->addWidget(btnGetNewest);
    panel->addWidget(btnGetAll);
    // The tester's clock and check unit: kept working, though nothing shows them.
    btnSynTime = pushButton(side, "btnSynTime", QStringLiteral("同步仪器时间"));
    txtCompany = new QLineEdit(side);
    txtCompany->setObjectName(QStringLiteral("txtCompany"));
    btnSetCompany = pushButton(side, "btnSetCompany", QStringLiteral("设置检测单位"));
    // The three widgets are added and hidden, but their slots are still connected below, so
    // btnSynTimeClick and btnSetCompanyClick can be called directly.
    for (QWidget *hidden : {static_cast<QWidget *>(btnSynTime), static_cast<QWidget *>(txtCompany),
                            static_cast<QWidget *>(btnSetCompany)}) {
        panel->addWidget(hidden);
        hidden->hide();
    }
    Memo1 = new QPlainTextEdit(side);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(Instructions.join(QLatin1Char('\n')));
    panel->addWidget(Memo1, 1);
    body->addWidget(side);

    connect(tbEdit, &QToolButton::clicked, this, &TFrmTMYQ808GCheck::tbEditClick);
    connect(tbDelete, &QToolButton::clicked, this, &TFrmTMYQ808GCheck::tbDeleteClick);
    connect(tbExit, &QToolButton::clicked, this, &QWidget::close);
    // The double-clicked index is not passed on. tbEditClick reads the grid's current row, which
    // the click has already set.
    connect(cxGrid1DBTableView1, &QTableView::doubleClicked, this, [this] { tbEditClick(); });
    connect(btnGetAll, &QPushButton::clicked, this, &TFrmTMYQ808GCheck::btnGetAllClick);
    connect(btnGetNewest, &QPushButton::clicked, this, &TFrmTMYQ808GCheck::btnGetNewestClick);
    connect(btnSynTime, &QPushButton::clicked, this, &TFrmTMYQ808GCheck::btnSynTimeClick);
    connect(btnSetCompany, &QPushButton::clicked, this, &TFrmTMYQ808GCheck::btnSetCompanyClick);
}

TFrmTMYQ808GCheck *TFrmTMYQ808GCheck::ShowTMYQ808GCheckForm(QWidget *owner,
                                                           std::shared_ptr<UsbBulkTransport> transport)
{
    Q_UNUSED(owner)  // MDI children go to the main window's area
    if (QObject *open = WindowRegistry::instance().window(WindowKind::TMYQ808GCheck)) {
        auto *old = qobject_cast<QWidget *>(open);
        if (auto *sub = old ? qobject_cast<QMdiSubWindow *>(old->parentWidget()) : nullptr)
            delete sub;
        else
            delete open;
    }
    // The new window has no parent; MdiHost places it in the main window's work area.
    auto *w = new TFrmTMYQ808GCheck(std::move(transport));
    // Maximised over the work area, which gets its arrangement back when the window closes.
    MdiHost::showMaximized(w);
    return w;
}

int TFrmTMYQ808GCheck::currentRow() const
{
    // Row count is checked first, so an empty table gives -1 whatever the view's current index is.
    // For example, with 3 rows and no current index the result is 0.
    if (list_.qryData.rowCount() == 0)
        return -1;
    const QModelIndex current = cxGrid1DBTableView1->currentIndex();
    return current.isValid() ? current.row() : 0;
}

void TFrmTMYQ808GCheck::tbEditClick()
{
    // Store gets the row and a callback that opens the editor modally for a record. The callback
    // returns the editor's result to Store: true only when the dialog closed after a save.
    list_.Store(currentRow(), [this](const TTMYQ808GData &data) {
        return TFrmTMYQ808GCheckEdit::ShowTMYQ808GCheckEditForm(this, data);
    });
}

void TFrmTMYQ808GCheck::tbDeleteClick()
{
    // The same row rule as editing applies: -1 when the table is empty, otherwise the current row
    // or the first one.
    list_.Delete(currentRow());
}

void TFrmTMYQ808GCheck::btnGetAllClick()
{
    list_.GetAll();
}

void TFrmTMYQ808GCheck::btnGetNewestClick()
{
    // The raw date text goes to the list. When GetNewest returns false, focus goes back to the
    // date box so the date can be corrected.
    if (!list_.GetNewest(cxDateEdit1->text()))
        cxDateEdit1->setFocus();
}

void TFrmTMYQ808GCheck::btnSynTimeClick()
{
    list_.SyncTime();
}

void TFrmTMYQ808GCheck::btnSetCompanyClick()
{
    list_.SetCompany(txtCompany->text());
}

void RegisterTMYQ808GWindows(WindowRegistry &registry)
{
    // The show callback ignores the argument list and returns an empty QVariant. It passes no
    // transport, so the window uses its default link.
    registry.registerShow(WindowKind::TMYQ808GCheck, [](QObject *owner, const QVariantList &) {
        TFrmTMYQ808GCheck::ShowTMYQ808GCheckForm(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
}
