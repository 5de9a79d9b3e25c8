/*
 * Declares every main-window command once as an ActionSpec and derives the menus and the toolbar
 * from that table. Each spec holds a name, a caption, a menu, hide flags, and optionally a
 * WindowRegistry kind with its arguments. buildTable runs once behind Table's function-local
 * static, and Find indexes the result by name on its first call. MenuLayout and ToolBarLayout list
 * action names in display order, with '-' markers between groups. ActionVisible and
 * MenuEntryVisible decide, for a MainMode (shown, market, admin), which entries appear. ActionText
 * appends the mnemonics that buildTable assigns to the System entries.
 */
#include "foundation/shell/MainActions.h"

#include "foundation/shell/WindowRegistry.h"

#include <QHash>

namespace {

namespace WK = WindowKind;

// Fills a spec from UTF-8 literals; by default it is visible in every mode (HideNever) and has an
// empty kind and arguments. Fields not set here keep their defaults (shortcut, menu caption,
// checkable state, mnemonic). The helpers below take and return copies, so they can be chained
// inside a `<<` list.
ActionSpec make(const char *name, const char *caption, MainMenu menu, unsigned hide = HideNever,
                const QString &kind = {}, const QVariantList &args = {})
{
    ActionSpec a;
    a.name = QString::fromUtf8(name);
    a.caption = QString::fromUtf8(caption);
    a.menu = menu;
    a.hide = hide;
    a.kind = kind;
    a.args = args;
    return a;
}

ActionSpec withShortcut(ActionSpec a, const char *shortcut)
{
    a.shortcut = QString::fromUtf8(shortcut);
    return a;
}

ActionSpec withMenuCaption(ActionSpec a, const char *menuCaption)
{
    a.menuCaption = QString::fromUtf8(menuCaption);
    return a;
}

ActionSpec checkable(ActionSpec a, bool checked)
{
    a.checkable = true;
    a.checked = checked;
    return a;
}

QVector<ActionSpec> buildTable()
{
    using M = MainMenu;
    // Every dictionary entry goes to the Base menu with WK::Dictionary and the form class as its
    // only argument; for example "TFrmProducerDicts" gives args {"TFrmProducerDicts"}.
    const auto dict = [](const char *name, const char *caption, const char *formClass, unsigned hide = HideNever) {
        return make(name, caption, M::Base, hide, WK::Dictionary, {QString::fromUtf8(formClass)});
    };
    // Entries are appended menu by menu. The same kind may recur with different arguments:
    // AutoSaveHistory takes {1} for actRP410 and {0} for actAutoSaveHistory. actUserInfo is stored
    // with the Base menu yet is also named in the System layout.
    QVector<ActionSpec> t;
    // 系统
    t << make("actCheckPesticide", "农药残留检测", M::System)
      << make("actMBYCheck", "酶免检测", M::System, HideNever, WK::MBYCheck)
      << make("actRP410", "RP-410检测", M::System, HideOnShow, WK::AutoSaveHistory, {1})
      << make("actOptizen2120", "美卡希斯Optizen2120检测", M::System, HideNever, WK::Optizen2120)
      << make("actSPRCheck", "安鑫宝SPR-88系列检测", M::System, HideNever, WK::SPR88Check)
      << make("actMK3Check", "96通道速测仪检测", M::System, HideNever, WK::MK3Check)
      << make("actDNM9602", "普朗DNM-9602酶标仪检测", M::System, HideDesign, WK::DNM9602Check)
      << make("actInputCheck", "农药残留检测手工录入", M::System, HideOnShow, WK::CheckResult, {1, false, 0, -1, 2, 0})
      << make("actQuickCard", "速测卡检测", M::System, HideNever, WK::CheckResult, {1, false, 0, -1, 1, 0})
      << make("actCheckMeat", "瘦肉精检测", M::System, HideDesign, WK::CheckMeatResult)
      << make("actCheckOthers", "其它速测法检测", M::System, HideNever, WK::CheckOthersResult)
      << make("actGCCheck", "定性定量检测", M::System, HideNever, WK::GCCheck)
      << make("actLoadPLEW48DData", "导入NV-多通道检测仪数据", M::System, HideOnShow, WK::LoadTMFileData)
      << make("actLoadQELDData", "导入NV-多功能检测仪数据", M::System, HideNever, WK::ReadQELDRecords)
      << make("ActPR202LoadFromDevice", "读取PR202仪器数据", M::System, HideNever, WK::ReadPR202Records)
      << make("ActGDYQ501MA2", "导入GDYQ-501MA2数据", M::System, HideNever, WK::ImportGDYQ501MA2)
      << make("actImportWQSR", "导入NCY-01数据", M::System, HideNever, WK::ImportWQSR)
      << make("actImportMecasys", "导入Mecasys数据", M::System, HideDesign)
      << make("actLoadGDYN308S", "导入GDYN-308S数据", M::System, HideNever, WK::LinkGDYN308S)
      << make("actTMYQ808G", "天迈808G多合一检测仪", M::System)
      << make("actLoadYXXPR8T", "导入永旭YXXPR-8T速测数据", M::System, HideNever, WK::ReadYXXPR8TRecords)
      << make("ActStatDaily", "检测日报", M::System, HideNever, WK::StatDaily)
      << make("actLED", "更新显示屏", M::System, HideDesign, WK::LEDExport)
      << make("actDatabaseCompress", "数据库压缩与修复", M::System, HideMarketOnShow, WK::DatabaseCompress)
      << make("actDatabaseBackUp", "数据库备份", M::System, HideMarketOnShow, WK::DatabaseBackUp)
      << make("actDatabaseRestore", "数据库恢复", M::System, HideMarketOnShow, WK::DatabaseRestore)
      << make("actSysCheckTask", "检测任务", M::System, HideNever, WK::CheckTask)
      << make("actUserInfo", "用户信息", M::Base, HideNonAdmin | HideMarketOnShow, WK::Dictionary,
              {QStringLiteral("TFrmUserInfoDicts")})
      << make("actMessages", "查看短消息", M::System, HideOnShow, WK::Messages, {0})
      << make("actDebugInfo", "系统日志/调试信息", M::System, HideNever, WK::ViewLog)
      << make("actModifyPassword", "修改密码", M::System, HideNever, WK::SetPassword)
      << make("actExit", "退出", M::System);
    // The keys of the 系统 menu's entries that a window may show, one each; the entries hidden in every mode have none.
    const QList<std::pair<const char *, char>> systemKeys = {
        {"actCheckPesticide", 'N'},   {"actMBYCheck", 'M'},        {"actOptizen2120", 'O'},
        {"actSPRCheck", 'S'},         {"actMK3Check", '9'},        {"actQuickCard", 'K'},
        {"actCheckOthers", 'Q'},      {"actGCCheck", 'D'},         {"actLoadQELDData", 'V'},
        {"ActPR202LoadFromDevice", 'P'}, {"ActGDYQ501MA2", '5'},   {"actImportWQSR", 'C'},
        {"actLoadGDYN308S", '3'},     {"actTMYQ808G", 'T'},        {"actLoadYXXPR8T", 'Y'},
        {"ActStatDaily", 'R'},        {"actDatabaseCompress", 'Z'}, {"actDatabaseBackUp", 'B'},
        {"actDatabaseRestore", 'H'},  {"actSysCheckTask", 'W'},    {"actDebugInfo", 'L'},
        {"actModifyPassword", 'G'},   {"actExit", 'X'}};
    // Each of the 23 keys is given to the entry of that name by scanning the whole table once at
    // build time. A name missing from the table is skipped silently. Each key later shows as
    // "(&K)" through ActionText.
    for (const auto &[name, key] : systemKeys)
        for (ActionSpec &a : t)
            if (a.name == QLatin1String(name))
                a.mnemonic = QLatin1Char(key);
    // 通道
    const char *channels[8][2] = {{"actFirst", "第一检测仪"},  {"actSecond", "第二检测仪"},
                                  {"actThird", "第三检测仪"},  {"actFourth", "第四检测仪"},
                                  {"actFifth", "第五检测仪"},  {"actSixth", "第六检测仪"},
                                  {"actSeventh", "第七检测仪"}, {"actEighth", "第八检测仪"}};
    // The eight channel actions are checkable, start unchecked, and get Ctrl+1 to Ctrl+8 from i +
    // 1. The shortcut is formatted as a QString and passed as UTF-8 bytes, because withShortcut
    // takes a C string.
    for (int i = 0; i < 8; ++i)
        t << checkable(withShortcut(make(channels[i][0], channels[i][1], M::Channel),
                                    QStringLiteral("Ctrl+%1").arg(i + 1).toUtf8().constData()),
                       false);
    // 统计汇总
    t << make("actCheckPesticideHistory", "农残检测数据查询统计", M::Stat)
      << make("actQueryCheckMeat", "瘦肉精检测数据查询", M::Stat, HideDesign, WK::QueryCheckOthers, {true})
      << make("actCheckOthersHistory", "其它速测法检测数据查询", M::Stat, HideNever, WK::QueryCheckOthers, {false})
      << make("actGCCCheckQuery", "定性定量检测查询", M::Stat, HideNever, WK::QueryGCCheck)
      << make("actQueryCheckProxy", "检验委托书查询", M::Stat, HideOnShow, WK::QueryCheckProxy)
      << make("actSampleReg", "样品登记表", M::Stat, HideOnShow, WK::SampleReg)
      << make("ActQueryStatDaily", "检测日报数据查询", M::Stat, HideNever, WK::QueryStatDaily)
      << make("actAllStat", "农残检测结果汇总报表", M::Stat, HideNever, WK::AllVreStat)
      << make("actRptCheck", "蔬菜农药残留检测结果汇总报表", M::Stat, HideNever, WK::RptCheckStat)
      << make("actDataNetSend", "农残检测数据上传", M::Stat, HideDesign)
      << make("ActUploadFile", "检测数据上传", M::Stat, HideDesign, WK::UploadFile)
      << make("actAutoSaveHistory", "自动保存的检测数据", M::Stat, HideNever, WK::AutoSaveHistory, {0});
    // 导入
    t << make("actImportQueryCheck", "从Excel导入到速测法检测数据", M::Import, HideDesign,
              WK::ImportCheckRecordsExcel, {QStringLiteral("1")})
      << make("actImportGCC", "从Excel导入到定性定量检测数据", M::Import, HideDesign, WK::ImportCheckRecordsExcel,
              {QStringLiteral("2")})
      << make("actLoad", "数据导入", M::None)
      << make("actJiDaImport", "吉大数据导入", M::None, HideNever, WK::ImportJiDaText);
    // 基础资料维护 (the whole menu is hidden in market mode)
    t << withMenuCaption(dict("actGreatKind", "食品大类", "TFrmGreatKindDicts"), "样品大类")
      << withMenuCaption(dict("actLittleKind", "食品小类", "TFrmLittleKindDicts"), "样品小类")
      << withMenuCaption(dict("actSpecials", "果蔬品种", "TFrmSpecialsDicts"), "样品品种")
      << dict("actCheckPjType", "检测项目类型", "TFrmCheckProjectKindDicts")
      << dict("actCheckProject", "检测项目", "TFrmCheckProjectDicts")
      << dict("actCheckModel", "检测模板", "TFrmCheckModelDict")
      << dict("ActPesticideMeasure", "农药标定", "TFrmPesticideMeasureDicts")
      << dict("actCheckUnit", "检测单位", "TFrmCheckUnitDicts", HideMarketOnShow)
      << dict("actInspectedCompany", "被检单位", "TFrmInspectedCompanyDicts")
      << dict("actProducer", "生产单位", "TFrmProducerDicts")
      << dict("actProducePlace", "生产地区", "TFrmProducePlaceDicts")
      << dict("actICNType", "被检单位类型", "TFrmInspectedCompanyTypeDicts");
    // These two are built with dict, so they keep the Dictionary kind and their form argument, but
    // they are then given no menu.
    ActionSpec corpType = dict("actCorpType", "单位性质", "TFrmCompanyKindDicts");
    corpType.menu = M::None;
    ActionSpec corpKind = dict("actCorpKind", "检测单位类型", "TFrmCompanyTypeDicts");
    corpKind.menu = M::None;
    t << corpType << corpKind << make("actSpecialKind", "果蔬类别", M::None);
    // 设置
    t << make("ActSetCheckPesticideOptions", "检测环境及标准设置", M::Options)
      << make("actSetDevice", "设备设置(&D)", M::Options)
      << withShortcut(make("actSetSystemOptions", "系统选项(&O)", M::Options, HideMarket, WK::SystemOptions), "F12")
      << make("actSetEquipmentNo", "设置设备号", M::Options);
    // 窗口
    t << make("WindowCascade1", "窗口层叠排列", M::Window)
      << make("WindowTileHorizontal1", "窗口水平排列", M::Window)
      << withShortcut(make("WindowTileVertical1", "窗口垂直排列", M::Window), "F5")
      << checkable(make("actDisplayToolbar", "工具条", M::Window), true)
      << withShortcut(make("actDisplayTimerPanel", "计时工具", M::Window, HideNever, WK::TimerPanel), "F4");
    // 帮助
    t << withShortcut(make("actSystemHelp", "系统帮助", M::Help), "F1")
      << make("actDownloadBase", "数据字典网上更新", M::Help)
      << make("actSampleLibDown", "标样库网上更新", M::Help, HideOnShow)
      << make("actUpdateCheckKind", "更新疫病与监测类型", M::Help, HideDesign)
      << make("actLiveUpdate", "在线升级", M::Help, HideOnShow)
      << make("actServerAddr", "访问检测点网站", M::Help)
      << make("ActUpdateUnitAndFarmer", "更新生产单位和农户", M::Help, HideDesign)
      << make("actUpdateUAndF", "更新被检单位和农户", M::Help, HideDesign)
      << make("actUpdatePP", "更新生产单位和产品包装", M::Help, HideDesign)
      << make("actVideo", "视频监控", M::Help, HideDesign)
      << checkable(make("actChinese", "中文", M::Help), true) << checkable(make("actWiyu", "维语", M::Help), false)
      << make("actURL", "访问我们的网站", M::Help) << make("actAbout", "关于本软件(&A)", M::Help, HideNever, WK::About);
    // Without a menu entry
    t << make("actYXXPRCheck", "永旭YXXPR-8T检测", M::None, HideNever, WK::YXXPR8TCheck)
      << make("actSysDUPLICATE", "检测平台副本", M::None, HideDesign);
    return t;
}

}  // namespace

