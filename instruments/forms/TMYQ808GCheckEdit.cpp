/*
 * Builds the modal 808G record editor: a vertical grid of named rows whose editors mirror
 * TMYQ808GEditValues of the TTMYQ808GEntry it owns. ReadRows copies every editor's text, plus the
 * verdict's value, into the entry's values, and WriteRows copies them back. Each action that lets
 * the entry change values follows the same order: read first, act on the entry, refill the pick
 * lists, write back. The actions are a great-kind edit and a dictionary pick. Prepare loads the
 * record and fills the rows, so it must run before exec. Saving is left to the entry; the dialog
 * is accepted only on SaveOutcome::Saved.
 */
#include "instruments/forms/TMYQ808GCheckEdit.h"

#include "foundation/widgets/EnvironmentSave.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/RefusedField.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Empty by default. When set, ShowTMYQ808GCheckEditForm calls it after Prepare and before exec.
std::function<void(TFrmTMYQ808GCheckEdit &)> TFrmTMYQ808GCheckEdit::beforeExec;

namespace {

using K = TcxEditorKind;

// The text rows (row name, editor of the row) and the value each holds; the verdict is read on its own.
struct RowBinding {
    // Name of the grid row.
    const char *row;
    // Position of the editor inside the row. 0 is the only or first editor; 1 is the second editor
    // of a multi-editor row.
    int index;
    // Pointer to the QString member of TMYQ808GEditValues that the editor is bound to.
    QString TMYQ808GEditValues::*field;
};
// cxVGDealAmount appears twice. Editor 0, the number, holds dealAmount; editor 1, the unit pick
// list, holds dealUnit. The kind rows bind editor 0, their pick list, not the dictionary button.
const RowBinding TextRows[] = {
    {"cxVGGreatKind", 0, &TMYQ808GEditValues::greatKind},
    {"cxVGLittleKind", 0, &TMYQ808GEditValues::littleKind},
    {"cxVGSampleName", 0, &TMYQ808GEditValues::sampleName},
    {"cxVGSampleNo", 0, &TMYQ808GEditValues::sampleNo},
    {"cxVGCheckDate", 0, &TMYQ808GEditValues::checkDate},
    {"cxVGCompany", 0, &TMYQ808GEditValues::company},
    {"cxVGCheckProject", 0, &TMYQ808GEditValues::checkProject},
    {"cxVGCheckStandard", 0, &TMYQ808GEditValues::checkStandard},
    {"cxVGResultValue", 0, &TMYQ808GEditValues::resultValue},
    {"cxVGStandardValue", 0, &TMYQ808GEditValues::standardValue},
    {"cxVGDealResult", 0, &TMYQ808GEditValues::dealResult},
    {"cxVGDealAmount", 0, &TMYQ808GEditValues::dealAmount},
    {"cxVGDealAmount", 1, &TMYQ808GEditValues::dealUnit},
};

// Collects the Name of each entry in list order, keeping duplicates. The result feeds the
// great-kind pick list.
QStringList namesOf(const QList<TStringsAssistant> &list)
{
    QStringList names;
    for (const auto &entry : list)
        names << entry.Name;
    return names;
}

}  // namespace

