/*
 * Binds the lean-meat-agent check window's vertical-grid rows to the fields of a TCheckMeatEntry,
 * which holds the rules and the save. The window builds its rows, then FormShow fills the lists
 * and loads a stored or new record. Afterwards ReadRows and WriteRows copy between the editors and
 * entry_.values through the MeatBindings table, around every handler that changes values.
 * markUnchanged snapshots the bound texts so that reject can tell whether anything was entered,
 * and MeatColumnRows turns a column a save refuses into the editor that gets the caption and the
 * keys.
 */
#include "foodcheck/forms/CheckMeatResult.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/forms/ChoiceRows.h"
#include "foodcheck/forms/EntryFormParts.h"
#include "foodcheck/forms/EntryPickers.h"

#include "foundation/widgets/EnvironmentSave.h"
#include "foundation/widgets/RefusedField.h"
#include "foundation/widgets/VerticalGrid.h"
#include "foundation/widgets/WindowKeys.h"

#include <QPushButton>

// Passed with the window to EntryFormParts::Exec by ShowCheckMeatResultForm; it stays empty unless
// something assigns it.
std::function<void(TFrmCheckMeatResult &)> TFrmCheckMeatResult::beforeExec;

namespace {

using K = TcxEditorKind;

// Each entry is a row name, an editor index inside that row and the CheckMeatValues member it
// holds. Read, write and the change snapshot all walk this one table, so a row missing here is
// neither read, written nor counted as entered; the GUID row is such a row.
const TcxTextBinding<CheckMeatValues> MeatBindings[] = {
    {"cxvgCheckMeatMERSampleKind", 0, &CheckMeatValues::greatKind},
    {"cxvgCheckMeatMERSampleKind", 1, &CheckMeatValues::littleKind},
    {"cxvgCheckMeatSampleNo", 0, &CheckMeatValues::billNo},
    {"cxvgCheckMeatSampleName", 0, &CheckMeatValues::sampleName},
    {"cxvgCheckMeatMERCardNo", 0, &CheckMeatValues::earCode},
    {"cxvgCheckMeatMERCardNo", 1, &CheckMeatValues::cardNo},
    {"cxvgCheckMeatHabitAndType", 0, &CheckMeatValues::habitType},
    {"cxvgCheckMeatHabitAndType", 1, &CheckMeatValues::habitat},
    {"cxvgCheckMeatMERTimeDo", 0, &CheckMeatValues::checkDate},
    {"cxvgCheckMeatMERTimeDo", 1, &CheckMeatValues::checkTime},
    {"cxvgCheckMeatMERBaseNum", 0, &CheckMeatValues::baseAmount},
    {"cxvgCheckMeatMERBaseNum", 1, &CheckMeatValues::baseUnit},
    {"cxvgCheckMeatSampleAddr", 0, &CheckMeatValues::sampleAddr},
    {"cxvgCheckMeatSampleDate", 0, &CheckMeatValues::sampleDate},
    {"cxvgCheckMeatMERCompany", 0, &CheckMeatValues::company},
    {"cxvgCheckMeatMERCompany", 1, &CheckMeatValues::companyType},
    {"cxvgCheckMeatFarmer", 0, &CheckMeatValues::farmer},
    {"cxvgCheckMeatMERProducer", 0, &CheckMeatValues::producer},
    {"cxvgCheckMeatMERProducer", 1, &CheckMeatValues::produceDate},
    {"cxvgCheckMeatCheckProject", 0, &CheckMeatValues::checkProject},
    {"cxvgCheckMeatCheckValue", 0, &CheckMeatValues::checkValue},
    {"cxvgCheckMeatMERCheckResult", 0, &CheckMeatValues::checkMethod},
    {"cxvgCheckMeatMERCheckResult", 1, &CheckMeatValues::verdict},
    {"cxvgCheckMeatMERChecker", 0, &CheckMeatValues::checkUnit},
    {"cxvgCheckMeatMERChecker", 1, &CheckMeatValues::checker},
    {"cxvgCheckMeatCheckMode", 0, &CheckMeatValues::checkMode},
    {"cxvgCheckMeatDealResult", 0, &CheckMeatValues::dealResult},
    {"cxvgCheckMeatMERDealNumber", 0, &CheckMeatValues::dealAmount},
    {"cxvgCheckMeatMERDealNumber", 1, &CheckMeatValues::dealUnit},
    {"cxvgCheckMeatDescript", 0, &CheckMeatValues::remark},
};

// The picker rows: each takes the name of the row chosen, or typed, into the record's column.
const EntryPicker MeatPickers[] = {
    NamePicker("cxvgCheckMeatHabitAndType", 1, DictionaryKind::ProducePlace, "HabitatName"),
    NamePicker("cxvgCheckMeatMERCompany", 0, DictionaryKind::InspectedCompany, "Company"),
    NamePicker("cxvgCheckMeatMERProducer", 0, DictionaryKind::Producer, "Producer"),
};
// Maps a picker's column name to the value field it fills. The picked-name callback in the
// constructor compares against these names exactly, so a picker column not listed here changes no
// field.
const std::pair<const char *, QString CheckMeatValues::*> MeatPickedColumns[] = {
    {"HabitatName", &CheckMeatValues::habitat},
    {"Company", &CheckMeatValues::company},
    {"Producer", &CheckMeatValues::producer},
};

// The editor of each column a save writes from a typed row: a refused value's message names its caption, and the
// keys go there.
struct MeatColumnRow {
    // Column name as the save names it; columnEditor matches it without regard to case.
    const char *column;
    // Row name as given to the grid in buildRows.
    const char *row;
    // Editor index inside that row, 0 for the first editor.
    int index;
};
// Not every bound field has an entry, for example the check time and the two unit editors. A
// refused column that is absent gets an empty caption from entry_.labels and no focus.
const MeatColumnRow MeatColumnRows[] = {
    {"GreatKind", "cxvgCheckMeatMERSampleKind", 0},   {"LittleKind", "cxvgCheckMeatMERSampleKind", 1},
    {"BillNo", "cxvgCheckMeatSampleNo", 0},           {"SampleName", "cxvgCheckMeatSampleName", 0},
    {"EarCode", "cxvgCheckMeatMERCardNo", 0},         {"CheckCardNo", "cxvgCheckMeatMERCardNo", 1},
    {"HabitType", "cxvgCheckMeatHabitAndType", 0},    {"HabitatName", "cxvgCheckMeatHabitAndType", 1},
    {"CheckDate", "cxvgCheckMeatMERTimeDo", 0},       {"SONGJIANBASENUM", "cxvgCheckMeatMERBaseNum", 0},
    {"SampleAdress", "cxvgCheckMeatSampleAddr", 0},   {"SONGJIANDATE", "cxvgCheckMeatSampleDate", 0},
    {"Company", "cxvgCheckMeatMERCompany", 0},        {"CompanyProperty", "cxvgCheckMeatMERCompany", 1},
    {"farmer", "cxvgCheckMeatFarmer", 0},             {"Producer", "cxvgCheckMeatMERProducer", 0},
    {"ProduceDate", "cxvgCheckMeatMERProducer", 1},   {"CheckMethod", "cxvgCheckMeatMERCheckResult", 0},
    {"VerdictID", "cxvgCheckMeatMERCheckResult", 1},  {"CheckUser", "cxvgCheckMeatMERChecker", 1},
    {"checkmode", "cxvgCheckMeatCheckMode", 0},       {"DealWithResult", "cxvgCheckMeatDealResult", 0},
    {"DealWithAmount", "cxvgCheckMeatMERDealNumber", 0}, {"Remark", "cxvgCheckMeatDescript", 0},
    {"CheckProject", "cxvgCheckMeatCheckProject", 0},
};

}  // namespace

