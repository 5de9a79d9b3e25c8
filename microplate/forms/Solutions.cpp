/*
 * A modal dialog for editing the microplate schemes. It lists the scheme names MBYMod reports,
 * loads the chosen one into solution_, spreads its fields over four tabs, and reads them back with
 * readControls for saving. Right after each load or save, shown_ takes a copy of the controls;
 * HasUnsavedChanges compares the controls against it, and switching, creating or cancelling asks
 * before edits are dropped. Formula fields are edited through a token panel, layout fields open
 * the layout editor, and colour labels open a colour chooser. Saving is checked by SolutionRules;
 * when the saved scheme is the one in use, a reload is offered and other windows are told through
 * MBYSchemeNotifier.
 */
#include "microplate/forms/Solutions.h"

#include "foundation/dictionaries/Dictionary.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/text/WinColor.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "microplate/MBYSchemeNotifier.h"
#include "microplate/SolutionRules.h"
#include "microplate/forms/MBYLayout.h"
#include "platform/Presenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// A hook that runs on the dialog just before exec in ShowSolutions; it is empty unless something
// assigns it, and then nothing runs.
std::function<void(TfrmSolutions &)> TfrmSolutions::beforeExec;

namespace {

// The formula panel's tokens and the hints that name them.
struct SolutionsToken {
    const char *caption;
    const char *hint;
};
// Each caption is the text a token button appends to the formula and also part of that button's
// object name; each hint becomes the button's tooltip and the text lblOPHint shows on hover.
const SolutionsToken SolutionsTokens[] = {
    {"N", "每阴性对照OD值"},     {"P", "每阳性对照OD值"},      {"vN", "阴性对照平均值"},
    {"vP", "阳性对照平均值"},    {"+", "加"},                  {"-", "减"},
    {"*", "乘"},                 {"/", "除"},                  {"And", "并且"},
    {"S", "样品平均值"},         {"(", "左括号"},              {")", "右括号"},
    {"=", "等于"},               {">", "大于"},                {">=", "大于等于"},
    {"<", "小于"},               {"<=", "小于等于"},           {"B", "每空白对照"},
    {"vB", "空白对照平均值"},    {"CO", "临界值"},             {"vNN", "NHC阴性对照平均值"},
    {"vPP", "PRRS阳性对照平均值"}, {"vPN", "PRRS阴性对照平均值"}, {"vNP", "NHC阳性对照平均值"},
    {"PNS", "样品PRRS/NHC差值"}, {"A0", "零浓度标准品吸光度"}, {"AS", "样品浓度"},
    {"OD1", "第一次吸光度"},     {"OD2", "第二次吸光度"},
};

QLineEdit *solutionsEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QComboBox *solutionsCombo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    return combo;
}

// The scheme list: opening it first takes in the scheme files copied into the folder meanwhile.
class SolutionsComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;

    // Runs beforePopup, when it is set, before the list opens, so the names are current when they
    // appear.
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

QPushButton *solutionsButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter in a line edit would press one, for
    // example Save; turning this off keeps Enter from clicking buttons.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TfrmSolutions::TfrmSolutions(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSolutions"));
    setWindowTitle(QStringLiteral("方案设定"));
    buildWindow();
    // An empty choice makes fillSolutionList select the first listed scheme, or none when there
    // are no schemes, and load it.
    fillSolutionList({});
}

void TfrmSolutions::ShowSolutions(QWidget *owner)
{
    // The dialog lives on the stack, and exec blocks until it closes, so nothing outlives this
    // call.
    TfrmSolutions dialog(owner);
    if (beforeExec)
        beforeExec(dialog);
    dialog.exec();
}

// ---------------------------------------------------------------------------------------------------------------
// Building

