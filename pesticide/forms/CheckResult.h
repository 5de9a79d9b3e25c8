#pragma once
// The pesticide result entry: the modal dialog in which one result is completed and saved. Its rows mirror the
// values of TCheckResultEntry (pesticide/CheckResultEntry.h), which holds the rules and the save.
#include "pesticide/CheckResultEntry.h"

#include "foundation/dictionaries/Dictionary.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class TcxVerticalGrid;
class TcxCustomRow;
class TcxRowEditor;

class TFrmCheckResult : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCheckResult(QWidget *owner = nullptr);
    ~TFrmCheckResult() override;

    // A new result (isEdit false, vresultId -1) or the edit of a stored row. True when a save took place and the
    // save button was then disabled (instrument results); false for test cards and typed results. savedKey, when
    // given, receives the key of the row the last save stored (-1 when nothing was saved).
    static bool ShowCheckResultForm(int channel, bool isEdit, double rate, int vresultId, int providerKind,
                                    int checkModeType, QWidget *owner = nullptr, int *savedKey = nullptr);
    // Completes a reading stored without the form, for the given checker and test time.
    static bool ShowAutoSavedResult(int channel, const QString &userID, double rate, const QDateTime &checkTime,
                                    QWidget *owner = nullptr);
    // An instrument's stored reading with its own test time.
    static bool ShowInstrumentResult(int channel, int providerKind, double rate, const QDateTime &checkTime,
                                     QWidget *owner = nullptr);
    // Runs before a form made by the show routines enters its modal loop (tests drive the dialog through it).
    static std::function<void(TFrmCheckResult &)> beforeExec;

    // The steps of the show routines (the tests use them on a form they made).
    void PrepareNew(int channel, int providerKind, double rate);
    // False when the stored row cannot be read.
    bool PrepareEdit(int channel, double rate, int vresultId, int providerKind);
    void PrepareAutoSaved(int channel, const QString &userID, double rate, const QDateTime &checkTime);
    void PrepareInstrument(int channel, int providerKind, double rate, const QDateTime &checkTime);

    TCheckResultEntry &entry() { return entry_; }
    TcxCustomRow *row(const QString &name) const;
    TcxRowEditor *editor(const QString &rowName, int index = 0) const;
    // The rows into the entry's values and back.
    void ReadRows();
    void WriteRows();

    void btnSaveClick();
    void btnPrintClick();

    TcxVerticalGrid *cxVGResult = nullptr;
    QLabel *lblChannel = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnExit = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Several channels of one round end together and each opens its result window: those open at once are
    // cascaded over the main window, each made a transient of the one before, so that the window taking input
    // stays on top.
    void placeAmongOpenResults();
    int execModal();
    void buildRows();
    void prepare(int channel, int providerKind, double rate);
    void finishPrepare();
    void applyLayout();
    void setTestTimeEditable(bool on);
    void pick(const QString &rowName, int button);
    // The dictionary a picker row chooses from, and the chosen (or typed) row's fields into the values.
    std::optional<DictionaryPick> pickerOf(const QString &rowName) const;
    void takePicked(const QString &rowName, const QStringList &fields);
    bool closeAllowed();

    TCheckResultEntry entry_;
    bool closing_ = false;
};
