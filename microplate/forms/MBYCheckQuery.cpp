/*
 * Lists stored enzyme-immunoassay tests and their records: a master list of tests, filtered by
 * scheme, date range and validity judgement, and a detail list of the current test's records that
 * follows the master's current row. Lists land after they are opened, and `then` callbacks run
 * once they have. detailsFollowed_, cleared whenever the master resets, lets either the
 * current-row signal or followDetails read the details once per listing. From the current test the
 * user can show it in the enzyme-immunoassay window, print a Word document in a background task,
 * or upload unsent or queried tests and mark them sent.
 */
#include "microplate/forms/MBYCheckQuery.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/widgets/HeaderSort.h"
#include "microplate/MBYModel.h"
#include "microplate/MBYSchemeNotifier.h"
#include "microplate/forms/MBYCheck.h"
#include "foundation/data/SavedDocument.h"
#include "foundation/query/ListWordDocument.h"
#include "microplate/MBYCheckReport.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace {

// The detail columns shown, with their captions, in the list's order: the result and the verdict in words.
const QList<std::pair<const char *, const char *>> &mbyDetailColumns()
{
    // ResultText and VerdictName are not stored fields; they are the calculated columns added in
    // the constructor, and every other entry names a field of the detail statement.
    static const QList<std::pair<const char *, const char *>> all = {
        {"BillNo", "样品编号"}, {"CheckProject", "检测项目"}, {"CheckStandard", "检测标准"},
        {"StandardValue", "标准值"}, {"ResultText", "检测结果"}, {"Unit", "单位"}, {"VerdictName", "检测结论"},
        {"Reagent", "试剂盒名称"}, {"RgtPoduce", "试剂盒生产厂家"}, {"RgtBatch", "试剂盒生产批号"},
        {"StandardA", "标准浓度吸光度"}, {"Dilute", "稀释倍数"}, {"SampleA", "样品吸光度"}};
    return all;
}

// The 检测结果 column's text, built by MBYRecordQuery::ResultText from the row's stored ResultValue
// together with its NoValue field, so the column shows words instead of the raw number.
QString mbyResultText(const QueryListModel &list, int row)
{
    return MBYRecordQuery::ResultText(list.value(row, QStringLiteral("ResultValue")),
                                      list.value(row, QStringLiteral("NoValue")));
}

// The 检测结论 column's text, built from VerdictID, but also from ResultValue and NoValue, so a
// verdict is worded with the value it was reached on.
QString mbyVerdictText(const QueryListModel &list, int row)
{
    return MBYRecordQuery::VerdictText(list.value(row, QStringLiteral("VerdictID")),
                                       list.value(row, QStringLiteral("ResultValue")),
                                       list.value(row, QStringLiteral("NoValue")));
}

}  // namespace

