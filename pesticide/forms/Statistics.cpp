/*
 * A query-list window over the T_VRESULT pesticide results. Its filter panel of date edits,
 * dictionary pickers and combos becomes a QueryCondition that ADOQuery1 opens, and a style hook
 * colours each row by rate, sent state and instrument. Toolbar drop-downs route the delete and
 * save-to actions through historyGuarded, and the 统计分析 button goes through it as well, so an
 * AppError becomes a message and other standard exceptions a log line. Print-all and the file
 * exports run through RunTask on a worker. WindowRegistry keeps one window of this kind.
 * remembered_, the last condition that returned rows, feeds upload, statistics and the Excel and
 * Word exports.
 */
#include "pesticide/forms/Statistics.h"

#include "exchange/UploadPackage.h"
#include "foodcheck/TavExport.h"
#include "foodcheck/forms/QueryUploadRun.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/text/WinColor.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/ButtonEdit.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/shell/forms/MainWindowLink.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "pesticide/HistoryExports.h"
#include "pesticide/forms/Stat.h"
#include "foundation/data/ExcelExchange.h"
#include "foundation/data/SavedDocument.h"
#include "foundation/query/ListWordDocument.h"
#include "platform/DurableFile.h"
#include "platform/Presenter.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Both handlers are replaceable static function objects. The default print goes to
// ResultCertificate::Print, and tbPrintAllClick calls it from its worker.
std::function<void(const ResultHistory::PrintRequest &)> TFrmStatistics::printReport =
    [](const ResultHistory::PrintRequest &r) { ResultCertificate::Print(r); };

// No row count is passed, so TfrmStat counts the rows itself on its worker.
std::function<void(QWidget *, const QStringList &, double, const QueryCondition &)> TFrmStatistics::showStat =
    [](QWidget *owner, const QStringList &parameters, double threshold, const QueryCondition &rows) {
        TfrmStat dialog(owner, parameters, threshold, rows);
        dialog.exec();
    };

// Unsent rows are those with ISSEND null or 0; rows are keyed by VRESULTID and packaged by
// WritePesticidePackage.
UploadKind TFrmStatistics::HistoryUpload()
{
    UploadKind kind;
    kind.table = QStringLiteral("T_VRESULT");
    kind.keyColumn = QStringLiteral("VRESULTID");
    kind.callerName = QStringLiteral("FrmStatistics");
    kind.unsent.add(QStringLiteral("ISSEND is null or ISSEND = 0"));
    kind.writer = &WritePesticidePackage;
    kind.doneText = QStringLiteral("上传完毕！");
    kind.noRowsText = QStringLiteral("您还没有选定数据!");
    kind.noSecondStationText = QStringLiteral("第二服务器没有注册，不能上传数据！");
    return kind;
}

namespace {

const QString StatisticsKind = WindowKind::Statistics;

// A menu handler: no exception leaves it.
void historyGuarded(const QString &name, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const AppError &e) {
        MyApp::ShowError(e.message());
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), name);
    }
}

}  // namespace

TFrmStatistics::TFrmStatistics(QWidget *owner)
    : TFrmQueryForm(owner)
{
    setObjectName(QStringLiteral("FrmStatistics"));
    setWindowTitle(QStringLiteral("农残检测数据统计"));
    // threshold_ decides the failed colouring, printing and statistics; verdictThreshold_ decides
    // the text of the verdict column and is read again on each query.
    threshold_ = ResultHistory::ReadWindowThreshold();
    verdictThreshold_ = ResultHistory::ReadVerdictThreshold();
    // SendColor defaults to the text of InfoBackground and DisqColor to the text "255"; the second
    // argument of ReadNumber is given for text that does not read as a number.
    sendColor_ = WinColor::ReadNumber(MyReg::ReadString(QStringLiteral("System"), QStringLiteral("SendColor"), false,
                                                        QString::number(WinColor::InfoBackground)),
                                      WinColor::InfoBackground);
    disqColor_ = WinColor::ReadNumber(
        MyReg::ReadString(QStringLiteral("System"), QStringLiteral("DisqColor"), false, QStringLiteral("255")),
        WinColor::Red);
    // The order matters: buildPanel creates the colour labels that paintColors fills, and
    // setUpList uses the grid the base class built.
    buildPanel();
    buildToolBar();
    setUpList();
    paintColors();
    // The default range covers the 60 days up to today, taken from Clock::now.
    const QDateTime now = Clock::now();
    deBegin->setValue(now.date().addDays(-60));
    deEnd->setValue(now.date());
    // Registration lets Instance find this window; the destructor removes it again.
    WindowRegistry::instance().markOpen(StatisticsKind, this);
}

