/*
 * Builds small metafiles byte by byte for tests: enhanced metafiles, and Windows metafiles with or
 * without the placeable header. Each draws either a filled rectangle or a polyline trace. Writer
 * appends little-endian integers. The drawing records are written first, then a header is put in
 * front whose sizes and record counts come from those bytes. DarkPixels counts the pixels a
 * rendering made dark, so a test can check that something was drawn.
 */
#include "tests/support/MetafileSamples.h"

#include <QDataStream>
#include <QImage>
#include <QIODevice>
#include <QList>
#include <QPoint>
#include <cmath>

namespace {

class Writer
{
public:
    Writer()
        : out_(&bytes_, QIODevice::WriteOnly)
    {
        // Every metafile field is little-endian, while QDataStream defaults to big-endian.
        out_.setByteOrder(QDataStream::LittleEndian);
    }
    Writer &u16(int v) { out_ << quint16(v); return *this; }
    Writer &i16(int v) { out_ << qint16(v); return *this; }
    Writer &u32(quint32 v) { out_ << v; return *this; }
    Writer &i32(int v) { out_ << qint32(v); return *this; }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    QDataStream out_;
};

// Shapes: a filled rectangle, or a polyline (the trace).
struct Shape {
    QList<QPoint> trace;
    // An empty trace selects the filled rectangle.
    int width, height;
};

QList<QPoint> tracePoints(int points, int width, int height)
{
    QList<QPoint> out;
    for (int i = 0; i < points; ++i) {
        // x runs evenly from 0 to 1; qMax keeps a single point from dividing by zero.
        const double x = double(i) / qMax(1, points - 1);
        // A baseline with peaks, as a chromatogram draws.
        const double y = 0.1 + 0.8 * std::exp(-std::pow((x - 0.3) * 30, 2)) + 0.5 * std::exp(-std::pow((x - 0.7) * 40, 2));
        // y is flipped so that peaks rise on the image. E.g. at x = 0.3, y ≈ 0.9, which gives the
        // pixel (299, 39) on a 1000 × 400 image.
        out << QPoint(int(x * (width - 1)), int((1 - y) * (height - 1)));
    }
    return out;
}

// The header before the records and EMR_EOF after them.
QByteArray enhancedFile(int width, int height, Writer &body, int records)
{
    body.u32(14).u32(20).u32(0).u32(16).u32(20);  // EMR_EOF
    // The count grows by two: the header record and EOF.
    records += 2;
    const QByteArray b = body.bytes();
    constexpr int HeaderBytes = 108;
    Writer head;
    head.u32(1).u32(HeaderBytes);
    head.i32(0).i32(0).i32(width - 1).i32(height - 1);            // bounds, pixels
    head.i32(0).i32(0).i32(width * 26).i32(height * 26);          // frame, 0.01 mm
    // The total size counts the header and every record, EOF included.
    head.u32(0x464D4520).u32(0x10000).u32(quint32(HeaderBytes + b.size())).u32(quint32(records));
    head.u16(2).u16(0).u32(0).u32(0).u32(0);
    head.i32(1024).i32(768).i32(270).i32(203);                        // device pixels and millimetres
    head.u32(0).u32(0).u32(0).i32(270000).i32(203000);
    return head.bytes() + b;
}

QByteArray enhanced(const Shape &s)
{
    Writer body;
    int records = 0;
    if (s.trace.isEmpty()) {
        body.u32(39).u32(24).u32(1).u32(0).u32(0x000000).u32(0);  // EMR_CREATEBRUSHINDIRECT, solid black
        body.u32(37).u32(12).u32(1);                               // EMR_SELECTOBJECT
        // The rectangle is inset 10 pixels from each side.
        body.u32(43).u32(24).i32(10).i32(10).i32(s.width - 10).i32(s.height - 10);  // EMR_RECTANGLE
        records += 3;
    } else {
        body.u32(38).u32(28).u32(1).u32(0).i32(2).i32(0).u32(0x000000);  // EMR_CREATEPEN, 2 px black
        body.u32(37).u32(12).u32(1);
        // The polyline size is 28 bytes of fixed fields plus 8 per point, e.g. 100 points give
        // 828.
        body.u32(4).u32(28 + 8 * quint32(s.trace.size())).i32(0).i32(0).i32(s.width - 1).i32(s.height - 1);
        body.u32(quint32(s.trace.size()));  // EMR_POLYLINE
        for (const QPoint &p : s.trace)
            body.i32(p.x()).i32(p.y());
        records += 3;
    }
    return enhancedFile(s.width, s.height, body, records);
}

QByteArray windows(const Shape &s, bool placeable)
{
    Writer body;
    // Windows record sizes count 16-bit words: a 2-word size, a 1-word function, then the
    // arguments, so two arguments make 5.
    body.u32(5).u16(0x020B).i16(0).i16(0);                  // META_SETWINDOWORG (y, x)
    body.u32(5).u16(0x020C).i16(s.height).i16(s.width);     // META_SETWINDOWEXT
    int maxRecord = 7;
    if (s.trace.isEmpty()) {
        body.u32(7).u16(0x02FC).u16(0).u32(0x000000).u16(0);  // META_CREATEBRUSHINDIRECT
        body.u32(4).u16(0x012D).u16(0);                        // META_SELECTOBJECT
        body.u32(7).u16(0x041B).i16(s.height - 10).i16(s.width - 10).i16(10).i16(10);  // META_RECTANGLE
    } else {
        body.u32(8).u16(0x02FA).u16(0).i16(2).i16(0).u32(0x000000);  // META_CREATEPENINDIRECT
        body.u32(4).u16(0x012D).u16(0);
        // The polyline takes 3 words for size and function, 1 for the count and 2 per point, e.g.
        // 100 points give 204. This largest record goes into the header.
        const int words = 4 + 2 * int(s.trace.size());
        body.u32(quint32(words)).u16(0x0325).i16(int(s.trace.size()));  // META_POLYLINE
        for (const QPoint &p : s.trace)
            body.i16(p.x()).i16(p.y());
        maxRecord = words;
    }
    body.u32(3).u16(0);  // META_EOF
    const QByteArray b = body.bytes();
    Writer head;
    // The header is 9 words (18 bytes). The file size is given in words and includes the header.
    head.u16(1).u16(9).u16(0x0300).u32(quint32((18 + b.size()) / 2)).u16(1).u32(quint32(maxRecord)).u16(0);
    QByteArray metafile = head.bytes() + b;
    if (!placeable)
        return metafile;
    Writer p;
    p.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(s.width).i16(s.height).u16(96).u32(0);
    QByteArray header = p.bytes();
    quint16 checksum = 0;
    // The checksum XORs the ten little-endian 16-bit words of the 20 header bytes.
    for (int i = 0; i < header.size(); i += 2)
        checksum ^= quint16(quint8(header[i]) | quint8(header[i + 1]) << 8);
    Writer c;
    c.u16(checksum);
    return header + c.bytes() + metafile;
}

}  // namespace

