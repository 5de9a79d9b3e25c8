// The auto-saved results window, the system options and the password change.
#include "foundation/settings/Clock.h"
#include "foundation/shell/Login.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/shell/forms/AutoSaveHistory.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/shell/forms/SetPW.h"
#include "foundation/settings/forms/SystemOptions.h"
#include "foundation/shell/forms/SystemWindows.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/Tasks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

// ---------------------------------------------------------------------------------------------------------------
// Auto-saved results

class AutoSaveHistoryTest : public ProgramFolderTest
{
protected:
    // Each case starts with an empty window registry refilled by RegisterSystemWindows. The clock
    // is fixed at 10:00 on a known day, so the window's "today" filters select predictable rows.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        WindowRegistry::instance().clear();
        RegisterSystemWindows();
        Clock::setNow(QDateTime(QDate(2010, 6, 30), QTime(10, 0)));
        // The entry routines record what they were asked and answer from `saved`.
        for (const QString &kind : {WindowKind::CheckResult, WindowKind::InstrumentResult, WindowKind::AutoSavedResult})
            WindowRegistry::instance().registerShow(kind, [this, kind](QObject *, const QVariantList &args) {
                // A call is recorded as its kind followed by its arguments, joined by spaces.
                // Date-times are written to the second, e.g. ShowInstrumentResult 4 4 32.5
                // followed by the timestamp.
                QStringList parts{kind};
                for (const QVariant &a : args)
                    parts << (a.typeId() == QMetaType::QDateTime ? a.toDateTime().toString("yyyy-MM-dd hh:mm:ss")
                                                                  : a.toString());
                calls << parts.join(' ');
                // The shared flag tells the history window whether the opened entry was saved.
                return QVariant(saved);
            });
    }
    void TearDown() override
    {
        // Deleting the single instance makes the next case build a fresh window instead of finding
        // this one.
        delete TFrmAutoSaveHistory::Instance();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    // Inserts one auto-saved row with bound parameters; channel, rate and user have defaults, so
    // most rows need only index, type and time. An ASSERT inside this void helper ends only the
    // helper, not the whole test.
    void add(int index, const QString &type, const QString &time, const QString &channel = "1", double rate = 12.5,
             const QString &user = "U1")
    {
        ASSERT_TRUE(db().ExecSQL("insert into T_AUTOSAVE_VRESULT (IndexNo, UserID, RATE, TIMEDO, PROVIDERTYPE, "
                                 "Channel) values (?, ?, ?, ?, ?, ?)",
                                 false, {index, user, rate, time, type, channel}));
    }
    // Shows the history window for a provider index through the registry and waits for the query
    // it starts. It returns the window, or null when the registry returns nothing.
    static TFrmAutoSaveHistory *show(int provider)
    {
        auto shown = WindowRegistry::instance().show(WindowKind::AutoSaveHistory, nullptr, {provider});
        EXPECT_TRUE(Tasks::WaitAll());  // its query
        return shown ? qobject_cast<TFrmAutoSaveHistory *>(shown->value<QObject *>()) : nullptr;
    }
    // Collects IndexNo of every loaded record in model order, which is the order the grid shows.
    static QStringList listed(TFrmAutoSaveHistory *w)
    {
        QStringList out;
        QueryListModel &list = *w->ADOQuery1;
        for (int r = 0; r < list.recordCount(); ++r)
            out << list.text(r, "IndexNo");
        return out;
    }

    // Every stub call in the order it happened.
    QStringList calls;
    // Returned by every stub: false keeps the opened row in the table, true makes the window
    // remove it and reload.
    bool saved = false;
};

