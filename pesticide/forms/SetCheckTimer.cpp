/*
 * A modal dialog for one setting, the analysis time in minutes. It reads the stored value into a
 * spin box, then parses the typed text when 设置 is pressed and writes it back through
 * PesticideSettings. The spin box subclass limits arrow steps to
 * MinAnalysisMinutes..MaxArrowMinutes, while the range set in the constructor lets a typed value
 * reach LongestAnalysisMinutes. btnSetClick runs before accept, so text that does not parse keeps
 * the dialog open.
 */
#include "pesticide/forms/SetCheckTimer.h"

#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "pesticide/PesticideSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The edit of the analysis time: whole minutes only, and nothing pasted through a context menu. The arrows stay
// within 1 to 20 minutes; a longer time is typed.
class MinutesSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;
    QLineEdit *edit() const { return lineEdit(); }
    void stepBy(int steps) override
    {
        // Keys and the wheel also arrive here, so a step toward a disabled limit is dropped rather
        // than clamped. With a typed value above MaxArrowMinutes, up does nothing and down gives
        // clamp(value − 1) = MaxArrowMinutes, not value − 1.
        if (!(stepEnabled() & (steps > 0 ? StepUpEnabled : StepDownEnabled)))
            return;
        setValue(std::clamp(value() + steps, PesticideSettings::MinAnalysisMinutes, PesticideSettings::MaxArrowMinutes));
        // Selecting the whole text after a step lets the next typed digits replace the value
        // instead of being appended to it.
        selectAll();
    }

protected:
    void contextMenuEvent(QContextMenuEvent *) override {}
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() < PesticideSettings::MaxArrowMinutes)
            enabled |= StepUpEnabled;
        if (value() > PesticideSettings::MinAnalysisMinutes)
            enabled |= StepDownEnabled;
        return enabled;
    }
};
}  // namespace

void TFrmSetCheckTimer::ShowSetCheckTimer(QWidget *owner)
{
    TFrmSetCheckTimer dialog(owner);
    dialog.exec();
}

TFrmSetCheckTimer::TFrmSetCheckTimer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSetCheckTimer"));
    setWindowTitle(QStringLiteral("定时设置"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("检测时长"), this));
    auto *spin = new MinutesSpinBox(this);
    edtTime = spin;
    edtTime->setObjectName(QStringLiteral("edtTime"));
    // The range reaches LongestAnalysisMinutes so a typed value above the arrow limit is accepted
    // by the spin box itself.
    edtTime->setRange(PesticideSettings::MinAnalysisMinutes, PesticideSettings::LongestAnalysisMinutes);
    edtTime->setValue(PesticideSettings::ReadAnalysisMinutes());
    spin->edit()->setContextMenuPolicy(Qt::NoContextMenu);
    row->addWidget(edtTime);
    row->addWidget(new QLabel(QStringLiteral("分钟"), this));
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    btnSet = new QPushButton(QStringLiteral("设置(&S)"), this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnSet, &QPushButton::clicked, this, [this] {
        // accept only runs when the value was parsed; otherwise the dialog stays open with focus
        // on the edit.
        if (btnSetClick())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmSetCheckTimer::btnSetClick()
{
    const QString text = edtTime->text().trimmed();
    // The parsed result is optional; text that does not parse, such as an empty field, gives none,
    // and the user is asked to type a time.
    const auto minutes = PesticideSettings::ParseAnalysisMinutes(text);
    if (!minutes) {
        MyApp::ShowInfo(QStringLiteral("请输入设定的时间"));
        edtTime->setFocus();
        return false;
    }
    // A failed write is logged quietly and the fixed text "3" is written in its place; the dialog
    // closes either way because true is returned.
    if (!PesticideSettings::WriteAnalysisMinutes(QString::number(*minutes))) {
        Mylog::WriteQuietly(QStringLiteral("The analysis time cannot be written"), QStringLiteral("WriteInIError"));
        PesticideSettings::WriteAnalysisMinutes(QStringLiteral("3"));
    }
    return true;
}
