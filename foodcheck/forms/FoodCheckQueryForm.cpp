/*
 * Adds the food-check filters, save menu, list styling and record actions to the shared query
 * window. Every family-specific statement, the delete question and the upload are delegated to the
 * Family it was constructed with. The Add and Build methods create the widgets that
 * ReadRecordFilter, pickRecordFilter and the row style hook later read, so they must run first.
 * The query, the workbook export and the upload all take the current condition, with its statement
 * and bound values built from that same condition.
 */
#include "foodcheck/forms/FoodCheckQueryForm.h"

#include "foodcheck/FoodCheckImport.h"
#include "foodcheck/FoodCheckRecord.h"
#include "foodcheck/FoodCheckWorkbook.h"
#include "foodcheck/forms/QueryUploadRun.h"
#include "foundation/query/ListStatement.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/widgets/ButtonEdit.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/query/forms/SendColorSwatch.h"
#include "platform/Presenter.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

TFoodCheckQueryForm::TFoodCheckQueryForm(const Family &family, QWidget *owner)
    : TFrmQueryForm(owner)
    , family_(family)
{
}

void TFoodCheckQueryForm::AddRecordFilters()
{
    const auto pickWith = [this](TcxButtonEdit *edit) { pick(edit); };
    deBegin = AddDateFilter(QStringLiteral("deBegin"), QStringLiteral("开始日期"));
    deEnd = AddDateFilter(QStringLiteral("deEnd"), QStringLiteral("结束日期"));
    // The date range starts at the three days before today through today, taken from Clock.
    const QDate today = Clock::now().date();
    deBegin->setValue(today.addDays(-3));
    deEnd->setValue(today);
    beGreatKind = AddPickerFilter(QStringLiteral("beGreatKind"), QStringLiteral("样品大类"), pickWith);
    // This hidden edit holds the id chosen with the great kind, and the little-kind picker is
    // limited by its text.
    txtGreatKindID = new QLineEdit(pnlQuery);
    txtGreatKindID->setObjectName(QStringLiteral("txtGreatKindID"));
    txtGreatKindID->hide();
    beLittleKind = AddPickerFilter(QStringLiteral("beLittleKind"), QStringLiteral("样品小类"), pickWith);
    beCompany = AddPickerFilter(QStringLiteral("beCompany"), QStringLiteral("被检单位"), pickWith);
    beChecker = AddPickerFilter(QStringLiteral("beChecker"), QStringLiteral("检测员"), pickWith);
    beProducer = AddPickerFilter(QStringLiteral("beProducer"), QStringLiteral("生产单位"), pickWith);
}

void TFoodCheckQueryForm::AddSentFilter()
{
    const QString all = QStringLiteral("全部");
    // The choice starts on the same text as its third entry.
    cmbIsSend = AddChoiceFilter(QStringLiteral("cmbIsSend"), QStringLiteral("已发送"),
                                {QStringLiteral("是"), QStringLiteral("否"), all}, all);
}

void TFoodCheckQueryForm::AddSendColor()
{
    AddQuerySplitter();
    // The swatch must exist before the list is styled, because SetUpList's hook reads it for every
    // row's background.
    lblSendColor = new TSendColorSwatch(this);
}

void TFoodCheckQueryForm::ReadRecordFilter(FoodCheckFilters::RecordFilter &f) const
{
    f.begin = deBegin->value();
    f.end = deEnd->value();
    f.greatKind = beGreatKind->text();
    f.littleKind = beLittleKind->text();
    f.company = beCompany->text();
    f.checker = beChecker->text();
    f.producer = beProducer->text();
    // The sent filter is passed as the combo's shown text, not as an index.
    f.isSend = cmbIsSend->currentText();
}

void TFoodCheckQueryForm::pick(TcxButtonEdit *edit)
{
    // Picking through a filter's own button clears the filter when the picker is cancelled.
    pickRecordFilter(edit, QueryPickers::OnCancel::Empty);
}

bool TFoodCheckQueryForm::pickRecordFilter(TcxButtonEdit *edit, QueryPickers::OnCancel onCancel)
{
    using namespace QueryPickers;
    // An edit that is none of the five pickers gives false, so callers can handle it themselves.
    if (edit == beGreatKind)
        PickGreatKind(this, edit, txtGreatKindID, onCancel);
    else if (edit == beLittleKind)
        PickLittleKind(this, edit, txtGreatKindID->text(), onCancel);
    else if (edit == beCompany)
        Pick(this, edit, DictionaryKind::InspectedCompany, QStringLiteral("CompanyName"), {}, {}, onCancel);
    else if (edit == beChecker)
        Pick(this, edit, DictionaryKind::UserInfo, QStringLiteral("UserName"), {}, {}, onCancel);
    else if (edit == beProducer)
        Pick(this, edit, DictionaryKind::Producer, QStringLiteral("PRODUCERNAMES"), {}, {}, onCancel);
    else
        return false;
    return true;
}