namespace MainActions {

const QVector<ActionSpec> &Table()
{
    // Built on the first call; every later call returns the same vector, so the pointers Find
    // returns stay valid.
    static const QVector<ActionSpec> table = buildTable();
    return table;
}

const ActionSpec *Find(const QString &name)
{
    // The name-to-position index is built once from Table(). For a repeated name, QHash::insert
    // keeps the later position.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto &t = Table();
        for (int i = 0; i < t.size(); ++i)
            h.insert(t[i].name, i);
        return h;
    }();
    const auto it = index.constFind(name);
    // An unknown name gives nullptr, which the name overload of ActionVisible turns into false.
    return it == index.constEnd() ? nullptr : &Table()[*it];
}

QVector<MainMenu> Menus()
{
    using M = MainMenu;
    // The menu bar's order; MainMenu::None is left out because its actions belong to no menu.
    return {M::System, M::Channel, M::Stat, M::Import, M::Base, M::Options, M::Window, M::Help};
}

QString MenuName(MainMenu menu)
{
    // Object names of the menus; None gives an empty string after the switch.
    switch (menu) {
    case MainMenu::System: return QStringLiteral("mnuSystem");
    case MainMenu::Channel: return QStringLiteral("mnuChannel");
    case MainMenu::Stat: return QStringLiteral("mnuStat");
    case MainMenu::Import: return QStringLiteral("mnuImport");
    case MainMenu::Base: return QStringLiteral("mnuBase");
    case MainMenu::Options: return QStringLiteral("mnuOptions");
    case MainMenu::Window: return QStringLiteral("mnuWindow");
    case MainMenu::Help: return QStringLiteral("mnuHelp");
    case MainMenu::None: break;
    }
    return {};
}