void TfrmSolutions::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("方案"), this));
    auto *solutions = new SolutionsComboBox(this);
    // Every time the scheme list opens, it is first compared with the folder and rebuilt only if
    // the names differ.
    solutions->beforePopup = [this] { refreshSolutionList(); };
    cbxSolutions = solutions;
    cbxSolutions->setObjectName(QStringLiteral("cbxSolutions"));
    top->addWidget(cbxSolutions, 1);
    btnNewSolution = solutionsButton(this, "btnNewSolution", QStringLiteral("新建方案"));
    btnDeleteSolution = solutionsButton(this, "btnDeleteSolution", QStringLiteral("删除方案"));
    top->addWidget(btnNewSolution);
    top->addWidget(btnDeleteSolution);
    layout->addLayout(top);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildCalculatePage(), QStringLiteral("计算"));
    PageControl1->addTab(buildLayoutPage(), QStringLiteral("布局"));
    PageControl1->addTab(buildDisplayPage(), QStringLiteral("显示"));
    PageControl1->addTab(buildOtherPage(), QStringLiteral("其它"));
    layout->addWidget(PageControl1, 1);
    buildFormulaPanel(this);
    layout->addWidget(Panel1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = solutionsButton(this, "btnSave", QStringLiteral("保存"));
    btnCancel = solutionsButton(this, "btnCancel", QStringLiteral("取消"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Only a change by the user reaches switchScheme; each change the code makes to this list is
    // made under a QSignalBlocker.
    connect(cbxSolutions, &QComboBox::currentIndexChanged, this, [this] { switchScheme(); });
    connect(btnNewSolution, &QPushButton::clicked, this, &TfrmSolutions::btnNewSolutionClick);
    connect(btnDeleteSolution, &QPushButton::clicked, this, &TfrmSolutions::btnDeleteSolutionClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSolutions::btnSaveClick);
    // reject is overridden below, so Cancel also asks before unsaved edits are lost.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *TfrmSolutions::buildCalculatePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsCalculate"));
    auto *form = new QFormLayout(page);
    // The index of the chosen item is stored as DataFitting, so the order of these items matters;
    // dataFittedChanged enables the log format only at index 2.
    cbxDataFitted = solutionsCombo(page, "cbxDataFitted",
                                   {QStringLiteral("无计算"), QStringLiteral("S/CO"), QStringLiteral("线性回归"),
                                    QStringLiteral("三次四项式回归"), QStringLiteral("Logit-Log回归"),
                                    QStringLiteral("四参数一"), QStringLiteral("四参数二")});
    form->addRow(QStringLiteral("处理结果"), cbxDataFitted);
    // The index is stored as LogFormat, so the items must keep this order.
    cmbLogFormat = solutionsCombo(page, "cmbLogFormat",
                                  {QStringLiteral("无"), QStringLiteral("lgX"), QStringLiteral("lgY"),
                                   QStringLiteral("lgXY"), QStringLiteral("lnX"), QStringLiteral("lnY"),
                                   QStringLiteral("lnXY"), QStringLiteral("lgXlnY"), QStringLiteral("lnXlgY"),
                                   QStringLiteral("lnXYOD0"), QStringLiteral("lgXD0")});
    form->addRow(QStringLiteral("对数变换"), cmbLogFormat);
    edtGongShi = solutionsEdit(page, "edtGongShi");
    edtGongShi->setReadOnly(true);
    form->addRow(QStringLiteral("拟合公式"), edtGongShi);
    lblCurveNote = new QLabel(page);
    lblCurveNote->setObjectName(QStringLiteral("lblCurveNote"));
    lblCurveNote->setWordWrap(true);
    form->addRow(lblCurveNote);
    cbxAvg = solutionsCombo(page, "cbxAvg", {QStringLiteral("去最高最低值"), QStringLiteral("直接取平均值")});
    form->addRow(QStringLiteral("平均值"), cbxAvg);
    // Binds each formula member to its object name and caption, so one loop builds all six rows.
    const struct {
        QLineEdit **edit;
        const char *name;
        const char *caption;
    } formulas[] = {
        {&edtCO, "edtCO", "临界值"},           {&edtNCP, "edtNCP", "阴性判断"},
        {&edtPCP, "edtPCP", "阳性判断"},       {&edtGood, "edtGood", "有效判定"},
        {&edtDubietyExp, "edtDubietyExp", "可疑判定"}, {&edtDistrustful, "edtDistrustful", "疑似判断"},
    };
    // Each formula edit gets the dialog's event filter, so a double click opens the formula panel
    // for that field.
    for (const auto &f : formulas) {
        *f.edit = solutionsEdit(page, f.name);
        (*f.edit)->installEventFilter(this);
        // The captions are UTF-8 byte literals, so they are decoded explicitly.
        form->addRow(QString::fromUtf8(f.caption), *f.edit);
    }
    auto *reminder = new QLabel(QStringLiteral("运算符之间必须用空格分开"), page);
    reminder->setObjectName(QStringLiteral("lblOperatorBlanks"));
    form->addRow(reminder);
    ckIsTwiceOD = new QCheckBox(QStringLiteral("两次取得吸光度"), page);
    ckIsTwiceOD->setObjectName(QStringLiteral("ckIsTwiceOD"));
    edtODExp = solutionsEdit(page, "edtODExp");
    edtODExp->installEventFilter(this);
    // The check box serves as the row's label; twiceToggled enables edtODExp only while it is
    // checked.
    form->addRow(ckIsTwiceOD, edtODExp);

    connect(cbxDataFitted, &QComboBox::currentIndexChanged, this, [this] { dataFittedChanged(); });
    connect(ckIsTwiceOD, &QCheckBox::toggled, this, [this] { twiceToggled(); });
    return page;
}

QWidget *TfrmSolutions::buildLayoutPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsLayout"));
    auto *form = new QFormLayout(page);
    const struct {
        QLineEdit **edit;
        const char *name;
        const char *caption;
    } lists[] = {
        {&edtNull, "edtNull", "空白对照"},
        {&edtNCCell, "edtNCCell", "阴性对照"},
        {&edtPCCell, "edtPCCell", "阳性对照"},
        {&edtStaCell, "edtStaCell", "标准品"},
    };
    // Each layout edit gets the event filter, so a double click opens the layout editor.
    for (const auto &l : lists) {
        *l.edit = solutionsEdit(page, l.name);
        (*l.edit)->installEventFilter(this);
        form->addRow(QString::fromUtf8(l.caption), *l.edit);
    }
    auto *hint = new QLabel(QStringLiteral("孔位之间用“,”分开，如A1,B1；PRRS/NHC对照的两组之间用“|”分开；"
                                           "标准品为浓度:孔位，各标准品之间用“|”分开，如0:A1,A2|15.625:B1,B2"),
                            page);
    hint->setWordWrap(true);
    form->addRow(hint);
    ckbCon = new QCheckBox(QStringLiteral("浓度"), page);
    ckbCon->setObjectName(QStringLiteral("ckbCon"));
    edtConCell = solutionsEdit(page, "edtConCell");
    edtConCell->installEventFilter(this);
    form->addRow(ckbCon, edtConCell);
    cxSNum = new QSpinBox(page);
    cxSNum->setObjectName(QStringLiteral("cxSNum"));
    // QSpinBox clamps setValue to its range, so a loaded ColSNum outside 1 to 8 (or RowSNum
    // outside 1 to 12 below) is shown and saved clamped.
    cxSNum->setRange(1, 8);
    form->addRow(QStringLiteral("每列样品"), cxSNum);
    cxRSNum = new QSpinBox(page);
    cxRSNum->setObjectName(QStringLiteral("cxRSNum"));
    cxRSNum->setRange(1, 12);
    form->addRow(QStringLiteral("每行样品"), cxRSNum);
    cbxCType = solutionsCombo(page, "cbxCType", {QStringLiteral("普通"), QStringLiteral("PRRS/NHC")});
    form->addRow(QStringLiteral("对照类型"), cbxCType);

    connect(ckbCon, &QCheckBox::toggled, this, [this] { concentrationToggled(); });
    connect(cbxCType, &QComboBox::currentIndexChanged, this, [this] { controlTypeChanged(); });
    return page;
}

QWidget *TfrmSolutions::buildDisplayPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsDisplay"));
    auto *grid = new QGridLayout(page);
    const struct {
        QLabel **label;
        const char *name;
        const char *caption;
    } labels[] = {
        {&lblABSColor, "lblABSColor", "空白对照"}, {&lblPCColor, "lblPCColor", "阳性对照"},
        {&lblNCColor, "lblNCColor", "阴性对照"},   {&lblPSColor, "lblPSColor", "阳性样品"},
        {&lblNSColor, "lblNSColor", "阴性样品"},   {&lblStdColor, "lblStdColor", "标准品"},
        {&lblDSColor, "lblDSColor", "可疑样品"},   {&lblUSColor, "lblUSColor", "未判定样品"},
    };
    // Lays the eight colour labels out three per row: label i goes to row i / 3 and column i % 3,
    // so the seventh index (未判定样品) lands at row 2, column 1.
    int i = 0;
    for (const auto &l : labels) {
        *l.label = new QLabel(QString::fromUtf8(l.caption), page);
        (*l.label)->setObjectName(QLatin1String(l.name));
        (*l.label)->setAlignment(Qt::AlignCenter);
        (*l.label)->setMinimumSize(120, 32);
        (*l.label)->setFrameShape(QFrame::Box);
        (*l.label)->setAutoFillBackground(true);
        (*l.label)->setCursor(Qt::PointingHandCursor);
        (*l.label)->installEventFilter(this);
        grid->addWidget(*l.label, i / 3, i % 3);
        ++i;
    }
    return page;
}

