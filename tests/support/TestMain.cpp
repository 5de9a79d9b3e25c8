// Every test executable runs inside a QApplication on the offscreen platform, so forms and timers work, and finds
// the helper programs in the build's program folder.
#include "platform/HelperProcess.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    HelperProcess::SetProgramFolder(QStringLiteral(QUILLFIELD_HELPER_FOLDER));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