TEST_F(AutoSaveHistoryTest, ProviderIndexSetsDatesAndTypeAndQueries)
{
    add(1, "TAVONT", "2010-06-30 08:00:00");
    add(2, "RP410", "2010-06-30 23:59:00");
    add(3, "RP410", "2010-07-01 00:00:00");
    add(4, "PR202", "2010-06-29 09:00:00");
    add(5, "TAVONT", "2010-06-30 07:00:00");

    TFrmAutoSaveHistory *w = show(7);  // a new window keeps its blank dates; no type is chosen
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "自动保存的检测数据");
    EXPECT_TRUE(w->deBegin->isBlank());
    EXPECT_EQ(w->cmbProviderType->currentText(), "");
    // With no date or type filter, all five rows appear ordered by time: 4 from the day before,
    // then 5 at 07:00, 1 at 08:00, 2 at 23:59 and 3 on the following day.
    EXPECT_EQ(listed(w), QStringList({"4", "5", "1", "2", "3"}));  // oldest first
    EXPECT_EQ(w->lblRecordNum->text(), "共5条记录");

    const QDate today(2010, 6, 30), earlier(2009, 1, 1);
    struct Case {
        int provider;
        QDate begin, end;
        QString type;
        QStringList rows;
    };
    // Provider index selects the type: 0 TAVONT, 1 RP410, 2 PR202, 3 YXXPR8T. Indexes 0 and 1 also
    // set both dates to today, 2 and 3 blank them, and 7 changes neither the dates nor the type.
    const QList<Case> cases{
        {0, today, today, "TAVONT", {"5", "1"}},
        {1, today, today, "RP410", {"2"}},  // 23:59 of the end day is in, midnight of the next day out
        {2, {}, {}, "PR202", {"4"}},
        {3, {}, {}, "YXXPR8T", {}},
        {7, earlier, earlier, "", {}},  // the dates are left as they were
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.provider);
        // Both dates are set to the earlier day before every show, so each case can tell whether
        // the provider index overwrote them.
        w->deBegin->setValue(earlier);
        w->deEnd->setValue(earlier);
        EXPECT_EQ(show(c.provider), w);  // the open window is reused
        EXPECT_EQ(w->deBegin->value(), c.begin);
        EXPECT_EQ(w->deEnd->value(), c.end);
        EXPECT_EQ(w->cmbProviderType->currentText(), c.type);
        EXPECT_EQ(listed(w), c.rows);
    }

    // Only the edit and exit buttons; the splitter hides the filters.
    for (QToolButton *b : {w->tbAdd, w->tbDelete, w->tbSend, w->tbPrint, w->tbPrintAll, w->tbSaveto, w->tbImport})
        EXPECT_FALSE(w->IsToolButtonVisible(b)) << b->objectName().toStdString();
    EXPECT_TRUE(w->IsToolButtonVisible(w->tbEdit));
    EXPECT_TRUE(w->IsToolButtonVisible(w->tbExit));
    // ASSERT rather than EXPECT, because the next line dereferences the splitter.
    ASSERT_NE(w->cxSplitter1, nullptr);
    EXPECT_EQ(w->cxSplitter1->toolTip(), "隐藏查询窗体");
    EXPECT_EQ(w->cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), "流水号");
    EXPECT_EQ(w->cxGrid1->model()->columnCount(), 6);

    // A typed type with a quote is a plain value.
    w->deBegin->clear();
    w->deEnd->clear();
    w->cmbProviderType->setEditText("RP'410");
    w->btnQuery->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(listed(w), QStringList());
    EXPECT_EQ(w->lblRecordNum->text(), "共0条记录");
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(AutoSaveHistoryTest, OpeningARowCallsTheEntryByItsTypeAndRemovesItWhenSaved)
{
    add(1, "RP410", "2010-06-30 08:00:00", "2", 30.5);
    add(2, "rp410", "2010-06-30 08:01:00", "3", 31.5);
    add(3, "PR202", "2010-06-30 08:02:00", "4", 32.5);
    add(4, "YXXPR8T", "2010-06-30 08:03:00", "5", 33.5);
    add(5, "TAVONT", "2010-06-30 08:04:00", "6", 34.5, "U7");
    TFrmAutoSaveHistory *w = show(2);  // every date, type PR202
    // Clearing the type and querying again lifts the PR202 filter, so all five rows load.
    w->cmbProviderType->setEditText("");
    w->btnQuery->click();
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_EQ(w->RecordCount(), 5);

    // The provider type picks the entry, and rp410 goes the same way as RP410. RP410 rows go to
    // ShowCheckResultForm with the channel, false, the rate, -1, 3 and 0. PR202 and YXXPR8T go to
    // ShowInstrumentResult with channel, a per-type number (4 and 9), rate and time. TAVONT goes
    // to ShowAutoSavedResult with channel, user, rate and time.
    const QStringList expected{
        "ShowCheckResultForm 2 false 30.5 -1 3 0",
        "ShowCheckResultForm 3 false 31.5 -1 3 0",
        "ShowInstrumentResult 4 4 32.5 2010-06-30 08:02:00",
        "ShowInstrumentResult 5 9 33.5 2010-06-30 08:03:00",
        "ShowAutoSavedResult 6 U7 34.5 2010-06-30 08:04:00",
    };
    // Because saved is false, no row is removed, so row numbers keep matching the five inserted
    // rows while each is opened in turn.
    for (int row = 0; row < 5; ++row) {
        w->setCurrentRow(row);
        w->tbEdit->click();  // not saved: the row stays
    }
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(w->RecordCount(), 5);

    // Saved: the row leaves the table and the list is opened again; a double click does the same.
    saved = true;
    calls.clear();
    // Row 2 is index 3, the PR202 row; once it is saved it is deleted and the list reloads,
    // leaving 1, 2, 4 and 5.
    w->setCurrentRow(2);
    w->tbEdit->click();
    // Waits for the reload the window starts after a saved entry.
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(calls, QStringList{expected[2]});
    EXPECT_EQ(listed(w), QStringList({"1", "2", "4", "5"}));
    EXPECT_EQ(w->lblRecordNum->text(), "共4条记录");
    // The double click on row 0, index 1, takes the same path, so the database ends with three
    // rows.
    w->setCurrentRow(0);
    emit w->cxGrid1->doubleClicked(w->cxGrid1->currentIndex());
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(listed(w), QStringList({"2", "4", "5"}));
    EXPECT_EQ(db().Scalar("select count(*) from T_AUTOSAVE_VRESULT"), "3");

    // An empty list opens nothing.
    db().ExecSQL("delete from T_AUTOSAVE_VRESULT", false);
    w->btnQuery->click();
    ASSERT_TRUE(Tasks::WaitAll());
    // Cleared after the reload, so any recorded call could only come from the Edit click.
    calls.clear();
    w->tbEdit->click();
    EXPECT_TRUE(calls.isEmpty());

    // Closing frees the window and clears its place.
    QPointer<TFrmAutoSaveHistory> gone = w;
    w->tbExit->click();
    // The window's deletion is deferred, so posted DeferredDelete events are flushed here to carry
    // it out before the checks.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(TFrmAutoSaveHistory::Instance(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// System options

class SystemOptionsTest : public ProgramFolderTest
{
protected:
    // beforeExec is a static hook, so it is cleared to keep one case's script from driving the
    // next dialog.
    void TearDown() override
    {
        TFrmSystemOptions::beforeExec = {};
        ProgramFolderTest::TearDown();
    }
    // Writes straight into the settings file through MyReg.
    static void set(const QString &section, const QString &key, const QString &value)
    {
        MyReg::WriteString(section, key, false, value);
    }
    static QString get(const QString &section, const QString &key)
    {
        return MyReg::ReadIniString(section, key, MyReg::SysSetupFile(), "<none>");
    }
    // Runs the dialog, handing it to `steps` once it is shown.
    static bool run(const std::function<void(TFrmSystemOptions &)> &steps)
    {
        // The hook runs just before the modal loop starts. The zero-delay timer defers the steps
        // until that loop processes events, so the dialog is on screen when they run. Rejecting a
        // dialog still open afterwards ends the loop instead of hanging.
        TFrmSystemOptions::beforeExec = [steps](TFrmSystemOptions &d) {
            QTimer::singleShot(0, &d, [&d, steps] {
                steps(d);
                if (d.isVisible())
                    d.reject();
            });
        };
        // The registry hands back the dialog's answer; an empty result counts as false, so true
        // means OK was accepted.
        return WindowRegistry::instance().show(WindowKind::SystemOptions).value_or(QVariant(false)).toBool();
    }
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        RegisterSystemWindows();
    }
};

