/*
 * Holds the rules and form state of one pesticide check result. CheckResultRules turns rate texts
 * into verdicts, whole rates and estimated concentrations, lays out the window per provider and
 * channel, positions cascaded windows and hands out sample numbers. TCheckResultEntry fills its
 * lists and remembered defaults in Create and loads a stored result in LoadForEdit. Save validates
 * the text values, converts them into a ResultRecord and stores it with its new dictionary entries
 * under one savepoint, then remembers the entries for the next form. Create should run before
 * LoadForEdit, because the units and company types it reads decide what LoadForEdit keeps and how
 * unit IDs turn into names.
 */
#include "pesticide/CheckResultEntry.h"

#include "pesticide/CheckResultUpload.h"
#include "pesticide/PesticideSettings.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/dictionaries/DictionaryEntries.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"
#include "instruments/CheckResultProc.h"
#include "instruments/ProviderTypes.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace {

// The settings section in which a successful save leaves the form values for the next entry.
// RememberValues writes it and Create reads it back through remembered.
const QString AutoFill = QStringLiteral("AutoFillResultText");

QString remembered(const char *name)
{
    // A key that is absent reads as an empty string, which leaves that field blank.
    return MyReg::ReadString(AutoFill, QLatin1String(name), false, QString());
}

QString today()
{
    // Create uses this date for the test, delivery and production dates. It comes from Clock::now,
    // in DateText's date format.
    return DateText::FormatDate(Clock::now().date());
}

// Rows of a statement on the main connection; an empty list (logged) when it fails.
QList<QStringList> rows(const QString &sql, const QVariantList &params, int columns)
{
    QList<QStringList> out;
    QSqlQuery q;
    if (!dmPublic || !dmPublic->OpenQuery(q, sql, true, params))
        return out;
    while (q.next()) {
        QStringList row;
        // Every column is read as text, so a NULL value becomes an empty string. columns must not
        // exceed the number of columns in the select list.
        for (int i = 0; i < columns; ++i)
            row << q.value(i).toString();
        out << row;
    }
    return out;
}

QString dateOf(const QDateTime &moment)
{
    return moment.isValid() ? DateText::FormatDate(moment.date()) : QString();
}

// A number row: blank is 0, anything else must be a number (the save stops with the conversion message).
double numberOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    if (const auto d = NumberText::toDouble(text))
        return *d;
    // The AppError thrown here reaches Save, which shows its message and stops before any database
    // work.
    throw AppError::InvalidNumber(text);
}

// Dates follow the same rule as numbers. Blank text gives an invalid QDateTime, and trimmed text
// that DateText cannot parse throws InvalidDateTime.
QDateTime dateTimeOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (const auto d = DateText::Parse(text.trimmed()))
        return *d;
    throw AppError::InvalidDateTime(text);
}

// An exact, case-sensitive comparison with each listed code; an empty list gives false.
bool inList(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

}  // namespace

// ---- rules

double CheckResultRules::ReadPassRateThreshold()
{
    return PesticideSettings::ReadPassRateThreshold();
}

QString CheckResultRules::RateText(double rate)
{
    // Two decimals: 45.678 gives 45.68. LoadForEdit shows stored rates this way.
    return NumberText::fixed(rate, 2);
}

int CheckResultRules::Verdict(const QString &rateText, const QString &thresholdText)
{
    // Both texts are rounded to two decimals before comparing, and text that is no number counts
    // as 0. Example: rate 49.996 rounds to 50.00 and reaches a threshold of 50, giving 1; 49.994
    // gives 0. ValidateInput treats verdict 1 as failing.
    const double rate = NumberText::rounded(NumberText::toDoubleOr(rateText, 0), 2);
    const double threshold = NumberText::rounded(NumberText::toDoubleOr(thresholdText, 0), 2);
    return rate >= threshold ? 1 : 0;
}

int CheckResultRules::WholeRate(const QString &rateText)
{
    // Rounds to a whole percent: 79.6 gives 80, and text that is no number gives 0.
    return int(std::llround(NumberText::rounded(NumberText::toDoubleOr(rateText, 0), 0)));
}

