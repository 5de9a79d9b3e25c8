// The DNM-9602 window and its settings dialog offscreen, found by their component names, with the scripted
// presenter and a fake result entry.
#include "microplate/forms/DNM9602Check.h"
#include "microplate/forms/DNM9602OOptions.h"
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <stdexcept>

namespace {

// The reader's commands as the window sends them; a refusal when asked.
class DnmInstrument : public SettingsInstrument
{
public:
    // When refuse is set, throws the runtime_error whose text the window shows; otherwise records
    // the call.
    void SendDNM9602Link() override
    {
        if (refuse)
            throw std::runtime_error("The Driver Doesn't active!");
        calls << QStringLiteral("link");
    }
    // Records the release command, which the window sends from actCheck.
    void SendDNM9602Release() override { calls << QStringLiteral("release"); }
    QStringList calls;
    bool refuse = false;
};

}  // namespace

// The arguments one call of the fake entry dialog received.
struct DnmEntryCall {
    QString standards, sample;
    double concentration, slope, intercept;
};

class DNM9602WindowTest : public ProgramFolderTest
{
protected:
    // The registry is cleared and the entry hook set before the window is shown. Each test
    // therefore gets a new window that reports its saves here.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        // Replaces the entry dialog: it records the call and answers with entrySaves, where true
        // means the sample was stored.
        TFrmDNM9602Check::entryDialog = [this](QWidget *, const QString &standards, const QString &sample,
                                               double concentration, double slope, double intercept) {
            entryCalls.append({standards, sample, concentration, slope, intercept});
            return entrySaves;
        };
        window = TFrmDNM9602Check::ShowDNM9602CheckForm(nullptr);
        grid = window->findChild<QTableView *>(QStringLiteral("strgrdData"));
        ASSERT_NE(grid, nullptr);
    }
    // Deleting through the QPointer does nothing once the window has freed itself. The static
    // hooks and the instrument are cleared so that none outlives the test; the instrument of
    // ReaderCommandsAndTheirRefusal lives on that test's stack.
    void TearDown() override
    {
        delete window.data();
        TFrmDNM9602Check::entryDialog = {};
        TFrmDNM9602OOptions::beforeExec = {};
        MainInstrument::attach(nullptr);
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    // Fires the window's action that has this object name.
    void trigger(const char *action) { window->findChild<QAction *>(QLatin1String(action))->trigger(); }
    // These helpers take column then row, while the model's index takes row then column.
    QString cell(int column, int row) { return grid->model()->index(row, column).data().toString(); }
    // No colour of its own: an invalid colour.
    QColor background(int column, int row)
    {
        // A cell without BackgroundRole data gives an invalid QVariant, which becomes an invalid
        // QColor.
        const QVariant brush = grid->model()->index(row, column).data(Qt::BackgroundRole);
        return brush.isValid() ? brush.value<QBrush>().color() : QColor();
    }
    // Emits the view's clicked signal directly, as a click on that cell would.
    void click(int column, int row) { emit grid->clicked(grid->model()->index(row, column)); }

    // Becomes null once the window is deleted, which the exit test checks.
    QPointer<TFrmDNM9602Check> window;
    QTableView *grid = nullptr;
    QList<DnmEntryCall> entryCalls;
    // What the fake entry answers: true stores the sample, false leaves it unsaved.
    bool entrySaves = true;
};

