// quillfield-layout FOLDER: makes FOLDER a program folder with a fresh database when it has none, and brings the
// database of an existing folder up to this build's schema.
#include "resources/ProgramFolder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: quillfield-layout FOLDER\n";
        return 2;
    }
    try {
        // Differences the upgrade leaves alone (it never drops, renames or retypes) are only reported.
        for (const QString &note : ProgramFolder::Layout(QString::fromLocal8Bit(argv[1])))
            QTextStream(stderr) << "left alone: " << note << '\n';
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    return 0;
}
