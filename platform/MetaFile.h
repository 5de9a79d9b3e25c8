#pragma once
// Metafile pictures (the chromatograms of the qualitative/quantitative records): enhanced metafiles, Windows
// metafiles with the 22-byte placeable header and plain Windows metafiles, told apart by their headers and drawn
// into a rectangle. The decoders (libemf2svg, libwmf) run in the program quillfield-metafile beside this one, with
// a time limit: a malformed picture draws nothing and never ends the program. Their SVG is drawn with QtSvg.
#include <QByteArray>
#include <QRect>
#include <QRectF>
#include <QString>

class QPainter;

namespace Metafile {

enum class Format { None, Enhanced, PlaceableWindows, Windows };

// Where the metafile lies in the bytes of a file, by its header.
struct Layout {
    Format format = Format::None;
    qsizetype length = 0;  // the bytes that make the picture, from the start (a placeable header included)
    QRect placeableBox;    // the placeable header's bounding box; empty without one
};

constexpr quint32 PlaceableKey = 0x9AC6CDD7u;
constexpr quint32 EnhancedSignature = 0x464D4520u;  // " EMF"
// Files beyond this are no picture of ours; they are not read.
constexpr qint64 MaxFileSize = 16 << 20;

// Format::None when the bytes are no metafile, a header is cut short, or a size field points past the end.
Layout Inspect(const QByteArray &bytes);

// The picture as SVG through the decoder program; empty when the bytes are no metafile or the decoder failed or
// ran out of time (error says which).
QByteArray ToSvg(const QByteArray &bytes, QString *error = nullptr);

// The decoder program: by default quillfield-metafile beside the running program. Tests and tools set it.
QString DecoderProgram();
void SetDecoderProgram(const QString &path);
// How long one picture may take, in milliseconds.
constexpr int TimeLimitMs = 15000;

// Draws SVG scaled into the rectangle, keeping its proportions, centred; false when the SVG cannot be read.
bool DrawSvg(QPainter &painter, const QRectF &target, const QByteArray &svg);

}  // namespace Metafile

// A metafile file and the device it is drawn on.
class TMyMetaFile
{
public:
    TMyMetaFile(QPainter *dc, const QString &fileName);
    // Plays the file into the rectangle; false when nothing was drawn.
    bool Draw(const QRectF &target);
    // The placeable header's extents (0 when the file has none).
    int Width = 0;
    int Height = 0;

private:
    QPainter *dc_;
    QString fileName_;
};

// Draws the file when it exists; nothing otherwise. True when something was drawn.
bool DrawMetafileFile(QPainter &dc, const QRectF &target, const QString &fileName);