TFrmStatistics::~TFrmStatistics()
{
    WindowRegistry::instance().markClosed(StatisticsKind, this);
}

TFrmStatistics *TFrmStatistics::Instance()
{
    return qobject_cast<TFrmStatistics *>(WindowRegistry::instance().window(StatisticsKind));
}

TFrmStatistics *TFrmStatistics::ShowStatisticsWindow(QWidget *owner, int providerSelection, bool asMDIChild,
                                                     QWidget *parent)
{
    Q_UNUSED(owner)
    TFrmStatistics *w = Instance();
    // An open window is reused; only a new one may be embedded into a parent.
    const bool created = !w;
    if (!w)
        w = new TFrmStatistics;
    // Embedding happens only for a new window that is not an MDI child and has a parent. A
    // zero-margin layout is added to a parent that has none, and the query panel is hidden.
    if (created && !asMDIChild && parent) {
        w->setParent(parent, Qt::Widget);
        if (!parent->layout()) {
            auto *fill = new QVBoxLayout(parent);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        parent->layout()->addWidget(w);
        w->SetQueryPanelShown(false);
    }
    // Only the quick-card choice is applied; any other selection leaves the instrument combo as it
    // was.
    if (providerSelection == ResultHistory::QuickCardChoice)
        w->cmbProviderType->setCurrentIndex(ResultHistory::QuickCardChoice);
    // The query runs on every call, including when an existing window is brought back.
    w->RunQuery();
    if (asMDIChild || !parent)
        w->ShowMdiChild();
    else
        w->show();
    return w;
}

void TFrmStatistics::buildPanel()
{
    // Each combo is added to the query panel under its caption with the given starting item; index
    // 2 is 全部 for the three-item lists.
    auto combo = [this](const char *name, const QString &caption, const QStringList &items, int current) {
        auto *c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->setCurrentIndex(current);
        AddQueryControl(caption, c);
        return c;
    };
    // The hidden edits keep the dictionary IDs chosen through the pickers and are never laid out.
    auto hidden = [this](const char *name) {
        auto *e = new QLineEdit(pnlQuery);
        e->setObjectName(QLatin1String(name));
        e->hide();
        return e;
    };
    // Every picker's button goes to pick, which decides by the edit which dictionary to open.
    auto picker = [this](const char *name, const QString &caption) {
        auto *e = new TcxButtonEdit;
        e->setObjectName(QLatin1String(name));
        AddQueryControl(caption, e);
        connect(e, &TcxButtonEdit::buttonClicked, this, [this, e] { pick(e); });
        return e;
    };
    deBegin = new TcxDateEdit;
    deBegin->setObjectName(QStringLiteral("deBegin"));
    AddQueryControl(QStringLiteral("开始日期"), deBegin);
    deEnd = new TcxDateEdit;
    deEnd->setObjectName(QStringLiteral("deEnd"));
    AddQueryControl(QStringLiteral("结束日期"), deEnd);
    beSpecialKind = picker("beSpecialKind", QStringLiteral("果蔬类别"));
    txtSpecialKindID = hidden("txtSpecialKindID");
    beSpecials = picker("beSpecials", QStringLiteral("果蔬品种"));
    txtSpecialsID = hidden("txtSpecialsID");
    beCmType = picker("beCmType", QStringLiteral("单位类型"));
    beCompany = picker("beCompany", QStringLiteral("被检单位"));
    cmbRate = combo("cmbRate", QStringLiteral("抑制率"),
                    {QStringLiteral("合格"), QStringLiteral("不合格"), QStringLiteral("全部")}, 2);
    beCheckUnit = picker("beCheckUnit", QStringLiteral("检测单位"));
    beProducer = picker("beProducer", QStringLiteral("生产单位"));
    cmbRegion = picker("cmbRegion", QStringLiteral("产地"));
    cmbProducePlaceType = combo("cmbProducePlaceType", QStringLiteral("产地类型"),
                                {QStringLiteral("国内"), QStringLiteral("国外"), QStringLiteral("全部")}, 2);
    beChecker = picker("beChecker", QStringLiteral("检测员"));
    txtUserID = hidden("txtUserID");
    cmbIsSend = combo("cmbIsSend", QStringLiteral("已发送"),
                      {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("全部")}, 2);
    cmbProviderType = combo("cmbProviderType", QStringLiteral("检测仪器"), ResultHistory::ProviderChoices(), 5);
    // A typed text replaces what the picker chose.
    connect(beSpecialKind->edit, &QLineEdit::textEdited, txtSpecialKindID, &QLineEdit::clear);
    connect(beSpecials->edit, &QLineEdit::textEdited, txtSpecialsID, &QLineEdit::clear);
    connect(beChecker->edit, &QLineEdit::textEdited, txtUserID, &QLineEdit::clear);
    AddQuerySplitter();

    // The colour labels are inserted before the gauge in the status layout, and this form filters
    // their events to catch double-clicks.
    auto colorLabel = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, pnlStatus);
        l->setObjectName(QLatin1String(name));
        l->setAutoFillBackground(true);
        l->installEventFilter(this);
        if (auto *status = qobject_cast<QHBoxLayout *>(pnlStatus->layout()))
            status->insertWidget(status->indexOf(gauge), l);
        return l;
    };
    lblDisqColor = colorLabel("lblDisqColor", QStringLiteral("不合格"));
    lblSendColor = colorLabel("lblSendColor", QStringLiteral("已上传"));
}

