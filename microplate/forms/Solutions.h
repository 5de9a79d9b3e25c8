#pragma once
// "方案设定": creates, edits, saves and deletes the scheme files of the Solutions folder. The editor works on a
// scheme of its own; the model's scheme changes only when the user reloads the scheme he saved. The checks before
// a save are SolutionRules; the enzyme-immunoassay window hears of new, deleted and reloaded schemes through
// MBYSchemeNotifier. Leaving ("取消", Esc, closing) with changes not saved asks first. The check project is picked
// from its dictionary, whose maintenance the button beside the picker opens (so a new station adds its first
// project there).
#include "microplate/MBYModel.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

class TfrmSolutions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSolutions(QWidget *parent = nullptr);

    static void ShowSolutions(QWidget *owner);
    static std::function<void(TfrmSolutions &)> beforeExec;

    const stSysSolution &solution() const { return solution_; }
    QString chosenName() const;
    // The colour number a colour label shows.
    int labelColor(const QLabel *label) const;

    void btnNewSolutionClick();
    void btnDeleteSolutionClick();
    void btnSaveClick();
    void btnChkPrjClick();
    void btnChkPrjDictClick();
    // The controls differ from what they showed when the scheme was loaded or last saved.
    bool HasUnsavedChanges() const;
    // The formula panel for a formula field (as a double click on it opens it).
    void ShowFormulaPanel(QLineEdit *field);
    void btnGenerateClick();
    // The layout editor, as a double click on a well list opens it.
    void ShowLayoutEditor(QLineEdit *field);
    void ChooseColor(QLabel *label);

    QComboBox *cbxSolutions = nullptr;
    QPushButton *btnNewSolution = nullptr, *btnDeleteSolution = nullptr;
    QTabWidget *PageControl1 = nullptr;
    // 计算
    QComboBox *cbxDataFitted = nullptr, *cmbLogFormat = nullptr, *cbxAvg = nullptr;
    QLineEdit *edtGongShi = nullptr;
    QLabel *lblCurveNote = nullptr;  // what the curve model does with a curve that turns between the standards
    QLineEdit *edtCO = nullptr, *edtNCP = nullptr, *edtPCP = nullptr, *edtGood = nullptr, *edtDubietyExp = nullptr,
              *edtDistrustful = nullptr;
    QCheckBox *ckIsTwiceOD = nullptr;
    QLineEdit *edtODExp = nullptr;
    // 布局
    QLineEdit *edtNull = nullptr, *edtNCCell = nullptr, *edtPCCell = nullptr, *edtStaCell = nullptr;
    QCheckBox *ckbCon = nullptr;
    QLineEdit *edtConCell = nullptr;
    QSpinBox *cxSNum = nullptr, *cxRSNum = nullptr;
    QComboBox *cbxCType = nullptr;
    // 显示
    QLabel *lblABSColor = nullptr, *lblPCColor = nullptr, *lblNCColor = nullptr, *lblPSColor = nullptr,
           *lblNSColor = nullptr, *lblStdColor = nullptr, *lblDSColor = nullptr, *lblUSColor = nullptr;
    // 其它
    QLineEdit *btnedtChkPrj = nullptr;
    QToolButton *btnChkPrj = nullptr;
    QToolButton *btnChkPrjDict = nullptr;
    QLabel *lblCheckProjectID = nullptr;
    QDoubleSpinBox *cxF = nullptr;
    // Formula panel
    QWidget *Panel1 = nullptr;
    QLineEdit *edtExp = nullptr;
    QLabel *lblOPHint = nullptr;
    QPushButton *btnGenerate = nullptr, *btnClosePanel = nullptr;
    QList<QPushButton *> tokenButtons;

    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QWidget *buildCalculatePage();
    QWidget *buildLayoutPage();
    QWidget *buildDisplayPage();
    QWidget *buildOtherPage();
    void buildFormulaPanel(QWidget *host);
    void fillSolutionList(const QString &choose);
    // The list as the folder holds it now, the choice kept.
    void refreshSolutionList();
    void loadChosen();
    // The list's choice moves to another scheme; typed changes go only when the operator lets them.
    void switchScheme();
    bool mayDropChanges();
    void showSolution();
    stSysSolution readControls() const;
    void setLabelColor(QLabel *label, int color);
    void dataFittedChanged();
    void controlTypeChanged();
    void concentrationToggled();
    void twiceToggled();
    void enableScheme(bool loaded);
    void showProjectName();

    stSysSolution solution_;
    stSysSolution shown_;  // the controls' values as loaded or last saved
    bool loaded_ = false;
    QString loadedName_;  // the scheme the controls show
    QLineEdit *formulaField_ = nullptr;
    QHash<const QLabel *, int> colors_;
};
