#pragma once
// The modal preview of a prepared report: print, zoom, page navigation, page setup where the report allows it,
// and "save as" PDF, RTF, CSV, HTML or Excel. Printing and saving run page by page on the window's thread with
// their progress and "取消", the windows repainted meanwhile; only the pages in sight are ever drawn for the screen.
#include "platform/ReportViewer.h"

#include <QDialog>
#include <QPageLayout>
#include <functional>
#include <memory>

class QPrinter;
class QLabel;
class ReportPageView;

class TfrmReportPreview : public QDialog
{
    Q_OBJECT
public:
    // How a saved HTML table or workbook is opened: the program's way tells the operator where the file lies when no
    // program took it. Empty: the installed document opener (DocumentOpener::openDocument).
    using Opener = std::function<bool(const QString &path)>;
    explicit TfrmReportPreview(PreparedReport &report, QWidget *parent = nullptr, Opener opener = {});
    ~TfrmReportPreview() override;

    ReportPageView *previewWidget() const { return preview_; }
    // The printer the report goes to; its job carries the report's job name.
    QPrinter *printer() const { return printer_.get(); }
    // Prints every page to printer() without asking; false when cancelled or the printer fails.
    bool printReport();
    // Writes the report in the format the file's extension names; false on failure (with a message) or cancel
    // (with nothing under the name).
    bool saveAs(const QString &path);
    // Applies a new page layout and lays the report out again (only where the report allows page setup).
    void applyPageLayout(const QPageLayout &layout);

private:
    void print();
    void pageSetup();
    void save();
    void updatePageLabel();

    PreparedReport &report_;
    Opener opener_;
    std::unique_ptr<QPrinter> printer_;
    ReportPageView *preview_ = nullptr;
    QLabel *pageLabel_ = nullptr;
};

// The preview dialog above as the viewer: the program's own (with the program's opener) and the one the report
// library installs when the program brings none.
class DialogReportViewer : public ReportViewer
{
public:
    explicit DialogReportViewer(TfrmReportPreview::Opener opener = {})
        : opener_(std::move(opener))
    {
    }
    void preview(PreparedReport &report) override;

private:
    TfrmReportPreview::Opener opener_;
};
