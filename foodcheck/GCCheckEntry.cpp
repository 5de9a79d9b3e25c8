/*
 * Holds the rules and in-memory editing of one qualitative/quantitative check record: its sample
 * number, item rows, kind lists and picture. Opening or starting a record fills its fields and
 * lists. Item edits and handed-over results change the items. The picture moves between a file in
 * TMP/ and a T_Images row named by PictureKey. Save runs the record and item checks and lifts a
 * failed item's verdict onto the record. It then calls writeAll, which deletes a cleared picture,
 * stores a new one under a nested savepoint and saves the record, all under one outer savepoint
 * committed last.
 */
#include "foodcheck/GCCheckEntry.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/EntryValues.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/dictionaries/DictionaryEntries.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PrivateFile.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"
#include "foundation/text/StrDeal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Column names, named apart from the other entries' (the units of a library are compiled together).
const QString ColVerdictID = QStringLiteral("VerdictID");
const QString ColCheckVerdict = QStringLiteral("CheckVerdict");
const QString ColCheckProject = QStringLiteral("CheckProject");
const QString ColResultValue = QStringLiteral("ResultValue");
const QString ColRemark = QStringLiteral("Remark");
const QString ColCheckPic = QStringLiteral("CheckPic");

QString failedText()
{
    return QStringLiteral("不合格");
}

// The same folder under the program path serves both loaded and chosen pictures.
QString pictureFolder()
{
    return MyApp::AppPath() + QStringLiteral("TMP/");
}

// The file name of a stored picture: its key when that is a plain name (a braced GUID), else a new one, so that a
// key from an imported record never names a path outside TMP/.
QString pictureFileName(const QString &key)
{
    // Accepts letters, digits, braces, underscore and hyphen, up to 64 characters. A key with a
    // dot, slash or any other character gets a fresh GUID as its file name.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9{}_-]{1,64}$"));
    return (plain.match(key).hasMatch() ? key : MyApp::NewGuidString()) + QStringLiteral(".wmf");
}

// Binds params by position on the public connection. On a failed prepare or exec it puts the
// driver's text in error and returns false; on success error is left as it was.
bool run(const QString &sql, const QVariantList &params, QString &error)
{
    QSqlQuery q(dmPublic->Database());
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < params.size(); ++i)
        q.bindValue(i, params[i]);
    ok = ok && q.exec();
    if (!ok)
        error = q.lastError().text();
    return ok;
}

}  // namespace

namespace GCCheckRules {

// The 8-character prefix is "DXDL" plus yyMM, so the serial is read from character 9 on. The LIKE
// pattern takes exactly four characters after the escaped prefix, and the glob drops serials
// holding a non-digit. Example: a highest serial of 0007 gives the prefix plus 0008. No match
// gives NULL, toLongLong fails and the serial is 0001.
QString NextBillNo(const QDate &today)
{
    const QString prefix = QStringLiteral("DXDL") + today.toString(QStringLiteral("yyMM"));
    const QString highest = dmPublic->Scalar(
        QStringLiteral("select max(cast(substr(BillNo, 9) as integer)) from T_FoodCheck where BillNo like ? "
                       "escape '\\' and substr(BillNo, 9) not glob '*[^0-9]*'"),
        {StrDeal::EscapeLike(prefix) + QStringLiteral("____")});
    bool ok = false;
    const qlonglong n = highest.toLongLong(&ok);
    return prefix + QStringLiteral("%1").arg(ok ? n + 1 : 1, 4, 10, QLatin1Char('0'));
}

int ItemRemarkWidth()
{
    return FoodCheck::TextWidth(FoodCheck::ItemColumns(), QStringLiteral("Remark"));
}

// n projects of one character need n + (n-1)*s characters, where s is the separator's size. So n =
// (width + s) / (1 + s). With a width of 250 and a one-character separator this is 251 / 2 = 125.
int MaxItems()
{
    const int separator = int(FoodCheck::ProjectSeparator().size());
    return (FoodCheck::TextWidth(FoodCheck::RecordColumns(), ColCheckProject) + separator) / (1 + separator);
}

}  // namespace GCCheckRules

