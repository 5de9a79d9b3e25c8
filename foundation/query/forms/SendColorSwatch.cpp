/*
 * Implements the sent-colour swatch. The constructor places it in the window's status bar, reads
 * the stored colour and paints it. choose() stores a newly picked colour, restyles ADOQuery1 and
 * repaints the grid. rowBackground hands that colour to rows whose IsSend is 1.
 */
#include "foundation/query/forms/SendColorSwatch.h"

#include "foundation/settings/MyReg.h"
#include "foundation/query/QueryListModel.h"
#include "foundation/text/WinColor.h"
#include "foundation/query/forms/QueryForm.h"
#include "platform/Presenter.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTableView>

TSendColorSwatch::TSendColorSwatch(TFrmQueryForm *window)
    : QLabel(QStringLiteral("已上传"), window->pnlStatus)
    , window_(window)
{
    // Must come before settingName() is read below, which drops the first three letters:
    // lblSendColor gives SendColor.
    setObjectName(QStringLiteral("lblSendColor"));
    setAutoFillBackground(true);
    // Inserting at the gauge's index puts the swatch just before the gauge.
    if (auto *status = qobject_cast<QHBoxLayout *>(window->pnlStatus->layout()))
        status->insertWidget(status->indexOf(window->gauge), this);
    color_ = WinColor::ReadNumber(MyReg::ReadString(QStringLiteral("System"), settingName(), false,
                                                    QString::number(WinColor::InfoBackground)),
                                  WinColor::InfoBackground);
    paint();
}

void TSendColorSwatch::paint()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, WinColor::ToColor(color_));
    setPalette(p);
}

void TSendColorSwatch::choose()
{
    // A cancelled dialog gives no value, so nothing is stored or repainted.
    const std::optional<int> chosen = Presenter::current().chooseColor(color_);
    if (!chosen)
        return;
    color_ = *chosen;
    MyReg::WriteString(QStringLiteral("System"), settingName(), false, QString::number(color_));
    paint();
    window_->ADOQuery1->restyle();
    window_->cxGrid1->viewport()->update();
}

QVariant TSendColorSwatch::rowBackground(const QueryListModel &list, int row) const
{
    if (list.value(row, QStringLiteral("IsSend")).toInt() == 1)
        return WinColor::ToColor(color_);
    // An empty QVariant leaves the row on its default background.
    return {};
}

void TSendColorSwatch::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    choose();
}
