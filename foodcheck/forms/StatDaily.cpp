/*
 * A modal dialog that edits one daily report through a vertical grid whose rows mirror columns of
 * a TStatDailyEntry. The DailyBindings table ties each row editor (row name plus editor index) to
 * an entry column. It drives writing into the grid (WriteRows), reading back (readEditor,
 * readKeptRows) and focusing a refused field. FormShow must succeed before exec: it fills the
 * lists, loads the stored record or a new one, and marks the entry unchanged, so the leave
 * question only follows real edits. Dictionary buttons reload the lists and rewrite the rows after
 * maintenance.
 */
#include "foodcheck/forms/StatDaily.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/forms/EntryFormParts.h"
#include "foodcheck/forms/EntryPickers.h"
#include "foundation/widgets/EnvironmentSave.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/RefusedField.h"
#include "foundation/widgets/VerticalGrid.h"
#include "foundation/widgets/WindowKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::function<void(TfrmStatDaily &)> TfrmStatDaily::beforeExec;

namespace {

using DailyKind = TcxEditorKind;

// The column each row's editor shows.
struct DailyBinding {
    const char *row;
    // The editor's position within a multi-editor row; 0 for a single-editor row.
    int index;
    const char *column;
};

// Every row name here must be a row made in buildRows. WriteRows, readEditor and the focus step
// dereference the editor without a null check.
const DailyBinding DailyBindings[] = {
    {"cxDBVGResultMERFoodKind", 0, "GreatKind"},  {"cxDBVGResultMERFoodKind", 1, "LittleKind"},
    {"cxDBVGResultSampleName", 0, "SampleName"},  {"cxDBVGResultCheckDate", 0, "CheckDate"},
    {"cxDBVGResultMERNum", 0, "Amount"},          {"cxDBVGResultMERNum", 1, "UseUnitID"},
    {"cxDBVGResultVerdictID", 0, "VerdictID"},    {"cxDBVGResultResult", 0, "Result"},
    {"cxDBVGResultCheckUnitID", 0, "CheckUnitID"}, {"cxDBVGResultCheckUser", 0, "CheckUser"},
    {"cxDBVGResultSource", 0, "Source"},
};

const EntryPicker DailyPickers[] = {
    NamePicker("cxDBVGResultSampleName", 0, DictionaryKind::Specials, "SampleName", true),
    NamePicker("cxDBVGResultCheckUser", 0, DictionaryKind::UserInfo, "CheckUser"),
};

}  // namespace

