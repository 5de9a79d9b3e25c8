#pragma once
// The window of the server's short messages (T_Messages): one instance owned by the application, made on first
// need and from then on only hidden and shown again. It slides onto the screen when shown; a double-click opens
// the message's web page, whose address the file service gives, in the browser.
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QSqlQueryModel;
class QStatusBar;
class QTableView;

class TFrmVeltroMessages : public QWidget
{
    Q_OBJECT
public:
    // Fills and shows the window: the status reads "新收到" + newCount + "条短消息/共有" + rows + "条短消息"; an
    // empty table with no new message shows "没有短消息！" instead. A table that cannot be read is logged under
    // "DatabaseError" and nothing is shown.
    static void ShowMessagesForm(int newCount);
    static TFrmVeltroMessages *Instance();

    QTableView *cxGrid1 = nullptr;
    QSqlQueryModel *dstMessages = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *statusPanel = nullptr;
    QPropertyAnimation *slideIn = nullptr;

    // The double-click on the grid: the current message's page.
    void cxGrid1DblClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFrmVeltroMessages();
    ~TFrmVeltroMessages() override;
    bool reopen();
};