TEST_F(SystemOptionsTest, StoredTextsSetTheControlsAndOkWritesThemBack)
{
    struct Case {
        const char *name;
        QString stored;     // every switch and LoadFace, or "<none>" for nothing stored
        QString loadFace;
        bool switches;      // the state of the boxes other than AutoLoadContrast
        bool autoLoad;
        const char *radio;  // the checked start screen, or nullptr
        QString written;    // LoadFace after OK
        QString switchWritten;
    };
    // Only an exact Y turns a switch on; y, N and a missing key leave it off, and OK then writes
    // N. AutoLoadContrast is on when missing. LoadFace selects its radio without regard to case
    // and is written lower-case; missing selects rbCommon and writes norvex. An unknown foo checks
    // no radio but is written back unchanged.
    const QList<Case> cases{
        {"missing", "<none>", "<none>", false, true, "rbCommon", "norvex", "N"},
        {"Y", "Y", "GCCheck", true, true, "rbGCCheck", "gccheck", "Y"},
        {"lower-case y is not Y", "y", "foo", false, false, nullptr, "foo", "N"},
        {"N", "N", "QCARD", false, false, "rbQuickCard", "qcard", "N"},
    };
    const QStringList switchKeys{"NoNeedPassWD", "NoNotifyNoupload", "SaveAndClose", "FinishAutoSave",
                                 "AutoFixCheckrate", "UseAudio"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps a case from reading what the previous one wrote.
        QFile::remove(path(MyReg::SysSetupFile()));
        // AutoLoadContrast is written under the spelling systemOptions, which the later section
        // dump shows lands in the same section.
        if (c.stored != "<none>") {
            for (const QString &key : switchKeys)
                set("SystemOptions", key, c.stored);
            set("systemOptions", "AutoLoadContrast", c.stored);
        }
        if (c.loadFace != "<none>")
            set("SystemOptions", "LoadFace", c.loadFace);
        EXPECT_TRUE(run([&](TFrmSystemOptions &d) {
            for (QCheckBox *b : {d.ckb_Noneedpass, d.ckb_notifyNoUpload, d.ckbSaveAndClose, d.ckbFinishSave,
                                 d.ckbAutoFixCheckrate, d.ckbUseAudio})
                EXPECT_EQ(b->isChecked(), c.switches) << b->objectName().toStdString();
            EXPECT_EQ(d.ckb_Autoload->isChecked(), c.autoLoad);
            for (QRadioButton *r : {d.rbCommon, d.rbQuickCard, d.rbGCCheck, d.rbCheckOther})
                EXPECT_EQ(r->isChecked(), c.radio && r->objectName() == c.radio) << r->objectName().toStdString();
            // Nothing stored for the address gives the default server host; the second server is
            // off and its group hidden.
            EXPECT_EQ(d.edtAddress->text(), MyApp::DefaultServerHost());
            EXPECT_FALSE(d.ckbSecondServer->isChecked());
            EXPECT_FALSE(d.gbSecondServer->isVisible());
            d.btn_OK->click();
        }));
        for (const QString &key : switchKeys)
            EXPECT_EQ(get("SystemOptions", key), c.switchWritten) << key.toStdString();
        EXPECT_EQ(get("SystemOptions", "AutoLoadContrast"), c.autoLoad ? "Y" : "N");
        EXPECT_EQ(get("SystemOptions", "SecondServerActive"), "N");
        EXPECT_EQ(get("SystemOptions", "LoadFace"), c.written);
        EXPECT_EQ(get("systemOptions", "NetTransAddress"), MyApp::DefaultServerHost());
    }
    // Written in the dialog's order, each key in the one section whatever its spelling.
    EXPECT_EQ(MyReg::ReadIniSection("SystemOptions", MyReg::SysSetupFile()).join(','),
              "NoNeedPassWD=N,NoNotifyNoupload=N,SaveAndClose=N,FinishAutoSave=N,AutoFixCheckrate=N,UseAudio=N,"
              "AutoLoadContrast=N,LoadFace=qcard,SecondServerActive=N,NetTransAddress=" + MyApp::DefaultServerHost());
    // Starting from no file, a bare OK writes every key. Without existing keys the dump follows
    // the dialog's own order, beginning with SecondServerActive, and System gains empty MyRegID
    // and MyRegPwd.
    QFile::remove(path(MyReg::SysSetupFile()));
    run([](TFrmSystemOptions &d) { d.btn_OK->click(); });
    EXPECT_EQ(MyReg::ReadIniSection("systemOptions", MyReg::SysSetupFile()).join(','),
              "SecondServerActive=N,NoNeedPassWD=N,AutoLoadContrast=Y,NoNotifyNoupload=N,SaveAndClose=N,"
              "FinishAutoSave=N,AutoFixCheckrate=N,UseAudio=N,LoadFace=norvex,NetTransAddress=" +
                  MyApp::DefaultServerHost());
    EXPECT_EQ(MyReg::ReadIniSection("System", MyReg::SysSetupFile()).join(','), "MyRegID=,MyRegPwd=");
    // The settings file holds the station's passwords: owner only.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_FALSE(QFile::permissions(path(MyReg::SysSetupFile())) & others);
}

