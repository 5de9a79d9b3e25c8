// Every test executable runs inside a QApplication on the offscreen platform, so forms and timers work, with the
// program's wheel guard, focus return and focus frames, and finds the helper programs in the build's program folder.
#include "foundation/widgets/FocusFrameStyle.h"
#include "foundation/widgets/FocusReturn.h"
#include "foundation/widgets/WheelGuard.h"
#include "platform/HelperProcess.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    WheelGuard::Install(&app);
    FocusReturn::Install(&app);
    FocusFrameStyle::Install(&app);
    HelperProcess::SetProgramFolder(QStringLiteral(QUILLFIELD_HELPER_FOLDER));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
