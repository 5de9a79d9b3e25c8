#include "foundation/widgets/CaptionWidth.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

namespace CaptionWidth {

QString Shown(const QString &caption)
{
    // Unset, the display name is the application's name, and Qt appends nothing.
    const QString program = QGuiApplication::applicationDisplayName();
    if (program.isEmpty() || program == QCoreApplication::applicationName() || caption.endsWith(program))
        return caption;
    return caption.isEmpty() ? program : caption + QStringLiteral(" \u2014 ") + program;
}

int Of(const QString &caption)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // A title bar about as high as its text with some padding; its icon and the minimise, maximise and close
    // buttons each take a square of that height, and one more goes to the margins.
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(Shown(caption)) + 5 * bar;
}

}  // namespace CaptionWidth
