#pragma once
// The logic of the pesticide result entry (TFrmCheckResult): the form's state and the text of every row, the
// provider layout, the verdict against the pass threshold, the concentration estimate, the input check, the save
// through TCheckResultProc (one transaction together with the new dictionary entries) and the remembered values of
// the next result. The form only binds its rows to CheckResultValues and forwards its buttons.
#include "instruments/ResultRecord.h"
#include "pesticide/ResultCertificate.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace CheckResultRules {
// [CheckPesticideOptions] RateNow; 50 when it is not a number or lies outside 0..100.
double ReadPassRateThreshold();
// The two-decimal text the rate and threshold rows show.
QString RateText(double rate);
// 1 (fail) when the rate is at or above the threshold, both taken as numbers of two decimals; else 0.
int Verdict(const QString &rateText, const QString &thresholdText);
// The rate rounded to a whole number for the estimate (ties away from zero; empty or no number gives 0).
int WholeRate(const QString &rateText);
// The estimate from one calibration: "%.5f(ppm)" inside 20..80 with a usable calibration, else "-------(ppm)".
QString Concentration(double density, double measureRate, double measureTemperature, const QString &rateText);
// The estimate row for a reference pesticide: empty without a name or without a calibration of that name.
QString ConcentrationFor(const QString &pesticideName, const QString &rateText);

struct ProviderLayout {
    QString caption;        // the window caption
    QString channelLabel;   // lblChannel
    bool rateEditable = false;
    bool verdictEditable = false;
    bool measureVisible = false;
};
// The caption names the channel wherever the channel label is shown.
ProviderLayout LayoutFor(const QString &providerName, const QString &channelText);

// The frame of the result window `index` (from 0) of those open at once, for frames of `frame` size in `area` (the
// main window) under title bars of `titleHeight`: cascaded from the area's top left, room made for eight (one round
// of an eight-channel tester), a title bar down and up to 160 pixels across per window, so that each shows its
// whole title bar and its left edge beside the next. The height is cut as far as that needs, not below 400 pixels
// (a lower area takes smaller steps down). The ninth starts a cascade of its own a title bar to the right of the
// first. A window stays inside the area wherever the area can hold it.
QRect CascadeFrame(const QRect &area, const QSize &frame, int index, int titleHeight);

// "YYMM" of today and the data module's sample serial + 1, zero-padded to `digits`; the serial is stored back.
QString NextSampleNumber(int digits);
}  // namespace CheckResultRules

// The rows of the entry grid as texts (dates "yyyy-MM-dd", time "hh:mm:ss", numbers as typed).
struct CheckResultValues {
    QString rate, threshold;
    int verdict = 0;
    QString measureName, estimate;
    QString sampleNo;
    QString specials, specialsID;
    QString testDate, testTime;
    QString sjDate;
    QString baseNum, baseUnit;
    QString habitat, habitatID;
    QString producer, producerCode;
    QString produceDate;
    QString aprodTracId, receivingId;
    QString barCode, packCode;
    QString companyNo, company, companyAddr;
    QString farmer;
    QString companyType;
    QString dealResult;
    QString dealAmount, dealUnit;
    QString checkMode;
    QString checkUnit;
    QString checker, userID;
    QString recheckNo;
    QString memo;
    QString guid;
};

class TCheckResultEntry
{
public:
    // Form state.
    QString ChannelText = QStringLiteral("1");
    bool IsEdit = false;
    bool AutoSavedMode = false;
    int VResultID = -1;
    bool IsQuickCard = false;
    QString AutoSavedUserID;
    int ProviderKind = 0;
    QString ProviderName = QStringLiteral("TAVONT");
    bool MayClose = false;
    bool SaveEnabled = true;
    // The key of the row the last save stored (-1 before a save).
    int SavedVResultID = -1;

    CheckResultValues values;
    // The choice lists: unit names with their UseUnitID, handlings, company types.
    QList<QPair<QString, int>> units;
    QStringList disposeResults;
    QStringList companyTypes;
    static QStringList CheckModes();

    // What every show routine does first: the lists, the checker, the remembered values, today's dates and a new
    // sample number.
    void Create();
    void SetProviderKind(int kind);
    // The row rules of a provider (also stores it as the provider and whether it is a test card).
    CheckResultRules::ProviderLayout ApplyProviderLayout(const QString &providerName);
    // Edit: the stored row into the values; false when the row could not be read.
    bool LoadForEdit(int vresultId);

    // The rate changed: verdict and estimate follow (a test card's rate follows its verdict instead).
    void RateChanged();
    void VerdictChanged(int verdict);
    void ShowPesticideConcentration();

    // Shows the first failing check's message; focusRow() names the row of the value it asks for.
    bool ValidateInput();
    QString focusRow() const { return focusRow_; }
    // The record of the rows; AppError when a number row holds no number.
    ResultRecord BuildRecord() const;

    enum class SaveOutcome { Failed, SavedStayOpen, SavedClose };
    // The whole save: check, record, one transaction with the new dictionary entries, automatic upload, the
    // message, the remembered values; then either close or a new key and sample number for the next result.
    SaveOutcome Save();

    // [AutoFillResultText] for the next result.
    void RememberValues() const;

    // "打印(&P)": the certificate of the result the rows hold (AppError when a number or date row holds none).
    // Right after a save that left the window open for the next result, the rows differ from the saved result only
    // by the next sample number: until anything else changes, the print is the saved result's certificate.
    using PrintRequest = ResultCertificate::Request;
    PrintRequest BuildPrintRequest() const;
    void PrintResult() const;

    int unitId(const QString &name) const;
    QString unitName(int id) const;

private:
    ResultCertificate::Facts certificateFacts(const ResultRecord &record) const;

    QString focusRow_;
    // The certificate of the last save, and the sample number the rows then took for the next result.
    std::optional<ResultCertificate::Facts> savedCertificate_;
    QString nextSampleNo_;
};
