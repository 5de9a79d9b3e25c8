#pragma once
// The check project of a microplate scheme (T_CheckProject by the scheme's CheckProjectID): what a saved test's
// items take from it, and the unit its concentrations are shown in.
#include <QString>

struct MBYCheckProject {
    QString type, name, standard, standardValue, unit;

    // The project's row; all empty when there is none, no database or the read fails.
    static MBYCheckProject Read(const QString &checkProjectID);
};
