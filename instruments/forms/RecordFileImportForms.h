#pragma once
// The windows of the testers' record-file imports (see instruments/RecordFiles.h): "导入GDYQ-501MA2数据",
// "NCY-01/PCC型检测数据导入" and "导入多通道检测仪数据". Each is modal and freed by its show routine; the work is
// done by the parsers and appliers, the windows only ask for the file and show the progress and the outcome.
#include <QDialog>

class QDateEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfrmImportCheckResultGDYQ501MA2 : public QDialog
{
    Q_OBJECT
public:
    static void ShowImportCheckResultGDYQ501MA2Form(QObject *owner);
    explicit TfrmImportCheckResultGDYQ501MA2(QWidget *parent = nullptr);
    void BitBtn1Click();

    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label2 = nullptr;
};

class TFrmImportCheckResultWQSR : public QDialog
{
    Q_OBJECT
public:
    static void ShowImportCheckResultWQSRForm(QObject *owner);
    explicit TFrmImportCheckResultWQSR(QWidget *parent = nullptr);
    void btnImportClick();

    QPushButton *btnImport = nullptr;
    QPushButton *btnClose = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblProgress = nullptr;
    QPlainTextEdit *Memo1 = nullptr;  // hidden: a text of every record read

private:
    void progress(const QString &format, int done, int total);
};

class TfrmLoadTMFileData : public QDialog
{
    Q_OBJECT
public:
    static void ShowLoadTMFileDataForm(QObject *owner);
    explicit TfrmLoadTMFileData(QWidget *parent = nullptr);
    void btnQueryClick();
    void btnImportClick();

    QDateEdit *dtpBegin = nullptr;
    QDateEdit *dtpEnd = nullptr;
    QPushButton *btnQuery = nullptr;
    QListWidget *lbxDataFile = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnClose = nullptr;
};