void TFrmStatistics::buildToolBar()
{
    tbAdd->setToolTip(QStringLiteral("增加速测卡检测数据"));
    SetToolButtonVisible(tbImport, false);
    auto dropDown = [this](QToolButton *button, const char *name) {
        auto *m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        button->setMenu(m);
        button->setPopupMode(QToolButton::InstantPopup);
        return m;
    };
    auto item = [this](QMenu *menu, const char *name, const QString &text, void (TFrmStatistics::*handler)()) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, name, handler] {
            historyGuarded(QLatin1String(name), [this, handler] { (this->*handler)(); });
        });
        return a;
    };
    // The drop-down buttons only open their menus.
    disconnect(tbDelete, &QToolButton::clicked, nullptr, nullptr);
    // The delete button opens its menu at once instead of running the base class's delete.
    pmDelete = dropDown(tbDelete, "pmDelete");
    pmiDelete60 = item(pmDelete, "pmiDelete60", QStringLiteral("删除60天以前的检测数据"), &TFrmStatistics::DeleteOldResults);
    pmiDeleteCurrent = item(pmDelete, "pmiDeleteCurrent", QStringLiteral("删除当前数据"), &TFrmStatistics::DeleteCurrentRow);
    pmiDelete60QCard = item(pmDelete, "pmiDelete60QCard", QStringLiteral("删除60天以前的速测卡数据"),
                            &TFrmStatistics::DeleteOldQuickCards);
    AddSendMenu();

    tbStat = new QToolButton(this);
    tbStat->setObjectName(QStringLiteral("tbStat"));
    tbStat->setText(QStringLiteral("统计分析"));
    tbStat->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // tbStat goes just before the print button's action; if no action holds tbPrint, it is not
    // added to the toolbar.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == tbPrint) {
            ToolBar1->insertWidget(a, tbStat);
            break;
        }
    connect(tbStat, &QToolButton::clicked, this, [this] { historyGuarded(QStringLiteral("tbStat"), [this] { StatClick(); }); });
    tbPrint->setText(QStringLiteral("打印"));
    tbPrintAll->setText(QStringLiteral("打印所有"));
    SetToolButtonVisible(tbPrintAll, true);

    // Like delete, the save-to button only opens its menu.
    disconnect(tbSaveto, &QToolButton::clicked, nullptr, nullptr);
    pmSave = dropDown(tbSaveto, "pmSave");
    EXECL1 = item(pmSave, "EXECL1", QStringLiteral("转存为Excel表格"), &TFrmStatistics::ExcelClick);
    WORD1 = item(pmSave, "WORD1", QStringLiteral("转存为Word文档"), &TFrmStatistics::WordClick);
    TAV1 = item(pmSave, "TAV1", QStringLiteral("转存为TAV文件"), &TFrmStatistics::TavClick);
    TXT1 = item(pmSave, "TXT1", QStringLiteral("转存为TXT文本"), &TFrmStatistics::TextClick);
    // A right-click on the grid opens the same save-to menu at the clicked point.
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &at) { pmSave->popup(cxGrid1->viewport()->mapToGlobal(at)); });
    // The enabled state of 删除当前数据 is refreshed each time the delete menu opens.
    connect(pmDelete, &QMenu::aboutToShow, this, &TFrmStatistics::updateDeleteCurrent);
}