QString CheckResultRules::Concentration(double density, double measureRate, double measureTemperature,
                                        const QString &rateText)
{
    const int r = WholeRate(rateText);
    // Only whole rates from 20 to 80, with a nonzero density and measure rate, give a number.
    // Anything else shows the dashed placeholder.
    if (density == 0 || measureRate == 0 || r < 20 || r > 80)
        return QStringLiteral("-------(ppm)");
    // Example: r 50, measure rate 2, density 1 and temperature 24 give 25 − 14 * 50 / 350 * 20 /
    // 35 = 25 − 1.142857 = 23.85714(ppm). At temperature 10 the correction is 0 and the result is
    // 25.00000(ppm).
    double c = r / measureRate * density - (measureTemperature - 10) * r / 350.0 * (70 - r) / 35.0;
    // A correction larger than the base estimate is clamped, so the result is never negative.
    if (c < 0)
        c = 0;
    return NumberText::fixed(c, 5) + QStringLiteral("(ppm)");
}

QString CheckResultRules::ConcentrationFor(const QString &pesticideName, const QString &rateText)
{
    // If no pesticide is chosen, or T_PesticideMeasure does not know it, the text is empty, so the
    // estimate field is blank rather than dashed.
    if (pesticideName.isEmpty())
        return {};
    const auto found = rows(QStringLiteral("select Density, MeasureRate, MeasureTemperature from T_PesticideMeasure "
                                           "where PesticideName = ?"),
                            {pesticideName}, 3);
    if (found.isEmpty())
        return {};
    // If several rows share the name, the first one returned is used.
    const QStringList &row = found.first();
    return Concentration(NumberText::toDoubleOr(row[0], 0), NumberText::toDoubleOr(row[1], 0),
                         NumberText::toDoubleOr(row[2], 0), rateText);
}

CheckResultRules::ProviderLayout CheckResultRules::LayoutFor(const QString &providerName, const QString &channelText)
{
    ProviderLayout layout;
    // Only OTHERS lets the operator type a rate, only QCARD lets the operator set the verdict, and
    // only TAVONT or TAVO shows the measurement row.
    layout.rateEditable = providerName == QLatin1String("OTHERS");
    layout.verdictEditable = providerName == QLatin1String("QCARD");
    const bool tavont = inList(providerName, {"TAVONT", "TAVO"});
    layout.measureVisible = tavont;
    const QString display = ProviderTypes::DisplayName(providerName);
    // Caption examples: QCARD gives its display name plus 检测结果. A code whose display name differs
    // from the code (case ignored) gives the display name plus 检测仪检测结果. An empty code, or one
    // displayed as itself, gives the generic caption.
    if (providerName == QLatin1String("QCARD"))
        layout.caption = display + QStringLiteral("检测结果");
    else if (tavont)
        layout.caption = QStringLiteral("NORVEX第%1通道检测结果").arg(channelText);
    else if (!providerName.isEmpty() && display.compare(providerName, Qt::CaseInsensitive) != 0)
        layout.caption = display + QStringLiteral("检测仪检测结果");
    else
        layout.caption = QStringLiteral("农药残留检测结果");
    // These multi-channel codes get a label unless the channel text is 0. Example: RUIXIN on
    // channel 3 gets 第3通道, and its caption ends in （第3通道）. TAVONT's caption already contains that
    // label, so it is not appended a second time.
    if (inList(providerName, {"TAVONT", "TAVO", "RUIXIN", "SPR88", "SPR88C", "MK3", "YXXPR8T", "XMLA"}) &&
        channelText != QLatin1String("0"))
        layout.channelLabel = QStringLiteral("第%1通道").arg(channelText);
    // The windows of one round's channels open together: each title names its channel.
    if (!layout.channelLabel.isEmpty() && !layout.caption.contains(layout.channelLabel))
        layout.caption += QStringLiteral("（%1）").arg(layout.channelLabel);
    return layout;
}

