/*
 * A modal dialog that prints a sample registration sheet for a chosen type and number range. The
 * range is recomputed from the stored last number whenever the dialog is shown and again after
 * each successful print. The static beforeExec hook runs on the dialog just before its modal loop.
 */
#include "foodcheck/forms/SampleRegForm.h"

#include "foodcheck/SampleRegSheet.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Empty by default; ShowSampleReg calls it only when set.
std::function<void(TFrmSampleReg &)> TFrmSampleReg::beforeExec;

TFrmSampleReg::TFrmSampleReg(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmSampleReg"));
    setWindowTitle(QStringLiteral("样品登记表"));
    auto *v = new QVBoxLayout(this);
    auto *numbers = new QHBoxLayout;
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    // The type combo offers only these two choices, passed to the report as its current text.
    cmbType->addItems({QStringLiteral("A"), QStringLiteral("B")});
    numbers->addWidget(cmbType);
    numbers->addWidget(new QLabel(QStringLiteral("样品编号："), this));
    edtBeginNo = new QLineEdit(this);
    edtBeginNo->setObjectName(QStringLiteral("edtBeginNo"));
    numbers->addWidget(edtBeginNo);
    numbers->addWidget(new QLabel(QStringLiteral("至"), this));
    edtEndNo = new QLineEdit(this);
    edtEndNo->setObjectName(QStringLiteral("edtEndNo"));
    numbers->addWidget(edtEndNo);
    v->addLayout(numbers);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPrint = new QPushButton(QStringLiteral("样品登记表"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnCancel = new QPushButton(QStringLiteral("关闭"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off, Enter in a number field does not press 样品登记表 or 关闭.
    for (QPushButton *b : {btnPrint, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);

    connect(btnPrint, &QPushButton::clicked, this, &TFrmSampleReg::btnPrintClick);
    // 关闭 just rejects; nothing is stored.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSampleReg::ShowSampleReg(QWidget *owner)
{
    // The dialog lives on the stack and is destroyed when exec returns.
    TFrmSampleReg form(owner);
    if (beforeExec)
        beforeExec(form);
    form.exec();
}

void TFrmSampleReg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The base handler runs first, then the numbers are refilled on every show, overwriting
    // anything typed before a hide.
    fillNumbers();
}

void TFrmSampleReg::fillNumbers()
{
    // The last stored number for today's date decides the offered begin and end.
    const SampleRegSheet::Range range = SampleRegSheet::NumbersAfter(SampleRegSheet::LastNo(Clock::now().date()));
    edtBeginNo->setText(range.begin);
    edtEndNo->setText(range.end);
}

void TFrmSampleReg::btnPrintClick()
{
    // The same trimmed end is both printed and stored, so the stored last number matches the
    // printed range.
    const QString end = edtEndNo->text().trimmed();
    try {
        reports.sampleRegist(cmbType->currentText(), edtBeginNo->text().trimmed(), end,
                             SampleRegSheet::SamplesPerRecord);
    } catch (const AppError &e) {
        // Nothing was printed: the last number stays.
        MyApp::ShowError(e.message());
        return;
    }
    // Stored only after a print that threw no AppError. The fields then move on to the range after
    // it.
    SampleRegSheet::StoreLastNo(end);
    fillNumbers();
}
