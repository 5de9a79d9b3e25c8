// quillfield-layout FOLDER: makes FOLDER a program folder with a fresh database when it has none.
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
        ProgramFolder::Layout(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    return 0;
}
