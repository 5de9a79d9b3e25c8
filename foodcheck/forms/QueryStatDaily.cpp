/*
 * Lists the daily statistics reports in the shared query form. The panel holds date, kind, sample,
 * checker and sent filters. CurrentFilter collects them into a StatDailyQuery::Filter, and
 * btnQueryClick opens the list on the condition they give. That condition is kept in
 * lastCondition_, so an upload packs what the last query selected, not what the panel shows now.
 * Rows are tinted by the send-colour swatch. Add, edit and delete go to the daily entry window or
 * StatDailyQuery, then reopen the list.
 */
#include "foodcheck/forms/QueryStatDaily.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/TavExport.h"
#include "foodcheck/forms/QueryPickers.h"
#include "foodcheck/forms/QueryUploadRun.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/ButtonEdit.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/query/forms/SendColorSwatch.h"

#include <QComboBox>
#include <QLineEdit>

TfrmQueryStatDaily::TfrmQueryStatDaily(QWidget *owner)
    : TFrmQueryForm(owner)
{
    setObjectName(QStringLiteral("frmQueryStatDaily"));
    setWindowTitle(QStringLiteral("检测日报数据查询"));
    buildPanel();
    SetToolButtonVisible(tbPrint, false);
    SetToolButtonVisible(tbPrintAll, false);
    const QStringList shown = StatDailyQuery::ShownFields();
    ADOQuery1->setVisibleFields(shown);
    for (const QString &field : shown)
        ADOQuery1->setCaption(field, StatDailyQuery::Caption(field));
    // Only the background role is styled, and the swatch chooses each row's colour from the list.
    ADOQuery1->setRowStyleHook(
        [this](const QueryListModel &list, int row, int) { return lblSendColor->rowBackground(list, row); },
        {Qt::BackgroundRole});
    WindowRegistry::instance().markOpen(WindowKind::QueryStatDaily, this);
    // The default range runs from three days back through today, set before the first query. For
    // example, on the 10th it covers the 7th to the 10th.
    const QDate today = Clock::now().date();
    deBegin->setValue(today.addDays(-3));
    deEnd->setValue(today);
    RunQuery();
}

TfrmQueryStatDaily::~TfrmQueryStatDaily()
{
    WindowRegistry::instance().markClosed(WindowKind::QueryStatDaily, this);
}

TfrmQueryStatDaily *TfrmQueryStatDaily::Instance()
{
    return qobject_cast<TfrmQueryStatDaily *>(WindowRegistry::instance().window(WindowKind::QueryStatDaily));
}

TfrmQueryStatDaily *TfrmQueryStatDaily::ShowQueryStatDailyForm(QWidget *owner)
{
    Q_UNUSED(owner)
    TfrmQueryStatDaily *w = Instance();
    if (!w)
        w = new TfrmQueryStatDaily;
    w->ShowMdiChild();
    return w;
}

void TfrmQueryStatDaily::buildPanel()
{
    const auto pickWith = [this](TcxButtonEdit *edit) { pick(edit); };
    deBegin = AddDateFilter(QStringLiteral("deBegin"), QStringLiteral("开始日期"));
    deEnd = AddDateFilter(QStringLiteral("deEnd"), QStringLiteral("结束日期"));
    beGreatKind = AddPickerFilter(QStringLiteral("beGreatKind"), QStringLiteral("食品大类"), pickWith);
    // This hidden edit holds the picked great kind's key. The little-kind picker narrows by it;
    // when it is empty, all little kinds are listed.
    txtGreatKindID = new QLineEdit(pnlQuery);
    txtGreatKindID->setObjectName(QStringLiteral("txtGreatKindID"));
    txtGreatKindID->hide();
    beLittleKind = AddPickerFilter(QStringLiteral("beLittleKind"), QStringLiteral("食品小类"), pickWith);
    beSampleName = AddPickerFilter(QStringLiteral("beSampleName"), QStringLiteral("样品名称"), pickWith);
    beChecker = AddPickerFilter(QStringLiteral("beChecker"), QStringLiteral("检测员"), pickWith);
    cmbIsSend = AddChoiceFilter(QStringLiteral("cmbIsSend"), QStringLiteral("已发送"),
                                {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("全部")},
                                QStringLiteral("全部"));
    AddQuerySplitter();
    // The swatch is made after the panel, and the row style hook reads it for each row's colour.
    lblSendColor = new TSendColorSwatch(this);
}