// The picker's second callback first reads every row so that values typed elsewhere survive. It
// then stores the picked or typed name into its field, and the third callback writes the values
// back into the rows.
TFrmCheckMeatResult::TFrmCheckMeatResult(QWidget *owner)
    : QDialog(owner)
    , pickers_(
          this, MeatPickers, [](const QString &) { return QString(); },
          [this](const QString &column, const QString &text) {
              // Without this read, the write that follows would overwrite unsaved edits in other
              // rows with stale values.
              ReadRows();
              for (const auto &[name, field] : MeatPickedColumns)
                  if (column == QLatin1String(name))
                      entry_.values.*field = text;
          },
          [this] { WriteRows(); })
{
    // The object name likely keys what TEnvironmentSave remembers for this window.
    setObjectName(QStringLiteral("FrmCheckMeatResult"));
    setWindowTitle(QStringLiteral("瘦肉精检测"));
    // The frame supplies the grid and the save and exit buttons; buildRows needs the grid, so it
    // must come first.
    const auto frame = EntryFormParts::BuildGridDialog(this, QStringLiteral("cxvgCheckMeat"));
    cxvgCheckMeat = frame.grid;
    btnSave = frame.save;
    btnExit = frame.exit;
    resize(560, EntryFormParts::WindowHeight);
    buildRows();
    // Gives the entry a caption for each column it names in a message, found through
    // MeatColumnRows; an unmapped column yields an empty caption.
    entry_.labels = [this](const QString &column) {
        const TcxRowEditor *e = columnEditor(column);
        return e ? e->caption() : QString();
    };
    // The buttons under the rows come after them.
    cxvgCheckMeat->orderTabs();
    // Runs after orderTabs, so the grid's last tab stop is final before the buttons are chained
    // behind it.
    WindowKeys::ChainTabs({cxvgCheckMeat->tabStops().last(), btnSave, btnExit});
    EntryFormParts::FitListsToContents(this);
    WindowKeys::BindSave(btnSave);
    WindowKeys::BindLetters({btnExit});
    connect(btnSave, &QPushButton::clicked, this, &TFrmCheckMeatResult::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &TFrmCheckMeatResult::btnExitClick);
}

