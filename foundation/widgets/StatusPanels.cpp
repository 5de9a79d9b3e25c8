/*
 * Builds a status bar of QLabel panels, one per requested width, and keeps them in panels_ in
 * creation order, so a panel's index is the index of its width; text is set and read by that
 * index.
 */
#include "foundation/widgets/StatusPanels.h"

#include <QLabel>

TStatusPanels::TStatusPanels(const QList<int> &widths, QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    for (int i = 0; i < widths.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        // Only the last panel gets stretch 1, so it alone grows with the bar.
        addWidget(panel, i == widths.size() - 1 ? 1 : 0);
        panels_ << panel;
    }
}

void TStatusPanels::setPanelText(int panel, const QString &text)
{
    if (QLabel *label = panels_.value(panel))
        label->setText(text);
}

QString TStatusPanels::panelText(int panel) const
{
    const QLabel *label = panels_.value(panel);
    return label ? label->text() : QString();
}
