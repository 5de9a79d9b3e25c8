/*
 * Lets the user choose a period of pesticide results, then writes their upload package. On OK it
 * reads the station ID and password from the system settings and turns the chosen radio button and
 * dates into a condition through BatchUpload::PeriodCondition. It then reserves a new package
 * file, writes the package and keeps the file name with a where clause over the packed VRESULTID
 * keys. ShowDataNetSendDialog runs the dialog modally and copies those three results out only when
 * it is accepted. On failure the reserved file is removed, the failure is reported and the dialog
 * stays open.
 */
#include "exchange/forms/DataNetSend.h"

#include "exchange/BatchUpload.h"
#include "exchange/SentMarks.h"
#include "exchange/UploadPackage.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/widgets/OptionalDateEdit.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Empty unless set; when set, it receives the dialog just before exec.
std::function<void(TfrmDataNetSend &)> TfrmDataNetSend::beforeExec;

TfrmDataNetSend::TfrmDataNetSend(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmDataNetSend"));
    setWindowTitle(QStringLiteral("农残检测结果数据传输"));
    auto *v = new QVBoxLayout(this);
    rdb_today = new QRadioButton(QStringLiteral("今天的全部农残检测纪录"), this);
    rdb_today->setObjectName(QStringLiteral("rdb_today"));
    rdb_week = new QRadioButton(QStringLiteral("本周的全部农残检测纪录"), this);
    rdb_week->setObjectName(QStringLiteral("rdb_week"));
    rdb_Month = new QRadioButton(QStringLiteral("本月的全部农残检测纪录"), this);
    rdb_Month->setObjectName(QStringLiteral("rdb_Month"));
    rdb_time = new QRadioButton(QStringLiteral("从"), this);
    rdb_time->setObjectName(QStringLiteral("rdb_time"));
    dxDE_Begin = new OptionalDateEdit(this);
    dxDE_Begin->setObjectName(QStringLiteral("dxDE_Begin"));
    dxDE_end = new OptionalDateEdit(this);
    dxDE_end->setObjectName(QStringLiteral("dxDE_end"));
    ckb_allrecord = new QCheckBox(QStringLiteral("包括已经发送的纪录"), this);
    ckb_allrecord->setObjectName(QStringLiteral("ckb_allrecord"));
    // Today is the starting choice and also the fallback in btn_OKClick when no other button is
    // checked.
    rdb_today->setChecked(true);

    v->addWidget(rdb_today);
    v->addWidget(rdb_week);
    v->addWidget(rdb_Month);
    auto *range = new QHBoxLayout;
    range->addWidget(rdb_time);
    range->addWidget(dxDE_Begin);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(dxDE_end);
    range->addWidget(new QLabel(QStringLiteral("的农残检测纪录"), this));
    v->addLayout(range);
    v->addWidget(ckb_allrecord);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btn_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_OK->setDefault(true);
    btn_Cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    buttons->addWidget(btn_OK);
    buttons->addWidget(btn_Cancel);
    v->addLayout(buttons);

    connect(btn_OK, &QPushButton::clicked, this, &TfrmDataNetSend::btn_OKClick);
    // Cancel rejects, so ShowDataNetSendDialog returns false and leaves its outputs untouched.
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDataNetSend::btn_OKClick()
{
    // The settings are read on each OK. An empty ID stops before any file is reserved, while an
    // empty password is passed on as it is.
    const QString stationID = MyReg::ReadSystemString(QStringLiteral("MyRegID"), QString());
    const QString password = MyReg::ReadSystemString(QStringLiteral("MyRegPwd"), QString());
    if (stationID.isEmpty()) {
        MyApp::ShowInfo(QStringLiteral("请您先到系统选项中填写注册ID号!"));
        return;
    }
    using BatchUpload::Period;
    // The buttons are tested in the order week, month, range, and anything else counts as Today.
    const Period period = rdb_week->isChecked()    ? Period::Week
                          : rdb_Month->isChecked() ? Period::Month
                          : rdb_time->isChecked()  ? Period::Range
                                                   : Period::Today;
    const QDateTime now = Clock::now();
    // The dates are passed whatever the period, and a single reading of now is used for the whole
    // condition.
    const BatchUpload::Condition condition = BatchUpload::PeriodCondition(
        period, dxDE_Begin->value(), dxDE_end->value(), ckb_allrecord->isChecked(), now);
    // Declared outside the try so the catch can tell whether a file was already reserved.
    QString path;
    try {
        // This creates the file empty. If it throws, path stays empty and the catch has nothing to
        // remove.
        path = UploadPackage::NewPackagePath();
        const PackageResult packed = WritePesticidePackage(stationID, password, path, condition.where, condition.values);
        FileName = path;
        // The main window marks by this condition: exactly the rows the package carried.
        WhereClause = QStringLiteral("where ") + SentMarks::KeyInArray(QStringLiteral("VRESULTID"));
        // A single bound value, the array of packed keys. For example, keys "A" and "B" give one
        // array holding those two keys, and no packed rows give an empty array.
        WhereValues = {SentMarks::KeysArray(packed.packedKeys)};
    } catch (const std::exception &e) {
        // Removes the empty or partly written package so that no stray file remains.
        if (!path.isEmpty())
            QFile::remove(path);
        UploadPackage::ReportFailure(e);
        return;
    }
    // Reached only on success; any error returns earlier and keeps the dialog open for another
    // try.
    accept();
}

bool ShowDataNetSendDialog(QWidget *owner, QString &fileName, QString &whereClause, QVariantList &whereValues)
{
    // The dialog lives on the stack, so its results are copied out before it is destroyed.
    TfrmDataNetSend dialog(owner);
    if (TfrmDataNetSend::beforeExec)
        TfrmDataNetSend::beforeExec(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fileName = dialog.FileName;
    whereClause = dialog.WhereClause;
    whereValues = dialog.WhereValues;
    return true;
}