// ---- record

void TGCCheckEntry::Show()
{
    ReadChoiceLists();
}

bool TGCCheckEntry::OpenRecord()
{
    if (!ReadStoredRecord())
        return false;
    // The first item becomes current, or -1 when the record has none.
    currentItem = items.isEmpty() ? -1 : 0;
    FillLists();
    LoadPicture();
    return true;
}

void TGCCheckEntry::NewRecord()
{
    const QDateTime now = Clock::now();
    // One clock reading feeds both check dates and the bill number, so they agree.
    StartNewRecord(now.date());
    setText(QStringLiteral("CheckDate"), DateText::Format(now));
    setText(QStringLiteral("StartCheckDate"), DateText::Format(now));
    setText(QStringLiteral("SampleType"), QStringLiteral("0"));
    setText(QStringLiteral("BillNo"), GCCheckRules::NextBillNo(now.date()));
    FillLists();
    setText(ColVerdictID, QString::number(FoodCheck::VerdictPass));
}

void TGCCheckEntry::FinishNewRecord()
{
    // A remembered verdict text does not carry over to the next sample.
    setText(QStringLiteral("CheckType"), QString::number(FoodCheck::GCType));
    setText(ColCheckVerdict, QStringLiteral("合格"));
    setText(QStringLiteral("SampleType"), QStringLiteral("0"));
    FillLists();
}

void TGCCheckEntry::GreatKindChanged(const QString &greatKind)
{
    setText(QStringLiteral("GreatKind"), greatKind);
    FillLists();
}

void TGCCheckEntry::FillLists()
{
    const QString greatKind = text(QStringLiteral("GreatKind"));
    units = EntryLists::UseUnits(EntryLists::UnitTypeOf(greatKinds, greatKind));
    // Units follow the unit type of the chosen great kind, and little kinds are those listed under
    // it.
    littleKinds = EntryLists::LittleKinds(greatKinds, greatKind);
}

bool TGCCheckEntry::PostRecord()
{
    clearRefusal();
    // Checked in this order; only the first blank field is reported and refused.
    static const Required required[] = {
        {"BillNo", "请先填写样品编号！"},        {"GreatKind", "请先选择大类！"},
        {"LittleKind", "请先选择小类！"},         {"SampleName", "请先填写样品名称！"},
        {"CheckDate", "请先填写检测日期！"},      {"Company", "请先填写被检单位！"},
        {"SampleAdress", "请先填写抽样地点！"},   {"HabitatName", "请先填写产地！"},
        {"CheckVerdict", "请填写检测结论！"}};
    return !firstBlank(record, required);
}

// ---- items

void TGCCheckEntry::SetItemText(int row, const QString &column, const QString &value)
{
    // Rows outside the item list are ignored silently.
    if (row < 0 || row >= items.size())
        return;
    currentItem = row;
    // A remark that is too long is rejected before it is stored, so the item keeps its previous
    // remark.
    if (column == ColRemark && value.size() > GCCheckRules::ItemRemarkWidth()) {
        MyApp::ShowError(QStringLiteral("备注最多只能容纳%1个字符！").arg(GCCheckRules::ItemRemarkWidth()));
        return;
    }
    items[row].insert(column, value);
    // Choosing the fail verdict for an item turns the record to fail at once. Choosing pass again
    // does not turn it back.
    if (column == ColVerdictID && value.trimmed() == QString::number(FoodCheck::VerdictFail)) {
        setText(ColVerdictID, QString::number(FoodCheck::VerdictFail));
        setText(ColCheckVerdict, failedText());
    }
}

