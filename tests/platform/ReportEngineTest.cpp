// The report engine: bands and pages, label grids, bar codes and the save formats.
#include "platform/Barcode.h"
#include "platform/DurableFile.h"
#include "platform/ReportBands.h"
#include "platform/ReportExport.h"
#include "platform/ReportPageSource.h"
#include "platform/RtfText.h"

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
// Every row has a second 50-wide cell holding "右", so "右" follows each first cell in pageTexts;
// both cells get the same height, which a wrapped first cell can raise.
Band row(const QString &text, double height = 20)
{
    Band b;
    b.cell(0, 50, text, ReportFont::of(10), 0x0001 | 0x0080, ReportFrame::All, height);
    b.cell(50, 50, QStringLiteral("右"), ReportFont::of(10), 0x0001 | 0x0080, ReportFrame::All, height);
    return b;
}

// Every character a report can print: the reports' texts come from GBK data and GBK settings, so the whole GBK
// repertoire (its user-defined areas aside) and printable ASCII.
QString gbkRepertoire()
{
    QString all;
    // Printable ASCII from 0x21 to 0x7E; the space is left out, since it has no outline anyway.
    for (char16_t c = 0x21; c < 0x7F; ++c)
        all += QChar(c);
    QStringDecoder gbk("GBK");
    // Walks the two-byte GBK space (lead 0x81 to 0xFE, trail 0x40 to 0xFE without 0x7F) and keeps
    // a code only if it decodes to one character that is no space, no replacement character (an
    // undefined code) and no private-use character, which is what the user-defined areas decode
    // to.
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char code[2] = {char(lead), char(trail)};
            const QString c = gbk.decode(QByteArrayView(code, 2));
            if (c.size() == 1 && !c[0].isSpace() && c[0] != QChar::ReplacementCharacter
                && c[0].category() != QChar::Other_PrivateUse)
                all += c;
        }
    return all;
}

// The characters whose glyph, in the font that a report text of that size is drawn with (fallbacks included),
// has no outline: they print as a blank although the font claims them.
QString blankInReportFont(const QString &chars, double size)
{
    // 96 dots per inch, the resolution the font is built for here.
    const QFont font = ReportPaint::font(ReportFont::of(size), 96);
    QString blank;
    for (QChar c : chars) {
        // Each character is laid out alone so the font's fallback choice is made as in printing; a
        // character drawn with several empty glyphs is appended once per glyph.
        QTextLayout layout(QString(c), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns())
            for (const quint32 glyph : run.glyphIndexes())
                if (run.rawFont().pathForGlyph(glyph).isEmpty())
                    blank += c;
    }
    return blank;
}

// Pages of a PDF rasterised by poppler as 8-bit grey images; empty when pdftoppm is not installed.
QList<QImage> rasterised(const QString &pdf)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        return {};
    QProcess p;
    // The PDF's own path is the output root, so the pages land beside it as <pdf>-1.pgm,
    // <pdf>-2.pgm and so on.
    p.start(pdftoppm, {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("50"), pdf, pdf});
    EXPECT_TRUE(p.waitForFinished(30000));
    QList<QImage> pages;
    // Stops at the first page number with no readable image.
    for (int i = 1;; ++i) {
        const QImage page(pdf + QStringLiteral("-%1.pgm").arg(i));
        if (page.isNull())
            return pages;
        pages << page.convertToFormat(QImage::Format_Grayscale8);
    }
}

int darkPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            n += line[x] < 128;
    }
    return n;
}

}  // namespace

