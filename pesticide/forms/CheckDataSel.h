#pragma once
// The recheck picker "复检记录": earlier results of a period by verdict; the chosen row's key. It is worked as the
// dictionary pickers are: it opens in its search box (the species' pinyin initials or the sample number narrow
// the list), the count under the list tells the rows it shows, Return takes the highlighted row, Esc clears the
// search and then leaves; Return in the period or the verdict queries again.
#include <QDialog>
#include <QPointer>
#include <QStandardItemModel>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

class TfrmCheckDataSel : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCheckDataSel(QWidget *owner = nullptr);
    // True with the chosen row's VResultGUID in `guid`; placed under `anchor` when one is given.
    static bool ChooseRecheck(QWidget *owner, QString &guid, QWidget *anchor = nullptr);
    // Runs before the picker's modal loop (tests drive it through it).
    static std::function<void(TfrmCheckDataSel &)> beforeExec;

    void Query();
    // Closes with the highlighted row chosen (when the list shows one).
    void choose();
    QString chosenGuid() const { return chosen_; }
    // The rows the list shows.
    int rowCount() const;

    QDateEdit *dtFrom = nullptr, *dtTo = nullptr;
    QComboBox *cbVerdict = nullptr;
    QPushButton *btnQuery = nullptr, *btnChoose = nullptr, *btnCancel = nullptr;
    QLineEdit *cxEditPY = nullptr;
    QTableView *cxGrid = nullptr;
    QLabel *lblCount = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumns();
    void search(const QString &text);
    void updateCount();

    QStandardItemModel rows_;
    QSortFilterProxyModel *shown_ = nullptr;
    QPointer<QWidget> anchor_;
    QString chosen_;
    bool queried_ = false;
    bool placed_ = false;
};