void TFoodCheckQueryForm::BuildRecordMenus(const QString &excelCaption, const std::function<void(QMenu *)> &first)
{
    SetToolButtonVisible(tbPrintAll, true);
    SetToolButtonVisible(tbImport, false);

    AddSendMenu();

    pmSave = new QMenu(this);
    pmSave->setObjectName(QStringLiteral("pmSave"));
    // Entries added by first come before the two fixed save entries.
    if (first)
        first(pmSave);
    TAV1 = pmSave->addAction(QStringLiteral("转存为TAV文件"), this, &TFoodCheckQueryForm::TAV1Click);
    TAV1->setObjectName(QStringLiteral("TAV1"));
    EXECL1 = pmSave->addAction(excelCaption, this, &TFoodCheckQueryForm::EXECL1Click);
    EXECL1->setObjectName(QStringLiteral("EXECL1"));
    tbSaveto->setMenu(pmSave);
    // With InstantPopup, any press of the save button opens the menu, and the button has no
    // default action.
    tbSaveto->setPopupMode(QToolButton::InstantPopup);
}

void TFoodCheckQueryForm::SetUpList(const QStringList &shown, QString (*caption)(const QString &),
                                    std::function<QString(const QVariant &)> verdictText, bool failedInRed)
{
    ADOQuery1->setVisibleFields(shown);
    for (const QString &field : shown)
        ADOQuery1->setCaption(field, caption(field));
    ADOQuery1->setDisplayText(QStringLiteral("VerdictID"), std::move(verdictText));
    ADOQuery1->setRowStyleHook(
        [this, failedInRed](const QueryListModel &list, int row, int role) -> QVariant {
            // Every row's background comes from the send-colour swatch. With failedInRed, rows
            // whose VerdictID equals FoodCheck::VerdictFail get red text. Other roles get an empty
            // QVariant, which leaves the defaults.
            if (role == Qt::BackgroundRole)
                return lblSendColor->rowBackground(list, row);
            if (failedInRed && role == Qt::ForegroundRole &&
                list.value(row, QStringLiteral("VerdictID")).toInt() == FoodCheck::VerdictFail)
                return QColor(Qt::red);
            return {};
        },
        {Qt::BackgroundRole, Qt::ForegroundRole});
}

void TFoodCheckQueryForm::PrintListedKeys(std::function<void(const QStringList &keys)> print)
{
    const ListStatement list = ListStatement::Of(*ADOQuery1);
    // Nothing runs for a list without a statement or with no rows.
    if (list.isEmpty() || list.rows <= 0)
        return;
    RunTask(
        QStringLiteral("正在生成报表……"),
        [list, print = std::move(print)](TaskControl &control) {
            control.describe(QStringLiteral("已读 %1 / %2 条"));
            const QStringList keys = list.texts(control.database(), &control, QStringLiteral("FoodCheckID"));
            control.check();
            // The library says how far its own work got, where it does (ReportHost).
            control.describe({});
            control.progress(-1, 0);
            // print is skipped when the statement yields no keys.
            if (!keys.isEmpty())
                print(keys);
        },
        [](BackgroundTask::Outcome outcome, const QString &error) {
            // Only a failure shows its error; the other outcomes end silently.
            if (outcome == BackgroundTask::Outcome::Failed)
                MyApp::ShowError(error);
        });
}

void TFoodCheckQueryForm::tbDeleteClick()
{
    const QString key = CurrentText(QStringLiteral("FoodCheckID"));
    if (key.isEmpty())
        return;
    if (!family_.askDelete(QStringLiteral("该操作将会删除当前选中的检测记录及子项，\r\n确定要进行吗？"), this))
        return;
    // The record is deleted by its key alone, and the list is reopened afterwards so the deleted
    // row disappears.
    FoodCheckStore::Delete(key);
    ReopenList();
}

void TFoodCheckQueryForm::btnQueryClick()
{
    const QueryCondition c = CurrentCondition();
    ADOQuery1->setUniqueOrder(true);
    // The statement and its bound values come from the same condition, so placeholders and values
    // match.
    ADOQuery1->open(family_.listSelect(c), c.values());
}

void TFoodCheckQueryForm::tbSendClick()
{
    // The callback reopens the list, so changes to the sent state show.
    RunQueryUpload(*this, family_.upload(), SendMode(), CurrentCondition(), [this] { ReopenList(); });
}

void TFoodCheckQueryForm::EXECL1Click()
{
    if (!ADOQuery1->isOpen() || RecordCount() <= 0) {
        MyApp::ShowWarning(QStringLiteral("您还没有选定数据！"));
        return;
    }
    // The workbook lists the records by sample number from a statement of its own: the window keeps its list, its
    // columns and its order.
    const QueryCondition c = CurrentCondition();
    // RecordCount() is passed as the row count of the workbook's own statement.
    FoodCheckWorkbook::Export(Runner(), ListStatement{family_.workbookSelect(c), c.values(), RecordCount()});
}

void TFoodCheckQueryForm::ImportWorkbook()
{
    FileRequest request;
    request.filter = QStringLiteral(" Excel File(*.xls)|*.xls");
    const QString file = Presenter::current().openFileName(request);
    // An empty file name from the dialog means nothing was chosen, so nothing is imported.
    if (file.isEmpty())
        return;
    FoodCheckImport::ImportWorkbook(file, family_.checkType);
    // The query is run again after the import, so that imported records can appear in the list.
    RunQuery();
}
