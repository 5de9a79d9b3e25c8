/*
 * A modal entry dialog for one plate sample. A vertical grid of rows is built once, and each row
 * editor's text is tied to a field of the entry's values through one binding table. ReadRows and
 * WriteRows copy grid to values and back around each edit, list change and save. Showing layers
 * the new record's defaults, the remembered rows and the entry's fixed values in that order, then
 * snapshots the texts so leaving can tell whether anything was typed. While one dialog is open, a
 * second request returns false at once.
 */
#include "microplate/forms/CheckMBYResult.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/forms/ChoiceRows.h"
#include "foodcheck/forms/EntryFormParts.h"

#include "foundation/widgets/EnvironmentSave.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/RefusedField.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QPointer>
#include <QPushButton>

// Empty unless set; the show routine hands it to EntryFormParts::Exec.
std::function<void(TfrmCheckMBYResult &)> TfrmCheckMBYResult::beforeExec;

namespace {

using MbyKind = TcxEditorKind;

// Each entry ties a row name and an editor index within that row to a text member of the values.
// Rows with two editors, such as the sample kind, appear twice with index 0 and 1. Reading,
// writing and the leave check all walk this one table, so a row left out here is neither loaded,
// saved nor compared.
const TcxTextBinding<CheckMBYValues> MbyBindings[] = {
    {"cxvgCheckMBYMERSampleKind", 0, &CheckMBYValues::greatKind},
    {"cxvgCheckMBYMERSampleKind", 1, &CheckMBYValues::littleKind},
    {"cxvgCheckMBYSampleNo", 0, &CheckMBYValues::billNo},
    {"cxvgCheckMBYSampleName", 0, &CheckMBYValues::sampleName},
    {"cxvgCheckMBYHabitAndType", 0, &CheckMBYValues::habitType},
    {"cxvgCheckMBYHabitAndType", 1, &CheckMBYValues::habitat},
    {"cxvgCheckMBYMERTimeDo", 0, &CheckMBYValues::checkDate},
    {"cxvgCheckMBYMERTimeDo", 1, &CheckMBYValues::checkTime},
    {"cxvgCheckMBYMERBaseNum", 0, &CheckMBYValues::baseAmount},
    {"cxvgCheckMBYMERBaseNum", 1, &CheckMBYValues::baseUnit},
    {"cxvgCheckMBYEditorRow7", 0, &CheckMBYValues::sampleSource},
    {"cxvgCheckMBYSampleAddr", 0, &CheckMBYValues::sampleAddr},
    {"cxvgCheckMBYSampleDate", 0, &CheckMBYValues::sampleDate},
    {"cxvgCheckMBYMERCompany", 0, &CheckMBYValues::company},
    {"cxvgCheckMBYMERCompany", 1, &CheckMBYValues::companyType},
    {"cxvgCheckMBYMERProducer", 0, &CheckMBYValues::producer},
    {"cxvgCheckMBYMERProducer", 1, &CheckMBYValues::produceDate},
    {"cxvgCheckMBYChecker", 0, &CheckMBYValues::checker},
    {"cxvgCheckMBYReagent", 0, &CheckMBYValues::reagent},
    {"cxvgCheckMBYRgtPoduce", 0, &CheckMBYValues::rgtProduce},
    {"cxvgCheckMBYRgtBatch", 0, &CheckMBYValues::rgtBatch},
    {"cxvgCheckMBYCheckProject", 0, &CheckMBYValues::checkProject},
    {"cxvgCheckMBYCheckStandard", 0, &CheckMBYValues::checkStandard},
    {"cxvgCheckMBYStandardValue", 0, &CheckMBYValues::standardValue},
    {"cxvgCheckMBYStandardA", 0, &CheckMBYValues::standardA},
    {"cxvgCheckMBYDilute", 0, &CheckMBYValues::dilute},
    {"cxvgCheckMBYSampleA", 0, &CheckMBYValues::sampleA},
    {"cxvgCheckMBYResultValue", 0, &CheckMBYValues::resultValue},
    {"cxvgCheckMBYCheckResult", 0, &CheckMBYValues::verdict},
    {"cxvgCheckMBYDealResult", 0, &CheckMBYValues::dealResult},
    {"cxvgCheckMBYMERDealNumber", 0, &CheckMBYValues::dealAmount},
    {"cxvgCheckMBYMERDealNumber", 1, &CheckMBYValues::dealUnit},
    {"cxvgCheckMBYDescript", 0, &CheckMBYValues::remark},
    {"cxvgCheckMBYFK", 0, &CheckMBYValues::fk},
    {"cxvgCheckMBYFZ", 0, &CheckMBYValues::fz},
};

// The rows that repeat from one sample of a plate to the next, kept for the next entry.
const char *const MbyRememberedRows[] = {
    "cxvgCheckMBYMERSampleKind", "cxvgCheckMBYSampleName", "cxvgCheckMBYHabitAndType", "cxvgCheckMBYSampleAddr",
    "cxvgCheckMBYMERCompany",    "cxvgCheckMBYMERProducer", "cxvgCheckMBYChecker",     "cxvgCheckMBYReagent",
    "cxvgCheckMBYRgtPoduce",     "cxvgCheckMBYRgtBatch",
};

// Points at the open dialog. QPointer clears itself when that dialog is destroyed, which is what
// lets the next ShowCheckMBYResult call through.
QPointer<TfrmCheckMBYResult> &mbyOpenEntry()
{
    static QPointer<TfrmCheckMBYResult> open;
    return open;
}

}  // namespace

