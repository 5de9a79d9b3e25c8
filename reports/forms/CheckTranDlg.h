#pragma once
// The task dialog "检测任务通知单" of the report library: the task dates and a memo of one entrustment, stored when
// the user asks for the task notice, which then follows.
#include <QDialog>
#include <QString>

class DateBox;
class QPlainTextEdit;
class QPushButton;

class TfrmCheckTran : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCheckTran(const QString &checkProxyID, QWidget *owner = nullptr);

    DateBox *dateStart = nullptr, *dateOver = nullptr;
    QPlainTextEdit *memMemo = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BitBtn1Click();
    void limitMemo();

    QString checkProxyID_;
    bool loaded_ = false;
};

namespace reportslib {
// The dialog, then (after OK) the task notice of the entrustment.
void ShowRpCheckTran(const QString &checkProxyID);
}  // namespace reportslib
