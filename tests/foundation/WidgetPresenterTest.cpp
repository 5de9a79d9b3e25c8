// The real presenter's message boxes, read while they are open: their captions from MyApp's table, Qt's standard
// buttons in Chinese once Qt's translation is installed, the question before unsaved work goes, a width that shows
// the caption whole (input boxes too), and a text taller than the screen scrolling inside its box.
#include "foundation/data/SavedDocument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/shell/forms/WidgetPresenter.h"
#include "foundation/widgets/MdiHost.h"

#include <QAbstractButton>
#include <QDialog>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What an open box showed.
struct OpenBox {
    QString caption;
    QStringList buttons;  // the standard buttons' texts, in the box's order
    int width = 0;
    bool seen = false;
    QPointer<QWidget> parent;
    QRect geometry;   // on the screen, with the frame
    int textLines = 0;   // the lines the text is shown in
    int labelWidth = 0;  // the width the text has
    int widestLine = 0;  // the width its widest line needs
    bool scrolls = false;  // the text scrolls inside the box
    QRect buttonArea;      // on the screen, every button
};

// Runs `show`, which opens a box or an input box of the real presenter and waits in it; the box is read as soon as
// it is up and answered with its button of `role` (the accepting or the rejecting one).
OpenBox readBox(const std::function<void()> &show, QMessageBox::ButtonRole role = QMessageBox::AcceptRole)
{
    OpenBox seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Read once the box is on the screen, laid out for its text.
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        poll.stop();
        seen.seen = true;
        seen.caption = dialog->windowTitle();
        seen.width = dialog->width();
        seen.parent = dialog->parentWidget();
        seen.geometry = dialog->frameGeometry();
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            seen.textLines = label->height() / label->fontMetrics().lineSpacing();
            seen.labelWidth = label->contentsRect().width();
            for (const QString &line : label->text().split(QLatin1Char('\n')))
                seen.widestLine = qMax(seen.widestLine, label->fontMetrics().horizontalAdvance(line));
        }
        if (auto *scroll = dialog->findChild<QScrollArea *>())
            seen.scrolls = scroll->isVisible() && scroll->verticalScrollBar()->maximum() > 0;
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box) {
            role == QMessageBox::AcceptRole ? dialog->accept() : dialog->reject();
            return;
        }
        QAbstractButton *answer = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            seen.buttons << b->text();
            seen.buttonArea |= QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            const auto r = box->buttonRole(b);
            if (r == role || (role == QMessageBox::AcceptRole && r == QMessageBox::YesRole) ||
                (role == QMessageBox::RejectRole && r == QMessageBox::NoRole))
                answer = b;
        }
        if (!answer)
            answer = box->buttons().value(0);
        answer->click();
    });
    poll.start();
    // A box that never opens must not leave the test waiting.
    QTimer::singleShot(5000, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    show();
    return seen;
}

class WidgetPresenterTest : public ::testing::Test
{
protected:
    void SetUp() override { Presenter::install(&presenter); }
    void TearDown() override { Presenter::install(nullptr); }
    WidgetPresenter presenter;
};

}  // namespace