TEST(ReportBandsTest, PagesBreakWithHeadersRepeatedAndFootersNumbered)
{
    PreparedReport r;
    r.pageSize = QSizeF(100, 100);
    r.margins = QMarginsF(5, 5, 5, 5);
    BandWriter w(r);
    w.pageHeader = [](int) {
        Band b;
        b.text(0, 0, 90, 10, QStringLiteral("页眉"));
        return b;
    };
    w.columnHeader = [] { return row(QStringLiteral("列"), 10); };
    w.pageFooter = [](int) {
        Band b;
        // The page number and total are filled in only once the pages are known, so the last page
        // reads 第2页/共2页.
        b.text(0, 0, 90, 8, QStringLiteral("第[PAGE#]页/共[TOTALPAGES]页"));
        return b;
    };
    for (int i = 1; i <= 5; ++i)
        w.add(row(QStringLiteral("行%1").arg(i)));
    w.finish();
    // 90 mm of area - 8 footer - 10 header - 10 column header leave room for three 20 mm rows per page.
    ASSERT_EQ(r.pageCount(), 2);
    // Each page begins with the page header's text, then the column header's two cells.
    EXPECT_EQ(r.pageTexts(0).mid(0, 3), QStringList({QStringLiteral("页眉"), QStringLiteral("列"), QStringLiteral("右")}));
    EXPECT_TRUE(r.pageTexts(0).contains(QStringLiteral("行3")));
    EXPECT_FALSE(r.pageTexts(0).contains(QStringLiteral("行4")));
    EXPECT_EQ(r.pageTexts(1).first(), QStringLiteral("页眉"));
    EXPECT_TRUE(r.pageTexts(1).contains(QStringLiteral("行5")));
    EXPECT_EQ(r.pageTexts(1).last(), QStringLiteral("第2页/共2页"));
}

TEST(ReportBandsTest, WrappedTextMakesTheWholeRowTaller)
{
    // Two hundred wide characters in a 50-wide cell wrap onto many lines, so a row asked for at 7
    // ends up taller than 30.
    Band b = row(QString(200, QChar(0x4E2D)), 7);
    EXPECT_GT(b.height(), 30);
    const auto items = b.items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_DOUBLE_EQ(items[0].rect.height(), items[1].rect.height());
    EXPECT_DOUBLE_EQ(items[1].rect.height(), b.height());
}

TEST(ReportBandsTest, FillPageAddsBlankRowsUntilTheSpaceIsUsed)
{
    PreparedReport r;
    r.pageSize = QSizeF(100, 100);
    r.margins = QMarginsF(0, 0, 0, 0);
    BandWriter w(r);
    w.add(row(QStringLiteral("a"), 10));
    // Page 100 high without margins: the first row leaves 90; blank rows of 10 are added while
    // more than 15 is free, so eight go in and 10 is left, nine rows of two items each.
    w.fillPage(row(QString(), 10), 15);
    EXPECT_EQ(r.pageCount(), 1);
    EXPECT_LE(w.freeSpace(), 15);
    EXPECT_GE(w.freeSpace(), 0);
    EXPECT_EQ(r.pages[0].items.size(), 2 * 9);
}

TEST(ReportBandsTest, LabelGridFillsRowsThenPages)
{
    PreparedReport r;
    r.pageSize = QSizeF(100, 100);
    r.margins = QMarginsF(0, 0, 0, 0);
    // 50 by 50 labels on a 100 by 100 page give two rows of two: labels 0 and 1 on top, 2 and 3
    // below, so label 3 sits at (50, 50) and label 4 starts page 2.
    LabelGrid grid(r, QSizeF(50, 50), 2, 0, 0);
    for (int i = 0; i < 5; ++i) {
        Band label(50);
        label.text(0, 0, 50, 10, QString::number(i));
        grid.add(label);
    }
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pageTexts(0), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(r.pages[0].items[3].rect.topLeft(), QPointF(50, 50));
    EXPECT_EQ(r.pageTexts(1), QStringList({"4"}));
}

