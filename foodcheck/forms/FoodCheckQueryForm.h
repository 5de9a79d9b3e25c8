#pragma once
// The base of the two food-check record queries (qualitative/quantitative, other methods): the filters they share
// at the top of the query panel, the list's columns and colours, the tool bar with its send and save menus, and the
// handlers that differ only by the family's statements, upload kind and check type.
#include "foodcheck/forms/QueryPickers.h"
#include "foodcheck/queries/FoodCheckFilters.h"
#include "foodcheck/queries/QueryUpload.h"
#include "foundation/query/QueryCondition.h"
#include "foundation/query/forms/QueryForm.h"

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class TcxButtonEdit;
class TcxDateEdit;
class TSendColorSwatch;

class TFoodCheckQueryForm : public TFrmQueryForm
{
    Q_OBJECT
public:
    // What tells the families apart.
    struct Family {
        int checkType;  // CheckType of the records a workbook imports
        QString (*listSelect)(const QueryCondition &condition);
        QString (*workbookSelect)(const QueryCondition &condition);
        const UploadKind &(*upload)();
        bool (*askDelete)(const QString &question, QWidget *owner);  // MyApp::Confirm or MyApp::AskYesNo
    };
    TFoodCheckQueryForm(const Family &family, QWidget *owner);

    // The condition of the query panel's values.
    virtual QueryCondition CurrentCondition() const = 0;

    // Handlers of the save menu.
    virtual void TAV1Click() = 0;
    void EXECL1Click();
    // The import behind the hidden import button: a workbook of records and items, then the query again.
    void ImportWorkbook();

    TcxDateEdit *deBegin = nullptr;
    TcxDateEdit *deEnd = nullptr;
    TcxButtonEdit *beGreatKind = nullptr;
    TcxButtonEdit *beLittleKind = nullptr;
    TcxButtonEdit *beCompany = nullptr;
    TcxButtonEdit *beChecker = nullptr;
    TcxButtonEdit *beProducer = nullptr;
    QLineEdit *txtGreatKindID = nullptr;
    QComboBox *cmbIsSend = nullptr;
    TSendColorSwatch *lblSendColor = nullptr;
    QMenu *pmSave = nullptr;
    QAction *TAV1 = nullptr;
    QAction *EXECL1 = nullptr;

protected:
    // The period (the last three days), then the great and little kind, company, checker and producer pickers.
    void AddRecordFilters();
    // "已发送": "是", "否", "全部".
    void AddSentFilter();
    // The sent rows' colour, after the query panel's last filter.
    void AddSendColor();
    // The values of the filters of AddRecordFilters and AddSentFilter.
    void ReadRecordFilter(FoodCheckFilters::RecordFilter &filter) const;
    // The picker of a filter's button edit: the shared pickers, a cancelled one emptying its filter.
    virtual void pick(TcxButtonEdit *edit);
    // The shared pickers; false when the edit is none of theirs.
    bool pickRecordFilter(TcxButtonEdit *edit, QueryPickers::OnCancel onCancel);

    // The tool bar: print all shown, import hidden, the send menu, and the save menu pmSave on tbSaveto, which
    // `first` may open with actions of its own before TAV1 "转存为TAV文件" and EXECL1 (excelCaption).
    void BuildRecordMenus(const QString &excelCaption, const std::function<void(QMenu *)> &first = {});
    // The list's shown fields with their captions, the verdict's text, the sent rows' background, and (failedInRed)
    // failed rows in red.
    void SetUpList(const QStringList &shown, QString (*caption)(const QString &),
                   std::function<QString(const QVariant &)> verdictText, bool failedInRed);

    // "打印所有": the keys of every listed row in the grid's order, read by the worker through the list's statement
    // and handed to `print` there (the report library, whose preview opens on the main thread when it is made).
    // Nothing without rows.
    void PrintListedKeys(std::function<void(const QStringList &keys)> print);
    // Deletes the current record with its items once the user agrees, then reopens the list. A failed delete
    // leaves the record and its items as they were; it is only logged.
    void tbDeleteClick() override;
    void btnQueryClick() override;
    void tbSendClick() override;
    void tbImportClick() override { ImportWorkbook(); }
    void GridDoubleClick() override { tbEditClick(); }

private:
    Family family_;
};
