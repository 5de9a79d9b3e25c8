#pragma once
// A status bar of fixed text panels, as the test windows show their link, check time and progress: each panel a
// label "StatusPanel<n>" of its minimum width, the last one taking the rest of the bar.
#include <QList>
#include <QStatusBar>
#include <QString>

class QLabel;

class TStatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    TStatusPanels(const QList<int> &widths, QWidget *parent = nullptr);

    void setPanelText(int panel, const QString &text);
    // Empty for a panel that does not exist.
    QString panelText(int panel) const;

private:
    QList<QLabel *> panels_;
};
