#pragma once
// A program folder with the report library beside the database, the preview and the document opener replaced by
// recorders, and the record tables the check-result reports read.
#include "tests/support/ProgramFolderFixture.h"

#include "platform/ReportViewer.h"

#include <QList>
#include <QVariantList>
#include <functional>

struct RecordingViewer : ReportViewer {
    QList<PreparedReport> reports;
    // Whether the library's own connection was open while its report was shown.
    QList<bool> connectionOpen;
    // Whether each was shown on the main thread.
    QList<bool> onMainThread;
    void preview(PreparedReport &report) override;
    const PreparedReport &last() const { return reports.last(); }
};

struct RecordingOpener : DocumentOpener {
    QStringList opened;
    bool open(const QString &path) override
    {
        opened << path;
        return true;
    }
};

class ReportsTest : public ProgramFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the built library (or another file under its name) into the program folder.
    void installLibrary(const QString &file = QStringLiteral(NORVEXREPORTS_MODULE));
    // Creates the record tables where the schema lacks them, and fills two records with items, one without.
    void addFoodCheckRecords();
    void exec(const QString &sql, const QVariantList &params = {});
    // Runs `report` on a worker as a window's long work does, held at its first step and cancelled there when
    // asked; true once the work has ended and been delivered.
    bool onWorker(const std::function<void()> &report, bool cancel = false);

    // Calls an export that no wrapper of the program calls, resolved from the library file, with the library's
    // start and exit around it as the bridge runs them.
    template <typename Fn, typename... Args> void callExport(const char *name, Args... args)
    {
        auto fn = reinterpret_cast<Fn>(resolveExport(name));
        ASSERT_NE(fn, nullptr) << name;
        startLibrary();
        fn(args...);
        exitLibrary();
    }
    QFunctionPointer resolveExport(const char *name);
    // The report written as PDF and read back by pdftotext (pages separated by form feeds); false when pdftotext
    // is not installed.
    bool pdfText(const PreparedReport &report, QString *text);
    void startLibrary();
    void exitLibrary();

    RecordingViewer viewer;
    RecordingOpener opener;
    int terminateRequests = 0;
};
