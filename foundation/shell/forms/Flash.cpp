/*
 * Builds a fixed 600 x 450 frameless splash whose pictures are painted in code, with a version
 * line at the bottom and a waiting note driven by DatabaseWait's Waiting and Ended signals. Since
 * the start-up blocks without an event loop, ShowAndPaint and ShowWaiting repaint at once and
 * process pending events except user input, so the window appears and updates while the caller is
 * still busy.
 */
#include "foundation/shell/forms/Flash.h"

#include "foundation/data/DatabaseWait.h"
#include "foundation/settings/MyApp.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TFrmFlash::TFrmFlash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmFlash"));
    setWindowTitle(QStringLiteral("FrmFlash"));
    setFixedSize(600, 450);

    imgPlumera = new QLabel(this);
    imgPlumera->setObjectName(QStringLiteral("imgPlumera"));
    // Both pictures cover the whole window; only the one with the software name is visible, the
    // other is drawn but hidden.
    imgPlumera->setGeometry(rect());
    imgPlumera->setPixmap(DrawPicture(size(), MyApp::SoftName()));

    imgNORVEXSTD = new QLabel(this);
    imgNORVEXSTD->setObjectName(QStringLiteral("imgNORVEXSTD"));
    imgNORVEXSTD->setGeometry(rect());
    imgNORVEXSTD->setPixmap(DrawPicture(size(), QStringLiteral("食品质量安全检测平台")));
    imgNORVEXSTD->hide();

    pnlHide = new QFrame(this);
    pnlHide->setObjectName(QStringLiteral("pnlHide"));
    // A 50-pixel strip along the bottom edge, from y 400 to 450, kept hidden.
    pnlHide->setGeometry(0, 400, 600, 50);
    pnlHide->hide();

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The transparent background lets the version line sit over the picture.
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label1->setGeometry(20, 410, 560, 24);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setText(QStringLiteral("2010(") + MyApp::SoftVersion() + QStringLiteral(")"));

    lblWaiting = new QLabel(this);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    lblWaiting->setGeometry(20, 340, 560, 56);
    lblWaiting->setWordWrap(true);
    lblWaiting->setAlignment(Qt::AlignCenter);
    lblWaiting->setStyleSheet(QStringLiteral("color: #1b1b1b; background: rgba(255, 236, 160, 230); padding: 4px;"));
    lblWaiting->hide();
    connect(&DatabaseWait::instance(), &DatabaseWait::Waiting, this, &TFrmFlash::ShowWaiting);
    // Ended passes an empty text, which hides the note.
    connect(&DatabaseWait::instance(), &DatabaseWait::Ended, this, [this] { ShowWaiting({}); });
}

void TFrmFlash::ShowWaiting(const QString &text)
{
    lblWaiting->setText(text);
    lblWaiting->setVisible(!text.isEmpty());
    // A hidden splash only keeps the text; painting waits until it is shown.
    if (isVisible()) {
        repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TFrmFlash::ShowAndPaint()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QPixmap TFrmFlash::DrawPicture(const QSize &size, const QString &title)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1f, 0x6f, 0x3f));
    sky.setColorAt(1, QColor(0x0b, 0x3d, 0x22));
    p.fillRect(pixmap.rect(), sky);
    // A leaf and a test tube: food and its testing.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8b, 0xd1, 0x6a));
    // Shapes are placed as fractions of the size, so the picture scales with any size passed.
    p.drawEllipse(QRectF(size.width() * 0.12, size.height() * 0.22, size.width() * 0.22, size.height() * 0.36));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRoundedRect(QRectF(size.width() * 0.30, size.height() * 0.18, size.width() * 0.05, size.height() * 0.42),
                      12, 12);
    p.setPen(Qt::white);
    QFont font = p.font();
    // Text height is a twelfth of the picture height: 450 gives 37 pixels.
    font.setPixelSize(size.height() / 12);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(size.width() * 0.40, size.height() * 0.28, size.width() * 0.58, size.height() * 0.2),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title);
    return pixmap;
}
