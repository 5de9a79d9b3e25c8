#pragma once
// Metafile pictures (the chromatograms of the qualitative/quantitative records): enhanced metafiles, Windows
// metafiles with the 22-byte placeable header and plain Windows metafiles, told apart by their headers and drawn
// into a rectangle. The decoders (libemf2svg, libwmf) and the drawing of their SVG (QtSvg) run in the program
// quillfield-metafile beside this one, within the bounds below: a malformed or oversized picture draws nothing
// and never ends, stalls or swells the program, which only receives the pixels of the size it shows.
#include <QByteArray>
#include <QImage>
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

// The bounds of one picture. A metafile longer than this is refused before it is decoded: every picture an entry
// can store (under 100 KB) fits ten times over, and the decoding of the longest takes a fraction of the time
// limit.
constexpr qsizetype MaxPictureBytes = 1 << 20;
// A decoded picture whose SVG is longer is refused before it is drawn: drawing an SVG costs QtSvg about 70 ms and
// 35 MB a megabyte, and a picture an entry can store decodes to less than 1 MB even when all of it is single
// line records (16 bytes each, about 150 bytes of SVG).
constexpr qsizetype MaxSvgBytes = 2 << 20;
// The largest image the helper draws into, on either side; a larger rectangle is drawn from a scaled image.
constexpr int MaxImageSide = 4096;
// How long one picture may take from the start of the helper to its last pixel, in milliseconds: with the reading
// and the drawing of the pixels the operator waits at most 2 s, whatever the picture.
constexpr int TimeLimitMs = 1500;
// The helper's exit code for a picture past the bounds above.
constexpr int ExitTooLarge = 3;

// The picture drawn by the helper into an image of `size` (at most MaxImageSide a side), centred with its
// proportions kept on a transparent ground; a null image when the bytes are no metafile, the picture is past the
// bounds, or the helper failed or ran out of time (error says which).
QImage Render(const QByteArray &bytes, const QSize &size, QString *error = nullptr);

// The helper program: by default quillfield-metafile beside the running program. Tests and tools set it.
QString DecoderProgram();
void SetDecoderProgram(const QString &path);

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
