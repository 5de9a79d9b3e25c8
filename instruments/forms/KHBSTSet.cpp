/*
 * Edits the KHB ST-360 measurement settings. The constructor builds the measurement, filter and
 * time widgets, fills them from KHBSTSettings::Read, and shows or hides the filter-2 and time rows
 * for the chosen measurement through KHBSTSettings::VisibleFor. OK writes the widgets back through
 * KHBSTSettings::Write and closes only when the write succeeds. Execute reuses a live instance if
 * one exists, runs it modally and deletes it afterwards.
 */
#include "instruments/forms/KHBSTSet.h"

#include "foundation/settings/MyApp.h"
#include "foundation/widgets/DateBox.h"
#include "instruments/DeviceOptionsRules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

using DeviceOptionsRules::KHBSTSettings;

namespace {
// Holds the dialog that Execute runs; QPointer turns null when that dialog is deleted, so the next
// Execute builds a fresh one.
QPointer<TfrmKHBST360> g_instance;

// Returns the widget with its own type, so creating and naming fit into one assignment.
template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}
}  // namespace

int TfrmKHBST360::Execute(QObject *owner)
{
    // The component is no window: the dialog is modal to the application.
    if (!g_instance)
        g_instance = new TfrmKHBST360(qobject_cast<QWidget *>(owner));
    const int result = g_instance->exec();
    // The result is read before the delete. Deleting here makes each call start from freshly read
    // settings, and QPointer turns this into a no-op if the dialog already went away.
    delete g_instance.data();
    return result;
}

TfrmKHBST360::TfrmKHBST360(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKHBST360"));
    setWindowTitle(QStringLiteral("KHB ST-360检测"));
    auto *layout = new QVBoxLayout(this);
    // A fixed size lets the dialog shrink and grow as showMeasurement hides and shows rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *grid = new QGridLayout;

    cbMeasurement = named(new QComboBox(this), QStringLiteral("cbMeasurement"));
    cbMeasurement->addItems(KHBSTSettings::Measurements());
    cbFilter1 = named(new QComboBox(this), QStringLiteral("cbFilter1"));
    cbFilter1->addItems(KHBSTSettings::Filters());
    lblFilter2 = named(new QLabel(QStringLiteral("滤光片2"), this), QStringLiteral("lblFilter2"));
    cbFilter2 = named(new QComboBox(this), QStringLiteral("cbFilter2"));
    cbFilter2->addItems(KHBSTSettings::Filters());
    const auto timeEdit = [this](const QString &name) {
        return named(new TimeBox(this), name);
    };
    lblInterval = named(new QLabel(QStringLiteral("间歇时间"), this), QStringLiteral("lblInterval"));
    dtpInterval = timeEdit(QStringLiteral("dtpInterval"));
    lblDelay = named(new QLabel(QStringLiteral("延迟时间"), this), QStringLiteral("lblDelay"));
    dtpDelay = timeEdit(QStringLiteral("dtpDelay"));
    lblWhole = named(new QLabel(QStringLiteral("全部用时"), this), QStringLiteral("lblWhole"));
    dtpWhole = timeEdit(QStringLiteral("dtpWhole"));

    grid->addWidget(new QLabel(QStringLiteral("检测方式"), this), 0, 0);
    grid->addWidget(cbMeasurement, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("滤光片1"), this), 1, 0);
    grid->addWidget(cbFilter1, 1, 1);
    grid->addWidget(lblFilter2, 2, 0);
    grid->addWidget(cbFilter2, 2, 1);
    grid->addWidget(lblInterval, 3, 0);
    grid->addWidget(dtpInterval, 3, 1);
    grid->addWidget(lblDelay, 4, 0);
    grid->addWidget(dtpDelay, 4, 1);
    grid->addWidget(lblWhole, 5, 0);
    grid->addWidget(dtpWhole, 5, 1);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    btnOK = named(new QPushButton(QStringLiteral("确 定"), this), QStringLiteral("btnOK"));
    btnCancel = named(new QPushButton(QStringLiteral("取 消"), this), QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (btnOKClick())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The stored values are set before the measurement signal is connected, so loading them does
    // not trigger showMeasurement on a half-filled form. The explicit call below then shows the
    // rows for the stored measurement.
    const KHBSTSettings s = KHBSTSettings::Read();
    cbMeasurement->setCurrentIndex(s.measurement);
    cbFilter1->setCurrentIndex(s.filter1);
    cbFilter2->setCurrentIndex(s.filter2);
    dtpInterval->setTime(s.interval);
    dtpDelay->setTime(s.delay);
    dtpWhole->setTime(s.whole);
    connect(cbMeasurement, &QComboBox::currentIndexChanged, this, [this] { showMeasurement(); });
    showMeasurement();
}

TfrmKHBST360::~TfrmKHBST360() = default;

void TfrmKHBST360::showMeasurement()
{
    const KHBSTSettings::Visible visible = KHBSTSettings::VisibleFor(cbMeasurement->currentIndex());
    lblFilter2->setVisible(visible.filter2);
    cbFilter2->setVisible(visible.filter2);
    lblInterval->setVisible(visible.interval);
    dtpInterval->setVisible(visible.interval);
    lblDelay->setVisible(visible.delay);
    dtpDelay->setVisible(visible.delay);
    lblWhole->setVisible(visible.whole);
    dtpWhole->setVisible(visible.whole);
}

bool TfrmKHBST360::btnOKClick()
{
    KHBSTSettings s;
    // currentIndex is -1 when no item is chosen; clamping keeps the stored measurement at 0 or
    // more, while the filter indexes are stored as they are.
    s.measurement = std::max(0, cbMeasurement->currentIndex());
    s.filter1 = cbFilter1->currentIndex();
    s.filter2 = cbFilter2->currentIndex();
    s.interval = dtpInterval->time();
    s.delay = dtpDelay->time();
    s.whole = dtpWhole->time();
    // On a failed write the dialog stays open with its values, so the user can retry or cancel.
    if (!s.Write()) {
        MyApp::ShowError(DeviceOptionsRules::SaveFailedText());
        return false;
    }
    return true;
}