TEST_F(DNM9602WindowTest, APairIsSavedOnceAndItsFlagsLastUntilTheGridIsCleared)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("北京普朗DNM－9602酶标仪检测"));
    EXPECT_EQ(WindowRegistry::instance().window(WindowKind::DNM9602Check), window.data());
    // A second call returns the registered window rather than making another.
    EXPECT_EQ(TFrmDNM9602Check::ShowDNM9602CheckForm(nullptr), window.data());  // one instance
    EXPECT_EQ(cell(0, 1), QStringLiteral("  A"));
    EXPECT_EQ(cell(12, 0), QStringLiteral("  12"));
    // Standards cells are grey.
    EXPECT_EQ(background(1, 4), QColor(192, 192, 192));

    // The main window's status panel shows the line.
    QWidget mainWindow;
    // The window finds a widget named frmMain and its label StatusBar1Panel4, and writes the
    // line's text there.
    mainWindow.setObjectName(QStringLiteral("frmMain"));
    auto *panel = new QLabel(&mainWindow);
    panel->setObjectName(QStringLiteral("StatusBar1Panel4"));
    // Button1 loads a plate whose line and samples match the hand-computed values of the plate
    // test.
    window->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(panel->text(), QStringLiteral("Slope:0.4782, Ordinate at zero:3.3875"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("0.091\n样品2\n0.01"));

    // Nothing chosen, then the standards pair: nothing to save.
    trigger("actSaveAll");
    // The standards pair turns blue when chosen, yet saving it calls no entry.
    click(2, 3);
    EXPECT_EQ(background(1, 3), QColor(Qt::blue));
    trigger("actSaveAll");
    EXPECT_TRUE(entryCalls.isEmpty());

    // The pair of sample 4 from its right column; the entry gets the sample's texts and the line.
    click(4, 4);
    // The left cell of sample 4's pair is blue with white text, and the standards pair chosen
    // before has lost its colour.
    EXPECT_EQ(background(3, 4), QColor(Qt::blue));
    EXPECT_EQ(grid->model()->index(4, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_NE(background(1, 3), QColor(Qt::blue));
    trigger("actSaveAll");
    ASSERT_EQ(entryCalls.size(), 1);
    // The entry gets the sample's mean|left|right text, every standard's text, the concentration
    // and the line.
    EXPECT_EQ(entryCalls[0].sample, QStringLiteral("0.364|0.395|0.332"));
    EXPECT_TRUE(entryCalls[0].standards.startsWith(QStringLiteral("15.625|0.137|0.154|0.120,31.250|")));
    EXPECT_NEAR(entryCalls[0].concentration, 0.16295793022538435, 1e-12);
    EXPECT_NEAR(entryCalls[0].slope, 0.47824418945426217, 1e-12);
    EXPECT_NEAR(entryCalls[0].intercept, 3.3875256485420535, 1e-12);
    // Once stored, the pair is not offered to the entry again.
    trigger("actSaveAll");  // saved already
    EXPECT_EQ(entryCalls.size(), 1);

    // A pair whose entry was left stays unsaved.
    entrySaves = false;
    // Sample 0's pair goes to the entry, which leaves it unsaved. After the selection moves on,
    // that pair is uncoloured, while the stored pair shows the saved colour.
    click(5, 1);
    trigger("actSaveAll");
    EXPECT_EQ(entryCalls.size(), 2);
    click(7, 1);
    EXPECT_EQ(background(3, 4), QColor(204, 204, 255));
    EXPECT_EQ(background(4, 4), QColor(204, 204, 255));
    EXPECT_EQ(background(5, 1), QColor());

    // A new plate keeps the flags; a refused one keeps the grid and says why.
    window->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    // After Button1 again, the saved colour stays and the pair chosen at columns 7 and 8 is still
    // selected.
    EXPECT_EQ(background(4, 4), QColor(204, 204, 255));
    EXPECT_EQ(background(8, 1), QColor(Qt::blue));
    // The main window reaches this window through the registry as a PlateReceiver. A refused plate
    // is reported through the presenter, and the grid keeps its texts.
    PlateReceiver *receiver = WindowRegistry::instance().window<PlateReceiver>(WindowKind::DNM9602Check);
    ASSERT_EQ(receiver, static_cast<PlateReceiver *>(window));  // as the main window finds it
    receiver->ReceivePlateData(QVector<double>(96, 0.0), 96);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("无效的标准样品检测值！")});
    EXPECT_EQ(cell(3, 2), QStringLiteral("0.091\n样品2\n0.01"));

    // "清除数据" asks first.
    presenter.clear();
    // On a "no" answer nothing is cleared. On "yes", colours, selection and plate texts go, while
    // the headers stay.
    presenter.answer(false);
    trigger("actClear");
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请确认数据已经保存，要清除吗")});
    EXPECT_EQ(background(4, 4), QColor(204, 204, 255));
    presenter.answer(true);
    trigger("actClear");
    EXPECT_EQ(background(4, 4), QColor());
    EXPECT_EQ(background(8, 1), QColor());
    EXPECT_EQ(cell(3, 2), QString());
    EXPECT_EQ(cell(0, 8), QStringLiteral("  H"));
    // After clearing there is no plate, so saving a chosen pair calls no entry.
    click(4, 4);
    trigger("actSaveAll");  // no plate since the reset
    EXPECT_EQ(entryCalls.size(), 2);
}

