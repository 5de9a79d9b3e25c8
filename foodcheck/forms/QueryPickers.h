#pragma once
// The dictionary pickers of the food-check query panels' button edits. A cancelled picker empties its filter, or
// leaves it as it was where the window keeps it.
#include "foundation/dictionaries/forms/PublicEdit.h"

#include <QString>
#include <QVariantList>

class QLineEdit;
class QWidget;
class TcxButtonEdit;

namespace QueryPickers {
// What a cancelled picker does to its filter.
enum class OnCancel { Empty, Keep };
// The value of `field` of the row chosen in the dictionary (filter of our own code, values bound).
void Pick(QWidget *owner, TcxButtonEdit *edit, DictionaryKind kind, const QString &field,
          const QString &filter = {}, const QVariantList &params = {}, OnCancel onCancel = OnCancel::Empty);
// The great kind: its GreatKindID into keyEdit, its name into edit.
void PickGreatKind(QWidget *owner, TcxButtonEdit *edit, QLineEdit *keyEdit, OnCancel onCancel = OnCancel::Empty);
// The little kinds of the picked great kind (its key; all little kinds without one).
void PickLittleKind(QWidget *owner, TcxButtonEdit *edit, const QString &greatKindID,
                    OnCancel onCancel = OnCancel::Empty);
}  // namespace QueryPickers
