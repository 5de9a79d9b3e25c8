#pragma once
// The microplate windows offscreen: a program folder with its database, the program's model emptied, a reader
// that records the commands asked of it, a preview that keeps the reports it is given, and helpers for scheme
// files.
#include "foundation/shell/MainInstrument.h"
#include "foundation/shell/WindowRegistry.h"
#include "microplate/MBYModel.h"
#include "microplate/forms/InputSample.h"
#include "microplate/forms/MBYCheck.h"
#include "microplate/forms/MBYLayout.h"
#include "microplate/forms/Solutions.h"
#include "platform/ReportViewer.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QStringList>
#include <QTimer>
#include <functional>
#include <stdexcept>

// A plate reader: the commands in their order; each throws while `refuse` is set.
class RecordingReader : public SettingsInstrument
{
public:
    int driver = 21;  // KHB ST-360
    bool refuse = false;
    QStringList calls;

    int DriverType() const override { return driver; }
    void StartInstrumentRead() override { record(QStringLiteral("StartInstrumentRead")); }
    void DisconnectInstrument() override { record(QStringLiteral("DisconnectInstrument")); }
    void SendMK3Link() override { record(QStringLiteral("SendMK3Link")); }
    void SendMK3Shake(const QString &seconds) override { record(QStringLiteral("SendMK3Shake ") + seconds); }
    void SendHZTM96HLink() override { record(QStringLiteral("SendHZTM96HLink")); }

private:
    void record(const QString &call)
    {
        calls << call;
        if (refuse)
            throw std::runtime_error("The Driver Doesn't active!");
    }
};

struct KeptReports : ReportViewer {
    QList<PreparedReport> reports;
    void preview(PreparedReport &report) override { reports << report; }
};

class MicroplateWindowTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        WindowRegistry::instance().clear();
        MBYMod::Instance() = MBYMod();
        MainInstrument::attach(&reader);
        ReportViewer::install(&previews);
    }
    void TearDown() override
    {
        delete TfrmMBYCheck::Instance();
        TfrmInputSample::beforeExec = {};
        TfrmSolutions::beforeExec = {};
        TfrmMBYLayout::beforeExec = {};
        ReportViewer::install(nullptr);
        MainInstrument::attach(nullptr);
        MBYMod::Instance() = MBYMod();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    static void saveScheme(const QString &name, const std::function<void(stSysSolution &)> &edit)
    {
        stSysSolution s;
        edit(s);
        ASSERT_TRUE(MBYMod::SaveMBYSolution(s, name));
    }
    static void loadScheme(const QString &name, const std::function<void(stSysSolution &)> &edit)
    {
        saveScheme(name, edit);
        ASSERT_TRUE(MBYMod::Instance().LoadSolution(name));
    }
    TfrmMBYCheck &openWindow() { return *TfrmMBYCheck::ShowMBYCheckForm(nullptr); }
    static const TGridCell &cell(TfrmMBYCheck &w, const QString &well)
    {
        static const TGridCell none;
        const auto at = Plate::ParseWell(well);
        const TGridCell *c = at ? w.session().Cells().well(*at) : nullptr;
        return c ? *c : none;
    }
    // Answers each sample dialog in turn; the test fails when the dialog never comes up.
    template <typename Dialog>
    void whenShown(std::function<void(Dialog &)> steps,
                   const std::source_location &where = std::source_location::current())
    {
        shownScripts.whenShown(std::move(steps), where);
    }

    RecordingReader reader;
    KeptReports previews;
};
