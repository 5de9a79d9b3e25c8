// The qualitative/quantitative entry window offscreen: saving with items, the record verdict, the chromatogram's
// store, keep, replace, clear and size limit, a save the database refuses, handed-over results and the registry.
#include "tests/foodcheck/EntryFixture.h"
#include "tests/support/MetafileSamples.h"

#include "foodcheck/forms/CheckGCResult.h"
#include "foodcheck/forms/FoodCheckWindows.h"
#include "foundation/shell/WindowRegistry.h"
#include "platform/MetaFile.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Types into the editor of the named row the way an operator would; index picks among editors
// sharing the row name.
void type(TfrmGCCheck &form, const char *row, const QString &text, int index = 0)
{
    typeInto(form.editor(QLatin1String(row), index), text);
}

// Returns what the operator sees in the row's editor, which is what the form tests compare
// against.
QString shown(TfrmGCCheck &form, const char *row, int index = 0)
{
    return form.editor(QLatin1String(row), index)->displayText();
}

// Sets an item cell through the grid's model, as an edit would. A refused value is recorded as a
// failure naming the column.
void setItem(TfrmGCCheck &form, int row, const char *column, const QString &value)
{
    TGCCheckItemModel &model = form.itemModel();
    EXPECT_TRUE(model.setData(model.index(row, TGCCheckItemModel::column(QLatin1String(column))), value)) << column;
}

// Everything the record checks ask for.
void fillRecord(TfrmGCCheck &form)
{
    type(form, "cxDBVerticalGrid1GreatKind", QStringLiteral("饮料"));
    type(form, "cxDBVerticalGrid2LittleKind", QStringLiteral("果汁"));
    type(form, "cxDBVerticalGrid1SampleName", QStringLiteral("橙汁"));
    type(form, "cxDBVerticalGrid1Company", QStringLiteral("新到公司"));
    type(form, "cxDBVerticalGrid1SampleAdress", QStringLiteral("一号市场"));
    type(form, "cxDBVerticalGrid2HabitatName", QStringLiteral("本地"));
}

void addItem(TfrmGCCheck &form, const QString &project)
{
    // btnAdd appends an item and makes it the entry's current item, so the project is set on the
    // new row.
    form.btnAdd->click();
    setItem(form, form.entry().currentItem, "CheckProject", project);
}

// A valid enhanced metafile padded to exactly `size` bytes.
QByteArray pictureOfSize(int size)
{
    // The zero bytes only change the length, so the limit tests can land on exact byte counts;
    // size must not be smaller than the sample itself.
    QByteArray bytes = MetafileSamples::EnhancedRectangle();
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

}  // namespace

class GCCheckFormTest : public FoodCheckEntryTest
{
protected:
    void SetUp() override
    {
        FoodCheckEntryTest::SetUp();
        // Metafiles are rendered through a decoder program named by a build-time macro. TearDown
        // resets it, so other tests run without one.
        Metafile::SetDecoderProgram(QStringLiteral(QUILLFIELD_METAFILE_DECODER));
    }
    void TearDown() override
    {
        // Every global the tests touch is reset before the base fixture tears down: the pre-exec
        // hook, the window registry and the decoder.
        TfrmGCCheck::beforeExec = {};
        WindowRegistry::instance().clear();
        Metafile::SetDecoderProgram({});
        FoodCheckEntryTest::TearDown();
    }

    // Runs `steps` once the dialog's modal loop has started; the test fails when they never run.
    void whenShown(std::function<void(TfrmGCCheck &)> steps,
                   const std::source_location &where = std::source_location::current())
    {
        // The caller's source location is kept, so steps that never run are reported at the line
        // that queued them.
        shownScripts.whenShown(std::move(steps), where);
    }
    // Opens the stored record, runs the steps and closes the window; whether it was saved.
    bool edit(const QString &key, std::function<void(TfrmGCCheck &)> steps,
              const std::source_location &where = std::source_location::current())
    {
        whenShown(std::move(steps), where);
        // true opens the stored record given by key for editing. The result tells whether the
        // window ended in a save.
        return TfrmGCCheck::ShowGCCheckForm(nullptr, true, key);
    }
    // Both helpers read the single T_FoodCheck row, since each test stores at most one record.
    QString onlyKey() { return scalar(QStringLiteral("select FoodCheckID from T_FoodCheck")); }
    // ifnull turns a missing picture key into an empty text, so no picture compares equal to an
    // empty QString.
    QString checkPic() { return scalar(QStringLiteral("select ifnull(CheckPic, '') from T_FoodCheck")); }
    QByteArray storedPicture(const QString &key)
    {
        QSqlQuery q(db().adoConn());
        q.prepare(QStringLiteral("select ImagePic from T_Images where ImageID = ?"));
        q.addBindValue(key);
        // A missing row or a failed query gives an empty array, which never equals a stored
        // picture.
        return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
    }
};

