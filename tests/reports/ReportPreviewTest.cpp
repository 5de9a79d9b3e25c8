// The preview of a report of many pages: it opens on its first page, goes to the last one by key and paints it, and
// a save the operator cancels leaves nothing under the chosen name.
#include "foundation/data/SavedDocument.h"
#include "platform/Presenter.h"
#include "platform/ReportDocument.h"
#include "platform/ReportPageSource.h"
#include "platform/forms/ReportPageView.h"
#include "platform/forms/ReportPreview.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/ScriptedPresenter.h"

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

constexpr int Pages = 2000;

// A small page with its number; the last one alone is black over nearly all of its paper.
ReportPage numberedPage(int i)
{
    ReportPage page;
    ReportItem number;
    number.rect = QRectF(20, 10, 40, 6);
    number.text = QString::number(i);
    page.items.append(number);
    if (i == Pages) {
        ReportItem mark;
        mark.kind = ReportItem::Kind::Rect;
        mark.filled = true;
        mark.rect = QRectF(10, 20, 190, 267);
        page.items.append(mark);
    }
    return page;
}

PreparedReport manyPages()
{
    PreparedReport report;
    report.caption = QStringLiteral("多页报表");
    for (int i = 1; i <= Pages; ++i)
        report.pages.append(numberedPage(i));
    return report;
}

class ReportPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override { Presenter::install(&presenter); }
    void TearDown() override
    {
        Presenter::install(nullptr);
        EXPECT_FALSE(presenter.pendingAnswers());
    }

    QString pageLabel(const TfrmReportPreview &preview) const
    {
        return preview.findChild<QLabel *>(QStringLiteral("lblPage"))->text();
    }
    // Whether the middle of the view shows the last page's mark.
    static bool markInSight(ReportPageView *view)
    {
        const QImage shown = view->viewport()->grab().toImage();
        return qGray(shown.pixel(shown.rect().center())) < 64;
    }
    static void clickAction(TfrmReportPreview &preview, const char *name)
    {
        auto *bar = preview.findChild<QToolBar *>(QStringLiteral("tbPreview"));
        auto *action = preview.findChild<QAction *>(QLatin1String(name));
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
    }

    ScriptedPresenter presenter;
    QTemporaryDir dir;
};

TEST_F(ReportPreviewTest, GoesThroughTheReportByKeyAndPaintsThePageInSight)
{
    PreparedReport report = manyPages();
    TfrmReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    ReportPageView *view = preview.previewWidget();
    ASSERT_TRUE(view->hasFocus());
    EXPECT_EQ(pageLabel(preview), QStringLiteral(" 1 / 2000 "));
    EXPECT_FALSE(markInSight(view));

    const struct {
        Qt::Key key;
        const char *label;
        bool mark;
    } steps[] = {
        {Qt::Key_End, " 2000 / 2000 ", true},
        {Qt::Key_PageUp, " 1999 / 2000 ", false},
        {Qt::Key_PageDown, " 2000 / 2000 ", true},
        {Qt::Key_PageDown, " 2000 / 2000 ", true},
        {Qt::Key_Home, " 1 / 2000 ", false},
        {Qt::Key_PageUp, " 1 / 2000 ", false},
    };
    for (const auto &step : steps) {
        QTest::keyClick(view, step.key);
        EXPECT_EQ(pageLabel(preview), QString::fromUtf8(step.label)) << step.label;
        EXPECT_EQ(markInSight(view), step.mark) << step.label;
    }

    // The toolbar's 末页 goes where End does, and the whole page in sight still shows the mark.
    clickAction(preview, "actLast");
    EXPECT_EQ(pageLabel(preview), QStringLiteral(" 2000 / 2000 "));
    clickAction(preview, "actFitPage");
    EXPECT_TRUE(markInSight(view));
    EXPECT_EQ(pageLabel(preview), QStringLiteral(" 2000 / 2000 "));
}

TEST_F(ReportPreviewTest, ACancelledSaveLeavesNoFileAndAWholeSaveHasEveryPage)
{
    PreparedReport report = manyPages();
    TfrmReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));

    for (const char *name : {"多页报表.pdf", "多页报表.csv", "多页报表.xlsx", "多页报表.rtf", "多页报表.html"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        presenter.answerFile(path);
        // The first turn of the event loop inside the save finds its progress up and presses its "取消".
        bool pressed = false;
        QTimer::singleShot(0, &preview, [&] {
            auto *progress = preview.findChild<QProgressDialog *>();
            ASSERT_NE(progress, nullptr);
            ASSERT_TRUE(progress->isVisible());
            auto *cancel = progress->findChild<QPushButton *>();
            ASSERT_EQ(cancel->text(), QStringLiteral("取消"));
            QTest::keyClick(cancel, Qt::Key_Space);
            pressed = true;
        });
        clickAction(preview, "actSave");
        EXPECT_TRUE(pressed) << name;
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << name << ": " << left.join('|').toStdString();
        EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.texts().join('|').toStdString();
        EXPECT_EQ(preview.findChild<QProgressDialog *>(), nullptr) << name;
    }

    // Saved by its key, the tool bar's buttons taking no focus.
    const QString csv = dir.filePath(QStringLiteral("多页报表.csv"));
    presenter.answerFile(csv);
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    QTest::keyClick(preview.previewWidget(), Qt::Key_S, Qt::ControlModifier);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(file.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), Pages);
    EXPECT_EQ(lines.first(), QStringLiteral("1"));
    EXPECT_EQ(lines.last(), QStringLiteral("2000"));
}