// Nothing extra to release here.
TFrmCheckMeatResult::~TFrmCheckMeatResult() = default;

// Linear, case-insensitive search; for example "greatkind" matches "GreatKind" and returns editor
// 0 of cxvgCheckMeatMERSampleKind. Returns nullptr when no entry matches.
TcxRowEditor *TFrmCheckMeatResult::columnEditor(const QString &column) const
{
    for (const MeatColumnRow &r : MeatColumnRows)
        if (column.compare(QLatin1String(r.column), Qt::CaseInsensitive) == 0)
            return editor(QLatin1String(r.row), r.index);
    return nullptr;
}

void TFrmCheckMeatResult::buildRows()
{
    TcxVerticalGrid *g = cxvgCheckMeat;
    // Adds a row with several editors of the given kinds; the tip is passed to AddMultiRow as a
    // one-element list.
    auto multi = [g](const char *name, const QString &caption, std::initializer_list<K> kinds, const QString &tip) {
        return EntryFormParts::AddMultiRow(g, name, caption, kinds, {tip});
    };
    auto single = [g](const char *name, const QString &caption, K kind) {
        return g->addEditorRow(QLatin1String(name), caption, kind);
    };
    // Limits the first editor of a row to zero to six digits, so "123456" fits while "1234567" or
    // "12a" does not. The caption is handed along with the pattern, and EditorsHoldTheirForms
    // checks it at save.
    auto digits = [](TcxCustomRow *row) { row->editor(0)->setForm(row->caption(), QStringLiteral("\\d{0,6}")); };

    // Category rows: a caption without editors.
    g->addMultiEditorRow(QStringLiteral("cxvgCheckMeatCategory1"), QStringLiteral("检测信息"));
    // Rows tagged RememberTag are stored on a successful save and loaded over the defaults of each
    // new record.
    multi("cxvgCheckMeatMERSampleKind", QStringLiteral("食品大类"), {K::PickList, K::PickList},
          QStringLiteral("食品小类"))
        ->setTag(TEnvironmentSave::RememberTag);
    single("cxvgCheckMeatSampleNo", QStringLiteral("样品编号"), K::Text)->editor()->setMaxBytes(20);
    auto *sample = single("cxvgCheckMeatSampleName", QStringLiteral("样品名称"), K::PickList);
    sample->editor()->setItems(EntryLists::LivestockSampleNames());
    sample->setTag(TEnvironmentSave::RememberTag);
    auto *cards = multi("cxvgCheckMeatMERCardNo", QStringLiteral("耳标号码"), {K::Text, K::Text},
                        QStringLiteral("检疫证号码"));
    cards->editor(0)->setMaxBytes(20);
    cards->editor(1)->setMaxBytes(30);
    auto *habit = multi("cxvgCheckMeatHabitAndType", QStringLiteral("产地类型"), {K::ImagePickList, K::ButtonEdit},
                        QStringLiteral("产地"));
    ChoiceRows::FillHabitTypes(habit->editor(0));
    multi("cxvgCheckMeatMERTimeDo", QStringLiteral("检测日期"), {K::Date, K::Time}, QStringLiteral("时间"));
    auto *base = multi("cxvgCheckMeatMERBaseNum", QStringLiteral("抽样基数"), {K::Text, K::PickList},
                       QStringLiteral("单位"));
    digits(base);
    base->editor(1)->setFixedList(true);
    auto *place = single("cxvgCheckMeatSampleAddr", QStringLiteral("抽样地点"), K::PickList);
    place->setTag(TEnvironmentSave::RememberTag);
    single("cxvgCheckMeatSampleDate", QStringLiteral("送检日期"), K::Date);
    auto *company = multi("cxvgCheckMeatMERCompany", QStringLiteral("被检单位"), {K::ButtonEdit, K::PickList},
                          QStringLiteral("单位性质"));
    company->editor(0)->setMaxBytes(80);
    company->editor(1)->setMaxBytes(20);
    ChoiceRows::AddCompanyTypePicker(this, company->editor(1), entry_, [this](const QString &type) {
        ReadRows();
        if (!type.isEmpty())
            entry_.values.companyType = type;
        WriteRows();
    });
    single("cxvgCheckMeatFarmer", QStringLiteral("户/档主"), K::Text);
    auto *producer = multi("cxvgCheckMeatMERProducer", QStringLiteral("生产单位"), {K::ButtonEdit, K::Date},
                           QStringLiteral("生产日期"));
    producer->editor(0)->setMaxBytes(50);
    single("cxvgCheckMeatCheckProject", QStringLiteral("检测项目"), K::PickList)->editor()->setItems(
        TCheckMeatEntry::CheckProjects());
    // The check value row stays bound, so its value is still read and written while hidden;
    // FormShow hides it again.
    single("cxvgCheckMeatCheckValue", QStringLiteral("实测浓度(mg/kg)"), K::Text)->setVisible(false);
    auto *result = multi("cxvgCheckMeatMERCheckResult", QStringLiteral("检测方法"), {K::PickList, K::ImagePickList},
                         QStringLiteral("检测结果"));
    result->editor(0)->setItems(TCheckMeatEntry::CheckMethods());
    result->editor(1)->setFixedList(true);
    result->setTag(TEnvironmentSave::RememberTag);
    auto *checker = multi("cxvgCheckMeatMERChecker", QStringLiteral("检测单位"), {K::Text, K::Text},
                          QStringLiteral("检测人"));
    EntryFormParts::ShowStationUnit(checker->editor(0));
    checker->editor(1)->setMaxBytes(40);
    auto *mode = single("cxvgCheckMeatCheckMode", QStringLiteral("监测模式"), K::PickList);
    mode->editor()->setItems(TCheckMeatEntry::CheckModes());
    mode->setTag(TEnvironmentSave::RememberTag);
    single("cxvgCheckMeatDealResult", QStringLiteral("处理结果"), K::PickList)->editor()->setMaxBytes(25);
    auto *deal = multi("cxvgCheckMeatMERDealNumber", QStringLiteral("处理数量"), {K::Text, K::PickList},
                       QStringLiteral("单位"));
    digits(deal);
    deal->editor(1)->setFixedList(true);
    g->addMultiEditorRow(QStringLiteral("cxvgCheckMeatCategory2"), QStringLiteral("其它信息"));
    single("cxvgCheckMeatDescript", QStringLiteral("备注"), K::Text)->editor()->setMaxBytes(100);
    // This hidden row is not in MeatBindings, so ReadRows and WriteRows never touch it.
    single("cxvgCheckMeatGUID", QString(), K::Text)->setVisible(false);

    // Changing the great kind changes the little-kind list and the unit lists, both filled from
    // entry_. The rows are read first so the final write keeps everything typed, including the new
    // great kind.
    connect(editor(QStringLiteral("cxvgCheckMeatMERSampleKind"), 0), &TcxRowEditor::edited, this, [this] {
        ReadRows();
        entry_.GreatKindChanged(entry_.values.greatKind);
        fillUnitLists();
        editor(QStringLiteral("cxvgCheckMeatMERSampleKind"), 1)->setItems(entry_.littleKinds);
        WriteRows();
    });
    for (const EntryPicker &p : MeatPickers) {
        const QString rowName = QLatin1String(p.row);
        const int editorIndex = p.index;
        // rowName and editorIndex are captured by value because the loop variables do not outlive
        // the loop.
        connect(editor(rowName, editorIndex), &TcxRowEditor::buttonClicked, this, [this, rowName, editorIndex] {
            pickers_.choose(rowName, editorIndex, editor(rowName, editorIndex)->widget());
        });
    }
    // Lets the picker reach the editors by row and index for names typed rather than chosen.
    pickers_.bindTyped([this](const QString &rowName, int index) { return editor(rowName, index); });
}

