// Metafile pictures: the formats told apart by their headers, and drawn (or not) through the decoder program.
#include "platform/MetaFile.h"
#include "tests/support/InputCost.h"
#include "tests/support/MetafileSamples.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using Metafile::Format;

QByteArray withU32(QByteArray bytes, int at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
    return bytes;
}

class MetaFileTest : public ::testing::Test
{
protected:
    void SetUp() override { Metafile::SetDecoderProgram(QStringLiteral(QUILLFIELD_METAFILE_DECODER)); }
    void TearDown() override { Metafile::SetDecoderProgram({}); }

    // Draws the bytes as a file into a white 200 x 100 picture: whether anything was drawn, and how much is dark.
    std::pair<bool, int> draw(const QByteArray &bytes)
    {
        const QString file = dir.filePath(QStringLiteral("picture.wmf"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const bool drawn = DrawMetafileFile(painter, QRectF(image.rect()), file);
        painter.end();
        return {drawn, MetafileSamples::DarkPixels(image)};
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(MetaFileTest, FormatsAreToldApartByTheirHeaders)
{
    const QByteArray emf = MetafileSamples::EnhancedRectangle();
    const QByteArray placeable = MetafileSamples::WindowsRectangle(true);
    const QByteArray plain = MetafileSamples::WindowsRectangle(false);
    struct Case {
        const char *what;
        QByteArray bytes;
        Format format;
        qsizetype length;
    } cases[] = {
        {"enhanced", emf, Format::Enhanced, emf.size()},
        {"enhanced with bytes after it", emf + "tail", Format::Enhanced, emf.size()},
        {"placeable", placeable, Format::PlaceableWindows, placeable.size()},
        {"plain", plain, Format::Windows, plain.size()},
        {"empty", {}, Format::None, 0},
        {"text", QByteArray("not a picture at all, only some words of text"), Format::None, 0},
        {"enhanced header cut short", emf.left(60), Format::None, 0},
        {"enhanced size past the end", withU32(emf, 48, quint32(emf.size() + 1)), Format::None, 0},
        {"placeable header cut short", placeable.left(30), Format::None, 0},
        {"placeable size past the end", withU32(placeable, 22 + 6, 0x10000), Format::None, 0},
        {"plain size past the end", withU32(plain, 6, quint32(plain.size())), Format::None, 0},
        {"plain cut short", plain.left(plain.size() - 2), Format::None, 0},
    };
    for (const Case &c : cases) {
        const Metafile::Layout layout = Metafile::Inspect(c.bytes);
        EXPECT_EQ(layout.format, c.format) << c.what;
        EXPECT_EQ(layout.length, c.length) << c.what;
    }
    EXPECT_EQ(Metafile::Inspect(placeable).placeableBox, QRect(0, 0, 200, 100));
    EXPECT_TRUE(Metafile::Inspect(plain).placeableBox.isEmpty());
}

TEST_F(MetaFileTest, MetafilesAreDrawnAndBrokenOnesDrawNothing)
{
    for (const auto &[what, bytes] : {std::pair{"enhanced", MetafileSamples::EnhancedRectangle()},
                                      std::pair{"placeable", MetafileSamples::WindowsRectangle(true)},
                                      std::pair{"plain", MetafileSamples::WindowsRectangle(false)}}) {
        const auto [drawn, dark] = draw(bytes);
        EXPECT_TRUE(drawn) << what;
        // The rectangle covers most of the picture.
        EXPECT_GT(dark, 8000) << what;
    }
    QByteArray scrambled = MetafileSamples::EnhancedRectangle();
    for (int i = 108; i < scrambled.size(); ++i)
        scrambled[i] = char(0xEE);
    for (const auto &[what, bytes] :
         {std::pair{"garbage", QByteArray(300, '\x5A')}, std::pair{"truncated", MetafileSamples::WindowsRectangle(true).left(40)},
          std::pair{"records scrambled", scrambled}}) {
        const auto [drawn, dark] = draw(bytes);
        EXPECT_FALSE(drawn) << what;
        EXPECT_EQ(dark, 0) << what;
    }
}

TEST_F(MetaFileTest, WithoutTheDecoderNothingIsDrawn)
{
    Metafile::SetDecoderProgram(dir.filePath(QStringLiteral("no-such-program")));
    QString error;
    EXPECT_TRUE(Metafile::Render(MetafileSamples::EnhancedRectangle(), QSize(20, 10), &error).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("no decoder program")));
    EXPECT_EQ(draw(MetafileSamples::EnhancedRectangle()), std::make_pair(false, 0));
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    EXPECT_FALSE(DrawMetafileFile(painter, QRectF(0, 0, 10, 10), dir.filePath(QStringLiteral("missing.emf"))));
}

// A small picture whose SVG would be ten times its size, or a longer one (as the 4 MB of 262,000 line records that
// once cost the program 1.2 GB), is refused by its bounds (not by the time limit) and draws nothing, at little cost
// to the program; the next picture is drawn as ever. A picture of line records as long as an entry stores is drawn.
TEST_F(MetaFileTest, PicturesPastTheBoundsAreRefusedAndTheNextIsDrawn)
{
    const QByteArray swelling = MetafileSamples::EnhancedLines(20000);
    ASSERT_LT(swelling.size(), Metafile::MaxPictureBytes / 3);
    const QByteArray longest = MetafileSamples::EnhancedLines(int(Metafile::MaxPictureBytes / 16));
    ASSERT_GT(longest.size(), Metafile::MaxPictureBytes);
    const InputCost cost;
    for (const QByteArray &bytes : {swelling, longest, MetafileSamples::EnhancedLines(262000)}) {
        QString error;
        EXPECT_TRUE(Metafile::Render(bytes, QSize(640, 400), &error).isNull());
        EXPECT_EQ(error, QStringLiteral("picture too large"));
        EXPECT_EQ(draw(bytes), std::make_pair(false, 0));
    }
    EXPECT_LT(cost.peakGrowthMb(), InputCost::GenerousMb);
    const auto [drawn, dark] = draw(MetafileSamples::EnhancedRectangle());
    EXPECT_TRUE(drawn);
    EXPECT_GT(dark, 8000);
    const QByteArray stored = MetafileSamples::EnhancedLines(6300);
    ASSERT_LT(stored.size(), 102400);
    EXPECT_GT(draw(stored).second, 0);

    // The helper keeps its own bound on what it reads, whoever calls it.
    QProcess helper;
    helper.start(QStringLiteral(QUILLFIELD_METAFILE_DECODER),
                 {QStringLiteral("emf"), QStringLiteral("640"), QStringLiteral("400")});
    ASSERT_TRUE(helper.waitForStarted());
    helper.write(longest);
    helper.closeWriteChannel();
    ASSERT_TRUE(helper.waitForFinished());
    EXPECT_EQ(helper.exitCode(), Metafile::ExitTooLarge);
    EXPECT_TRUE(helper.readAllStandardOutput().isEmpty());
}

// Whatever the helper does, the program waits at most its time limit and takes no more than the image's pixels.
TEST_F(MetaFileTest, AHelperThatMisbehavesDrawsNothing)
{
    const struct {
        const char *script;
        const char *error;
    } cases[] = {
        {"exec sleep 30", "decoder ran out of time"},
        {"exec cat /dev/zero", "decoder gave too much"},
        {"head -c 100 /dev/zero", "decoder refused the picture"},
        {"head -c 800 /dev/zero; exit 1", "decoder refused the picture"},
        {"kill -SEGV $$", "decoder refused the picture"},
    };
    for (const auto &c : cases) {
        const QString program = dir.filePath(QStringLiteral("helper.sh"));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QByteArray("#!/bin/sh\ncat >/dev/null\n") + c.script + '\n');
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Metafile::SetDecoderProgram(program);
        QString error;
        EXPECT_TRUE(Metafile::Render(MetafileSamples::EnhancedRectangle(), QSize(20, 10), &error).isNull()) << c.script;
        EXPECT_EQ(error, QLatin1String(c.error)) << c.script;
    }
}