QString ActionText(const ActionSpec &spec)
{
    // A null mnemonic leaves the caption unchanged; otherwise 'N' on "农药残留检测" gives "农药残留检测(&N)".
    // Captions that already contain '&', such as "设备设置(&D)", get no key in buildTable and keep
    // their own.
    return spec.mnemonic.isNull() ? spec.caption : spec.caption + QStringLiteral("(&") + spec.mnemonic + u')';
}

QString MenuCaption(MainMenu menu)
{
    // Menu bar captions with their own accelerators; None gives an empty string.
    switch (menu) {
    case MainMenu::System: return QStringLiteral("系统(&S)");
    case MainMenu::Channel: return QStringLiteral("通道(&C)");
    case MainMenu::Stat: return QStringLiteral("统计汇总(&T)");
    case MainMenu::Import: return QStringLiteral("导入(&I)");
    case MainMenu::Base: return QStringLiteral("基础资料维护(&B)");
    case MainMenu::Options: return QStringLiteral("设置(&O)");
    case MainMenu::Window: return QStringLiteral("窗口(&W)");
    case MainMenu::Help: return QStringLiteral("帮助(&H)");
    case MainMenu::None: break;
    }
    return {};
}

QStringList MenuLayout(MainMenu menu)
{
    // Entries are action names in display order, plus markers that MenuEntryVisible reads by name.
    // '-' sits between groups. '-db' stands before the three database entries and hides under the
    // same condition as they do. "mnuLanguage" and "mnuTest" are not in the table.
    switch (menu) {
    case MainMenu::System:
        return {"actCheckPesticide", "actMBYCheck", "actRP410", "actOptizen2120", "actSPRCheck", "actMK3Check",
                "actDNM9602", "actInputCheck", "actQuickCard", "actCheckMeat", "actCheckOthers", "actGCCheck", "-",
                "actLoadPLEW48DData", "actLoadQELDData", "ActPR202LoadFromDevice", "ActGDYQ501MA2",
                "actImportWQSR", "actImportMecasys", "actLoadGDYN308S", "actTMYQ808G", "actLoadYXXPR8T", "-",
                "ActStatDaily", "actLED", "-db", "actDatabaseCompress", "actDatabaseBackUp", "actDatabaseRestore",
                "-", "actSysCheckTask", "actUserInfo", "actMessages", "actDebugInfo", "actModifyPassword", "-",
                "actExit"};
    case MainMenu::Channel:
        return {"actFirst", "actSecond", "actThird", "actFourth", "actFifth", "actSixth", "actSeventh", "actEighth"};
    case MainMenu::Stat:
        return {"actCheckPesticideHistory", "actQueryCheckMeat", "actCheckOthersHistory", "actGCCCheckQuery",
                "actQueryCheckProxy", "actSampleReg", "-", "ActQueryStatDaily", "-", "actAllStat", "actRptCheck",
                "actDataNetSend", "ActUploadFile", "-", "actAutoSaveHistory"};
    case MainMenu::Import:
        // The Import layout ends on '-'. actLoad and actJiDaImport are in the table with M::None,
        // so they do not appear here.
        return {"actImportQueryCheck", "actImportGCC", "-"};
    case MainMenu::Base:
        return {"actGreatKind", "actLittleKind", "actSpecials", "-", "actCheckPjType", "actCheckProject",
                "actCheckModel", "-", "ActPesticideMeasure", "-", "actCheckUnit", "actInspectedCompany",
                "actProducer", "-", "actProducePlace", "actICNType", "-", "actUserInfo"};
    case MainMenu::Options:
        return {"ActSetCheckPesticideOptions", "actSetDevice", "-", "actSetSystemOptions", "-", "actSetEquipmentNo"};
    case MainMenu::Window:
        return {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "-", "actDisplayToolbar", "-",
                "actDisplayTimerPanel"};
    case MainMenu::Help:
        return {"actSystemHelp", "-", "actDownloadBase", "actSampleLibDown", "actUpdateCheckKind", "actLiveUpdate",
                "-", "actServerAddr", "ActUpdateUnitAndFarmer", "actUpdateUAndF", "actUpdatePP", "actVideo", "-",
                "mnuLanguage", "actURL", "actAbout", "mnuTest"};
    case MainMenu::None: break;
    }
    return {};
}