QRect CheckResultRules::CascadeFrame(const QRect &area, const QSize &frame, int index, int titleHeight)
{
    // Windows cascade in groups of eight. Within a group each window steps down and across from
    // the previous one, and each later group starts one title height further right.
    constexpr int PerCascade = 8;
    constexpr int MaxStepAcross = 160;
    constexpr int MinHeight = 400;
    // The height is the frame's own, reduced so that seven more title steps still fit in the area,
    // but never below 400, or below the frame's height when that is smaller. Example: area
    // 1000x700, frame 800x600, title 30: 700 − 210 = 490, which lies between 400 and 600, so the
    // height is 490.
    const int height = std::min(frame.height(), std::max(std::min(frame.height(), MinHeight),
                                                         area.height() - (PerCascade - 1) * titleHeight));
    const int stepDown = std::clamp((area.height() - height) / (PerCascade - 1), 0, titleHeight);
    const int stepAcross =
        std::clamp((area.width() - frame.width()) / (PerCascade - 1), std::min(titleHeight, MaxStepAcross),
                   MaxStepAcross);
    // Continuing the example: stepDown = min(30, 210 / 7) = 30 and stepAcross = clamp(200 / 7 =
    // 28, 30, 160) = 30. Index 9 then has k 1 and lands at (60, 30) in a 0,0 area, inside the
    // limits of 200 and 210.
    const int k = index % PerCascade;
    QPoint p(area.left() + k * stepAcross + index / PerCascade * titleHeight, area.top() + k * stepDown);
    // A window never leaves the area where the area can hold it.
    p.setX(std::max(area.left(), std::min(p.x(), area.right() + 1 - frame.width())));
    p.setY(std::max(area.top(), std::min(p.y(), area.bottom() + 1 - height)));
    return QRect(p, QSize(frame.width(), height));
}

QString CheckResultRules::NextSampleNumber(int digits)
{
    // The serial is the stored last serial plus one. It is written back so the next call continues
    // from it, and a stored value that is no number restarts the count at 1. Example: stored 0041
    // with 4 digits gives 0042 after the current yyMM. A serial longer than digits is padded to
    // nothing and kept whole.
    const qint64 serial = dmPublic ? NumberText::toInteger(dmPublic->SampleSerial).value_or(0) + 1 : 1;
    const QString text = QStringLiteral("%1").arg(serial, digits, 10, QLatin1Char('0'));
    if (dmPublic)
        dmPublic->SampleSerial = text;
    return Clock::now().toString(QStringLiteral("yyMM")) + text;
}

// ---- entry

QStringList TCheckResultEntry::CheckModes()
{
    return {QStringLiteral("例行监测"), QStringLiteral("执法抽检"), QStringLiteral("监督抽查"), QStringLiteral("专项抽检")};
}

