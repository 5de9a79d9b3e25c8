#include "platform/forms/ReportPreview.h"

#include "platform/Presenter.h"
#include "platform/ReportExport.h"
#include "platform/forms/ReportPageView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>

namespace {

// A work over more pages than this shows its progress at once; a shorter one only when it lasts a second.
constexpr int PagesShownAtOnce = 20;
constexpr int SecondBeforeShown = 1000;  // ms
constexpr int EventsEvery = 20;          // ms between two turns of the event loop

// The progress of a work over the report's pages on the window's thread. Events are handled between pages only
// while the dialog is up: it is application modal, so what they do is repaint and answer "取消", never start
// another work on the report.
class PageProgress
{
public:
    PageProgress(QWidget *owner, const QString &label, int pages)
        : dialog_(label, QStringLiteral("取消"), 0, pages, owner)
        , pages_(pages)
    {
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setMinimumDuration(INT_MAX);  // shown by step(), not by its own estimate
        started_.start();
    }

    // Before each page, with the pages known by then (a long report counts them meanwhile); false once the
    // operator cancelled.
    bool step(int page, int pages)
    {
        if (pages != pages_)
            dialog_.setMaximum(pages_ = pages);
        if (!dialog_.isVisible() && (pages_ > PagesShownAtOnce || started_.elapsed() >= SecondBeforeShown)) {
            dialog_.show();
            sinceEvents_.invalidate();
        }
        dialog_.setValue(page);
        if (dialog_.isVisible() && (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= EventsEvery)) {
            QCoreApplication::processEvents();
            sinceEvents_.start();
        }
        return !dialog_.wasCanceled();
    }
    bool cancelled() const { return dialog_.wasCanceled(); }

private:
    QProgressDialog dialog_;
    int pages_;
    QElapsedTimer started_;
    QElapsedTimer sinceEvents_;
};

void applyReportPage(QPrinter &printer, const PreparedReport &report)
{
    const QSizeF size = report.hasPage(0) ? report.pageSizeAt(0) : report.pageSize;
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setFullPage(true);
}
}  // namespace

TfrmReportPreview::TfrmReportPreview(PreparedReport &report, QWidget *parent, Opener opener)
    : QDialog(parent)
    , report_(report)
    , opener_(std::move(opener))
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(report.caption.isEmpty() ? QStringLiteral("预览") : report.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    applyReportPage(*printer_, report_);
    // A print queue and a PDF printer show the job by this name (and the print dialog offers it as the file name).
    printer_->setDocName(report_.jobName());

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    preview_ = new ReportPageView(report_, this);
    preview_->setObjectName(QStringLiteral("pvReport"));
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);

    auto add = [&](const char *name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // The tool bar's buttons take no focus: the keys reach printing, saving and zooming.
    add("actPrint", QStringLiteral("打印"), [this] { print(); })->setShortcut(QKeySequence::Print);
    add("actSave", QStringLiteral("另存为"), [this] { save(); })->setShortcut(QKeySequence::Save);
    if (report_.pageSetupAllowed)
        add("actPageSetup", QStringLiteral("页面设置"), [this] { pageSetup(); });
    bar->addSeparator();
    add("actZoomIn", QStringLiteral("放大"), [this] { preview_->zoomIn(); })->setShortcut(QKeySequence::ZoomIn);
    add("actZoomOut", QStringLiteral("缩小"), [this] { preview_->zoomOut(); })->setShortcut(QKeySequence::ZoomOut);
    add("actFitWidth", QStringLiteral("页宽"), [this] { preview_->fitToWidth(); });
    add("actFitPage", QStringLiteral("整页"), [this] { preview_->fitInView(); });
    bar->addSeparator();
    add("actFirst", QStringLiteral("首页"), [this] { preview_->setCurrentPage(1); });
    add("actPrior", QStringLiteral("上一页"), [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    add("actNext", QStringLiteral("下一页"), [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    add("actLast", QStringLiteral("末页"), [this] { preview_->setCurrentPage(preview_->pageCount()); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(pageLabel_);
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), [this] { accept(); });

    connect(preview_, &ReportPageView::pageChanged, this, &TfrmReportPreview::updatePageLabel);
    updatePageLabel();
    preview_->setFocus();
    resize(900, 700);
}

TfrmReportPreview::~TfrmReportPreview() = default;

bool TfrmReportPreview::printReport()
{
    PageProgress progress(this, QStringLiteral("正在打印……"), report_.pageCount());
    QPainter painter;
    if (!painter.begin(printer_.get()))
        return false;
    const double dpi = printer_->resolution();
    for (int i = 0; report_.hasPage(i); ++i) {
        if (!progress.step(i, report_.pageCount())) {
            printer_->abort();
            return false;
        }
        if (i > 0 && !printer_->newPage())
            return false;
        ReportPaint::paintPage(painter, report_.page(i), dpi);
    }
    return painter.end();
}

void TfrmReportPreview::updatePageLabel()
{
    pageLabel_->setText(QStringLiteral(" %1 / %2 ").arg(preview_->currentPage()).arg(preview_->pageCount()));
}

void TfrmReportPreview::print()
{
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        printReport();
}

void TfrmReportPreview::applyPageLayout(const QPageLayout &layout)
{
    if (!report_.pageSetupAllowed)
        return;
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    report_.pageSize = paper.size();
    if (report_.rebuild)
        report_.rebuild(report_);
    applyReportPage(*printer_, report_);
    preview_->reload();
}

void TfrmReportPreview::pageSetup()
{
    QPageSetupDialog dialog(printer_.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        applyPageLayout(printer_->pageLayout());
}

bool TfrmReportPreview::saveAs(const QString &path)
{
    PageProgress progress(this, QStringLiteral("正在保存……"), report_.pageCount());
    QString error;
    const auto step = [&progress](int page, int pages) { return progress.step(page, pages); };
    if (!ReportExport::write(report_, path, &error, step)) {
        if (progress.cancelled())
            return false;  // the operator's own choice: nothing to tell, nothing under the name
        Presenter::current().message(
            {QStringLiteral("错误提示"), QStringLiteral("保存失败：") + error, MessageIcon::Error, MessageButtons::Ok});
        return false;
    }
    const auto format = ReportExport::formatOfFile(path);
    // The HTML table and the Excel file are opened after the export, as the user expects to see them at once.
    if (format == ReportExport::Format::Html || format == ReportExport::Format::Xlsx) {
        if (opener_)
            opener_(path);
        else
            DocumentOpener::openDocument(path);
    }
    return true;
}

void TfrmReportPreview::save()
{
    QStringList filters;
    for (const auto &info : ReportExport::formats())
        filters << QStringLiteral("%1(*.%2)|*.%2").arg(info.description, info.suffix);
    FileRequest request;
    request.title = QStringLiteral("另存为");
    request.fileName = report_.caption;
    request.filter = filters.join(QLatin1Char('|'));
    request.defaultExt = QStringLiteral("pdf");
    QString path = Presenter::current().saveFileName(request);
    if (path.isEmpty())
        return;
    if (!ReportExport::formatOfFile(path))
        path += QStringLiteral(".pdf");
    saveAs(path);
}

void DialogReportViewer::preview(PreparedReport &report)
{
    TfrmReportPreview dialog(report, QApplication::activeWindow(), opener_);
    dialog.exec();
}