namespace MetafileSamples {

QByteArray EnhancedRectangle(int width, int height)
{
    return enhanced({{}, width, height});
}

QByteArray WindowsRectangle(bool placeable, int width, int height)
{
    return windows({{}, width, height}, placeable);
}

QByteArray EnhancedTrace(int points)
{
    return enhanced({tracePoints(points, 1000, 400), 1000, 400});
}

QByteArray EnhancedLines(int records)
{
    Writer body;
    if (records > 0) {
        body.u32(38).u32(28).u32(1).u32(0).i32(1).i32(0).u32(0x000000);  // EMR_CREATEPEN, 1 px black
        body.u32(37).u32(12).u32(1);                                      // EMR_SELECTOBJECT
        body.u32(27).u32(16).i32(0).i32(0);                               // EMR_MOVETOEX
    }
    for (int i = 0; i < records; ++i)
        body.u32(54).u32(16).i32(i % 1000).i32(i * 7 % 400);  // EMR_LINETO
    // With no records no pen or move is written; the count of 0 becomes 2 in enhancedFile (header
    // and EOF). Otherwise there are 3 setup records plus one per line.
    return enhancedFile(1000, 400, body, records > 0 ? 3 + records : 0);
}

QByteArray WindowsTrace(int points, bool placeable)
{
    // Points are capped at 32000 so the count fits the signed 16-bit field of the polyline.
    return windows({tracePoints(qMin(points, 32000), 1000, 400), 1000, 400}, placeable);
}

int DarkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

}  // namespace MetafileSamples
