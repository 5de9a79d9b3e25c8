#pragma once
// The item grid of the food-check entry windows over their entry's items (TEntryMemory): whole rows selected, every
// way into editing, the two key columns hidden, picker buttons in the columns that have them, the context menu
// pmOperate with pmiAdd "增加" and pmiDelete "删除", the current row followed into the entry; and what the windows'
// item handlers share (adding an item or a template's items, picking check-project fields into the current item).
#include "foodcheck/forms/ItemDelegate.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;
class TEntryMemory;
class TFoodCheckItemModel;

class EntryItemGrid : public QObject
{
public:
    // The template picker of the template button: true with the chosen template's modelid.
    using TemplateChooser = std::function<bool(QWidget *owner, QWidget *anchor, QString &modelId)>;

    // buttons: the number of picker buttons by column, their clicks reported to `clicked`; `entered` runs after
    // the user's own way into the grid (a click, Tab, a shortcut), not when the program moves the focus there.
    EntryItemGrid(QWidget *form, QTableView *grid, TEntryMemory &entry, QHash<QString, int> buttons,
                  TFoodCheckItemDelegate::ButtonClicked clicked, std::function<void()> entered);

    TFoodCheckItemModel *model() const { return model_; }
    QMenu *menu() const { return menu_; }
    QAction *addAction() const { return add_; }
    QAction *removeAction() const { return remove_; }

    // The check-project fields the window's items take from the project dictionary (its picker, or a typed
    // project name or pinyin initials that name one project).
    void setProjectFields(const QStringList &fields) { projectFields_ = fields; }

    // The items anew, the current one selected on the cell it had (on its project when it had none), and the
    // columns fitted to them.
    void show();
    // A new item once the current one is posted; its first cell (the project) is then being edited.
    void append();
    // After a refused save: the keys into the cell of `column` in the item `row`, or into the grid when there is
    // no such item (none entered yet).
    void focusRefused(int row, const QString &column);
    // The caption of an item column, for the messages that name it.
    QString caption(const QString &column) const;
    // The chosen template's items once the current item is posted, the present items kept when the user says so;
    // true when the template was applied.
    bool appendTemplate(const TemplateChooser &choose, QWidget *anchor);
    // The check-project column's buttons: 1 maintains the dictionary, any other picks the project with its fields
    // into the current item. True when fields were picked.
    bool projectButtonClicked(int button);
    // Check-project fields of the dictionary row chosen (condition of our own code, values bound) into the current
    // item; true when one was chosen.
    bool pickIntoItem(const QStringList &fields, const QString &filter = {}, const QVariantList &params = {});

    // The buttons of the items, named btnAdd "增加(&A)", btnDelete "删除(&D)" and btnSelModel, then a stretch.
    struct Buttons {
        QPushButton *add, *remove, *selectTemplate;
    };
    static Buttons AddButtons(QWidget *parent, QBoxLayout *layout, const QString &templateCaption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every shown column as wide as its caption and its contents (a column with buttons keeps a name readable
    // beside them; long texts stop at ten characters); the grid wants the room its columns need at least, so
    // that its window shows every caption whole.
    void fitColumns();
    // The project a typed text names, with its fields, into the item.
    void takeTypedProject(int row);

    QWidget *form_;
    QTableView *grid_;
    TEntryMemory &entry_;
    TFoodCheckItemModel *model_;
    TFoodCheckItemDelegate *delegate_;
    QMenu *menu_;
    QAction *add_;
    QAction *remove_;
    std::function<void()> entered_;
    QStringList projectFields_;
};