bool TGCCheckEntry::PostItem(int row)
{
    if (row < 0 || row >= items.size())
        return false;
    currentItem = row;
    static const Required required[] = {{"VerdictID", "请先填写单项检测结论！"},
                                        {"CheckProject", "请先填写检测项目！"},
                                        {"ResultValue", "请先填写实测值！"}};
    clearRefusal();
    return !firstBlank(items[row], required, row);
}

bool TGCCheckEntry::TakeResults()
{
    // Results is emptied after use, so a second call finds it empty and returns false even while
    // ResultsPending stays set.
    if (!ResultsPending || Results.isEmpty())
        return false;
    for (const GCHandedResult &result : std::as_const(Results)) {
        Values item = EntryValues::NewItem(RecordID);
        item.insert(ColCheckProject, result.name);
        item.insert(ColResultValue, result.value);
        item.insert(ColVerdictID, QString::number(FoodCheck::VerdictPass));
        items << item;
    }
    Results.clear();
    // New items are appended after the existing ones, and the last of them becomes current.
    currentItem = int(items.size()) - 1;
    return true;
}

// ---- picture

void TGCCheckEntry::LoadPicture()
{
    // PictureKey is taken from the record before any file is written. A record whose picture
    // cannot be loaded keeps its key, so the next save does not lose the stored row.
    PictureKey = text(ColCheckPic).trimmed();
    PictureFile.clear();
    if (PictureKey.isEmpty())
        return;
    QSqlQuery q;
    if (!dmPublic->OpenQuery(q, QStringLiteral("select ImagePic from T_Images where ImageID = ?"), true, {PictureKey}))
        return;
    QList<QByteArray> rows;
    // At most two rows are read. A key with no row, or one matching more than one row, leaves no
    // file.
    while (q.next() && rows.size() < 2)
        rows << q.value(0).toByteArray();
    if (rows.size() != 1)
        return;
    const QString file = pictureFolder() + pictureFileName(PictureKey);
    QString error;
    if (!QDir().mkpath(pictureFolder()) || !PrivateFile::Write(file, rows[0], &error)) {
        // The window opens without the picture; the record keeps it.
        Mylog::WriteQuietly(file + QLatin1Char(' ') + error, QStringLiteral("LoadGCPictureError"));
        return;
    }
    PictureFile = file;
}

void TGCCheckEntry::ClearPicture()
{
    PictureFile.clear();
    if (PictureKey.isEmpty())
        return;
    // Only a stored picture is scheduled for deletion; a picture that was never stored is simply
    // forgotten. A second clear finds PictureKey empty and keeps the first scheduled key.
    deleteOnSave_ = PictureKey;
    PictureKey.clear();
    setText(ColCheckPic, QString());
}

void TGCCheckEntry::SetPictureFile(const QString &file)
{
    PictureFile = file;
}

void TGCCheckEntry::MarkUnchanged()
{
    TEntryMemory::MarkUnchanged();
    // The picture file at this moment is the baseline that Changed compares against.
    markedPicture_ = PictureFile;
}

bool TGCCheckEntry::Changed() const
{
    return TEntryMemory::Changed() || PictureFile != markedPicture_;
}

// ---- save