TFrmMBYCheckQuery::TFrmMBYCheckQuery(QWidget *owner)
    : TFrmQueryForm(owner)
{
    setObjectName(QStringLiteral("FrmMBYCheckQuery"));
    setWindowTitle(QStringLiteral("酶标仪检测数据查询"));

    edtCaseName = new QLineEdit;
    edtCaseName->setObjectName(QStringLiteral("edtCaseName"));
    AddQueryControl(QStringLiteral("检测方案"), edtCaseName);
    deBegin = new TcxDateEdit;
    deBegin->setObjectName(QStringLiteral("deBegin"));
    AddQueryControl(QStringLiteral("开始日期"), deBegin);
    deEnd = new TcxDateEdit;
    deEnd->setObjectName(QStringLiteral("deEnd"));
    AddQueryControl(QStringLiteral("结束日期"), deEnd);
    cxComboBox1 = new QComboBox;
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    // The order of these items matters: btnQueryClick passes the current index, not the text, as
    // filter.judge.
    cxComboBox1->addItems({QStringLiteral("有效试验"), QStringLiteral("无效试验"), QStringLiteral("可疑试验")});
    AddQueryControl(QStringLiteral("试验有效判断"), cxComboBox1);

    // The query form's edit, delete, print-all, save-to and import buttons do not apply here;
    // tbAdd is reused, relabelled 查看, to show the current test.
    for (QToolButton *b : {tbEdit, tbDelete, tbPrintAll, tbSaveto, tbImport})
        SetToolButtonVisible(b, false);
    tbAdd->setText(QStringLiteral("查看"));
    // tbSend opens this menu at once; each action sets sendQueried_ before Send, and tbSendClick
    // reads that flag to choose between every unsent record and the listed tests.
    pmSend = new QMenu(this);
    pmSend->setObjectName(QStringLiteral("pmSend"));
    miSendAll = pmSend->addAction(QStringLiteral("发送所有未发送的数据"));
    miSendAll->setObjectName(QStringLiteral("miSendAll"));
    miSendQueried = pmSend->addAction(QStringLiteral("发送查询的数据"));
    miSendQueried->setObjectName(QStringLiteral("miSendQueried"));
    connect(miSendAll, &QAction::triggered, this, &TFrmMBYCheckQuery::SendAllUnsent);
    connect(miSendQueried, &QAction::triggered, this, &TFrmMBYCheckQuery::SendQueried);
    tbSend->setMenu(pmSend);
    tbSend->setPopupMode(QToolButton::InstantPopup);

    // The master shows only date, scheme and judgement; CKJudge holds an integer that JudgeText
    // turns into words for the grid.
    ADOQuery1->setVisibleFields({QStringLiteral("CheckDate"), QStringLiteral("Solutions"), QStringLiteral("CKJudge")});
    ADOQuery1->setCaption(QStringLiteral("CheckDate"), QStringLiteral("检测日期"));
    ADOQuery1->setCaption(QStringLiteral("Solutions"), QStringLiteral("试验方案"));
    ADOQuery1->setCaption(QStringLiteral("CKJudge"), QStringLiteral("试验有效判断"));
    ADOQuery1->setDisplayText(QStringLiteral("CKJudge"),
                              [](const QVariant &v) { return MBYRecordQuery::JudgeText(v.toInt()); });

    qryCheckRecord = new QueryListModel(this);
    qryCheckRecord->setObjectName(QStringLiteral("qryCheckRecord"));
    qryCheckRecord->setBackground(true);
    qryCheckRecord->addCalculatedField(QStringLiteral("ResultText"), [](const QueryListModel &list, int row) {
        return QVariant(mbyResultText(list, row));
    });
    qryCheckRecord->addCalculatedField(QStringLiteral("VerdictName"), [](const QueryListModel &list, int row) {
        return QVariant(mbyVerdictText(list, row));
    });
    // The calculated columns sort by their stored fields, so sorting 检测结果 orders by ResultValue,
    // not alphabetically by text.
    qryCheckRecord->setSortField(QStringLiteral("ResultText"), QStringLiteral("ResultValue"));
    qryCheckRecord->setSortField(QStringLiteral("VerdictName"), QStringLiteral("VerdictID"));
    QStringList shown;
    for (const auto &[field, caption] : mbyDetailColumns()) {
        shown << QLatin1String(field);
        qryCheckRecord->setCaption(QLatin1String(field), QString::fromUtf8(caption));
    }
    qryCheckRecord->setVisibleFields(shown);
    cxGrid2 = new QTableView(pnlList);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setModel(qryCheckRecord);
    HeaderSort::Enable(cxGrid2);
    cxGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid2->verticalHeader()->setDefaultSectionSize(20);
    if (auto *lv = qobject_cast<QVBoxLayout *>(pnlList->layout()))
        lv->addWidget(cxGrid2);
    connect(cxGrid2, &QTableView::doubleClicked, this, &TFrmMBYCheckQuery::DetailDoubleClick);
    // Every column as wide as its caption and the texts it shows: the standards' concentrations and ODs are read
    // whole. Measured from the rows shown, widening only where a wider text appears.
    detailFit_ = ColumnFit(cxGrid2);
    // On each opening only rows the user can see are measured: with 500 rows held, a 400-pixel
    // viewport and 20-pixel rows give screen = 21, so rows 0 to 20 are fitted. A hidden grid
    // measures every held row; an empty list passes last = -1.
    connect(qryCheckRecord, &QueryListModel::opened, this, [this] {
        const int held = qMin(qryCheckRecord->rowCount(), qryCheckRecord->heldCount());
        const int screen = cxGrid2->viewport()->height() / cxGrid2->verticalHeader()->defaultSectionSize() + 1;
        fitDetails(0, (cxGrid2->isVisible() ? qMin(held, screen) : held) - 1);
    });
    // rowAt gives -1 when the viewport's last pixel lies below the last row, so the measurement
    // then runs to the list's last row.
    connect(cxGrid2->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const int top = cxGrid2->rowAt(0);
        const int bottom = cxGrid2->rowAt(cxGrid2->viewport()->height() - 1);
        fitDetails(top, bottom < 0 ? qryCheckRecord->rowCount() - 1 : bottom);
    });
    // The details follow the current test; tests listed anew have not been followed yet.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmMBYCheckQuery::openDetails);
    // A new listing must be followed again; if the current-row signal does not fire for it,
    // followDetails reads the details once the list lands.
    connect(ADOQuery1, &QAbstractItemModel::modelAboutToBeReset, this, [this] { detailsFollowed_ = false; });

    // A test saved meanwhile in the enzyme-immunoassay window is listed as soon as it is stored.
    connect(&MBYSchemeNotifier::instance(), &MBYSchemeNotifier::testSaved, this, [this] {
        // A window that has not been queried stays empty; only an open list is refreshed.
        if (ADOQuery1->isOpen()) {
            ADOQuery1->reopen();
            followDetails();
        }
    });

    WindowRegistry::instance().markOpen(WindowKind::MBYCheckQuery, this);
}