// A long report's pages laid out as they are asked for, from parts of none, one or several pages, while the pages are
// counted on: each page is its part's, reached from either end or at random, and no more than KeptPages are held.
TEST(ReportPageSourceTest, EachPageIsItsPartsAndFewAreHeld)
{
    // A part yields part % 4 pages, so every fourth part yields none, and a new page is begun
    // between a part's pages.
    const auto layout = [](PreparedReport &r, qsizetype part) {
        BandWriter w(r);
        for (int n = 0; n < part % 4; ++n) {
            if (n > 0)
                w.newPage();
            w.add(row(QStringLiteral("%1.%2").arg(part).arg(n)));
        }
    };
    constexpr qsizetype Parts = 200;
    PreparedReport frame;
    frame.pageSize = QSizeF(148, 105);
    QList<ReportPage> expected;
    for (qsizetype part = 0; part < Parts; ++part) {
        // Each part is laid out alone on a copy of the frame to give the pages the source must
        // match, in order.
        PreparedReport alone = frame;
        layout(alone, part);
        expected += alone.pages;
    }
    // More than four times KeptPages pages, so reading them all must drop pages from what is held.
    ASSERT_GT(expected.size(), 4 * ReportPageSource::KeptPages);

    // Asked for before the count has reached them, the last page and the page after it wait for it.
    PreparedReport report = frame;
    report.source = ReportPageSource::Start(frame, Parts, layout);
    EXPECT_EQ(report.page(int(expected.size()) - 1), expected.last());
    EXPECT_FALSE(report.hasPage(int(expected.size())));
    EXPECT_TRUE(report.pagesCounted());
    ASSERT_EQ(report.pageCount(), expected.size());
    QList<int> order;
    for (int i = int(expected.size()) - 1; i >= 0; --i)
        order << i;
    // After a pass from the last page back, forward steps are mixed with jumps to (i * 7919) %
    // size, which scatters the requests over the whole report.
    for (int i = 0; i < expected.size(); ++i)
        order << i << (i * 7919) % int(expected.size());
    for (int i : order) {
        ASSERT_EQ(report.page(i), expected[i]) << i;
        EXPECT_EQ(report.pageSizeAt(i), QSizeF(148, 105));
        ASSERT_LE(report.source->keptPages(), ReportPageSource::KeptPages) << i;
    }
    // A page past the end comes back empty.
    EXPECT_TRUE(report.page(int(expected.size())).items.isEmpty());
    // Part 0 yields no page and part 1 yields page 0, so page 1 is part 2's first.
    EXPECT_EQ(report.pageTexts(1), QStringList({QStringLiteral("2.0"), QStringLiteral("右")}));
}

TEST(BarcodeTest, Code128BarsLieInsideTheirArea)
{
    const QRectF area(10, 10, 60, 15);
    // Bars may touch the area's edge by 0.01 at most; the last item is the code's text, and an
    // empty text gives no items.
    const auto items = Barcode::code128(QStringLiteral("2612010001"), area);
    int bars = 0;
    for (const ReportItem &item : items) {
        EXPECT_TRUE(area.adjusted(-0.01, -0.01, 0.01, 0.01).contains(item.rect)) << item.rect.x();
        bars += item.kind == ReportItem::Kind::Rect;
    }
    EXPECT_GT(bars, 20);
    EXPECT_EQ(items.last().text, QStringLiteral("2612010001"));
    EXPECT_TRUE(Barcode::code128(QString(), area).isEmpty());
}