void TFrmStatistics::setUpList()
{
    const QList<QPair<QString, QString>> shown{
        {QStringLiteral("SampleNo"), QStringLiteral("样品编号")},    {QStringLiteral("Specials"), QStringLiteral("果蔬品种")},
        {QStringLiteral("specialskind"), QStringLiteral("果蔬类别")}, {QStringLiteral("RATE"), QStringLiteral("抑制率")},
        {QStringLiteral("calcCheckResult"), QStringLiteral("检测结果")}, {QStringLiteral("TIMEDO"), QStringLiteral("检测日期")},
        {QStringLiteral("ICTNames"), QStringLiteral("被检单位类型")}, {QStringLiteral("COMPANY"), QStringLiteral("被检单位")},
        {QStringLiteral("ProducePlace"), QStringLiteral("产地")},    {QStringLiteral("PRODUCER"), QStringLiteral("生产单位")},
        {QStringLiteral("CHECKUNIT"), QStringLiteral("检测单位")},   {QStringLiteral("PROVIDERTYPE"), QStringLiteral("仪器种类")},
        {QStringLiteral("UPLOADDATE"), QStringLiteral("发送日期")}};
    // The field list both sets the captions and fixes which columns are visible and in what order.
    QStringList fields;
    for (const auto &s : shown) {
        fields << s.first;
        ADOQuery1->setCaption(s.first, s.second);
    }
    ADOQuery1->setVisibleFields(fields);
    ADOQuery1->setOpeningRows(ResultHistory::OpeningRows);
    ADOQuery1->setUniqueOrder(true);
    // The verdict is computed per row from RATE and the verdictThreshold_ current at the time of
    // drawing.
    ADOQuery1->addCalculatedField(QStringLiteral("calcCheckResult"), [this](const QueryListModel &list, int row) {
        return QVariant(ResultHistory::VerdictText(list.value(row, QStringLiteral("RATE")).toDouble(), verdictThreshold_));
    });
    // The verdict follows the rate.
    ADOQuery1->setSortField(QStringLiteral("calcCheckResult"), QStringLiteral("RATE"));
    // ISSEND equal to 1 shows as 是; any other value, null included, shows as 否.
    ADOQuery1->setDisplayText(QStringLiteral("ISSEND"), [](const QVariant &v) {
        return v.toInt() == 1 ? QStringLiteral("是") : QStringLiteral("否");
    });
    ADOQuery1->setDisplayText(QStringLiteral("PROVIDERTYPE"),
                              [this](const QVariant &v) { return providerName(v.toString()); });
    ADOQuery1->setStyleHook([this](const QueryListModel &list, int row, const QString &field, int role) {
        return cellStyle(list, row, field, role);
    });
    // Rows read anew (a query, a sort, another count) are looked at anew.
    connect(ADOQuery1, &QAbstractItemModel::modelReset, this, [this] { lookedRow_ = -1; });
    // Moving the current row refreshes whether the current row may be deleted.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateDeleteCurrent(); });
}

const QString &TFrmStatistics::providerName(const QString &code) const
{
    // Display names are cached per instrument code in providerNames_, so ProviderDisplay runs once
    // for each code.
    auto it = providerNames_.constFind(code);
    if (it == providerNames_.constEnd())
        it = providerNames_.insert(code, ResultHistory::ProviderDisplay(code));
    return *it;
}

QVariant TFrmStatistics::cellStyle(const QueryListModel &list, int row, const QString &field, int role) const
{
    // The test on the field name ignores case, so "rate" and "RATE" both count.
    const bool isRate = field.compare(QLatin1String("RATE"), Qt::CaseInsensitive) == 0;
    // The roles styled below, and of the display and the alignment only the rate's.
    if (role != Qt::ForegroundRole && role != Qt::BackgroundRole &&
        ((role != Qt::DisplayRole && role != Qt::TextAlignmentRole) || !isRate))
        return {};
    // A row's cells are drawn one after another: what decides its look is read once for them.
    if (row != lookedRow_) {
        // The cached look belongs to one row index; the modelReset connection clears lookedRow_ so
        // a reopened list does not reuse a look for another record.
        lookedRow_ = row;
        look_.quickCard =
            ResultHistory::IsQuickCardName(providerName(list.text(row, QStringLiteral("PROVIDERTYPE"))));
        const QVariant rate = list.value(row, QStringLiteral("RATE"));
        // A null rate never fails; otherwise a rate equal to or above threshold_ marks the row
        // failed.
        look_.failed = !rate.isNull() && rate.toDouble() >= threshold_;
        look_.sent = list.value(row, QStringLiteral("ISSEND")).toInt() == 1;
    }
    // For a rate column the early return passes Display and alignment through; for other fields
    // only the colour roles reach the switch.
    const bool quickCard = look_.quickCard;
    switch (role) {
    case Qt::DisplayRole:
        // Quick-card rows show a dash centred in the rate column instead of the number.
        if (quickCard && isRate)
            return QStringLiteral("——");
        break;
    case Qt::TextAlignmentRole:
        if (quickCard && isRate)
            return int(Qt::AlignCenter);
        break;
    case Qt::ForegroundRole:
        // The failed colour takes precedence over the quick-card green for text.
        if (look_.failed)
            return WinColor::ToColor(disqColor_);
        if (quickCard)
            return QColor(Qt::darkGreen);
        break;
    case Qt::BackgroundRole:
        // The sent colour takes precedence over the quick-card grey for the background.
        if (look_.sent)
            return WinColor::ToColor(sendColor_);
        if (quickCard)
            return QColor(238, 238, 238);
        break;
    default:
        break;
    }
    return {};
}

