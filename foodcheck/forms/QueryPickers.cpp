/*
 * Wraps the dictionary chooser for the query panels' button edits: each picker opens one
 * dictionary and copies the chosen values into the edits. OnCancel decides what a cancelled choice
 * does. Empty writes the empty result; Keep returns and leaves the edits untouched.
 */
#include "foodcheck/forms/QueryPickers.h"

#include "foundation/widgets/ButtonEdit.h"

#include <QLineEdit>

namespace QueryPickers {

void Pick(QWidget *owner, TcxButtonEdit *edit, DictionaryKind kind, const QString &field, const QString &filter,
          const QVariantList &params, OnCancel onCancel)
{
    QStringList got;
    // got.value(0) yields an empty string when nothing came back, so a cancel under Empty clears
    // the edit.
    if (TFrmPublicEdit::ChooseFromDictionary(kind, owner, field, {field}, got, edit, filter, false, params) ||
        onCancel == OnCancel::Empty)
        edit->setText(got.value(0));
}

void PickGreatKind(QWidget *owner, TcxButtonEdit *edit, QLineEdit *keyEdit, OnCancel onCancel)
{
    QStringList got;
    // A cancel under Keep returns before touching either edit. Otherwise the key is written first,
    // then the name.
    if (!TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::GreatKind, owner, QStringLiteral("GreatKind"),
                                              {QStringLiteral("GreatKindID"), QStringLiteral("GreatKind")}, got,
                                              edit) &&
        onCancel == OnCancel::Keep)
        return;
    keyEdit->setText(got.value(0));
    edit->setText(got.value(1));
}

void PickLittleKind(QWidget *owner, TcxButtonEdit *edit, const QString &greatKindID, OnCancel onCancel)
{
    if (greatKindID.isEmpty())
        Pick(owner, edit, DictionaryKind::LittleKind, QStringLiteral("LittleKind"), {}, {}, onCancel);
    else
        Pick(owner, edit, DictionaryKind::LittleKind, QStringLiteral("LittleKind"), QStringLiteral("GreatKindID = ?"),
             {greatKindID}, onCancel);
}

}  // namespace QueryPickers
