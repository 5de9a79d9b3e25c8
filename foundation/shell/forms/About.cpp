/*
 * Builds the about dialog with an information icon, the software name in a larger bold font, the
 * version and the maker's line, and an OK button that accepts. The texts are filled each time the
 * dialog is shown, not when it is built, so every showing reads the current MyApp values.
 * ShowAbout runs the dialog modally as a local object.
 */
#include "foundation/shell/forms/About.h"

#include "foundation/settings/MyApp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    lblSoftName = new QLabel(this);
    lblSoftName->setObjectName(QStringLiteral("lblSoftName"));
    QFont big = lblSoftName->font();
    // 1.4 times the default point size, e.g. 9 pt becomes 12.6 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblSoftName->setFont(big);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblCorp = new QLabel(this);
    lblCorp->setObjectName(QStringLiteral("lblCorp"));
    lblClient = new QLabel(this);
    lblClient->setObjectName(QStringLiteral("lblClient"));
    // lblClient stays hidden and nothing here gives it a text, so it takes no visible space.
    lblClient->hide();
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(lblSoftName);
    texts->addWidget(lblVersion);
    texts->addWidget(lblCorp);
    texts->addWidget(lblClient);
    auto *top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);
}

QString TfrmAbout::MakerLine()
{
    return QStringLiteral("VeltroSoft  www.veltrosoft.com");
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    lblVersion->setText(QStringLiteral("版本:") + MyApp::SoftID() + QLatin1Char(' ') + MyApp::SoftVersion() +
                        QStringLiteral("(2010)"));
    lblSoftName->setText(MyApp::SoftName());
    lblCorp->setText(MakerLine());
    QDialog::showEvent(event);
}

void ShowAbout(QWidget *mainWindow)
{
    // Without a main window the active window becomes the parent; the dialog lives on the stack
    // and is freed when exec returns.
    TfrmAbout about(mainWindow ? mainWindow : QApplication::activeWindow());
    about.exec();
}
