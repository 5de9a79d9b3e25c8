#pragma once
// Small metafiles that tests and benchmarks build themselves: an enhanced metafile (EMF) and a Windows metafile
// (WMF, with or without the 22-byte placeable header) drawing a black filled rectangle, or a chromatogram-like
// black trace of many points.
#include <QByteArray>

class QImage;

namespace MetafileSamples {
// A picture of width x height pixels with a black rectangle inset by 10 pixels.
QByteArray EnhancedRectangle(int width = 200, int height = 100);
QByteArray WindowsRectangle(bool placeable, int width = 200, int height = 100);
// A trace of `points` points across a 1000 x 400 picture (about 8 bytes a point in an EMF, 4 in a WMF).
QByteArray EnhancedTrace(int points);
QByteArray WindowsTrace(int points, bool placeable);
// `records` line records (EMR_LINETO, 16 bytes each) across a 1000 x 400 picture: each becomes an SVG path of its
// own, about ten times the record's size. With none, a picture that draws nothing.
QByteArray EnhancedLines(int records);
// The pixels of a picture darker than mid-grey: how much of it was drawn.
int DarkPixels(const QImage &image);
}  // namespace MetafileSamples
