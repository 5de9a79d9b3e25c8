/*
 * Builds the system options dialog in code. The option groups sit inside a scroll area whose
 * height is capped by the screen, with OK and Cancel beneath it. ShowSystemOptions keeps at most
 * one dialog open, tracked by a QPointer. It fills the dialog from SystemOptionsSettings::Read,
 * runs the optional beforeExec hook, then runs the dialog modally. OK turns the widgets into
 * settings with Values, shows Refusal's message if there is one, and accepts only after Write
 * succeeds. Height is refitted in showEvent and whenever the second server's group is shown or
 * hidden: FitToScreen recomputes the scroll cap, then KeepOnScreen moves the frame back inside the
 * screen.
 */
#include "foundation/settings/forms/SystemOptions.h"

#include "foundation/settings/MyApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

// It is called with the dialog after its settings are loaded and before exec; while it is empty
// nothing is called.
std::function<void(TFrmSystemOptions &)> TFrmSystemOptions::beforeExec;

namespace {
// The QPointer turns null when the dialog on the stack is destroyed, which lets the next call open
// a new one.
QPointer<TFrmSystemOptions> openDialog;

// The options' groups: as high as they are, but no higher than `room`; beyond that they scroll. The dialog follows
// the area's height, so that hiding the second server's group still makes it that much lower.
class GroupsArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    // Set to QWIDGETSIZE_MAX, the area is uncapped until FitToScreen sets a real limit.
    int room = QWIDGETSIZE_MAX;

    // The frame is 0 with NoFrame. Example: groups 600 high with room 500 give a height of 500 and
    // the groups' width plus a vertical scrollbar's width; groups 400 high give their own size.
    QSize sizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        const int frame = 2 * frameWidth();
        if (inner.height() + frame <= room)
            return inner + QSize(frame, frame);
        return {inner.width() + frame + verticalScrollBar()->sizeHint().width(), room};
    }
    // The minimum equals the hint, so the fixed-size layout gives the area exactly its hint.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // QScrollArea watches the widget it holds, so a layout request from the groups arrives here.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A group shown or hidden asks for another height.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

QCheckBox *checkBox(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    layout->addWidget(c);
    return c;
}

QLineEdit *lineEdit(QWidget *parent, QFormLayout *layout, const char *name, const QString &caption, bool secret = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (secret)
        e->setEchoMode(QLineEdit::Password);  // no secret on the screen
    layout->addRow(caption, e);
    return e;
}

QRadioButton *radio(QWidget *parent, QLayout *layout, QButtonGroup *group, const char *name, const QString &caption)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QLatin1String(name));
    layout->addWidget(r);
    group->addButton(r);
    return r;
}
}  // namespace

