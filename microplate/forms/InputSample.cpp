/*
 * Builds the sample-entry dialog from a prefilled sample. It shows four line edits for number, kit
 * name, kit maker and kit batch, each limited to the width of the record column the value is
 * stored in. OK checks that every field holds non-blank text, writes the trimmed texts into the
 * dialog's own copy of the sample, and accepts. Cancel clears only the number. ShowInputSample
 * runs the dialog modally and always copies its record out, so callers tell a cancel by the empty
 * number.
 */
#include "microplate/forms/InputSample.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foundation/settings/MyApp.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::function<void(TfrmInputSample &)> TfrmInputSample::beforeExec;

namespace {

// The width of the column a value is stored in, so that a typed value always fits the saved record.
int inputSampleWidth(const QVector<FoodCheck::Column> &columns, const char *name)
{
    for (const FoodCheck::Column &c : columns)
        if (qstrcmp(c.name, name) == 0)
            return c.width;
    return 50;
}

QLineEdit *inputSampleEdit(QWidget *parent, QFormLayout *form, const char *name, const QString &caption,
                           const QString &text, int width)
{
    // The prefill is cut to the width, and the same width limits typing, so both shown and typed
    // text fit the column.
    auto *edit = new QLineEdit(text.left(width), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(width);
    form->addRow(caption, edit);
    return edit;
}

}  // namespace

TfrmInputSample::TfrmInputSample(const sample &prefill, QWidget *parent)
    : QDialog(parent)
    , record_(prefill)
{
    setObjectName(QStringLiteral("frmInputSample"));
    setWindowTitle(QStringLiteral("检测样品"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    const auto &records = FoodCheck::RecordColumns();
    const auto &items = FoodCheck::ItemColumns();
    // The number is limited by the BillNo column of the record table; the three kit fields are
    // limited by the item table's columns.
    edtSampleNo = inputSampleEdit(this, form, "edtSampleNo", QStringLiteral("样品编号"), prefill.SampleNo,
                                  inputSampleWidth(records, "BillNo"));
    edtReagent = inputSampleEdit(this, form, "edtReagent", QStringLiteral("试剂盒名称"), prefill.Reagent,
                                 inputSampleWidth(items, "Reagent"));
    edtRgtPoduce = inputSampleEdit(this, form, "edtRgtPoduce", QStringLiteral("试剂盒生产厂家"), prefill.KitMaker,
                                   inputSampleWidth(items, "RgtPoduce"));
    edtRgtBatch = inputSampleEdit(this, form, "edtRgtBatch", QStringLiteral("试剂盒生产批号"), prefill.KitBatch,
                                  inputSampleWidth(items, "RgtBatch"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK is the default button so Enter confirms. Cancel is not auto-default, so Enter never
    // cancels.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmInputSample::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmInputSample::reject);
    edtSampleNo->setFocus();
}

void TfrmInputSample::btnOKClick()
{
    const struct {
        QLineEdit *edit;
        const char *message;
    } required[] = {
        {edtSampleNo, "请输入样品编号"},
        {edtReagent, "请输入试剂盒名称"},
        {edtRgtPoduce, "请输入试剂盒生产厂家"},
        {edtRgtBatch, "请输入试剂盒生产批号"},
    };
    // Fields are checked in form order. The first blank one gets its own warning and the focus,
    // and the dialog stays open. Text of only spaces counts as blank.
    for (const auto &r : required) {
        if (r.edit->text().trimmed().isEmpty()) {
            MyApp::ShowWarning(QString::fromUtf8(r.message));
            r.edit->setFocus();
            return;
        }
    }
    // Only these four fields change. Everything else in record_ stays as the prefill had it.
    record_.SampleNo = edtSampleNo->text().trimmed();
    record_.Reagent = edtReagent->text().trimmed();
    record_.KitMaker = edtRgtPoduce->text().trimmed();
    record_.KitBatch = edtRgtBatch->text().trimmed();
    accept();
}

void TfrmInputSample::reject()
{
    // Only the number is cleared. A cancelled dialog still returns the prefill's kit fields, and
    // callers take the empty number to mean nothing was entered.
    record_.SampleNo.clear();
    QDialog::reject();
}

void TfrmInputSample::ShowInputSample(QWidget *owner, const sample &prefill, sample &result)
{
    TfrmInputSample dialog(prefill, owner);
    if (beforeExec)
        beforeExec(dialog);
    // The exec result is not used; record() carries the outcome either way.
    dialog.exec();
    result = dialog.record();
}
