/*
 * Builds the texts that report an analysis stopped by the instrument: one for the channel's own
 * window, one for the main status bar naming all stopped channels, and one for the log.
 */
#include "foundation/shell/ChannelWindow.h"

#include <QStringList>
#include <QTime>

#include <algorithm>

namespace AnalysisStop {

namespace {

QString causeText(Cause cause)
{
    return cause == Cause::LinkLost ? QStringLiteral("串口连接中断") : QStringLiteral("仪器停止应答");
}

QString timeText(const QTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

}  // namespace

QString ChannelNotice(int channel, const QTime &time, Cause cause)
{
    return QStringLiteral("%1 第%2通道：%3，分析已停止").arg(timeText(time)).arg(channel).arg(causeText(cause));
}

QString MainNotice(const QList<int> &channels, const QTime &time, Cause cause)
{
    // The list is copied and sorted, so the caller's order does not matter: {3, 1} gives "1、3".
    // Duplicates are kept as given.
    QList<int> sorted = channels;
    std::sort(sorted.begin(), sorted.end());
    QStringList numbers;
    for (const int channel : sorted)
        numbers << QString::number(channel);
    return QStringLiteral("%1 %2，第%3通道分析已停止")
        .arg(timeText(time), causeText(cause), numbers.join(QStringLiteral("、")));
}

QString LogText(int channel, Cause cause, const QString &linkFault)
{
    QString text = QStringLiteral("第%1通道：%2，分析已停止").arg(channel).arg(causeText(cause));
    // The link's own fault text is appended in brackets only when it is non-empty.
    if (!linkFault.isEmpty())
        text += QStringLiteral("（%1）").arg(linkFault);
    return text;
}

}  // namespace AnalysisStop
