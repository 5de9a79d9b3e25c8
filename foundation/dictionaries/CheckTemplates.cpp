/*
 * Keeps the items of check templates in step with the template dictionary's current row, and
 * enforces the rules for saving a template. The constructor hangs checkTemplate on the
 * dictionary's beforeSave, so each template save first checks the name, saves a pending item and
 * demands at least one stored item. The items' own hooks stamp new items with the template key and
 * refuse an empty project. Whenever the templates open or move, followTemplate saves or drops a
 * half-typed item and reopens the items for the new key, unless adding_ is set. adding_ lets
 * AddItem save a new template that has no items yet; an item's save, a picked item or a dropped
 * new item ends it.
 */
#include "foundation/dictionaries/CheckTemplates.h"

#include "foundation/dictionaries/Dictionary.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"

namespace {
// The key column shared by t_checkmodel and t_modelitem; an item belongs to the template whose
// ModelID it holds.
const QString TemplateKey = QStringLiteral("ModelID");
// The columns TakePickedItem fills, in the order of the picker's values: value i goes into field
// i.
const QString TemplateItemFields[] = {QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                              QStringLiteral("StandardValue"), QStringLiteral("Unit"),
                              QStringLiteral("CheckProjectType")};

// Both item lists use the same table and show its columns under the same Chinese labels.
void labelTemplateItems(TDataSet &ds)
{
    ds.setTable(QStringLiteral("t_modelitem"));
    ds.setFieldLabel(QStringLiteral("CheckProject"), QStringLiteral("检测项目"));
    ds.setFieldLabel(QStringLiteral("CheckStandard"), QStringLiteral("检测标准"));
    ds.setFieldLabel(QStringLiteral("StandardValue"), QStringLiteral("标准值"));
    ds.setFieldLabel(QStringLiteral("Unit"), QStringLiteral("计量单位"));
    ds.setFieldLabel(QStringLiteral("CheckProjectType"), QStringLiteral("检测类型"));
}
}  // namespace

CheckTemplates::CheckTemplates(TDictionary &dictionary, QObject *parent)
    : QObject(parent)
    , dict_(dictionary)
{
    labelTemplateItems(items_);
    labelTemplateItems(allItems_);
    // The dictionary's save calls checkTemplate after all its own checks; the lambda captures
    // this, which is why the destructor unhooks it.
    dict_.beforeSave = [this] { return checkTemplate(); };

    // A new item takes the key of the template that is current at the moment of the insert.
    items_.afterInsert = [this](TDataSet &ds) { ds.setFieldValue(TemplateKey, currentModelId()); };
    items_.beforePost = [this](TDataSet &ds) {
        if (ds.fieldText(QStringLiteral("CheckProject")).trimmed().isEmpty()) {
            MyApp::ShowWarning(QStringLiteral("请填写检测项目名称"));
            emit refused(Focus::ItemProject);
            return false;
        }
        return true;
    };
    // A saved item ends the adding mark, and the browse grid's full list is reloaded to show it.
    items_.afterPost = [this](TDataSet &) {
        adding_ = false;
        if (allItems_.isOpen())
            allItems_.refresh();
    };

    TDataSet &templates = dict_.qryMain();
    // Opening the templates and moving between them both reload the items for the template now
    // current.
    connect(&templates, &TDataSet::opened, this, &CheckTemplates::followTemplate);
    connect(&templates, &TDataSet::currentRowChanged, this, &CheckTemplates::followTemplate);
}

CheckTemplates::~CheckTemplates()
{
    // Unhooks the save check that points at this object, because the dictionary outlives it.
    dict_.beforeSave = nullptr;
}

QVariant CheckTemplates::currentModelId() const
{
    return dict_.qryMain().fieldValue(TemplateKey);
}

void CheckTemplates::openItems(const QVariant &modelId)
{
    // No template key matches nothing ("= null").
    items_.open(QStringLiteral("where ModelID = ?"), {modelId});
}

void CheckTemplates::followTemplate()
{
    // While items are being added, the item list is left to AddItem, which opens it for the saved
    // key itself.
    if (adding_)
        return;
    // An item left half-typed on the former template is saved or, when it cannot be, dropped.
    if (items_.isEditing() && !items_.post())
        items_.cancel();
    // A template not saved yet has a null key, which opens an empty item list.
    openItems(currentModelId());
}

void CheckTemplates::OpenForShow()
{
    if (!dict_.qryMain().isOpen())
        dict_.Open();
    if (!allItems_.isOpen())
        allItems_.open();
}

