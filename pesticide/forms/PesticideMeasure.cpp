/*
 * Edits one pesticide calibration row in a vertical grid dialog. ShowPesticideMeasure builds the
 * form, Load fills it from PesticideMeasureStore (the named row, or a new row with the given rate
 * and today's date), then runs it modally. Edits to the editable rows set modified_; Save stores
 * through StoreRow only when something changed, and closes only after a fresh insert or when
 * nothing needed storing. The remembered rows are loaded after the form is filled and saved when
 * it closes.
 */
#include "pesticide/forms/PesticideMeasure.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/text/NumberText.h"
#include "foundation/widgets/EnvironmentSave.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Built once on first use and offered as the pick list of the name row.
const QStringList &TFrmPesticideMeasure::PesticideNames()
{
    static const QStringList names = {
        QStringLiteral("马拉硫磷"), QStringLiteral("对硫磷"),   QStringLiteral("甲拌磷"),     QStringLiteral("甲胺磷"),
        QStringLiteral("久效磷"),   QStringLiteral("氧化乐果"), QStringLiteral("六六六"),     QStringLiteral("滴滴涕"),
        QStringLiteral("敌敌畏"),   QStringLiteral("乐果"),     QStringLiteral("杀螟硫磷"),   QStringLiteral("倍硫磷"),
        QStringLiteral("辛硫磷"),   QStringLiteral("乙酰甲胺磷"), QStringLiteral("二嗪磷"),   QStringLiteral("喹硫磷"),
        QStringLiteral("敌百虫"),   QStringLiteral("亚胺硫磷"), QStringLiteral("草甘膦"),     QStringLiteral("呋喃丹"),
        QStringLiteral("涕灭威")};
    return names;
}

// When Load fails the form is never shown and false is returned.
bool TFrmPesticideMeasure::ShowPesticideMeasure(const QString &pesticideName, double rate, QWidget *owner)
{
    TFrmPesticideMeasure form(pesticideName, rate, owner);
    if (!form.Load())
        return false;
    return form.exec() == QDialog::Accepted;
}

TFrmPesticideMeasure::TFrmPesticideMeasure(const QString &pesticideName, double rate, QWidget *parent)
    : QDialog(parent), name_(pesticideName), rate_(rate)
{
    setObjectName(QStringLiteral("FrmPesticideMeasure"));
    setWindowTitle(QStringLiteral("农药标定"));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("标定信息"), this);
    caption->setObjectName(QStringLiteral("catMeasure"));
    layout->addWidget(caption);
    Grid = new TcxVerticalGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    rowPesticideName = Grid->addEditorRow(QStringLiteral("rowPesticideName"), QStringLiteral("农药名称"),
                                          TcxEditorKind::PickList);
    rowPesticideName->editor()->setItems(PesticideNames());
    rowStdValue = Grid->addEditorRow(QStringLiteral("rowStdValue"), QStringLiteral("标准浓度(ppm)"), TcxEditorKind::Number);
    rowDensity = Grid->addEditorRow(QStringLiteral("rowDensity"), QStringLiteral("标定浓度(ppm)"), TcxEditorKind::Number);
    rowMeasureRate =
        Grid->addEditorRow(QStringLiteral("rowMeasureRate"), QStringLiteral("标定抑制率(%)"), TcxEditorKind::Number);
    rowMeasureTemperature = Grid->addEditorRow(QStringLiteral("rowMeasureTemperature"), QStringLiteral("标定温度(℃)"),
                                               TcxEditorKind::Number);
    rowMeasureHumidity =
        Grid->addEditorRow(QStringLiteral("rowMeasureHumidity"), QStringLiteral("标定湿度(%)"), TcxEditorKind::Number);
    rowMeasureTime = Grid->addEditorRow(QStringLiteral("rowMeasureTime"), QStringLiteral("标定时间"), TcxEditorKind::Date);
    // Rate and time come from the calibration run and the clock, so the operator cannot edit them.
    rowMeasureRate->editor()->setReadOnly(true);
    rowMeasureTime->editor()->setReadOnly(true);
    // These tagged rows are the ones the environment load and save carry from one use of the form
    // to the next.
    for (TcxEditorRow *r : {rowDensity, rowMeasureTemperature, rowMeasureHumidity})
        r->setTag(TEnvironmentSave::RememberTag);
    // Only these five editors mark the form changed; the two read-only rows cannot.
    for (TcxEditorRow *r : {rowPesticideName, rowStdValue, rowDensity, rowMeasureTemperature, rowMeasureHumidity})
        connect(r->editor(), &TcxRowEditor::edited, this, [this] { modified_ = true; });
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
    // The form closes only when btnSaveClick says it may.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (btnSaveClick())
            accept();
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty name gives a new row; a found name shows its stored row unchanged with the name locked;
// an unknown name gives a new row of that name, also locked. A new row takes the rate rounded to
// two places, 47.236 giving 47.24, and today's date, and is marked changed so that Save stores it.
bool TFrmPesticideMeasure::Load()
{
    PesticideMeasureRow row;
    if (!name_.isEmpty()) {
        const auto found = PesticideMeasureStore::Find(name_, row);
        // A failed lookup makes Load return false, so the form is not shown.
        if (found == PesticideMeasureStore::Lookup::Failed)
            return false;
        rowPesticideName->editor()->setReadOnly(true);
        if (found == PesticideMeasureStore::Lookup::Found) {
            show(row);
            modified_ = false;
            TEnvironmentSave::LoadFormEnvironment(this);
            return true;
        }
        // A name without a calibration yet: a new row of that name.
        row.name = name_;
    }
    row.rate = NumberText::rounded(rate_, 2);
    row.time = Clock::now().date();
    show(row);
    TEnvironmentSave::LoadFormEnvironment(this);
    modified_ = true;
    return true;
}

