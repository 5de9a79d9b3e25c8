#pragma once
// The logic of the 808G record list (TFrmTMYQ808GCheck): the in-memory table of the records read from the tester,
// the four tester buttons with their messages, and the way of a row into the database (the duplicate test, then
// the editor). The window only binds its grid to the model and forwards its buttons.
#include "instruments/TMYQ808G.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

// One record as the list hands it to the editor.
struct TTMYQ808GData {
    QString MachNo, SampleName, SampleNo, CheckItem, Result, JudgeResult;
    QDateTime CheckDate;
    QString StallNo, Weight, DealWay;
};

// qryData: one row per record read, texts as the tester holds them, CheckDate the record time.
class TMYQ808GRecordModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { SampleNo, SampleName, CheckItem, Result, JudgeResult, CheckDate, StallNo, Weight, Dealway, MachNo,
                  ColumnCount };
    static QString FieldName(int column);
    static QString Caption(int column);
    static bool Shown(int column);

    using QAbstractTableModel::QAbstractTableModel;

    void Append(const DataRecord &record, const QDateTime &now);
    void Clear();
    bool RemoveRecord(int row);
    QString Text(int row, int column) const;
    TTMYQ808GData Record(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<QStringList> rows_;
};

class TMYQ808GRecordList
{
public:
    // The instrument tag of the records the editor stores.
    static QString Instrument() { return QStringLiteral("TMYQ808G"); }

    // Without a transport the tester is reached through libusb.
    explicit TMYQ808GRecordList(std::shared_ptr<UsbBulkTransport> transport = {});

    TMYQ808GRecordModel qryData;
    TTMYQ808G &tester() { return tester_; }

    // "获取全部数据".
    void GetAll();
    // "获取最新数据" from the date text; false (after the message) when it holds no date.
    bool GetNewest(const QString &dateText);
    // "设置检测单位" with the trimmed name; "同步仪器时间".
    void SetCompany(const QString &unitName);
    void SyncTime();
    void Delete(int row);

    // "数据入库" for a row: a record already stored is refused and leaves the list; otherwise the editor gets it,
    // and it leaves the list when the editor saved it.
    using Editor = std::function<bool(const TTMYQ808GData &data)>;
    void Store(int row, const Editor &editor);
    // Whether a record of this machine number and time from this tester is stored; nothing when the database
    // could not say.
    static std::optional<bool> IsStored(const TTMYQ808GData &data);

private:
    TTMYQ808G tester_;
};
