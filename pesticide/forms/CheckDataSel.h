#pragma once
// The recheck picker "复检记录": earlier results of a period by verdict; the chosen row's key.
#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableWidget;

class TfrmCheckDataSel : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCheckDataSel(QWidget *owner = nullptr);
    // True with the chosen row's VResultGUID in `guid`.
    static bool ChooseRecheck(QWidget *owner, QString &guid);
    // Runs before the picker's modal loop (tests drive it through it).
    static std::function<void(TfrmCheckDataSel &)> beforeExec;

    void Query();
    // Closes with the current row chosen (when there is one).
    void choose();
    QString chosenGuid() const { return chosen_; }
    int rowCount() const;

    QDateEdit *dtFrom = nullptr, *dtTo = nullptr;
    QComboBox *cbVerdict = nullptr;
    QPushButton *btnQuery = nullptr, *btnChoose = nullptr;
    QTableWidget *cxGrid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitColumns();

    QString chosen_;
    bool queried_ = false;
};
