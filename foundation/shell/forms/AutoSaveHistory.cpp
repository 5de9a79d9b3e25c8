/*
 * Lists auto-saved pesticide results in a query window filtered by a date range and an instrument
 * type, and passes a chosen row to the result entry that AutoSaveResults::EntryFor names, through
 * the window registry. The constructor marks the window open under its kind and the destructor
 * marks it closed, which lets Instance and ShowAutoSaveHistory reuse one window. btnQueryClick
 * builds the condition and opens the list; tbEditClick opens the entry and, when the entry reports
 * a save and the stored row is removed, reopens the list.
 */
#include "foundation/shell/forms/AutoSaveHistory.h"

#include "foundation/shell/AutoSaveResults.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/DateEdit.h"

#include <QComboBox>
#include <QTableView>

TFrmAutoSaveHistory::TFrmAutoSaveHistory(QWidget *owner)
    : TFrmQueryForm(owner)
{
    setObjectName(QStringLiteral("FrmAutoSaveHistory"));
    setWindowTitle(QStringLiteral("自动保存的检测数据"));
    deBegin = new TcxDateEdit;
    deBegin->setObjectName(QStringLiteral("deBegin"));
    AddQueryControl(QStringLiteral("开始日期"), deBegin);
    deEnd = new TcxDateEdit;
    deEnd->setObjectName(QStringLiteral("deEnd"));
    AddQueryControl(QStringLiteral("结束日期"), deEnd);
    cmbProviderType = new QComboBox;
    cmbProviderType->setObjectName(QStringLiteral("cmbProviderType"));
    cmbProviderType->setEditable(true);
    cmbProviderType->addItems(AutoSaveResults::ProviderTypes());
    AddQueryControl(QStringLiteral("仪器类型"), cmbProviderType);
    AddQuerySplitter();

    // Only querying and opening a row stay available; adding, deleting, sending, both prints,
    // saving to a file and importing are hidden.
    for (QToolButton *b : {tbAdd, tbDelete, tbSend, tbPrint, tbPrintAll, tbSaveto, tbImport})
        SetToolButtonVisible(b, false);

    ADOQuery1->setVisibleFields({QStringLiteral("IndexNo"), QStringLiteral("UserID"), QStringLiteral("RATE"),
                                 QStringLiteral("TIMEDO"), QStringLiteral("PROVIDERTYPE"), QStringLiteral("Channel")});
    ADOQuery1->setCaption(QStringLiteral("IndexNo"), QStringLiteral("流水号"));
    ADOQuery1->setCaption(QStringLiteral("UserID"), QStringLiteral("检测人编号"));
    ADOQuery1->setCaption(QStringLiteral("RATE"), QStringLiteral("抑制率"));
    ADOQuery1->setCaption(QStringLiteral("TIMEDO"), QStringLiteral("检测时间"));
    ADOQuery1->setCaption(QStringLiteral("PROVIDERTYPE"), QStringLiteral("检测仪器类型"));
    ADOQuery1->setCaption(QStringLiteral("Channel"), QStringLiteral("检测通道"));

    WindowRegistry::instance().markOpen(WindowKind::AutoSaveHistory, this);
}

TFrmAutoSaveHistory::~TFrmAutoSaveHistory()
{
    WindowRegistry::instance().markClosed(WindowKind::AutoSaveHistory, this);
}

TFrmAutoSaveHistory *TFrmAutoSaveHistory::Instance()
{
    return qobject_cast<TFrmAutoSaveHistory *>(WindowRegistry::instance().window(WindowKind::AutoSaveHistory));
}

TFrmAutoSaveHistory *TFrmAutoSaveHistory::ShowAutoSaveHistory(QWidget *owner, int providerIndex)
{
    // The window goes into the main window's MDI area (the owner's), not inside the owner itself.
    Q_UNUSED(owner)
    TFrmAutoSaveHistory *w = Instance();
    // A second call reuses the open window instead of creating another; the dates, type and query
    // below are applied again either way.
    if (!w)
        w = new TFrmAutoSaveHistory;
    if (providerIndex == 0 || providerIndex == 1) {
        const QDate today = Clock::now().date();
        w->deBegin->setValue(today);
        w->deEnd->setValue(today);
    } else if (providerIndex == 2 || providerIndex == 3) {
        w->deBegin->clear();
        w->deEnd->clear();
    }
    // An index outside the type list, e.g. -1 or the list's count, leaves no type selected and an
    // empty edit text.
    if (providerIndex >= 0 && providerIndex < w->cmbProviderType->count()) {
        w->cmbProviderType->setCurrentIndex(providerIndex);
    } else {
        w->cmbProviderType->setCurrentIndex(-1);
        w->cmbProviderType->setEditText(QString());
    }
    // The query runs before the window is shown, so it appears already filled.
    w->RunQuery();
    w->ShowMdiChild();
    return w;
}

void TFrmAutoSaveHistory::btnQueryClick()
{
    const QueryCondition c =
        AutoSaveResults::Condition(deBegin->value(), deEnd->value(), cmbProviderType->currentText());
    ADOQuery1->open(AutoSaveResults::Select(c), c.values());
}

void TFrmAutoSaveHistory::tbEditClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QueryListModel &list = *ADOQuery1;
    // The entry kind and its arguments come from the row's instrument type, channel, user, rate
    // and check time; a time that does not parse passes a null QDateTime.
    const AutoSaveResults::EntryCall call = AutoSaveResults::EntryFor(
        list.text(row, QStringLiteral("PROVIDERTYPE")), list.value(row, QStringLiteral("Channel")).toInt(),
        list.text(row, QStringLiteral("UserID")), list.value(row, QStringLiteral("RATE")).toDouble(),
        DateText::Parse(list.text(row, QStringLiteral("TIMEDO"))).value_or(QDateTime()));
    const qint64 id = list.value(row, QStringLiteral("VResultID")).toLongLong();
    const std::optional<QVariant> saved = WindowRegistry::instance().show(call.kind, this, call.args);
    // Only an entry that exists, returns true and whose stored row is then removed reopens the
    // list; nullopt or false leaves the row in place.
    if (saved && saved->toBool() && AutoSaveResults::Remove(id))
        ADOQuery1->reopen();
}
