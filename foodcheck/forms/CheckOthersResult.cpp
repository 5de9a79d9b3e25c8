/*
 * Builds the dialog for one other-method record: a vertical grid whose rows are tied to columns of
 * entry_ by the OthersBindings table, with the item grid below. Typed text reaches entry_ through
 * readEditor. WriteRows copies every entry_ value back into the rows, so it follows any step that
 * may change several values at once, such as a picker, an item change or a maintained list.
 * FormShow must run before the modal loop, and both show routines call it first. Saving and the
 * ask-before-leaving rule come from entry_.
 */
#include "foodcheck/forms/CheckOthersResult.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/forms/ChoiceRows.h"
#include "foodcheck/forms/EntryFormParts.h"
#include "foodcheck/forms/EntryPickers.h"

#include "foundation/widgets/EnvironmentSave.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/GridView.h"
#include "foundation/widgets/VerticalGrid.h"
#include "foundation/widgets/WindowKeys.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

std::function<void(TFrmCheckOthersResult &)> TFrmCheckOthersResult::beforeExec;
// Passed as it stands to appendTemplate by btnSelModelClick, which rewrites the rows only when a
// template was added.
std::function<bool(QWidget *, QWidget *, QString &)> TFrmCheckOthersResult::chooseTemplate;

namespace {

using K = TcxEditorKind;

// Each binding ties one editor, given by row name and editor index, to a column of entry_ and says
// how its text is shown. The date and time editors of 检测日期 share CheckDate, and each names the
// other as its partner. Company is bound twice, to the single 被检单位 row and to the first editor of
// 被检企业; FormShow hides the single row, so the company is typed in 被检企业.
const EntryRowBinding OthersBindings[] = {
    {"cxDBVGResultFoodCheckID", 0, "FoodCheckID", EntryShown::Text},
    {"cxDBVGResultMERFoodKind", 0, "GreatKind", EntryShown::Text},
    {"cxDBVGResultMERFoodKind", 1, "LittleKind", EntryShown::Text},
    {"cxDBVGResultBillNo", 0, "BillNo", EntryShown::Text},
    {"cxDBVGResultMERSample", 0, "SampleName", EntryShown::Text},
    {"cxDBVGResultHabitatName", 0, "HabitatName", EntryShown::Text},
    {"cxDBVGResultTaskSource", 0, "TaskSource", EntryShown::Text},
    {"cxDBVGResultMERTimeDo", 0, "CheckDate", EntryShown::DatePart, "cxDBVGResultMERTimeDo", 1},
    {"cxDBVGResultMERTimeDo", 1, "CheckDate", EntryShown::TimePart, "cxDBVGResultMERTimeDo", 0},
    {"cxDBVGResultMERSampleNum", 0, "SONGJIANBASENUM", EntryShown::Text},
    {"cxDBVGResultMERSampleNum", 1, "UseUnitID", EntryShown::Id},
    {"cxDBVGResultSampleAdress", 0, "SampleAdress", EntryShown::Text},
    {"cxDBVGResultMERSongJian", 0, "SONGJIANDATE", EntryShown::Date},
    {"cxDBVGResultInspectedCompanyNo", 0, "InspectedCompanyNo", EntryShown::Text},
    {"cxDBVGResultCompany", 0, "Company", EntryShown::Text},
    {"cxDBVGResultMERInspected", 0, "Company", EntryShown::Text},
    {"cxDBVGResultMERInspected", 1, "CompanyProperty", EntryShown::Text},
    {"cxDBVGResultInspectedAddr", 0, "InspectedAddr", EntryShown::Text},
    {"cxDBVGResultFarmer", 0, "farmer", EntryShown::Text},
    {"cxDBVGResultMERProduce", 0, "Producer", EntryShown::Text},
    {"cxDBVGResultMERProduce", 1, "ProduceDate", EntryShown::Date},
    {"cxVGResultaprodTracId", 0, "aprodtracid", EntryShown::Text},
    {"cxDBVGResultBatchNo", 0, "BatchNo", EntryShown::Text},
    {"cxDBVGResultVerdictID", 0, "VerdictID", EntryShown::Id},
    {"cxDBVGResultDealWithResult", 0, "DealWithResult", EntryShown::Text},
    {"cxDBVGResultMERDealNum", 0, "DealWithAmount", EntryShown::Text},
    {"cxDBVGResultMERDealNum", 1, "DealWithUnitID", EntryShown::Id},
    {"cxDBVGResultCheckMode", 0, "checkmode", EntryShown::Text},
    // The station and the checker: only the checker can be typed.
    {"cxDBVGResultMERChecker", 0, "FarmID", EntryShown::Text},
    {"cxDBVGResultMERChecker", 1, "CheckUser", EntryShown::Text},
    {"cxDBVGResultRemark", 0, "Remark", EntryShown::Text},
};

// The five rows whose button opens a name dictionary; a chosen name goes into the given column
// through the getter and setter handed to pickers_ in the constructor.
const EntryPicker OthersPickers[] = {
    NamePicker("cxDBVGResultMERSample", 0, DictionaryKind::Specials, "SampleName", true),
    NamePicker("cxDBVGResultHabitatName", 0, DictionaryKind::ProducePlace, "HabitatName"),
    NamePicker("cxDBVGResultMERInspected", 0, DictionaryKind::InspectedCompany, "Company"),
    NamePicker("cxDBVGResultMERProduce", 0, DictionaryKind::Producer, "Producer"),
    NamePicker("cxDBVGResultMERChecker", 1, DictionaryKind::UserInfo, "CheckUser"),
};

}  // namespace