void TCheckResultEntry::Create()
{
    // Each list is cleared before it is refilled, so calling Create again does not duplicate
    // entries.
    units.clear();
    // Standard units come first, and the first unit becomes the default for both the base unit and
    // the disposal unit.
    for (const QStringList &row : rows(QStringLiteral("select UseUnitName, UseUnitID from T_UseUnit "
                                                      "where UseUnitTypeID=1 order by IsStdUnit desc"),
                                       {}, 2))
        units << qMakePair(row[0], row[1].toInt());
    disposeResults.clear();
    for (const QStringList &row : rows(QStringLiteral("select DisposeResultName from T_DisposeResult"), {}, 1))
        disposeResults << row[0];
    companyTypes.clear();
    for (const QStringList &row :
         rows(QStringLiteral("SELECT ICTNames FROM T_InspectedCompanyType WHERE ISLOCK=0 OR ISLOCK IS NULL"), {}, 1))
        companyTypes << row[0];
    values.baseUnit = values.dealUnit = units.isEmpty() ? QString() : units.first().first;
    values.dealResult = disposeResults.value(0);

    values.checker = dmPublic ? dmPublic->Scalar(QStringLiteral("select username from t_userinfo where usercode = ?"),
                                                 {MyApp::UserCode()})
                              : QString();
    values.userID = MyApp::UserID();
    // A session with no user ID also drops the checker's name, so ValidateInput asks for a
    // checker.
    if (values.userID.isEmpty())
        values.checker.clear();

    // The remembered species and place count only while their dictionary still knows them.
    values.specials = remembered("Specials");
    values.specialsID = dmPublic ? dmPublic->Scalar(QStringLiteral("select SpecialsID from T_Specials where Specials = ?"),
                                                    {values.specials})
                                 : QString();
    if (values.specialsID.isEmpty())
        values.specials.clear();
    values.habitat = remembered("Habitat");
    values.habitatID = dmPublic ? dmPublic->Scalar(QStringLiteral("select ProducePlaceID from T_ProducePlace where "
                                                                  "ProducePlace = ?"),
                                                   {values.habitat})
                                : QString();
    if (values.habitatID.isEmpty())
        values.habitat.clear();
    values.companyType = remembered("InspectedCompanyType");
    values.company = remembered("InspectedCompany");
    values.producer = remembered("Producer");
    values.barCode = remembered("BarCode");
    values.checkUnit = remembered("CheckUnit");
    values.measureName = remembered("ResultMERMeasure");

    // A new entry is dated today for test, delivery and production and takes the next sample
    // number, which advances the stored serial.
    values.testDate = values.sjDate = values.produceDate = today();
    values.testTime = Clock::now().toString(QStringLiteral("hh:mm:ss"));
    values.sampleNo = CheckResultRules::NextSampleNumber(4);
}

void TCheckResultEntry::SetProviderKind(int kind)
{
    // Keeps the kind, its code and the quick-card flag in step. For QCARD the verdict drives the
    // rate.
    ProviderKind = kind;
    ProviderName = ProviderTypes::CodeForKind(kind);
    IsQuickCard = ProviderName == QLatin1String("QCARD");
}

CheckResultRules::ProviderLayout TCheckResultEntry::ApplyProviderLayout(const QString &providerName)
{
    // Unlike SetProviderKind this leaves ProviderKind unchanged, so BuildRecord still stores the
    // code of the kind while the layout follows the given name.
    ProviderName = providerName;
    IsQuickCard = providerName == QLatin1String("QCARD");
    return CheckResultRules::LayoutFor(providerName, ChannelText);
}

bool TCheckResultEntry::LoadForEdit(int vresultId)
{
    ResultRecord r;
    TCheckResultProc proc;
    // If the ID is still -1 after loading, the edit ends with false before any form value changes.
    proc.LoadResult(vresultId, r);
    if (r.VResultID == -1)
        return false;
    CheckResultValues &v = values;
    v.specials = r.Specials;
    v.specialsID = r.SpecialsID;
    v.habitat = r.ProducePlace;
    v.habitatID = r.ProducePlaceID;
    // An invalid stored test time keeps Create's date of today and its current time.
    if (r.TimeDo.isValid()) {
        v.testDate = DateText::FormatDate(r.TimeDo.date());
        v.testTime = r.TimeDo.time().toString(QStringLiteral("hh:mm:ss"));
    }
    v.company = r.Company;
    // A company type that is not in the list Create read keeps the value Create set.
    if (companyTypes.contains(r.ICTNames.str()))
        v.companyType = r.ICTNames;
    v.producer = r.Producer;
    if (r.ProduceDate.isValid())
        v.produceDate = dateOf(r.ProduceDate);
    v.barCode = r.BarCode;
    v.checkUnit = r.CheckUnit;
    v.rate = CheckResultRules::RateText(r.Rate);
    if (r.SongJianDate.isValid())
        v.sjDate = dateOf(r.SongJianDate);
    v.baseNum = NumberText::general(r.SongJianBaseNum);
    // Unit IDs are turned back into names through Create's list; an ID not in the list gives an
    // empty name.
    v.baseUnit = unitName(r.UseUnitID);
    v.memo = r.Descript;
    v.sampleNo = r.SampleNo;
    v.userID = r.UserID;
    v.checker = dmPublic->Scalar(QStringLiteral("select UserName from T_UserInfo where UserID = ?"), {r.UserID.str()});
    v.guid = r.VResultGUID;
    v.dealResult = r.DealWithResult;
    v.dealAmount = NumberText::general(r.DealWithAmount);
    v.dealUnit = unitName(r.DealWithUnitID);
    v.companyNo = r.InspectedCompanyNo;
    v.companyAddr = r.InspectedAddr;
    v.farmer = r.Farmer;
    v.checkMode = r.CheckMode;
    v.recheckNo = r.RecheckNo;
    // An empty stored channel counts as channel 1.
    ChannelText = r.Channel.isEmpty() ? QStringLiteral("1") : r.Channel.str();
    // Only the name is set here. IsQuickCard changes only when SetProviderKind or
    // ApplyProviderLayout runs.
    ProviderName = r.ProviderType;
    return true;
}

