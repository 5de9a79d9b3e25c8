// The stored-result read dialog through its registered routine: [readAll, sinceDate] on "读取", nothing on "取消".
#include "foundation/settings/Clock.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/forms/PR202ReadCheckResult.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

class PR202ReadCheckResultTest : public ProgramFolderTest
{
protected:
    // Freezing the clock at 2026-12-14 08:00 fixes the date the dialog opens on. Registering the
    // instrument windows gives show() a routine for this dialog kind.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
        RegisterInstrumentWindows(WindowRegistry::instance());
    }
    void TearDown() override
    {
        // The registry is one process-wide instance, so it is emptied after each test, and SetUp
        // registers again for the next one.
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    // Runs the registered routine with `act` done on the open dialog.
    std::optional<QVariant> answer(std::function<void(TfrmPR202ReadCheckResult &)> act)
    {
        // The action is queued before show() because show() runs the modal dialog and returns only
        // once the dialog closes. The zero-delay timer fires inside that modal loop, while the
        // dialog is the active modal widget. A failed ASSERT there returns from the lambda only.
        QTimer::singleShot(0, [act] {
            auto *dialog = qobject_cast<TfrmPR202ReadCheckResult *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        return WindowRegistry::instance().show(WindowKind::PR202ReadCheckResult);
    }
};

TEST_F(PR202ReadCheckResultTest, OpensOnTodayAndAnswersOnRead)
{
    const auto sinceDate = answer([](TfrmPR202ReadCheckResult &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "读取食品安全检测仪数据");
        EXPECT_TRUE(dialog.rbSince->isChecked());
        EXPECT_FALSE(dialog.rbAll->isChecked());
        EXPECT_EQ(dialog.rbSince->text(), "读取");
        EXPECT_EQ(dialog.lblSince->text(), "以来的数据");
        EXPECT_EQ(dialog.rbAll->text(), "读取全部数据");
        EXPECT_EQ(dialog.dtpSince->date(), QDate(2026, 12, 14));
        EXPECT_EQ(dialog.btnOK->text(), "读取");
        EXPECT_EQ(dialog.btnCancel->text(), "取消");
        dialog.dtpSince->setDate(QDate(2026, 11, 1));
        dialog.btnOK->click();
    });
    ASSERT_TRUE(sinceDate);
    EXPECT_EQ(sinceDate->toList(), (QVariantList{false, QDate(2026, 11, 1)}));

    // A second opening starts on today again, not on the 2026-11-01 chosen before. The date is
    // still part of the answer when all data is chosen.
    const auto all = answer([](TfrmPR202ReadCheckResult &dialog) {
        dialog.rbAll->click();
        dialog.btnOK->click();
    });
    ASSERT_TRUE(all);
    EXPECT_EQ(all->toList(), (QVariantList{true, QDate(2026, 12, 14)}));
}

TEST_F(PR202ReadCheckResultTest, CancelAnswersNothing)
{
    const auto cancelled = answer([](TfrmPR202ReadCheckResult &dialog) {
        dialog.rbAll->click();
        dialog.btnCancel->click();
    });
    ASSERT_TRUE(cancelled);  // the routine ran
    // Cancel yields an invalid QVariant, even with read-all chosen; an empty optional would
    // instead mean that no routine ran.
    EXPECT_FALSE(cancelled->isValid());
}
