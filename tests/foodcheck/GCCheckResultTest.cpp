// The automation object on a private session bus that the test starts: a hand-over opens the entry window with its
// items and picture, the caller's answer comes when the window closes, and the refusals.
#include "tests/foodcheck/EntryFixture.h"
#include "tests/support/MetafileSamples.h"

#include "foodcheck/GCCheckResult.h"
#include "foodcheck/forms/CheckGCResult.h"
#include "foodcheck/forms/FoodCheckWindows.h"
#include "foundation/shell/WindowRegistry.h"
#include "platform/MetaFile.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <sys/stat.h>

namespace {

// Waits for the answer of a call; the bound only keeps a broken run from hanging.
QDBusMessage waitFor(const QDBusPendingCall &call)
{
    // If the reply has already arrived, the watcher is finished and no event loop is run.
    QDBusPendingCallWatcher watcher(call);
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // The two-minute bound is much shorter than the ten-minute call timeout set in call(), so
        // a hung run ends here. The reply is returned whether the loop ended on finished or on the
        // timer.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watcher.reply();
}

}  // namespace

class GCCheckResultTest : public FoodCheckEntryTest
{
protected:
    void SetUp() override
    {
        FoodCheckEntryTest::SetUp();
        // The daemon is looked up on PATH; without it the whole fixture skips instead of failing.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // --print-address=1 makes the daemon write its bus address to standard output, which
        // readLine() reads below. --nofork keeps it a direct child, so kill() in TearDown stops
        // the real daemon.
        bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // Both the start and the first printed line are awaited, so the address is there before it
        // is read.
        if (!bus_.waitForStarted(30000) || !bus_.waitForReadyRead(30000))
            GTEST_SKIP() << "dbus-daemon did not start";
        // The printed address ends in a newline, which trimmed() removes before it is used to
        // connect.
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty());
        Metafile::SetDecoderProgram(QStringLiteral(QUILLFIELD_METAFILE_DECODER));
        RegisterFoodCheckWindows();
        QString error;
        // The service is registered on its own named connection, "gc-service", while calls go out
        // on "gc-client". Every call therefore travels through the private daemon rather than
        // within one connection. On failure the service's error text is printed.
        ASSERT_TRUE(service_.Register(QDBusConnection::connectToBus(address_, QStringLiteral("gc-service")), &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        // beforeExec is a static hook whose lambdas capture locals of the test body by reference,
        // so it is cleared before those locals are gone and before another test shows the form.
        TfrmGCCheck::beforeExec = {};
        WindowRegistry::instance().clear();
        Metafile::SetDecoderProgram({});
        // Both named connections are dropped before the daemon is killed.
        QDBusConnection::disconnectFromBus(QStringLiteral("gc-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("gc-client"));
        // The daemon is not running if SetUp skipped before starting it or if it already exited;
        // only a running one is killed and awaited.
        if (bus_.state() != QProcess::NotRunning) {
            bus_.kill();
            bus_.waitForFinished(30000);
        }
        FoodCheckEntryTest::TearDown();
    }

    QDBusPendingCall call(const QVariantList &names, const QVariantList &values, const QByteArray &picture)
    {
        // ShowGCResult takes four arguments: the item names, their values, a variant and the
        // picture bytes.
        QDBusMessage m = QDBusMessage::createMethodCall(TGCCheckResult::ServiceName(), TGCCheckResult::ObjectPath(),
                                                        TGCCheckResult::InterfaceName(), QStringLiteral("ShowGCResult"));
        // The name and value lists go out wrapped in variants, and the third argument is sent as a
        // QDBusVariant holding a string.
        m << QVariant::fromValue(names) << QVariant::fromValue(values)
          << QVariant::fromValue(QDBusVariant(QStringLiteral("unused"))) << picture;
        // The answer comes when the operator closes the window.
        return QDBusConnection::connectToBus(address_, QStringLiteral("gc-client")).asyncCall(m, 600000);
    }

    // Picture files are recognised by their .wmf suffix in the TMP folder.
    QStringList pictureFiles() { return QDir(path(QStringLiteral("TMP"))).entryList({QStringLiteral("*.wmf")}); }

    QProcess bus_;
    QString address_;
    TGCCheckResult service_;
};

TEST_F(GCCheckResultTest, HandOverIsSavedWithThePictureByteForByte)
{
    const QByteArray picture = MetafileSamples::WindowsRectangle(true);
    int shown = 0;
    QDBusMessage second;
    // The hook runs with the form just before it becomes modal; counting calls shows how many
    // hand-overs opened a window.
    TfrmGCCheck::beforeExec = [&](TfrmGCCheck &form) {
        ++shown;
        // A zero-delay timer owned by the form defers the checks until the form's own event loop
        // is running, so the hand-over reply is still pending while they run. The form is captured
        // as a pointer because the hook's reference parameter ends when the hook returns.
        QTimer::singleShot(0, &form, [&, f = &form] {
            TfrmGCCheck &form = *f;
            // The picture file is in TMP/ as handed over; the buttons cannot replace it.
            const QStringList files = pictureFiles();
            EXPECT_EQ(files.size(), 1);
            EXPECT_EQ(readFile(QStringLiteral("TMP/") + files.value(0)), picture);
            struct stat st;
            // A failed ASSERT here leaves only this lambda, not the test.
            ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("TMP/") + files.value(0))).constData(), &st), 0);
            // Only the owner's read and write bits may be set on the saved picture.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_FALSE(form.btnLoadPic->isEnabled());
            // A second hand-over while this window is open is refused.
            second = waitFor(call({QStringLiteral("汞")}, {1}, {}));
            // The item grid holds no rows until the items tab is made current; afterwards it shows
            // both handed-over items.
            EXPECT_EQ(form.itemModel().rowCount(), 0);
            form.cxPageControl1->setCurrentWidget(form.tsCheckItems);
            EXPECT_EQ(form.itemModel().rowCount(), 2);
            // The kind, sample, company, address and habitat editors are filled before Save is
            // pressed.
            typeInto(form.editor(QStringLiteral("cxDBVerticalGrid1GreatKind")), QStringLiteral("饮料"));
            typeInto(form.editor(QStringLiteral("cxDBVerticalGrid2LittleKind")), QStringLiteral("果汁"));
            for (const char *row : {"cxDBVerticalGrid1SampleName", "cxDBVerticalGrid1Company",
                                    "cxDBVerticalGrid1SampleAdress", "cxDBVerticalGrid2HabitatName"})
                typeInto(form.editor(QLatin1String(row)), QStringLiteral("x"));
            // Saving closes the window, which is what releases the pending reply to the first
            // call.
            form.btnSave->click();
        });
    };
    // A name or value holding "=" arrives whole.
    const QDBusMessage reply =
        waitFor(call({QStringLiteral("铅"), QStringLiteral("Cd=镉")}, {0.25, QStringLiteral("=未检出")}, picture));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(shown, 1);
    // The refusal of the second hand-over carries the service's busy error name.
    EXPECT_EQ(second.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(second.errorName(), TGCCheckResult::BusyError());
    // The items are joined in OrderNo order as name|value|verdict. Both the name "Cd=镉" and the
    // value "=未检出" come back whole, and each item's verdict is 1.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProject || '|' || ResultValue || '|' || VerdictID) "
                                    "from (select * from T_FoodCheckItem order by OrderNo)")),
              QStringLiteral("铅|0.25|1,Cd=镉|=未检出|1"));
    // Both sides are upper-case hex, so the stored blob matches the handed-over picture byte for
    // byte.
    EXPECT_EQ(scalar(QStringLiteral("select hex(ImagePic) from T_Images where ImageID = "
                                    "(select CheckPic from T_FoodCheck)")),
              QString::fromLatin1(picture.toHex().toUpper()));
    // The picture file stays in TMP/.
    EXPECT_EQ(pictureFiles().size(), 1);
}

