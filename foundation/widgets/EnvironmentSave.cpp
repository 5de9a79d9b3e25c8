/*
 * Saves and restores the values of remembered rows through MyReg, with one key per form and one
 * value per editor. The form-level calls hand every descendant object of the form to the component
 * calls, which skip everything but a TcxCustomRow tagged RememberTag. Loading offers each stored
 * text to its editor and, for a data-bound row, writes the accepted value into the data set's
 * field as well. Saving formats each editor's value with the "s" format.
 */
#include "foundation/widgets/EnvironmentSave.h"

#include "foundation/data/DataSet.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/MyApp.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QWidget>

namespace {
QString valueName(const TcxCustomRow *row, int editorIndex)
{
    // For example, a multi-editor row named "place" stores "place0" and "place1", and a
    // single-editor row stores "place".
    return row->isMulti() ? row->objectName() + QString::number(editorIndex) : row->objectName();
}
}  // namespace

QString TEnvironmentSave::RegistryKey(const QString &formName)
{
    return MyApp::SoftID() + QLatin1Char('\\') + formName;
}

void TEnvironmentSave::LoadFormEnvironment(QWidget *form)
{
    if (!form)
        return;
    for (QObject *component : form->findChildren<QObject *>())
        LoadComponentEnvironment(form->objectName(), component);
}

void TEnvironmentSave::LoadFormEnvironmentOverDefaults(QWidget *form)
{
    if (!form)
        return;
    for (QObject *component : form->findChildren<QObject *>())
        loadComponent(form->objectName(), component, true);
}

void TEnvironmentSave::SaveFormEnvironment(QWidget *form)
{
    if (!form)
        return;
    for (QObject *component : form->findChildren<QObject *>())
        SaveComponentEnvironment(form->objectName(), component);
}

void TEnvironmentSave::LoadComponentEnvironment(const QString &formName, QObject *component)
{
    loadComponent(formName, component, false);
}

void TEnvironmentSave::loadComponent(const QString &formName, QObject *component, bool keepDefaults)
{
    auto *row = qobject_cast<TcxCustomRow *>(component);
    if (!row || row->tag() != RememberTag)
        return;
    // An exception skips the row's remaining editors, but editors already set keep their values;
    // it is not passed on.
    try {
        TDataSet *ds = row->isDataBound() ? row->grid()->dataSet() : nullptr;
        for (int i = 0; i < row->editorCount(); ++i) {
            const QString text =
                MyReg::ReadString(RegistryKey(formName), valueName(row, i), true, QString());
            // Only over defaults is an empty text skipped; a plain load offers it to the editor
            // like any other text.
            if (keepDefaults && text.isEmpty())
                continue;
            TcxRowEditor *editor = row->editor(i);
            // A value the editor cannot take leaves the row as it was.
            if (!editor->setValue(text))
                continue;
            // The editor alone would not change the record, so its stored value goes to the field,
            // but only when the data set is open and has a current row.
            if (ds && !editor->fieldName.isEmpty() && ds->isOpen() && ds->currentRow() >= 0)
                ds->setFieldValue(editor->fieldName, editor->storedValue());
        }
    } catch (...) {
    }
}

void TEnvironmentSave::SaveComponentEnvironment(const QString &formName, QObject *component)
{
    auto *row = qobject_cast<TcxCustomRow *>(component);
    if (!row || row->tag() != RememberTag)
        return;
    try {
        for (int i = 0; i < row->editorCount(); ++i) {
            QString text;
            // A multi-editor row bound to a data set takes its text from GetDBMultiEditorRowText;
            // every other row formats the editor's value.
            if (auto *multi = qobject_cast<TcxDBMultiEditorRow *>(row); multi && multi->grid()->dataSet())
                text = GetDBMultiEditorRowText(multi, i, QStringLiteral("s"), 0);
            else
                text = FormatRowValue(row->value(i), QStringLiteral("s"));
            MyReg::WriteString(RegistryKey(formName), valueName(row, i), true, text);
        }
    } catch (...) {
    }
}