QStringList HelpLanguageActions()
{
    // Per buildTable, actChinese starts checked and actWiyu unchecked.
    return {"actChinese", "actWiyu"};
}

QString HelpTestEntry()
{
    // MenuEntryVisible hides this entry in every mode.
    return QStringLiteral("mnuTest");
}

QStringList ToolBarLayout()
{
    // The same name can appear here and in a menu layout, as actCheckPesticide does.
    return {"actCheckPesticide", "actInputCheck", "actQuickCard", "actCheckOthers", "actGCCheck", "-",
            "actLoadYXXPR8T", "ActPR202LoadFromDevice", "ActGDYQ501MA2", "-", "ActStatDaily", "-",
            "actDatabaseCompress", "actDatabaseBackUp", "actDatabaseRestore", "-", "actCheckPesticideHistory",
            "actCheckOthersHistory", "actGCCCheckQuery", "-", "ActQueryStatDaily", "-", "actAllStat", "-",
            "actDataNetSend", "ActUploadFile", "-", "ActSetCheckPesticideOptions", "actSetDevice",
            "actSetSystemOptions"};
}

bool ActionVisible(const ActionSpec &spec, const MainMode &mode)
{
    // The flags are tested in turn, and any one that applies hides the action. HideDesign hides
    // always, HideOnShow when shown, HideMarket in market mode, HideMarketOnShow only when both
    // are set, and HideNonAdmin for a non-administrator. For example, actUserInfo (HideNonAdmin |
    // HideMarketOnShow) shows for an administrator unless market and shown are both set.
    if (spec.hide & HideDesign)
        return false;
    if ((spec.hide & HideOnShow) && mode.shown)
        return false;
    if ((spec.hide & HideMarket) && mode.market)
        return false;
    if ((spec.hide & HideMarketOnShow) && mode.market && mode.shown)
        return false;
    if ((spec.hide & HideNonAdmin) && !mode.admin)
        return false;
    return true;
}

