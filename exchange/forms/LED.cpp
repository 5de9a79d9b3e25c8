/*
 * Builds the modal LED board dialog. The constructor loads the board template, fills it with
 * today's rows and copies the resulting grid into a read-only table. The confirm button saves the
 * board to its output file. Load and fetch failures are only logged, so the dialog still opens
 * with whatever the board holds at that point.
 */
#include "exchange/forms/LED.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

// Empty in normal runs. When set, ShowLEDExportForm calls it on the dialog just before the modal
// loop starts.
std::function<void(TfrmLED &)> TfrmLED::beforeExec;

namespace {
const QString LogCategory = QStringLiteral("LEDExport");
}

TfrmLED::TfrmLED(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLED"));
    setWindowTitle(QStringLiteral("今日显示数据"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    EasyGrid1 = new QTableWidget(this);
    EasyGrid1->setObjectName(QStringLiteral("EasyGrid1"));
    EasyGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(EasyGrid1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确 定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The board starts from the template every time; a missing template leaves an empty board (logged).
    QString error;
    if (!board_.Load(LedBoard::TemplateFile(), &error))
        Mylog::WriteQuietly(error, LogCategory);
    QList<LedBoard::Row> rows;
    // Today's rows are read for the clock's current date. If they cannot be read, the table shows
    // the board as loaded from the template, without today's values.
    if (LedBoard::TodayRows(Clock::now().date(), rows, &error))
        board_.Fill(rows);
    else
        Mylog::WriteQuietly(error, LogCategory);
    showBoard();
}

TfrmLED::~TfrmLED() = default;

void TfrmLED::showBoard()
{
    const QList<QStringList> &grid = board_.grid();
    // Grid rows may differ in length, so the column count is the longest row's. For example, rows
    // of 3, 5 and 4 cells give 5 columns, and the shorter rows leave their trailing cells without
    // items.
    qsizetype columns = 0;
    for (const QStringList &line : grid)
        columns = std::max(columns, line.size());
    // Repaints are held off while every cell is replaced, then resumed once at the end.
    EasyGrid1->setUpdatesEnabled(false);
    EasyGrid1->setRowCount(int(grid.size()));
    EasyGrid1->setColumnCount(int(columns));
    for (int r = 0; r < grid.size(); ++r) {
        for (int c = 0; c < grid[r].size(); ++c) {
            auto *cell = new QTableWidgetItem(grid[r][c]);
            cell->setTextAlignment(Qt::AlignCenter);
            EasyGrid1->setItem(r, c, cell);
        }
        // Rows from the third one on get a fixed height of 30; the first two rows keep the table's
        // default height.
        if (r >= 2)
            EasyGrid1->setRowHeight(r, 30);
    }
    EasyGrid1->setUpdatesEnabled(true);
}

void TfrmLED::ShowLEDExportForm(QWidget *owner)
{
    // The dialog lives on this stack frame, so it is freed as soon as exec returns.
    TfrmLED form(owner);
    if (beforeExec)
        beforeExec(form);
    form.exec();
}

void TfrmLED::Button1Click()
{
    QString error;
    if (!board_.Save(LedBoard::OutputFile(), &error)) {
        // The window stays open; the cause is only logged.
        Mylog::WriteQuietly(error, LogCategory);
        return;
    }
    // Only a successful save confirms to the user and closes the dialog through accept.
    MyApp::ShowInfo(QStringLiteral("更新成功"));
    accept();
}