TfrmCheckMBYResult::TfrmCheckMBYResult(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCheckMBYResult"));
    setWindowTitle(QStringLiteral("检测结果"));
    // The shared dialog frame supplies the grid and both buttons. They are stored before
    // buildRows, which works on cxvgCheckMBY.
    const auto frame = EntryFormParts::BuildGridDialog(this, QStringLiteral("cxvgCheckMBY"));
    cxvgCheckMBY = frame.grid;
    btnSave = frame.save;
    btnExit = frame.exit;
    resize(560, EntryFormParts::WindowHeight);
    buildRows();
    // Called after buildRows, so every row's editor already exists.
    EntryFormParts::FitListsToContents(this);
    connect(btnSave, &QPushButton::clicked, this, &TfrmCheckMBYResult::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmCheckMBYResult::btnExitClick);
}

TfrmCheckMBYResult::~TfrmCheckMBYResult() = default;

void TfrmCheckMBYResult::buildRows()
{
    TcxVerticalGrid *g = cxvgCheckMBY;
    // multi adds a row with several editors and a tip for the second one. single returns the row,
    // so a one-line setup can chain on its editor. category adds a row with only a caption, which
    // separates the sections.
    auto multi = [g](const char *name, const QString &caption, std::initializer_list<MbyKind> kinds,
                     const QString &tip) { return EntryFormParts::AddMultiRow(g, name, caption, kinds, {tip}); };
    auto single = [g](const char *name, const QString &caption, MbyKind kind) {
        return g->addEditorRow(QLatin1String(name), caption, kind);
    };
    auto category = [g](const char *name, const QString &caption) { g->addMultiEditorRow(QLatin1String(name), caption); };

    category("cxvgCheckMBYCategoryRow1", QStringLiteral("检测信息"));
    multi("cxvgCheckMBYMERSampleKind", QStringLiteral("样品大类"), {MbyKind::PickList, MbyKind::PickList},
          QStringLiteral("样品小类"));
    single("cxvgCheckMBYSampleNo", QStringLiteral("样品编号"), MbyKind::Text)->editor()->setMaxBytes(20);
    auto *sample = single("cxvgCheckMBYSampleName", QStringLiteral("样品名称"), MbyKind::PickList);
    sample->editor()->setItems(EntryLists::LivestockSampleNames());
    sample->editor()->setMaxBytes(40);
    auto *habit = multi("cxvgCheckMBYHabitAndType", QStringLiteral("产地类型"),
                        {MbyKind::ImagePickList, MbyKind::Text}, QStringLiteral("产地"));
    ChoiceRows::FillHabitTypes(habit->editor(0));
    multi("cxvgCheckMBYMERTimeDo", QStringLiteral("检测日期"), {MbyKind::Date, MbyKind::Time}, QStringLiteral("时间"));
    auto *base = multi("cxvgCheckMBYMERBaseNum", QStringLiteral("抽样基数"), {MbyKind::Text, MbyKind::PickList},
                       QStringLiteral("单位"));
    // The pattern allows up to six digits and also matches the empty text, so the base amount may
    // be left blank.
    base->editor(0)->setForm(base->caption(), QStringLiteral("\\d{0,6}"));
    single("cxvgCheckMBYEditorRow7", QStringLiteral("样品来源"), MbyKind::Text);
    single("cxvgCheckMBYSampleAddr", QStringLiteral("抽样地点"), MbyKind::Text);
    single("cxvgCheckMBYSampleDate", QStringLiteral("送检日期"), MbyKind::Date);
    auto *company = multi("cxvgCheckMBYMERCompany", QStringLiteral("被检单位"), {MbyKind::Text, MbyKind::PickList},
                          QStringLiteral("单位性质"));
    company->editor(0)->setMaxBytes(80);
    // The rows are read first so text typed elsewhere survives the rewrite. An empty choice keeps
    // the previous company type.
    ChoiceRows::AddCompanyTypePicker(this, company->editor(1), entry_, [this](const QString &type) {
        ReadRows();
        if (!type.isEmpty())
            entry_.values.companyType = type;
        WriteRows();
    });
    auto *producer = multi("cxvgCheckMBYMERProducer", QStringLiteral("生产单位"), {MbyKind::Text, MbyKind::Date},
                           QStringLiteral("生产日期"));
    producer->editor(0)->setMaxBytes(50);
    single("cxvgCheckMBYChecker", QStringLiteral("检测人"), MbyKind::Text);

    category("cxvgCheckMBYCategoryRow2", QStringLiteral("试剂"));
    single("cxvgCheckMBYReagent", QStringLiteral("试剂名称"), MbyKind::Text);
    single("cxvgCheckMBYRgtPoduce", QStringLiteral("试剂生产厂家"), MbyKind::Text);
    single("cxvgCheckMBYRgtBatch", QStringLiteral("试剂生产批号"), MbyKind::Text);

    category("cxvgCheckMBYCategoryRow3", QStringLiteral("检测结果"));
    single("cxvgCheckMBYCheckProject", QStringLiteral("检测项目"), MbyKind::ButtonEdit);
    single("cxvgCheckMBYCheckStandard", QStringLiteral("检测依据"), MbyKind::Text);
    single("cxvgCheckMBYStandardValue", QStringLiteral("判定标准"), MbyKind::Text);
    // These three rows are hidden yet stay in the binding table, so their values still pass
    // through ReadRows and WriteRows with the others.
    single("cxvgCheckMBYStandardA", QStringLiteral("标准浓度吸光度"), MbyKind::Text)->setVisible(false);
    single("cxvgCheckMBYDilute", QStringLiteral("稀释倍数"), MbyKind::Number)->setVisible(false);
    single("cxvgCheckMBYSampleA", QStringLiteral("样品吸光度"), MbyKind::Text)->setVisible(false);
    single("cxvgCheckMBYResultValue", QStringLiteral("检测结果"), MbyKind::Text);
    // A fixed list: the verdict can only be one of the items offered.
    single("cxvgCheckMBYCheckResult", QStringLiteral("检测结论"), MbyKind::ImagePickList)->editor()->setFixedList(true);
    single("cxvgCheckMBYDealResult", QStringLiteral("处理结果"), MbyKind::PickList);
    multi("cxvgCheckMBYMERDealNumber", QStringLiteral("处理数量"), {MbyKind::Text, MbyKind::PickList},
          QStringLiteral("单位"));

    category("cxvgCheckMBYCategoryRow4", QStringLiteral("其它信息"));
    single("cxvgCheckMBYDescript", QStringLiteral("备注"), MbyKind::Text)->editor()->setMaxBytes(100);
    single("cxvgCheckMBYFK", QStringLiteral("斜率"), MbyKind::Number);
    single("cxvgCheckMBYFZ", QStringLiteral("截距"), MbyKind::Number);

    // The tagged rows are the ones TEnvironmentSave carries from one entry to the next. They are
    // loaded in FormShow and stored through the callback given to the save.
    for (const char *name : MbyRememberedRows)
        row(QLatin1String(name))->setTag(TEnvironmentSave::RememberTag);

    // Changing the great kind rebuilds the little-kind list. Rows are read first so the entry sees
    // the new great kind, and written afterwards so whatever the entry changed shows.
    connect(editor(QStringLiteral("cxvgCheckMBYMERSampleKind"), 0), &TcxRowEditor::edited, this, [this] {
        ReadRows();
        entry_.GreatKindChanged(entry_.values.greatKind);
        editor(QStringLiteral("cxvgCheckMBYMERSampleKind"), 1)->setItems(entry_.littleKinds);
        WriteRows();
    });
    connect(editor(QStringLiteral("cxvgCheckMBYCheckProject")), &TcxRowEditor::buttonClicked, this,
            &TfrmCheckMBYResult::cxvgCheckMBYCheckProjectEditPropertiesButtonClick);
}

