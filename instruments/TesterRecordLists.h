#pragma once
// The in-memory tables of the two tester record lists, apart from their windows.
//
// GdynLoadData (cdsLoadData of the GDYN-308S record list): one row per stored record the tester sent as the text
// "index,result,date-time" (the date without zero padding, read with DateText), and the channel the operator
// picks, "1" to "8" or empty. A text that does not read (no index, no finite result, no date) is left out and
// logged. A row with a channel opens the pesticide result entry with provider kind 0; the row stays.
//
// TempCheckData (cdsTemp of the SF-510 temporary results): the eight texts of each result; a check time that does
// not read as a date leaves CheckTime empty. A row goes to the other-method entry prefilled.
#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <optional>

class GdynLoadData : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Index, Result, CheckDate, Channel, ColumnCount };
    static QString FieldName(int column);  // index, result, checkdate, channel
    static QString Caption(int column);    // 序号, 浓度值, 检测时间, 通道

    struct Row {
        int index = 0;
        double result = 0;
        QDateTime checkdate;
        QString channel;  // "" or "1".."8"
    };

    using QAbstractTableModel::QAbstractTableModel;

    void Clear();
    // Appends the first `count` texts (no more than there are); returns how many were left out.
    int AddRecords(const QStringList &records, int count);
    const Row &row(int r) const { return rows_[r]; }
    // Picks a row's channel: "" or "1".."8"; false for anything else.
    bool SetChannel(int r, const QString &channel);
    // The result entry's arguments [channel, provider kind 0, result, checkdate]; nothing without a channel.
    std::optional<QVariantList> EntryArgs(int r) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<Row> rows_;
};

class TempCheckData : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { SampleNo, SampleName, CheckTime, CheckProject, CheckValue, CheckValueUnit, StandardValue, CheckVerdict,
                  ColumnCount };
    static QString FieldName(int column);
    static QString Caption(int column);

    using QAbstractTableModel::QAbstractTableModel;

    // The texts in the order the SF-510 event gives them.
    void Append(const QString &sampleName, const QString &checkTime, const QString &sampleNo,
                const QString &checkProject, const QString &checkValue, const QString &checkValueUnit,
                const QString &standardValue, const QString &checkVerdict);
    bool Remove(int r);
    QString Text(int r, int column) const;
    // The prefilled entry's arguments [sampleName, checkDate, billNo, checkProject, resultValue, unit,
    // standardValue, verdictText].
    QVariantList EntryArgs(int r) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<QStringList> rows_;  // CheckTime as "yyyy-MM-dd" or empty
};