TFrmMBYCheckQuery::~TFrmMBYCheckQuery()
{
    WindowRegistry::instance().markClosed(WindowKind::MBYCheckQuery, this);
}

TFrmMBYCheckQuery *TFrmMBYCheckQuery::Instance()
{
    return qobject_cast<TFrmMBYCheckQuery *>(WindowRegistry::instance().window(WindowKind::MBYCheckQuery));
}

TFrmMBYCheckQuery *TFrmMBYCheckQuery::ShowMBYCheckQuery(QWidget *owner)
{
    // The window goes into the main window's MDI area, not inside the owner.
    Q_UNUSED(owner)
    TFrmMBYCheckQuery *w = Instance();
    // A new window lists the last 30 days up to today straight away; an existing window keeps its
    // filter and rows and is only brought forward.
    if (!w) {
        w = new TFrmMBYCheckQuery;
        const QDate today = Clock::now().date();
        w->deBegin->setValue(today.addDays(-30));
        w->deEnd->setValue(today);
        w->RunQuery();
    }
    w->ShowMdiChild();
    return w;
}

// ---------------------------------------------------------------------------------------------------------------
// The lists

void TFrmMBYCheckQuery::btnQueryClick()
{
    // Opening the list again replaces its rows (a failed opening leaves it empty): closing it first would only
    // make the grid lay out its rows twice.
    MBYRecordQuery::Filter filter;
    filter.begin = deBegin->value();
    filter.end = deEnd->value();
    filter.caseName = edtCaseName->text();
    // The judgement is the combo box's index, so it follows the order of the items added in the
    // constructor.
    filter.judge = cxComboBox1->currentIndex();
    const QueryCondition condition = MBYRecordQuery::MasterCondition(filter);
    ADOQuery1->open(MBYRecordQuery::MasterSelect(condition), condition.values());
    followDetails();
    // A failed opening leaves the master empty; the details of the previous test are closed too so
    // they do not stand under an empty list.
    ADOQuery1->then([this] {
        if (!ADOQuery1->isOpen()) {
            qryCheckRecord->close();
            MyApp::ShowError(QStringLiteral("数据库无法连接！"));
        }
    });
}