void TCheckResultEntry::RateChanged()
{
    // For a quick card the verdict decides the rate (see VerdictChanged), so a rate change leaves
    // the verdict as it is.
    if (IsQuickCard)
        return;
    values.verdict = CheckResultRules::Verdict(values.rate, values.threshold);
    ShowPesticideConcentration();
}

void TCheckResultEntry::VerdictChanged(int verdict)
{
    // Any nonzero verdict becomes 1. For a quick card the rate then follows as 0.00 or 100.00.
    values.verdict = verdict == 0 ? 0 : 1;
    if (IsQuickCard)
        values.rate = values.verdict == 0 ? QStringLiteral("0.00") : QStringLiteral("100.00");
    ShowPesticideConcentration();
}

void TCheckResultEntry::ShowPesticideConcentration()
{
    // Recomputed on every rate or verdict change from the chosen measurement name and the current
    // rate text.
    values.estimate = CheckResultRules::ConcentrationFor(values.measureName, values.rate);
}

bool TCheckResultEntry::ValidateInput()
{
    // focusRow_ names the row to focus after a failed check. It is cleared first, so a check that
    // passes names none.
    focusRow_.clear();
    const CheckResultValues &v = values;
    // The checks run in row order and stop at the first failure, so the operator sees a single
    // message.
    if (v.specialsID.trimmed().isEmpty()) {
        MyApp::ShowInfo(QStringLiteral("请选择检测样品的品种！"));
        focusRow_ = QStringLiteral("cxVGResultSpecials");
        return false;
    }
    if (v.habitatID.trimmed().isEmpty()) {
        MyApp::ShowInfo(QStringLiteral("请选择检测样品的产地！"));
        focusRow_ = QStringLiteral("cxVGResultHabitat");
        return false;
    }
    if (v.company.trimmed().isEmpty()) {
        MyApp::ShowWarning(QStringLiteral("请先填写被检测单位"));
        focusRow_ = QStringLiteral("cxVGResultInspectedCompany");
        return false;
    }
    if (v.userID.trimmed().isEmpty()) {
        MyApp::ShowInfo(QStringLiteral("请设定检测员！"));
        focusRow_ = QStringLiteral("cxVGResultChecker");
        return false;
    }
    // A failing verdict (1) needs a disposal result, and the disposal 销售 is refused.
    if (v.verdict == 1) {
        if (v.dealResult.trimmed().isEmpty()) {
            MyApp::ShowInfo(QStringLiteral("检测结果不合格，请填写处理结果！"));
            focusRow_ = QStringLiteral("cxVGResultDealResult");
            return false;
        }
        if (v.dealResult.trimmed() == QStringLiteral("销售")) {
            MyApp::ShowInfo(QStringLiteral("检测结果不合格，不能销售！请重新填写处理结果"));
            focusRow_ = QStringLiteral("cxVGResultDealResult");
            return false;
        }
    }
    return true;
}