TEST(RtfTextTest, EscapesControlCharactersGbkAndOtherCharacters)
{
    // Braces and backslashes get a backslash; 中 becomes its two GBK bytes D6 D0 as \'hh escapes;
    // CR LF becomes \line with a space ending the control word.
    EXPECT_EQ(RtfText::escape(QStringLiteral("a{b}\\c")), QByteArray("a\\{b\\}\\\\c"));
    EXPECT_EQ(RtfText::escape(QStringLiteral("中")), QByteArray("\\'d6\\'d0"));
    EXPECT_EQ(RtfText::escape(QStringLiteral("x\r\ny")), QByteArray("x\\line y"));
    // No GBK form: one \uN escape per UTF-16 unit, signed as RTF wants.
    EXPECT_EQ(RtfText::escape(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("\\u-10179?\\u-8704?"));
    EXPECT_EQ(RtfText::escape(QString(QChar(0x0E01))), QByteArray("\\u3585?"));
}

TEST(ReportExportTest, TablesOfThePagesInEveryFormat)
{
    PreparedReport r;
    // The angle brackets test HTML escaping in the title as well as in the cells.
    r.caption = QStringLiteral("报表<1>");
    BandWriter w(r);
    w.add(row(QStringLiteral("白菜;\"甲\"")));
    w.add(row(QStringLiteral("<b>")));
    w.finish();
    const auto rows = ReportExport::tableRows(r.pages[0]);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], QStringList({QStringLiteral("<b>"), QStringLiteral("右")}));

    QStringDecoder gbk("GBK");
    const QString csv = gbk.decode(ReportExport::toCsv(r));
    // The CSV is GBK with semicolons; the field that holds a semicolon and quotes is quoted with
    // its quotes doubled, while <b> is written as it is; lines end in CR LF.
    EXPECT_EQ(csv, QStringLiteral("\"白菜;\"\"甲\"\"\";右\r\n<b>;右\r\n"));
    const QString html = ReportExport::toHtml(r);
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&lt;b&gt;</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>报表&lt;1&gt;</title>")));
    // A browser draws with the report's faces, not its own first choice for Chinese.
    EXPECT_TRUE(html.contains(QStringLiteral("<style>body { font-family: 'WenQuanYi Zen Hei', 'WenQuanYi Micro Hei'")))
        << html.toStdString();
    const QByteArray rtf = ReportExport::toRtf(r);
    // Code page 936 is the GBK code page, matching the \'hh bytes of RtfText::escape.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
    EXPECT_TRUE(rtf.contains(RtfText::escape(QStringLiteral("白菜;\"甲\""))));
    // A check that the groups are balanced.
    EXPECT_EQ(rtf.count('{'), rtf.count('}'));

    QTemporaryDir dir;
    for (const auto &info : ReportExport::formats()) {
        const QString file = dir.filePath(QStringLiteral("r.") + info.suffix);
        QString error;
        ASSERT_TRUE(ReportExport::write(r, file, &error)) << info.suffix.toStdString() << error.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(4);
        if (info.format == ReportExport::Format::Pdf)
            EXPECT_EQ(head, QByteArray("%PDF"));
        if (info.format == ReportExport::Format::Xlsx)
            EXPECT_EQ(head.left(2), QByteArray("PK"));
    }
    QString error;
    EXPECT_FALSE(ReportExport::write(r, dir.filePath(QStringLiteral("no/such/dir/r.pdf")), &error));
    // A missing folder and an unknown suffix both fail.
    EXPECT_FALSE(ReportExport::write(r, dir.filePath(QStringLiteral("r.txt")), &error));
}

TEST(ReportExportTest, AWriteStoppedOnItsWayLeavesTheFileAsItWas)
{
    PreparedReport r;
    BandWriter w(r);
    // Each row is followed by a new page, so there are at least three pages.
    for (int i = 0; i < 3; ++i) {
        w.add(row(QString::number(i)));
        w.newPage();
    }
    w.finish();
    ASSERT_GE(r.pageCount(), 3);

    QTemporaryDir dir;
    for (const auto &info : ReportExport::formats()) {
        const QString file = dir.filePath(QStringLiteral("r.") + info.suffix);
        ASSERT_TRUE(DurableFile::Write(file, "earlier"));
        QList<int> told;
        // Told each page's index and the page count; returning false stops the write, and page < 1
        // holds only for page 0, so the write stops when told of page 1.
        const auto stopAtSecond = [&](int page, int pages) {
            told << page;
            EXPECT_EQ(pages, r.pageCount());
            return page < 1;
        };
        QString error;
        EXPECT_FALSE(ReportExport::write(r, file, &error, stopAtSecond)) << info.suffix.toStdString();
        EXPECT_EQ(error, DurableFile::CancelledText()) << info.suffix.toStdString();
        EXPECT_EQ(told, QList<int>({0, 1})) << info.suffix.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("earlier")) << info.suffix.toStdString();
        // Hidden files are counted too, so no leftover temporary file may sit beside the target.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << info.suffix.toStdString();
        // Removed so the next format starts from one file again.
        QFile::remove(file);
    }
}

