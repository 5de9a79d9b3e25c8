/*
 * Fills the list editors of the entry forms from an entry's choice lists, and puts fixed
 * habitat-type and pass/fail lists into single editors. Fill sets only the editors the Editors
 * struct names and skips null ones. AddCompanyTypePicker ties a row button to the dictionary
 * chooser: after each pick it reloads the shared EntryChoices and the list, then reports the
 * choice.
 */
#include "foodcheck/forms/ChoiceRows.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/FoodCheckRecord.h"

#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/VerticalGrid.h"

namespace ChoiceRows {

void Fill(const Editors &editors, const EntryChoices &choices)
{
    if (editors.greatKind) {
        QStringList names;
        for (const TStringsAssistant &item : choices.greatKinds)
            names << item.Name;
        editors.greatKind->setItems(names);
    }
    if (editors.littleKind)
        editors.littleKind->setItems(choices.littleKinds);
    QStringList unitNames;
    // Each unit pair carries its name in first, so the name lists get only names.
    for (const auto &unit : choices.units)
        unitNames << unit.first;
    for (TcxRowEditor *e : editors.unitNames)
        e->setItems(unitNames);
    for (TcxRowEditor *e : editors.unitIds) {
        // Cleared first so that filling again replaces the items instead of doubling them; the
        // verdict list is cleared the same way.
        e->clearImageItems();
        for (const auto &unit : choices.units)
            e->addImageItem(unit.second, unit.first);
    }
    if (editors.companyType)
        editors.companyType->setItems(choices.companyTypes);
    if (editors.verdict) {
        editors.verdict->clearImageItems();
        for (const auto &verdict : choices.verdicts)
            editors.verdict->addImageItem(verdict.first, verdict.second);
    }
    if (editors.disposeResult)
        editors.disposeResult->setItems(choices.disposeResults);
}

void AddCompanyTypePicker(QWidget *form, TcxRowEditor *list, EntryChoices &choices,
                          const std::function<void(const QString &)> &picked)
{
    AddEditorButton(list, QStringLiteral("被检单位类型"));
    // choices is captured by reference, so the EntryChoices passed in must live as long as the
    // list's connection.
    QObject::connect(list, &TcxRowEditor::buttonClicked, form, [form, list, &choices, picked] {
        QStringList got;
        // Not anchored to the row: the picker keeps its tool bar, where a new type is added.
        const bool chosen = TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::InspectedCompanyType, form,
                                                                 QStringLiteral("ICTNames"), {QStringLiteral("ICTNames")},
                                                                 got);
        // Reloaded whether or not a type was chosen, since the dictionary's tool bar may have
        // added types during the visit.
        choices.companyTypes = EntryLists::InspectedCompanyTypes();
        list->setItems(choices.companyTypes);
        // got.value(0) is empty when the dictionary handed back nothing, so picked then also gets
        // an empty text.
        picked(chosen ? got.value(0) : QString());
    });
}

void FillHabitTypes(TcxRowEditor *editor)
{
    // Appends to whatever the editor already holds; nothing is cleared here or in FillPassFail.
    for (const auto &type : EntryLists::HabitTypes())
        editor->addImageItem(type.first, type.second);
    editor->setFixedList(true);
}

void FillPassFail(TcxRowEditor *editor)
{
    editor->addImageItem(FoodCheck::VerdictPass, QStringLiteral("合格"));
    editor->addImageItem(FoodCheck::VerdictFail, QStringLiteral("不合格"));
    editor->setFixedList(true);
}

}  // namespace ChoiceRows
