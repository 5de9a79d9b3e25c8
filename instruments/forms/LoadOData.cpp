/*
 * Shows an export file of another tester in an upper grid and the station's stored results in a
 * lower grid, and imports the rows the user picks. The constructor reads the colours and the rate
 * threshold from the registry, loads the device's field map and the file, and records the largest
 * result id before any import happens. LoadODataLocalModel holds the lower grid's rows. SetPaint
 * gives it the threshold, that id and the two colours, and its data() uses them to paint failing
 * rates and rows added later. Each import ends with a fresh query of the lower grid, so the new
 * rows appear painted.
 */
#include "instruments/forms/LoadOData.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/text/WinColor.h"
#include "foundation/widgets/DateBox.h"
#include "foundation/widgets/Myform.h"
#include "instruments/AccessTable.h"
#include "instruments/ProviderTypes.h"
#include "instruments/forms/ImportGrid.h"
#include "platform/Presenter.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Load reads these columns by position: 0 is the id used for painting, 1 to 10 fill the text cells
// and 11 is the rate. The left joins keep a result whose species, place or user row is missing,
// and show an empty cell for it. Changing the order here needs the same change in Load and
// Headers.
const QString LoadODataSelect = QStringLiteral(
    "select v.VRESULTID, s.Specials, v.TIMEDO, v.COMPANY, v.PRODUCER, p.ProducePlace, v.CHECKUNIT, u.UserName, "
    "v.ISSEND, v.UPLOADDATE, v.PROVIDERTYPE, v.RATE from T_VRESULT v "
    "left join T_SPECIALS s on s.SpecialsID = v.SpecialsID "
    "left join T_PRODUCEPLACE p on p.ProducePlaceID = v.ProducePlaceID "
    "left join T_USERINFO u on u.UserID = v.UserID ");

// "仪器种类": the display name of the code, "TAVO" for a code the table does not know.
QString loadODataKind(const QString &code)
{
    // Each entry is compared only by its text before the first '=' and ignoring case, so "abc"
    // matches an entry starting "ABC=". The name shown comes from ProviderTypes::DisplayName.
    for (const QString &line : ProviderTypes::ProviderTypeNames())
        if (line.section(QLatin1Char('='), 0, 0).compare(code, Qt::CaseInsensitive) == 0)
            return ProviderTypes::DisplayName(code);
    // Any code that matches no entry ends here.
    return QStringLiteral("TAVO");
}

}  // namespace

QStringList LoadODataLocalModel::Headers()
{
    // There are eleven headers, in the order Load builds each row's cells. columnCount is their
    // number, so a new column needs both a header here and a cell there.
    return {QStringLiteral("果蔬品种"), QStringLiteral("检测日期"), QStringLiteral("被检单位"),
            QStringLiteral("生产单位"), QStringLiteral("产地"),     QStringLiteral("检测单位"),
            QStringLiteral("检测员"),   QStringLiteral("已发送"),   QStringLiteral("发送日期"),
            QStringLiteral("仪器种类"), QStringLiteral("抑制率")};
}

// This is a flat table: a valid parent has no children, in both rowCount and columnCount.
int LoadODataLocalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int LoadODataLocalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Headers().size());
}

QVariant LoadODataLocalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row &row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // value() returns an empty string for a column with no cell, so a short row shows blanks
        // instead of failing.
        return row.cells.value(index.column());
    case Qt::ForegroundRole:
        // With threshold 50, a rate of 50 or 62.5 takes the failing colour and 49.9 does not. A
        // null rate never does.
        if (row.rate && *row.rate >= threshold_)
            return failing_;
        return {};
    case Qt::BackgroundRole:
        // lastId_ is the largest VRESULTID when the window opened. With lastId_ 120, a row with id
        // 121 is painted and 120 is not. An empty table gives 0, so every row with a positive id
        // is painted.
        if (row.id > lastId_)
            return imported_;
        return {};
    default:
        return {};
    }
}

QVariant LoadODataLocalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal display text is supplied; row labels and other roles come from the base
    // class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Headers().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool LoadODataLocalModel::Load(const QString &where, const QVariantList &params)
{
    QSqlQuery q(dmPublic->Database());
    // The where text is added to the shared select and the result is ordered newest first; params
    // are passed with the statement for its ? placeholders. A failing statement is logged and
    // returns before the reset, so the grid keeps its previous rows.
    if (!TdmPublic::ExecBound(q, LoadODataSelect + where + QStringLiteral(" order by v.TIMEDO desc"), params)) {
        Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("ExecSQLError"));
        return false;
    }
    // The reset wraps the whole refill, so attached views drop their old indexes and read the new
    // rows once, at the end.
    beginResetModel();
    rows_.clear();
    while (q.next()) {
        Row row;
        row.id = q.value(0).toInt();
        // A null RATE leaves rate empty. That blanks the last cell and keeps the row out of the
        // failing colour.
        if (!q.value(11).isNull())
            row.rate = q.value(11).toDouble();
        // Cells follow the Headers order. Dates pass through DateText::DisplayText, and ISSEND 1
        // shows "是" while any other value shows "否".
        row.cells = {q.value(1).toString(),
                     DateText::DisplayText(q.value(2).toString()),
                     q.value(3).toString(),
                     q.value(4).toString(),
                     q.value(5).toString(),
                     q.value(6).toString(),
                     q.value(7).toString(),
                     q.value(8).toInt() == 1 ? QStringLiteral("是") : QStringLiteral("否"),
                     DateText::DisplayText(q.value(9).toString()),
                     loadODataKind(q.value(10).toString()),
                     row.rate ? NumberText::general(*row.rate) : QString()};
        rows_ << row;
    }
    endResetModel();
    return true;
}

