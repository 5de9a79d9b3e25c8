/*
 * Backs the curve browser with two TDataSets, one of stored controls and one of sample standards,
 * plus the Channels callbacks that reach the channel windows. Open must run before the Current*,
 * Drawn*, Read and DeleteCurrent calls, since these read the current rows of those sets. The page
 * set by SetPage decides three things: the factor a control is loaded and drawn with, whether a
 * standard is drawn, and which list DeleteCurrent works on. Boxes become channel numbers through
 * BoxChannel, using the driver type and the visible page fixed at construction.
 */
#include "pesticide/ContrastBrowser.h"

#include "foundation/settings/MyApp.h"
#include "instruments/DATACheckerTypes.h"
#include "pesticide/ContrastLibrary.h"

#include <QRegularExpression>

namespace {
const QString SameSample = QStringLiteral("通道已经调0调100，并且所测样品与对照样本相同！");
}

ContrastBrowser::ContrastBrowser(int driverType, int visiblePage, Channels channels)
    : driverType_(driverType)
    , visiblePage_(std::max(0, visiblePage))
    , channels_(std::move(channels))
{
    controls_.setTable(QStringLiteral("T_CONTRASTNOSTD"));
    // The key column comes after the four labelled columns, so it can be read as a field without
    // being one of the shown columns. The checker's name is looked up by a subquery on USERID.
    controls_.setSelectList(QStringLiteral(
        "CHECKTIME, INDICATOR, REMARK, "
        "(SELECT UserName FROM T_USERINFO WHERE T_USERINFO.UserID = T_CONTRASTNOSTD.USERID) AS CHECKER, "
        "CONTRASTNOSTDID"));
    controls_.setFieldLabel(QStringLiteral("CHECKTIME"), QStringLiteral("日期"));
    controls_.setFieldLabel(QStringLiteral("INDICATOR"), QStringLiteral("通道"));
    controls_.setFieldLabel(QStringLiteral("REMARK"), QStringLiteral("对照样本说明"));
    controls_.setFieldLabel(QStringLiteral("CHECKER"), QStringLiteral("检测员"));

    standards_.setTable(QStringLiteral("T_CONTRASTSTANDARD"));
    // CONTRASTSTANDARDID and REVISEFACTOR follow the seven labelled columns, so they stay out of
    // the shown ones.
    standards_.setSelectList(QStringLiteral("Specials, Region, Season, MEIYUAN, TEMPERATURE, ANTITHESESTIME, CHECKTIME, "
                                            "CONTRASTSTANDARDID, REVISEFACTOR"));
    const char *labels[][2] = {{"Specials", "品种"},   {"Region", "地域"},         {"Season", "时季"},
                               {"MEIYUAN", "酶源"},    {"TEMPERATURE", "温度"},    {"ANTITHESESTIME", "时长"},
                               {"CHECKTIME", "日期"}};
    for (const auto &l : labels)
        standards_.setFieldLabel(QLatin1String(l[0]), QString::fromUtf8(l[1]));
}

bool ContrastBrowser::IsThirtyTwoChannel(int driverType)
{
    return driverType == int(TDriverType::KRVZ517H) || driverType == int(TDriverType::XMLA);
}