TEST_F(SystemOptionsTest, SecondServerIsWrittenOnlyWhenOnAndAddressesMustBeGiven)
{
    set("systemOptions", "NetTransAddress1", "old.example");
    // The second server's account and the service account are stored beforehand, so the first run
    // can show they survive while the second server is off.
    MyReg::WriteSystemString("MyRegID1", "S2");
    MyReg::WriteSystemString("MyRegPwd1", "p2");
    MyReg::WriteSystemString("ServiceUser", "svc");
    MyReg::WriteSystemString("ServicePW", "svcpw");

    EXPECT_TRUE(run([&](TFrmSystemOptions &d) {
        // Off: the second server's fields stay empty and hidden; every password is masked.
        EXPECT_EQ(d.edtSecondAddress->text(), "");
        for (QLineEdit *e : {d.edtPassword, d.edtSecondPassword, d.edtUserPW})
            EXPECT_EQ(e->echoMode(), QLineEdit::Password) << e->objectName().toStdString();
        // An address of spaces only is refused with a message, and the dialog stays open for
        // correction.
        d.edtAddress->setText("  ");
        d.btn_OK->click();
        EXPECT_EQ(presenter.lastText(), "服务器地址不能为空！");
        EXPECT_TRUE(d.isVisible());
        // Address, ID and password are trimmed on write, giving main.example, S1 and p1.
        d.edtAddress->setText(" main.example ");
        d.edtUserID->setText(" S1 ");
        d.edtPassword->setText("p1 ");
        // Typed while the second server is off, this address is not written, so the old one
        // remains.
        d.edtSecondAddress->setText("ignored.example");
        d.btn_OK->click();
    }));
    EXPECT_EQ(get("systemOptions", "NetTransAddress"), "main.example");
    EXPECT_EQ(get("System", "MyRegID"), "S1");
    EXPECT_EQ(get("System", "MyRegPwd"), "p1");
    EXPECT_EQ(get("systemOptions", "NetTransAddress1"), "old.example");
    EXPECT_EQ(get("System", "MyRegID1"), "S2");
    EXPECT_EQ(get("System", "MyRegPwd1"), "p2");

    set("SystemOptions", "SecondServerActive", "Y");
    EXPECT_TRUE(run([&](TFrmSystemOptions &d) {
        EXPECT_TRUE(d.ckbSecondServer->isChecked());
        EXPECT_TRUE(d.gbSecondServer->isVisible());
        EXPECT_EQ(d.edtSecondAddress->text(), "old.example");
        EXPECT_EQ(d.edtSecondUserID->text(), "S2");
        EXPECT_EQ(d.edtUser->text(), "svc");
        EXPECT_EQ(d.edtUserPW->text(), "svcpw");
        // The group's place: unchecking hides it and the dialog gets lower, checking shows it again.
        const int tall = d.sizeHint().height();
        d.ckbSecondServer->setChecked(false);
        EXPECT_FALSE(d.gbSecondServer->isVisible());
        EXPECT_LT(d.sizeHint().height(), tall);
        d.ckbSecondServer->setChecked(true);
        EXPECT_TRUE(d.gbSecondServer->isVisible());
        EXPECT_EQ(d.sizeHint().height(), tall);

        // With the second server on, its address is required as well.
        d.edtSecondAddress->setText(" ");
        d.btn_OK->click();
        EXPECT_EQ(presenter.lastText(), "第二服务器地址不能为空！");
        EXPECT_TRUE(d.isVisible());
        d.edtSecondAddress->setText(" second.example ");
        d.edtSecondUserID->setText("S3 ");
        d.edtSecondPassword->setText(" p3");
        d.edtUser->setText("changed");
        d.btn_OK->click();
    }));
    EXPECT_EQ(get("systemOptions", "NetTransAddress1"), "second.example");
    EXPECT_EQ(get("System", "MyRegID1"), "S3");
    EXPECT_EQ(get("System", "MyRegPwd1"), "p3");
    EXPECT_EQ(get("System", "ServiceUser"), "svc");  // shown, never written

    // Cancel writes nothing.
    EXPECT_FALSE(run([](TFrmSystemOptions &d) {
        d.edtAddress->setText("other.example");
        d.btn_Cancel->click();
    }));
    EXPECT_EQ(get("systemOptions", "NetTransAddress"), "main.example");
}