void TFrmStatistics::paintColors()
{
    // The colour goes into the palette's Window role, which the labels paint because buildPanel
    // set autoFillBackground.
    for (const auto &[label, color] : {std::pair{lblSendColor, sendColor_}, {lblDisqColor, disqColor_}}) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, WinColor::ToColor(color));
        label->setPalette(p);
    }
}

void TFrmStatistics::ColorLabelDblClick(QLabel *label)
{
    // The send label picks sendColor_; any other label picks disqColor_.
    int &color = label == lblSendColor ? sendColor_ : disqColor_;
    const std::optional<int> chosen = Presenter::current().chooseColor(color);
    // A cancelled colour dialog changes nothing.
    if (!chosen)
        return;
    color = *chosen;
    // Stored under the label's name without "lbl".
    MyReg::WriteString(QStringLiteral("System"), label->objectName().mid(3), false, QString::number(color));
    paintColors();
    // Reopening at the current id redraws the rows, and the new colours, while keeping the same
    // record current.
    reopenList(currentId());
}

bool TFrmStatistics::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == lblSendColor || watched == lblDisqColor) && event->type() == QEvent::MouseButtonDblClick) {
        ColorLabelDblClick(static_cast<QLabel *>(watched));
        // The double-click is consumed here so the label does not pass it on.
        return true;
    }
    return TFrmQueryForm::eventFilter(watched, event);
}

void TFrmStatistics::pick(TcxButtonEdit *edit)
{
    // got receives the chosen record's fields in the order listed: ID first, then name, where an
    // ID field is listed.
    QStringList got;
    auto choose = [&](DictionaryKind kind, const QString &nameField, const QStringList &fields,
                      const QString &filter = {}, const QVariantList &params = {}) {
        return TFrmPublicEdit::ChooseFromDictionary(kind, this, nameField, fields, got, edit, filter, false, params);
    };
    if (edit == beSpecialKind) {
        if (choose(DictionaryKind::LittleKind, QStringLiteral("LittleKind"),
                   {QStringLiteral("LittleKindID"), QStringLiteral("LittleKind")})) {
            txtSpecialKindID->setText(got.value(0));
            edit->setText(got.value(1));
        }
    } else if (edit == beSpecials) {
        const QString kindID = txtSpecialKindID->text();
        const QStringList fields{QStringLiteral("SpecialsID"), QStringLiteral("Specials")};
        // Varieties are limited to the chosen kind when a kind ID is held; once the kind's text
        // has been typed over, that ID is empty and all varieties are offered.
        if (kindID.isEmpty() ? choose(DictionaryKind::Specials, QStringLiteral("Specials"), fields)
                             : choose(DictionaryKind::Specials, QStringLiteral("Specials"), fields,
                                      QStringLiteral("LittleKindID = ?"), {kindID})) {
            txtSpecialsID->setText(got.value(0));
            edit->setText(got.value(1));
        }
    } else if (edit == beChecker) {
        if (choose(DictionaryKind::UserInfo, QStringLiteral("UserName"),
                   {QStringLiteral("UserID"), QStringLiteral("UserName")})) {
            txtUserID->setText(got.value(0));
            edit->setText(got.value(1));
        }
    } else {
        bool chosen = false;
        if (edit == beCmType)
            chosen = choose(DictionaryKind::InspectedCompanyType, QStringLiteral("ICTNames"), {QStringLiteral("ICTNames")});
        else if (edit == beCompany)
            chosen = choose(DictionaryKind::InspectedCompany, QStringLiteral("CompanyName"), {QStringLiteral("CompanyName")});
        else if (edit == beCheckUnit)
            chosen = choose(DictionaryKind::CheckUnit, QStringLiteral("CheckUnit"), {QStringLiteral("CheckUnit")});
        else if (edit == beProducer)
            chosen = choose(DictionaryKind::Producer, QStringLiteral("PRODUCERNAMES"), {QStringLiteral("PRODUCERNAMES")});
        else if (edit == cmbRegion) {
            // The origins of the chosen origin type only.
            const int type = cmbProducePlaceType->currentIndex();
            // Origin type index 0 or 1 filters by ProducePlaceType = index + 1: 国内 gives 1 and 国外
            // gives 2, while 全部 (index 2) offers every origin.
            chosen = type == 0 || type == 1
                         ? choose(DictionaryKind::ProducePlace, QStringLiteral("ProducePlace"),
                                  {QStringLiteral("ProducePlace")}, QStringLiteral("ProducePlaceType = ?"), {type + 1})
                         : choose(DictionaryKind::ProducePlace, QStringLiteral("ProducePlace"),
                                  {QStringLiteral("ProducePlace")});
        }
        if (chosen)
            edit->setText(got.value(0));
    }
}