ResultRecord TCheckResultEntry::BuildRecord() const
{
    const CheckResultValues &v = values;
    ResultRecord r;
    r.SpecialsID = v.specialsID;
    r.Specials = v.specials;
    r.ProducePlaceID = v.habitatID;
    r.ProducePlace = v.habitat;
    // An automatic save stores the configured automatic user instead of the checker shown in the
    // form.
    r.UserID = AutoSavedMode ? AutoSavedUserID : v.userID;
    r.CheckUnit = v.checkUnit;
    // numberOf and dateTimeOf can throw AppError here. Save catches it, so callers must be ready
    // for the throw.
    r.Rate = numberOf(v.rate);
    // Date and time are joined with a space and parsed as one moment. Both blank gives " ", which
    // trims to empty and yields an invalid moment.
    r.TimeDo = dateTimeOf(v.testDate + QLatin1Char(' ') + v.testTime);
    r.Producer = v.producer;
    r.ProduceDate = dateTimeOf(v.produceDate);
    r.BarCode = v.barCode;
    r.ICTNames = v.companyType;
    r.Company = v.company;
    r.SampleNo = v.sampleNo;
    r.ProviderType = ProviderTypes::CodeForKind(ProviderKind);
    r.Channel = ChannelText;
    r.VResultID = VResultID;
    r.SongJianDate = dateTimeOf(v.sjDate);
    r.SongJianBaseNum = numberOf(v.baseNum);
    // A unit name that is not in the list is stored with ID 0.
    r.UseUnitID = unitId(v.baseUnit);
    r.UseUnitName = v.baseUnit;
    r.Descript = v.memo;
    r.VResultGUID = v.guid;
    r.DealWithResult = v.dealResult;
    r.DealWithAmount = numberOf(v.dealAmount);
    r.DealWithUnitID = unitId(v.dealUnit);
    r.DealWithUnitName = v.dealUnit;
    r.InspectedCompanyNo = v.companyNo;
    r.InspectedAddr = v.companyAddr;
    r.Farmer = v.farmer;
    r.CheckMode = v.checkMode;
    // A blank recheck number leaves the record's own value in place.
    if (!v.recheckNo.trimmed().isEmpty())
        r.RecheckNo = v.recheckNo;
    return r;
}

TCheckResultEntry::SaveOutcome TCheckResultEntry::Save()
{
    // Validation runs first, so input messages appear before any conversion or database work.
    if (!ValidateInput())
        return SaveOutcome::Failed;
    ResultRecord record;
    try {
        record = BuildRecord();
    } catch (const AppError &e) {
        MyApp::ShowError(e.message());
        return SaveOutcome::Failed;
    }
    {
        // The row and the dictionary entries it brings are stored together or not at all.
        Savepoint work(dmPublic->Database(), QStringLiteral("checkresult"));
        // If the savepoint cannot open, the error is logged and shown, and nothing has been
        // written.
        if (!work.isActive()) {
            Mylog::WriteQuietly(work.errorText(), QStringLiteral("ExecSQLError"));
            MyApp::ShowError(work.errorText());
            return SaveOutcome::Failed;
        }
        TCheckResultProc proc;
        // An edit updates the loaded row; otherwise a new row is inserted. A failure returns here,
        // before the commit.
        const bool stored = IsEdit ? proc.UpdateResult(record) : proc.InsertResult(record);
        if (!stored)
            return SaveOutcome::Failed;
        QString error;
        // Company, producer and check unit names that their dictionaries lack are added under the
        // same savepoint as the row.
        if (!AddMissingDictionaryEntries({record.Company.str(), record.Producer.str(), record.CheckUnit.str()},
                                         &error)) {
            MyApp::ShowError(error);
            return SaveOutcome::Failed;
        }
        if (!work.commit()) {
            Mylog::WriteQuietly(work.errorText(), QStringLiteral("ExecSQLError"));
            MyApp::ShowError(work.errorText());
            return SaveOutcome::Failed;
        }
    }
    SavedVResultID = record.VResultID;
    // After the commit, so that the upload worker's own connection sees the row.
    if (MyApp::AutoUpload())
        CheckResultUpload::AutoUpload(record.VResultGUID);
    // After a save only quick-card and OTHERS entries keep the save button enabled.
    SaveEnabled = IsQuickCard || ProviderName == QLatin1String("OTHERS");
    MyApp::ShowInfo(QStringLiteral("检测数据保存成功！"));
    RememberValues();
    MayClose = true;
    const bool saveAndClose =
        MyReg::ReadString(QStringLiteral("SystemOptions"), QStringLiteral("SaveAndClose"), false, QStringLiteral("N"))
            .compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    // The form closes when SaveAndClose is Y (in any case), when editing, or in automatic mode.
    // Otherwise it stays open for the next sample.
    if (saveAndClose || IsEdit || AutoSavedMode)
        return SaveOutcome::SavedClose;
    // The saved facts are kept for BuildPrintRequest. A new GUID and the next sample number then
    // prepare the following entry.
    savedCertificate_ = certificateFacts(record);
    values.guid = MyApp::NewGuidString();
    values.sampleNo = CheckResultRules::NextSampleNumber(4);
    // The next number as FixedText<20> cuts it, matching what a record built from the untouched
    // form would carry.
    nextSampleNo_ = FixedText<20>::cut(values.sampleNo);
    return SaveOutcome::SavedStayOpen;
}

