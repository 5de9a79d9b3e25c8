/*
 * Tests the log viewer, form scaling and the splash form. The log is written straight in Mylog's
 * record format through EncodeRecord; ShowViewLog runs the viewer modally, so each check is queued
 * on a zero-delay timer that fires inside that loop, reads the form through frmViewLog and accepts
 * it, after which ShowViewLog returns.
 */
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/forms/Flash.h"
#include "foundation/widgets/Myform.h"
#include "foundation/settings/forms/ViewLog.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using SpineFormsTest = ProgramFolderTest;

TEST_F(SpineFormsTest, LogViewerShowsTheNewestThousandNewestFirst)
{
    // 1000 records written directly in the log's format (writing them one by one is slow and tested elsewhere).
    QByteArray log;
    // 1001 records, Cat0 to Cat1000: the viewer keeps the newest 1000, newest first, so Cat0 drops
    // out and the last row is Cat1.
    for (int i = 0; i < 1001; ++i)
        log += Mylog::EncodeRecord(QStringLiteral("Cat%1").arg(i), QStringLiteral("消息%1").arg(i),
                                   QStringLiteral("2026-03-07 08:00:00"));
    writeFile(QStringLiteral("SystemLogs.log"), log);

    int rows = -1;
    QString firstCategory, lastCategory, caption;
    QTimer::singleShot(0, [&] {
        TfrmViewLog *form = frmViewLog();
        ASSERT_NE(form, nullptr);
        auto *lv1 = form->findChild<QTreeWidget *>(QStringLiteral("lv1"));
        ASSERT_NE(lv1, nullptr);
        caption = form->windowTitle();
        rows = lv1->topLevelItemCount();
        // Column 0 holds the date, 1 the category and 2 the message.
        firstCategory = lv1->topLevelItem(0)->text(1);
        lastCategory = lv1->topLevelItem(rows - 1)->text(1);
        EXPECT_EQ(lv1->topLevelItem(0)->text(0), QStringLiteral("2026-03-07 08:00:00"));
        EXPECT_EQ(lv1->topLevelItem(0)->text(2), QStringLiteral("消息1000"));
        EXPECT_EQ(lv1->headerItem()->text(2), QStringLiteral("信息"));
        EXPECT_GE(lv1->columnWidth(2), 309);
        form->accept();
    });
    ShowViewLog();
    EXPECT_EQ(caption, QStringLiteral("系统日志/调试信息"));
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(firstCategory, QStringLiteral("Cat1000"));
    EXPECT_EQ(lastCategory, QStringLiteral("Cat1"));
    // frmViewLog is null again once the viewer has closed.
    EXPECT_EQ(frmViewLog(), nullptr);

    QFile::remove(path(QStringLiteral("SystemLogs.log")));
    TfrmViewLog empty;
    // With no log file LoadLog fills no rows.
    empty.LoadLog();
    EXPECT_EQ(empty.lv1()->topLevelItemCount(), 0);
}

// The date and the category are shown whole, a long category too, and the message keeps its width beside them.
TEST_F(SpineFormsTest, LogViewerShowsItsDateAndCategoryWhole)
{
    QByteArray log;
    // The long categories check that the category column widens to its longest text.
    for (const char *category : {"ErrorLog", "RegisterGCCheckResult", "AccessDataTrans.ExecSQLError"})
        log += Mylog::EncodeRecord(QString::fromLatin1(category), QStringLiteral("消息"),
                                   QStringLiteral("2026-12-15 07:38:59"));
    writeFile(QStringLiteral("SystemLogs.log"), log);
    QWidget main;
    main.resize(1000, 700);
    QStringList cut;
    int messageWidth = 0;
    QTimer::singleShot(0, [&] {
        TfrmViewLog *form = frmViewLog();
        ASSERT_NE(form, nullptr);
        QTreeWidget *lv1 = form->lv1();
        for (int row = 0; row < lv1->topLevelItemCount(); ++row) {
            for (const int column : {0, 1}) {
                const QString text = lv1->topLevelItem(row)->text(column);
                const QRect cell = lv1->visualRect(lv1->model()->index(row, column));
                // The text with a margin each side, within its cell and within the list's view.
                if (lv1->fontMetrics().horizontalAdvance(text) + 6 > cell.width() ||
                    cell.right() > lv1->viewport()->width())
                    cut << text;
            }
        }
        // What is left for the message is the viewport width less the date and category columns.
        messageWidth = lv1->viewport()->width() - lv1->columnWidth(0) - lv1->columnWidth(1);
        form->accept();
    });
    // The viewer is shown over main, a parent 1000 × 700 in size.
    ShowViewLog(&main);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(messageWidth, 309);
}

TEST_F(SpineFormsTest, ScaleToScreenFollowsTheScreenWidth)
{
    QWidget form;
    form.resize(800, 600);
    auto *button = new QPushButton(&form);
    button->setGeometry(100, 50, 200, 40);
    // At a screen width of 1024 the factor is 1 and nothing moves.
    Myform::ScaleToScreen(&form, 1024);
    EXPECT_EQ(form.size(), QSize(800, 600));
    EXPECT_EQ(button->geometry(), QRect(100, 50, 200, 40));

    // At 1280 the factor is 1280 / 1024 = 1.25: 800 × 600 becomes 1000 × 750, and the button's
    // 100, 50, 200, 40 become 125, 62, 250, 50, with 62.5 cut down to 62.
    Myform::ScaleToScreen(&form, 1280);
    EXPECT_EQ(form.size(), QSize(1000, 750));
    EXPECT_EQ(button->geometry(), QRect(125, 62, 250, 50));
}

TEST_F(SpineFormsTest, SplashShowsTheVersion)
{
    TFrmFlash splash;
    EXPECT_EQ(splash.size(), QSize(600, 450));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    // After ShowAndPaint the label holds "2010(" and the version, only imgPlumera of the two
    // images shows and pnlHide stays hidden.
    splash.ShowAndPaint();
    auto *label = splash.findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("2010(") + MyApp::SoftVersion() + QStringLiteral(")"));
    EXPECT_EQ(label->text(), QStringLiteral("2010(10.03.560)"));
    EXPECT_TRUE(splash.findChild<QLabel *>(QStringLiteral("imgPlumera"))->isVisible());
    EXPECT_FALSE(splash.findChild<QLabel *>(QStringLiteral("imgNORVEXSTD"))->isVisible());
    EXPECT_FALSE(splash.findChild<QFrame *>(QStringLiteral("pnlHide"))->isVisible());
}