// pickers_ reads and writes entry_ texts directly and then calls WriteRows, so a chosen name
// appears in every row bound to that column.
TFrmCheckOthersResult::TFrmCheckOthersResult(QWidget *owner)
    : QDialog(owner)
    , rows_(entry_, OthersBindings)
    , pickers_(
          this, OthersPickers, [this](const QString &column) { return entry_.text(column); },
          [this](const QString &column, const QString &text) { entry_.setText(column, text); }, [this] { WriteRows(); })
{
    setObjectName(QStringLiteral("FrmCheckOthersResult"));
    setWindowTitle(QStringLiteral("其它速测法检测项目"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("检测信息"), this));
    cxDBVGResult = new TcxVerticalGrid(this);
    cxDBVGResult->setObjectName(QStringLiteral("cxDBVGResult"));
    v->addWidget(cxDBVGResult, 3);
    rows_.setGrids({cxDBVGResult});
    buildRows();
    v->addWidget(new QLabel(QStringLiteral("检测项目明细"), this));
    buildItems();
    // Needs both rows_ and items_, so it can only come after buildRows and buildItems.
    entry_.labels = EntryFormParts::Captions(rows_, *items_);
    v->addWidget(cxGrid1, 2);
    auto *itemButtons = new QHBoxLayout;
    // The add, delete and template pointers are kept for the key bindings and for FormShow, which
    // hides all three when the instrument locks the record.
    const auto added = EntryItemGrid::AddButtons(this, itemButtons, QStringLiteral("模板(&S)"));
    btnAdd = added.add;
    btnDelete = added.remove;
    btnSelModel = added.selectTemplate;
    BtnOK = EntryFormParts::AddButton(this, itemButtons, QStringLiteral("BtnOK"), QStringLiteral("保存(&S)"));
    BtnCancel = EntryFormParts::AddButton(this, itemButtons, QStringLiteral("BtnCancel"), QStringLiteral("取消(&C)"));
    v->addLayout(itemButtons);
    resize(820, EntryFormParts::WindowHeight);
    EntryFormParts::FitListsToContents(this);

    // 模板(&S) keeps its caption; Alt+S saves, and the template button is reached by Tab.
    WindowKeys::BindSave(BtnOK, {btnSelModel});
    WindowKeys::BindLetters({btnAdd, btnDelete, BtnCancel});

    // The buttons and the grid's popup actions, connected in buildItems, share the add and delete
    // handlers.
    connect(btnAdd, &QPushButton::clicked, this, &TFrmCheckOthersResult::pmiAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmCheckOthersResult::pmiDeleteClick);
    connect(btnSelModel, &QPushButton::clicked, this, &TFrmCheckOthersResult::btnSelModelClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCheckOthersResult::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmCheckOthersResult::BtnCancelClick);
}

TFrmCheckOthersResult::~TFrmCheckOthersResult() = default;

