#pragma once
// The dictionary pickers of the food-check query panels' button edits. The chosen value replaces the edit's text
// whatever the outcome, so a cancelled picker empties that filter.
#include "foundation/forms/PublicEdit.h"

#include <QString>
#include <QVariantList>

class QLineEdit;
class QWidget;
class TcxButtonEdit;

namespace QueryPickers {
// The value of `field` of the row chosen in the dictionary (filter of our own code, values bound).
void Pick(QWidget *owner, TcxButtonEdit *edit, DictionaryKind kind, const QString &field,
          const QString &filter = {}, const QVariantList &params = {});
// The great kind: its GreatKindID into keyEdit, its name into edit.
void PickGreatKind(QWidget *owner, TcxButtonEdit *edit, QLineEdit *keyEdit);
// The little kinds of the picked great kind (its key; all little kinds without one).
void PickLittleKind(QWidget *owner, TcxButtonEdit *edit, const QString &greatKindID);
}  // namespace QueryPickers