QWidget *TfrmSolutions::buildOtherPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsOther"));
    auto *form = new QFormLayout(page);
    auto *project = new QHBoxLayout;
    btnedtChkPrj = solutionsEdit(page, "btnedtChkPrj");
    btnedtChkPrj->setReadOnly(true);
    btnChkPrj = new QToolButton(page);
    btnChkPrj->setObjectName(QStringLiteral("btnChkPrj"));
    btnChkPrj->setText(QStringLiteral("…"));
    btnChkPrjDict = new QToolButton(page);
    btnChkPrjDict->setObjectName(QStringLiteral("btnChkPrjDict"));
    btnChkPrjDict->setText(QStringLiteral("+"));
    btnChkPrjDict->setToolTip(QStringLiteral("检测项目维护"));
    project->addWidget(btnedtChkPrj, 1);
    project->addWidget(btnChkPrj);
    project->addWidget(btnChkPrjDict);
    form->addRow(QStringLiteral("检测项目"), project);
    lblCheckProjectID = new QLabel(page);
    lblCheckProjectID->setObjectName(QStringLiteral("lblCheckProjectID"));
    // This label holds the project ID that is saved as CheckProjectID, while btnedtChkPrj shows
    // the name looked up for it.
    form->addRow(QString(), lblCheckProjectID);
    cxF = new QDoubleSpinBox(page);
    cxF->setObjectName(QStringLiteral("cxF"));
    // A DiluteF outside 1 to 1000 is clamped when shown, and the control shows and returns four
    // decimals.
    cxF->setRange(1, 1000);
    cxF->setDecimals(4);
    form->addRow(QStringLiteral("稀释倍数"), cxF);
    connect(btnChkPrj, &QToolButton::clicked, this, &TfrmSolutions::btnChkPrjClick);
    connect(btnChkPrjDict, &QToolButton::clicked, this, &TfrmSolutions::btnChkPrjDictClick);
    return page;
}