TcxCustomRow *TfrmCheckMBYResult::row(const QString &name) const
{
    return cxvgCheckMBY->row(name);
}

TcxRowEditor *TfrmCheckMBYResult::editor(const QString &rowName, int index) const
{
    return EntryFormParts::Editor(cxvgCheckMBY, rowName, index);
}

void TfrmCheckMBYResult::ReadRows()
{
    ReadTextBindings(cxvgCheckMBY, MbyBindings, entry_.values);
}

void TfrmCheckMBYResult::WriteRows()
{
    WriteTextBindings(cxvgCheckMBY, MbyBindings, entry_.values);
}

void TfrmCheckMBYResult::fillLists()
{
    // Both unit pickers, for the base amount and the deal amount, are handed over together as the
    // unit-name editors.
    ChoiceRows::Fill({.greatKind = editor(QStringLiteral("cxvgCheckMBYMERSampleKind"), 0),
                      .littleKind = editor(QStringLiteral("cxvgCheckMBYMERSampleKind"), 1),
                      .unitNames = {editor(QStringLiteral("cxvgCheckMBYMERBaseNum"), 1),
                                    editor(QStringLiteral("cxvgCheckMBYMERDealNumber"), 1)},
                      .companyType = editor(QStringLiteral("cxvgCheckMBYMERCompany"), 1),
                      .verdict = editor(QStringLiteral("cxvgCheckMBYCheckResult")),
                      .disposeResult = editor(QStringLiteral("cxvgCheckMBYDealResult"))},
                     entry_);
}