class PreviewOpenerTest : public ProgramFolderTest
{
};

// The program's preview opens a workbook it saved as the other exports do: where no program takes it (none on the
// station, or one that ends with a failure), the operator is told where it lies.
TEST_F(PreviewOpenerTest, AWorkbookNoProgramTookIsToldWithItsPath)
{
    DialogReportViewer viewer(&SavedDocument::Open);  // as the program installs it
    int n = 0;
    for (const FakeDesktopOpener::Outcome &c : FakeDesktopOpener::Outcomes()) {
        const FakeDesktopOpener opener(path(QStringLiteral("bin%1").arg(++n)), c.exit);
        const QString workbook = path(QStringLiteral("汇总报表%1.xlsx").arg(n));
        presenter.clear();
        presenter.answerFile(workbook);
        PreparedReport report = manyPages();
        report.pages.resize(2);
        bool saved = false;
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<TfrmReportPreview *>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            preview->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
            QTest::keyClick(preview->previewWidget(), Qt::Key_S, Qt::ControlModifier);
            saved = true;
            preview->reject();
        });
        viewer.preview(report);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_TRUE(FakeDesktopOpener::waitForEnd()) << c.name;
        EXPECT_TRUE(QFileInfo::exists(workbook)) << c.name;
        if (c.exit)
            EXPECT_EQ(opener.given(), workbook) << c.name;
        EXPECT_EQ(presenter.texts(), c.told ? QStringList{SavedDocument::NotOpenedText(workbook)} : QStringList())
            << c.name;
    }
}

// A report that lays its pages out when they are asked for and counts them meanwhile: the preview opens on its first
// page while the count goes on (here held at the 100th page), takes the pages as they are counted, goes to the last
// laying out only the pages in sight, and a save writes every page holding a few at a time.
TEST_F(ReportPreviewTest, ALongReportOpensWhileItsPagesAreCountedAndLaysOutOnlyThoseItShows)
{
    std::mutex gate;
    std::condition_variable moved;
    bool atGate = false, letGo = false;
    std::atomic<int> laidOut{0};
    PreparedReport report;
    report.caption = QStringLiteral("多页报表");
    report.source = ReportPageSource::Start(report, Pages, [&](PreparedReport &r, qsizetype part) {
        if (part == 100) {
            std::unique_lock lock(gate);
            atGate = true;
            moved.notify_all();
            moved.wait(lock, [&] { return letGo; });
        }
        ++laidOut;
        r.pages << numberedPage(int(part) + 1);
    });
    const auto release = [&] {
        const std::lock_guard lock(gate);
        letGo = true;
        moved.notify_all();
    };
    const auto releasedAtLast = qScopeGuard(release);  // the count must end before the report does
    {
        std::unique_lock lock(gate);
        moved.wait(lock, [&] { return atGate; });
    }
    ASSERT_EQ(report.pageCount(), 100);
    const int counted = laidOut;

    TfrmReportPreview preview(report);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    ReportPageView *view = preview.previewWidget();
    EXPECT_EQ(pageLabel(preview), QStringLiteral(" 1 / 100 "));
    EXPECT_EQ(laidOut, counted);  // the first pages are kept from the start
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(pageLabel(preview), QStringLiteral(" 100 / 100 "));
    EXPECT_FALSE(markInSight(view));

    release();
    report.source->waitCounted();
    QTRY_COMPARE(pageLabel(preview), QStringLiteral(" 100 / 2000 "));
    const int all = laidOut;
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(pageLabel(preview), QStringLiteral(" 2000 / 2000 "));
    EXPECT_TRUE(markInSight(view));
    EXPECT_LE(laidOut - all, 3);

    const QString csv = dir.filePath(QStringLiteral("多页报表.csv"));
    presenter.answerFile(csv);
    clickAction(preview, "actSave");
    EXPECT_LE(report.source->keptPages(), ReportPageSource::KeptPages);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), Pages);
    EXPECT_EQ(lines.first(), QStringLiteral("1"));
    EXPECT_EQ(lines.last(), QStringLiteral("2000"));
}

}  // namespace