ResultHistory::Filter TFrmStatistics::CurrentFilter() const
{
    ResultHistory::Filter f;
    f.begin = deBegin->value();
    f.end = deEnd->value();
    f.littleKind = beSpecialKind->text();
    f.littleKindID = txtSpecialKindID->text();
    f.specials = beSpecials->text();
    f.specialsID = txtSpecialsID->text();
    f.companyType = beCmType->text();
    f.company = beCompany->text();
    f.rateIndex = cmbRate->currentIndex();
    f.checkUnit = beCheckUnit->text();
    f.producer = beProducer->text();
    f.region = cmbRegion->text();
    // The checker's ID is used only when IsChosen accepts the checker text; otherwise no user
    // filter is set.
    f.userID = QueryCondition::IsChosen(beChecker->text()) ? txtUserID->text() : QString();
    f.sendIndex = cmbIsSend->currentIndex();
    f.placeTypeIndex = cmbProducePlaceType->currentIndex();
    f.providerText = cmbProviderType->currentText();
    f.providerIndex = cmbProviderType->currentIndex();
    return f;
}

void TFrmStatistics::btnQueryClick()
{
    // The check needs both dates valid; with one unset, any range is accepted.
    if (deBegin->value().isValid() && deEnd->value().isValid() && deEnd->value() < deBegin->value()) {
        MyApp::ShowWarning(QStringLiteral("开始时间不能大于结束时间！"));
        return;
    }
    // The verdict column's threshold, read once for this opening.
    verdictThreshold_ = ResultHistory::ReadVerdictThreshold();
    const QueryCondition c = CurrentCondition();
    ADOQuery1->open(ResultHistory::Select(c), c.values(), ResultHistory::Count(c));
    // The callback given to then runs after the opening finishes; a failed opening is logged
    // quietly rather than shown.
    ADOQuery1->then([this, c] {
        if (!ADOQuery1->isOpen())
            Mylog::WriteQuietly(ADOQuery1->lastError().text(), QStringLiteral("ExecSQLError"));
        // Only a query that returns rows replaces remembered_. An empty result keeps the earlier
        // condition, which statistics, upload and the Excel and Word exports go on using.
        if (ADOQuery1->recordCount() > 0)
            remembered_ = c;
        updateDeleteCurrent();
    });
}

qint64 TFrmStatistics::currentId() const
{
    const int row = currentRow();
    // -1 stands for no current row; reopenList treats it as a reopen without positioning.
    return row < 0 ? -1 : ADOQuery1->value(row, QStringLiteral("VRESULTID")).toLongLong();
}

bool TFrmStatistics::hasRows() const
{
    return ADOQuery1->isOpen() && ADOQuery1->recordCount() > 0;
}

void TFrmStatistics::reopenList(qint64 id, int row)
{
    // With an id, ReopenList positions on that record; otherwise the same statement is simply
    // reopened.
    if (id >= 0)
        ReopenList(QStringLiteral("VRESULTID"), id);
    else
        ADOQuery1->reopen();
    ADOQuery1->then([this, row] {
        // The row is clamped to the new count: if row 9 of 10 was deleted, min(9, 8) = 8; an empty
        // list gives -1.
        if (row >= 0)
            setCurrentRow(qMin(row, ADOQuery1->recordCount() - 1));
        updateDeleteCurrent();
    });
}

void TFrmStatistics::updateDeleteCurrent()
{
    const int row = currentRow();
    // Whether a row may be deleted depends on its instrument text, through CanDeleteRow.
    pmiDeleteCurrent->setEnabled(row >= 0 &&
                                 ResultHistory::CanDeleteRow(ADOQuery1->text(row, QStringLiteral("PROVIDERTYPE"))));
}

void TFrmStatistics::tbAddClick()
{
    // A new quick-card result.
    const auto saved = WindowRegistry::instance().show(WindowKind::CheckResult, this, {1, false, 0.0, 0, 1, 0});
    // The list is reopened only when the result window returns true.
    if (saved && saved->toBool())
        reopenList(currentId());
}