void TfrmCheckMBYResult::FormShow()
{
    // Each write or read hands the current state to the next step. The defaults go into the rows
    // so the remembered texts can be loaded over them, and are then read back into the values.
    entry_.NewRecord();
    WriteRows();
    // The remembered rows come over the new record's defaults; the fixed values below come over them.
    TEnvironmentSave::LoadFormEnvironmentOverDefaults(this);
    ReadRows();
    entry_.FinishNewRecord();
    fillLists();
    WriteRows();
    // Snapshot of every bound text as first shown. reject compares against it, so remembered and
    // fixed values alone never count as entered.
    marked_ = EntryFormParts::BoundTexts(MbyBindings, entry_.values);
}

bool TfrmCheckMBYResult::ShowCheckMBYResult(QWidget *owner, const QString &standardsText, const QString &sampleText,
                                            double concentration, double slope, double intercept)
{
    if (mbyOpenEntry())
        return false;
    // The dialog lives in this stack frame. The guard pointer is set to it and clears when the
    // dialog goes out of scope on return, so a later call can open a new one.
    TfrmCheckMBYResult form(owner);
    mbyOpenEntry() = &form;
    form.entry_.SetSample(standardsText, sampleText, concentration, slope, intercept);
    form.FormShow();
    return EntryFormParts::Exec(form, beforeExec);
}

void TfrmCheckMBYResult::btnSaveClick()
{
    // Read first so the checks and the save see what is on screen. The editors' own formats are
    // checked before the entry's rules.
    ReadRows();
    if (!EditorsHoldTheirForms(this))
        return;
    // The callback handed to Save stores the remembered rows.
    switch (entry_.Save([this] { TEnvironmentSave::SaveFormEnvironment(this); })) {
    case TCheckMBYEntry::SaveOutcome::Saved:
        accept();
        return;
    case TCheckMBYEntry::SaveOutcome::Refused:
        // Refused leaves the dialog open and moves focus to the row and editor the entry names;
        // with no row named, focus stays where it is. Failed also leaves the dialog open, without
        // moving focus.
        if (TcxRowEditor *e = entry_.focusRow().isEmpty() ? nullptr : editor(entry_.focusRow(), entry_.focusEditor()))
            RefusedField::Focus(e->widget());
        return;
    case TCheckMBYEntry::SaveOutcome::Failed:
        return;
    }
}

void TfrmCheckMBYResult::btnExitClick()
{
    reject();
}

void TfrmCheckMBYResult::reject()
{
    // Nothing was written before the save.
    ReadRows();
    // Read first so text typed but not yet committed still counts. Only a difference from the
    // snapshot makes MayLeaveUnsaved treat the dialog as entered.
    const bool entered = EntryFormParts::BoundTexts(MbyBindings, entry_.values) != marked_;
    if (EntryFormParts::MayLeaveUnsaved(entered))
        QDialog::reject();
}

void TfrmCheckMBYResult::cxvgCheckMBYCheckProjectEditPropertiesButtonClick()
{
    ReadRows();
    QStringList got;
    const QStringList fields{QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                             QStringLiteral("StandardValue"), QStringLiteral("Unit")};
    // A cancelled choice changes nothing. Otherwise the first three returned fields fill project,
    // standard and judgement standard, and QStringList::value gives empty text for any field not
    // returned.
    if (!TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckProject, this, QStringLiteral("CheckProject"),
                                              fields, got, editor(QStringLiteral("cxvgCheckMBYCheckProject"))->widget()))
        return;
    entry_.values.checkProject = got.value(0);
    entry_.values.checkStandard = got.value(1);
    entry_.values.standardValue = got.value(2);
    WriteRows();
}
