/*
 * The dialog enters or edits one qualitative/quantitative check record on three tabs: two
 * side-by-side vertical grids of record fields with a remark grid under them, a grid of check
 * items with a memo, and a metafile picture. The record's values live in entry_. rows_ ties each
 * grid row to a column through Bindings: WriteRows pushes entry_ into the editors, and readEditor
 * takes each edit back. Pickers and row buttons fill fields from dictionaries. ShowGCCheckForm and
 * ShowGCCheckFormWithResults each build a modal form on the stack, but only while no other form of
 * this kind is open; FormShow then opens or creates the record before the dialog runs.
 */
#include "foodcheck/forms/CheckGCResult.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/forms/ChoiceRows.h"
#include "foodcheck/forms/EntryFormParts.h"
#include "foodcheck/forms/EntryPickers.h"

#include "foundation/settings/MyApp.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/EnvironmentSave.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/GridView.h"
#include "foundation/widgets/VerticalGrid.h"
#include "foundation/widgets/WindowKeys.h"
#include "platform/MetaFile.h"
#include "platform/Presenter.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// Hook that both show functions hand to EntryFormParts::Exec, the call that runs the modal dialog.
std::function<void(TfrmGCCheck &)> TfrmGCCheck::beforeExec;
// Passed to items_->appendTemplate when the template button is clicked, together with that button
// as its anchor.
std::function<bool(QWidget *, QWidget *, QString &)> TfrmGCCheck::chooseTemplate;

