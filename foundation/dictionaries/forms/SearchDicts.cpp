// The search controls of the dictionaries that have them: the great kind of the little kinds, the little kind
// of the species, the type and name of the places of origin and the type of the check items. Every value goes
// into the query as a bound parameter.
#include "foundation/text/StrDeal.h"
#include "foundation/dictionaries/forms/PublicEdit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// A read-only field with a button that opens a picker, as the search panels show them.
QLineEdit *buttonField(QFrame *panel, const QString &objectName, const QString &caption,
                       std::function<void(QLineEdit *)> onClick)
{
    // The label, the field and its button go into the panel's layout in that order, so the panel
    // must already have a layout. The button is named after the field with "Button" appended. For
    // example, "beGreatKind" gives "beGreatKindButton".
    auto *label = new QLabel(caption, panel);
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(objectName);
    edit->setReadOnly(true);
    auto *button = new QToolButton(panel);
    button->setObjectName(objectName + QStringLiteral("Button"));
    button->setText(QStringLiteral("…"));
    panel->layout()->addWidget(label);
    panel->layout()->addWidget(edit);
    panel->layout()->addWidget(button);
    // The field is the connection's context, so the click handler goes away with the field. The
    // handler gets the field so that it can write the chosen name into it.
    QObject::connect(button, &QToolButton::clicked, edit, [edit, onClick] { onClick(edit); });
    return edit;
}

void littleKinds(TFrmPublicEdit &form)
{
    // On OK, values holds the great kind's ID then its name. A cancelled pick leaves values empty,
    // so the field is cleared, but the list is not reopened and keeps its previous tail.
    buttonField(form.pnlQuery, QStringLiteral("beGreatKind"), QStringLiteral("样品大类"), [&form](QLineEdit *edit) {
        QStringList values;
        TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::GreatKind, &form, QStringLiteral("GreatKind"),
                                             {QStringLiteral("GreatKindID"), QStringLiteral("GreatKind")}, values,
                                             edit);
        edit->setText(values.value(1));
        if (!values.value(0).isEmpty()) {
            // The tail replaces the query's where and order by, so the list shows only that great
            // kind's little kinds, ordered by their ID.
            form.dictionary().SetTailOverride(QStringLiteral("where GreatKindID=? order by LittleKindID"),
                                              {values.value(0)});
            form.reopen();
        }
    });
    // The cast takes the query panel's layout to be horizontal. The stretch after the controls
    // keeps them at the panel's left.
    static_cast<QHBoxLayout *>(form.pnlQuery->layout())->addStretch();
}

void species(TFrmPublicEdit &form)
{
    // Both panels share this picker. alsoWhenCancelled chooses whether a cancelled pick still
    // resets the search and reopens the list.
    auto pick = [&form](QLineEdit *edit, bool alsoWhenCancelled) {
        QStringList values;
        TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::LittleKind, &form, QStringLiteral("LittleKind"),
                                             {QStringLiteral("LittleKindID"), QStringLiteral("LittleKind")}, values,
                                             edit);
        edit->setText(values.value(1));
        // Only with an ID (OK) does the maintenance panel change the search. Its field is cleared
        // either way.
        if (!values.value(0).isEmpty() || alsoWhenCancelled) {
            form.dictionary().SetSearch(QStringLiteral("LittleKindID=?"), {values.value(0)});
            form.reopen();
        }
    };
    buttonField(form.pnlQuery, QStringLiteral("beLittleKind"), QStringLiteral("样品种类"),
                [pick](QLineEdit *e) { pick(e, false); });
    static_cast<QHBoxLayout *>(form.pnlQuery->layout())->addStretch();
    // The choose bar's field reopens the list also when the picker was cancelled (then with no row).
    buttonField(form.pnlLeftQry, QStringLiteral("beLittleKindChoose"), QStringLiteral("样品种类"),
                [pick](QLineEdit *e) { pick(e, true); });
}

