// Replays a fuzz target's corpus without libFuzzer, so that the ordinary build re-checks on every run the inputs that
// once crashed a parser, hung it or cost it too much: each file of the folder goes through the target once, in name
// order. Usage: quillfield-fuzz-replay TARGET FOLDER
#include "fuzz/ReplayTargets.h"

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER\n", argv[0]);
        return 2;
    }
    const ReplayTarget *target = nullptr;
    for (const ReplayTarget &t : replayTargets())
        if (qstrcmp(t.name, argv[1]) == 0)
            target = &t;
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no inputs in %s\n", argv[2]);
        return 1;
    }
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 1;
        }
        const QByteArray input = file.readAll();
        // Named before it runs: a crash leaves the input's name as the last line.
        std::fprintf(stderr, "%s\n", qPrintable(name));
        target->run(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
    }
    std::printf("%s: %lld inputs replayed\n", target->name, static_cast<long long>(names.size()));
    return 0;
}