// A new record opens with its defaults and the recheck row hidden. The first record check brings
// the info page forward, and the missing items then bring the items page forward while the window
// stays open. A failed item turns the record to fail, and a pass typed back onto the record is
// overruled at save.
TEST_F(GCCheckFormTest, ItemsAreNeededAndAFailedItemFailsTheRecord)
{
    bool ran = false;
    whenShown([&](TfrmGCCheck &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("定性定量检测"));
        EXPECT_EQ(shown(form, "cxDBVerticalGrid1BillNo"), QStringLiteral("DXDL26030001"));
        EXPECT_EQ(shown(form, "cxDBVerticalGrid1CheckDate"), QStringLiteral("2026-03-05"));
        EXPECT_EQ(shown(form, "cxDBVerticalGrid2CheckTime"), QStringLiteral("09:08:07"));
        EXPECT_EQ(shown(form, "cxDBVerticalGrid1FarmID"), QStringLiteral("3301000042"));
        EXPECT_EQ(shown(form, "cxDBVerticalGrid2CheckVerdict"), QStringLiteral("合格"));
        EXPECT_FALSE(form.row(QStringLiteral("cxDBVerticalGrid2RecheckNo"))->isVisible());
        // The first record check brings its page forward.
        form.cxPageControl1->setCurrentWidget(form.tsCheckPic);
        form.btnSave->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("请先选择大类！"));
        EXPECT_EQ(form.cxPageControl1->currentWidget(), form.tsCheckInfo);
        fillRecord(form);
        presenter.clear();
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("请填写检测明细项目！")});
        EXPECT_EQ(form.cxPageControl1->currentWidget(), form.tsCheckItems);
        EXPECT_TRUE(form.isVisible());
        addItem(form, QStringLiteral("铅"));
        setItem(form, 0, "VerdictID", QStringLiteral("2"));
        EXPECT_EQ(shown(form, "cxDBVerticalGrid2CheckVerdict"), QStringLiteral("不合格"));
        addItem(form, QStringLiteral("镉"));
        // The operator sets the record back to pass; the failed item decides.
        type(form, "cxDBVerticalGrid1VerdictID", QStringLiteral("合格"));
        type(form, "cxDBVerticalGrid2CheckVerdict", QStringLiteral("合格"));
        presenter.clear();
        form.btnSave->click();
        ran = true;
    });
    // false opens a new record; the result is true because the last click saved it.
    EXPECT_TRUE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
    EXPECT_TRUE(ran);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功！")});
    // The saved record keeps the failed verdict, joins its projects with a full-width comma and
    // has no picture key.
    EXPECT_EQ(scalar(QStringLiteral("select BillNo || '|' || CheckType || '|' || VerdictID || '|' || CheckVerdict || "
                                    "'|' || CheckProject || '|' || SampleType || '|' || ifnull(CheckPic, '-') from "
                                    "T_FoodCheck")),
              QStringLiteral("DXDL26030001|2|2|不合格|铅，镉|0|-"));
    // Items are stored in the order they were added; with no result typed, each keeps the default
    // 未检出.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProject || VerdictID || ResultValue) from (select * "
                                    "from T_FoodCheckItem order by OrderNo)")),
              QStringLiteral("铅2未检出,镉1未检出"));
    // The typed company joined its dictionary.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_INSPECTEDCOMPANY where CompanyName = '新到公司'")),
              QStringLiteral("1"));
}

