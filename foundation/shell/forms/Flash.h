#pragma once
// The splash window shown while the program starts: the product picture and the version, and what the start is
// waiting for when another program holds the database.
#include <QWidget>

class QFrame;
class QLabel;

class TFrmFlash : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmFlash(QWidget *parent = nullptr);
    // Shows the window centred on the screen and paints it once, before the start-up goes on.
    void ShowAndPaint();

    QLabel *imgPlumera;
    QLabel *imgNORVEXSTD;
    QLabel *Label1;
    QFrame *pnlHide;
    // Shown while the start waits for another program to let go of the database.
    QLabel *lblWaiting;

    // Shows `text` at once (the start is waiting inside a statement, with no event loop running); empty hides it.
    void ShowWaiting(const QString &text);

    // The picture drawn for the splash (no picture files needed).
    static QPixmap DrawPicture(const QSize &size, const QString &title);
};
