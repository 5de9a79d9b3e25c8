/* quillfield-metafile: draws one enhanced or Windows metafile into an image of the size the program shows.
 *
 *   quillfield-metafile emf|wmf WIDTH HEIGHT  < picture  > pixels
 *
 * The decoders parse bytes from outside (chromatograms loaded by the operator or handed over by another program),
 * and their SVG can be far larger than the picture (a line record of 16 bytes becomes a path of 150), so the
 * program runs both the decoding (libemf2svg, libwmf) and the drawing of the SVG (QtSvg) in this process of its
 * own: a malformed or oversized file that crashes, hangs or swells a decoder ends this process, never the window
 * with the operator's unsaved entry. The process bounds its input and its SVG and stops before drawing an SVG past
 * its bound; the caller (HelperProcess) sets its memory, processor-time and wall-clock limits. What it hands back
 * is always WIDTH x HEIGHT premultiplied ARGB32 pixels, the picture centred with its proportions kept on a
 * transparent ground. Exit 0 with the pixels, 1 for no picture, Metafile::ExitTooLarge for a picture past the bounds, 2 for a
 * wrong call; nothing is written but on 0. A Windows metafile may carry its 22-byte placeable header: libwmf
 * reads it. */
#include "platform/MetaFile.h"
#include "platform/ProgramOptions.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The whole of standard input; false when it cannot be read or holds more than a picture may.
bool readAll(std::string &bytes)
{
    char block[1 << 16];
    size_t got;
    while ((got = fread(block, 1, sizeof block, stdin)) > 0) {
        if (bytes.size() + got > size_t(Metafile::MaxPictureBytes))
            return false;
        bytes.append(block, got);
    }
    return !ferror(stdin);
}

bool enhanced(std::string &bytes, std::string &svg)
{
    generatorOptions options;
    memset(&options, 0, sizeof options);
    options.nameSpace = const_cast<char *>("");
    options.svgDelimiter = true;
    options.emfplus = true;
    char *out = nullptr;
    size_t length = 0;
    // emf2svg answers 1 for a converted picture.
    const bool ok = emf2svg(bytes.data(), bytes.size(), &out, &length, &options) == 1 && out;
    if (ok)
        svg.assign(out, length);
    free(out);
    return ok;
}

bool windows(std::string &bytes, std::string &svg)
{
    wmfAPI *api = nullptr;
    wmfAPI_Options options;
    memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return false;
    }
    char *out = nullptr;
    size_t length = 0;
    FILE *stream = open_memstream(&out, &length);
    wmfD_Rect bbox;
    unsigned int width = 0, height = 0;
    auto *data = reinterpret_cast<unsigned char *>(bytes.data());
    bool ok = stream && wmf_mem_open(api, data, long(bytes.size())) == wmf_E_None &&
              wmf_scan(api, 0, &bbox) == wmf_E_None && wmf_display_size(api, &width, &height, 72, 72) == wmf_E_None &&
              width > 0 && height > 0;
    if (ok) {
        wmf_svg_t *device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, stream);
        device->Description = const_cast<char *>("chromatogram");
        device->bbox = bbox;
        device->width = width;
        device->height = height;
        ok = device->out && wmf_play(api, 0, &bbox) == wmf_E_None;
    }
    wmf_api_destroy(api);
    if (stream)
        fclose(stream);
    if (ok && out)
        svg.assign(out, length);
    free(out);
    return ok && !svg.empty();
}

// The SVG scaled into the image, keeping its proportions, centred.
bool draw(const std::string &svg, QImage &image)
{
    QSvgRenderer renderer(QByteArray::fromRawData(svg.data(), qsizetype(svg.size())));
    if (!renderer.isValid())
        return false;
    QSizeF size = renderer.viewBoxF().size();
    if (size.isEmpty())
        size = renderer.defaultSize();
    if (size.isEmpty())
        return false;
    size.scale(QSizeF(image.size()), Qt::KeepAspectRatio);
    QRectF placed(QPointF(), size);
    placed.moveCenter(QRectF(image.rect()).center());
    QPainter painter(&image);
    renderer.render(&painter, placed);
    return true;
}

bool dimension(const char *text, int &value)
{
    char *end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end || v < 1 || v > Metafile::MaxImageSide)
        return false;
    value = int(v);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    static const ProgramOptions::Program program{
        "quillfield-metafile", QUILLFIELD_VERSION,
        "usage: quillfield-metafile emf|wmf WIDTH HEIGHT < picture > pixels\n"
        "Draws an enhanced (emf) or Windows (wmf) metafile read from standard input into a picture of WIDTH x HEIGHT\n"
        "premultiplied ARGB32 pixels on standard output. Quillfield starts it for every chromatogram it shows.\n"
        "\n"
        "  -h, --help  show this help and end\n"
        "  --version   show the version and end\n"};
    if (const auto answer = ProgramOptions::Parse(argc, argv, program).exitCode)
        return *answer;
    int width = 0, height = 0;
    if (argc != 4 || (strcmp(argv[1], "emf") != 0 && strcmp(argv[1], "wmf") != 0) || !dimension(argv[2], width) ||
        !dimension(argv[3], height)) {
        fputs("usage: quillfield-metafile emf|wmf WIDTH HEIGHT < picture > pixels\n", stderr);
        return 2;
    }
    std::string bytes;
    if (!readAll(bytes))
        return Metafile::ExitTooLarge;
    if (bytes.empty())
        return 1;
    std::string svg;
    if (!(strcmp(argv[1], "emf") == 0 ? enhanced(bytes, svg) : windows(bytes, svg)))
        return 1;
    bytes = std::string();
    if (svg.size() > size_t(Metafile::MaxSvgBytes))
        return Metafile::ExitTooLarge;
    // Fonts for the texts of a picture, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return 1;
    image.fill(Qt::transparent);
    if (!draw(svg, image))
        return 1;
    const size_t length = size_t(image.sizeInBytes());
    return fwrite(image.constBits(), 1, length, stdout) == length && fflush(stdout) == 0 ? 0 : 1;
}