TFrmSystemOptions::TFrmSystemOptions(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmSystemOptions"));
    setWindowTitle(QStringLiteral("系统选项"));
    auto *v = new QVBoxLayout(this);
    // The dialog follows its contents: hiding the second server's group makes it that much lower. On a small screen
    // (1920x1080 at 150 % leaves 720 lines) the groups scroll and 确定/取消 stay beneath them.
    v->setSizeConstraint(QLayout::SetFixedSize);
    auto *area = new GroupsArea(this);
    groupsArea_ = area;
    area->setObjectName(QStringLiteral("sbOptions"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);   // its fields are the stops; Tab scrolls to them
    auto *groups = new QWidget(area);
    groups->setObjectName(QStringLiteral("pnlOptions"));
    auto *gv = new QVBoxLayout(groups);
    gv->setContentsMargins(0, 0, 0, 0);
    area->setWidget(groups);
    v->addWidget(area);

    auto *options = new QGroupBox(QStringLiteral("系统选项"), this);
    auto *ov = new QVBoxLayout(options);
    ckb_Noneedpass = checkBox(options, ov, "ckb_Noneedpass", QStringLiteral("跳过密码自动登陆"));
    ckb_Autoload = checkBox(options, ov, "ckb_Autoload", QStringLiteral("检测窗口打开自动读取上次读取的对照"));
    ckb_notifyNoUpload = checkBox(options, ov, "ckb_notifyNoUpload", QStringLiteral("退出时不再提示未上传的数据"));
    ckbSaveAndClose = checkBox(options, ov, "ckbSaveAndClose", QStringLiteral("保存数据后自动关闭对话框"));
    ckbFinishSave = checkBox(options, ov, "ckbFinishSave", QStringLiteral("检测完成后自动保存检测结果"));
    ckbAutoFixCheckrate = checkBox(options, ov, "ckbAutoFixCheckrate", QStringLiteral("自动修正色素干扰的检测结果"));
    ckbUseAudio = checkBox(options, ov, "ckbUseAudio", QStringLiteral("启用语音提示"));
    gv->addWidget(options);

    auto *server = new QGroupBox(QStringLiteral("联网服务器设置"), this);
    auto *sf = new QFormLayout(server);
    edtAddress = lineEdit(server, sf, "edtAddress", QStringLiteral("服务器地址"));
    edtUserID = lineEdit(server, sf, "edtUserID", QStringLiteral("注册ID号"));
    edtPassword = lineEdit(server, sf, "edtPassword", QStringLiteral("注册密码"), true);
    gv->addWidget(server);

    // The switch sits outside the group it controls, so it stays visible when that group is
    // hidden.
    ckbSecondServer = new QCheckBox(QStringLiteral("启用第二服务器"), this);
    ckbSecondServer->setObjectName(QStringLiteral("ckbSecondServer"));
    gv->addWidget(ckbSecondServer);
    gbSecondServer = new QGroupBox(QStringLiteral("第二服务器设置"), this);
    gbSecondServer->setObjectName(QStringLiteral("gbSecondServer"));
    auto *tf = new QFormLayout(gbSecondServer);
    edtSecondAddress = lineEdit(gbSecondServer, tf, "edtSecondAddress", QStringLiteral("服务器地址"));
    edtSecondUserID = lineEdit(gbSecondServer, tf, "edtSecondUserID", QStringLiteral("注册ID号"));
    edtSecondPassword = lineEdit(gbSecondServer, tf, "edtSecondPassword", QStringLiteral("注册密码"), true);
    // The service account fields are inside the second server's group, so they are hidden along
    // with it.
    edtUser = lineEdit(gbSecondServer, tf, "edtUser", QStringLiteral("服务账号"));
    edtUserPW = lineEdit(gbSecondServer, tf, "edtUserPW", QStringLiteral("密码"), true);
    gv->addWidget(gbSecondServer);

    gbStartFace = new QGroupBox(QStringLiteral("启动界面"), this);
    gbStartFace->setObjectName(QStringLiteral("gbStartFace"));
    auto *fh = new QHBoxLayout(gbStartFace);
    // A QButtonGroup is exclusive by default, so at most one start screen can be checked.
    auto *faces = faces_ = new QButtonGroup(gbStartFace);
    rbCommon = radio(gbStartFace, fh, faces, "rbCommon", QStringLiteral("农药残留检测"));
    rbQuickCard = radio(gbStartFace, fh, faces, "rbQuickCard", QStringLiteral("速测卡检测"));
    rbGCCheck = radio(gbStartFace, fh, faces, "rbGCCheck", QStringLiteral("定性定量检测"));
    rbCheckOther = radio(gbStartFace, fh, faces, "rbCheckOther", QStringLiteral("其它速测法检测"));
    gv->addWidget(gbStartFace);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_OK->setDefault(true);
    btn_Cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    buttons->addWidget(btn_OK);
    buttons->addWidget(btn_Cancel);
    v->addLayout(buttons);

    // Toggling the switch shows or hides the second server's group and refits the dialog.
    connect(ckbSecondServer, &QCheckBox::toggled, this, &TFrmSystemOptions::SetSecondServerShown);
    connect(btn_OK, &QPushButton::clicked, this, &TFrmSystemOptions::btn_OKClick);
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmSystemOptions::~TFrmSystemOptions() = default;

// The cap is set before the base class places the dialog, and KeepOnScreen runs after it, when the
// real frame is known.
void TFrmSystemOptions::showEvent(QShowEvent *event)
{
    FitToScreen();
    QDialog::showEvent(event);   // places the dialog at its final size
    KeepOnScreen();
}

// Example: a frame 1030 high around a 1000-high client gives 30, which is raised to 32; before the
// first show the two are equal, which gives 0 and so 32.
int TFrmSystemOptions::TitleBarRoom() const
{
    // The window manager's title bar is known once the dialog has been shown under it; until then a title bar of
    // up to 32 pixels (a large one at 150 %) is left room for.
    return std::max(frameGeometry().height() - geometry().height(), 32);
}

void TFrmSystemOptions::FitToScreen()
{
    const QScreen *s = screen();
    if (!s)
        return;
    QLayout *v = layout();
    const QMargins margins = v->contentsMargins();
    int beside = margins.top() + margins.bottom();
    // Everything in the outer layout except the scroll area (margins, the button row and its
    // spacing) counts against the screen's height.
    for (int i = 0; i < v->count(); ++i) {
        QLayoutItem *item = v->itemAt(i);
        if (item->widget() == groupsArea_)
            continue;
        beside += item->sizeHint().height() + v->spacing();
    }
    auto *area = static_cast<GroupsArea *>(groupsArea_);
    // Example: 1040 available lines, 32 for the title and 58 for the rest leave a room of 950. The
    // floor is four text lines, however small the screen.
    area->room = std::max(4 * fontMetrics().height(), s->availableGeometry().height() - TitleBarRoom() - beside);
    area->updateGeometry();
    // Activating the layout applies the new hint at once, so the fixed-size dialog resizes now
    // rather than later.
    v->activate();
}

void TFrmSystemOptions::KeepOnScreen()
{
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect available = s->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint at = frame.topLeft();
    // When the frame is wider than the screen, the max pins it to the left edge instead of giving
    // clamp a range that runs backwards.
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - frame.width())));
    // top leaves TitleBarRoom above the client area. With a known 32-pixel frame top of 32 it
    // equals available.top(); before the frame is known it is 32 lower, which leaves room for a
    // title bar still to come.
    const int top = available.top() + TitleBarRoom() - (geometry().top() - frame.top());
    at.setY(std::clamp(at.y(), top, std::max(top, available.bottom() + 1 - frame.height())));
    if (at != frame.topLeft())
        move(at);
}

