#pragma once
// "农药标定": records a pesticide calibration (T_PesticideMeasure), from which the result entry estimates
// concentrations. Opened by a calibration run with its rate and no name (a new row), or with a name (its row).
// Concentration, temperature and humidity are remembered from one use to the next.
#include "pesticide/PesticideMeasureStore.h"

#include <QDialog>

class QPushButton;
class TcxEditorRow;
class TcxVerticalGrid;

class TFrmPesticideMeasure : public QDialog
{
    Q_OBJECT
public:
    // True when the calibration was stored through "保存(&S)"; false when the form could not read the table or was
    // left through "退出(&X)".
    static bool ShowPesticideMeasure(const QString &pesticideName, double rate, QWidget *owner = nullptr);
    static const QStringList &PesticideNames();

    TFrmPesticideMeasure(const QString &pesticideName, double rate, QWidget *parent = nullptr);
    // False when the table could not be read (the form is then not shown).
    bool Load();

    enum class StoreResult { Stored, Overwritten, Stopped };
    // The checks before a row is stored, then the store: an empty name stops; a name already calibrated is
    // overwritten after the operator confirms (the form then shows that row and stays open).
    StoreResult StoreRow();
    // "保存(&S)": true when the form may close.
    bool btnSaveClick();

    PesticideMeasureRow row() const;
    bool modified() const { return modified_; }

    TcxVerticalGrid *Grid = nullptr;
    TcxEditorRow *rowPesticideName = nullptr;
    TcxEditorRow *rowStdValue = nullptr;
    TcxEditorRow *rowDensity = nullptr;
    TcxEditorRow *rowMeasureRate = nullptr;
    TcxEditorRow *rowMeasureTemperature = nullptr;
    TcxEditorRow *rowMeasureHumidity = nullptr;
    TcxEditorRow *rowMeasureTime = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;

private:
    void show(const PesticideMeasureRow &row);
    QString name_;
    double rate_;
    int no_ = 0;
    bool modified_ = false;
};