TEST_F(WidgetPresenterTest, BoxesCarryTheirCaptionsAndChineseStandardButtons)
{
    const auto translation = WidgetPresenter::InstallQtTranslation();
    ASSERT_NE(translation, nullptr) << "qtbase_zh_CN not found in Qt's translations folder";

    bool answered = false;
    const struct {
        const char *routine;
        std::function<void()> show;
        const char *caption;
        QStringList buttons;
    } cases[] = {
        {"ShowWarning", [] { MyApp::ShowWarning(QStringLiteral("还有通道正在检测中，不能退出程序！")); }, "警告", {"确定"}},
        {"ShowInfo", [] { MyApp::ShowInfo(QStringLiteral("上传完毕！")); }, "信息提示", {"确定"}},
        {"ShowError", [] { MyApp::ShowError(QStringLiteral("数据库配置错误！")); }, "错误提示", {"确定"}},
        {"AskYesNo", [&answered] { answered = MyApp::AskYesNo(QStringLiteral("您确定删除当前数据吗？")); }, "提示",
         {"是(&Y)", "否(&N)"}},
        {"Confirm", [&answered] { answered = MyApp::Confirm(QStringLiteral("确定要退出程序吗？")); }, "提示",
         {"确定", "取消"}},
    };
    for (const auto &c : cases) {
        answered = false;
        const OpenBox box = readBox(c.show);
        ASSERT_TRUE(box.seen) << c.routine;
        EXPECT_EQ(box.caption.toStdString(), c.caption) << c.routine;
        QStringList expected = c.buttons;
        QStringList shown = box.buttons;
        expected.sort();
        shown.sort();
        EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString()) << c.routine;
    }
    // The accepting button answers true, the rejecting one false.
    EXPECT_TRUE(answered);
    readBox([&answered] { answered = MyApp::AskYesNo(QStringLiteral("确定吗？")); }, QMessageBox::RejectRole);
    EXPECT_FALSE(answered);

    // Before unsaved work goes: "保存", "不保存" and "取消", each its answer.
    const struct {
        QMessageBox::ButtonRole role;
        SaveAnswer answer;
    } saves[] = {{QMessageBox::AcceptRole, SaveAnswer::Save},
                 {QMessageBox::DestructiveRole, SaveAnswer::DontSave},
                 {QMessageBox::RejectRole, SaveAnswer::Cancel}};
    for (const auto &c : saves) {
        SaveAnswer answer = SaveAnswer::Save;
        const OpenBox box = readBox([&answer] { answer = MyApp::AskSave(QStringLiteral("检测数据还没有保存，要保存吗")); },
                                    c.role);
        EXPECT_EQ(box.caption, QStringLiteral("提示"));
        QStringList shown = box.buttons;
        shown.sort();
        QStringList expected{"保存", "不保存", "取消"};
        expected.sort();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(answer, c.answer) << int(c.role);
    }
}

