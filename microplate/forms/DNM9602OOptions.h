#pragma once
// "酶联免疫法检测设置": the standards settings of the DNM-9602 window ([DNM9602] of SysSetup.ini, see
// microplate/DNM9602Plate.h), a modal dialog.
#include <QDialog>
#include <array>
#include <functional>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFrmDNM9602OOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDNM9602OOptions(QWidget *owner = nullptr);

    // Shows the settings; true when they were written with "确定(&O)".
    static bool ShowDNM9602OOptions(QWidget *owner);
    // Runs before a dialog made by the show routine enters its modal loop (tests drive the dialog through it).
    static std::function<void(TFrmDNM9602OOptions &)> beforeExec;

    void btnOKClick();

    QSpinBox *seBNum = nullptr;
    QLineEdit *edtB0 = nullptr;
    std::array<QDoubleSpinBox *, 7> edtB{};  // edtB1 .. edtB7
    QSpinBox *seF = nullptr;
    QSpinBox *seChannels = nullptr;  // "样品占通道数：", shown only
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