TcxCustomRow *TFrmCheckMeatResult::row(const QString &name) const
{
    return cxvgCheckMeat->row(name);
}

TcxRowEditor *TFrmCheckMeatResult::editor(const QString &rowName, int index) const
{
    return EntryFormParts::Editor(cxvgCheckMeat, rowName, index);
}

// Copies every bound editor's text into entry_.values.
void TFrmCheckMeatResult::ReadRows()
{
    ReadTextBindings(cxvgCheckMeat, MeatBindings, entry_.values);
}

// Copies entry_.values into every bound editor, replacing what they show.
void TFrmCheckMeatResult::WriteRows()
{
    WriteTextBindings(cxvgCheckMeat, MeatBindings, entry_.values);
}

void TFrmCheckMeatResult::fillUnitLists()
{
    // Both unit editors, of the base amount and the deal amount, get their lists from the entry in
    // one call.
    ChoiceRows::Fill({.unitNames = {editor(QStringLiteral("cxvgCheckMeatMERBaseNum"), 1),
                                    editor(QStringLiteral("cxvgCheckMeatMERDealNumber"), 1)}},
                     entry_);
}

bool TFrmCheckMeatResult::FormShow()
{
    // Called before the lists are filled, since ChoiceRows::Fill and fillUnitLists read them from
    // entry_.
    entry_.Show();
    TcxRowEditor *verdicts = editor(QStringLiteral("cxvgCheckMeatMERCheckResult"), 1);
    ChoiceRows::Fill({.greatKind = editor(QStringLiteral("cxvgCheckMeatMERSampleKind"), 0),
                      .littleKind = editor(QStringLiteral("cxvgCheckMeatMERSampleKind"), 1),
                      .companyType = editor(QStringLiteral("cxvgCheckMeatMERCompany"), 1),
                      .verdict = verdicts,
                      .disposeResult = editor(QStringLiteral("cxvgCheckMeatDealResult"))},
                     entry_);
    fillUnitLists();
    // The check value is never shown; whether it and the verdict may be changed follows the caller.
    row(QStringLiteral("cxvgCheckMeatCheckValue"))->setVisible(false);
    editor(QStringLiteral("cxvgCheckMeatCheckValue"))->setReadOnly(!entry_.ValueEditable);
    verdicts->setReadOnly(!entry_.ValueEditable);
    // A stored record that cannot be opened ends FormShow with false, and ShowCheckMeatResultForm
    // then never enters the modal loop.
    if (entry_.IsEdit) {
        if (!entry_.OpenRecord())
            return false;
        WriteRows();
    } else {
        newRecord();
    }
    // The snapshot is taken only after the record or the defaults are in the rows, so an untouched
    // window counts as nothing entered.
    markUnchanged();
    return true;
}

