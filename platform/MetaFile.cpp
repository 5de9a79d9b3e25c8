/*
 * Recognises enhanced, placeable and plain Windows metafiles from their headers and bounds the
 * bytes and the image size. It hands exactly the metafile's bytes to a separate decoder program,
 * which answers with raw premultiplied ARGB32 pixels. Inspect only reads headers. Render checks
 * the layout, the limits and the decoder before running it, then copies its answer into a QImage
 * of the requested size. TMyMetaFile reads a file and keeps the placeable box as Width and Height.
 * It sizes the image to the device pixels that the target covers and draws the result.
 */
#include "platform/MetaFile.h"

#include "platform/HelperProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>
#include <cstring>

namespace Metafile {

namespace {

QString &decoderOverride()
{
    static QString path;
    return path;
}

// These read little-endian values at an offset; callers check the bounds first.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

qint16 i16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<qint16>(b.constData() + at);
}

// The 18-byte header of a Windows metafile at `at`: memory or disk type, 9 words long. Its size field counts the
// whole metafile in 16-bit words; the metafile must fit in the bytes.
qsizetype windowsLength(const QByteArray &b, qsizetype at)
{
    constexpr qsizetype HeaderBytes = 18;
    if (b.size() - at < HeaderBytes)
        return 0;
    const quint16 type = u16(b, at);
    if ((type != 1 && type != 2) || u16(b, at + 2) != 9)
        return 0;
    // The size counts 16-bit words: a header alone, with size 9, is 18 bytes, the smallest
    // accepted.
    const qint64 bytes = qint64(u32(b, at + 6)) * 2;
    if (bytes < HeaderBytes || bytes > b.size() - at)
        return 0;
    return qsizetype(bytes);
}

}  // namespace

Layout Inspect(const QByteArray &bytes)
{
    Layout layout;
    // Enhanced: an EMR_HEADER record (type 1) carrying the signature, and the file size it names.
    if (bytes.size() >= 88 && u32(bytes, 0) == 1 && u32(bytes, 40) == EnhancedSignature) {
        const quint32 headerSize = u32(bytes, 4);
        const quint32 total = u32(bytes, 48);
        // The header is at least 88 bytes and total fits in the buffer; bytes past total are
        // ignored.
        if (headerSize >= 88 && headerSize <= total && total <= quint32(bytes.size())) {
            layout.format = Format::Enhanced;
            layout.length = qsizetype(total);
        }
        return layout;
    }
    if (bytes.size() >= 4 && u32(bytes, 0) == PlaceableKey) {
        // A 22-byte placeable header comes before the Windows header, so the body is read from
        // offset 22.
        constexpr qsizetype PlaceableBytes = 22;
        if (const qsizetype body = windowsLength(bytes, PlaceableBytes)) {
            layout.format = Format::PlaceableWindows;
            layout.length = PlaceableBytes + body;
            const int left = i16(bytes, 6), top = i16(bytes, 8), right = i16(bytes, 10), bottom = i16(bytes, 12);
            // The box is made from signed 16-bit left, top, right and bottom at offsets 6 to 12:
            // 0, 0, 1000, 500 gives 1000 by 500.
            layout.placeableBox = QRect(left, top, right - left, bottom - top);
        }
        return layout;
    }
    if (const qsizetype length = windowsLength(bytes, 0)) {
        layout.format = Format::Windows;
        layout.length = length;
    }
    return layout;
}

QString DecoderProgram()
{
    if (!decoderOverride().isEmpty())
        return decoderOverride();
    return HelperProcess::ProgramPath(QStringLiteral("quillfield-metafile"));
}

void SetDecoderProgram(const QString &path)
{
    decoderOverride() = path;
}

