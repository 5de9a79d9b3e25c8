#pragma once
// The query windows' swatch of the sent rows' colour ("已上传" in the status bar): the colour is the setting named
// after the swatch without its first three letters ([System] SendColor for lblSendColor), a decimal number, by
// default the tool-tip background. A double click chooses another colour, stores it and repaints the list.
#include <QLabel>
#include <QVariant>

class QueryListModel;
class TFrmQueryForm;

class TSendColorSwatch : public QLabel
{
    Q_OBJECT
public:
    // Placed in the window's status bar before the gauge, named lblSendColor.
    explicit TSendColorSwatch(TFrmQueryForm *window);

    int color() const { return color_; }
    // The colour dialog; the chosen colour is stored and shown.
    void choose();
    // A list row's background: the sent colour when its IsSend is 1, else the default.
    QVariant rowBackground(const QueryListModel &list, int row) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString settingName() const { return objectName().mid(3); }
    void paint();

    TFrmQueryForm *window_;
    int color_ = 0;
};