TEST(ReportFontTest, EveryCharacterAReportCanPrintDrawsInTheReportFont)
{
    QString chars = gbkRepertoire();
    // Two Japanese iteration marks of GBK draw blank in every CJK font within our size budget; no Chinese report
    // prints them.
    chars.remove(QChar(0x309D)).remove(QChar(0x309E));
    // A guard that the GBK decoder yielded the repertoire at all.
    ASSERT_GT(chars.size(), 21000);
    for (const double size : {9.0, 10.5})
        EXPECT_EQ(blankInReportFont(chars, size).toStdString(), "") << size;
}

TEST(ReportExportTest, APdfDrawsAndCarriesTheSymbolsOfItsTexts)
{
    // Characters that a CJK font may claim without drawing them, one to a page, large.
    const QStringList symbols{QStringLiteral("℃"), QStringLiteral("Ⅴ"), QStringLiteral("ǎ"), QStringLiteral("≧"),
                              QStringLiteral("─"), QStringLiteral("￥"), QStringLiteral("℉")};
    PreparedReport r;
    for (const QString &symbol : symbols) {
        ReportPage page;
        ReportItem item;
        item.rect = QRectF(20, 20, 80, 40);
        item.text = symbol;
        item.font = ReportFont::of(72);
        page.items << item;
        r.pages << page;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("symbols.pdf"));
    ASSERT_TRUE(ReportExport::write(r, pdf));
    const QList<QImage> pages = rasterised(pdf);
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(pages.size(), symbols.size());
    for (int i = 0; i < symbols.size(); ++i)
        EXPECT_GT(darkPixels(pages[i]), 20) << symbols[i].toStdString();

    QProcess text;
    // The symbols must also come back as text, so the PDF maps its glyphs back to Unicode.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &symbol : symbols)
        EXPECT_TRUE(extracted.contains(symbol)) << symbol.toStdString();
}

TEST(ReportChartTest, AChartKeepsItsDataAndTakesItsPictureFromTheInstalledRenderer)
{
    struct FakeRenderer : ChartRenderer {
        QSize asked;
        QImage render(const ReportChart &, const QSize &pixels) override
        {
            // Records the pixel size it was asked for and returns a plain red picture.
            asked = pixels;
            QImage image(pixels, QImage::Format_RGB32);
            image.fill(Qt::red);
            return image;
        }
    } renderer;
    const ReportChart chart{ReportChart::Type::Bar, QStringLiteral("合格率"), {QStringLiteral("甲"), QStringLiteral("乙")},
                            {{QStringLiteral("合格率(%)"), {100, 66.67}}}};

    Band without;
    without.chart(0, 0, 80, 40, chart);
    EXPECT_EQ(without.items().first().chart, chart);
    EXPECT_TRUE(without.items().first().picture.isNull());

    ChartRenderer::install(&renderer);
    Band with;
    with.chart(5, 2, 80, 40, chart);
    // Removed straight after chart(), so the picture is made when the band item is made, not when
    // the report is written.
    ChartRenderer::install(nullptr);
    const ReportItem item = with.items().first();
    EXPECT_EQ(item.kind, ReportItem::Kind::Chart);
    EXPECT_EQ(item.rect, QRectF(5, 2, 80, 40));
    // 80 mm is 80 / 25.4 × 200 ≈ 629.9, rounded to 630; 40 mm is ≈ 314.96, rounded to 315.
    EXPECT_EQ(renderer.asked, QSize(630, 315));  // 200 dots per inch
    EXPECT_FALSE(item.picture.isNull());
    // The chart's top at 2 plus its height of 40.
    EXPECT_EQ(with.height(), 42);

    PreparedReport r;
    BandWriter w(r);
    w.add(with);
    w.add(without);
    w.finish();
    const QByteArray rtf = ReportExport::toRtf(r);
    EXPECT_EQ(rtf.count("\\pngblip"), 1);  // the drawn chart; the one without a picture leaves nothing
}
