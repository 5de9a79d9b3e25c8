/*
 * Keeps the installed preview and document opener in atomic pointers that any thread may read, and
 * routes show and openDocument through them.
 */
#include "platform/ReportViewer.h"

#include "platform/ShellOpen.h"

#include <atomic>

namespace {
std::atomic<ReportViewer *> currentViewer{nullptr};
std::atomic<DocumentOpener *> currentOpener{nullptr};
}  // namespace

ReportViewer::~ReportViewer() = default;

ReportViewer *ReportViewer::installed()
{
    return currentViewer.load();
}

void ReportViewer::install(ReportViewer *viewer)
{
    currentViewer = viewer;
}

void ReportViewer::show(PreparedReport &report)
{
    // Without a viewer the report is only logged.
    if (ReportViewer *viewer = currentViewer.load())
        viewer->preview(report);
    else
        qWarning("report %s: no preview available", qPrintable(report.name));
}

DocumentOpener::~DocumentOpener() = default;

DocumentOpener *DocumentOpener::installed()
{
    return currentOpener.load();
}

void DocumentOpener::install(DocumentOpener *opener)
{
    currentOpener = opener;
}

bool DocumentOpener::openDocument(const QString &path, std::function<void(const QString &reason)> notTaken)
{
    // An installed opener takes precedence over ShellOpen, and its refusal reaches notTaken as
    // well as the return value.
    if (DocumentOpener *opener = currentOpener.load()) {
        const bool taken = opener->open(path);
        if (!taken && notTaken)
            notTaken(QStringLiteral("the opener refused it"));
        return taken;
    }
    return ShellOpen::Open(path, std::move(notTaken));
}
