#pragma once
// "今日显示数据": today's results laid out as the LED board shows them, on the board's template; "确 定" writes the
// board file for the board's display program. The dialog is modal and lives only while it is shown.
#include "exchange/LedBoard.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableWidget;

class TfrmLED : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLED(QWidget *owner = nullptr);
    ~TfrmLED() override;

    // Builds the board anew, shows it modally and frees it when it has closed.
    static void ShowLEDExportForm(QWidget *owner);
    // Tests drive the dialog from here, before it blocks.
    static std::function<void(TfrmLED &)> beforeExec;

    // "确 定": writes the board file; on success "更新成功" and the dialog closes, else it stays open.
    void Button1Click();

    const LedBoard::Board &board() const { return board_; }
    QTableWidget *EasyGrid1 = nullptr;
    QPushButton *Button1 = nullptr;

private:
    void showBoard();

    LedBoard::Board board_;
};