namespace {

using K = TcxEditorKind;

// The open window of this kind (one at a time).
QPointer<TfrmGCCheck> &openForm()
{
    // A QPointer turns null by itself when the form is destroyed, so the stack-local form in a
    // show function frees the slot as soon as that function returns.
    static QPointer<TfrmGCCheck> form;
    return form;
}

using Shown = EntryShown;

// The date and time parts of one date-time sit in two rows.
const EntryRowBinding Bindings[] = {
    {"cxDBVerticalGrid1BillNo", 0, "BillNo", Shown::Text},
    {"cxDBVerticalGrid1GreatKind", 0, "GreatKind", Shown::Text},
    {"cxDBVerticalGrid1SampleName", 0, "SampleName", Shown::Text},
    {"cxDBVerticalGrid1CheckDate", 0, "CheckDate", Shown::DatePart, "cxDBVerticalGrid2CheckTime"},
    {"cxDBVerticalGrid1StartCheckDate", 0, "StartCheckDate", Shown::DatePart, "cxDBVerticalGrid2StartCheckTime"},
    {"cxDBVerticalGrid1SONGJIANDATE", 0, "SONGJIANDATE", Shown::Date},
    {"cxDBVerticalGrid1Company", 0, "Company", Shown::Text},
    {"cxDBVerticalGrid1InspectedAddr", 0, "InspectedAddr", Shown::Text},
    {"cxDBVerticalGrid1farmer", 0, "farmer", Shown::Text},
    {"cxDBVerticalGrid1Producer", 0, "Producer", Shown::Text},
    {"cxDBVerticalGrid1FarmID", 0, "FarmID", Shown::Text},
    {"cxDBVerticalGrid1SampleGetter", 0, "SampleGetter", Shown::Text},
    {"cxDBVerticalGrid1Environment", 0, "Environment", Shown::Text},
    {"cxDBVerticalGrid1CheckClass", 0, "CheckClass", Shown::Text},
    {"cxDBVerticalGrid1Instrument", 0, "Instrument", Shown::Text},
    {"cxDBVerticalGrid1VerdictID", 0, "VerdictID", Shown::Id},
    {"cxDBVerticalGrid1SampleAdress", 0, "SampleAdress", Shown::Text},
    {"cxDBVerticalGrid1SampleGrade", 0, "SampleGrade", Shown::Text},
    {"cxDBVerticalGrid1DealWithResult", 0, "DealWithResult", Shown::Text},
    {"cxDBVerticalGrid1Model", 0, "Model", Shown::Text},
    {"cxDBVerticalGrid1weave", 0, "weave", Shown::Text},
    {"cxDBVerticalGrid1Assessor", 0, "Assessor", Shown::Text},
    {"cxDBVerticalGrid1Ratifier", 0, "Ratifier", Shown::Text},
    {"cxDBVerticalGrid2ReportNo", 0, "ReportNo", Shown::Text},
    {"cxDBVerticalGrid2LittleKind", 0, "LittleKind", Shown::Text},
    {"cxDBVerticalGrid2HabitatName", 0, "HabitatName", Shown::Text},
    {"cxDBVerticalGrid2SONGJIANBASENUM", 0, "SONGJIANBASENUM", Shown::Text},
    {"cxDBVerticalGrid2CheckTime", 0, "CheckDate", Shown::TimePart, "cxDBVerticalGrid1CheckDate"},
    {"cxDBVerticalGrid2StartCheckTime", 0, "StartCheckDate", Shown::TimePart, "cxDBVerticalGrid1StartCheckDate"},
    {"cxDBVerticalGrid2CompanyProperty", 0, "CompanyProperty", Shown::Text},
    {"cxDBVerticalGrid2InspectedLinkman", 0, "InspectedLinkman", Shown::Text},
    {"cxDBVerticalGrid2InspectedLinkman", 1, "InspectedTel", Shown::Text},
    {"cxDBVerticalGrid2ProduceDate", 0, "ProduceDate", Shown::Date},
    {"cxDBVerticalGrid2ProduceDate", 1, "BatchNo", Shown::Text},
    {"cxDBVerticalGrid2checkmode", 0, "checkmode", Shown::Text},
    {"cxDBVerticalGrid2CheckUser", 0, "CheckUser", Shown::Text},
    {"cxDBVerticalGrid2TaskSource", 0, "TaskSource", Shown::Text},
    {"cxDBVerticalGrid2Pursuant", 0, "Pursuant", Shown::Text},
    {"cxDBVerticalGrid2CheckProject", 0, "CheckProject", Shown::Text},
    {"cxDBVerticalGrid2CheckVerdict", 0, "CheckVerdict", Shown::Text},
    {"cxDBVerticalGrid2SampleAmount", 0, "SampleAmount", Shown::Text},
    {"cxDBVerticalGrid2SampleState", 0, "SampleState", Shown::Text},
    {"cxDBVerticalGrid2ResultStandard", 0, "ResultStandard", Shown::Text},
    {"cxDBVerticalGrid2DealWithAmount", 0, "DealWithAmount", Shown::Text},
    {"cxDBVerticalGrid2DealWithAmount", 1, "DealWithUnitID", Shown::Id},
    {"cxDBVerticalGrid2Lable", 0, "Lable", Shown::Text},
    {"cxDBVerticalGrid2weaveDate", 0, "weaveDate", Shown::Date},
    {"cxDBVerticalGrid2AssessorDate", 0, "AssessorDate", Shown::Date},
    {"cxDBVerticalGrid2RatifierDate", 0, "RatifierDate", Shown::Date},
    {"cxDBVerticalGrid2CheckProxyNo", 0, "CheckProxyNo", Shown::Text},
    {"cxDBVerticalGrid2RecheckNo", 0, "RecheckNo", Shown::Text},
    {"cxDBVerticalGrid2Dev", 0, "Dev", Shown::Text},
    {"cxDBVerticalGrid2GiveProject", 0, "GiveProject", Shown::Text},
    {"cxDBVerticalGrid2Uncertain", 0, "Uncertain", Shown::Text},
    {"cxDBVerticalGrid2NotStd", 0, "NotStd", Shown::Text},
    {"cxDBVerticalGrid2Others", 0, "Others", Shown::Text},
    {"cxDBVerticalGrid3Remark", 0, "Remark", Shown::Text},
};

// Each entry fills columns of the record from one dictionary pick. NamePicker entries fill the
// single column named last. The farmer entry pairs its columns by position, so one Farmer pick
// writes FarmerName into farmer and GlebeInfo into both Company and SampleAdress.
const EntryPicker GCPickers[] = {
    NamePicker("cxDBVerticalGrid1SampleName", 0, DictionaryKind::Specials, "SampleName", true),
    NamePicker("cxDBVerticalGrid2HabitatName", 0, DictionaryKind::ProducePlace, "HabitatName"),
    NamePicker("cxDBVerticalGrid1Company", 0, DictionaryKind::InspectedCompany, "Company"),
    // The farmer's land names both the inspected unit and the sampling place.
    {"cxDBVerticalGrid1farmer", 0,
     {DictionaryKind::Farmer, QStringLiteral("FarmerName"),
      {QStringLiteral("FarmerName"), QStringLiteral("GlebeInfo"), QStringLiteral("GlebeInfo")}},
     {QStringLiteral("farmer"), QStringLiteral("Company"), QStringLiteral("SampleAdress")}},
    NamePicker("cxDBVerticalGrid1Producer", 0, DictionaryKind::Producer, "Producer"),
    NamePicker("cxDBVerticalGrid2CheckUser", 0, DictionaryKind::UserInfo, "CheckUser"),
};

// These rows are built and bound like the others, but FormShow hides them on every show.
// moveBetweenGrids counts only visible rows, so the arrow keys never land on them.
const char *const HiddenRows[] = {"cxDBVerticalGrid2CheckProxyNo", "cxDBVerticalGrid2RecheckNo",
                                  "cxDBVerticalGrid2Dev",          "cxDBVerticalGrid2GiveProject",
                                  "cxDBVerticalGrid2Uncertain",    "cxDBVerticalGrid2NotStd",
                                  "cxDBVerticalGrid2Others"};

// Size of the canvas that drawPicture recreates; the metafile is scaled into the whole of this
// rectangle.
const QSize PictureSize(640, 400);

}  // namespace

