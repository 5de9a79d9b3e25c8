#include "reports/ReportLib.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"
#include "platform/DurableFile.h"
#include "platform/Presenter.h"
#include "platform/ReportBoundary.h"
#include "platform/ReportChart.h"
#include "platform/ReportViewer.h"
#include "platform/WorkProgress.h"
#include "reports/PublicDM.h"

#include <memory>

namespace reportslib {

namespace {
std::unique_ptr<TdmPublic> module;

// The library's steps go to the program that follows the call.
class HostProgress : public WorkProgress::Listener
{
public:
    explicit HostProgress(const ReportHost &host)
        : progress_(host.progress)
        , describe_(host.describe)
    {
    }
    void stepped(qint64 done, qint64 total) override
    {
        if (progress_)
            progress_(done, total);
    }
    void described(const QString &steps) override
    {
        if (describe_)
            describe_(steps.toUtf8().constData());
    }

private:
    void (*progress_)(int64_t, int64_t);
    void (*describe_)(const char *);
};

// What follows a call, from its start to its exit (on the thread of the call): the program's progress, and its
// cancel, which ends the library's statements (the connection is opened inside the scope) and keeps its documents
// from taking their names.
struct FollowedCall {
    explicit FollowedCall(const ReportHost &host)
        : listener(host)
        , steps(&listener)
        , cancel(host.cancelled)
    {
    }
    HostProgress listener;
    WorkProgress::Scope steps;
    DurableFile::CancelScope cancel;
};
std::unique_ptr<FollowedCall> followed;
}  // namespace

void Start(const ReportHost *host)
{
    if (host && host->version >= 1) {
        Presenter::install(host->presenter);
        if (host->viewer)
            ReportViewer::install(host->viewer);
        DocumentOpener::install(host->opener);
    }
    if (host && host->version >= 3)
        followed = std::make_unique<FollowedCall>(*host);
    // The library's time is the program's: set when the program's clock is set, else the system's.
    const int64_t clock = host && host->version >= 2 && host->setClock ? host->setClock() : -1;
    if (clock >= 0)
        Clock::setNow(QDateTime::fromMSecsSinceEpoch(clock));
    else
        Clock::reset();
    module = std::make_unique<TdmPublic>();
    if (!module->ConnectDatabase() && host && host->terminate)
        host->terminate();
}

void Exit()
{
    module.reset();
    followed.reset();
    Presenter::install(nullptr);
    ReportViewer::install(nullptr);
    DocumentOpener::install(nullptr);
    ChartRenderer::install(nullptr);
    Clock::reset();
}

double PassThreshold()
{
    const QString text =
        MyReg::ReadString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false, QStringLiteral("50"));
    const auto value = NumberText::toDouble(text);
    if (!value || *value < 0 || *value > 100)
        return 50;
    return *value;
}

QString PassThresholdText()
{
    return NumberText::general(PassThreshold());
}

QString Verdict(double rate)
{
    return PassThreshold() > rate ? QStringLiteral("合格") : QStringLiteral("不合格");
}

QString EmptyFieldMark(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("0") ? QStringLiteral("───") : text;
}

QString JoinValues(const QStringList &values, int breakRow, const QString &separator)
{
    QString list;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            list += breakRow > 0 && i == breakRow ? QStringLiteral("\r\n") : separator;
        list += values[i];
    }
    return list;
}

QString TimeStamp()
{
    return Clock::now().toString(QStringLiteral("yyMMddhhmmsszzz"));
}

QString TempFolder()
{
    return MyApp::AppPath() + QStringLiteral("TMP/");
}

void ShowPlainMessage(const QString &text)
{
    Presenter::current().message({QStringLiteral("NORVEXreports"), text, MessageIcon::None, MessageButtons::Ok});
}

}  // namespace reportslib