void TFrmCheckOthersResult::buildRows()
{
    TcxVerticalGrid *g = cxDBVGResult;
    auto multi = [g](const char *name, const QString &caption, std::initializer_list<K> kinds,
                     const QStringList &tips) { return EntryFormParts::AddMultiRow(g, name, caption, kinds, tips); };
    auto single = [g](const char *name, const QString &caption, K kind) {
        return g->addEditorRow(QLatin1String(name), caption, kind);
    };
    single("cxDBVGResultFoodCheckID", QStringLiteral("食品检测编号"), K::Text)->setVisible(false);
    auto *kinds = multi("cxDBVGResultMERFoodKind", QStringLiteral("样品大类"), {K::PickList, K::PickList},
                        {QStringLiteral("样品小类")});
    // The tag marks the row for TEnvironmentSave. BtnOKClick saves the form environment after a
    // save, and FormShow loads it over a new record's defaults, so tagged rows can start a new
    // record with the values last saved.
    kinds->setTag(TEnvironmentSave::RememberTag);
    AddEditorButton(kinds->editor(0), QStringLiteral("食品大类维护"));
    AddEditorButton(kinds->editor(1), QStringLiteral("食品小类维护"));
    single("cxDBVGResultBillNo", QStringLiteral("样品编号"), K::Text);
    single("cxDBVGResultMERSample", QStringLiteral("样品名称"), K::ButtonEdit)->setTag(TEnvironmentSave::RememberTag);
    single("cxDBVGResultHabitatName", QStringLiteral("产地"), K::ButtonEdit);
    single("cxDBVGResultTaskSource", QStringLiteral("商品来源"), K::PickList)->editor()->setItems(
        TCheckOthersEntry::TaskSources());
    multi("cxDBVGResultMERTimeDo", QStringLiteral("检测日期"), {K::Date, K::Time}, {QStringLiteral("时间")});
    auto *amount = multi("cxDBVGResultMERSampleNum", QStringLiteral("抽样基数"), {K::Text, K::ImagePickList},
                         {QStringLiteral("单位")});
    // Units can only be picked from the list, which fillKindLists fills according to the great
    // kind.
    amount->editor(1)->setFixedList(true);
    single("cxDBVGResultSampleAdress", QStringLiteral("抽样地点"), K::Text);
    single("cxDBVGResultMERSongJian", QStringLiteral("送检日期"), K::Date);
    single("cxDBVGResultInspectedCompanyNo", QStringLiteral("被检单位编号"), K::Text);
    single("cxDBVGResultCompany", QStringLiteral("被检单位"), K::ButtonEdit);
    auto *inspected = multi("cxDBVGResultMERInspected", QStringLiteral("被检企业"), {K::ButtonEdit, K::PickList},
                            {QStringLiteral("企业性质")});
    inspected->setTag(TEnvironmentSave::RememberTag);
    // An empty choice leaves CompanyProperty unchanged, but the rows are rewritten either way.
    ChoiceRows::AddCompanyTypePicker(this, inspected->editor(1), entry_, [this](const QString &type) {
        if (!type.isEmpty())
            entry_.setText(QStringLiteral("CompanyProperty"), type);
        WriteRows();
    });
    single("cxDBVGResultInspectedAddr", QStringLiteral("被检企业地址"), K::Text);
    single("cxDBVGResultFarmer", QStringLiteral("户/档主"), K::ButtonEdit);
    multi("cxDBVGResultMERProduce", QStringLiteral("生产单位"), {K::ButtonEdit, K::Date}, {QStringLiteral("生产日期")});
    single("cxVGResultaprodTracId", QStringLiteral("生产档案编号"), K::Text);
    single("cxDBVGResultBatchNo", QStringLiteral("检测码"), K::Text);
    ChoiceRows::FillPassFail(single("cxDBVGResultVerdictID", QStringLiteral("检测结论"), K::ImagePickList)->editor());
    single("cxDBVGResultDealWithResult", QStringLiteral("处理结果"), K::PickList)->editor()->setFixedList(true);
    auto *deal = multi("cxDBVGResultMERDealNum", QStringLiteral("处理数量"), {K::Text, K::ImagePickList},
                       {QStringLiteral("单位")});
    deal->editor(1)->setFixedList(true);
    // Up to eight digits, optionally followed by a point and up to two decimals. Taken as a whole
    // text, 12.5 fits, while 123456789 (nine digits) and 1.234 (three decimals) fit neither
    // alternative. BtnOKClick saves nothing while EditorsHoldTheirForms is false.
    deal->editor(0)->setForm(QStringLiteral("处理数量"), QStringLiteral("\\d{0,8}|(\\d{0,8}\\.\\d?\\d?)"));
    single("cxDBVGResultCheckMode", QStringLiteral("监测模式"), K::PickList)->editor()->setItems(
        TCheckOthersEntry::CheckModes());
    auto *checker =
        multi("cxDBVGResultMERChecker", QStringLiteral("检测单位"), {K::Text, K::ButtonEdit}, {QStringLiteral("检测人")});
    EntryFormParts::ShowStationUnit(checker->editor(0));
    single("cxDBVGResultRemark", QStringLiteral("备注"), K::Text);

    // Every edit is routed through readEditor, so the two kind columns can add their extra steps.
    rows_.connectEdits(this, [this](TcxRowEditor *e) { readEditor(e); });
    // Only these seven editor positions get button handlers. The two kind editors open maintenance
    // and the rest open pickers; rowButtonClick decides which.
    rows_.connectButtons(this,
                         {{"cxDBVGResultMERFoodKind", 0}, {"cxDBVGResultMERFoodKind", 1}, {"cxDBVGResultMERSample", 0},
                          {"cxDBVGResultHabitatName", 0}, {"cxDBVGResultMERInspected", 0},
                          {"cxDBVGResultMERProduce", 0}, {"cxDBVGResultMERChecker", 1}},
                         [this](const QString &rowName, int editorIndex, int button) {
                             rowButtonClick(rowName, editorIndex, button);
                         });
    pickers_.bindTyped([this](const QString &rowName, int index) { return editor(rowName, index); });
}