void places(TFrmPublicEdit &form)
{
    QFrame *p = form.pnlQuery;
    p->layout()->addWidget(new QLabel(QStringLiteral("产地类型"), p));
    auto *home = new QRadioButton(QStringLiteral("国内"), p);
    auto *abroad = new QRadioButton(QStringLiteral("国外"), p);
    auto *all = new QRadioButton(QStringLiteral("全部"), p);
    home->setObjectName(QStringLiteral("rbHome"));
    abroad->setObjectName(QStringLiteral("rbAbroad"));
    all->setObjectName(QStringLiteral("rbAll"));
    // The three buttons share one parent, so Qt makes them exclusive. "All" starts checked, so a
    // query run before any choice filters on no type.
    all->setChecked(true);
    auto *name = new QLineEdit(p);
    name->setObjectName(QStringLiteral("edtPlaceName"));
    auto *query = new QPushButton(QStringLiteral("查询"), p);
    query->setObjectName(QStringLiteral("btnQuery"));
    // Return in the name queries. The button is no dialog default: as one it looked focused also without the focus.
    query->setAutoDefault(false);
    // Return in the name field clicks the query button, which runs the same search as a mouse
    // click.
    QObject::connect(name, &QLineEdit::returnPressed, query, &QPushButton::click);
    for (QWidget *w : {static_cast<QWidget *>(home), static_cast<QWidget *>(abroad), static_cast<QWidget *>(all)})
        p->layout()->addWidget(w);
    p->layout()->addWidget(new QLabel(QStringLiteral("产地名称"), p));
    p->layout()->addWidget(name);
    p->layout()->addWidget(query);
    QObject::connect(query, &QPushButton::clicked, &form, [&form, home, abroad, name] {
        // The checked button picks the type: 1 for home, 2 for abroad, and otherwise the
        // always-true " 1=1 ", so the name can be joined with " and ".
        QString condition = home->isChecked() ? QStringLiteral(" ProducePlaceType=1 ")
                            : abroad->isChecked() ? QStringLiteral(" ProducePlaceType=2 ")
                                                  : QStringLiteral(" 1=1 ");
        QVariantList params;
        if (!name->text().isEmpty()) {
            // The name as typed: its "%" and "_" are no wildcards.
            condition += QStringLiteral(" and ProducePlace like ? escape '\\'");
            // The typed name is wrapped in "%" so that it matches anywhere in the place name. For
            // example, "an" becomes "%an%".
            params << QStringLiteral("%") + StrDeal::EscapeLike(name->text()) + QStringLiteral("%");
        }
        form.dictionary().SetSearch(condition, params);
        form.reopen();
    });

    QFrame *c = form.pnlLeftQry;
    auto *chooseHome = new QRadioButton(QStringLiteral("国内"), c);
    auto *chooseAbroad = new QRadioButton(QStringLiteral("国外"), c);
    chooseHome->setObjectName(QStringLiteral("rbChooseHome"));
    chooseAbroad->setObjectName(QStringLiteral("rbChooseAbroad"));
    c->layout()->addWidget(chooseHome);
    c->layout()->addWidget(chooseAbroad);
    // Each choose-bar button sets a search on its own type: 1 for home and 2 for abroad, the same
    // values the query panel uses. With no "all" button here, the list is unfiltered by type until
    // one of them is clicked.
    for (auto [button, type] : {std::pair{chooseHome, 1}, std::pair{chooseAbroad, 2}}) {
        // The type is copied into a named constant because a structured binding cannot be captured
        // by a lambda before C++20.
        const int t = type;
        QObject::connect(button, &QRadioButton::clicked, &form, [&form, t] {
            form.dictionary().SetSearch(QStringLiteral(" ProducePlaceType=%1").arg(t));
            form.reopen();
        });
    }
}

void checkItems(TFrmPublicEdit &form)
{
    // Unlike the other pickers, this one sets the search and reopens the list after every pick, a
    // cancelled one included.
    auto pick = [&form](QLineEdit *edit) {
        QStringList values;
        TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckProjectKind, &form, QStringLiteral("Names"),
                                             {QStringLiteral("Names")}, values, edit);
        edit->setText(values.value(0));
        form.dictionary().SetSearch(QStringLiteral("CheckProjectType=?"), {values.value(0)});
        form.reopen();
    };
    buttonField(form.pnlQuery, QStringLiteral("beProjectType"), QStringLiteral("项目类别"), pick);
    static_cast<QHBoxLayout *>(form.pnlQuery->layout())->addStretch();
    buttonField(form.pnlLeftQry, QStringLiteral("beProjectTypeChoose"), QStringLiteral("项目类别"), pick);
}

}  // namespace

// Picks the controls by the descriptor's kind. Other kinds get none. The form's query panels and
// their layouts must exist before this runs.
void AddDictionarySearchControls(TFrmPublicEdit &form)
{
    switch (form.dictionary().descriptor().kind) {
    case DictionaryKind::LittleKind:
        littleKinds(form);
        break;
    case DictionaryKind::Specials:
        species(form);
        break;
    case DictionaryKind::ProducePlace:
        places(form);
        break;
    case DictionaryKind::CheckProject:
        checkItems(form);
        break;
    default:
        break;
    }
}