bool ActionVisible(const QString &name, const MainMode &mode)
{
    const ActionSpec *spec = Find(name);
    return spec && ActionVisible(*spec, mode);
}

bool MenuEntryVisible(MainMenu menu, const QString &entry, const MainMode &mode)
{
    // '-db' must be tested before the general '-' rule. It hides when both market and shown are
    // set, the same condition as the HideMarketOnShow flag of the database actions after it.
    if (entry == QLatin1String("-db"))
        return !(mode.market && mode.shown);
    if (entry.startsWith(QLatin1Char('-')))
        return true;
    // Neither marker is in the table, so without these checks ActionVisible would hide both. Here
    // mnuLanguage hides only when shown, and mnuTest always.
    if (entry == QLatin1String("mnuLanguage"))
        return !mode.shown;
    if (entry == HelpTestEntry())
        return false;
    // actUserInfo never shows under System, whatever its flags; it can appear only in the Base
    // menu.
    if (menu == MainMenu::System && entry == QLatin1String("actUserInfo"))
        return false;
    // actModifyPassword carries HideNever in the table, so market mode hides it only through this
    // check.
    if (entry == QLatin1String("actModifyPassword") && mode.market)
        return false;
    return ActionVisible(entry, mode);
}

bool MenuVisible(MainMenu menu, const MainMode &mode)
{
    // Only the Base menu depends on the mode: in market mode it is dropped as a whole, whatever
    // its entries' flags.
    return !(menu == MainMenu::Base && mode.market);
}

bool IsAdministrator(const QString &userCode, const QString &isAdmin)
{
    // A user is an administrator with the code "admin" in any case (so "Admin" counts) or with an
    // IsAdmin value of exactly "1"; "01" or "true" do not count.
    return userCode.toLower() == QLatin1String("admin") || isAdmin == QLatin1String("1");
}

}  // namespace MainActions