void TFrmCheckOthersResult::buildItems()
{
    cxGrid1 = new TcxGridView(this);
    // CheckProject carries two buttons and CheckStandard one. A click goes to the matching handler
    // with the button's index, and the last callback sends entering the grid to cxGrid1Enter.
    items_ = new EntryItemGrid(
        this, cxGrid1, entry_, {{QStringLiteral("CheckProject"), 2}, {QStringLiteral("CheckStandard"), 1}},
        [this](const QString &column, int button) {
            if (column == QLatin1String("CheckProject"))
                cxGridDBDetailsCheckProjectPropertiesButtonClick(button);
            else
                cxGridDBDetailsCheckStandardPropertiesButtonClick();
        },
        [this] { cxGrid1Enter(); });
    items_->setProjectFields({QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                              QStringLiteral("StandardValue"), QStringLiteral("Unit")});
    // The grid's own menu and actions are kept under the form's names, so the add and delete
    // handlers serve both the menu and the buttons.
    pmOperate = items_->menu();
    pmiAdd = items_->addAction();
    pmiDelete = items_->removeAction();
    connect(pmiAdd, &QAction::triggered, this, &TFrmCheckOthersResult::pmiAddClick);
    connect(pmiDelete, &QAction::triggered, this, &TFrmCheckOthersResult::pmiDeleteClick);
    // An item change may turn the record's verdict.
    connect(items_->model(), &TCheckOthersItemModel::recordChanged, this, [this] { WriteRows(); });
}

TcxCustomRow *TFrmCheckOthersResult::row(const QString &name) const
{
    return rows_.row(name);
}

TcxRowEditor *TFrmCheckOthersResult::editor(const QString &rowName, int index) const
{
    return rows_.editor(rowName, index);
}

void TFrmCheckOthersResult::fillLists()
{
    // These lists are not refilled when the great kind changes; readEditor reruns only
    // fillKindLists.
    ChoiceRows::Fill({.greatKind = editor(QStringLiteral("cxDBVGResultMERFoodKind"), 0),
                      .companyType = editor(QStringLiteral("cxDBVGResultMERInspected"), 1),
                      .disposeResult = editor(QStringLiteral("cxDBVGResultDealWithResult"))},
                     entry_);
    fillKindLists();
}