void LoadODataLocalModel::SetPaint(int threshold, int lastId, const QColor &failing, const QColor &imported)
{
    threshold_ = threshold;
    lastId_ = lastId;
    failing_ = failing;
    imported_ = imported;
    // dataChanged over every cell makes views read the colour roles again. It is skipped when
    // there are no rows, because index(-1, …) would be invalid.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, columnCount() - 1));
}

void TfrmLoadOData::ShowLoadODataForm(QObject *owner, int kind, const QString &fileName, const QString &deviceName)
{
    // If the dialog is destroyed during exec, the QPointer reads null and delete does nothing. A
    // throwing constructor leaves nothing to delete and passes its AppError on to the caller.
    QPointer<TfrmLoadOData> window = new TfrmLoadOData(qobject_cast<QWidget *>(owner), kind, fileName, deviceName);
    window->exec();
    delete window.data();
}

TfrmLoadOData::TfrmLoadOData(QWidget *owner, int kind, const QString &fileName, const QString &deviceName)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLoadOData"));
    setWindowTitle(QStringLiteral("其它设备数据导入"));
    const QDateTime now = Clock::now();
    // Each colour is read as a number from the system settings, with the same number used as the
    // text default and as ReadNumber's fallback.
    loadColor_ = WinColor::ReadNumber(MyReg::ReadSystemString(QStringLiteral("loadColor"), QStringLiteral("15780518")),
                                      15780518);
    disqColor_ = WinColor::ReadNumber(MyReg::ReadSystemString(QStringLiteral("DisqColor"), QStringLiteral("255")), 255);
    const QString thresholdText =
        MyReg::ReadString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false, QStringLiteral("50"));
    bool whole = false;
    // The text is trimmed, so " 50 " reads 50. "50.5" or empty text leaves whole false and stops
    // construction.
    threshold_ = thresholdText.trimmed().toInt(&whole);
    if (!whole)
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(thresholdText));

    // The label's code is kept for the importer; its name selects both the field map and the
    // Access table.
    const OtherDevice::DeviceLabel label = OtherDevice::ParseLabel(deviceName);
    code_ = label.code;
    map_ = OtherDevice::ReadFieldMap(label.name);
    if (map_.isEmpty())
        throw AppError(QStringLiteral("没有正确获得") + deviceName + QStringLiteral("设备字段对应表"));
    // Only kind 1 reads the device's Access table; every other kind is read as a workbook. Either
    // failure stops construction.
    if (kind == 1) {
        QString error;
        if (!AccessTable::Read(fileName, OtherDevice::AccessTable(label.name), file_, &error)) {
            Mylog::WriteQuietly(error, QStringLiteral("LoadExclError"));
            throw AppError(QStringLiteral("配置文件错误！"));
        }
    } else if (!ImportExcelToDataSet(file_, fileName)) {
        throw AppError(fileName + QStringLiteral(": the workbook cannot be read"));
    }
    // This is read after the file but before any import, so it separates results that existed at
    // opening from those this window adds. coalesce turns an empty table into 0.
    lastId_ = dmPublic->Scalar(QStringLiteral("select coalesce(max(VRESULTID), 0) from T_VRESULT")).toInt();

    auto *layout = new QVBoxLayout(this);
    dbgLoad = new QTableView(this);
    dbgLoad->setObjectName(QStringLiteral("dbgLoad"));
    // The file's records fill the upper grid; btnLoadClick later asks the same grid which rows are
    // chosen.
    fileModel_ = ImportGrid::Show(dbgLoad, file_, 77);
    layout->addWidget(dbgLoad, 1);

    rdbLoadAll = new QRadioButton(QStringLiteral("所有数据"), this);
    rdbLoadAll->setObjectName(QStringLiteral("rdbLoadAll"));
    rdbLoadChoice = new QRadioButton(QStringLiteral("以上选择的数据"), this);
    rdbLoadChoice->setObjectName(QStringLiteral("rdbLoadChoice"));
    // "以上选择的数据" is checked by default, so only rows picked in the upper grid are imported unless
    // "所有数据" is chosen.
    rdbLoadChoice->setChecked(true);
    btnLoad = new QPushButton(QStringLiteral("导入(&L)"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnClose = new QPushButton(QStringLiteral("退出(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *choice = new QHBoxLayout;
    choice->addWidget(rdbLoadAll);
    choice->addWidget(rdbLoadChoice);
    choice->addStretch();
    choice->addWidget(btnLoad);
    choice->addWidget(btnClose);
    layout->addLayout(choice);

    auto *localBox = new QGroupBox(QStringLiteral("本地数据"), this);
    auto *localLayout = new QVBoxLayout(localBox);
    local_ = new LoadODataLocalModel;
    // Parenting the model to the dialog frees it together with the dialog.
    local_->setParent(this);
    dbgLocal = new QTableView(localBox);
    dbgLocal->setObjectName(QStringLiteral("dbgLocal"));
    dbgLocal->setModel(local_);
    dbgLocal->setSelectionBehavior(QAbstractItemView::SelectRows);
    localLayout->addWidget(dbgLocal);
    dtpBegin = new DateBox(now.date().addDays(-60), localBox);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    dtpEnd = new DateBox(now.date(), localBox);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    BitBtn1 = new QPushButton(QStringLiteral("查询"), localBox);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    Label2 = new QLabel(QStringLiteral("导入数据颜色"), localBox);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAutoFillBackground(true);
    Label2->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal; eventFilter turns a mouse release on it into Label2Click.
    Label2->installEventFilter(this);
    auto *period = new QHBoxLayout;
    period->addWidget(dtpBegin);
    period->addWidget(new QLabel(QStringLiteral("至"), localBox));
    period->addWidget(dtpEnd);
    period->addWidget(BitBtn1);
    period->addStretch();
    period->addWidget(Label2);
    localLayout->addLayout(period);
    layout->addWidget(localBox, 1);

    connect(btnLoad, &QPushButton::clicked, this, &TfrmLoadOData::btnLoadClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmLoadOData::BitBtn1Click);

    // The paint values are set before the first Load, so the first rows are already coloured; the
    // label then shows the import colour.
    repaintLocal();
    paintLabel();
    // The first list covers results after the date 60 days back, the same day the begin box starts
    // on.
    local_->Load(QStringLiteral("where v.TIMEDO > ?"), {DateText::FormatDate(now.date().addDays(-60))});
    setWindowTitle(label.name + QStringLiteral("设备数据导入"));
    Myform::ScaleToScreen(this);
}

void TfrmLoadOData::repaintLocal()
{
    // The failing colour comes from DisqColor and the import colour from loadColor, both converted
    // on every call.
    local_->SetPaint(threshold_, lastId_, WinColor::ToColor(disqColor_), WinColor::ToColor(loadColor_));
}

void TfrmLoadOData::paintLabel()
{
    QPalette palette = Label2->palette();
    // The Window role is the label's background because autoFillBackground was turned on.
    palette.setColor(QPalette::Window, WinColor::ToColor(loadColor_));
    Label2->setPalette(palette);
}

bool TfrmLoadOData::eventFilter(QObject *watched, QEvent *event)
{
    // Only a release opens the chooser. Returning true stops the label from handling the event
    // further.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        Label2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLoadOData::BitBtn1Click()
{
    // Adding a day and using < makes the end date inclusive: a range ending on day D takes every
    // result before the start of D+1.
    local_->Load(QStringLiteral("where v.TIMEDO >= ? and v.TIMEDO < ?"),
                 {DateText::FormatDate(dtpBegin->date()), DateText::FormatDate(dtpEnd->date().addDays(1))});
}

void TfrmLoadOData::btnLoadClick()
{
    // The all flag and file_'s record count let "所有数据" cover every record, not just the picked
    // rows.
    const QList<int> rows = ImportGrid::ChosenRows(dbgLoad, rdbLoadAll->isChecked(), file_.recordCount());
    // On both paths the cursor is restored before the message box, so the box never shows under
    // the wait cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const OtherDevice::Counts counts = OtherDevice::Importer(map_, code_).Import(file_, rows);
        QGuiApplication::restoreOverrideCursor();
        MyApp::ShowInfo(OtherDevice::FinalText(counts));
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Mylog::WriteQuietly(ErrorText(e), QStringLiteral("LoadExcelError"));
        MyApp::ShowInfo(QStringLiteral("数据导入失败，请重试"));
    }
    // The requery runs after success and after failure alike, so whatever was stored shows in the
    // import colour.
    BitBtn1Click();
}

void TfrmLoadOData::Label2Click()
{
    const auto chosen = Presenter::current().chooseColor(loadColor_);
    // nullopt means the chooser was cancelled, and nothing changes.
    if (!chosen)
        return;
    loadColor_ = *chosen;
    // The colour is stored as decimal text, then the label and the grid are repainted with it.
    MyReg::WriteSystemString(QStringLiteral("LoadColor"), QString::number(loadColor_));
    paintLabel();
    repaintLocal();
}