void TfrmSolutions::buildFormulaPanel(QWidget *host)
{
    Panel1 = new QWidget(host);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(Panel1);
    auto *line = new QHBoxLayout;
    edtExp = solutionsEdit(Panel1, "edtExp");
    edtExp->installEventFilter(this);
    btnGenerate = solutionsButton(Panel1, "btnGenerate", QStringLiteral("生成公式"));
    btnClosePanel = solutionsButton(Panel1, "btnClosePanel", QStringLiteral("×"));
    line->addWidget(edtExp, 1);
    line->addWidget(btnGenerate);
    line->addWidget(btnClosePanel);
    layout->addLayout(line);
    auto *tokens = new QGridLayout;
    int i = 0;
    for (const SolutionsToken &t : SolutionsTokens) {
        const QString caption = QString::fromUtf8(t.caption);
        // The empty name is replaced by "btnToken" plus the caption on the next line.
        auto *button = solutionsButton(Panel1, "", caption);
        button->setObjectName(QStringLiteral("btnToken") + caption);
        button->setToolTip(QString::fromUtf8(t.hint));
        button->setProperty("hint", QString::fromUtf8(t.hint));
        button->installEventFilter(this);
        // Each click appends a space and the token, which keeps the blanks the reminder asks for
        // between operators; for example, vN then * gives " vN *", and the leading blank is
        // trimmed in btnGenerateClick.
        connect(button, &QPushButton::clicked, this, [this, caption] {
            edtExp->setText(edtExp->text() + QLatin1Char(' ') + caption);
            edtExp->setCursorPosition(int(edtExp->text().size()));
        });
        // Ten buttons per row: the 29 tokens fill rows 0 and 1 and put nine in row 2.
        tokens->addWidget(button, i / 10, i % 10);
        tokenButtons << button;
        ++i;
    }
    layout->addLayout(tokens);
    lblOPHint = new QLabel(Panel1);
    lblOPHint->setObjectName(QStringLiteral("lblOPHint"));
    layout->addWidget(lblOPHint);
    // The panel stays hidden until a formula field is double-clicked, and is hidden again by ×,
    // Escape or 生成公式.
    Panel1->hide();
    connect(btnGenerate, &QPushButton::clicked, this, &TfrmSolutions::btnGenerateClick);
    connect(btnClosePanel, &QPushButton::clicked, Panel1, &QWidget::hide);
}