// ---------------------------------------------------------------------------------------------------------------
// Password change

class SetPasswordTest : public ProgramFolderTest
{
protected:
    // U1 holds a hashed password and U2 a plain one, so both stored forms are covered; U1 is the
    // user whose password the dialog changes.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        RegisterSystemWindows();
        addUser("U1", "zs", PasswordHash::Hash("old pw"));
        addUser("U2", "ls", "clear");
        MyApp::SetUserID("U1");
    }
    void TearDown() override
    {
        TfrmSetPassWord::beforeExec = {};
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    void addUser(const QString &id, const QString &code, const QVariant &password)
    {
        ASSERT_TRUE(db().ExecSQL("insert into T_USERINFO (UserID, UserName, UserCode, Password, IsLock) values "
                                 "(?, ?, ?, ?, 0)",
                                 false, {id, code, code, password}));
    }
    // Reads the Password column; <no user> marks a missing row, so it is not confused with a null
    // password.
    QVariant stored(const QString &id)
    {
        QSqlQuery q(db().Database());
        q.prepare("select Password from T_USERINFO where UserID = ?");
        q.addBindValue(id);
        q.exec();
        return q.next() ? q.value(0) : QVariant("<no user>");
    }
    bool run(const std::function<void(TfrmSetPassWord &)> &steps)
    {
        TfrmSetPassWord::beforeExec = [steps](TfrmSetPassWord &d) {
            // As with the options dialog, the steps run once the modal loop is processing events,
            // and a dialog left open is rejected.
            QTimer::singleShot(0, &d, [&d, steps] {
                steps(d);
                if (d.isVisible())
                    d.reject();
            });
        };
        return WindowRegistry::instance().show(WindowKind::SetPassword).value_or(QVariant(false)).toBool();
    }
    static void type(TfrmSetPassWord &d, const QString &old, const QString &fresh, const QString &confirm)
    {
        d.letOlePW->setText(old);
        d.letNewPW->setText(fresh);
        d.letAffiremPW->setText(confirm);
    }
};