int ContrastBrowser::CurveChannel(const QString &indicator)
{
    // Accepts one to three digits after a C of either case, with blanks around them. " c7 " gives
    // 7, while "C1234" and "CH1" give 0.
    static const QRegularExpression form(QStringLiteral("^\\s*[Cc](\\d{1,3})\\s*$"));
    const auto match = form.match(indicator);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

int ContrastBrowser::BoxChannel(int driverType, int visiblePage, int box)
{
    // On the 32-channel testers, page 2 box 3 gives 8*2+3 = 19. On the others the page is ignored
    // and box 3 is channel 3.
    return IsThirtyTwoChannel(driverType) ? Boxes * std::max(0, visiblePage) + box : box;
}

bool ContrastBrowser::BoxEnabled(int box) const
{
    if (box < 1 || box > Boxes)
        return false;
    // On the 32-channel testers every box in 1..8 is enabled without asking whether its window is
    // open. On the others a missing isOpen callback disables every box.
    if (IsThirtyTwoChannel(driverType_))
        return true;
    return channels_.isOpen && channels_.isOpen(box);
}

int ContrastBrowser::InitialBox(int place, int activeChannel) const
{
    if (IsThirtyTwoChannel(driverType_))
        return place >= 1 && place <= Boxes ? place : 0;
    return BoxEnabled(activeChannel) ? activeChannel : 0;
}

bool ContrastBrowser::Open()
{
    // The factors are recomputed first so that the REVISEFACTOR column read below is current. Both
    // lists are opened even when the first one fails.
    ContrastLibrary::RecomputeReviseFactors();
    const bool controls = controls_.open(QStringLiteral("ORDER BY CHECKTIME DESC, CONTRASTNOSTDID DESC LIMIT 10"));
    const bool standards = standards_.open(QStringLiteral("WHERE SAMPLETYPE = 0 ORDER BY CONTRASTSTANDARDID DESC"));
    return controls && standards;
}

QString ContrastBrowser::CurrentControl() const
{
    return controls_.currentRow() < 0 ? QString() : controls_.fieldText(QStringLiteral("CONTRASTNOSTDID"));
}

QString ContrastBrowser::CurrentStandard() const
{
    return standards_.currentRow() < 0 ? QString() : standards_.fieldText(QStringLiteral("CONTRASTSTANDARDID"));
}

double ContrastBrowser::CurrentFactor() const
{
    if (page_ != StandardPage || standards_.currentRow() < 0)
        return 1;
    return ContrastLibrary::EffectiveFactor(standards_.fieldValue(QStringLiteral("REVISEFACTOR")).toDouble());
}

QVector<QPointF> ContrastBrowser::DrawnControl() const
{
    const QString id = CurrentControl();
    if (id.isEmpty())
        return {};
    // A control whose points cannot be read draws as an empty curve instead of failing.
    return ContrastLibrary::ReadPoints(id, false, CurrentFactor()).value_or(QVector<QPointF>());
}

QVector<QPointF> ContrastBrowser::DrawnStandard() const
{
    const QString id = CurrentStandard();
    if (page_ != StandardPage || id.isEmpty())
        return {};
    return ContrastLibrary::ReadPoints(id, true, 1).value_or(QVector<QPointF>());
}

bool ContrastBrowser::Read(const QList<int> &tickedBoxes)
{
    const QString id = CurrentControl();
    if (id.isEmpty())
        return false;
    if (tickedBoxes.isEmpty()) {
        MyApp::ShowInfo(QStringLiteral("请选择要读取对照的检测仪通道！"));
        return false;
    }
    // One ticked box whose channel is running refuses the whole read, before anything is loaded.
    for (int box : tickedBoxes)
        if (channels_.isRunning && channels_.isRunning(BoxChannel(box))) {
            MyApp::ShowError(QStringLiteral("选取的 通道%1 正在检测不能读取对照！").arg(box));
            return false;
        }
    // Several boxes always ask for confirmation. A single box asks only on the local page when the
    // curve's channel differs from the box's channel, so a control whose INDICATOR has no channel
    // (0) always asks there.
    if (tickedBoxes.size() > 1) {
        if (!MyApp::Confirm(QStringLiteral("您正在同时装载多个通道的对照数据，请确认要装载的\n") + SameSample))
            return false;
    } else if (page_ == LocalPage
               && CurveChannel(controls_.fieldText(QStringLiteral("INDICATOR"))) != BoxChannel(tickedBoxes.first())) {
        if (!MyApp::Confirm(QStringLiteral("您正在装载非本通道的采集的对照数据，请确认要装载的\n") + SameSample))
            return false;
    }
    // The factor is read once, so every ticked channel loads with the same value.
    const double rf = CurrentFactor();
    for (int box : tickedBoxes) {
        const int channel = BoxChannel(box);
        // A window is skipped only when isOpen exists and reports it closed. The result is still
        // true after a skip.
        if (channels_.load && (!channels_.isOpen || channels_.isOpen(channel)))
            channels_.load(channel, id, rf);
    }
    return true;
}

bool ContrastBrowser::DeleteCurrent()
{
    // On the standard page without standard editing rights, the current control is deleted instead
    // of the standard.
    const bool standard = page_ == StandardPage && ContrastLibrary::CanEditStandards();
    const QString id = standard ? CurrentStandard() : CurrentControl();
    const QString question = standard ? QStringLiteral("你真的要删除这个标准对照纪录么？ 这不能恢复！")
                                      : QStringLiteral("你真的要删除这个对照纪录么？ 这不能恢复！");
    if (id.isEmpty() || !MyApp::Confirm(question))
        return false;
    if (!(standard ? ContrastLibrary::DeleteStandard(id) : ContrastLibrary::DeleteControl(id)))
        return false;
    (standard ? standards_ : controls_).refresh();
    return true;
}
