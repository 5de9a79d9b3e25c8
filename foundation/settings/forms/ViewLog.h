#pragma once
// The log viewer: the newest records of the system log (up to 1000), newest first.
#include <QDialog>

class QTreeWidget;

class TfrmViewLog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmViewLog(QWidget *parent = nullptr);
    // Reads the log again into the list.
    void LoadLog();
    QTreeWidget *lv1() const { return lv1_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitColumns();

    QTreeWidget *lv1_;
};

// Creates the viewer (centred on the main window), shows it modally and frees it afterwards.
void ShowViewLog(QWidget *mainWindow = nullptr);
// The viewer while ShowViewLog runs (nullptr otherwise), for tests that drive the modal window.
TfrmViewLog *frmViewLog();