void TFrmSystemOptions::LoadSettings(const SystemOptionsSettings &s)
{
    ckb_Noneedpass->setChecked(s.noNeedPassword);
    ckb_Autoload->setChecked(s.autoLoadContrast);
    ckb_notifyNoUpload->setChecked(s.noNotifyNoUpload);
    ckbSaveAndClose->setChecked(s.saveAndClose);
    ckbFinishSave->setChecked(s.finishAutoSave);
    ckbAutoFixCheckrate->setChecked(s.autoFixCheckrate);
    ckbUseAudio->setChecked(s.useAudio);
    // Any other start screen leaves every button unchecked, which an exclusive group would not allow.
    faces_->setExclusive(false);
    rbCommon->setChecked(s.loadFace == QLatin1String("norvex"));
    rbQuickCard->setChecked(s.loadFace == QLatin1String("qcard"));
    rbGCCheck->setChecked(s.loadFace == QLatin1String("gccheck"));
    rbCheckOther->setChecked(s.loadFace == QLatin1String("othercheck"));
    faces_->setExclusive(true);
    ckbSecondServer->setChecked(s.secondServer);
    // Called directly as well, because setChecked emits toggled only on a change. With the default
    // unchecked switch and secondServer off, no signal would hide the group.
    SetSecondServerShown(s.secondServer);
    edtAddress->setText(s.address);
    edtUserID->setText(s.stationID);
    edtPassword->setText(s.stationPassword);
    // With the second server off, its fields stay empty.
    if (s.secondServer) {
        edtSecondAddress->setText(s.secondAddress);
        edtSecondUserID->setText(s.secondStationID);
        edtSecondPassword->setText(s.secondStationPassword);
        edtUser->setText(s.serviceUser);
        edtUserPW->setText(s.servicePassword);
    }
}

SystemOptionsSettings TFrmSystemOptions::Values() const
{
    SystemOptionsSettings s;
    s.noNeedPassword = ckb_Noneedpass->isChecked();
    s.autoLoadContrast = ckb_Autoload->isChecked();
    s.noNotifyNoUpload = ckb_notifyNoUpload->isChecked();
    s.saveAndClose = ckbSaveAndClose->isChecked();
    s.finishAutoSave = ckbFinishSave->isChecked();
    s.autoFixCheckrate = ckbAutoFixCheckrate->isChecked();
    s.useAudio = ckbUseAudio->isChecked();
    s.secondServer = ckbSecondServer->isChecked();
    // The first checked button wins; with none checked loadFace is empty, and Write then leaves
    // LoadFace as it is.
    s.loadFace = rbCommon->isChecked()       ? QStringLiteral("norvex")
                 : rbQuickCard->isChecked()  ? QStringLiteral("qcard")
                 : rbGCCheck->isChecked()    ? QStringLiteral("gccheck")
                 : rbCheckOther->isChecked() ? QStringLiteral("othercheck")
                                             : QString();
    s.address = edtAddress->text();
    s.stationID = edtUserID->text();
    s.stationPassword = edtPassword->text();
    // These fields are read whether or not the second server is on; Write uses them only when it
    // is on.
    s.secondAddress = edtSecondAddress->text();
    s.secondStationID = edtSecondUserID->text();
    s.secondStationPassword = edtSecondPassword->text();
    s.serviceUser = edtUser->text();
    s.servicePassword = edtUserPW->text();
    return s;
}

void TFrmSystemOptions::SetSecondServerShown(bool shown)
{
    gbSecondServer->setVisible(shown);
    // Before the dialog is shown, showEvent does this fitting instead.
    if (isVisible()) {
        FitToScreen();
        KeepOnScreen();
    }
}

void TFrmSystemOptions::btn_OKClick()
{
    const SystemOptionsSettings values = Values();
    const QString refusal = values.Refusal();
    if (!refusal.isEmpty()) {
        MyApp::ShowInfo(refusal);
        // The focus goes to the address the message names.
        QLineEdit *named = values.address.trimmed().isEmpty() ? edtAddress : edtSecondAddress;
        named->setFocus();
        named->selectAll();
        return;
    }
    // When a write fails, the dialog stays open with the values still entered.
    if (!values.Write()) {
        MyApp::ShowError(QStringLiteral("系统选项保存失败！"));
        return;
    }
    accept();
}

bool TFrmSystemOptions::ShowSystemOptions()
{
    // A second call while a dialog is open brings that dialog forward and returns false, as a
    // cancel would.
    if (openDialog) {
        openDialog->activateWindow();
        return false;
    }
    // The dialog lives on the stack with no owner; leaving the function destroys it and clears
    // openDialog.
    TFrmSystemOptions dialog;
    openDialog = &dialog;
    dialog.LoadSettings(SystemOptionsSettings::Read());
    if (beforeExec)
        beforeExec(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// The free function only forwards to the static member.
bool ShowSystemOptions()
{
    return TFrmSystemOptions::ShowSystemOptions();
}