TEST_F(SetPasswordTest, OldPasswordIsCheckedExactlyAgainstHashOrClearText)
{
    // The comparison is exact: a trailing space or a prefix fails, for the hash and the plain text
    // alike.
    EXPECT_TRUE(TfrmSetPassWord::CheckOldPassword("U1", "old pw"));
    EXPECT_FALSE(TfrmSetPassWord::CheckOldPassword("U1", "old pw "));
    EXPECT_FALSE(TfrmSetPassWord::CheckOldPassword("U1", "old"));
    EXPECT_TRUE(TfrmSetPassWord::CheckOldPassword("U2", "clear"));
    EXPECT_FALSE(TfrmSetPassWord::CheckOldPassword("U2", "clear "));
    // An unknown user fails both the check and the save.
    EXPECT_FALSE(TfrmSetPassWord::CheckOldPassword("nobody", ""));
    EXPECT_FALSE(TfrmSetPassWord::SavePassword("nobody", "x"));

    // A failing statement counts as wrong or failed and is logged without the password.
    ASSERT_TRUE(db().ExecSQL("alter table T_USERINFO rename to T_USERINFO_GONE", false));
    EXPECT_FALSE(TfrmSetPassWord::CheckOldPassword("U2", "clear"));
    EXPECT_FALSE(TfrmSetPassWord::SavePassword("U2", "secret9"));
    const QVector<LogRecord> log = Mylog::ReadLast(1);
    ASSERT_EQ(log.size(), 2);
    for (const LogRecord &r : log) {
        EXPECT_EQ(r.category, "ExecSQLError");
        EXPECT_FALSE(r.message.contains("clear") || r.message.contains("secret9")) << r.message.toStdString();
    }
}