void TCheckResultEntry::RememberValues() const
{
    const CheckResultValues &v = values;
    QList<IniFile::Entry> entries;
    // Entries are collected here and written by a single call at the end.
    auto write = [&entries](const char *name, const QString &value) {
        entries.append({AutoFill, QLatin1String(name), value});
    };
    write("Specials", v.specials.trimmed());
    write("Habitat", v.habitat.trimmed());
    write("InspectedCompany", v.company.trimmed());
    write("InspectedCompanytype", v.companyType.trimmed());
    write("Producer", v.producer.trimmed());
    write("BarCode", v.barCode.trimmed());
    write("CheckUnit", v.checkUnit.trimmed());
    // The measurement name is written untrimmed, unlike every other entry.
    write("ResultMERMeasure", v.measureName);
    // One rewrite of the settings file (each is synced to the disk), after the commit that added the rows they name.
    MyReg::WriteIniStrings(MyReg::SysSetupFile(), entries);
}

ResultCertificate::Facts TCheckResultEntry::certificateFacts(const ResultRecord &record) const
{
    return ResultCertificate::FromRecord(record, values.checker, IsQuickCard);
}

TCheckResultEntry::PrintRequest TCheckResultEntry::BuildPrintRequest() const
{
    // The facts are built from the current values, so a number or date that cannot be converted
    // throws from BuildRecord.
    ResultCertificate::Facts facts = certificateFacts(BuildRecord());
    // After a save that kept the form open, the form already shows the next sample number. If
    // every other fact equals the saved ones, the saved certificate, with its own sample number,
    // is printed instead. Example: saved N, form now N's successor and nothing else changed: N's
    // certificate is reprinted.
    if (savedCertificate_ && facts.sampleNo == nextSampleNo_) {
        ResultCertificate::Facts unchanged = facts;
        unchanged.sampleNo = savedCertificate_->sampleNo;
        if (unchanged == *savedCertificate_)
            facts = *savedCertificate_;
    }
    return ResultCertificate::ForOne(facts, CheckResultRules::ReadPassRateThreshold());
}

void TCheckResultEntry::PrintResult() const
{
    ResultCertificate::Print(BuildPrintRequest());
}

int TCheckResultEntry::unitId(const QString &name) const
{
    // A linear search: the first unit with that name wins, and an unknown name gives 0.
    for (const auto &unit : units)
        if (unit.first == name)
            return unit.second;
    return 0;
}

QString TCheckResultEntry::unitName(int id) const
{
    // The first unit with that ID, or an empty name when no unit has it.
    for (const auto &unit : units)
        if (unit.second == id)
            return unit.first;
    return {};
}
