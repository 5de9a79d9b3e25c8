#include "foodcheck/forms/QueryPickers.h"

#include "foundation/forms/ButtonEdit.h"

#include <QLineEdit>

namespace QueryPickers {

void Pick(QWidget *owner, TcxButtonEdit *edit, DictionaryKind kind, const QString &field, const QString &filter,
          const QVariantList &params)
{
    QStringList got;
    TFrmPublicEdit::ChooseFromDictionary(kind, owner, field, {field}, got, edit, filter, false, params);
    edit->setText(got.value(0));
}

void PickGreatKind(QWidget *owner, TcxButtonEdit *edit, QLineEdit *keyEdit)
{
    QStringList got;
    TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::GreatKind, owner, QStringLiteral("GreatKind"),
                                         {QStringLiteral("GreatKindID"), QStringLiteral("GreatKind")}, got, edit);
    keyEdit->setText(got.value(0));
    edit->setText(got.value(1));
}

void PickLittleKind(QWidget *owner, TcxButtonEdit *edit, const QString &greatKindID)
{
    if (greatKindID.isEmpty())
        Pick(owner, edit, DictionaryKind::LittleKind, QStringLiteral("LittleKind"));
    else
        Pick(owner, edit, DictionaryKind::LittleKind, QStringLiteral("LittleKind"), QStringLiteral("GreatKindID = ?"),
             {greatKindID});
}

}  // namespace QueryPickers