TEST_F(SetPasswordTest, DialogStaysOnWrongInputAndStoresTheTrimmedNewPasswordAsAHash)
{
    EXPECT_TRUE(run([&](TfrmSetPassWord &d) {
        EXPECT_EQ(d.windowTitle(), "密码修改");
        for (QLineEdit *e : {d.letOlePW, d.letNewPW, d.letAffiremPW})
            EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        // The old password is compared untrimmed, so a trailing space makes it wrong. Focus
        // returns to the old field with its text selected for retyping.
        type(d, "old pw ", " new pw ", " new pw ");
        d.btnOK->click();
        EXPECT_EQ(presenter.lastText(), "用户旧密码错误！");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.letOlePW);
        EXPECT_EQ(d.letOlePW->selectedText(), "old pw ");

        type(d, "old pw", " new pw ", "new pw");  // compared as typed
        d.btnOK->click();
        EXPECT_EQ(presenter.lastText(), "确认密码与新密码不符！");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.letAffiremPW);
        EXPECT_EQ(d.letAffiremPW->selectedText(), "new pw");

        // Confirm now equals the untrimmed new text, so the change goes through; the stored hash
        // verifies against the trimmed new pw.
        d.letAffiremPW->setText(" new pw ");
        d.btnOK->click();
    }));
    EXPECT_EQ(presenter.lastText(), "密码修改成功！");
    const QString hash = stored("U1").toString();
    EXPECT_TRUE(PasswordHash::IsHash(hash));
    EXPECT_EQ(PasswordHash::Verify(hash, "new pw"), PasswordHash::Verdict::Matched);

    // The next start logs in with it.
    TLogin login;
    // Login is checked against the stored hash: the old password stays on the login screen, and
    // the new one logs in as U1.
    EXPECT_EQ(login.Submit(true, "zs", "zs", "old pw"), TLogin::Outcome::Stay);
    EXPECT_EQ(login.Submit(true, "zs", "zs", "new pw"), TLogin::Outcome::LoggedIn);
    EXPECT_EQ(MyApp::UserID(), "U1");
    EXPECT_FALSE(presenter.texts().join('|').contains("new pw"));
}

TEST_F(SetPasswordTest, EmptyPasswordIsNullAndAVanishedUserFails)
{
    MyApp::SetUserID("U2");
    EXPECT_TRUE(run([](TfrmSetPassWord &d) {
        // A new password of spaces trims to empty and is stored as NULL, after which an empty
        // password logs in.
        type(d, "clear", "  ", "  ");
        d.btnOK->click();
    }));
    EXPECT_TRUE(stored("U2").isNull());
    TLogin login;
    EXPECT_EQ(login.Submit(true, "ls", "ls", ""), TLogin::Outcome::LoggedIn);

    // The user goes while the dialog is open: the change fails.
    presenter.clear();
    MyApp::SetUserID("U1");
    // OK passes the old-password check while the row still exists. The row is then deleted, and
    // the only message is the failure, so the save itself happens after the steps finish.
    EXPECT_FALSE(run([this](TfrmSetPassWord &d) {
        type(d, "old pw", "x", "x");
        d.btnOK->click();
        db().ExecSQL("delete from T_USERINFO where UserID = 'U1'", false);
    }));
    EXPECT_EQ(presenter.texts(), QStringList{"密码修改失败！"});

    // Cancel changes nothing.
    MyApp::SetUserID("U2");
    const QVariant before = stored("U2");
    // Cancel returns false and leaves the stored value untouched, even though new and confirm
    // match.
    EXPECT_FALSE(run([](TfrmSetPassWord &d) {
        type(d, "", "y", "y");
        d.btnCancel->click();
    }));
    EXPECT_EQ(stored("U2"), before);
}
