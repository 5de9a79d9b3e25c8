/*
 * Keeps at most one wait form, held in frmWait. ShowWaitForm creates it when absent, restarts the
 * animation's cycle count and centres it over the visible main window or the primary screen.
 * Timer1 advances TWaitAnimation each tick and shows the frame it names; on time-out the form
 * closes and an error is reported. Because the form deletes itself on close, closeEvent and the
 * destructor both clear frmWait, so Instance and CloseWaitForm no longer see a closed form.
 */
#include "foundation/shell/forms/Wait.h"

#include "foundation/settings/MyApp.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtMath>

namespace {
// The one form now shown; cleared on close, before Qt frees the widget.
TFrmWait *frmWait = nullptr;

// A spinner of twelve spokes; frame i draws the spoke i darkest.
QList<QPixmap> makeFrames()
{
    QList<QPixmap> frames;
    for (int f = 0; f < TWaitAnimation::FrameCount; ++f) {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(16, 16);
        for (int s = 0; s < TWaitAnimation::FrameCount; ++s) {
            // age counts how many frames ago spoke s led. In frame 2, spoke 2 has age 0, spoke 1
            // has age 1 and spoke 3 has age 11.
            const int age = (f - s + TWaitAnimation::FrameCount) % TWaitAnimation::FrameCount;
            QColor c(0, 64, 160);
            // Each step of age fades a spoke by 18 of alpha: age 0 is 255, and age 11 is 57.
            c.setAlpha(255 - age * 18);
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
            p.save();
            // Spokes are 30 degrees apart, so twelve of them fill the circle.
            p.rotate(s * 30.0);
            p.drawLine(QPointF(0, -7), QPointF(0, -13));
            p.restore();
        }
        frames.append(pixmap);
    }
    return frames;
}

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}
}  // namespace

TFrmWait::TFrmWait(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("FrmWait"));
    setWindowTitle(QStringLiteral("等待"));
    // Closing frees the form, which is why closeEvent and the destructor clear frmWait.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(232, 50);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The current palette's tooltip colours give the box the look of a tooltip.
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);

    ImageList1 = makeFrames();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(9, 9, 32, 32);
    Image1->setPixmap(ImageList1.first());
    Label1 = new QLabel(QStringLiteral("正在连接服务器......"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(50, 9, 176, 32);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TWaitAnimation::IntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TFrmWait::Timer1Timer);
    Timer1->start();
}

TFrmWait::~TFrmWait()
{
    if (frmWait == this)
        frmWait = nullptr;
}

// A closed form is already gone for the callers, though Qt frees it a moment later.
void TFrmWait::closeEvent(QCloseEvent *event)
{
    if (frmWait == this)
        frmWait = nullptr;
    Timer1->stop();
    QWidget::closeEvent(event);
}

TFrmWait *TFrmWait::Instance()
{
    return frmWait;
}

void TFrmWait::ShowWaitForm()
{
    if (!frmWait)
        frmWait = new TFrmWait;  // owned by the application: freed when it closes
    // A reused form starts its time-out over.
    frmWait->animation_.RestartCycles();
    const QWidget *owner = mainWindow();
    const QRect area = owner ? owner->frameGeometry()
                             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                 : QRect());
    // With neither a main window nor a screen, the rectangle is invalid and the form keeps its
    // position.
    if (area.isValid())
        frmWait->move(area.center() - frmWait->rect().center());
    frmWait->show();
    // repaint draws the form at once instead of waiting for the event loop.
    frmWait->repaint();
}

void TFrmWait::CloseWaitForm()
{
    if (frmWait)
        frmWait->close();
}

void TFrmWait::Timer1Timer()
{
    const TWaitAnimation::Step step = animation_.Tick();
    // step.frame indexes the frames made by makeFrames.
    Image1->setPixmap(ImageList1.at(step.frame));
    if (step.timedOut) {
        // Only the box ends here: the download goes on and reports its own outcome.
        Timer1->stop();
        close();
        // The error is raised after close, so frmWait is already cleared and Instance returns
        // nullptr while the error box is open.
        MyApp::ShowError(QStringLiteral("连接服务器超时！"));
    }
}