// The lists that follow the great kind.
void TFrmCheckOthersResult::fillKindLists()
{
    // The little kinds and both unit lists (sample base and dealt quantity) are filled from
    // entry_, so they follow whatever great kind entry_ holds at the time of the call.
    ChoiceRows::Fill({.littleKind = editor(QStringLiteral("cxDBVGResultMERFoodKind"), 1),
                      .unitIds = {editor(QStringLiteral("cxDBVGResultMERSampleNum"), 1),
                                  editor(QStringLiteral("cxDBVGResultMERDealNum"), 1)}},
                     entry_);
}

void TFrmCheckOthersResult::WriteRows()
{
    rows_.write();
}

void TFrmCheckOthersResult::readEditor(TcxRowEditor *e)
{
    // The callback handles only the two kind columns. GreatKind updates the entry and refills the
    // little-kind and unit lists; LittleKind only updates the entry. Either way the item model is
    // then reloaded. Any other column returns false and leaves the items alone.
    rows_.read(e, [this](const QString &column, const QString &text) {
        if (column == QLatin1String("GreatKind")) {
            entry_.GreatKindChanged(text);
            fillKindLists();
        } else if (column == QLatin1String("LittleKind")) {
            entry_.LittleKindChanged(text);
        } else {
            return false;
        }
        items_->model()->reload();
        return true;
    });
}

bool TFrmCheckOthersResult::FormShow()
{
    entry_.Show();
    row(QStringLiteral("cxDBVGResultMERInspected"))->setVisible(true);
    for (const char *hidden : {"cxDBVGResultCompany", "cxDBVGResultFarmer", "cxDBVGResultCheckMode",
                               "cxDBVGResultTaskSource"})
        row(QLatin1String(hidden))->setVisible(false);
    // The lists are filled before the record is read and again below, because the stored record or
    // the new-record defaults may change the great kind that fillKindLists follows.
    fillLists();
    if (entry_.IsEdit) {
        // An unreadable stored record ends the show with false, so the show routines never open
        // the dialog.
        if (!entry_.OpenRecord())
            return false;
        // An instrument-locked record keeps its items and its check date and time: the three item
        // buttons are hidden and both date-time editors are read-only.
        if (entry_.InstrumentLocked) {
            for (QPushButton *b : {btnAdd, btnSelModel, btnDelete})
                b->setVisible(false);
            editor(QStringLiteral("cxDBVGResultMERTimeDo"), 0)->setReadOnly(true);
            editor(QStringLiteral("cxDBVGResultMERTimeDo"), 1)->setReadOnly(true);
        }
    } else {
        // The defaults are written to the rows first so the saved environment is loaded over them
        // rather than overwritten by them. readKept then copies the remembered rows back into
        // entry_ before FinishNewRecord.
        entry_.NewRecord();
        WriteRows();
        TEnvironmentSave::LoadFormEnvironmentOverDefaults(this);
        rows_.readKept();
        entry_.FinishNewRecord();
    }
    // ResultEditable is set by ShowCheckOthersResultForm; the prefilled routine does not set it.
    editor(QStringLiteral("cxDBVGResultVerdictID"))->setReadOnly(!entry_.ResultEditable);
    fillLists();
    WriteRows();
    items_->show();
    // Done last, so everything FormShow put into the rows counts as nothing entered, and reject
    // asks only about the user's own changes.
    entry_.MarkUnchanged();
    return true;
}

bool TFrmCheckOthersResult::ShowCheckOthersResultForm(QWidget *owner, bool isEdit, const QString &foodCheckID,
                                                      bool resultEditable)
{
    TFrmCheckOthersResult form(owner);
    form.entry_.IsEdit = isEdit;
    form.entry_.RecordID = foodCheckID;
    form.entry_.ResultEditable = resultEditable;
    // When FormShow returns false, the && skips Exec and the caller gets false.
    return form.FormShow() && EntryFormParts::Exec(form, beforeExec);
}

bool TFrmCheckOthersResult::ShowCheckOthersResultFormPrefilled(QWidget *owner, const QString &sampleName,
                                                               const QString &checkDate, const QString &billNo,
                                                               const QString &checkProject, const QString &resultValue,
                                                               const QString &unit, const QString &standardValue,
                                                               const QString &verdictText)
{
    TFrmCheckOthersResult form(owner);
    form.entry_.IsEdit = false;
    form.entry_.RecordID.clear();
    form.entry_.Prefilled = true;
    // The eight reading values are given in the order Reading declares its members.
    form.entry_.Reading = {sampleName, checkDate, billNo, checkProject, resultValue, unit, standardValue, verdictText};
    return form.FormShow() && EntryFormParts::Exec(form, beforeExec);
}

