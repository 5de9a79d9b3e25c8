/*
 * Keeps one short-message window for the whole program. ShowMessagesForm creates it on first call
 * through the file-level pointer, rereads T_Messages into the query model with reopen, sets the
 * status counts, and then either shows the window or reports that there are no messages. Showing
 * the window runs showEvent, which slides it up from below the primary screen's available area
 * into its bottom-right corner. A double-click takes the current row's MessagesID and asks the
 * file service for the page address, then opens that page in the browser; any failure is logged
 * and shows one error message.
 */
#include "exchange/forms/VeltroMessages.h"

#include "exchange/FileServiceAccess.h"
#include "foundation/settings/AppError.h"
#include "foundation/shell/MainWindowRules.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "platform/ShellOpen.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The single window ShowMessagesForm creates; the destructor clears it, so Instance never returns
// a deleted window.
TFrmVeltroMessages *frmVeltroMessages = nullptr;
// Column 4 of the query's result, labelled 下载日期 in reopen, which reopen hides from the grid.
constexpr int DownDateColumn = 4;
}  // namespace

TFrmVeltroMessages::TFrmVeltroMessages()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("FrmVeltroMessages"));
    setWindowTitle(QStringLiteral("短消息"));
    resize(480, 260);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The grid's data source; reopen refills it each time the window is shown, and as a child of
    // the window it ends with it.
    dstMessages = new QSqlQueryModel(this);
    dstMessages->setObjectName(QStringLiteral("dstMessages"));
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(dstMessages);
    // The grid is read-only and selects whole rows one at a time, so currentIndex().row() in
    // cxGrid1DblClick names one message.
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(cxGrid1, &QTableView::doubleClicked, this, [this] { cxGrid1DblClick(); });
    layout->addWidget(cxGrid1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    statusPanel = new QLabel(StatusBar1);
    statusPanel->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(statusPanel, 1);
    layout->addWidget(StatusBar1);
    // Animates the window's own position; showEvent sets the start and end each time, and 1000 ms
    // is the length of the slide.
    slideIn = new QPropertyAnimation(this, "pos", this);
    slideIn->setObjectName(QStringLiteral("slideIn"));
    slideIn->setDuration(1000);
}

TFrmVeltroMessages::~TFrmVeltroMessages()
{
    // The pointer is cleared only when the recorded window itself is destroyed.
    if (frmVeltroMessages == this)
        frmVeltroMessages = nullptr;
}

TFrmVeltroMessages *TFrmVeltroMessages::Instance()
{
    return frmVeltroMessages;
}

bool TFrmVeltroMessages::reopen()
{
    QSqlQuery q(dmPublic->Database());
    if (!q.exec(QStringLiteral("select * from T_Messages"))) {
        Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("DatabaseError"));
        return false;
    }
    // The model takes the executed query. The loop below fetches every row, so rowCount in
    // ShowMessagesForm is the table's full count and not just the first batch.
    dstMessages->setQuery(std::move(q));
    while (dstMessages->canFetchMore())
        dstMessages->fetchMore();
    // Errors raised while the rows are fetched show up on the model, not on the query that was
    // handed over.
    if (dstMessages->lastError().isValid()) {
        Mylog::WriteQuietly(dstMessages->lastError().text(), QStringLiteral("DatabaseError"));
        return false;
    }
    const char *labels[] = {"消息编号", "标题", "发布日期", "发布人", "下载日期"};
    // Labels are set only for columns the result has: a result with three columns gets the first
    // three labels and no out-of-range header call.
    for (int i = 0; i < 5 && i < dstMessages->columnCount(); ++i)
        dstMessages->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(labels[i]));
    cxGrid1->setColumnHidden(DownDateColumn, true);
    return true;
}

void TFrmVeltroMessages::ShowMessagesForm(int newCount)
{
    if (!frmVeltroMessages)
        frmVeltroMessages = new TFrmVeltroMessages;  // owned by the application: it stays until the program ends
    TFrmVeltroMessages *form = frmVeltroMessages;
    // reopen has already logged a failed read, so the window stays as it was and nothing is shown.
    if (!form->reopen())
        return;
    const int rows = form->dstMessages->rowCount();
    form->statusPanel->setText(QStringLiteral("新收到%1条短消息/共有%2条短消息").arg(newCount).arg(rows));
    // Example: newCount 0 with 3 stored rows still shows the window, with status 新收到0条短消息/共有3条短消息;
    // only 0 and 0 give the info box.
    if (newCount > 0 || rows > 0) {
        form->show();
        form->raise();
    } else {
        MyApp::ShowInfo(QStringLiteral("没有短消息！"));
    }
}

void TFrmVeltroMessages::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // In from below the bottom right corner of the screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The end point puts the frame's right and bottom edges on the available area's edges. With an
    // area whose right is 1919 and a frame 480 wide, x is 1440. The start point has the same x,
    // with its top one pixel below the area.
    const QPoint end(area.right() - frameGeometry().width() + 1, area.bottom() - frameGeometry().height() + 1);
    // Stopping first means a show during a running slide restarts from below instead of continuing
    // with the old values.
    slideIn->stop();
    slideIn->setStartValue(QPoint(end.x(), area.bottom() + 1));
    slideIn->setEndValue(end);
    slideIn->start();
}

void TFrmVeltroMessages::cxGrid1DblClick()
{
    if (dstMessages->rowCount() == 0)
        return;
    // With no current cell, the first message is taken.
    const int row = cxGrid1->currentIndex().isValid() ? cxGrid1->currentIndex().row() : 0;
    const QString messageID = dstMessages->record(row).value(QStringLiteral("MessagesID")).toString();
    // A row without a MessagesID opens nothing.
    if (messageID.isEmpty())
        return;
    try {
        // The network manager lives only for this call, which waits for GetWebSite to return the
        // address before it goes on.
        QNetworkAccessManager network;
        const QString station = MyApp::StationID(0);
        const QString address = FileServiceAccess::Of(0).Client(&network)->GetWebSite(station, messageID, 1);
        // Only an http(s) page is opened; the address itself is never logged.
        const QUrl url = MainWindowRules::PageUrl(address, {{QStringLiteral("MessagesID"), messageID},
                                                            {QStringLiteral("FarmID"), station}});
        if (!url.isValid() || url.isEmpty())
            throw AppError(QStringLiteral("the server gave no http(s) address"));
        if (!ShellOpen::Open(url.toString(QUrl::FullyEncoded)))
            throw AppError(QStringLiteral("the page could not be opened"));
    } catch (const std::exception &e) {
        // The log gets AppError's own message when the exception is one, and what() otherwise;
        // either way the user sees only 网址无效！.
        const auto *app = dynamic_cast<const AppError *>(&e);
        Mylog::WriteQuietly(app ? app->message() : QString::fromUtf8(e.what()), QStringLiteral("FileService"));
        MyApp::ShowError(QStringLiteral("网址无效！"));
    }
}