// Returning true consumes the event, so a double click on a handled field opens the panel or
// editor instead of reaching the line edit.
bool TfrmSolutions::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick) {
        for (QLineEdit *field : {edtCO, edtNCP, edtPCP, edtGood, edtDubietyExp, edtDistrustful, edtODExp})
            if (watched == field) {
                ShowFormulaPanel(field);
                return true;
            }
        for (QLineEdit *field : {edtNull, edtNCCell, edtPCCell, edtStaCell, edtConCell})
            if (watched == field) {
                ShowLayoutEditor(field);
                return true;
            }
    }
    if (type == QEvent::MouseButtonRelease) {
        for (QLabel *label :
             {lblABSColor, lblPCColor, lblNCColor, lblPSColor, lblNSColor, lblStdColor, lblDSColor, lblUSColor})
            if (watched == label) {
                ChooseColor(label);
                return true;
            }
    }
    // Consuming Escape here closes only the formula panel, so the key does not also reach the
    // dialog and cancel it.
    if (watched == edtExp && type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        Panel1->hide();
        return true;
    }
    // Hover over a token button shows its hint, and leaving the button clears it; these events are
    // not consumed, so they still reach the button.
    if (type == QEvent::Enter || type == QEvent::Leave) {
        for (QPushButton *button : tokenButtons)
            if (watched == button)
                lblOPHint->setText(type == QEvent::Enter ? button->property("hint").toString() : QString());
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------
// Schemes

QString TfrmSolutions::chosenName() const
{
    return cbxSolutions->currentText();
}

// Rebuilds the list with signals blocked, so switchScheme neither asks about edits nor loads
// twice, then loads the chosen scheme once explicitly.
void TfrmSolutions::fillSolutionList(const QString &choose)
{
    const QStringList names = MBYMod::ListSolutions();
    {
        const QSignalBlocker blocker(cbxSolutions);
        cbxSolutions->clear();
        cbxSolutions->addItems(names);
        const int at = int(names.indexOf(choose));
        // With names {A, B}, choosing B gives index 1, and an empty or unknown choice gives -1 and
        // so 0; with no names the index is -1, chosenName is empty, and loadChosen takes its empty
        // branch.
        cbxSolutions->setCurrentIndex(names.isEmpty() ? -1 : std::max(at, 0));
    }
    loadChosen();
}

void TfrmSolutions::refreshSolutionList()
{
    QStringList names = MBYMod::ListSolutions();
    // The scheme shown stays in the list while it is edited, even when its file went meanwhile.
    if (!loadedName_.isEmpty() && !names.contains(loadedName_))
        names << loadedName_;
    // When the names match those already listed, the list is left alone, so the current choice and
    // any edits stay untouched.
    QStringList listed;
    for (int i = 0; i < cbxSolutions->count(); ++i)
        listed << cbxSolutions->itemText(i);
    if (names == listed)
        return;
    // With signals blocked, nothing is loaded; the previously chosen name is found again by its
    // text, and the index is -1 if that name is no longer listed.
    const QSignalBlocker blocker(cbxSolutions);
    const QString chosen = chosenName();
    cbxSolutions->clear();
    cbxSolutions->addItems(names);
    cbxSolutions->setCurrentIndex(int(names.indexOf(chosen)));
}

// Records whether a scheme is loaded and takes the controls as the baseline for HasUnsavedChanges.
// Save is enabled only for a loaded scheme, while Delete is enabled for any chosen name, including
// one that failed to load.
void TfrmSolutions::enableScheme(bool loaded)
{
    loaded_ = loaded;
    shown_ = readControls();
    btnSave->setEnabled(loaded);
    btnDeleteSolution->setEnabled(!chosenName().isEmpty());
}

void TfrmSolutions::switchScheme()
{
    // When the user keeps the edits, the list is put back on the loaded scheme with signals
    // blocked, so nothing reloads and the edits stay.
    if (!mayDropChanges()) {
        const QSignalBlocker blocker(cbxSolutions);
        cbxSolutions->setCurrentIndex(cbxSolutions->findText(loadedName_));
        return;
    }
    loadChosen();
}

bool TfrmSolutions::mayDropChanges()
{
    return !HasUnsavedChanges() || MyApp::Confirm(QStringLiteral("方案还没有保存，确定要放弃所做的修改吗？"));
}

// loadedName_ is set before loading, so it names the chosen scheme even when the load fails.
void TfrmSolutions::loadChosen()
{
    const QString name = chosenName();
    loadedName_ = name;
    if (name.isEmpty()) {
        // No scheme to edit: only a new one can be made.
        solution_ = stSysSolution();
        showSolution();
        enableScheme(false);
        return;
    }
    stSysSolution loaded;
    // When loading fails, solution_ and the controls keep the previous values, but loaded_ becomes
    // false, so Save is off and HasUnsavedChanges reports nothing.
    if (!stSysSolution::LoadMBYSolution(loaded, name)) {
        MyApp::ShowWarning(QStringLiteral("方案载入失败"));
        enableScheme(false);
        return;
    }
    solution_ = loaded;
    showSolution();
    enableScheme(true);
}

// Signals are blocked while filling, because the slots would change other values halfway through;
// for example, controlTypeChanged would set RowSNum to 6 and uncheck ckbCon. The dependent
// enabling is applied once at the end instead.
void TfrmSolutions::showSolution()
{
    const stSysSolution &s = solution_;
    const QList<QWidget *> controls{cbxDataFitted, cmbLogFormat, cbxAvg, ckIsTwiceOD, ckbCon, cbxCType};
    for (QWidget *w : controls)
        w->blockSignals(true);
    // An index the list does not offer shows as no selection (-1); readControls then keeps the
    // file's value.
    cbxDataFitted->setCurrentIndex(s.DataFitting >= 0 && s.DataFitting < cbxDataFitted->count() ? s.DataFitting : -1);
    cmbLogFormat->setCurrentIndex(s.LogFormat >= 0 && s.LogFormat < cmbLogFormat->count() ? s.LogFormat : -1);
    cbxAvg->setCurrentIndex(s.AvgClass >= 0 && s.AvgClass < cbxAvg->count() ? s.AvgClass : -1);
    edtCO->setText(s.CutOffExpression);
    edtNCP->setText(s.NCExpression);
    edtPCP->setText(s.PCExpression);
    edtGood->setText(s.GoodExpression);
    edtDubietyExp->setText(s.DubietyExpression);
    edtDistrustful->setText(s.DistrustfulExpression);
    ckIsTwiceOD->setChecked(s.IsTwiceOD == 1);
    edtODExp->setText(s.ODExpression);
    edtNull->setText(s.ABSList);
    edtNCCell->setText(s.NCList);
    edtPCCell->setText(s.PCList);
    edtStaCell->setText(s.StdList);
    ckbCon->setChecked(s.ConCheck == 1);
    edtConCell->setText(s.ConList);
    cxSNum->setValue(s.ColSNum);
    cxRSNum->setValue(s.RowSNum);
    cbxCType->setCurrentIndex(s.CType == 1 ? 1 : 0);
    for (QWidget *w : controls)
        w->blockSignals(false);
    dataFittedChanged();
    twiceToggled();
    edtConCell->setEnabled(ckbCon->isChecked());
    cxSNum->setEnabled(ckbCon->isChecked());
    // RowSNum is editable only when concentration is off and the control type is not PRRS/NHC (1).
    cxRSNum->setEnabled(!ckbCon->isChecked() && s.CType != 1);

    setLabelColor(lblABSColor, s.ABSColor);
    setLabelColor(lblPCColor, s.PCColor);
    setLabelColor(lblNCColor, s.NCColor);
    setLabelColor(lblPSColor, s.PSColor);
    setLabelColor(lblNSColor, s.NSColor);
    setLabelColor(lblStdColor, s.StdColor);
    setLabelColor(lblDSColor, s.DSColor);
    setLabelColor(lblUSColor, s.USColor);

    lblCheckProjectID->setText(s.CheckProjectID);
    showProjectName();
    cxF->setValue(s.DiluteF);
}

void TfrmSolutions::showProjectName()
{
    const QString id = lblCheckProjectID->text();
    // Without dmPublic or an ID, the name stays empty; otherwise it is looked up in T_CheckProject
    // with the ID as a bound parameter.
    btnedtChkPrj->setText(dmPublic && !id.isEmpty()
                              ? dmPublic->Scalar(QStringLiteral("select CheckProject from T_CheckProject "
                                                                "where CheckProjectID = ?"),
                                                 {id})
                              : QString());
}

// Starts from solution_, so any stSysSolution fields these controls do not cover pass through
// unchanged.
stSysSolution TfrmSolutions::readControls() const
{
    stSysSolution s = solution_;
    // A value the lists do not offer (a file written by other means) is kept as it is.
    if (cbxDataFitted->currentIndex() >= 0)
        s.DataFitting = cbxDataFitted->currentIndex();
    if (cmbLogFormat->currentIndex() >= 0)
        s.LogFormat = qint16(cmbLogFormat->currentIndex());
    s.CType = cbxCType->currentIndex();
    s.IsTwiceOD = ckIsTwiceOD->isChecked() ? 1 : 0;
    if (cbxAvg->currentIndex() >= 0)
        s.AvgClass = cbxAvg->currentIndex();
    s.CutOffExpression = edtCO->text();
    s.NCExpression = edtNCP->text();
    s.PCExpression = edtPCP->text();
    s.GoodExpression = edtGood->text();
    s.DubietyExpression = edtDubietyExp->text();
    s.DistrustfulExpression = edtDistrustful->text();
    s.ODExpression = edtODExp->text();
    s.ABSList = edtNull->text();
    s.NCList = edtNCCell->text();
    s.PCList = edtPCCell->text();
    s.StdList = edtStaCell->text();
    s.ConCheck = ckbCon->isChecked() ? 1 : 0;
    s.ConList = edtConCell->text();
    s.ColSNum = cxSNum->value();
    s.RowSNum = cxRSNum->value();
    s.ABSColor = labelColor(lblABSColor);
    s.PCColor = labelColor(lblPCColor);
    s.NCColor = labelColor(lblNCColor);
    s.PSColor = labelColor(lblPSColor);
    s.NSColor = labelColor(lblNSColor);
    s.StdColor = labelColor(lblStdColor);
    s.DSColor = labelColor(lblDSColor);
    s.USColor = labelColor(lblUSColor);
    s.CheckProjectID = lblCheckProjectID->text();
    s.DiluteF = cxF->value();
    return s;
}

void TfrmSolutions::btnNewSolutionClick()
{
    // The new scheme takes the place of the one shown.
    if (!mayDropChanges())
        return;
    const auto name = Presenter::current().inputText(QStringLiteral("方案"), QStringLiteral("方案名称"),
                                                     QStringLiteral("新方案"));
    if (!name || name->trimmed().isEmpty())
        return;
    const QString chosen = name->trimmed();
    // As this switch treats the result, 1 means the name already exists, 0 means the file was
    // created, and any other value is a failure.
    switch (stSysSolution::CreateSolutionFile(chosen)) {
    case 1:
        MyApp::ShowWarning(QStringLiteral("方案已存在"));
        return;
    case 0:
        // Choosing the new name also loads it, and solutionsChanged tells other windows that the
        // list of schemes changed.
        fillSolutionList(chosen);
        emit MBYSchemeNotifier::instance().solutionsChanged();
        return;
    default:
        MyApp::ShowWarning(QStringLiteral("创建失败"));
        return;
    }
}

void TfrmSolutions::btnDeleteSolutionClick()
{
    const QString name = chosenName();
    if (name.isEmpty())
        return;
    // Only deleting the scheme MBYMod currently uses needs confirmation.
    if (name == MBYMod::Instance().SolutionName
        && !MyApp::AskYesNo(QStringLiteral("此方案当前正在使用，删除后请载入其它方案，确定要删除吗")))
        return;
    if (!MBYMod::DeleteSolution(name)) {
        MyApp::ShowWarning(QStringLiteral("方案删除失败"));
        return;
    }
    emit MBYSchemeNotifier::instance().solutionsChanged();
    // With an empty choice, the first remaining scheme is selected and loaded, or none if no
    // schemes are left.
    fillSolutionList({});
}

void TfrmSolutions::btnSaveClick()
{
    const QString name = chosenName();
    if (name.isEmpty())
        return;
    stSysSolution s = readControls();
    // A refusal carries a message, the tab to show and the field to focus, so the user is taken
    // straight to the offending control.
    if (const auto refusal = SolutionRules::CheckForSave(s)) {
        MyApp::ShowWarning(refusal->message);
        PageControl1->setCurrentIndex(int(refusal->page));
        QWidget *focus = nullptr;
        switch (refusal->field) {
        case SolutionRules::Field::NCExpression: focus = edtNCP; break;
        case SolutionRules::Field::PCExpression: focus = edtPCP; break;
        case SolutionRules::Field::LogFormat: focus = cmbLogFormat; break;
        case SolutionRules::Field::ConList: focus = edtConCell; break;
        case SolutionRules::Field::ColSNum: focus = cxSNum; break;
        case SolutionRules::Field::RowSNum: focus = cxRSNum; break;
        case SolutionRules::Field::CheckProject: focus = btnedtChkPrj; break;
        }
        focus->setFocus();
        return;
    }
    if (!ckbCon->isChecked())
        cxSNum->setValue(8);
    // s is prepared and written, and solution_ takes it afterwards, so later readControls calls
    // start from what was saved.
    SolutionRules::PrepareForSave(s);
    if (!MBYMod::SaveMBYSolution(s, name)) {
        MyApp::ShowWarning(QStringLiteral("方案保存失败"));
        return;
    }
    solution_ = s;
    // Saving sets a new baseline, so HasUnsavedChanges is false until the next edit.
    shown_ = readControls();
    MyApp::ShowInfo(QStringLiteral("此方案保存成功"));
    MBYMod &model = MBYMod::Instance();
    // A reload is offered only when the saved scheme is the one in use; after a successful reload,
    // solutionReloaded lets open windows pick up the new settings.
    if (name != model.SolutionName
        || !MyApp::AskYesNo(QStringLiteral("此方案当前正在使用，要重新载入吗(请确认检测数据已保存)")))
        return;
    if (model.LoadSolution(name)) {
        MyApp::ShowInfo(QStringLiteral("方案载入成功"));
        emit MBYSchemeNotifier::instance().solutionReloaded();
    } else {
        MyApp::ShowWarning(QStringLiteral("方案载入失败"));
    }
}

void TfrmSolutions::btnChkPrjClick()
{
    QStringList got;
    // When the choice is cancelled (false), the project stays as it was; otherwise got holds the
    // ID and then the name, in the order of the columns asked for.
    if (!TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckProject, this, QStringLiteral("CheckProject"),
                                              {QStringLiteral("CheckProjectID"), QStringLiteral("CheckProject")},
                                              got, btnedtChkPrj))
        return;
    // QStringList::value returns an empty string for a missing entry, so a short result clears the
    // field instead of failing.
    lblCheckProjectID->setText(got.value(0));
    btnedtChkPrj->setText(got.value(1));
}

