#pragma once
// The about box: product name, version and the maker's line.
#include <QDialog>

class QLabel;
class QPushButton;

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *lblSoftName = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCorp = nullptr;
    QLabel *lblClient = nullptr;
    QPushButton *btnOK = nullptr;

    static QString MakerLine();

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the about box modally (centred on the main window) and frees it.
void ShowAbout(QWidget *mainWindow = nullptr);
