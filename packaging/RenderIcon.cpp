// quillfield-render-icon SVG FOLDER SIZE...: draws the application icon at each size into
// FOLDER/<size>x<size>/apps/quillfield.png, the layout of the desktop's icon theme.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

// Draws the SVG named by the first argument into a transparent premultiplied-ARGB square for each
// size argument, creates FOLDER/<size>x<size>/apps and saves quillfield.png there. Fewer than
// three arguments print the usage and return 2. An unreadable SVG returns 1. So does a size that
// is not a positive number (text that is no number reads as 0) or a folder or file that cannot be
// written; the loop stops at that size and leaves the icons of earlier sizes in place.
int main(int argc, char **argv)
{
    if (argc < 4) {
        QTextStream(stderr) << "usage: quillfield-render-icon SVG FOLDER SIZE...\n";
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        QTextStream(stderr) << "cannot read " << argv[1] << '\n';
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        if (size <= 0 || !QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/quillfield.png"))) {
            QTextStream(stderr) << "cannot write the icon of size " << argv[i] << '\n';
            return 1;
        }
    }
    return 0;
}
