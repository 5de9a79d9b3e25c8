// The main window's stored records and its import of instruments' export files: the records that the Optizen
// photometers, the QELD-10 tester and the ANC tester hand over finished become food-check records
// (foodcheck/InstrumentRecords), which the other-methods query then shows as a ReopenableQuery; the entries of the
// import menu open the import window of the instrument's file, and the workbook entries import check records.
#include "app/mainwindow/MainForm.h"

#include "foodcheck/FoodCheckImport.h"
#include "foodcheck/InstrumentRecords.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/InstrumentReceivers.h"
#include "foundation/shell/WindowRegistry.h"
#include "platform/Presenter.h"

#include <QAction>
#include <QGuiApplication>
#include <QTimer>
#include <exception>

namespace {

// At most this many ANC records of one burst are listed (bound values of one statement).
constexpr qsizetype RefreshKeyLimit = 500;

template <class Interface>
Interface *otherMethodsQuery()
{
    return WindowRegistry::instance().window<Interface>(WindowKind::QueryCheckOthers);
}

}  // namespace

void TfrmMain::openOtherMethodsQuery()
{
    if (!WindowRegistry::instance().isOpen(WindowKind::QueryCheckOthers))
        runRegistered(WindowKind::QueryCheckOthers, {false});
}

void TfrmMain::DATAChecker1ReceiveOptizen2120Data(const QString &item, const QString &channel, const QString &data,
                                                  const QString &unit)
{
    if (QAction *history = action(QStringLiteral("actCheckOthersHistory")))
        history->setEnabled(true);
    auto *query = otherMethodsQuery<OptizenReceiver>();
    if (!query)
        return;
    QString project = item;
    QString dataUnit = unit;
    // The 2120A reports item codes; the panel knows the item's name and the unit it asked for.
    if (ShownDeviceIndicator == MainWindowRules::Optizen2120A) {
        project = query->OptizenItemName();
        dataUnit = query->OptizenUnit();
    }
    if (InstrumentRecords::StoreOptizenReading(project, channel, data, dataUnit))
        refreshOtherMethodsQuery(RecordRefresh::Optizen);
}

void TfrmMain::DATAChecker1ReceiveQELD10CheckData(const QString &project, const QString &time, const QString &sampleNo,
                                                  double value)
{
    openOtherMethodsQuery();
    if (InstrumentRecords::StoreQELDRecord(project, time, sampleNo, value))
        refreshOtherMethodsQuery(RecordRefresh::QELD);
}

void TfrmMain::DATAChecker1ReceiveANCCheckData(const QString &project, const QString &time, const QString &sampleNo,
                                               const QString &value)
{
    openOtherMethodsQuery();
    if (const auto key = InstrumentRecords::StoreANCRecord(project, time, sampleNo, value))
        refreshOtherMethodsQuery(RecordRefresh::ANC, *key);
}

void TfrmMain::refreshOtherMethodsQuery(RecordRefresh kind, const QString &key)
{
    // A reply of the photometer or a tester's memory brings many records at once: the query is reopened once
    // they are all in.
    const bool scheduled = pendingRefresh_ != RecordRefresh::None;
    if (kind != pendingRefresh_)
        refreshKeys_.clear();
    pendingRefresh_ = kind;
    if (!key.isEmpty()) {
        refreshKeys_ << key;
        if (refreshKeys_.size() > RefreshKeyLimit)
            refreshKeys_.removeFirst();
    }
    if (scheduled)
        return;
    QTimer::singleShot(0, this, [this] {
        const RecordRefresh chosen = pendingRefresh_;
        const QStringList keys = refreshKeys_;
        pendingRefresh_ = RecordRefresh::None;
        refreshKeys_.clear();
        auto *query = otherMethodsQuery<ReopenableQuery>();
        if (!query)
            return;
        const QDate today = Clock::now().date();
        const InstrumentRecords::Selection selection = chosen == RecordRefresh::Optizen ? InstrumentRecords::OptizenRefresh(today)
                                                       : chosen == RecordRefresh::QELD  ? InstrumentRecords::QELDRefresh(today)
                                                                                        : InstrumentRecords::ANCRefresh(keys);
        query->ReopenQuery(selection.select, selection.values);
    });
}

void TfrmMain::LoadInstrumentFile(int tag, const QString &caption)
{
    const QString label = MainWindowRules::ImportLabel(caption);
    if (tag == 2) {
        runRegistered(WindowKind::ImportJiDaText);
        return;
    }
    const QString category = QStringLiteral("LoadExclError");
    try {
        const QString file = Presenter::current().openFileName(
            {QString(), QString(), QString(), MainWindowRules::ImportFileFilter(tag, label), QString()});
        if (file.isEmpty())
            return;
        repaint();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        struct CursorBack {
            ~CursorBack() { QGuiApplication::restoreOverrideCursor(); }
        } cursorBack;
        if (!WindowRegistry::instance().show(WindowKind::LoadOData, this, {tag, file, label}))
            Mylog::WriteQuietly(QStringLiteral("the import window of instruments' files is not part of the program"),
                                category);
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(ErrorText(e), category);
        MyApp::ShowError(QStringLiteral("文件打开失败，请重试"));
    } catch (...) {
        Mylog::WriteQuietly(QStringLiteral("unknown error"), category);
        MyApp::ShowError(QStringLiteral("文件打开失败，请重试"));
    }
}

void TfrmMain::ImportCheckRecordsExcel(int checkType)
{
    FileRequest request;
    request.filter = QStringLiteral(" Excel File(*.xls *.xlsx)|*.xls;*.xlsx");
    const QString file = Presenter::current().openFileName(request);
    if (file.isEmpty())
        return;
    FoodCheckImport::ImportWorkbook(file, checkType);
}
