#pragma once
// A text with a button beside it: the query windows' dictionary filters, where the button opens the picker and
// the text may also be typed.
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

class TcxButtonEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TcxButtonEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    QLineEdit *edit = nullptr;
    QToolButton *button = nullptr;

signals:
    void buttonClicked();
};