void TFrmMBYCheckQuery::followDetails()
{
    // The list's first row becomes current as it lands, and its records follow it then; without rows, or with the
    // current row kept, they are read once it has landed.
    ADOQuery1->then([this] {
        // Skipped when the current-row signal has already opened the details for this listing.
        if (!detailsFollowed_)
            openDetails();
    });
}

void TFrmMBYCheckQuery::fitDetails(int first, int last)
{
    // The first fit sets every column from the measured rows; later calls only widen, so scrolling
    // never narrows a column.
    if (!detailsFitted_) {
        detailsFitted_ = true;
        detailFit_.fit(first, last);
    } else {
        detailFit_.widen(first, last);
    }
}

void TFrmMBYCheckQuery::openDetails()
{
    // Set before anything else so a pending followDetails callback does not read the same details
    // a second time.
    detailsFollowed_ = true;
    const int row = currentRow();
    // Without a current test the detail list is closed, leaving it empty.
    if (row < 0) {
        qryCheckRecord->close();
        return;
    }
    // The test's CheckRecordID is passed as the statement's bound value.
    qryCheckRecord->open(MBYRecordQuery::DetailSelect(), {ADOQuery1->value(row, QStringLiteral("CheckRecordID"))});
    qryCheckRecord->then([this] {
        if (!qryCheckRecord->isOpen())
            MyApp::ShowError(QStringLiteral("数据库无法连接！"));
    });
}

void TFrmMBYCheckQuery::DetailDoubleClick()
{
    const QModelIndex at = cxGrid2->currentIndex();
    if (!at.isValid())
        return;
    const QString id = qryCheckRecord->value(at.row(), QStringLiteral("FoodCheckID")).toString();
    // A record without a FoodCheckID has nothing to open in the result editor.
    if (id.isEmpty())
        return;
    // The record is edited with its values read-only.
    const auto saved = WindowRegistry::instance().show(WindowKind::CheckOthersResult, this, {true, id, false});
    // The details are read again only when the editor reports that it saved.
    if (saved && saved->toBool())
        qryCheckRecord->reopen();
}

// ---------------------------------------------------------------------------------------------------------------
// Viewing and printing

void TFrmMBYCheckQuery::tbAddClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString scheme = ADOQuery1->value(row, QStringLiteral("Solutions")).toString();
    // A test without a scheme cannot be shown, since the window is driven by the scheme loaded
    // below.
    if (scheme.isEmpty())
        return;
    // Everything is read and checked before the model is touched (a test without its 96 values is not shown).
    const auto test = MBYRecordQuery::LoadStoredTest(ADOQuery1->value(row, QStringLiteral("CheckRecordID")).toString());
    // Nothing is loaded or asked when the stored test cannot be read.
    if (!test)
        return;
    // The enzyme-immunoassay window shows one test: an unsaved read there goes only when the user lets it.
    if (TfrmMBYCheck *open = TfrmMBYCheck::Instance();
        open && !open->ConfirmDropRead(QStringLiteral("请确认数据已经保存，要查看所选的试验吗")))
        return;
    MBYMod &model = MBYMod::Instance();
    // The scheme name is set on the shared model before loading; a failed load leaves the
    // enzyme-immunoassay window unopened.
    model.SolutionName = scheme;
    if (!model.LoadSolution(scheme))
        return;
    TfrmMBYCheck *window = TfrmMBYCheck::ShowMBYCheckForm(parentWidget());
    // The stored test is shown after the window exists, so a newly created window receives it too.
    window->ShowStoredTest(*test);
}

