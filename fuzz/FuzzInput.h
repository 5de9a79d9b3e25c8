#pragma once
// What the fuzz targets share: the input as the bytes a parser gets in the program, the input cut into steps, and a
// scratch program folder for the parsers that log or read files.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <span>

namespace FuzzInput {

// A copy, as the program's own byte arrays are: they end with a zero byte that the input lacks.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline std::span<const uint8_t> span(const QByteArray &bytes)
{
    return {reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
}

// The steps of an input that holds several (frames of a conversation, parts of a package), each after the marker.
// The marker is rare in any real frame and short enough for the fuzzer to copy it between steps.
inline const QByteArray StepMarker = QByteArrayLiteral("\xF5QF|");

inline QList<QByteArray> steps(const QByteArray &input)
{
    QList<QByteArray> out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = input.indexOf(StepMarker, from);
        out << input.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            return out;
        from = at + StepMarker.size();
    }
}

// A promise of the parser that the input broke (a bound, a whole value): a finding like a crash.
inline void require(bool kept, const char *promise)
{
    if (!kept) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// A program folder of its own (QUILLFIELD_HOME) for the whole run, so that the log and any file a parser writes
// stay out of the checkout; removed when the run ends.
inline const QString &scratchFolder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        qputenv("QUILLFIELD_HOME", QFile::encodeName(dir.path()));
        return dir.path() + QLatin1Char('/');
    }();
    return path;
}

}  // namespace FuzzInput