bool CheckTemplates::checkTemplate()
{
    TDataSet &t = dict_.qryMain();
    const QString name = t.fieldText(QStringLiteral("ModelName"));
    if (name.trimmed().isEmpty()) {
        MyApp::ShowWarning(QStringLiteral("请填写模板名称"));
        emit refused(Focus::Name);
        return false;
    }
    // Only a new template is checked against the stored names; an edited one is not.
    if (t.state() == TDataSet::State::Insert &&
        dmPublic->Scalar(QStringLiteral("select count(ModelName) from t_checkmodel where ModelName = ?"), {name})
                .toLongLong() > 0) {
        MyApp::ShowWarning(QStringLiteral("模板已存在"));
        emit refused(Focus::Name);
        return false;
    }
    // A pending item is saved before the count below, because the count reads the database and
    // would not see it otherwise.
    if (!PostPendingItem())
        return false;
    // While adding, the template may be saved without items, since the first item is appended
    // right after.
    if (!adding_) {
        const QVariant id = currentModelId();
        const bool none = id.isNull() ||
                          dmPublic->Scalar(QStringLiteral("select count(*) from t_modelitem where ModelID = ?"), {id})
                                  .toLongLong() == 0;
        if (none) {
            MyApp::ShowWarning(QStringLiteral("请为模板添加检测项目"));
            emit refused(Focus::AddItems);
            return false;
        }
    }
    return true;
}

bool CheckTemplates::AddItem()
{
    TDataSet &t = dict_.qryMain();
    if (!t.isOpen() || t.currentRow() < 0)
        return false;
    // Set before the post, so that checkTemplate lets the item-less template through and
    // followTemplate leaves the items alone.
    adding_ = true;
    if (t.state() == TDataSet::State::Insert && !t.post()) {
        adding_ = false;
        return false;
    }
    const QVariant id = currentModelId();
    // The items are reopened only when they are closed or were opened for another key, such as the
    // null key of the template just saved.
    if (!items_.isOpen() || items_.params() != QVariantList{id})
        openItems(id);
    if (!items_.append())
        return false;
    adding_ = true;   // the save of a former pending item ended the mark
    return true;
}

void CheckTemplates::DeleteItem()
{
    if (items_.currentRow() < 0)
        return;
    dict_.qryMain().edit();
    if (items_.state() == TDataSet::State::Insert) {
        items_.cancel();
        adding_ = false;
        return;
    }
    if (items_.remove() && allItems_.isOpen())
        allItems_.refresh();
}

bool CheckTemplates::PostPendingItem()
{
    return !items_.isEditing() || items_.post();
}

void CheckTemplates::CancelPendingItem()
{
    items_.cancel();
    adding_ = false;
}

bool CheckTemplates::PrepareItemPick()
{
    TDataSet &t = dict_.qryMain();
    return t.state() != TDataSet::State::Insert || t.post();
}

void CheckTemplates::TakePickedItem(const QStringList &values)
{
    if (values.value(0).isEmpty() || items_.currentRow() < 0)
        return;
    dict_.qryMain().edit();
    // QStringList::value gives an empty string past the end, so a pick of fewer than five values
    // blanks the fields it lacks.
    for (int i = 0; i < 5; ++i)
        items_.setFieldValue(TemplateItemFields[i], values.value(i));
    adding_ = false;
}

void CheckTemplates::TakeItemType(const QString &type)
{
    if (type.isEmpty() || items_.currentRow() < 0)
        return;
    items_.setFieldValue(QStringLiteral("CheckProjectType"), type);
}

bool CheckTemplates::DeleteCurrentTemplate()
{
    TDataSet &t = dict_.qryMain();
    if (t.currentRow() < 0)
        return false;
    CancelPendingItem();
    // A template not saved yet has no rows in the database, so cancelling its insert is the whole
    // deletion.
    if (t.state() == TDataSet::State::Insert) {
        t.cancel();
        return true;
    }
    t.cancel();
    const QVariant id = currentModelId();
    bool ok;
    {
        // The items are deleted before the template, inside one savepoint that is committed only
        // when both deletes succeed.
        Savepoint work(dmPublic->Database(), QStringLiteral("deletetemplate"));
        ok = work.isActive() &&
             dmPublic->ExecSQL(QStringLiteral("delete from t_modelitem where ModelID = ?"), true, {id}) &&
             dmPublic->ExecSQL(QStringLiteral("delete from t_checkmodel where ModelID = ?"), true, {id}) &&
             work.commit();
    }
    // The templates are reloaded whatever the outcome, so the list shows what the database holds.
    dict_.Open();
    if (allItems_.isOpen())
        allItems_.refresh();
    return ok;
}