void TFrmMBYCheckQuery::tbPrintClick()
{
    const int row = currentRow();
    // The print needs a current test and at least one detail record, because the heading takes its
    // project, standard and standard value from row 0.
    if (row < 0 || !qryCheckRecord->isOpen() || qryCheckRecord->recordCount() == 0) {
        MyApp::ShowWarning(QStringLiteral("没有可打印的记录"));
        return;
    }
    // The heading comes from the test and its first record, which the lists hold; the records are read again by
    // the worker through the detail list's statement.
    const QStringList variables = MBYCheckReport::Variables(
        ADOQuery1->text(row, QStringLiteral("CheckDate")), ADOQuery1->text(row, QStringLiteral("Solutions")),
        ADOQuery1->value(row, QStringLiteral("CKJudge")).toInt(),
        qryCheckRecord->text(0, QStringLiteral("CheckProject")), qryCheckRecord->text(0, QStringLiteral("CheckStandard")),
        qryCheckRecord->text(0, QStringLiteral("StandardValue")));
    // The worker gets the detail list's statement and the variables by value; document is shared
    // by both callbacks so the finishing one can open what the worker wrote.
    const ListStatement details = ListStatement::Of(*qryCheckRecord);
    auto document = std::make_shared<QString>();
    RunTask(
        QStringLiteral("正在生成Word文档……"),
        [details, variables, document](TaskControl &control) {
            *document = MBYCheckReport::Write(details, variables, &control);
        },
        [document](BackgroundTask::Outcome outcome, const QString &error) {
            // Any other outcome, such as a cancelled task, opens nothing and reports nothing.
            if (outcome == BackgroundTask::Outcome::Done)
                SavedDocument::Open(*document);  // a station without a program for documents keeps it all the same
            else if (outcome == BackgroundTask::Outcome::Failed)
                ListWordDocument::ReportFailure(error);
        });
}

// ---------------------------------------------------------------------------------------------------------------
// Sending

void TFrmMBYCheckQuery::SendAllUnsent()
{
    // The flag is read by tbSendClick during Send, so it must be set first.
    sendQueried_ = false;
    Send();
}

void TFrmMBYCheckQuery::SendQueried()
{
    sendQueried_ = true;
    Send();
}

void TFrmMBYCheckQuery::tbSendClick()
{
    // Without the queried choice every unsent record is selected, whatever the list shows.
    if (!sendQueried_) {
        upload(MBYRecordQuery::UnsentSelection());
        return;
    }
    if (!ADOQuery1->isOpen() || ADOQuery1->recordCount() == 0) {
        MyApp::ShowWarning(QStringLiteral("没有可发送的数据"));
        // UploadFinished(0) ends the send even though nothing was uploaded.
        UploadFinished(0);
        return;
    }
    // Every row is fetched first so that tests not yet held by the list are carried too.
    ADOQuery1->fetchAll();
    QStringList tests;
    for (int r = 0; r < ADOQuery1->rowCount(); ++r)
        tests << ADOQuery1->value(r, QStringLiteral("CheckRecordID")).toString();
    upload(MBYRecordQuery::TestsSelection(tests));
}

void TFrmMBYCheckQuery::upload(const QueryCondition &selection)
{
    try {
        const MBYRecordQuery::Package package = MBYRecordQuery::WritePackage(selection);
        if (package.stopped) {
            // A stopped package ends the send without showing the gauge.
            UploadFinished(0);
            return;
        }
        gauge->setVisible(true);
        gauge->setRange(0, 100);
        gauge->setValue(0);
        // The packed keys are copied into the handler so that only the records in this package are
        // marked sent.
        const QStringList carried = package.packedKeys;
        MBYRecordQuery::StartUpload(package, ProgressHandler(), ResultHandler([this, carried](int code) {
            // A failure has been told by the upload itself; the records stay unsent.
            if (code < 0)
                return;
            // Marked with the current time, then the master is listed again and its details
            // followed.
            MBYRecordQuery::MarkSent(carried, Clock::now());
            if (MyApp::UseAudio())
                WindowRegistry::instance().show(WindowKind::PlayAudioPrompt, this, {QStringLiteral("UploadFile")});
            MyApp::ShowInfo(QStringLiteral("上传完毕"));
            ADOQuery1->reopen();
            followDetails();
        }));
    } catch (const std::exception &e) {
        // A failure to build the package is reported through UploadFailed; nothing is marked sent.
        UploadFailed(ErrorText(e));
    }
}