// Cancel rejects at once. Save goes through btnSaveClick, which accepts only after the entry
// reports a save.
TFrmTMYQ808GCheckEdit::TFrmTMYQ808GCheckEdit(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmTMYQ808GCheckEdit"));
    setWindowTitle(QStringLiteral("数据修改"));
    auto *v = new QVBoxLayout(this);
    cxVerticalGrid1 = new TcxVerticalGrid(this);
    cxVerticalGrid1->setObjectName(QStringLiteral("cxVerticalGrid1"));
    v->addWidget(cxVerticalGrid1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSave->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    resize(420, 520);
    // Rows are built after the layout so the grid exists. The connections in buildRows need every
    // named row to exist.
    buildRows();
    connect(btnSave, &QPushButton::clicked, this, &TFrmTMYQ808GCheckEdit::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmTMYQ808GCheckEdit::reject);
}

TFrmTMYQ808GCheckEdit::~TFrmTMYQ808GCheckEdit() = default;

void TFrmTMYQ808GCheckEdit::buildRows()
{
    TcxVerticalGrid *g = cxVerticalGrid1;
    // A pick list with a button beside it that opens the list's dictionary.
    auto listWithDictionary = [g](const char *name, const QString &caption) {
        auto *row = g->addMultiEditorRow(QLatin1String(name), caption);
        row->addEditor(K::PickList);
        auto *button = row->addEditor(K::ButtonEdit);
        button->lineEdit()->hide();
        button->widget()->setMaximumWidth(28);
        return row;
    };
    listWithDictionary("cxVGGreatKind", QStringLiteral("样品大类"));
    listWithDictionary("cxVGLittleKind", QStringLiteral("样品小类"));
    // The sample name gets two buttons. In pick, button 1 opens the Specials dictionary for
    // upkeep, and any other button chooses from it.
    g->addEditorRow(QStringLiteral("cxVGSampleName"), QStringLiteral("样品名称"), K::ButtonEdit)
        ->editor()->setButtonCount(2);
    g->addEditorRow(QStringLiteral("cxVGSampleNo"), QStringLiteral("样品编号"), K::Text);
    // The check date cannot be typed into; its text comes only from the entry's values through
    // WriteRows.
    g->addEditorRow(QStringLiteral("cxVGCheckDate"), QStringLiteral("检测时间"), K::Text)->editor()->setReadOnly(true);
    g->addEditorRow(QStringLiteral("cxVGCompany"), QStringLiteral("被检单位"), K::Text);
    g->addEditorRow(QStringLiteral("cxVGCheckProject"), QStringLiteral("检测项目"), K::Text);
    g->addEditorRow(QStringLiteral("cxVGCheckStandard"), QStringLiteral("检测标准"), K::ButtonEdit);
    g->addEditorRow(QStringLiteral("cxVGResultValue"), QStringLiteral("实测值"), K::Text)->editor()->setReadOnly(true);
    g->addEditorRow(QStringLiteral("cxVGStandardValue"), QStringLiteral("标准值"), K::Text);
    auto *verdict = g->addEditorRow(QStringLiteral("cxVGVerdict"), QStringLiteral("检测结论"), K::ImagePickList);
    // A fixed list means the verdict can only be one of the image items Prepare adds.
    verdict->editor()->setFixedList(true);
    g->addEditorRow(QStringLiteral("cxVGDealResult"), QStringLiteral("处理结果"), K::PickList);
    auto *deal = g->addMultiEditorRow(QStringLiteral("cxVGDealAmount"), QStringLiteral("处理数量"));
    deal->addEditor(K::Number);
    deal->addEditor(K::PickList)->widget()->setToolTip(QStringLiteral("单位"));

    // These rows have a single button editor, index 0. The kind rows below connect editor 1, their
    // dictionary button.
    for (const char *name : {"cxVGSampleName", "cxVGCheckStandard"}) {
        const QString rowName = QLatin1String(name);
        connect(editor(rowName), &TcxRowEditor::buttonClicked, this, [this, rowName](int b) { pick(rowName, b); });
    }
    for (const char *name : {"cxVGGreatKind", "cxVGLittleKind"}) {
        const QString rowName = QLatin1String(name);
        connect(editor(rowName, 1), &TcxRowEditor::buttonClicked, this, [this, rowName](int b) { pick(rowName, b); });
    }
    // Rows are read first so text typed elsewhere is not lost. The entry then recomputes from the
    // new great kind, and the lists and rows are refreshed from it.
    connect(editor(TTMYQ808GEntry::GreatKindRow()), &TcxRowEditor::edited, this, [this] {
        ReadRows();
        entry_.GreatKindChanged();
        fillLists();
        WriteRows();
    });
}

TcxCustomRow *TFrmTMYQ808GCheckEdit::row(const QString &name) const
{
    return cxVerticalGrid1->row(name);
}

TcxRowEditor *TFrmTMYQ808GCheckEdit::editor(const QString &rowName, int index) const
{
    TcxCustomRow *r = row(rowName);
    // Returns null for an unknown row. ReadRows and WriteRows dereference the result unchecked, so
    // every row named in TextRows must exist.
    return r ? r->editor(index) : nullptr;
}

void TFrmTMYQ808GCheckEdit::ReadRows()
{
    TMYQ808GEditValues &v = entry_.values;
    for (const RowBinding &b : TextRows)
        v.*b.field = editor(QLatin1String(b.row), b.index)->displayText();
    // An empty verdict gives 0 through toInt. WriteRows turns 0 back into an empty QVariant, so
    // "no verdict" round-trips as 0.
    v.verdict = editor(TTMYQ808GEntry::VerdictRow())->value().toInt();
}

void TFrmTMYQ808GCheckEdit::WriteRows()
{
    const TMYQ808GEditValues &v = entry_.values;
    for (const RowBinding &b : TextRows)
        editor(QLatin1String(b.row), b.index)->setDisplayText(v.*b.field);
    editor(TTMYQ808GEntry::VerdictRow())->setValue(v.verdict == 0 ? QVariant() : QVariant(v.verdict));
}

void TFrmTMYQ808GCheckEdit::fillLists()
{
    // The pick lists take the entry's current great kinds, little kinds and the first element of
    // each unit pair. Editor index 1 of cxVGDealAmount is the unit pick list.
    editor(TTMYQ808GEntry::GreatKindRow())->setItems(namesOf(entry_.greatKinds));
    editor(TTMYQ808GEntry::LittleKindRow())->setItems(entry_.littleKinds);
    QStringList units;
    for (const auto &unit : entry_.units)
        units << unit.first;
    editor(QStringLiteral("cxVGDealAmount"), 1)->setItems(units);
}

void TFrmTMYQ808GCheckEdit::Prepare(const TTMYQ808GData &data)
{
    entry_.Load(data);
    TcxRowEditor *verdict = editor(TTMYQ808GEntry::VerdictRow());
    // Old image items are cleared first, so a second Prepare does not duplicate the verdicts.
    verdict->clearImageItems();
    for (const auto &item : entry_.verdicts)
        verdict->addImageItem(item.first, item.second);
    // Disposal results are set only here; fillLists does not refresh them.
    editor(QStringLiteral("cxVGDealResult"))->setItems(entry_.disposeResults);
    fillLists();
    WriteRows();
}

bool TFrmTMYQ808GCheckEdit::ShowTMYQ808GCheckEditForm(QWidget *owner, const TTMYQ808GData &data)
{
    // The form lives on the stack and is destroyed when the show routine returns. Only the bool
    // result leaves it.
    TFrmTMYQ808GCheckEdit form(owner);
    form.Prepare(data);
    // Runs after Prepare, so the hook sees the loaded rows.
    if (beforeExec)
        beforeExec(form);
    return form.exec() == QDialog::Accepted;
}

void TFrmTMYQ808GCheckEdit::btnSaveClick()
{
    // Rows are read first so the entry saves what is on screen. The callback that stores the
    // form's environment is handed to Save.
    ReadRows();
    const auto outcome = entry_.Save([this] { TEnvironmentSave::SaveFormEnvironment(this); });
    if (outcome == TTMYQ808GEntry::SaveOutcome::Saved) {
        accept();
        return;
    }
    // On any outcome other than Saved the dialog stays open. Focus moves to the row the entry
    // names; nothing is focused when that name is empty or unknown.
    if (!entry_.focusRow().isEmpty())
        if (TcxRowEditor *e = editor(entry_.focusRow()))
            RefusedField::Focus(e->widget());
}

void TFrmTMYQ808GCheckEdit::pick(const QString &rowName, int button)
{
    // Rows are read first because the branches below change entry values and WriteRows rewrites
    // every row at the end.
    ReadRows();
    TMYQ808GEditValues &v = entry_.values;
    // Editor 0 of the row anchors the chooser's popup. For the kind rows this is the pick list,
    // not the clicked button.
    QWidget *anchor = editor(rowName)->widget();
    if (rowName == TTMYQ808GEntry::GreatKindRow()) {
        // After the great-kind dictionary is edited, the kinds are reloaded and the dependent
        // lists recomputed. Editing the little-kind dictionary only recomputes them.
        TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::GreatKind, this);
        entry_.ReloadGreatKinds();
        entry_.GreatKindChanged();
    } else if (rowName == TTMYQ808GEntry::LittleKindRow()) {
        TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::LittleKind, this);
        entry_.GreatKindChanged();
    } else if (rowName == TTMYQ808GEntry::SampleNameRow()) {
        if (button == 1) {
            TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::Specials, this);
        } else {
            QStringList got;
            // The chooser lists Specials filtered by the entry's little-kind id. got.value(0)
            // gives an empty string if nothing came back.
            if (TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::Specials, this, QStringLiteral("Specials"),
                                                     {QStringLiteral("Specials")}, got, anchor,
                                                     QStringLiteral("LittleKindID = ?"), false,
                                                     {entry_.littleKindId()}))
                v.sampleName = got.value(0);
        }
    } else if (rowName == QLatin1String("cxVGCheckStandard")) {
        // The projects named like the check item, as it stands.
        QStringList got;
        // Matches projects with a LIKE on the current check project text. The first returned value
        // becomes the standard and the second the standard value; a missing value gives an empty
        // string.
        if (TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckProject, this, QStringLiteral("CheckProject"),
                                                 {QStringLiteral("CheckStandard"), QStringLiteral("StandardValue")},
                                                 got, anchor, QStringLiteral("CheckProject like ?"), false,
                                                 {v.checkProject})) {
            v.checkStandard = got.value(0);
            v.standardValue = got.value(1);
        }
    }
    // Runs even when a chooser was cancelled, so every row is redrawn from the entry's values.
    fillLists();
    WriteRows();
}