StatDailyQuery::Filter TfrmQueryStatDaily::CurrentFilter() const
{
    StatDailyQuery::Filter f;
    f.begin = deBegin->value();
    f.end = deEnd->value();
    f.greatKind = beGreatKind->text();
    f.littleKind = beLittleKind->text();
    f.sampleName = beSampleName->text();
    f.checker = beChecker->text();
    f.isSend = cmbIsSend->currentText();
    return f;
}

void TfrmQueryStatDaily::btnQueryClick()
{
    // The condition is stored for tbSendClick as well as used for this list.
    lastCondition_ = StatDailyQuery::Condition(CurrentFilter());
    ADOQuery1->open(StatDailyQuery::ListSelect(lastCondition_), lastCondition_.values());
}

void TfrmQueryStatDaily::pick(TcxButtonEdit *edit)
{
    if (edit == beGreatKind) {
        // The default OnCancel::Empty applies here, so a cancel clears both the great kind name
        // and its key.
        QueryPickers::PickGreatKind(this, edit, txtGreatKindID);
    } else if (edit == beLittleKind) {
        QueryPickers::PickLittleKind(this, edit, txtGreatKindID->text());
    } else if (edit == beSampleName) {
        // With a little kind typed, sample names are narrowed by the ID looked up for that name.
        // With a blank one, all sample names are offered.
        const QString littleKind = beLittleKind->text().trimmed();
        if (littleKind.isEmpty())
            QueryPickers::Pick(this, edit, DictionaryKind::Specials, QStringLiteral("Specials"));
        else
            QueryPickers::Pick(this, edit, DictionaryKind::Specials, QStringLiteral("Specials"),
                               QStringLiteral("LittleKindID = ?"), {EntryLists::LittleKindID(littleKind)});
    } else if (edit == beChecker) {
        QueryPickers::Pick(this, edit, DictionaryKind::UserInfo, QStringLiteral("UserName"));
    }
}

void TfrmQueryStatDaily::tbAddClick()
{
    const auto saved = WindowRegistry::instance().show(WindowKind::StatDaily, this, {false, QString()});
    if (saved && saved->toBool())
        ReopenList();
}

void TfrmQueryStatDaily::tbEditClick()
{
    const QString key = CurrentText(QStringLiteral("StatDailyID"));
    if (key.isEmpty())
        return;
    // The report is opened in edit mode by its StatDailyID. The list reopens only when the entry
    // window returns true.
    const auto saved = WindowRegistry::instance().show(WindowKind::StatDaily, this, {true, key});
    if (saved && saved->toBool())
        ReopenList();
}

void TfrmQueryStatDaily::tbDeleteClick()
{
    const QString key = CurrentText(QStringLiteral("StatDailyID"));
    if (key.isEmpty())
        return;
    // The delete runs only after the user confirms, and the list is then reopened without the
    // record.
    if (!MyApp::AskYesNo(QStringLiteral("该操作将会删除当前选中的记录，\r\n确定要继续吗？")))
        return;
    StatDailyQuery::Delete(key);
    ReopenList();
}

void TfrmQueryStatDaily::tbSendClick()
{
    // The reports of the last query are packed; the server's answer marks exactly those.
    RunQueryUpload(*this, StatDailyQuery::Upload(), 1, lastCondition_, {});
}

void TfrmQueryStatDaily::tbSavetoClick()
{
    // The open list is written into the daily export file under the daily title and name.
    TavExport::Export(Runner(), TavExport::DailyTitle, TavExport::DailyName, TavExport::StatDaily(*ADOQuery1));
}