void TfrmSolutions::btnChkPrjDictClick()
{
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckProject, this);
    // The chosen project may have been renamed there.
    showProjectName();
}

bool TfrmSolutions::HasUnsavedChanges() const
{
    // Always false when no scheme is loaded; otherwise the whole stSysSolution read from the
    // controls is compared with the baseline.
    return loaded_ && !(readControls() == shown_);
}

void TfrmSolutions::reject()
{
    // Cancel, Escape and the window's close all come through here, so each one asks before
    // dropping edits.
    if (!mayDropChanges())
        return;
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------------------------
// Controls that follow others

void TfrmSolutions::dataFittedChanged()
{
    const int model = cbxDataFitted->currentIndex();
    // Index 2 is 线性回归 in the list above, the only model for which a log format applies.
    cmbLogFormat->setEnabled(model == 2);
    edtGongShi->setText(SolutionRules::ModelFormula(model));
    lblCurveNote->setText(SolutionRules::CurveNote(model));
    // The note row disappears when the model has no note.
    lblCurveNote->setVisible(!lblCurveNote->text().isEmpty());
}

void TfrmSolutions::controlTypeChanged()
{
    // Unchecking ckbCon fires concentrationToggled, which re-enables cxRSNum; disabling it
    // afterwards is what leaves it locked at 6.
    if (cbxCType->currentIndex() == 1) {
        ckbCon->setChecked(false);
        cxRSNum->setValue(6);
        cxRSNum->setEnabled(false);
    } else {
        cxRSNum->setEnabled(true);
    }
}

// Concentration mode uses the column count and locks the row count.
void TfrmSolutions::concentrationToggled()
{
    const bool on = ckbCon->isChecked();
    edtConCell->setEnabled(on);
    cxSNum->setEnabled(on);
    cxRSNum->setEnabled(!on);
}

void TfrmSolutions::twiceToggled()
{
    edtODExp->setEnabled(ckIsTwiceOD->isChecked());
}

// Edits happen on a copy in edtExp; only 生成公式 writes them back to the remembered field, and
// closing or Escape discards them.
void TfrmSolutions::ShowFormulaPanel(QLineEdit *field)
{
    formulaField_ = field;
    edtExp->setText(field->text());
    Panel1->show();
    edtExp->setFocus();
}

void TfrmSolutions::btnGenerateClick()
{
    // formulaField_ is null until the panel has been opened once; trimming removes the leading
    // blank the token buttons add.
    if (formulaField_)
        formulaField_->setText(edtExp->text().trimmed());
    Panel1->hide();
}

void TfrmSolutions::ShowLayoutEditor(QLineEdit *field)
{
    // The editor shows the model's scheme; the list text it returns stays unused.
    TfrmMBYLayout::ShowMBYLayout(this, field->text());
}

// The integer colour is kept in colors_, because readControls reads that number back, not the
// palette; WinColor::ToColor converts it only for display.
void TfrmSolutions::setLabelColor(QLabel *label, int color)
{
    colors_[label] = color;
    QPalette p = label->palette();
    p.setColor(QPalette::Window, WinColor::ToColor(color));
    label->setPalette(p);
}

int TfrmSolutions::labelColor(const QLabel *label) const
{
    // A label that was never set gives the default 16777215.
    return colors_.value(label, 16777215);
}

void TfrmSolutions::ChooseColor(QLabel *label)
{
    // A cancelled chooser returns no value, and the label keeps its colour.
    if (const auto chosen = Presenter::current().chooseColor(labelColor(label)))
        setLabelColor(label, *chosen);
}
