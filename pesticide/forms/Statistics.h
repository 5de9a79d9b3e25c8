#pragma once
// The pesticide result history ("农残检测数据统计"): the MDI window listing the saved results with their verdict,
// unit and instrument names. It filters them, completes and adds results through the result entry, deletes,
// uploads to the servers, opens the statistics, prints through the report library and saves the list as a
// workbook, a Word document, a result export file or a text file. The logic is in pesticide/ResultHistory and
// pesticide/HistoryExports; one window at a time.
#include "foundation/query/forms/QueryForm.h"
#include "pesticide/ResultHistory.h"

#include <QHash>

#include <functional>

struct UploadKind;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class TcxButtonEdit;
class TcxDateEdit;

class TFrmStatistics : public TFrmQueryForm
{
    Q_OBJECT
public:
    explicit TFrmStatistics(QWidget *owner = nullptr);
    ~TFrmStatistics() override;

    // Creates the window once, selects the quick cards for providerSelection 1, runs the query and shows it: as
    // an MDI child, or inside `parent` without border and with the query panel collapsed.
    static TFrmStatistics *ShowStatisticsWindow(QWidget *owner, int providerSelection, bool asMDIChild,
                                                QWidget *parent = nullptr);
    static TFrmStatistics *Instance();
    // The history's upload: the results of its condition, or every unsent one, as a pesticide package.
    static UploadKind HistoryUpload();

    // What the report library is asked for: on the main thread for "打印", on the worker for "打印所有" (tests
    // record it).
    static std::function<void(const ResultHistory::PrintRequest &)> printReport;
    // The statistics dialog (parameters, threshold, the listed rows); tests record it.
    static std::function<void(QWidget *, const QStringList &, double, const QueryCondition &)> showStat;

    ResultHistory::Filter CurrentFilter() const;
    QueryCondition CurrentCondition() const { return ResultHistory::Condition(CurrentFilter(), threshold_); }
    // The condition of the last query that found rows.
    const QueryCondition &RememberedCondition() const { return remembered_; }
    double Threshold() const { return threshold_; }
    int SendColor() const { return sendColor_; }
    int DisqColor() const { return disqColor_; }

    // Handlers of the menus and the colour labels.
    void DeleteOldResults();
    void DeleteCurrentRow();
    void DeleteOldQuickCards();
    void StatClick();
    void ExcelClick();
    void WordClick();
    void TavClick();
    void TextClick();
    void ColorLabelDblClick(QLabel *label);

    TcxDateEdit *deBegin = nullptr;
    TcxDateEdit *deEnd = nullptr;
    TcxButtonEdit *beSpecialKind = nullptr;
    QLineEdit *txtSpecialKindID = nullptr;
    TcxButtonEdit *beSpecials = nullptr;
    QLineEdit *txtSpecialsID = nullptr;
    TcxButtonEdit *beCmType = nullptr;
    TcxButtonEdit *beCompany = nullptr;
    QComboBox *cmbRate = nullptr;
    TcxButtonEdit *beCheckUnit = nullptr;
    TcxButtonEdit *beProducer = nullptr;
    TcxButtonEdit *cmbRegion = nullptr;
    QComboBox *cmbProducePlaceType = nullptr;
    TcxButtonEdit *beChecker = nullptr;
    QLineEdit *txtUserID = nullptr;
    QComboBox *cmbIsSend = nullptr;
    QComboBox *cmbProviderType = nullptr;
    QLabel *lblDisqColor = nullptr;
    QLabel *lblSendColor = nullptr;
    QMenu *pmDelete = nullptr;
    QAction *pmiDelete60 = nullptr, *pmiDeleteCurrent = nullptr, *pmiDelete60QCard = nullptr;
    QToolButton *tbStat = nullptr;
    QMenu *pmSave = nullptr;
    QAction *EXECL1 = nullptr, *WORD1 = nullptr, *TAV1 = nullptr, *TXT1 = nullptr;

protected:
    void btnQueryClick() override;
    void tbAddClick() override;
    void tbEditClick() override;
    void tbSendClick() override;
    void tbPrintClick() override;
    void tbPrintAllClick() override;
    void GridDoubleClick() override { tbEditClick(); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void TaskBusy(bool busy) override;

private:
    void buildPanel();
    void buildToolBar();
    void setUpList();
    void pick(TcxButtonEdit *edit);
    void paintColors();
    QVariant cellStyle(const QueryListModel &list, int row, const QString &field, int role) const;
    // The display name of an instrument's code, looked up once per code: every drawn cell asks for it.
    const QString &providerName(const QString &code) const;
    // Reopens the list; once it has landed, the result `id` (when still listed) or else the row `row` is current.
    void reopenList(qint64 id = -1, int row = -1);
    qint64 currentId() const;
    bool hasRows() const;
    void updateDeleteCurrent();

    double threshold_ = 50;
    double verdictThreshold_ = 50;
    int sendColor_ = 0;
    int disqColor_ = 0;
    QueryCondition remembered_;
    mutable QHash<QString, QString> providerNames_;
    // The look of the row drawn last.
    struct RowLook {
        bool quickCard = false;
        bool failed = false;  // a rate at or above the window's threshold
        bool sent = false;
    };
    mutable int lookedRow_ = -1;
    mutable RowLook look_;
};