QImage Render(const QByteArray &bytes, const QSize &size, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    const Layout layout = Inspect(bytes);
    if (layout.format == Format::None)
        return fail(QStringLiteral("no metafile"));
    if (layout.length > MaxPictureBytes)
        return fail(QStringLiteral("picture too large"));
    if (size.isEmpty() || size.width() > MaxImageSide || size.height() > MaxImageSide)
        return fail(QStringLiteral("no image of that size"));
    const QString program = DecoderProgram();
    if (!QFileInfo(program).isExecutable())
        return fail(QStringLiteral("no decoder program ") + program);
    HelperProcess::Limits limits;
    limits.timeMs = TimeLimitMs;  // one deadline from the start to the last pixel
    // Rounded up to whole seconds: 2500 ms gives 3 s.
    limits.cpuSeconds = (TimeLimitMs + 999) / 1000;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return fail(QStringLiteral("no memory for the image"));
    // The answer must be exactly the image: 100 by 50 pixels at 4 bytes each is 20000 bytes. The
    // cap ends a helper that sends more.
    const qint64 expected = image.sizeInBytes();
    limits.maxOutputBytes = expected;  // never more than the image
    // Placeable and plain Windows both go as "wmf". Only layout.length bytes are sent, so bytes
    // after the metafile never reach the decoder.
    const HelperProcess::Outcome drawn = HelperProcess::Run(
        program,
        {layout.format == Format::Enhanced ? QStringLiteral("emf") : QStringLiteral("wmf"),
         QString::number(size.width()), QString::number(size.height())},
        QByteArrayView(bytes.constData(), layout.length), limits);
    switch (drawn.status) {
    case HelperProcess::Outcome::NotStarted:
        return fail(QStringLiteral("decoder did not start: ") + drawn.reason);
    case HelperProcess::Outcome::TimedOut:
        return fail(QStringLiteral("decoder ran out of time"));
    case HelperProcess::Outcome::OutputTooLarge:
        return fail(QStringLiteral("decoder gave too much"));
    case HelperProcess::Outcome::Crashed:
        return fail(QStringLiteral("decoder refused the picture"));
    case HelperProcess::Outcome::Finished:
        break;
    }
    // The decoder's own size refusal gets the same text as the length check above.
    if (drawn.exitCode == ExitTooLarge)
        return fail(QStringLiteral("picture too large"));
    if (drawn.exitCode != 0 || drawn.output.size() != expected)
        return fail(QStringLiteral("decoder refused the picture"));
    // ARGB32 rows are width times 4 bytes with no padding, so the answer copies in one block.
    memcpy(image.bits(), drawn.output.constData(), size_t(expected));
    return image;
}

}  // namespace Metafile

TMyMetaFile::TMyMetaFile(QPainter *dc, const QString &fileName)
    : dc_(dc)
    , fileName_(fileName)
{
}

bool TMyMetaFile::Draw(const QRectF &target)
{
    QFile file(fileName_);
    // Files larger than MaxFileSize are refused before any byte is read.
    if (!dc_ || target.isEmpty() || file.size() > Metafile::MaxFileSize || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const Metafile::Layout layout = Metafile::Inspect(bytes);
    // Width and Height are set even when drawing then fails; a file with no placeable header gives
    // 0.
    Width = layout.placeableBox.width();
    Height = layout.placeableBox.height();
    // The pixels the rectangle covers on the device, within the helper's largest image.
    QSize size = dc_->deviceTransform().mapRect(target).size().toSize().expandedTo(QSize(1, 1));
    if (size.width() > Metafile::MaxImageSide || size.height() > Metafile::MaxImageSide)
        size.scale(Metafile::MaxImageSide, Metafile::MaxImageSide, Qt::KeepAspectRatio);
    const QImage image = Metafile::Render(bytes, size);
    if (image.isNull())
        return false;
    dc_->drawImage(target, image);
    return true;
}

bool DrawMetafileFile(QPainter &dc, const QRectF &target, const QString &fileName)
{
    // A missing file is refused before any object is made.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    TMyMetaFile picture(&dc, fileName);
    return picture.Draw(target);
}
