#pragma once
// "导入Mecasys数据": the rows of a Mecasys sheet, imported as food-check records through Mecasys::Import.
#include "foundation/data/ExcelExchange.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTableView;

class TFrmImportMecasys : public QDialog
{
    Q_OBJECT
public:
    // Nothing when the file does not exist; "没有可供导入的数据！" for a sheet without rows; else the modal window.
    static void ShowImportMecasysForm(QObject *owner, const QString &fileName);
    TFrmImportMecasys(QWidget *parent, const TMemDataSet &sheet);
    void btnLoadClick();

    QTableView *dbgLoad = nullptr;
    QRadioButton *rdbLoadAll = nullptr;
    QRadioButton *rdbLoadChoice = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnClose = nullptr;

private:
    TMemDataSet sheet_;
};
