/*
 * Builds the check-template dictionary window on top of the generic one. The browse page gets a
 * read-only list of the current template's items, taken from all items through a proxy filtered on
 * ModelID. The edit page gets an editable grid of that template's items, whose cell buttons open
 * the item and item-type pickers. The rules belong to CheckTemplates: this window passes clicks to
 * it, marks the template edited when an item is typed, posts or drops pending items around
 * browsing and closing, and puts the focus where a refusal points. ChooseCheckTemplate is the
 * picker the entry forms use.
 */
#include "foundation/dictionaries/forms/CheckModelDicts.h"

#include "foundation/settings/MyApp.h"
#include "foundation/widgets/DataSetGrid.h"
#include "foundation/widgets/GridView.h"
#include "foundation/widgets/RefusedField.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString TemplateKeyField = QStringLiteral("ModelID");
// Both key columns are hidden in both item grids.
const QStringList TemplateKeyColumns = {TemplateKeyField, QStringLiteral("ModelItemID")};
}  // namespace

TFrmCheckModelDict::TFrmCheckModelDict(QWidget *owner)
    : TFrmPublicEdit(DictionaryKind::CheckModel, owner)
    , templates_(dictionary())
{
    // The browse grid's detail level: the items of the current template.
    detail_.setSourceModel(&templates_.allItems());
    cxGridPrjlv = new QTableView(tsBrowse);
    cxGridPrjlv->setObjectName(QStringLiteral("cxGridPrjlv"));
    cxGridPrjlv->setModel(&detail_);
    cxGridPrjlv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridPrjlv->horizontalHeader()->setStretchLastSection(true);
    cxGridPrjlv->setMaximumHeight(160);
    cxGridPrjlv->setTabKeyNavigation(false);   // Tab goes on past the list, which would keep it going round
    // The detail list never lets cells be edited and stays at most 160 pixels high.
    HideDataSetColumns(cxGridPrjlv, &templates_.allItems(), TemplateKeyColumns);
    tsBrowse->layout()->addWidget(cxGridPrjlv);

    // The edit page: the template's items under its rows.
    auto *page = static_cast<QVBoxLayout *>(tsEdit->layout());
    auto *block = new QWidget(tsEdit);
    auto *v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    lblItems = new QLabel(QStringLiteral("包括检测项目"), block);
    lblItems->setObjectName(QStringLiteral("lblItems"));
    cxGridPrj = new TcxGridView(block);
    cxGridPrj->setObjectName(QStringLiteral("cxGridPrj"));
    BindDataSetGrid(cxGridPrj, &templates_.items());
    // Tab goes on past the items to their buttons (the arrow keys move among the cells); a grid that took Tab
    // would keep it going round its cells for ever.
    cxGridPrj->setTabKeyNavigation(false);
    HideDataSetColumns(cxGridPrj, &templates_.items(), TemplateKeyColumns);
    // The delegate draws the cell editors, with their length limits and buttons.
    itemEditors_ = new TButtonCellDelegate(this);
    cxGridPrj->setItemDelegate(itemEditors_);
    auto *buttons = new QHBoxLayout;
    btnAddprj = new QPushButton(QStringLiteral("添加"), block);
    btnAddprj->setObjectName(QStringLiteral("btnAddprj"));
    btnDelPrj = new QPushButton(QStringLiteral("删除"), block);
    btnDelPrj->setObjectName(QStringLiteral("btnDelPrj"));
    for (QPushButton *b : {btnAddprj, btnDelPrj}) {
        // Keeps Enter in the dialog from clicking these buttons as defaults.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    v->addWidget(lblItems);
    v->addWidget(cxGridPrj, 1);
    v->addLayout(buttons);
    // Goes at position 1 of the edit page, between the row grid and the navigation buttons, and
    // takes the extra height.
    page->insertWidget(1, block, 1);
    resize(680, 560);

    connect(btnAddprj, &QPushButton::clicked, this, &TFrmCheckModelDict::btnAddprjClick);
    // A delete goes straight to CheckTemplates, which decides which item goes.
    connect(btnDelPrj, &QPushButton::clicked, this, [this] { templates_.DeleteItem(); });
    const QList<std::pair<const char *, int>> widths = {{"CheckProject", 50},  {"CheckStandard", 80},
                                                         {"StandardValue", 20}, {"Unit", 10},
                                                         {"CheckProjectType", 50}};
    for (const auto &[field, width] : widths)
        itemEditors_->setMaxLength(QLatin1String(field), width);
    // CheckProject gets two buttons, the picker (0) and the maintenance window (1); the item type
    // gets one picker.
    itemEditors_->setButtons(QStringLiteral("CheckProject"), 2);
    itemEditors_->setButtons(QStringLiteral("CheckProjectType"), 1);
    // An item typed into is a change of its template, as a picked one is: the template's save takes it.
    connect(itemEditors_, &TButtonCellDelegate::typed, this, [this] { qryMain().edit(); });
    connect(itemEditors_, &TButtonCellDelegate::buttonClicked, this,
            [this](int row, const QString &field, int button) {
                // The clicked row must become current first; when that move is refused, the click
                // does nothing.
                if (!templates_.items().setCurrentRow(row))
                    return;
                // Any button of another column opens the item-type picker.
                if (field == QLatin1String("checkproject"))
                    CheckProjectButtonClick(button);
                else
                    CheckProjectTypeButtonClick();
            });

    TDataSet &all = templates_.allItems();
    // The detail list is filtered again when all items are reopened and when the current template
    // changes.
    connect(&all, &TDataSet::opened, this, [this] { showDetailOf(qryMain().fieldValue(TemplateKeyField)); });
    connect(&qryMain(), &TDataSet::currentRowChanged, this,
            [this] { showDetailOf(qryMain().fieldValue(TemplateKeyField)); });

    connect(&templates_, &CheckTemplates::refused, this, [this](CheckTemplates::Focus focus) {
        // A refusal points the focus at one of three places: the add button, the item's
        // CheckProject cell, or else the template's name row.
        if (focus == CheckTemplates::Focus::AddItems)
            RefusedField::Focus(btnAddprj);
        else if (focus == CheckTemplates::Focus::ItemProject)
            // Once the grid has done with the move that posted the item.
            QMetaObject::invokeMethod(
                this, [this] { EditDataSetCell(cxGridPrj, &templates_.items(), QStringLiteral("CheckProject")); },
                Qt::QueuedConnection);
        else if (TcxCustomRow *row = cxDBVerticalGrid1->row(QStringLiteral("rowModelName")))
            RefusedField::Focus(row->editor()->widget());
    });
}

TFrmCheckModelDict::~TFrmCheckModelDict() = default;

void TFrmCheckModelDict::showDetailOf(const QVariant &modelId)
{
    const int column = templates_.allItems().fieldIndex(TemplateKeyField);
    // When all items have no ModelID column, for instance before they are opened, the filter is
    // left as it was.
    if (column < 0)
        return;
    detail_.setFilterKeyColumn(column);
    // No template, no items (an empty pattern would match every row).
    const QString key = TDataSet::ValueText(modelId);
    // "(?!)" matches nothing. A key such as "M.1" becomes "^M\.1$", so only that exact key matches
    // and the dot is taken as itself.
    detail_.setFilterRegularExpression(
        key.isEmpty() ? QStringLiteral("(?!)") : QStringLiteral("^%1$").arg(QRegularExpression::escape(key)));
}

void TFrmCheckModelDict::FormShow()
{
    TFrmPublicEdit::FormShow();
    // The templates' items are opened after the base window has done its own show work.
    templates_.OpenForShow();
}

void TFrmCheckModelDict::btnAddprjClick()
{
    // A refused add starts no editing; an accepted one opens the new item's CheckProject cell.
    if (!templates_.AddItem())
        return;
    EditDataSetCell(cxGridPrj, &templates_.items(), QStringLiteral("CheckProject"));
}

void TFrmCheckModelDict::CheckProjectButtonClick(int button)
{
    // The maintenance button only opens the check-project dictionary and picks nothing.
    if (button == 1) {
        ShowDictionaryForm(DictionaryKind::CheckProject, this);
        return;
    }
    if (!templates_.PrepareItemPick())
        return;
    QStringList values;
    // The five fields come back in this order. Closed without a choice, the picker leaves values
    // empty, and it shows its left query panel.
    ChooseFromDictionary(DictionaryKind::CheckProject, this, QStringLiteral("CheckProject"),
                         {QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                          QStringLiteral("StandardValue"), QStringLiteral("Unit"), QStringLiteral("CheckProjectType")},
                         values, nullptr, {}, true);
    templates_.TakePickedItem(values);
}

void TFrmCheckModelDict::CheckProjectTypeButtonClick()
{
    QStringList values;
    ChooseFromDictionary(DictionaryKind::CheckProjectKind, this, QStringLiteral("Names"), {QStringLiteral("Names")},
                         values);
    // An empty text is passed when nothing was chosen.
    templates_.TakeItemType(values.value(0));
}

void TFrmCheckModelDict::tbDeleteClick()
{
    // With no current template there is nothing to delete and no question is asked.
    if (qryMain().currentRow() < 0)
        return;
    if (!MyApp::AskYesNo(QStringLiteral("确定删除此模板吗")))
        return;
    // The completion message appears only when the deletion succeeded.
    if (templates_.DeleteCurrentTemplate())
        MyApp::ShowInfo(QStringLiteral("删除完毕"));
}

void TFrmCheckModelDict::tbBrowseClick()
{
    // A pending item that cannot be posted keeps the window on the edit page.
    if (!templates_.PostPendingItem())
        return;
    TFrmPublicEdit::tbBrowseClick();
}

void TFrmCheckModelDict::closeEvent(QCloseEvent *event)
{
    // A pending item, a cell being edited included, counts as a change of its template: the base asks whether to
    // save, and a save takes the item.
    TcxGridView::CommitOpenCell();
    // Putting the template into editing makes the base close ask whether to save.
    if (templates_.items().isEditing() && !qryMain().isEditing())
        qryMain().edit();
    TFrmPublicEdit::closeEvent(event);
    // Only when the close goes ahead is an item still pending given up; a refused close keeps it.
    if (event->isAccepted())
        templates_.CancelPendingItem();
}

bool ChooseCheckTemplate(QWidget *owner, QWidget *anchor, QString &modelId)
{
    QStringList values;
    // Only unlocked templates are offered, and only ModelID is read back. A cancelled picker or an
    // empty key yields false and leaves modelId unchanged.
    if (!TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckModel, owner, QStringLiteral("ModelName"),
                                              {TemplateKeyField}, values, anchor, QStringLiteral("IsLock=0")) ||
        values.value(0).isEmpty())
        return false;
    modelId = values.value(0);
    return true;
}