// A remark typed into the item grid stops at its column's width: the error is shown and the cell keeps its value,
// so the save that follows goes through.
TEST_F(GCCheckFormTest, EachMissingValueIsAskedForByTheLabelOfTheRowItFocuses)
{
    // What the walk types into the rows it is sent to (others take a plain text).
    const QMap<QString, QString> values{{QStringLiteral("cxDBVerticalGrid1GreatKind"), QStringLiteral("饮料")},
                                        {QStringLiteral("cxDBVerticalGrid2LittleKind"), QStringLiteral("果汁")},
                                        {QStringLiteral("cxDBVerticalGrid1CheckDate"), QStringLiteral("2026-03-05")}};
    // Collects the label of the row each refusal focuses, in order. When no row is found for a
    // message, the steps end early and the list comes up short.
    QStringList named;
    whenShown([&](TfrmGCCheck &form) {
        // Blanking the three defaulted rows makes the sample number, date and verdict checks fire
        // too.
        for (const char *row : {"cxDBVerticalGrid1BillNo", "cxDBVerticalGrid1CheckDate", "cxDBVerticalGrid2CheckVerdict"})
            type(form, row, QString());
        // Twelve is a bound above the nine record checks; the walk normally ends at the
        // missing-items message.
        for (int step = 0; step < 12; ++step) {
            presenter.clear();
            form.btnSave->click();
            const QString message = presenter.lastText();
            if (message == QStringLiteral("请填写检测明细项目！"))
                break;
            TcxCustomRow *row = rowNamedBy(form, message, named);
            if (!row)
                return;
            typeInto(row->editor(), values.value(row->objectName(), QStringLiteral("一号")));
        }
        // Once the record checks pass, one item lets the last save succeed, so the window returns
        // true.
        addItem(form, QStringLiteral("铅"));
        form.btnSave->click();
    });
    EXPECT_TRUE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
    // The labels come in the same order as the record checks PostRecord walks in the entry tests.
    EXPECT_EQ(named, QStringList({"样品编号", "大类", "小类", "样品名称", "检测日期", "被检单位", "抽样地点", "产地",
                                  "检测结论"}));
}

// A 51-character remark typed into the grid is refused when the cell is left, with the limit
// message, and the cell stays empty instead of being cut to 50. Exactly 50 characters are kept and
// saved.
TEST_F(GCCheckFormTest, ItemRemarkStopsInTheGridAtItsColumnWidth)
{
    const QString widest(50, QLatin1Char('r'));
    whenShown([&](TfrmGCCheck &form) {
        fillRecord(form);
        addItem(form, QStringLiteral("铅"));
        form.cxPageControl1->setCurrentWidget(form.tsCheckItems);
        const QModelIndex remark = form.itemModel().index(0, TGCCheckItemModel::column(QStringLiteral("Remark")));
        const auto typeRemark = [&](const QString &text) {
            form.cxGrid1->setCurrentIndex(remark);  // every trigger edits: the cell's editor opens
            // The open editor is the cell's index widget; a failed ASSERT here only returns from
            // this lambda.
            auto *line = qobject_cast<QLineEdit *>(form.cxGrid1->indexWidget(remark));
            ASSERT_NE(line, nullptr);
            line->setText(text);
            // Leaving the cell commits what was typed.
            form.cxGrid1->setCurrentIndex(remark.siblingAtColumn(TGCCheckItemModel::column(QStringLiteral("Unit"))));
        };
        presenter.clear();
        typeRemark(widest + QLatin1Char('r'));
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("备注最多只能容纳50个字符！")});
        // The refused text never reached the model, so the cell is still empty.
        EXPECT_EQ(remark.data().toString(), QString());
        typeRemark(widest);
        EXPECT_EQ(remark.data().toString(), widest);
        presenter.clear();
        form.btnSave->click();
    });
    EXPECT_TRUE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功！")});
    EXPECT_EQ(scalar(QStringLiteral("select Remark from T_FoodCheckItem")), widest);
}