TEST_F(DNM9602WindowTest, ClosingWithASampleNotSavedAsksToSaveIt)
{
    const QString question = QStringLiteral("检测数据还没有保存，要保存吗");
    // Unsaved work needs a plate.
    EXPECT_FALSE(window->HasUnsavedWork());  // no plate
    window->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    ASSERT_TRUE(window->HasUnsavedWork());

    // "取消" keeps the window; "保存" with no pair chosen, or with the entry left, keeps it too.
    presenter.answerSave(SaveAnswer::Cancel);
    // Cancel keeps the window open. Save with no pair chosen adds a request to choose one, and
    // Save whose entry is left also keeps the window open.
    EXPECT_FALSE(window->close());
    presenter.answerSave(SaveAnswer::Save);
    EXPECT_FALSE(window->close());
    click(4, 4);
    entrySaves = false;
    presenter.answerSave(SaveAnswer::Save);
    EXPECT_FALSE(window->close());
    // The question is asked on each attempt to close; the request to choose appears only when Save
    // finds no pair.
    EXPECT_EQ(presenter.texts(), (QStringList{question, question, "请先在板上选择要保存的样品", question}));
    EXPECT_EQ(entryCalls.size(), 1);
    ASSERT_TRUE(window);

    // "保存" with the pair chosen: its entry stores it, and the window closes.
    entrySaves = true;
    // Once the entry stores the pair, close succeeds.
    presenter.answerSave(SaveAnswer::Save);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(entryCalls.size(), 2);
}

TEST_F(DNM9602WindowTest, ReaderCommandsAndTheirRefusal)
{
    // Without an attached instrument the action does nothing and shows no message.
    trigger("actLink");  // no instrument: nothing happens
    DnmInstrument instrument;
    MainInstrument::attach(&instrument);
    trigger("actLink");
    trigger("actCheck");
    // actLink sends the link command and actCheck sends the release command.
    EXPECT_EQ(instrument.calls, (QStringList{QStringLiteral("link"), QStringLiteral("release")}));
    instrument.refuse = true;
    trigger("actLink");
    // The exception's text is shown as it is.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("The Driver Doesn't active!")});
    // Closing frees the window and its registration.
    trigger("actExit");
    // The window is freed by a deferred delete, so posted deletions are run before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(WindowRegistry::instance().window(WindowKind::DNM9602Check), nullptr);
    // Closing also unregisters the window and drops its single instance.
    EXPECT_EQ(TFrmDNM9602Check::Instance(), nullptr);
}

TEST_F(DNM9602WindowTest, TheSettingsDialogWritesOnlyOnOK)
{
    // A stored B2 of 30 must show up in the dialog.
    MyReg::WriteString(QStringLiteral("DNM9602"), QStringLiteral("B2"), false, QStringLiteral("30"));
    // Kept to prove that Cancel leaves the setup file unchanged byte for byte.
    const QByteArray before = readFile(MyReg::SysSetupFile());
    TFrmDNM9602OOptions::beforeExec = [](TFrmDNM9602OOptions &dialog) {
        // The zero-delay timer fires once the dialog's exec loop runs, so the checks and edits act
        // on the shown dialog.
        QTimer::singleShot(0, &dialog, [&dialog] {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("酶联免疫法检测设置"));
            EXPECT_EQ(dialog.seBNum->value(), 8);
            EXPECT_EQ(dialog.edtB[1]->value(), 30);
            // B0 is shown read-only at 0.000.
            EXPECT_EQ(dialog.edtB0->text(), QStringLiteral("0.000"));
            EXPECT_TRUE(dialog.edtB0->isReadOnly());
            EXPECT_EQ(dialog.seChannels->value(), 2);
            dialog.seBNum->setValue(5);
            dialog.edtB[0]->setValue(12.5);
            dialog.seF->setValue(20);
            dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
    };
    // actTremor opens the settings dialog.
    trigger("actTremor");
    EXPECT_EQ(readFile(MyReg::SysSetupFile()), before);

    TFrmDNM9602OOptions::beforeExec = [](TFrmDNM9602OOptions &dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.seBNum->setValue(5);
            dialog.edtB[0]->setValue(12.5);
            dialog.seF->setValue(20);
            dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
    };
    // Returns true when OK was clicked.
    EXPECT_TRUE(TFrmDNM9602OOptions::ShowDNM9602OOptions(nullptr));
    const QStringList section = MyReg::ReadIniSection(QStringLiteral("DNM9602"), MyReg::SysSetupFile());
    // B2 keeps its place, now with three decimals. The other keys follow in the order they were
    // written, BNum first and F last.
    EXPECT_EQ(section, (QStringList{"B2=30.000", "BNum=5", "B1=12.500", "B3=62.500", "B4=125.000", "B5=250.000",
                                    "B6=500.000", "B7=1000.000", "F=20"}));
}
