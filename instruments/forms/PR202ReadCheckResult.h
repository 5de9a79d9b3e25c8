#pragma once
// "读取食品安全检测仪数据": asks whether to read every stored result of a tester or those since a date. It opens on
// today with "读取" (since the date) checked; its OK button is "读取".
#include <QDate>
#include <QDialog>
#include <optional>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TfrmPR202ReadCheckResult : public QDialog
{
    Q_OBJECT
public:
    struct Answer {
        bool readAll;
        QDate sinceDate;
    };
    // Modal; the answer on "读取", nothing on "取消". owner: the main window.
    static std::optional<Answer> ShowPR202ReadCheckResultForm(QObject *owner);

    explicit TfrmPR202ReadCheckResult(QWidget *parent = nullptr);

    QRadioButton *rbSince = nullptr;
    QDateEdit *dtpSince = nullptr;
    QLabel *lblSince = nullptr;
    QRadioButton *rbAll = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