void TFrmCheckOthersResult::BtnOKClick()
{
    if (!EditorsHoldTheirForms(this))
        return;
    // The callback saves the form environment, which feeds the remembered rows of the next new
    // record; Save decides whether it runs.
    const auto outcome = entry_.Save([this] { TEnvironmentSave::SaveFormEnvironment(this); });
    // When CloseWhenSaved has closed the dialog the handler stops. Otherwise the rows and items
    // are rewritten from entry_, and focus goes where FocusRefused takes it.
    if (EntryFormParts::CloseWhenSaved(this, outcome))
        return;
    WriteRows();
    items_->show();
    EntryFormParts::FocusRefused(entry_, rows_, *items_);
}

void TFrmCheckOthersResult::BtnCancelClick()
{
    reject();
}

void TFrmCheckOthersResult::reject()
{
    // Nothing was written: the record and its items only reach the database when saved. A cell being edited counts
    // as entered (closing the window takes no focus from it).
    TcxGridView::CommitOpenCell();
    // Changed() is measured against the state that MarkUnchanged recorded at the end of FormShow.
    if (EntryFormParts::MayLeaveUnsaved(entry_.Changed()))
        QDialog::reject();
}

void TFrmCheckOthersResult::pmiAddClick()
{
    items_->append();
}

void TFrmCheckOthersResult::pmiDeleteClick()
{
    // With no items there is no current item to delete.
    if (entry_.items.isEmpty())
        return;
    entry_.DeleteCurrentItem();
    items_->show();
}

void TFrmCheckOthersResult::btnSelModelClick()
{
    // New items may turn the verdict, hence the rewrite.
    if (items_->appendTemplate(chooseTemplate, btnSelModel))
        WriteRows();
}

void TFrmCheckOthersResult::cxGrid1Enter()
{
    // When the entry refuses entry into the items, focus is sent elsewhere by FocusRefused.
    // Otherwise the rows are rewritten, since EnterItems may have changed entry_ values.
    if (!entry_.EnterItems()) {
        EntryFormParts::FocusRefused(entry_, rows_, *items_);
        return;
    }
    WriteRows();
}

void TFrmCheckOthersResult::rowButtonClick(const QString &rowName, int editorIndex, int button)
{
    Q_UNUSED(button)
    if (rowName == QLatin1String("cxDBVGResultMERFoodKind")) {
        // Editor 0 maintains the great kinds and editor 1 the little kinds. Either way the great
        // kinds are reread, the little kinds refilled and all lists and rows renewed, so an edited
        // or removed kind shows at once.
        TFrmPublicEdit::ShowDictionaryForm(editorIndex == 0 ? DictionaryKind::GreatKind : DictionaryKind::LittleKind,
                                           this);
        entry_.greatKinds = EntryLists::GreatKinds();
        entry_.FillLittleKinds();
        fillLists();
        WriteRows();
        return;
    }
    // Every other button row opens its name picker, anchored at the clicked editor's widget.
    pickers_.choose(rowName, editorIndex, editor(rowName, editorIndex)->widget());
}

void TFrmCheckOthersResult::cxGridDBDetailsCheckProjectPropertiesButtonClick(int button)
{
    if (items_->projectButtonClicked(button))
        WriteRows();
}

void TFrmCheckOthersResult::cxGridDBDetailsCheckStandardPropertiesButtonClick()
{
    // The standard picker is limited to the current item's project. For example, " Lead " is
    // trimmed to "Lead", and pickIntoItem filters with CheckProject like Lead and fills
    // CheckStandard and StandardValue. An empty project opens nothing.
    const QString project = entry_.itemText(entry_.currentItem, QStringLiteral("CheckProject")).trimmed();
    if (!project.isEmpty() &&
        items_->pickIntoItem({QStringLiteral("CheckStandard"), QStringLiteral("StandardValue")},
                             QStringLiteral("CheckProject like ?"), {project}))
        WriteRows();
}
