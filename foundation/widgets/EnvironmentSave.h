#pragma once
// The memory of entry forms: the values of the rows a form marks with tag 9 are kept per form in the current
// user's registry (key "PLUMERA\<form name>"), so that an operator entering many samples in a row does not type
// the same checker, place or unit again. Values are named after the row, with the editor's index appended for a
// row of several editors.
#include <QString>

class QObject;
class QWidget;

class TEnvironmentSave
{
public:
    static constexpr int RememberTag = 9;
    static QString RegistryKey(const QString &formName);

    static void LoadFormEnvironment(QWidget *form);
    // As LoadFormEnvironment, except that an editor without a remembered value (none stored, or a blank one) keeps
    // what it shows: a new record starts from the form's defaults until a save has stored the rows.
    static void LoadFormEnvironmentOverDefaults(QWidget *form);
    static void SaveFormEnvironment(QWidget *form);
    // One component of the form; anything but a row with tag 9 is left alone. Errors are swallowed.
    static void LoadComponentEnvironment(const QString &formName, QObject *component);
    static void SaveComponentEnvironment(const QString &formName, QObject *component);

private:
    static void loadComponent(const QString &formName, QObject *component, bool keepDefaults);
};