void TFrmStatistics::tbEditClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const qint64 id = currentId();
    // The edit kind comes from the row's instrument, and the row's rate and id go to the result
    // window with it.
    const int kind = ResultHistory::EditKind(ADOQuery1->text(row, QStringLiteral("PROVIDERTYPE")));
    const double rate = ADOQuery1->value(row, QStringLiteral("RATE")).toDouble();
    const auto saved = WindowRegistry::instance().show(WindowKind::CheckResult, this, {0, true, rate, id, kind, 0});
    if (saved && saved->toBool())
        reopenList(id);
}

void TFrmStatistics::DeleteOldResults()
{
    if (!MyApp::AskYesNo(QStringLiteral("您确定删除60天以前的旧记录吗（这不能恢复）？")))
        return;
    // false deletes the old results; DeleteOldQuickCards passes true for the quick-card ones.
    ResultHistory::DeleteOldResults(false);
    reopenList();
}

void TFrmStatistics::DeleteOldQuickCards()
{
    if (!MyApp::AskYesNo(QStringLiteral("您确定删除60天以前的旧记录吗（这不能恢复）？")))
        return;
    ResultHistory::DeleteOldResults(true);
    reopenList();
}

void TFrmStatistics::DeleteCurrentRow()
{
    const int row = currentRow();
    // The same instrument check as the menu's enabled state is repeated before deleting.
    if (row < 0 || !ResultHistory::CanDeleteRow(ADOQuery1->text(row, QStringLiteral("PROVIDERTYPE"))))
        return;
    if (!MyApp::AskYesNo(QStringLiteral("您确定删除当前数据吗？")))
        return;
    ResultHistory::DeleteRow(currentId());
    // No id is passed, because the deleted record is gone; the row index is kept and clamped
    // instead.
    reopenList(-1, row);
}

void TFrmStatistics::tbSendClick()
{
    // In send mode 0 the whole table is checked for unsent rows first; with none, a warning is
    // shown and the upload is ended with -1.
    if (SendMode() == 0 &&
        dmPublic->Scalar(QStringLiteral("select count(*) from T_VRESULT where ISSEND = 0 or ISSEND is null")).toInt() == 0) {
        MyApp::ShowWarning(QStringLiteral("没有要发送的数据!"));
        UploadFinished(-1);
        return;
    }
    // The upload covers the rows of remembered_, the last query that returned rows; the list is
    // reopened at the current record afterwards.
    RunQueryUpload(*this, HistoryUpload(), SendMode(), ResultHistory::RowsOf(remembered_),
                   [this] { reopenList(currentId()); });
}

void TFrmStatistics::StatClick()
{
    if (!hasRows()) {
        MyApp::ShowWarning(QStringLiteral("您还没有选定数据!"));
        return;
    }
    // The seven parameters, in the order TfrmStat expects, are taken from the filter's current
    // texts.
    const QStringList parameters =
        ResultHistory::StatParameters(deBegin->value(), deEnd->value(), beSpecials->text(), beCheckUnit->text(),
                                      beCompany->text(), cmbRate->currentText(), beChecker->text());
    // The statistics cover remembered_ while the parameters describe the current filter, so the
    // two differ if the last query returned nothing.
    showStat(this, parameters, threshold_, ResultHistory::RowsOf(remembered_));
}

void TFrmStatistics::tbPrintClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // One row's certificate, judged against threshold_.
    printReport(ResultHistory::PrintRow(*ADOQuery1, row, threshold_));
}

void TFrmStatistics::tbPrintAllClick()
{
    if (!hasRows())
        return;
    // The worker reads the rows again through the list's statement, in the list's order, and asks the report
    // library there; its preview opens on the main thread once the report is made.
    const ListStatement list = ListStatement::Of(*ADOQuery1);
    const double threshold = threshold_;
    RunTask(
        QStringLiteral("正在生成报表……"),
        [list, threshold](TaskControl &control) {
            const ResultHistory::PrintRequest request = ResultHistory::PrintAll(list, threshold, &control);
            control.check();
            control.progress(-1, 0);  // the library's own work has no measure
            // printReport runs on the worker, after any cancel check has passed.
            printReport(request);
        },
        [](BackgroundTask::Outcome outcome, const QString &error) {
            // Only a failure is shown; a cancel ends silently.
            if (outcome == BackgroundTask::Outcome::Failed)
                MyApp::ShowError(error);
        });
}

