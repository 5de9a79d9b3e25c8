#pragma once
// The seams through which a report reaches the user: the preview of a prepared report and the opening of a
// generated document. The program installs the real ones (the preview dialog, the desktop's opener); a test
// installs recorders.
#include "platform/ReportDocument.h"

#include <functional>

class ReportViewer
{
public:
    virtual ~ReportViewer();
    // Shows the report modally and returns when the user closes it.
    virtual void preview(PreparedReport &report) = 0;

    static ReportViewer *installed();
    static void install(ReportViewer *viewer);  // not owned; nullptr removes it
    // Previews through the installed viewer; without one the report is dropped (nothing can show it).
    static void show(PreparedReport &report);
};

class DocumentOpener
{
public:
    virtual ~DocumentOpener();
    virtual bool open(const QString &path) = 0;

    static DocumentOpener *installed();
    static void install(DocumentOpener *opener);  // not owned; nullptr gives the desktop's opener back
    // Opens a generated document with its program: the installed opener (called on the caller's thread), else the
    // desktop's (ShellOpen, which starts it from the main thread). `notTaken` runs when no program took it (on the
    // main thread for the desktop's opener); false when that is known at once.
    static bool openDocument(const QString &path, std::function<void(const QString &reason)> notTaken = {});
};
