#pragma once
// "临时检测数据": the SF-510's finished results, kept in memory until each is saved through the other-method entry
// (reached through the window registry, prefilled with the row) or deleted. An MDI child that lives from the first
// result until it is closed; its rows go with it.
#include "foundation/query/forms/QueryForm.h"
#include "instruments/TesterRecordLists.h"

class TFrmTempCheckData : public TFrmQueryForm
{
    Q_OBJECT
public:
    explicit TFrmTempCheckData(QWidget *owner = nullptr);
    ~TFrmTempCheckData() override;

    // Creates the window when none is open, appends the result and shows the window.
    static TFrmTempCheckData *AppendTempCheckData(QObject *owner, const QString &sampleName, const QString &checkTime,
                                                  const QString &sampleNo, const QString &checkProject,
                                                  const QString &checkValue, const QString &checkValueUnit,
                                                  const QString &standardValue, const QString &checkVerdict);
    static TFrmTempCheckData *Instance();

    TempCheckData cdsTemp;

protected:
    void tbDeleteClick() override;
    void tbSavetoClick() override;
    void GridDoubleClick() override { tbSavetoClick(); }
};