// One record is taken through picture states: loaded and saved, saved again untouched, cleared
// then cancelled, replaced, and loaded at and just under the size limit. T_Images holds the stored
// picture, and the record's CheckPic holds its key.
TEST_F(GCCheckFormTest, PictureIsStoredKeptReplacedAndLimited)
{
    const QByteArray first = MetafileSamples::EnhancedRectangle();
    const QByteArray second = MetafileSamples::WindowsRectangle(true);
    writeFile(QStringLiteral("first.emf"), first);
    writeFile(QStringLiteral("second.wmf"), second);
    // Both files are the same picture padded with zeros and differ by one byte.
    writeFile(QStringLiteral("limit.emf"), pictureOfSize(102400));
    writeFile(QStringLiteral("under.emf"), pictureOfSize(102399));

    // The path is queued as the file choice the next load receives, so btnLoadPic needs no dialog.
    presenter.answerFile(path(QStringLiteral("first.emf")));
    whenShown([&](TfrmGCCheck &form) {
        fillRecord(form);
        addItem(form, QStringLiteral("铅"));
        form.btnLoadPic->click();
        // More than 10000 dark pixels shows the rectangle was drawn, not just a blank image.
        EXPECT_GT(MetafileSamples::DarkPixels(form.pictureImage()), 10000);
        form.btnSave->click();
    });
    ASSERT_TRUE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
    const QString key = onlyKey();
    const QString firstKey = checkPic();
    ASSERT_FALSE(firstKey.isEmpty());
    EXPECT_EQ(storedPicture(firstKey), first);

    // Saved again untouched: the same key, the picture shown from TMP/.
    EXPECT_TRUE(edit(key, [&](TfrmGCCheck &form) {
        EXPECT_GT(MetafileSamples::DarkPixels(form.pictureImage()), 10000);
        // On opening, the stored picture is written to TMP/ under its key with a .wmf name, even
        // though this one is an enhanced metafile.
        EXPECT_EQ(readFile(QStringLiteral("TMP/") + firstKey + QStringLiteral(".wmf")), first);
        // The station's user alone reads it.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        EXPECT_FALSE(QFile::permissions(path(QStringLiteral("TMP/") + firstKey + QStringLiteral(".wmf"))) & others);
        form.btnSave->click();
    }));
    // Saving without touching the picture keeps its key and adds no second image row.
    EXPECT_EQ(checkPic(), firstKey);
    EXPECT_EQ(count(QStringLiteral("T_Images")), 1);

    // Cleared and left without saving: the stored picture stays.
    presenter.answer(true);
    EXPECT_FALSE(edit(key, [&](TfrmGCCheck &form) {
        form.btnClearPic->click();
        EXPECT_EQ(MetafileSamples::DarkPixels(form.pictureImage()), 0);
        form.btnCancel->click();
    }));
    EXPECT_EQ(checkPic(), firstKey);
    EXPECT_EQ(storedPicture(firstKey), first);

    // Cleared, another loaded and saved: a new key, the old row gone.
    presenter.answerFile(path(QStringLiteral("second.wmf")));
    EXPECT_TRUE(edit(key, [&](TfrmGCCheck &form) {
        form.btnClearPic->click();
        form.btnLoadPic->click();
        EXPECT_GT(MetafileSamples::DarkPixels(form.pictureImage()), 10000);
        form.btnSave->click();
    }));
    // Replacing the picture gives a new key and removes the old row, so T_Images still holds one.
    const QString secondKey = checkPic();
    EXPECT_NE(secondKey, firstKey);
    EXPECT_EQ(storedPicture(secondKey), second);
    EXPECT_EQ(count(QStringLiteral("T_Images")), 1);

    // 102400 bytes are too many: the record is saved without a picture. 102399 are stored.
    presenter.clear();
    presenter.answerFile(path(QStringLiteral("limit.emf")));
    EXPECT_TRUE(edit(key, [&](TfrmGCCheck &form) {
        form.btnLoadPic->click();
        form.btnSave->click();
    }));
    // The oversized picture is warned about, the record still saves, and the earlier picture's row
    // and key are both removed.
    EXPECT_EQ(presenter.texts(),
              QStringList({QStringLiteral("图谱尺寸超过100KB，图谱将不会保存！"), QStringLiteral("数据保存成功！")}));
    EXPECT_EQ(checkPic(), QString());
    EXPECT_EQ(count(QStringLiteral("T_Images")), 0);
    presenter.answerFile(path(QStringLiteral("under.emf")));
    EXPECT_TRUE(edit(key, [&](TfrmGCCheck &form) {
        form.btnLoadPic->click();
        form.btnSave->click();
    }));
    // Loaded without clearing first, the under-limit file is stored byte for byte, padding
    // included.
    EXPECT_EQ(storedPicture(checkPic()), pictureOfSize(102399));
}