void TFrmStatistics::ExcelClick()
{
    if (!hasRows()) {
        MyApp::ShowWarning(QStringLiteral("您还没有选定数据!"));
        return;
    }
    // The file name is chosen on the main thread before the worker starts; the workbook covers the
    // list's statement plus remembered_.
    const HistoryExports::Source source{ListStatement::Of(*ADOQuery1), remembered_, threshold_};
    const QString fileName = ExcelExportFileName();
    RunTask(
        QStringLiteral("正在转存Excel表格……"),
        [source, fileName](TaskControl &control) { HistoryExports::WriteWorkbook(source, fileName, &control); },
        [fileName](BackgroundTask::Outcome outcome, const QString &error) {
            // Failures go to ReportExportFailure, and a cancel ends with no message.
            if (outcome == BackgroundTask::Outcome::Done)
                SavedDocument::Open(fileName);  // a station without a program for workbooks keeps the file all the same
            else if (outcome == BackgroundTask::Outcome::Failed)
                ReportExportFailure(error);
        });
}

void TFrmStatistics::WordClick()
{
    if (!hasRows())
        return;
    const QStringList parameters =
        ResultHistory::StatParameters(deBegin->value(), deEnd->value(), beSpecials->text(), beCheckUnit->text(),
                                      beCompany->text(), cmbRate->currentText(), beChecker->text());
    const ListStatement list = ListStatement::Of(*ADOQuery1);
    const QueryCondition rows = ResultHistory::RowsOf(remembered_);
    // The thresholds and filter texts are copied so the worker reads none of the widgets.
    const double threshold = threshold_, verdictThreshold = verdictThreshold_;
    const QStringList texts{beCompany->text(), beSpecials->text(), beCheckUnit->text(), beChecker->text()};
    auto document = std::make_shared<QString>();
    RunTask(
        QStringLiteral("正在转存Word文档……"),
        [=](TaskControl &control) {
            control.database();
            // The pass counts are taken from the remembered rows before writing, with a cancel
            // check between the two steps.
            const ResultHistory::WordNumbers numbers = ResultHistory::CountPassed(rows, threshold);
            control.check();
            *document = HistoryExports::WriteWord(
                list,
                ResultHistory::WordVariables(threshold, parameters, texts[0], texts[1], texts[2], texts[3], numbers),
                verdictThreshold, &control);
        },
        [document](BackgroundTask::Outcome outcome, const QString &error) {
            if (outcome == BackgroundTask::Outcome::Done)
                SavedDocument::Open(*document);  // kept all the same where no program opens it
            else if (outcome == BackgroundTask::Outcome::Failed)
                ListWordDocument::ReportFailure(error);
        });
}

void TFrmStatistics::TavClick()
{
    // The TAV export is handed the list's rows through Vresult and runs through this form's
    // Runner.
    TavExport::Export(Runner(), TavExport::ResultTitle, TavExport::PesticideName, TavExport::Vresult(*ADOQuery1));
}

void TFrmStatistics::TextClick()
{
    if (!hasRows())
        return;
    if (!MyApp::AskYesNo(QStringLiteral("确定文本形式导出当前检测数据")))
        return;
    // The stamp, in yyyyMMddhhmmss form, is taken at the click and ends the default file name
    // after "resulttxt".
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddhhmmss"));
    const ListStatement list = ListStatement::Of(*ADOQuery1);
    // The worker reads and writes; its boxes (the end of the export, the file's name) are asked of the main thread.
    RunTask(
        QStringLiteral("正在导出文本……"),
        [list, stamp](TaskControl &control) {
            const QByteArray bytes = ResultHistory::TextExport(list, &control);
            control.check();
            // The completion message comes before the save dialog, so the user sees it even if the
            // save is then cancelled.
            MyApp::ShowInfo(QStringLiteral("导出完毕"));
            FileRequest request;
            request.filter = QStringLiteral("文本检测数据(*.txt)|*.txt");
            request.fileName = QStringLiteral("resulttxt") + stamp;
            request.defaultExt = QStringLiteral("txt");
            QString chosen = Presenter::current().saveFileName(request);
            // An empty name means the save dialog was cancelled: the exported bytes are dropped
            // and nothing is written.
            if (chosen.isEmpty())
                return;
            // .txt is appended when missing: "data" becomes "data.txt", while "data.TXT" is kept
            // as it is.
            if (!chosen.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
                chosen += QStringLiteral(".txt");
            // Written whole under the chosen name, replacing a file already there; a cancel leaves it as it was.
            DurableFile::Write(chosen, bytes);
        },
        // Failures end the export silently.
        {});
}

void TFrmStatistics::TaskBusy(bool busy)
{
    TFrmQueryForm::TaskBusy(busy);
    // Besides what the base class disables, the statistics button is disabled while a task runs.
    tbStat->setEnabled(!busy);
}

void TFrmStatistics::closeEvent(QCloseEvent *event)
{
    TFrmQueryForm::closeEvent(event);
    // The main window's channel panel is shown only when the close was accepted; a refused close
    // leaves it as it is.
    if (event->isAccepted())
        MainWindowLink::ShowChannelPanelForKRVZ517H();
}