// rows_ reads and writes entry_ through Bindings. pickers_ gets a reader and a writer on entry_
// columns, plus WriteRows, so that the editors show a picked value at once.
TfrmGCCheck::TfrmGCCheck(QWidget *owner)
    : QDialog(owner)
    , rows_(entry_, Bindings)
    , pickers_(
          this, GCPickers, [this](const QString &column) { return entry_.text(column); },
          [this](const QString &column, const QString &text) { entry_.setText(column, text); }, [this] { WriteRows(); })
{
    setObjectName(QStringLiteral("frmGCCheck"));
    setWindowTitle(QStringLiteral("定性定量检测"));
    // The window is both registered and stored in openForm() while it is still being built, so a
    // second show call made during its lifetime returns false.
    WindowRegistry::instance().markOpen(WindowKind::GCCheck, this);
    openForm() = this;
    auto *v = new QVBoxLayout(this);
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    v->addWidget(cxPageControl1, 1);

    tsCheckInfo = new QWidget(cxPageControl1);
    tsCheckInfo->setObjectName(QStringLiteral("tsCheckInfo"));
    auto *info = new QVBoxLayout(tsCheckInfo);
    auto *sides = new QHBoxLayout;
    cxDBVerticalGrid1 = new TcxVerticalGrid(tsCheckInfo);
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    cxDBVerticalGrid2 = new TcxVerticalGrid(tsCheckInfo);
    cxDBVerticalGrid2->setObjectName(QStringLiteral("cxDBVerticalGrid2"));
    cxDBVerticalGrid3 = new TcxVerticalGrid(tsCheckInfo);
    cxDBVerticalGrid3->setObjectName(QStringLiteral("cxDBVerticalGrid3"));
    sides->addWidget(cxDBVerticalGrid1);
    sides->addWidget(cxDBVerticalGrid2);
    info->addLayout(sides, 1);
    info->addWidget(cxDBVerticalGrid3);
    cxDBVerticalGrid3->setMaximumHeight(60);
    // rows_ gets the three grids before buildRows adds the bound rows to them.
    rows_.setGrids({cxDBVerticalGrid1, cxDBVerticalGrid2, cxDBVerticalGrid3});
    cxPageControl1->addTab(tsCheckInfo, QStringLiteral("检测信息"));
    buildRows();

    tsCheckItems = new QWidget(cxPageControl1);
    tsCheckItems->setObjectName(QStringLiteral("tsCheckItems"));
    buildItems();
    // The captions come from both the field rows and the item grid, so this must follow buildRows
    // and buildItems; items_ is first set in buildItems.
    entry_.labels = EntryFormParts::Captions(rows_, *items_);
    cxPageControl1->addTab(tsCheckItems, QStringLiteral("检测明细项目"));

    tsCheckPic = new QWidget(cxPageControl1);
    tsCheckPic->setObjectName(QStringLiteral("tsCheckPic"));
    buildPicture();
    cxPageControl1->addTab(tsCheckPic, QStringLiteral("检测图谱"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = EntryFormParts::AddButton(this, buttons, QStringLiteral("btnSave"), QStringLiteral("保存(&S)"));
    btnCancel = EntryFormParts::AddButton(this, buttons, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    v->addLayout(buttons);
    resize(960, EntryFormParts::WindowHeight);
    EntryFormParts::FitListsToContents(this);

    // 选择模板(&S) keeps its caption; Alt+S saves, and the template button is reached by Tab.
    WindowKeys::BindSave(btnSave, {btnSelModel});
    // btnAdd and btnDelete are created in buildItems, so the keys can only be bound after the
    // items page is built.
    WindowKeys::BindLetters({btnAdd, btnDelete, btnCancel});

    // Switching to the items tab lets pending handed-over results be taken into the grid (see
    // pageChanged).
    connect(cxPageControl1, &QTabWidget::currentChanged, this, &TfrmGCCheck::pageChanged);
    connect(btnSave, &QPushButton::clicked, this, &TfrmGCCheck::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmGCCheck::btnCancelClick);
}

TfrmGCCheck::~TfrmGCCheck() = default;

void TfrmGCCheck::buildRows()
{
    // Adds one single-editor row; the row name must match a Bindings entry for rows_ to find its
    // column.
    auto single = [](TcxVerticalGrid *g, const char *name, const QString &caption, K kind) {
        return g->addEditorRow(QLatin1String(name), caption, kind);
    };
    using EntryFormParts::AddMultiRow;
    auto fixedList = [](TcxCustomRow *row) {
        row->editor()->setFixedList(true);
        return row;
    };
    // Rows tagged with this value have their values remembered. For a new record, FormShow
    // restores them through LoadFormEnvironmentOverDefaults and then reads them back into entry_
    // with readKept.
    const int kept = TEnvironmentSave::RememberTag;
    TcxVerticalGrid *l = cxDBVerticalGrid1;
    single(l, "cxDBVerticalGrid1BillNo", QStringLiteral("样品编号"), K::Text);
    // A fixed list: only the listed great kinds can be chosen. The added button opens dictionary
    // maintenance (see rowButtonClick).
    auto *greatKind = fixedList(single(l, "cxDBVerticalGrid1GreatKind", QStringLiteral("样品大类"), K::PickList));
    greatKind->setTag(kept);
    AddEditorButton(greatKind->editor(), QStringLiteral("食品大类维护"));
    auto *sample = single(l, "cxDBVerticalGrid1SampleName", QStringLiteral("样品名称"), K::ButtonEdit);
    sample->setTag(kept);
    // Two buttons: rowButtonClick sends button 0 to the dictionary picker and button 1 to
    // maintenance of the Specials dictionary. HabitatName below works the same way with
    // ProducePlace.
    sample->editor()->setButtonCount(2);
    single(l, "cxDBVerticalGrid1CheckDate", QStringLiteral("检测日期"), K::Date);
    single(l, "cxDBVerticalGrid1StartCheckDate", QStringLiteral("检测开始日期"), K::Date);
    single(l, "cxDBVerticalGrid1SONGJIANDATE", QStringLiteral("送检日期"), K::Date);
    single(l, "cxDBVerticalGrid1Company", QStringLiteral("被检单位"), K::ButtonEdit)->setTag(kept);
    single(l, "cxDBVerticalGrid1InspectedAddr", QStringLiteral("被检企业地址"), K::Text);
    single(l, "cxDBVerticalGrid1farmer", QStringLiteral("户/档主"), K::ButtonEdit)->setTag(kept);
    single(l, "cxDBVerticalGrid1Producer", QStringLiteral("生产单位"), K::ButtonEdit)->setTag(kept);
    // The station unit is shown in the FarmID editor. The export takes FarmID from the station's
    // own registration where one is set.
    EntryFormParts::ShowStationUnit(single(l, "cxDBVerticalGrid1FarmID", QStringLiteral("检测单位"), K::Text)->editor());
    single(l, "cxDBVerticalGrid1SampleGetter", QStringLiteral("抽/送样人"), K::Text);
    single(l, "cxDBVerticalGrid1Environment", QStringLiteral("实验环境"), K::Text);
    single(l, "cxDBVerticalGrid1CheckClass", QStringLiteral("检测类别"), K::Text)->setTag(kept);
    single(l, "cxDBVerticalGrid1Instrument", QStringLiteral("使用仪器"), K::Text)->setTag(kept);
    // The verdict editor holds pass/fail choices; its binding is Shown::Id, so the chosen id is
    // stored rather than the caption.
    ChoiceRows::FillPassFail(
        single(l, "cxDBVerticalGrid1VerdictID", QStringLiteral("判定结果"), K::ImagePickList)->editor());
    single(l, "cxDBVerticalGrid1SampleAdress", QStringLiteral("抽样地点"), K::Text)->setTag(kept);
    single(l, "cxDBVerticalGrid1SampleGrade", QStringLiteral("样品等级"), K::Text);
    fixedList(single(l, "cxDBVerticalGrid1DealWithResult", QStringLiteral("处理结果"), K::PickList));
    single(l, "cxDBVerticalGrid1Model", QStringLiteral("型号规格"), K::Text);
    single(l, "cxDBVerticalGrid1weave", QStringLiteral("编制"), K::Text);
    single(l, "cxDBVerticalGrid1Assessor", QStringLiteral("审核"), K::Text);
    single(l, "cxDBVerticalGrid1Ratifier", QStringLiteral("批准"), K::Text);

    TcxVerticalGrid *r = cxDBVerticalGrid2;
    // The report number is shown read-only and cannot be edited here.
    single(r, "cxDBVerticalGrid2ReportNo", QStringLiteral("报告编号"), K::Text)->editor()->setReadOnly(true);
    auto *littleKind = fixedList(single(r, "cxDBVerticalGrid2LittleKind", QStringLiteral("样品小类"), K::PickList));
    littleKind->setTag(kept);
    AddEditorButton(littleKind->editor(), QStringLiteral("食品小类维护"));
    auto *origin = single(r, "cxDBVerticalGrid2HabitatName", QStringLiteral("产地"), K::ButtonEdit);
    origin->setTag(kept);
    origin->editor()->setButtonCount(2);
    single(r, "cxDBVerticalGrid2SONGJIANBASENUM", QStringLiteral("抽样基数"), K::Text)->setTag(kept);
    single(r, "cxDBVerticalGrid2CheckTime", QStringLiteral("检测时间"), K::Time);
    single(r, "cxDBVerticalGrid2StartCheckTime", QStringLiteral("检测开始时间"), K::Time);
    auto *companyType =
        fixedList(single(r, "cxDBVerticalGrid2CompanyProperty", QStringLiteral("被检企业性质"), K::PickList));
    companyType->setTag(kept);
    // The picker writes the chosen company type only when it is non-empty. It rewrites the rows in
    // either case, so the editor always matches entry_ again.
    ChoiceRows::AddCompanyTypePicker(this, companyType->editor(), entry_, [this](const QString &type) {
        if (!type.isEmpty())
            entry_.setText(QStringLiteral("CompanyProperty"), type);
        WriteRows();
    });
    // Editor 0 holds the contact and editor 1 the phone. These match the InspectedLinkman bindings
    // with index 0 and index 1.
    AddMultiRow(r, "cxDBVerticalGrid2InspectedLinkman", QStringLiteral("联系人"), {K::Text, K::Text},
                {QStringLiteral("电话")});
    AddMultiRow(r, "cxDBVerticalGrid2ProduceDate", QStringLiteral("生产日期"), {K::Date, K::Text},
                {QStringLiteral("批号")})
        ->setTag(kept);
    auto *mode = fixedList(single(r, "cxDBVerticalGrid2checkmode", QStringLiteral("监测模式"), K::PickList));
    mode->setTag(kept);
    mode->editor()->setItems(EntryLists::CheckModes());
    single(r, "cxDBVerticalGrid2CheckUser", QStringLiteral("检测人"), K::ButtonEdit);
    single(r, "cxDBVerticalGrid2TaskSource", QStringLiteral("任务来源"), K::Text);
    single(r, "cxDBVerticalGrid2Pursuant", QStringLiteral("检测依据"), K::Text);
    single(r, "cxDBVerticalGrid2CheckProject", QStringLiteral("检测项目"), K::Text);
    single(r, "cxDBVerticalGrid2CheckVerdict", QStringLiteral("检测结论"), K::Text)->setTag(kept);
    single(r, "cxDBVerticalGrid2SampleAmount", QStringLiteral("样品数量"), K::Text);
    single(r, "cxDBVerticalGrid2SampleState", QStringLiteral("来样状态"), K::Text);
    single(r, "cxDBVerticalGrid2ResultStandard", QStringLiteral("判定依据"), K::Text);
    // Editor 1 holds the unit as an id (DealWithUnitID). Its list depends on the great kind and is
    // refilled by fillKindLists.
    auto *deal = AddMultiRow(r, "cxDBVerticalGrid2DealWithAmount", QStringLiteral("处理数量"),
                             {K::Number, K::ImagePickList}, {QStringLiteral("单位")});
    deal->editor(1)->setFixedList(true);
    single(r, "cxDBVerticalGrid2Lable", QStringLiteral("商标"), K::Text);
    single(r, "cxDBVerticalGrid2weaveDate", QStringLiteral("编制日期"), K::Date);
    single(r, "cxDBVerticalGrid2AssessorDate", QStringLiteral("审核日期"), K::Date);
    single(r, "cxDBVerticalGrid2RatifierDate", QStringLiteral("批准日期"), K::Date);
    single(r, "cxDBVerticalGrid2CheckProxyNo", QStringLiteral("委托书编号"), K::Text);
    single(r, "cxDBVerticalGrid2RecheckNo", QStringLiteral("复检编号"), K::Text);
    single(r, "cxDBVerticalGrid2Dev", QStringLiteral("偏离"), K::Text);
    single(r, "cxDBVerticalGrid2GiveProject", QStringLiteral("分包"), K::Text);
    single(r, "cxDBVerticalGrid2Uncertain", QStringLiteral("不确定度"), K::Text);
    single(r, "cxDBVerticalGrid2NotStd", QStringLiteral("非标"), K::Text);
    single(r, "cxDBVerticalGrid2Others", QStringLiteral("其他"), K::Text);

    single(cxDBVerticalGrid3, "cxDBVerticalGrid3Remark", QStringLiteral("备注"), K::Text);

    // Every edit in any bound editor goes through readEditor, so entry_ always holds what the
    // editors show.
    rows_.connectEdits(this, [this](TcxRowEditor *e) { readEditor(e); });
    // The arrows are read where the keys go: the editor, or the text of a button editor.
    for (const EntryRowBinding &b : Bindings) {
        // A row with two editors appears twice in Bindings, so each of its editors gets the filter
        // too.
        TcxRowEditor *e = rows_.editor(b);
        e->widget()->installEventFilter(this);
        if (QLineEdit *line = e->lineEdit(); line && line != e->widget())
            line->installEventFilter(this);
    }
    // Only these eight rows route their buttons to rowButtonClick; that method decides between a
    // picker and dictionary maintenance by row and button.
    rows_.connectButtons(this,
                         {{"cxDBVerticalGrid1GreatKind", 0}, {"cxDBVerticalGrid2LittleKind", 0},
                          {"cxDBVerticalGrid1SampleName", 0}, {"cxDBVerticalGrid2HabitatName", 0},
                          {"cxDBVerticalGrid1Company", 0}, {"cxDBVerticalGrid1farmer", 0},
                          {"cxDBVerticalGrid1Producer", 0}, {"cxDBVerticalGrid2CheckUser", 0}},
                         [this](const QString &rowName, int editorIndex, int button) {
                             rowButtonClick(rowName, editorIndex, button);
                         });
    // Gives pickers_ a way to find a row's editor by row name and editor index.
    pickers_.bindTyped([this](const QString &rowName, int index) { return editor(rowName, index); });
}

void TfrmGCCheck::buildItems()
{
    auto *v = new QVBoxLayout(tsCheckItems);
    cxGrid1 = new TcxGridView(tsCheckItems);
    // The item grid edits entry_'s items directly. Entering the grid calls cxGrid1Enter, which
    // first posts the record fields.
    items_ = new EntryItemGrid(this, cxGrid1, entry_, {{QStringLiteral("CheckProject"), 2}},
                               [this](const QString &, int button) { checkProjectButtonClick(button); },
                               [this] { cxGrid1Enter(); });
    items_->setProjectFields({QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                              QStringLiteral("StandardValue"), QStringLiteral("Unit"),
                              QStringLiteral("CheckProjectType")});
    // The context menu's actions and the buttons under the grid lead to the same two slots.
    pmOperate = items_->menu();
    pmiAdd = items_->addAction();
    pmiDelete = items_->removeAction();
    v->addWidget(cxGrid1, 1);
    connect(pmiAdd, &QAction::triggered, this, &TfrmGCCheck::pmiAddClick);
    connect(pmiDelete, &QAction::triggered, this, &TfrmGCCheck::pmiDeleteClick);
    // An item change may turn the record's verdict.
    connect(items_->model(), &TFoodCheckItemModel::recordChanged, this, [this] { WriteRows(); });

    auto *itemButtons = new QHBoxLayout;
    // The template button keeps its own caption and accelerator; the constructor binds Alt+S to
    // save instead.
    const auto added = EntryItemGrid::AddButtons(tsCheckItems, itemButtons, QStringLiteral("选择模板(&S)"));
    btnAdd = added.add;
    btnDelete = added.remove;
    btnSelModel = added.selectTemplate;
    v->addLayout(itemButtons);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmGCCheck::pmiAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmGCCheck::pmiDeleteClick);
    connect(btnSelModel, &QPushButton::clicked, this, &TfrmGCCheck::btnSelModelClick);

    v->addWidget(new QLabel(QStringLiteral("检测项目备注"), tsCheckItems));
    CheckProjectMemo = new QPlainTextEdit(tsCheckItems);
    CheckProjectMemo->setObjectName(QStringLiteral("CheckProjectMemo"));
    CheckProjectMemo->setMaximumHeight(90);
    CheckProjectMemo->setTabChangesFocus(true);  // Tab goes on to the next control, as in every other field
    v->addWidget(CheckProjectMemo);
    // The memo is written into entry_ on every change. WriteRows calls setPlainText only when the
    // text differs, which avoids resetting the cursor while typing and a loop back through
    // textChanged.
    connect(CheckProjectMemo, &QPlainTextEdit::textChanged, this, [this] {
        entry_.setText(QStringLiteral("CheckProjectMemo"), CheckProjectMemo->toPlainText());
    });
}

void TfrmGCCheck::buildPicture()
{
    auto *v = new QVBoxLayout(tsCheckPic);
    imgPic = new QLabel(tsCheckPic);
    imgPic->setObjectName(QStringLiteral("imgPic"));
    imgPic->setAlignment(Qt::AlignCenter);
    v->addWidget(imgPic, 1);
    auto *buttons = new QHBoxLayout;
    btnLoadPic = EntryFormParts::AddButton(tsCheckPic, buttons, QStringLiteral("btnLoadPic"), QStringLiteral("载入图谱"));
    btnClearPic =
        EntryFormParts::AddButton(tsCheckPic, buttons, QStringLiteral("btnClearPic"), QStringLiteral("清空图谱"));
    buttons->addStretch();
    v->addLayout(buttons);
    connect(btnLoadPic, &QPushButton::clicked, this, &TfrmGCCheck::btnLoadPicClick);
    connect(btnClearPic, &QPushButton::clicked, this, &TfrmGCCheck::btnClearPicClick);
    // Draws the blank canvas at once, so the picture tab is never empty before a record is shown.
    drawPicture();
}

TcxCustomRow *TfrmGCCheck::row(const QString &name) const
{
    return rows_.row(name);
}

TcxRowEditor *TfrmGCCheck::editor(const QString &rowName, int index) const
{
    return rows_.editor(rowName, index);
}

void TfrmGCCheck::fillLists()
{
    // Fills the great-kind, company-type and dispose-result choices from entry_, then the lists
    // that depend on the great kind.
    ChoiceRows::Fill({.greatKind = editor(QStringLiteral("cxDBVerticalGrid1GreatKind")),
                      .companyType = editor(QStringLiteral("cxDBVerticalGrid2CompanyProperty")),
                      .disposeResult = editor(QStringLiteral("cxDBVerticalGrid1DealWithResult"))},
                     entry_);
    fillKindLists();
}

// The lists that follow the great kind.
void TfrmGCCheck::fillKindLists()
{
    // The little kinds and unit ids depend on the current great kind; readEditor calls this again
    // on every GreatKind change.
    ChoiceRows::Fill({.littleKind = editor(QStringLiteral("cxDBVerticalGrid2LittleKind")),
                      .unitIds = {editor(QStringLiteral("cxDBVerticalGrid2DealWithAmount"), 1)}},
                     entry_);
}

void TfrmGCCheck::WriteRows()
{
    // Pushes every bound column of entry_ into its editor. The memo is not a grid row, so it is
    // copied separately.
    rows_.write();
    const QString memo = entry_.text(QStringLiteral("CheckProjectMemo"));
    if (CheckProjectMemo->toPlainText() != memo)
        CheckProjectMemo->setPlainText(memo);
}

void TfrmGCCheck::readEditor(TcxRowEditor *e)
{
    // The callback handles GreatKind itself: entry_ is told of the change and the dependent lists
    // are refilled. Any other column returns false and is left to rows_.read.
    rows_.read(e, [this](const QString &column, const QString &text) {
        if (column != QLatin1String("GreatKind"))
            return false;
        entry_.GreatKindChanged(text);
        fillKindLists();
        return true;
    });
}

bool TfrmGCCheck::FormShow()
{
    // Hidden again on each show, whatever state the rows were left in.
    for (const char *hidden : HiddenRows)
        row(QLatin1String(hidden))->setVisible(false);
    // Lists are filled before the record is opened or created, so the editors have their choices
    // when the values are written.
    entry_.Show();
    fillLists();
    if (entry_.IsEdit) {
        // If an existing record cannot be opened, FormShow returns false and the show functions
        // never run the dialog.
        if (!entry_.OpenRecord())
            return false;
    } else {
        entry_.NewRecord();
        fillLists();
        WriteRows();
        // For a new record, the defaults are written to the editors first. The saved environment
        // then overwrites the remembered rows, and readKept carries those editor values back into
        // entry_ before FinishNewRecord.
        TEnvironmentSave::LoadFormEnvironmentOverDefaults(this);
        rows_.readKept();
        entry_.FinishNewRecord();
    }
    // The kept great kind can differ from the default, so the lists are filled and the rows
    // written again.
    fillLists();
    WriteRows();
    items_->show();
    drawPicture();
    // Everything filled in so far counts as unchanged, so cancelling straight away does not ask
    // about unsaved changes.
    entry_.MarkUnchanged();
    // The window opens in its first field.
    editor(QStringLiteral("cxDBVerticalGrid1BillNo"))->widget()->setFocus();
    return true;
}

void TfrmGCCheck::drawPicture()
{
    // A fresh white canvas on each call, so a cleared or empty PictureFile shows blank and no
    // trace of an earlier picture remains.
    canvas_ = QImage(PictureSize, QImage::Format_RGB32);
    canvas_.fill(Qt::white);
    if (!entry_.PictureFile.isEmpty()) {
        QPainter painter(&canvas_);
        DrawMetafileFile(painter, QRectF(canvas_.rect()), entry_.PictureFile);
    }
    imgPic->setPixmap(QPixmap::fromImage(canvas_));
}

bool TfrmGCCheck::ShowGCCheckForm(QWidget *owner, bool isEdit, const QString &foodCheckID)
{
    // Returns false without showing anything while another form of this kind is open.
    if (openForm())
        return false;
    TfrmGCCheck form(owner);
    form.entry_.IsEdit = isEdit;
    form.entry_.RecordID = foodCheckID;
    // No handed-over results here, so pageChanged has nothing to take into the items.
    form.entry_.ResultsPending = false;
    return form.FormShow() && EntryFormParts::Exec(form, beforeExec);
}

bool TfrmGCCheck::ShowGCCheckFormWithResults(QWidget *owner, const QList<GCHandedResult> &results,
                                             const QString &pictureFile)
{
    if (openForm())
        return false;
    TfrmGCCheck form(owner);
    form.entry_.IsEdit = false;
    form.entry_.Results = results;
    // The handed results wait in entry_ until the items tab is first shown; pageChanged then takes
    // them into the grid.
    form.entry_.ResultsPending = true;
    if (!form.FormShow())
        return false;
    // FormShow has already drawn the new record's picture. The handed file replaces it only
    // afterwards, and is then drawn.
    form.entry_.PictureKey.clear();
    form.entry_.SetPictureFile(pictureFile);
    form.drawPicture();
    // The handed-over picture can be neither replaced nor cleared.
    form.btnLoadPic->setEnabled(false);
    form.btnClearPic->setEnabled(false);
    return EntryFormParts::Exec(form, beforeExec);
}

void TfrmGCCheck::btnSaveClick()
{
    // entry_.Save calls back to store the window's environment. When the save is refused, the rows
    // and items are shown again and focus goes to the field that refused it.
    const auto outcome = entry_.Save([this] { TEnvironmentSave::SaveFormEnvironment(this); });
    if (EntryFormParts::CloseWhenSaved(this, outcome))
        return;
    WriteRows();
    items_->show();
    EntryFormParts::FocusRefused(entry_, rows_, *items_);
}

void TfrmGCCheck::btnCancelClick()
{
    reject();
}

// An override of reject, so Esc and the window's close button go through the same check as Cancel.
void TfrmGCCheck::reject()
{
    // Nothing was written: the record, its items and its picture only reach the database when saved. A cell being
    // edited counts as entered (closing the window takes no focus from it).
    TcxGridView::CommitOpenCell();
    // When MayLeaveUnsaved refuses, the dialog stays open with everything entered.
    if (EntryFormParts::MayLeaveUnsaved(entry_.Changed()))
        QDialog::reject();
}

void TfrmGCCheck::pmiAddClick()
{
    items_->append();
}

void TfrmGCCheck::pmiDeleteClick()
{
    // With no current item or an empty list, nothing happens and no question is asked.
    if (entry_.currentItem < 0 || entry_.items.isEmpty())
        return;
    if (!MyApp::AskYesNo(QStringLiteral("要删除检测明细项目吗")))
        return;
    entry_.DeleteCurrentItem();
    items_->show();
}

void TfrmGCCheck::btnSelModelClick()
{
    items_->appendTemplate(chooseTemplate, btnSelModel);
}

void TfrmGCCheck::btnLoadPicClick()
{
    FileRequest request;
    request.title = QStringLiteral("载入图谱");
    request.filter = QStringLiteral("增强型图元文件(*.emf)|*.emf");
    request.defaultExt = QStringLiteral("*.emf");
    const QString file = Presenter::current().openFileName(request);
    if (file.isEmpty())
        return;
    QFile f(file);
    // The size is checked first; because of the short-circuit, a file over Metafile::MaxFileSize
    // is never opened, and readAll runs only when the open succeeded.
    const bool readable = f.size() <= Metafile::MaxFileSize && f.open(QIODevice::ReadOnly);
    if (!readable || Metafile::Inspect(f.readAll()).format == Metafile::Format::None) {
        // The picture shown stays.
        MyApp::ShowWarning(QStringLiteral("所选文件不是图元文件，不能载入！"));
        return;
    }
    // The old picture is cleared before the new file is set, so the record keeps only the new
    // picture.
    entry_.ClearPicture();
    entry_.SetPictureFile(file);
    drawPicture();
    WriteRows();
}

void TfrmGCCheck::btnClearPicClick()
{
    entry_.ClearPicture();
    drawPicture();
    WriteRows();
}

void TfrmGCCheck::pageChanged(int index)
{
    // TakeResults is asked only when the items tab becomes current; the grid is redrawn only when
    // it reports that results were taken.
    if (cxPageControl1->widget(index) == tsCheckItems && entry_.TakeResults())
        items_->show();
}

void TfrmGCCheck::cxGrid1Enter()
{
    // The record fields are posted before the items are edited. A refusal sends focus back to the
    // offending field.
    if (!entry_.PostRecord())
        EntryFormParts::FocusRefused(entry_, rows_, *items_);
}

// Returns true only when it moved focus, so that eventFilter can consume the key. Down goes to the
// remark only from the Model or Lable rows. Right from grid 1 or Left from grid 2 keeps the
// visible row position. For example, from the 4th visible row of grid 1 at the end of its text,
// Right focuses the 4th visible row of grid 2, or that grid's last visible row if it has fewer.
// Any other key, grid or position returns false, and the editor handles the key.
bool TfrmGCCheck::moveBetweenGrids(QWidget *from, int key)
{
    // The grid and visible row position of the editor.
    for (const EntryRowBinding &b : Bindings) {
        // from may be an editor's inner line edit, so the editor widget that contains it also
        // counts as a match.
        if (QWidget *w = rows_.editor(b)->widget(); w != from && !w->isAncestorOf(from))
            continue;
        TcxCustomRow *r = row(QLatin1String(b.row));
        const QString name = r->objectName();
        if (key == Qt::Key_Down) {
            if (name != QLatin1String("cxDBVerticalGrid1Model") && name != QLatin1String("cxDBVerticalGrid2Lable"))
                return false;
            editor(QStringLiteral("cxDBVerticalGrid3Remark"))->widget()->setFocus();
            return true;
        }
        TcxVerticalGrid *source = r->grid();
        TcxVerticalGrid *target = key == Qt::Key_Right && source == cxDBVerticalGrid1   ? cxDBVerticalGrid2
                                  : key == Qt::Key_Left && source == cxDBVerticalGrid2 ? cxDBVerticalGrid1
                                                                                       : nullptr;
        if (!target)
            return false;
        // Inside a text the arrows move the cursor; at its end (or start) they move to the other grid.
        if (auto *line = qobject_cast<QLineEdit *>(from)) {
            const bool atEdge = key == Qt::Key_Right ? line->cursorPosition() == line->text().size()
                                                     : line->cursorPosition() == 0;
            if (!atEdge)
                return false;
        }
        QList<TcxCustomRow *> sourceRows, targetRows;
        for (TcxCustomRow *each : source->rows())
            if (each->isVisible())
                sourceRows << each;
        for (TcxCustomRow *each : target->rows())
            if (each->isVisible())
                targetRows << each;
        const int position = int(sourceRows.indexOf(r));
        if (position < 0 || targetRows.isEmpty())
            return false;
        // qMin clamps the position to the target's last visible row; focus goes to that row's
        // first editor.
        targetRows[qMin(position, int(targetRows.size()) - 1)]->editor()->widget()->setFocus();
        return true;
    }
    return false;
}

bool TfrmGCCheck::eventFilter(QObject *watched, QEvent *event)
{
    // Only Left, Right and Down are handled; other keys and events go on unchanged.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Down) &&
            moveBetweenGrids(static_cast<QWidget *>(watched), key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmGCCheck::rowButtonClick(const QString &rowName, int editorIndex, int button)
{
    // After a dictionary has been edited, the great kinds and all lists are reloaded and the rows
    // rewritten, so new or renamed entries can be chosen at once.
    auto maintain = [this](DictionaryKind kind) {
        TFrmPublicEdit::ShowDictionaryForm(kind, this);
        entry_.greatKinds = EntryLists::GreatKinds();
        entry_.FillLists();
        fillLists();
        WriteRows();
    };
    // Any button on the great-kind and little-kind rows opens maintenance. Sample name and origin
    // open it only with button 1. Everything else goes to the dictionary picker, anchored at the
    // row's editor.
    if (rowName == QLatin1String("cxDBVerticalGrid1GreatKind"))
        maintain(DictionaryKind::GreatKind);
    else if (rowName == QLatin1String("cxDBVerticalGrid2LittleKind"))
        maintain(DictionaryKind::LittleKind);
    else if (rowName == QLatin1String("cxDBVerticalGrid1SampleName") && button == 1)
        maintain(DictionaryKind::Specials);
    else if (rowName == QLatin1String("cxDBVerticalGrid2HabitatName") && button == 1)
        maintain(DictionaryKind::ProducePlace);
    else
        pickers_.choose(rowName, editorIndex, editor(rowName, editorIndex)->widget());
}

void TfrmGCCheck::checkProjectButtonClick(int button)
{
    // The rows are rewritten only when the item grid reports that the click changed something,
    // since a changed item may change the record's fields.
    if (items_->projectButtonClicked(button))
        WriteRows();
}
