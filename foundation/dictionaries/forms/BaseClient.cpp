/*
 * Adds the sellers' own parts to the generic dictionary window. A name field and a query button
 * join the browse page's query panel, and the button sets the dictionary's search condition and
 * reopens the list. The identity-card and age rows get input forms. When the identity-card row is
 * left after the user typed in it, its value fills sex and age through MarketClients.
 */
#include "foundation/dictionaries/forms/BaseClient.h"

#include "foundation/dictionaries/MarketClients.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// A line editor of a row of the edit page.
QLineEdit *clientRowLine(TcxVerticalGrid *grid, const QString &row)
{
    // Yields null when the grid has no such row.
    TcxCustomRow *r = grid->row(row);
    return r ? r->editor()->lineEdit() : nullptr;
}
}  // namespace

TfrmBaseClient::TfrmBaseClient(QWidget *owner)
    : TFrmPublicEdit(DictionaryKind::Client, owner)
{
    // The query panel's layout is the QHBoxLayout the base window gives it.
    auto *search = static_cast<QHBoxLayout *>(pnlQuery->layout());
    search->addWidget(new QLabel(QStringLiteral("姓名"), pnlQuery));
    edtName = new QLineEdit(pnlQuery);
    edtName->setObjectName(QStringLiteral("edtName"));
    search->addWidget(edtName);
    btnQuery = new QPushButton(QStringLiteral("查询"), pnlQuery);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    // Without this, Enter anywhere in the dialog would click the search as its default button.
    btnQuery->setAutoDefault(false);
    search->addWidget(btnQuery);
    search->addStretch();
    connect(btnQuery, &QPushButton::clicked, this, &TfrmBaseClient::btnQueryClick);

    // Digits only (the last of 18 may be the check character X); the age has up to three digits. Other text is
    // refused on saving, by name.
    if (TcxCustomRow *r = cxDBVerticalGrid1->row(QStringLiteral("rowResidentCard")))
        r->editor()->setForm(r->caption(), QStringLiteral("\\d{0,17}|\\d{17}[0-9Xx]"));
    if (TcxCustomRow *r = cxDBVerticalGrid1->row(QStringLiteral("rowAge")))
        r->editor()->setForm(r->caption(), QStringLiteral("\\d{0,3}"));
    if (QLineEdit *card = clientRowLine(cxDBVerticalGrid1, QStringLiteral("rowResidentCard"))) {
        // textEdited fires only for typing, not when a record is loaded into the field. The flag
        // therefore keeps a row that was merely visited from being applied again when it is left.
        connect(card, &QLineEdit::textEdited, this, [this] { cardEdited_ = true; });
        connect(card, &QLineEdit::editingFinished, this, [this] {
            if (cardEdited_)
                ResidentCardChanged();
        });
    }
}

void TfrmBaseClient::btnQueryClick()
{
    // The typed name is taken as it stands; reopening runs the list with the new condition.
    dictionary().SetSearch(MarketClients::NameSearch(), MarketClients::NameSearchValues(edtName->text()));
    reopen();
}

void TfrmBaseClient::ResidentCardChanged()
{
    // The flag is cleared even when the number is then refused, so leaving the row again without
    // typing does not warn twice.
    cardEdited_ = false;
    QLineEdit *card = clientRowLine(cxDBVerticalGrid1, QStringLiteral("rowResidentCard"));
    if (!card || !MarketClients::ApplyIdentityCard(qryMain(), card->text()))
        return;
    // Only a valid number moves the focus on, to the business licence row.
    if (QLineEdit *licence = clientRowLine(cxDBVerticalGrid1, QStringLiteral("rowBusinessLicense")))
        licence->setFocus();
}