void TFrmCheckMeatResult::markUnchanged()
{
    // Bound texts of the current values; reject compares a fresh copy against this.
    marked_ = EntryFormParts::BoundTexts(MeatBindings, entry_.values);
}

void TFrmCheckMeatResult::newRecord()
{
    // Defaults are written to the rows first, then the remembered rows replace them in the
    // widgets. The final read brings entry_.values in line with what is shown.
    entry_.NewRecord();
    WriteRows();
    // The remembered rows override the defaults.
    TEnvironmentSave::LoadFormEnvironmentOverDefaults(this);
    ReadRows();
}

bool TFrmCheckMeatResult::ShowCheckMeatResultForm(QWidget *owner, bool isEdit, const QString &foodCheckID,
                                                  bool valueEditable)
{
    // The window lives on the stack, so it is destroyed when this call returns.
    TFrmCheckMeatResult form(owner);
    // These three settings must precede FormShow, which reads IsEdit, RecordID and ValueEditable.
    form.entry_.IsEdit = isEdit;
    form.entry_.RecordID = foodCheckID;
    form.entry_.ValueEditable = valueEditable;
    // The short-circuit means Exec runs only after a successful FormShow; the result is true only
    // when both succeed.
    return form.FormShow() && EntryFormParts::Exec(form, beforeExec);
}