TfrmStatDaily::TfrmStatDaily(QWidget *owner)
    : QDialog(owner)
    , pickers_(
          this, DailyPickers, [this](const QString &column) { return entry_.text(column); },
          [this](const QString &column, const QString &text) { entry_.setText(column, text); }, [this] { WriteRows(); })
{
    setObjectName(QStringLiteral("frmStatDaily"));
    setWindowTitle(QStringLiteral("统计日报"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("检测日报信息"), this));
    cxDBVGResult = new TcxVerticalGrid(this);
    cxDBVGResult->setObjectName(QStringLiteral("cxDBVGResult"));
    v->addWidget(cxDBVGResult, 1);
    buildRows();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new QPushButton(QStringLiteral("保存(&S)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    resize(600, 420);
    // Runs after buildRows, so the lists it fits are the ones just created.
    EntryFormParts::FitListsToContents(this);
    // The save key presses 保存, and the letter accelerators are bound for 取消.
    WindowKeys::BindSave(BtnOK);
    WindowKeys::BindLetters({BtnCancel});
    connect(BtnOK, &QPushButton::clicked, this, &TfrmStatDaily::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmStatDaily::BtnCancelClick);
}

void TfrmStatDaily::buildRows()
{
    TcxVerticalGrid *g = cxDBVGResult;
    using K = DailyKind;
    // Great kind and little kind share one row as two fixed pick lists: only listed items can be
    // chosen. The RememberTag makes both editors part of what a new report restores.
    auto *kinds = EntryFormParts::AddMultiRow(g, "cxDBVGResultMERFoodKind", QStringLiteral("食品大类"),
                                              {K::PickList, K::PickList}, {QStringLiteral("食品小类")});
    kinds->editor(0)->setFixedList(true);
    kinds->editor(1)->setFixedList(true);
    kinds->setTag(TEnvironmentSave::RememberTag);
    AddEditorButton(kinds->editor(0), QStringLiteral("食品大类维护"));
    AddEditorButton(kinds->editor(1), QStringLiteral("食品小类维护"));
    auto *sample = g->addEditorRow(QStringLiteral("cxDBVGResultSampleName"), QStringLiteral("样品名称"), K::ButtonEdit);
    // Two buttons: button 0 opens the sample picker, and button 1 opens the specials dictionary
    // (see rowButtonClick).
    sample->editor()->setButtonCount(2);
    sample->setTag(TEnvironmentSave::RememberTag);
    g->addEditorRow(QStringLiteral("cxDBVGResultCheckDate"), QStringLiteral("检测时间"), K::Date);
    auto *amount = EntryFormParts::AddMultiRow(g, "cxDBVGResultMERNum", QStringLiteral("抽检样品数量"),
                                               {K::Text, K::ImagePickList}, {QStringLiteral("单位")});
    // Typed as it comes: the save names a text that is no amount (TStatDailyEntry::PostMessage).
    amount->editor(1)->setFixedList(true);
    g->addEditorRow(QStringLiteral("cxDBVGResultVerdictID"), QStringLiteral("检测结论"), K::ImagePickList)
        ->editor()
        ->setFixedList(true);
    auto *result = g->addEditorRow(QStringLiteral("cxDBVGResultResult"), QStringLiteral("处理结果"), K::PickList);
    result->editor()->setFixedList(true);
    result->setTag(TEnvironmentSave::RememberTag);
    EntryFormParts::ShowStationUnit(
        g->addEditorRow(QStringLiteral("cxDBVGResultCheckUnitID"), QStringLiteral("检测单位编号"), K::Text)->editor());
    g->addEditorRow(QStringLiteral("cxDBVGResultCheckUser"), QStringLiteral("填报人"), K::ButtonEdit);
    // The column holds 80 characters; the caption promises 40 Chinese ones.
    g->addEditorRow(QStringLiteral("cxDBVGResultSource"), QStringLiteral("来源（40字）"), K::Text)->editor()->setMaxBytes(80);

    // Each bound editor writes its text back into the entry whenever it is edited.
    for (const DailyBinding &b : DailyBindings) {
        TcxRowEditor *e = editor(QLatin1String(b.row), b.index);
        connect(e, &TcxRowEditor::edited, this, [this, e] { readEditor(e); });
    }
    // The four editors that have buttons. Row name and index are copied into the lambda, because
    // the list is local.
    const QList<QPair<const char *, int>> buttons{{"cxDBVGResultMERFoodKind", 0}, {"cxDBVGResultMERFoodKind", 1},
                                                  {"cxDBVGResultSampleName", 0}, {"cxDBVGResultCheckUser", 0}};
    for (const auto &[name, index] : buttons) {
        const QString rowName = QLatin1String(name);
        const int editorIndex = index;
        connect(editor(rowName, editorIndex), &TcxRowEditor::buttonClicked, this,
                [this, rowName, editorIndex](int button) { rowButtonClick(rowName, editorIndex, button); });
    }
    pickers_.bindTyped([this](const QString &rowName, int index) { return editor(rowName, index); });
}

TcxCustomRow *TfrmStatDaily::row(const QString &name) const
{
    return cxDBVGResult->row(name);
}

TcxRowEditor *TfrmStatDaily::editor(const QString &rowName, int index) const
{
    TcxCustomRow *r = row(rowName);
    // Null when no row has that name; callers that dereference rely on the name existing.
    return r ? r->editor(index) : nullptr;
}

void TfrmStatDaily::fillLists()
{
    QStringList greatKinds;
    // Only the names of the great kinds go into the pick list.
    for (const TStringsAssistant &item : entry_.greatKinds)
        greatKinds << item.Name;
    editor(QStringLiteral("cxDBVGResultMERFoodKind"), 0)->setItems(greatKinds);
    editor(QStringLiteral("cxDBVGResultResult"))->setItems(entry_.disposeResults);
    TcxRowEditor *verdict = editor(QStringLiteral("cxDBVGResultVerdictID"));
    verdict->clearImageItems();
    // Verdict items are added as (first, second) of each pair. The unit list in fillKindLists adds
    // (second, first).
    for (const auto &v : entry_.verdicts)
        verdict->addImageItem(v.first, v.second);
    // The little-kind and unit lists depend on the current great kind, so they are refilled here
    // too.
    fillKindLists();
}

void TfrmStatDaily::fillKindLists()
{
    editor(QStringLiteral("cxDBVGResultMERFoodKind"), 1)->setItems(entry_.littleKinds);
    TcxRowEditor *units = editor(QStringLiteral("cxDBVGResultMERNum"), 1);
    units->clearImageItems();
    for (const auto &unit : entry_.units)
        units->addImageItem(unit.second, unit.first);
}

void TfrmStatDaily::WriteRows()
{
    for (const DailyBinding &b : DailyBindings)
        editor(QLatin1String(b.row), b.index)->setDisplayText(entry_.text(QLatin1String(b.column)));
}

void TfrmStatDaily::readEditor(TcxRowEditor *e)
{
    // The first binding whose editor is e decides the column; an editor without a binding is
    // ignored.
    for (const DailyBinding &b : DailyBindings) {
        if (editor(QLatin1String(b.row), b.index) != e)
            continue;
        const QString column = QLatin1String(b.column);
        const QString text = EntryTextOf(e);
        // A new great kind can change the little kinds and units. So the entry is told first, then
        // the dependent lists are refilled, and every row is rewritten to show what the entry now
        // holds.
        if (column == QLatin1String("GreatKind")) {
            // The unit and little-kind lists follow the kind.
            entry_.GreatKindChanged(text);
            fillKindLists();
            WriteRows();
        } else {
            entry_.setText(column, text);
        }
        return;
    }
}

// Copies into the entry what the saved environment put into the rows tagged RememberTag. A
// multi-editor row copies every binding of that row; for the kinds row that is both editors.
void TfrmStatDaily::readKeptRows()
{
    for (TcxCustomRow *r : cxDBVGResult->rows()) {
        if (r->tag() != TEnvironmentSave::RememberTag)
            continue;
        for (const DailyBinding &b : DailyBindings)
            if (QLatin1String(b.row) == r->objectName())
                entry_.setText(QLatin1String(b.column), EntryTextOf(r->editor(b.index)));
    }
}

bool TfrmStatDaily::FormShow()
{
    entry_.Show();
    // Only an edit with a record id loads from storage. If the record cannot be opened, FormShow
    // fails and the dialog is never shown.
    if (entry_.IsEdit && !entry_.RecordID.isEmpty()) {
        if (!entry_.OpenRecord())
            return false;
        fillLists();
    } else {
        // Without an id the dialog is always a new report, whatever was asked.
        entry_.IsEdit = false;
        entry_.NewRecord();
        fillLists();
        // Defaults go into the rows first, so the remembered environment can overwrite only what
        // it holds.
        WriteRows();
        TEnvironmentSave::LoadFormEnvironmentOverDefaults(this);
        readKeptRows();
        // The units and little kinds are refilled for the great kind just restored, before their
        // lists are rebuilt.
        entry_.FillUnits();
        entry_.FillLittleKinds();
        fillKindLists();
    }
    // Both paths end with the rows showing the entry's final values.
    WriteRows();
    // The values loaded or restored so far do not count as changes for the leave question.
    entry_.MarkUnchanged();
    return true;
}

bool TfrmStatDaily::ShowStatDailyForm(QWidget *owner, bool isEdit, const QString &statDailyID)
{
    TfrmStatDaily form(owner);
    form.entry_.IsEdit = isEdit;
    form.entry_.RecordID = statDailyID;
    if (!form.FormShow())
        return false;
    // The hook runs after FormShow, so it sees a filled dialog.
    if (beforeExec)
        beforeExec(form);
    return form.exec() == QDialog::Accepted;
}

void TfrmStatDaily::BtnOKClick()
{
    // A failing check leaves the dialog open with what was typed, the keys in the field its message asks for.
    const auto remember = [this] { TEnvironmentSave::SaveFormEnvironment(this); };
    // Any outcome other than Saved keeps the dialog open. The editor bound to the refused column
    // gets focus; if no binding matches, focus stays where it is.
    if (entry_.Save(remember) != TStatDailyEntry::SaveOutcome::Saved) {
        for (const DailyBinding &b : DailyBindings)
            if (entry_.refusedColumn() == QLatin1String(b.column)) {
                RefusedField::Focus(editor(QLatin1String(b.row), b.index)->widget());
                break;
            }
        return;
    }
    // Accepted makes ShowStatDailyForm return true.
    accept();
}

void TfrmStatDaily::BtnCancelClick()
{
    // 取消 goes through reject, so it asks the same question as Esc and closing the window.
    reject();
}

void TfrmStatDaily::reject()
{
    // If the user declines to leave unsaved changes, the dialog stays open.
    if (EntryFormParts::MayLeaveUnsaved(entry_.Changed()))
        QDialog::reject();
}

void TfrmStatDaily::rowButtonClick(const QString &rowName, int editorIndex, int button)
{
    // Either kind button opens the dictionary for its editor, whichever button number it was. The
    // entry's lists are then reloaded, and the lists and rows are rebuilt from them.
    if (rowName == QLatin1String("cxDBVGResultMERFoodKind")) {
        TFrmPublicEdit::ShowDictionaryForm(editorIndex == 0 ? DictionaryKind::GreatKind : DictionaryKind::LittleKind,
                                           this);
        entry_.Show();
        entry_.FillLittleKinds();
        fillLists();
        WriteRows();
        return;
    }
    // The specials dictionary changes no list of this dialog, so nothing is reloaded.
    if (rowName == QLatin1String("cxDBVGResultSampleName") && button == 1) {
        TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::Specials, this);
        return;
    }
    // Every other button goes to the pickers: sample name button 0, the check user, and kind
    // buttons never reach here.
    pickers_.choose(rowName, editorIndex, editor(rowName, editorIndex)->widget());
}
