#pragma once
// Entrustments (检验委托书): the order under which a client or a supervision task hands samples to the laboratory.
// An entrustment (T_CheckProxy) has its samples (T_CheckProxySample) and check items (T_CheckProxyDetails).
//
// TCheckProxyEntry is the logic of the entrustment dialog (TFrmCheckProxy). It stores as it goes: a new
// entrustment is stored the moment it is made and stays in editing, samples and items are stored by their own
// saves; a sample or item is only made while a stored entrustment is current. CheckProxyStore holds what the query
// window shares with it (deleting an entrustment whole, the laboratory of the entrustment document); the report
// calls go through CheckProxyReports, which a test replaces.
#include "foundation/data/DataSet.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The report library's entrustment documents (the wrappers of TShowReport unless replaced).
struct CheckProxyReports {
    std::function<void(const QString &checkProxyID, const QString &checkUnitID)> consign;
    std::function<void(const QString &checkProxyID)> notice;
    std::function<void(const QString &prefix, const QString &fromNo, const QString &toNo, int perRow)> sampleRegist;
    CheckProxyReports();
};

namespace CheckProxyRules {
// Entrustment numbers: the two-digit year, "A" (entrustment) or "B" (supervision), three digits ("24A001").
QString ProxyNoPrefix(const QDate &today, const QString &letter);
QString NextProxyNo(const QDate &today, const QString &letter);
// Sample numbers: "A" when the entrustment number contains "A", else "B", today's two-digit year, four digits
// ("A240001"), counted across all entrustments.
QString SampleNoPrefix(const QString &checkProxyNo, const QDate &today);
QString NextSampleNo(const QString &checkProxyNo, const QDate &today);
// The fee as the money editor takes it: empty stays empty, a number is kept (at most four decimals), a number out
// of the editor's range ("值超出范围") becomes "0"; nothing for a text that is no number.
std::optional<QString> FeeText(const QString &typed);
// The width in characters of a text column of the three tables (0 for other columns).
int ColumnWidth(const QString &table, const QString &column);
// A text cut to its column's width, so that a save never fails on length.
QString Fit(const QString &table, const QString &column, const QString &text);
}  // namespace CheckProxyRules

namespace CheckProxyStore {
// Deletes the entrustment with its samples and items in one transaction; false (shown and logged, nothing
// deleted) when a statement fails.
bool Delete(const QString &checkProxyID);
// The first laboratory (T_CHECKUNIT, in stored order) whose name contains checkUnit; empty when none does. An
// empty checkUnit matches every laboratory.
QString LaboratoryKey(const QString &checkUnit);
// The entrustment document of a stored entrustment: nothing (false) when no laboratory matches its CheckUnit.
bool PrintDocument(const QString &checkProxyID, const CheckProxyReports &reports);
// The clients already used (the lists of the dialog and the query window).
QStringList Clients();
}  // namespace CheckProxyStore

class TCheckProxyEntry : public QObject
{
    Q_OBJECT
public:
    explicit TCheckProxyEntry(QObject *parent = nullptr);

    TDataSet qryCheckProxy;
    TDataSet qrySampleInfo;
    TDataSet qryProxyDetails;
    CheckProxyReports reports;

    // Mode 1: a new entrustment "A"; mode 2: the entrustment of the key (none with an unknown key).
    bool Open(int mode, const QString &checkProxyID);
    // "新增委托" ("A") and "新增监督" ("B"): pending edits are saved first (false, and no new entrustment, when
    // one is refused); a new entrustment is stored with its defaults and put back in editing.
    bool NewProxy(const QString &letter);
    // A stored entrustment is current (samples and items can be made).
    bool HasStoredProxy() const;
    QString ProxyID() const;

    struct Lists {
        QStringList clients, producers, resultStandards, checkUnits, sampleStates;
    };
    static Lists ReadLists();
    // A client chosen from the list: address, contact, telephone, fax and postcode of his first stored
    // entrustment.
    void ClientChosen(const QString &name);
    void SetCheckFee(const QString &typed);

    // Samples: "增加" saves a pending sample first; a sample needs a name and a number.
    bool AddSample();
    bool SaveSample();
    void DeleteSample();
    void TakeSpecies(const QString &name);
    // Items: a new item gets its key; an item needs a project.
    bool AddItem();
    bool SaveItem();
    void DeleteItem();
    // The project picker's CheckProject, CheckStandard, StandardValue and Unit into the current item.
    void TakeProject(const QStringList &values);
    // The template button: the pending item is saved first (false when refused); then, for the chosen template,
    // without keepItems every item is deleted, and one item is stored per template item.
    bool PostPendingItem();
    void AppendTemplateItems(const QString &modelId, bool keepItems);

    // "保存": the entrustment's edits.
    bool Save();
    // Closing: every pending edit is saved; false when one is refused (its message shown).
    bool SaveAll();
    // "删除": the entrustment with its samples and items (no question).
    bool Delete();
    // "委托书" and "任务通知单" (the entrustment's edits are saved first, so that the documents show them).
    bool PrintDocument();
    bool PrintNotice();

signals:
    // A sample or item was refused (after its message) for the field it lacks.
    void refused(TDataSet *dataSet, const QString &field);

private:
    void openDetails();
    void cancelAll();
};
