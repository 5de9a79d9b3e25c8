// quillfield-layout FOLDER: makes FOLDER a program folder with a fresh database when it has none, and brings the
// database of an existing folder up to this build's schema.
#include "platform/ProgramOptions.h"
#include "resources/ProgramFolder.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
const ProgramOptions::Program Program{
    "quillfield-layout", QUILLFIELD_VERSION,
    "usage: quillfield-layout FOLDER\n"
    "Makes FOLDER a program folder of Quillfield (database, settings files, working folders) when it has none,\n"
    "and brings the database of an existing program folder up to this version. The launcher quillfield runs it\n"
    "before each start.\n"
    "\n"
    "  -h, --help  show this help and end\n"
    "  --version   show the version and end\n"
    "  --          ends the options (for a FOLDER whose name begins with -)\n"};
}  // namespace

int main(int argc, char **argv)
{
    const ProgramOptions::Arguments arguments = ProgramOptions::Parse(argc, argv, Program);
    if (arguments.exitCode)
        return *arguments.exitCode;
    if (arguments.rest.size() != 1) {
        QTextStream(stderr) << "usage: quillfield-layout FOLDER\n";
        return 2;
    }
    QCoreApplication app(argc, argv);
    try {
        // Differences the upgrade leaves alone (it never drops, renames or retypes) are only reported.
        for (const QString &note : ProgramFolder::Layout(QString::fromLocal8Bit(arguments.rest.front().c_str())))
            QTextStream(stderr) << "left alone: " << note << '\n';
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    return 0;
}