bool TGCCheckEntry::writeAll(FoodCheckRecord &work, bool storePicture, QString &error)
{
    // Every early return below skips the commit of this outer savepoint.
    Savepoint whole(dmPublic->Database(), QStringLiteral("gccheck"));
    if (!whole.isActive()) {
        error = whole.errorText();
        return false;
    }
    // The cleared picture's row is deleted first, inside the outer savepoint.
    if (!deleteOnSave_.isEmpty() &&
        !run(QStringLiteral("delete from T_Images where ImageID = ?"), {deleteOnSave_}, error))
        return false;
    if (storePicture) {
        QFile file(PictureFile);
        QString why;
        const QString key = MyApp::NewGuidString();
        // The picture has its own nested savepoint, so a failed picture insert is rolled back
        // alone and the record is still saved.
        Savepoint picture(dmPublic->Database(), QStringLiteral("gcpicture"));
        if (!file.open(QIODevice::ReadOnly))
            why = file.errorString();
        else if (!picture.isActive())
            why = picture.errorText();
        else if (!run(QStringLiteral("insert into T_Images (ImageID, ImagePic) values (?, ?)"), {key, file.readAll()},
                      why) ||
                 !picture.commit())
            why = why.isEmpty() ? picture.errorText() : why;
        if (why.isEmpty()) {
            // The new key replaces PictureKey only once the picture's savepoint has committed.
            PictureKey = key;
        } else {
            // The record is saved without the picture.
            picture.rollback();
            MyApp::ShowInfo(QStringLiteral("保存检测图谱失败，原因参见日志！"));
            Mylog::WriteQuietly(why, QStringLiteral("保存检测图谱"));
        }
    }
    // CheckPic takes whatever PictureKey now holds: the new key, the kept stored key, or empty
    // after a clear or a failed store.
    work.record.set(ColCheckPic, PictureKey);
    const bool stored = IsEdit ? FoodCheckStore::Save(work, &error) : FoodCheckStore::Insert(work, &error);
    if (!stored)
        return false;
    if (!whole.commit()) {
        error = whole.errorText();
        return false;
    }
    return true;
}

TGCCheckEntry::SaveOutcome TGCCheckEntry::Save(const std::function<void()> &remember)
{
    clearRefusal();
    bool storePicture = false;
    // A picture whose file no longer exists is treated as no picture. The size message is shown
    // before any check can refuse the save.
    if (!PictureFile.isEmpty() && QFileInfo::exists(PictureFile)) {
        if (QFileInfo(PictureFile).size() >= GCCheckRules::PictureLimit)
            MyApp::ShowInfo(QStringLiteral("图谱尺寸超过100KB，图谱将不会保存！"));
        else
            storePicture = PictureKey.isEmpty();  // a stored picture keeps its key
    }
    if (!PostRecord())
        return SaveOutcome::Refused;
    // Items are checked in order after the record, and the first refusal stops the save.
    for (int i = 0; i < items.size(); ++i)
        if (!PostItem(i))
            return SaveOutcome::Refused;
    // An empty item list is refused only after the record checks have passed.
    if (items.isEmpty()) {
        refuseItems(QStringLiteral("请填写检测明细项目！"));
        return SaveOutcome::Refused;
    }
    // An item that fails turns the record, whatever the verdict row shows; nothing turns it back.
    for (const Values &item : std::as_const(items)) {
        if (item.value(ColVerdictID).trimmed() == QString::number(FoodCheck::VerdictFail)) {
            setText(ColVerdictID, QString::number(FoodCheck::VerdictFail));
            setText(ColCheckVerdict, failedText());
        }
    }
    FoodCheckRecord work;
    if (!buildRecord(work))
        return SaveOutcome::Refused;
    // Saved so a key made by a rolled-back picture insert can be dropped.
    const QString keyBefore = PictureKey;
    QString error;
    const bool stored = writeAll(work, storePicture, error);
    // The typed company and producer join their dictionaries whether or not the record was stored.
    AddMissingDictionaryEntries({text(QStringLiteral("Company")), text(QStringLiteral("Producer")), {}});
    if (remember)
        remember();
    if (!stored) {
        // Rolled back: a key made for the picture names no row, so the next save stores the picture again.
        PictureKey = keyBefore;
        Mylog::WriteQuietly(error, QStringLiteral("TransExecuteError"));
        MyApp::ShowInfo(QStringLiteral("数据保存失败！"));
        return SaveOutcome::Failed;
    }
    // After success the form shows the stored picture key and the project list that buildRecord
    // put into the record.
    setText(ColCheckPic, PictureKey);
    setText(ColCheckProject, work.record.text(ColCheckProject));
    // The cleared picture's row is gone now, so nothing stays scheduled for deletion.
    deleteOnSave_.clear();
    MyApp::ShowInfo(QStringLiteral("数据保存成功！"));
    return SaveOutcome::Saved;
}