TEST_F(WidgetPresenterTest, ABoxIsWideEnoughForItsCaption)
{
    // Short texts under the captions as the window manager shows them: Qt follows each caption with " — " and the
    // program's title, except the plain box's, which is the program's title itself.
    const auto restoreTitle = qScopeGuard([title = QApplication::applicationDisplayName()] {
        QApplication::setApplicationDisplayName(title);
    });
    QApplication::setApplicationDisplayName(QStringLiteral("食品质量安全检测平台"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The title in a bold title font, and the title bar's icon and three buttons, each at least 20 pixels.
    const auto needs = [&metrics](const QString &shown) { return metrics.horizontalAdvance(shown) + 4 * 20; };
    const struct {
        std::function<void()> show;
        QString caption, shown;
    } cases[] = {
        {[] { MyApp::ShowPlain(QStringLiteral("OK")); }, QStringLiteral("食品质量安全检测平台"),
         QStringLiteral("食品质量安全检测平台")},
        {[] { MyApp::ShowInfo(QStringLiteral("完")); }, QStringLiteral("信息提示"),
         QStringLiteral("信息提示 — 食品质量安全检测平台")},
        {[] { MyApp::ShowError(QStringLiteral("用户名或密码错误！")); }, QStringLiteral("错误提示"),
         QStringLiteral("错误提示 — 食品质量安全检测平台")},
    };
    for (const auto &c : cases) {
        const OpenBox box = readBox(c.show);
        ASSERT_TRUE(box.seen) << c.caption.toStdString();
        EXPECT_EQ(box.caption.toStdString(), c.caption.toStdString());
        EXPECT_GE(box.width, needs(c.shown)) << c.shown.toStdString();
    }

    // The input box too, answered with its value.
    std::optional<QString> answer;
    const OpenBox input = readBox([this, &answer] {
        answer = presenter.inputText(QStringLiteral("设置设备号"), QStringLiteral("编号"), QStringLiteral("1"));
    });
    EXPECT_EQ(answer, std::optional<QString>(QStringLiteral("1")));
    EXPECT_GE(input.width, needs(QStringLiteral("设置设备号 — 食品质量安全检测平台")));
}

TEST_F(WidgetPresenterTest, ABoxIsAChildOfTheWindowItSpeaksForAndOpensOverIt)
{
    // The main window with two MDI children, the second one active; the main window keeps the focus throughout, as
    // a window manager may leave it there while a dialog opens.
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.setGeometry(0, 0, 1000, 700);
    main.show();
    MdiHost::setArea(area);
    const auto noArea = qScopeGuard([] { MdiHost::setArea(nullptr); });
    auto *query = new QWidget;
    auto *other = new QWidget;
    QMdiSubWindow *querySub = MdiHost::add(query);
    MdiHost::add(other)->setGeometry(0, 0, 300, 300);
    querySub->setGeometry(560, 300, 420, 340);
    area->setActiveSubWindow(querySub);
    QApplication::setActiveWindow(&main);
    const auto over = [](const OpenBox &box, const QWidget *w) {
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(box.geometry.center());
    };

    OpenBox box = readBox([] { MyApp::ShowInfo(QStringLiteral("没有可发送的数据")); });
    EXPECT_EQ(box.parent, query);
    EXPECT_TRUE(over(box, query));

    // A modal window in front: the box is its own.
    QDialog entry(&main);
    entry.setGeometry(100, 100, 500, 400);
    QTimer::singleShot(0, &entry, [&] {
        QApplication::setActiveWindow(&main);
        box = readBox([] { MyApp::Confirm(QStringLiteral("请确认数据已经保存，要清除吗")); });
        entry.accept();
    });
    entry.exec();
    EXPECT_EQ(box.parent, &entry);
    EXPECT_TRUE(over(box, &entry));

    // A caller that names the window it speaks for.
    box = readBox([other] {
        Presenter::current().message({QStringLiteral("提示"), QStringLiteral("完"), MessageIcon::Information,
                                      MessageButtons::Ok, other});
    });
    EXPECT_EQ(box.parent, other);
    EXPECT_TRUE(over(box, other));
}

TEST_F(WidgetPresenterTest, ALineOfTextThatFitsTheScreenIsShownWhole)
{
    // Qt would break the device path at its slashes, "如/dev/" from "ttyUSB0。".
    const OpenBox box = readBox([] {
        MyApp::ShowError(QStringLiteral("串口设置错误！请选择COM1至COM8，或输入串口设备的路径，如/dev/ttyUSB0。"));
    });
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.textLines, 1);
    // Lines of their own stay so.
    EXPECT_EQ(readBox([] { MyApp::ShowInfo(QStringLiteral("该操作将会删除当前选中的检测记录及子项，\n确定要进行吗？")); })
                  .textLines,
              2);
}

TEST_F(WidgetPresenterTest, ASavedFilesBoxShowsItsWholePath)
{
    // Where no program opens a written document, the box names the file: the path is read whole, not cut at
    // ".../TMP/result0732".
    const QString path = QStringLiteral("/home/station/Quillfield/program/TMP/result073207.rtf");
    const OpenBox box = readBox([&path] { MyApp::ShowInfo(SavedDocument::NotOpenedText(path)); });
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.textLines, 2);
    EXPECT_GE(box.labelWidth, box.widestLine);
    EXPECT_GE(box.width, box.widestLine);
}

TEST_F(WidgetPresenterTest, ATextTallerThanTheScreenScrollsInsideItsBox)
{
    // Sixty samples without a value, told after a reading: the box stays on the screen, its button within reach.
    QStringList lines{QStringLiteral("以下样品没有浓度值，不作判定：")};
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("样品%1（%2%3,%2%4）：标准曲线在标准品之间不单调")
                     .arg(2000 + i)
                     .arg(QChar(u'A' + (i - 1) % 8))
                     .arg((i - 1) / 8 * 2 + 1)
                     .arg((i - 1) / 8 * 2 + 2);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const OpenBox tall = readBox([&lines] { MyApp::ShowWarning(lines.join(QLatin1Char('\n'))); });
    ASSERT_TRUE(tall.seen);
    EXPECT_TRUE(tall.scrolls);
    EXPECT_LE(tall.geometry.height(), screen.height());
    EXPECT_TRUE(screen.contains(tall.buttonArea)) << tall.buttonArea.y() << "+" << tall.buttonArea.height();
    EXPECT_GE(tall.labelWidth, tall.widestLine);  // its lines whole, as a short text's

    // A text the screen has room for does not scroll.
    const OpenBox shortText = readBox([&lines] { MyApp::ShowWarning(lines.mid(0, 6).join(QLatin1Char('\n'))); });
    ASSERT_TRUE(shortText.seen);
    EXPECT_FALSE(shortText.scrolls);
}
