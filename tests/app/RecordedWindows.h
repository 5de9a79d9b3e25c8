#pragma once
// The program's own plate-reader and SPR-88 windows, made as the program makes them (each marks itself open under its
// kind), recording in a log what the main window hands them through the interfaces of their kind instead of doing
// the work, which their own tests check: "mk3 plate 0.25 96", "mby success". The SPR-88 window keeps its own
// acknowledgement handling (its Timer1 stops).
#include "microplate/forms/DNM9602Check.h"
#include "microplate/forms/MBYCheck.h"
#include "microplate/forms/MK3Check.h"
#include "pesticide/forms/SPR88Check.h"

#include <QStringList>
#include <QVector>

namespace RecordedWindows {
inline QString plateLine(const QString &window, const QVector<double> &values, int count)
{
    return QStringLiteral("%1 plate %2 %3").arg(window).arg(values.value(0)).arg(count);
}
}  // namespace RecordedWindows

class RecordedMK3Window : public TfrmMK3Check
{
public:
    explicit RecordedMK3Window(QStringList *log) : log_(log) {}
    void ReceivePlateData(const QVector<double> &values, int count) override
    {
        *log_ << RecordedWindows::plateLine(QStringLiteral("mk3"), values, count);
    }
    void HandleCommandSuccess() override { *log_ << QStringLiteral("mk3 success"); }
    void HandleDataError() override { *log_ << QStringLiteral("mk3 error"); }
    void HandleNoData() override { *log_ << QStringLiteral("mk3 nodata"); }

private:
    QStringList *log_;
};

class RecordedMBYWindow : public TfrmMBYCheck
{
public:
    explicit RecordedMBYWindow(QStringList *log) : log_(log) {}
    void ReceivePlateData(const QVector<double> &values, int count) override
    {
        *log_ << RecordedWindows::plateLine(QStringLiteral("mby"), values, count);
        plates << values;
    }
    void HandleCommandSuccess() override { *log_ << QStringLiteral("mby success"); }
    void HandleReadError(const QString &text) override { *log_ << QStringLiteral("mby error ") + text; }

    QList<QVector<double>> plates;

private:
    QStringList *log_;
};

class RecordedDNM9602Window : public TFrmDNM9602Check
{
public:
    explicit RecordedDNM9602Window(QStringList *log) : log_(log) {}
    void ReceivePlateData(const QVector<double> &values, int count) override
    {
        *log_ << RecordedWindows::plateLine(QStringLiteral("dnm"), values, count);
    }

private:
    QStringList *log_;
};

class RecordedSPR88Window : public TfrmSPR88Check
{
public:
    explicit RecordedSPR88Window(QStringList *log) : log_(log) {}
    void ReceiveSPR88CData(const QVector<double> &checkData) override
    {
        *log_ << QStringLiteral("spr88 values %1").arg(checkData.size());
    }
    void ReceiveSPR88Data(const QStringList &checkData, int checkDataLength) override
    {
        *log_ << QStringLiteral("spr88 lines %1 %2").arg(checkData.join(QLatin1Char(','))).arg(checkDataLength);
    }

private:
    QStringList *log_;
};
