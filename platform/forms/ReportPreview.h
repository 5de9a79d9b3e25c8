#pragma once
// The modal preview of a prepared report: print, zoom, page navigation, page setup where the report allows it,
// and "save as" PDF, RTF, CSV, HTML or Excel. Printing and saving run page by page on the window's thread with
// their progress and "取消", the windows repainted meanwhile; only the pages in sight are ever drawn for the screen.
#include "platform/ReportViewer.h"

#include <QDialog>
#include <QPageLayout>
#include <memory>

class QPrinter;
class QLabel;
class ReportPageView;

class TfrmReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReportPreview(PreparedReport &report, QWidget *parent = nullptr);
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
    std::unique_ptr<QPrinter> printer_;
    ReportPageView *preview_ = nullptr;
    QLabel *pageLabel_ = nullptr;
};

// The viewer the report library installs when the program brings none: the preview dialog above.
class DialogReportViewer : public ReportViewer
{
public:
    void preview(PreparedReport &report) override;
};