// A file that is no metafile is rejected at load and nothing is kept. A too-long item project is
// refused before saving. A save the database aborts stores no picture and leaves no key. Once the
// trigger is dropped, the same window saves the record and the picture together.
TEST_F(GCCheckFormTest, RefusedAndFailedSavesLeaveThePictureToTheNextSave)
{
    const QByteArray picture = MetafileSamples::WindowsRectangle(false);
    writeFile(QStringLiteral("trace.wmf"), picture);
    writeFile(QStringLiteral("note.txt"), "no picture");
    // The database refuses every new record until the trigger is dropped.
    exec(QStringLiteral("create trigger refuse_gc before insert on T_FoodCheck begin select raise(abort, 'refused'); "
                        "end"));
    // The two queued paths are taken in turn by the two loads below.
    presenter.answerFile(path(QStringLiteral("note.txt")));
    presenter.answerFile(path(QStringLiteral("trace.wmf")));
    whenShown([&](TfrmGCCheck &form) {
        fillRecord(form);
        // A file that is no metafile is not taken.
        form.btnLoadPic->click();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("所选文件不是图元文件，不能载入！"));
        EXPECT_TRUE(form.entry().PictureFile.isEmpty());
        form.btnLoadPic->click();
        // A 51-character project is over its limit and is caught when saving, not when typed.
        addItem(form, QString(51, QLatin1Char('x')));
        presenter.clear();
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("检测项目不能超过50个字符！")});
        setItem(form, 0, "CheckProject", QStringLiteral("铅"));
        presenter.clear();
        form.btnSave->click();
        EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存失败！")});
        // The picture is not written ahead of the record: the failed save leaves no image row and
        // no key, so the next save still stores it.
        EXPECT_EQ(count(QStringLiteral("T_Images")), 0);
        EXPECT_TRUE(form.entry().PictureKey.isEmpty());
        exec(QStringLiteral("drop trigger refuse_gc"));
        // The retry needs no new load; the picture chosen before the failed save is stored with
        // the record.
        form.btnSave->click();
    });
    EXPECT_TRUE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
    EXPECT_EQ(count(QStringLiteral("T_Images")), 1);
    EXPECT_EQ(storedPicture(checkPic()), picture);
}

// A picture past the helper's bounds (a small file whose SVG would be ten times larger) shows nothing; the entry
// goes on, and the next picture is shown and stored.
TEST_F(GCCheckFormTest, APicturePastTheBoundsShowsNothingAndTheEntryGoesOn)
{
    const QByteArray picture = MetafileSamples::EnhancedRectangle();
    writeFile(QStringLiteral("swelling.emf"), MetafileSamples::EnhancedLines(20000));
    writeFile(QStringLiteral("trace.emf"), picture);
    presenter.answerFile(path(QStringLiteral("swelling.emf")));
    presenter.answerFile(path(QStringLiteral("trace.emf")));
    whenShown([&](TfrmGCCheck &form) {
        fillRecord(form);
        addItem(form, QStringLiteral("铅"));
        form.btnLoadPic->click();
        // The picture past the bounds raises no message and leaves a blank 640 by 400 image.
        EXPECT_TRUE(presenter.texts().isEmpty());
        EXPECT_EQ(form.pictureImage().size(), QSize(640, 400));
        EXPECT_EQ(MetafileSamples::DarkPixels(form.pictureImage()), 0);
        // The second queued file loads normally, so the earlier failure left nothing behind.
        form.btnLoadPic->click();
        EXPECT_GT(MetafileSamples::DarkPixels(form.pictureImage()), 10000);
        form.btnSave->click();
    });
    EXPECT_TRUE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
    EXPECT_EQ(storedPicture(checkPic()), picture);
}

// The handed-over picture shows at once, with load and clear disabled. The handed-over results
// become items only when the items page is first shown, and they are added once however often the
// page is shown again.
TEST_F(GCCheckFormTest, HandedOverResultsAndPicture)
{
    const QByteArray picture = MetafileSamples::EnhancedRectangle();
    writeFile(QStringLiteral("TMP/handed.wmf"), picture);
    whenShown([&](TfrmGCCheck &form) {
        EXPECT_FALSE(form.btnLoadPic->isEnabled());
        EXPECT_FALSE(form.btnClearPic->isEnabled());
        EXPECT_GT(MetafileSamples::DarkPixels(form.pictureImage()), 10000);
        EXPECT_EQ(form.itemModel().rowCount(), 0);
        form.cxPageControl1->setCurrentWidget(form.tsCheckItems);
        EXPECT_EQ(form.itemModel().rowCount(), 2);
        form.cxPageControl1->setCurrentWidget(form.tsCheckInfo);
        form.cxPageControl1->setCurrentWidget(form.tsCheckItems);
        EXPECT_EQ(form.itemModel().rowCount(), 2);
        fillRecord(form);
        form.btnSave->click();
    });
    // Values are stored as the texts handed over, 0 included, and each item takes verdict 1.
    EXPECT_TRUE(TfrmGCCheck::ShowGCCheckFormWithResults(nullptr, {{"铅", "0.5"}, {"镉", "0"}},
                                                        path(QStringLiteral("TMP/handed.wmf"))));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(CheckProject || '=' || ResultValue || '/' || VerdictID) "
                                    "from (select * from T_FoodCheckItem order by OrderNo)")),
              QStringLiteral("铅=0.5/1,镉=0/1"));
    EXPECT_EQ(storedPicture(checkPic()), picture);
}

