#pragma once
// The logic of the check-template dictionary ("检测模板维护"): a template (t_checkmodel) is a named list of check
// items (t_modelitem) with their standard, standard value, unit and item type. It owns the two item lists of the
// window (the current template's items on the edit page, every item as the browse grid's detail level) and the
// rules of saving and deleting; the window (TFrmCheckModelDict) binds grids and buttons to it.
//
// A new template cannot be saved without items, yet an item needs its template's key: "添加" therefore marks items
// as being added, which lets the template be saved first. The mark ends when a picked item is taken or the new item
// is saved.
#include "foundation/data/DataSet.h"

#include <QObject>
#include <QStringList>

class TDictionary;

class CheckTemplates : public QObject
{
    Q_OBJECT
public:
    // Where a refused save wants the user: the name row, the items' "添加" button or the current item's project.
    enum class Focus { Name, AddItems, ItemProject };

    // Hooks into the dictionary's save; the dictionary outlives this object.
    explicit CheckTemplates(TDictionary &dictionary, QObject *parent = nullptr);
    ~CheckTemplates() override;

    TDataSet &items() { return items_; }         // the current template's items
    TDataSet &allItems() { return allItems_; }   // every item of every template
    bool isAddingItems() const { return adding_; }

    // Opens the templates and all items when they are closed (the window is shown).
    void OpenForShow();
    // "添加": marks items as being added, saves a new template first (false, and nothing appended, when that is
    // refused) and appends an item of the template.
    bool AddItem();
    // "删除" of the items: nothing without a current item; puts the template in edit; an item being added is
    // dropped, any other deleted (errors are logged and otherwise ignored).
    void DeleteItem();
    // Saves an item being edited; true when none is pending.
    bool PostPendingItem();
    void CancelPendingItem();
    // Before the item picker opens: a new template is saved first; false when that is refused.
    bool PrepareItemPick();
    // The picked CheckProject, CheckStandard, StandardValue, Unit and CheckProjectType into the current item (the
    // template goes into edit); ends the adding of items. Nothing for an empty pick or without a current item.
    void TakePickedItem(const QStringList &values);
    // The picked item type into the current item.
    void TakeItemType(const QString &type);
    // Deletes the current template by its key, with its items, in one transaction; a template not saved yet is
    // only dropped. False when nothing was deleted because a statement failed (shown and logged, nothing changed).
    bool DeleteCurrentTemplate();

signals:
    void refused(CheckTemplates::Focus focus);

private:
    bool checkTemplate();
    void followTemplate();
    void openItems(const QVariant &modelId);
    QVariant currentModelId() const;

    TDictionary &dict_;
    TDataSet items_;
    TDataSet allItems_;
    bool adding_ = false;
};