void TFrmCheckMeatResult::btnSaveClick()
{
    ReadRows();
    // Stops before the entry's save when an editor's text breaks its form, such as the six-digit
    // pattern.
    if (!EditorsHoldTheirForms(this))
        return;
    const auto remember = [this] { TEnvironmentSave::SaveFormEnvironment(this); };
    // The remember callback is passed so that the remembered rows are stored through the save
    // itself.
    if (entry_.Save(remember) != TCheckMeatEntry::SaveOutcome::Saved) {
        // The keys go into the field the message asks for.
        if (TcxRowEditor *e = columnEditor(entry_.refusedColumn()))
            RefusedField::Focus(e->widget());
        return;
    }
    // Continuing starts a fresh record and takes a new snapshot, so leaving afterwards does not
    // ask about the record just saved.
    if (entry_.AskContinue()) {
        newRecord();
        markUnchanged();
        return;
    }
    // Closing with accept is what makes ShowCheckMeatResultForm return true.
    accept();
}

void TFrmCheckMeatResult::btnExitClick()
{
    // Goes through reject so that leaving with the exit button asks the same question as Esc.
    reject();
}

void TFrmCheckMeatResult::reject()
{
    // A record not yet saved was never written; those saved before stay.
    ReadRows();
    // Any bound text that differs from the snapshot counts; for example, a sample name typed after
    // the last snapshot makes entered true.
    const bool entered = EntryFormParts::BoundTexts(MeatBindings, entry_.values) != marked_;
    // When the helper answers false the window stays open and keeps what was typed.
    if (EntryFormParts::MayLeaveUnsaved(entered))
        QDialog::reject();
}
