#pragma once
// "农残检测结果数据传输": chooses a period of pesticide results, stamps them, writes their upload package and hands
// the package and the condition of the rows it carried back to the main window's pesticide upload.
#include <QDialog>
#include <QVariantList>
#include <functional>

class OptionalDateEdit;
class QCheckBox;
class QPushButton;
class QRadioButton;

class TfrmDataNetSend : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDataNetSend(QWidget *owner = nullptr);

    // Runs before the dialog's modal loop (tests drive it through it).
    static std::function<void(TfrmDataNetSend &)> beforeExec;

    void btn_OKClick();

    QRadioButton *rdb_today = nullptr, *rdb_week = nullptr, *rdb_Month = nullptr, *rdb_time = nullptr;
    OptionalDateEdit *dxDE_Begin = nullptr, *dxDE_end = nullptr;
    QCheckBox *ckb_allrecord = nullptr;
    QPushButton *btn_OK = nullptr, *btn_Cancel = nullptr;

    // After OK: the package, and the condition (with its values) that selects exactly the rows it carried.
    QString FileName;
    QString WhereClause;
    QVariantList WhereValues;
};

// True when the user confirmed and the package has been written.
bool ShowDataNetSendDialog(QWidget *owner, QString &fileName, QString &whereClause, QVariantList &whereValues);
