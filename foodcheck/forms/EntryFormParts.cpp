#include "foodcheck/forms/EntryFormParts.h"

#include "foundation/DateText.h"
#include "foundation/forms/EnvironmentSave.h"
#include "foundation/forms/VerticalGrid.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace EntryFormParts {

QPair<QString, QString> DateTimeParts(const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    if (const auto moment = DateText::Parse(stored))
        return {DateText::FormatDate(moment->date()), moment->time().toString(QStringLiteral("hh:mm:ss"))};
    return {stored, QString()};
}

QString TypedDate(const QString &typed)
{
    const QString date = DateText::NormalizeDate(typed);
    return date.isEmpty() ? typed : date;
}

TcxMultiEditorRow *AddMultiRow(TcxVerticalGrid *grid, const char *name, const QString &caption,
                               std::initializer_list<TcxEditorKind> kinds, const QStringList &tips)
{
    auto *row = grid->addMultiEditorRow(QLatin1String(name), caption);
    for (TcxEditorKind kind : kinds)
        row->addEditor(kind);
    for (int i = 0; i < tips.size(); ++i)
        row->editor(i + 1)->widget()->setToolTip(tips[i]);
    return row;
}

void AcceptOnly(TcxRowEditor *editor, const QString &pattern)
{
    editor->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), editor->widget()));
}

QPushButton *AddButton(QWidget *parent, QBoxLayout *layout, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

bool CloseWhenSaved(QDialog *window, TEntryMemory::SaveOutcome outcome)
{
    if (outcome != TEntryMemory::SaveOutcome::Refused)
        TEnvironmentSave::SaveFormEnvironment(window);
    if (outcome != TEntryMemory::SaveOutcome::Saved)
        return false;
    window->accept();
    return true;
}

}  // namespace EntryFormParts
