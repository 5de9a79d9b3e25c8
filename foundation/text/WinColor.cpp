#include "foundation/text/WinColor.h"

#include "foundation/text/NumberText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <cstdint>

namespace WinColor {

namespace {
// The palette role that plays each system colour of the stored numbers (index = the number's lowest byte).
constexpr std::array<QPalette::ColorRole, 31> SystemRoles = {
    QPalette::Button,          // scroll bar
    QPalette::Dark,            // desktop
    QPalette::Highlight,       // active caption
    QPalette::Mid,             // inactive caption
    QPalette::Window,          // menu
    QPalette::Base,            // window
    QPalette::Shadow,          // window frame
    QPalette::WindowText,      // menu text
    QPalette::Text,            // window text
    QPalette::HighlightedText, // caption text
    QPalette::Button,          // active border
    QPalette::Button,          // inactive border
    QPalette::Mid,             // application workspace
    QPalette::Highlight,       // highlight
    QPalette::HighlightedText, // highlight text
    QPalette::Button,          // button face
    QPalette::Dark,            // button shadow
    QPalette::PlaceholderText, // grey text
    QPalette::ButtonText,      // button text
    QPalette::WindowText,      // inactive caption text
    QPalette::Light,           // button highlight
    QPalette::Shadow,          // 3D dark shadow
    QPalette::Midlight,        // 3D light
    QPalette::ToolTipText,     // info text
    QPalette::ToolTipBase,     // info background
    QPalette::Window,          // (unused)
    QPalette::Link,            // hot light
    QPalette::Highlight,       // gradient active caption
    QPalette::Mid,             // gradient inactive caption
    QPalette::Highlight,       // menu highlight
    QPalette::Window,          // menu bar
};
}  // namespace

bool IsSystemColor(int number)
{
    return number < 0;
}

QColor ToColor(int number)
{
    const auto n = quint32(number);
    if (!IsSystemColor(number))
        return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
    const quint32 index = n & 0xFF;
    const QPalette palette = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                                          : QPalette();
    return palette.color(QPalette::Active, index < SystemRoles.size() ? SystemRoles[index] : QPalette::Window);
}

int FromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

int ReadNumber(const QString &text, int def)
{
    const std::optional<qint64> n = NumberText::toInteger(text);
    if (!n || *n < qint64(INT32_MIN) || *n > qint64(UINT32_MAX))
        return def;
    return int(quint32(*n));
}

}  // namespace WinColor
