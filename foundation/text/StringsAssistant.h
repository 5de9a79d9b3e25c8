#pragma once
#include <QString>
#include <QMetaType>

// What an item of a pick list carries besides its caption: a code (or identifier, or index as text), the display
// name and an extra value.
struct TStringsAssistant {
    QString Code;
    QString Name;
    QString Value;
};
Q_DECLARE_METATYPE(TStringsAssistant)
