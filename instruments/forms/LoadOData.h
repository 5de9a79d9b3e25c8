#pragma once
// "其它设备数据导入": an export file of another pesticide tester (workbook or Access file) beside the station's
// recent results; the chosen rows are imported through OtherDevice::Importer. Rows imported since the window opened
// are painted in the import colour ([System] loadColor), failing rates in DisqColor.
#include "foundation/data/ExcelExchange.h"
#include "instruments/OtherDeviceImport.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>
#include <QVector>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

// The local results of the window: the columns it shows and the two paintings.
class LoadODataLocalModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row {
        int id = 0;
        QStringList cells;
        std::optional<double> rate;
    };
    static QStringList Headers();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Reads the rows of the statement; false (logged "ExecSQLError") when it fails.
    bool Load(const QString &where, const QVariantList &params);
    void SetPaint(int threshold, int lastId, const QColor &failing, const QColor &imported);

private:
    QVector<Row> rows_;
    int threshold_ = 50;
    int lastId_ = 0;
    QColor failing_;
    QColor imported_;
};

class TfrmLoadOData : public QDialog
{
    Q_OBJECT
public:
    // kind 0: workbook, 1: Access file. Throws AppError when the device has no field map, its Access table cannot
    // be read, or the threshold is no whole number.
    TfrmLoadOData(QWidget *owner, int kind, const QString &fileName, const QString &deviceName);
    // Shows the window modally and frees it; creation failures are passed on.
    static void ShowLoadODataForm(QObject *owner, int kind, const QString &fileName, const QString &deviceName);

    void btnLoadClick();
    void BitBtn1Click();
    void Label2Click();

    QTableView *dbgLoad = nullptr;
    QRadioButton *rdbLoadAll = nullptr;
    QRadioButton *rdbLoadChoice = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnClose = nullptr;
    QTableView *dbgLocal = nullptr;
    QDateEdit *dtpBegin = nullptr;
    QDateEdit *dtpEnd = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QLabel *Label2 = nullptr;
    LoadODataLocalModel *localModel() const { return local_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repaintLocal();
    void paintLabel();

    TMemDataSet file_;
    OtherDevice::FieldMap map_;
    QString code_;
    int loadColor_ = 0;
    int disqColor_ = 0;
    int threshold_ = 50;
    int lastId_ = 0;
    QStandardItemModel *fileModel_ = nullptr;
    LoadODataLocalModel *local_ = nullptr;
};