// no_ keeps the row's number for row(); an invalid date is shown as an empty value.
void TFrmPesticideMeasure::show(const PesticideMeasureRow &row)
{
    no_ = row.no;
    rowPesticideName->setValue(row.name);
    rowStdValue->setValue(row.stdValue);
    rowDensity->setValue(row.density);
    rowMeasureRate->setValue(row.rate);
    rowMeasureTemperature->setValue(row.temperature);
    rowMeasureHumidity->setValue(row.humidity);
    rowMeasureTime->setValue(row.time.isValid() ? QVariant(row.time) : QVariant());
}

PesticideMeasureRow TFrmPesticideMeasure::row() const
{
    PesticideMeasureRow r;
    r.no = no_;
    // Trimmed, so a name of spaces counts as empty in StoreRow.
    r.name = rowPesticideName->value().toString().trimmed();
    r.stdValue = rowStdValue->value();
    r.density = rowDensity->value();
    r.rate = rowMeasureRate->value();
    r.temperature = rowMeasureTemperature->value();
    r.humidity = rowMeasureHumidity->value();
    r.time = rowMeasureTime->value().toDate();
    return r;
}

// Stops with a message and focus on the name row when the name is empty. A name already in the
// table is overwritten only after confirmation, then reloaded and shown; a new name is inserted
// and its number kept in no_.
TFrmPesticideMeasure::StoreResult TFrmPesticideMeasure::StoreRow()
{
    PesticideMeasureRow r = row();
    if (r.name.isEmpty()) {
        MyApp::ShowInfo(QStringLiteral("请设置标定农药名称！"));
        rowPesticideName->editor()->widget()->setFocus();
        return StoreResult::Stopped;
    }
    PesticideMeasureRow existing;
    const auto found = PesticideMeasureStore::Find(r.name, existing);
    if (found == PesticideMeasureStore::Lookup::Failed)
        return StoreResult::Stopped;
    if (found == PesticideMeasureStore::Lookup::Found) {
        if (!MyApp::Confirm(QStringLiteral("您设置的标定农药在标定库中已存在，按确定\n将会保存并覆盖已有数据，按取消重新设置农药名称！")))
            return StoreResult::Stopped;
        if (!PesticideMeasureStore::UpdateByName(r))
            return StoreResult::Stopped;
        // The form now shows the overwritten row; the next save closes it.
        name_ = r.name;
        PesticideMeasureRow reloaded;
        if (PesticideMeasureStore::Find(r.name, reloaded) == PesticideMeasureStore::Lookup::Found)
            show(reloaded);
        rowPesticideName->editor()->setReadOnly(true);
        modified_ = false;
        return StoreResult::Overwritten;
    }
    if (!PesticideMeasureStore::Insert(r))
        return StoreResult::Stopped;
    no_ = r.no;
    modified_ = false;
    return StoreResult::Stored;
}

// An unchanged form closes without storing. After an overwrite this returns false so the operator
// sees the stored row; as modified_ is then false, the next Save closes the form.
bool TFrmPesticideMeasure::btnSaveClick()
{
    if (modified_) {
        const StoreResult result = StoreRow();
        if (result != StoreResult::Stored)
            return false;
    }
    TEnvironmentSave::SaveFormEnvironment(this);
    return true;
}
