#pragma once
// "保存对照": asks under what a channel's control curve is stored, a date ("按日期保存", today at first) or a name
// ("按名称保存", one of the names already used or a new one). The name box takes only what fits the curve's remark.
#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

class TFrmSaveContrast : public QDialog
{
    Q_OBJECT
public:
    // Modal; true on "保存(&S)" with the choice, the name and the date.
    static bool ShowSaveContrast(int channel, bool &byDate, QString &name, QDate &date, QWidget *owner = nullptr);

    explicit TFrmSaveContrast(int channel, QWidget *parent = nullptr);

    bool ByDate() const;
    QString Name() const;
    QDate Date() const;

    QRadioButton *rbByDate = nullptr;
    QRadioButton *rbByName = nullptr;
    QDateEdit *dtpDate = nullptr;
    QComboBox *cmbName = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void updateEnabled();
};