TEST_F(GCCheckResultTest, RefusalsAndAnEmptyHandOver)
{
    int shown = 0;
    TfrmGCCheck::beforeExec = [&](TfrmGCCheck &form) {
        ++shown;
        // This window is cancelled at once after checking that the empty hand-over brought no
        // items and no picture file.
        QTimer::singleShot(0, &form, [&, f = &form] {
            f->cxPageControl1->setCurrentWidget(f->tsCheckItems);
            EXPECT_EQ(f->itemModel().rowCount(), 0);
            EXPECT_TRUE(f->entry().PictureFile.isEmpty());
            f->btnCancel->click();
        });
    };
    // Fewer values than names, a value that is no text or number, more names than an entry can hold, or a
    // picture larger than an entry can store: no window, no picture file.
    QVariantList tooMany;
    // The loop runs from 0 through MaxItems, so the list holds MaxItems + 1 names, one more than
    // an entry can hold.
    for (int i = 0; i <= GCCheckRules::MaxItems(); ++i)
        tooMany << QStringLiteral("项目%1").arg(i);
    // leftJustified pads the sample with NUL bytes up to exactly PictureLimit bytes. Since this is
    // refused, an accepted picture must be shorter than PictureLimit.
    const QByteArray tooLarge = MetafileSamples::EnhancedRectangle().leftJustified(GCCheckRules::PictureLimit, '\0');
    // In each row exactly one thing is wrong. The rows are: two names with one value, a value that
    // is a list, too many names, and a picture that is too large.
    const struct {
        QVariantList names, values;
        QByteArray picture;
    } refusals[] = {
        {{QStringLiteral("铅"), QStringLiteral("镉")}, {1}, "x"},
        {{QStringLiteral("铅"), QStringLiteral("镉")}, {1, QVariant::fromValue(QVariantList{1})}, "x"},
        {tooMany, tooMany, MetafileSamples::EnhancedRectangle()},
        {{QStringLiteral("铅")}, {1}, tooLarge},
    };
    // Each refusal must come back as the standard D-Bus InvalidArgs error; its message is printed
    // if it does not.
    for (const auto &r : refusals) {
        const QDBusMessage refused = waitFor(call(r.names, r.values, r.picture));
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(refused.errorName(), QDBusError::errorString(QDBusError::InvalidArgs))
            << refused.errorMessage().toStdString();
    }
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(pictureFiles().isEmpty());
    // No names and no picture: an empty entry, answered when it is left.
    const QDBusMessage reply = waitFor(call({}, {}, {}));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(pictureFiles().isEmpty());
    // Cancelling the empty entry stores no T_FoodCheck row.
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
}

