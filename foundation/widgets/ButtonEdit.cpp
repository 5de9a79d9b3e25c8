/*
 * Lays a line edit and a tool button side by side with no margins; focus goes to the text, and a
 * click on the button, which never takes focus, is passed on as buttonClicked.
 */
#include "foundation/widgets/ButtonEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TcxButtonEdit::TcxButtonEdit(QWidget *parent)
    : QWidget(parent)
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    edit = new QLineEdit(this);
    button = new QToolButton(this);
    button->setText(QStringLiteral("…"));
    button->setFocusPolicy(Qt::NoFocus);
    h->addWidget(edit, 1);
    h->addWidget(button);
    setFocusProxy(edit);
    connect(button, &QToolButton::clicked, this, &TcxButtonEdit::buttonClicked);
}

QString TcxButtonEdit::text() const
{
    return edit->text();
}

void TcxButtonEdit::setText(const QString &text)
{
    edit->setText(text);
}
