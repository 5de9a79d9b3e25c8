// The report engine: bands and pages, label grids, bar codes and the save formats.
#include "platform/Barcode.h"
#include "platform/ReportBands.h"
#include "platform/ReportExport.h"
#include "platform/RtfText.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
Band row(const QString &text, double height = 20)
{
    Band b;
    b.cell(0, 50, text, ReportFont::of(10), 0x0001 | 0x0080, ReportFrame::All, height);
    b.cell(50, 50, QStringLiteral("右"), ReportFont::of(10), 0x0001 | 0x0080, ReportFrame::All, height);
    return b;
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
        b.text(0, 0, 90, 8, QStringLiteral("第[PAGE#]页/共[TOTALPAGES]页"));
        return b;
    };
    for (int i = 1; i <= 5; ++i)
        w.add(row(QStringLiteral("行%1").arg(i)));
    w.finish();
    // 90 mm of area - 8 footer - 10 header - 10 column header leave room for three 20 mm rows per page.
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pageTexts(0).mid(0, 3), QStringList({QStringLiteral("页眉"), QStringLiteral("列"), QStringLiteral("右")}));
    EXPECT_TRUE(r.pageTexts(0).contains(QStringLiteral("行3")));
    EXPECT_FALSE(r.pageTexts(0).contains(QStringLiteral("行4")));
    EXPECT_EQ(r.pageTexts(1).first(), QStringLiteral("页眉"));
    EXPECT_TRUE(r.pageTexts(1).contains(QStringLiteral("行5")));
    EXPECT_EQ(r.pageTexts(1).last(), QStringLiteral("第2页/共2页"));
}

TEST(ReportBandsTest, WrappedTextMakesTheWholeRowTaller)
{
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

TEST(BarcodeTest, Code128BarsLieInsideTheirArea)
{
    const QRectF area(10, 10, 60, 15);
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
    EXPECT_EQ(csv, QStringLiteral("\"白菜;\"\"甲\"\"\";右\r\n<b>;右\r\n"));
    const QString html = ReportExport::toHtml(r);
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&lt;b&gt;</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>报表&lt;1&gt;</title>")));
    const QByteArray rtf = ReportExport::toRtf(r);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
    EXPECT_TRUE(rtf.contains(RtfText::escape(QStringLiteral("白菜;\"甲\""))));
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
    EXPECT_FALSE(ReportExport::write(r, dir.filePath(QStringLiteral("r.txt")), &error));
}

TEST(ReportChartTest, AChartKeepsItsDataAndTakesItsPictureFromTheInstalledRenderer)
{
    struct FakeRenderer : ChartRenderer {
        QSize asked;
        QImage render(const ReportChart &, const QSize &pixels) override
        {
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
    ChartRenderer::install(nullptr);
    const ReportItem item = with.items().first();
    EXPECT_EQ(item.kind, ReportItem::Kind::Chart);
    EXPECT_EQ(item.rect, QRectF(5, 2, 80, 40));
    EXPECT_EQ(renderer.asked, QSize(630, 315));  // 200 dots per inch
    EXPECT_FALSE(item.picture.isNull());
    EXPECT_EQ(with.height(), 42);

    PreparedReport r;
    BandWriter w(r);
    w.add(with);
    w.add(without);
    w.finish();
    const QByteArray rtf = ReportExport::toRtf(r);
    EXPECT_EQ(rtf.count("\\pngblip"), 1);  // the drawn chart; the one without a picture leaves nothing
}