// A key with no readable record shows one message and opens no window. Opened through the
// registry, the window counts as open for its kind, and a second one is refused meanwhile. Cancel
// ends it with false, closes the kind and stores nothing.
TEST_F(GCCheckFormTest, UnreadableRecordOpensNothingAndTheRegistryOpensTheWindow)
{
    EXPECT_FALSE(TfrmGCCheck::ShowGCCheckForm(nullptr, true, QStringLiteral("{no-such-record}")));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("要修改的检测记录已不存在或无法读取，不能修改！")});

    RegisterFoodCheckWindows();
    bool opened = false;
    whenShown([&](TfrmGCCheck &form) {
        opened = true;
        EXPECT_TRUE(WindowRegistry::instance().isOpen(WindowKind::GCCheck));
        // A second window of the kind does not open while this one is.
        EXPECT_FALSE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
        form.btnCancel->click();
    });
    // The registry hands back the window's result as a QVariant; the cancel makes it false.
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::GCCheck), QVariant(false));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(WindowRegistry::instance().isOpen(WindowKind::GCCheck));
    EXPECT_EQ(count(QStringLiteral("T_FoodCheck")), 0);
}

// An arrow key at an editor's edge moves focus to the editor at the same position in the
// neighbouring grid; inside a text it only moves the cursor.
TEST_F(GCCheckFormTest, ArrowKeysMoveBetweenTheGrids)
{
    whenShown([&](TfrmGCCheck &form) {
        auto widget = [&](const char *row) { return form.editor(QLatin1String(row))->widget(); };
        // The key goes where the focus is: a button editor's text.
        auto press = [&](const char *row, Qt::Key key) {
            widget(row)->setFocus();
            QWidget *from = form.focusWidget();
            // The cursor is put at the edge the key points past (start for Left, end otherwise),
            // so the key leaves the text instead of moving within it.
            if (auto *line = qobject_cast<QLineEdit *>(from))
                line->setCursorPosition(key == Qt::Key_Left ? 0 : int(line->text().size()));
            QTest::keyClick(from, key);
            return form.focusWidget();
        };
        auto in = [&](QWidget *focus, const char *row) {
            // A row counts as reached when focus is on its editor widget or on any widget inside
            // it.
            return focus && (focus == widget(row) || widget(row)->isAncestorOf(focus));
        };
        // Same row position: the sample number beside the report number, the sample name beside the origin.
        EXPECT_TRUE(in(press("cxDBVerticalGrid1BillNo", Qt::Key_Right), "cxDBVerticalGrid2ReportNo"));
        EXPECT_TRUE(in(press("cxDBVerticalGrid2HabitatName", Qt::Key_Left), "cxDBVerticalGrid1SampleName"));
        // Down from both Model and Lable reaches the same remark row of the third grid.
        EXPECT_TRUE(in(press("cxDBVerticalGrid1Model", Qt::Key_Down), "cxDBVerticalGrid3Remark"));
        EXPECT_TRUE(in(press("cxDBVerticalGrid2Lable", Qt::Key_Down), "cxDBVerticalGrid3Remark"));
        // Inside a text the arrow moves the cursor.
        auto *line = qobject_cast<QLineEdit *>(widget("cxDBVerticalGrid1BillNo"));
        line->setFocus();
        // With the cursor mid-text, Right moves the cursor and focus stays in the same line edit.
        line->setCursorPosition(2);
        QTest::keyClick(line, Qt::Key_Right);
        EXPECT_EQ(form.focusWidget(), line);
        form.btnCancel->click();
    });
    // The steps end with cancel, so the window returns false.
    EXPECT_FALSE(TfrmGCCheck::ShowGCCheckForm(nullptr, false, {}));
}
