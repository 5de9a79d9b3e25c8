#include "foundation/dictionaries/forms/PublicEdit.h"

#include "foundation/settings/MyApp.h"
#include "foundation/dictionaries/forms/BaseClient.h"
#include "foundation/dictionaries/forms/CheckModelDicts.h"
#include "foundation/widgets/GridView.h"
#include "foundation/widgets/HeaderSort.h"
#include "foundation/widgets/PickerParts.h"
#include "foundation/widgets/RefusedField.h"
#include "foundation/widgets/TabOrder.h"
#include "foundation/widgets/ToolBarButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

std::function<void(TFrmPublicEdit &)> TFrmPublicEdit::beforeExec;

namespace {
const char *TagProperty = "tag";

// The window's Ctrl keys act wherever the focus is in it, as the window sees its keys first: also in a text field,
// which would take Ctrl+A (select all) or, under X, Ctrl+E and Ctrl+B (cursor moves) for itself.
class WindowKeysFirst : public QObject
{
public:
    WindowKeysFirst(QWidget *window, QList<std::pair<QKeySequence, QToolButton *>> keys)
        : QObject(window)
        , window_(window)
        , keys_(std::move(keys))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !window_->isAncestorOf(w))
            return false;
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const auto &[key, button] : keys_)
            if (key == pressed && button->isEnabled())
                return true;   // the field does not claim the key, so the window's shortcut gets it
        return false;
    }

private:
    QWidget *window_;
    QList<std::pair<QKeySequence, QToolButton *>> keys_;
};

// A button on a tool bar is shown and hidden through its action.
void setButtonVisible(QToolBar *bar, QToolButton *button, bool on)
{
    for (QAction *a : bar->actions())
        if (bar->widgetForAction(a) == button)
            a->setVisible(on);
}
}  // namespace

// ---- browse grid

QVariant TPublicEditList::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows are numbered as the list shows them, a search's rows from 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

QVariant TPublicEditList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !switches_.contains(index.column()))
        return QSortFilterProxyModel::data(index, role);
    switch (role) {
    case Qt::CheckStateRole: {
        // As the edit page's check box reads the stored value: empty, 0 and false are off.
        const QString stored = QSortFilterProxyModel::data(index, Qt::EditRole).toString().trimmed();
        const bool on = !stored.isEmpty() && stored != QLatin1String("0") &&
                        stored.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DisplayRole:
        return QString();
    default:
        return QSortFilterProxyModel::data(index, role);
    }
}

void TPublicEditList::setSearchColumns(int initials, int name)
{
    initialsColumn_ = initials;
    nameColumn_ = name;
    invalidateFilter();
}

void TPublicEditList::setSearch(const QString &text)
{
    search_ = text;
    invalidateFilter();
}

bool TPublicEditList::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (search_.isEmpty())
        return true;
    auto text = [&](int column) {
        return column < 0 ? QString() : sourceModel()->index(sourceRow, column, sourceParent).data().toString();
    };
    return PickerParts::Shows(search_, text(initialsColumn_), text(nameColumn_));
}

TPublicEditGrid::TPublicEditGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

bool TPublicEditGrid::movable() const
{
    // Rows move in the dictionary's own order only, not while a caption's click has sorted them by a column.
    return onMoveRow && horizontalHeader()->sortIndicatorSection() < 0;
}

bool TPublicEditGrid::acceptable(const QPoint &pos) const
{
    const QModelIndex target = indexAt(pos);
    return movable() && target.isValid() && target.row() != currentIndex().row();
}

void TPublicEditGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this && movable())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPublicEditGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this && acceptable(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPublicEditGrid::dropEvent(QDropEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->source() != this || !acceptable(pos)) {
        event->ignore();
        return;
    }
    const int from = currentIndex().row();
    const int to = indexAt(pos).row();
    event->setDropAction(Qt::IgnoreAction);   // the rows move in the database, not in the model
    event->accept();
    onMoveRow(from, to);
}

// ---- the window

TFrmPublicEdit::TFrmPublicEdit(DictionaryKind kind, QWidget *owner)
    : QDialog(owner)
    , dict_(kind, this)
{
    const DictionaryDescriptor &d = dict_.descriptor();
    setObjectName(d.formClass.mid(1));
    setWindowTitle(d.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    resize(640, 480);
    proxy_.setSourceModel(&qryMain());
    buildWindow();
    buildEditPage();
    AddDictionarySearchControls(*this);
    SetEditMode(0);

    connect(&qryMain(), &TDataSet::opened, this, [this] {
        applyChooseColumns();
        updateStatus();
        syncGridToDataSet();
    });
    connect(&qryMain(), &TDataSet::currentRowChanged, this, &TFrmPublicEdit::syncGridToDataSet);
    // The count tells the rows the list shows: a row added or deleted, and the rows a search leaves, count at once.
    connect(&proxy_, &QAbstractItemModel::rowsInserted, this, &TFrmPublicEdit::updateStatus);
    connect(&proxy_, &QAbstractItemModel::rowsRemoved, this, &TFrmPublicEdit::updateStatus);
    connect(&proxy_, &QAbstractItemModel::modelReset, this, &TFrmPublicEdit::updateStatus);
    connect(&proxy_, &QAbstractItemModel::layoutChanged, this, &TFrmPublicEdit::updateStatus);
    connect(&dict_, &TDictionary::afterSave, this, &TFrmPublicEdit::refillChoiceLists);
    dict_.editorsCheck = [this] { return editorsHoldTheirTexts(); };
    // After a refusal the focus is in the field its message names.
    connect(&dict_, &TDictionary::refused, this, &TFrmPublicEdit::focusRefusedField);
}

TFrmPublicEdit::~TFrmPublicEdit()
{
    cxDBVerticalGrid1->setDataSet(nullptr);
    qryMain().close();
}

void TFrmPublicEdit::buildWindow()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tbAdd = AddToolBarButton(ToolBar1, QStringLiteral("tbAdd"), QStringLiteral("增加"));
    tbEdit = AddToolBarButton(ToolBar1, QStringLiteral("tbEdit"), QStringLiteral("编辑"));
    tbDelete = AddToolBarButton(ToolBar1, QStringLiteral("tbDelete"), QStringLiteral("删除"));
    tbView = AddToolBarButton(ToolBar1, QStringLiteral("tbView"), QStringLiteral("查看"));
    setButtonVisible(ToolBar1, tbView, false);
    tbSave = AddToolBarButton(ToolBar1, QStringLiteral("tbSave"), QStringLiteral("保存"));
    tbBrowse = AddToolBarButton(ToolBar1, QStringLiteral("tbBrowse"), QStringLiteral("浏览"));
    tbClose = AddToolBarButton(ToolBar1, QStringLiteral("tbClose"), QStringLiteral("关闭"));
    tbChoose = AddToolBarButton(ToolBar1, QStringLiteral("tbChoose"), QStringLiteral("选中"));
    v->addWidget(ToolBar1);
    // A tool button, and the Ctrl key that clicks it, take no focus from a cell being edited in a grid of the
    // window (the templates' items): the cell is written first, so that the button acts on what was typed.
    const QList<std::pair<QToolButton *, void (TFrmPublicEdit::*)()>> handlers = {
        {tbAdd, &TFrmPublicEdit::tbAddClick},       {tbEdit, &TFrmPublicEdit::tbEditClick},
        {tbDelete, &TFrmPublicEdit::tbDeleteClick}, {tbSave, &TFrmPublicEdit::tbSaveClick},
        {tbBrowse, &TFrmPublicEdit::tbBrowseClick}, {tbChoose, &TFrmPublicEdit::choose}};
    for (const auto &[button, handler] : handlers)
        connect(button, &QToolButton::clicked, this, [this, handler = handler] {
            TcxGridView::CommitOpenCell();
            (this->*handler)();
        });
    connect(tbClose, &QToolButton::clicked, this, &QWidget::close);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsBrowse = new QWidget;
    tsBrowse->setObjectName(QStringLiteral("tsBrowse"));
    auto *bv = new QVBoxLayout(tsBrowse);
    bv->setContentsMargins(0, 0, 0, 0);
    pnlQuery = new QFrame(tsBrowse);
    pnlQuery->setObjectName(QStringLiteral("pnlQuery"));
    new QHBoxLayout(pnlQuery);
    pnlQuery->setVisible(false);
    pnlQueryChoose = new QFrame(tsBrowse);
    pnlQueryChoose->setObjectName(QStringLiteral("pnlQueryChoose"));
    auto *ch = new QHBoxLayout(pnlQueryChoose);
    ch->setContentsMargins(2, 2, 2, 2);
    pnlLeftQry = new QFrame(pnlQueryChoose);
    pnlLeftQry->setObjectName(QStringLiteral("pnlLeftQry"));
    new QHBoxLayout(pnlLeftQry);
    pnlLeftQry->layout()->setContentsMargins(0, 0, 0, 0);
    pnlLeftQry->setVisible(false);
    cxEditPY = new QLineEdit(pnlQueryChoose);
    cxEditPY->setObjectName(QStringLiteral("cxEditPY"));
    ch->addWidget(pnlLeftQry);
    ch->addWidget(cxEditPY, 1);
    pnlQueryChoose->setVisible(false);
    cxGrid1DBTableView1 = new TPublicEditGrid(tsBrowse);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(&proxy_);
    PickerParts::AttachSearch(
        cxEditPY, cxGrid1DBTableView1, [this](const QString &text) { applyPinyinFilter(text); },
        [this] { choose(); });
    // A click on a caption sorts the rows by that column's stored values, a second one the other way round.
    proxy_.setSortRole(Qt::EditRole);
    HeaderSort::Enable(cxGrid1DBTableView1);
    cxGrid1DBTableView1->installEventFilter(this);
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(20);
    // Rows are chosen whole: Tab goes on to the next control instead of walking the cells.
    cxGrid1DBTableView1->setTabKeyNavigation(false);
    bv->addWidget(pnlQuery);
    bv->addWidget(pnlQueryChoose);
    bv->addWidget(cxGrid1DBTableView1, 1);
    connect(cxGrid1DBTableView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // While a row is edited the list is hidden and only the model moves its current row: a row added
                // and given up is taken out of the list before the data set has left its insert, and moving the
                // data set then would save the row the user has just given up.
                if (current.isValid() && !qryMain().isEditing())
                    qryMain().setCurrentRow(proxy_.mapToSource(current).row());
            });
    connect(cxGrid1DBTableView1, &QTableView::doubleClicked, this, [this] {
        if (GetMode() == 9)
            choose();
        else if (qryMain().recordCount() > 0)
            tbEdit->click();
    });
    if (!dict_.descriptor().sortField.isEmpty())
        cxGrid1DBTableView1->onMoveRow = [this](int from, int to) {
            if (GetMode() == 9)
                return false;
            return dict_.MoveSortRow(proxy_.mapToSource(proxy_.index(from, 0)).row(),
                                     proxy_.mapToSource(proxy_.index(to, 0)).row());
        };

    tsEdit = new QWidget;
    tsEdit->setObjectName(QStringLiteral("tsEdit"));
    auto *ev = new QVBoxLayout(tsEdit);
    ev->setContentsMargins(0, 0, 0, 0);
    cxDBVerticalGrid1 = new TcxVerticalGrid(this);
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    cxDBVerticalGrid1->setFocusPolicy(Qt::NoFocus);   // its fields are the stops
    ev->addWidget(cxDBVerticalGrid1, 1);
    auto *nav = new QHBoxLayout;
    const QList<std::pair<QString, std::function<void()>>> moves = {
        {QStringLiteral("|<"), [this] { qryMain().first(); }},
        {QStringLiteral("<"), [this] { qryMain().prior(); }},
        {QStringLiteral(">"), [this] { qryMain().next(); }},
        {QStringLiteral(">|"), [this] { qryMain().last(); }}};
    for (const auto &[caption, fn] : moves) {
        auto *b = new QToolButton(tsEdit);
        b->setText(caption);
        connect(b, &QToolButton::clicked, this, fn);
        nav->addWidget(b);
    }
    nav->addStretch();
    ev->addLayout(nav);

    PageControl1->addWidget(tsBrowse);
    PageControl1->addWidget(tsEdit);
    v->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    statusText_ = new QLabel(QStringLiteral("CTRL+ A(增加),+E(编辑),+D(删除),+S(保存),+B(浏览)"), StatusBar1);
    StatusBar1->addWidget(statusText_, 1);
    v->addWidget(StatusBar1);

    // Ctrl shortcuts click their button only when it is enabled (a hidden, disabled tool bar disables them all).
    const QList<std::pair<const char *, QToolButton *>> keys = {
        {"Ctrl+A", tbAdd}, {"Ctrl+B", tbBrowse}, {"Ctrl+D", tbDelete}, {"Ctrl+E", tbEdit}, {"Ctrl+S", tbSave}};
    QList<std::pair<QKeySequence, QToolButton *>> sequences;
    for (const auto &[key, button] : keys) {
        auto *s = new QShortcut(QKeySequence(QLatin1String(key)), this);
        QToolButton *b = button;
        connect(s, &QShortcut::activated, this, [b] {
            if (b->isEnabled())
                b->click();
        });
        sequences.append({s->key(), b});
    }
    keysFirst_ = new WindowKeysFirst(this, sequences);

    // Pop-up menus of the two pages.
    auto *pmAdd = new QMenu(this);
    pmAdd->setObjectName(QStringLiteral("pmAdd"));
    QAction *pmiAdd = pmAdd->addAction(QStringLiteral("增加"), QKeySequence(QStringLiteral("Ctrl+A")), tbAdd,
                                       &QToolButton::click);
    pmiAdd->setObjectName(QStringLiteral("pmiAdd"));
    cxGrid1DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1DBTableView1, &QWidget::customContextMenuRequested, this, [this, pmAdd](const QPoint &p) {
        if (GetMode() != 9)
            pmAdd->popup(cxGrid1DBTableView1->viewport()->mapToGlobal(p));
    });
    auto *pmBrowse = new QMenu(this);
    pmBrowse->setObjectName(QStringLiteral("pmBrowse"));
    pmBrowse->addAction(QStringLiteral("保存"), QKeySequence(QStringLiteral("Ctrl+S")), tbSave, &QToolButton::click)
        ->setObjectName(QStringLiteral("pmiSave"));
    pmBrowse->addAction(QStringLiteral("浏览"), QKeySequence(QStringLiteral("Ctrl+B")), tbBrowse, &QToolButton::click)
        ->setObjectName(QStringLiteral("pmiBrowse"));
    cxDBVerticalGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxDBVerticalGrid1, &QWidget::customContextMenuRequested, this, [this, pmBrowse](const QPoint &p) {
        pmBrowse->popup(cxDBVerticalGrid1->mapToGlobal(p));
    });
}

void TFrmPublicEdit::buildEditPage()
{
    const DictionaryDescriptor &d = dict_.descriptor();
    for (const DictField &f : d.fields) {
        const QString rowName = QStringLiteral("row") + f.name;
        const QString caption = f.label.isEmpty() ? f.name : f.label;
        TcxRowEditor *e = nullptr;
        switch (f.editor) {
        case DictEditor::Number:
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::Number, f.name)->editor();
            break;
        case DictEditor::Digits:
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::Text, f.name)->editor();
            e->setForm(caption, QStringLiteral("\\d*"));
            break;
        case DictEditor::Date:
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::Date, f.name)->editor();
            break;
        case DictEditor::DateTime:
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::DateTime, f.name)->editor();
            break;
        case DictEditor::Check:
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::CheckBox, f.name)->editor();
            break;
        case DictEditor::PickList:
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::PickList, f.name)->editor();
            break;
        case DictEditor::Lookup:
        case DictEditor::TypeList:
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::ImagePickList, f.name)->editor();
            if (f.lookupDictionary) {
                // A row of ours may need a row of that dictionary that does not exist yet: add it from here.
                const DictionaryKind other = *f.lookupDictionary;
                AddEditorButton(e, Dictionary(other).caption + QStringLiteral("维护"));
                connect(e, &TcxRowEditor::buttonClicked, this, [this, other] {
                    ShowDictionaryForm(other, this);
                    dict_.ForgetLookups();
                    refillChoiceLists();
                });
            }
            break;
        case DictEditor::Picker: {
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::ButtonEdit, f.name)->editor();
            const DictField field = f;
            connect(e, &TcxRowEditor::buttonClicked, this, [this, field] {
                QStringList values;
                ChooseFromDictionary(field.pickerKind, this, field.pickerField, {field.pickerField}, values);
                qryMain().setFieldValue(field.name, values.value(0));
            });
            break;
        }
        case DictEditor::Password: {
            // Not bound: the stored hash is never shown; what is typed is hashed when the row is saved.
            auto *row = cxDBVerticalGrid1->addEditorRow(rowName, caption, TcxEditorKind::Text);
            e = row->editor();
            if (auto *line = qobject_cast<QLineEdit *>(e->widget()))
                line->setEchoMode(QLineEdit::Password);
            connect(e, &TcxRowEditor::edited, this, [this, e] {
                dict_.TypedPassword = e->value().toString();
                qryMain().edit();
            });
            connect(&qryMain(), &TDataSet::currentRowChanged, e, [this, e] {
                e->setValue(QVariant());
                dict_.TypedPassword.clear();
            });
            break;
        }
        case DictEditor::ReadOnly:
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::Text, f.name)->editor();
            e->setReadOnly(true);
            // Shown to be read (and copied with the mouse), never typed into: Tab passes it by.
            e->widget()->setFocusPolicy(Qt::ClickFocus);
            break;
        default:
            e = cxDBVerticalGrid1->addDBEditorRow(rowName, caption, TcxEditorKind::Text, f.name)->editor();
            break;
        }
        e->setMaxBytes(f.maxBytes);
        editors_.insert(f.name.toLower(), e);
    }
    refillChoiceLists();
    cxDBVerticalGrid1->setDataSet(&qryMain());
}

void TFrmPublicEdit::refillChoiceLists()
{
    for (const DictField &f : dict_.descriptor().fields) {
        TcxRowEditor *e = editors_.value(f.name.toLower());
        if (!e)
            continue;
        if (f.editor == DictEditor::PickList) {
            e->setItems(dict_.ChoiceList(f));
        } else if (f.editor == DictEditor::Lookup) {
            e->clearImageItems();
            for (const auto &[key, name] : dict_.LookupItems(f))
                e->addImageItem(key, name);
        } else if (f.editor == DictEditor::TypeList && e->imageItemCount() == 0) {
            e->addImageItem(1, QStringLiteral("国内"));
            e->addImageItem(2, QStringLiteral("国外"));
        }
    }
    cxDBVerticalGrid1->loadRecord();
}

bool TFrmPublicEdit::editorsHoldTheirTexts()
{
    for (const DictField &f : dict_.descriptor().fields) {
        TcxRowEditor *e = editors_.value(f.name.toLower());
        if (!e)
            continue;
        const QString shown = e->displayText().trimmed();
        if (shown.isEmpty())
            continue;
        // A code of digits typed with other characters (its form), a text a number or date field cannot read
        // (it would be stored as nothing).
        QString refusal = e->formMisfit();
        const bool readsAValue =
            f.editor == DictEditor::Number || f.editor == DictEditor::Date || f.editor == DictEditor::DateTime;
        if (refusal.isEmpty() && readsAValue && e->value().isNull())
            refusal = TDictionary::UnreadableText(f);
        if (refusal.isEmpty() && f.editor == DictEditor::Lookup) {
            // A text the operator typed that names no item would be dropped; a stored key that names none (a row
            // written by an import) is shown as it is and kept.
            auto *combo = qobject_cast<QComboBox *>(e->widget());
            if (combo && combo->findText(shown) < 0 &&
                shown.compare(qryMain().fieldText(f.name).trimmed(), Qt::CaseInsensitive) != 0)
                refusal = TDictionary::ChooseFromListText(f);
        }
        if (refusal.isEmpty())
            continue;
        dict_.RefusedField = f.name;
        MyApp::ShowWarning(refusal);
        return false;
    }
    return true;
}

QWidget *TFrmPublicEdit::fieldStop(const QString &field) const
{
    const TcxRowEditor *e = editors_.value(field.toLower());
    if (!e)
        return nullptr;
    // A text with buttons is a box of its own: its line is the stop. A read-only field takes no Tab.
    QWidget *w = e->widget()->focusPolicy() == Qt::NoFocus ? e->lineEdit() : e->widget();
    return w && (w->focusPolicy() & Qt::TabFocus) ? w : nullptr;
}

void TFrmPublicEdit::focusFirstField()
{
    // The first field that takes typing: a read-only key is shown, not a stop.
    for (const DictField &f : dict_.descriptor().fields) {
        QWidget *stop = fieldStop(f.name);
        if (stop && stop->isEnabled() && stop->isVisibleTo(this)) {
            RefusedField::Focus(stop);
            return;
        }
    }
    cxDBVerticalGrid1->setFocus();
}

void TFrmPublicEdit::focusRefusedField()
{
    if (dict_.RefusedField.isEmpty() || PageControl1->currentWidget() != tsEdit)
        return;
    QWidget *stop = fieldStop(dict_.RefusedField);
    if (stop && stop->isEnabled() && stop->isVisibleTo(this))
        RefusedField::Focus(stop);
}

void TFrmPublicEdit::SetMode(int mode)
{
    if (dict_.Mode != 9)
        dict_.Mode = mode;
}

void TFrmPublicEdit::SetEditMode(int mode)
{
    if (mode == 0) {
        PageControl1->setCurrentWidget(tsBrowse);
        tbBrowse->setText(QStringLiteral("刷新"));
        tbBrowse->setProperty(TagProperty, 0);
        tbSave->setEnabled(false);
    } else if (mode == 2 || mode == 3 || (mode == 1 && qryMain().isOpen() && qryMain().recordCount() > 0)) {
        PageControl1->setCurrentWidget(tsEdit);
        tbBrowse->setText(QStringLiteral("浏览"));
        tbBrowse->setProperty(TagProperty, 1);
        tbSave->setEnabled(true);
        // A new or edited row starts in its first field (saving keeps the focus where it is).
        if (mode != 3)
            focusFirstField();
    }
    SetMode(mode);
}

QString TFrmPublicEdit::GetFieldText(const QString &field) const
{
    return const_cast<TFrmPublicEdit *>(this)->qryMain().fieldText(field);
}

void TFrmPublicEdit::tbAddClick()
{
    SetEditMode(2);
    qryMain().append();   // posts a pending edit first
}

void TFrmPublicEdit::tbEditClick()
{
    SetEditMode(1);
}

void TFrmPublicEdit::tbSaveClick()
{
    SetEditMode(3);
    if (qryMain().isEditing())
        qryMain().post();
}

void TFrmPublicEdit::tbBrowseClick()
{
    if (tbBrowse->property(TagProperty).toInt() == 0) {
        reopen();
        return;
    }
    if (qryMain().isEditing()) {
        if (MyApp::AskYesNo(QStringLiteral("您还有数据没有保存，要保存数据吗？"))) {
            qryMain().post();
            return;
        }
        qryMain().cancel();
    }
    SetEditMode(0);
    cxGrid1DBTableView1->setFocus();
}

void TFrmPublicEdit::tbDeleteClick()
{
    if (qryMain().recordCount() == 0)
        return;
    if (!MyApp::Confirm(QStringLiteral("你确定要删除当前数据吗？")))
        return;
    qryMain().remove();
}

void TFrmPublicEdit::reopen()
{
    dict_.Open();
}

void TFrmPublicEdit::FormShow()
{
    const DictionaryDescriptor &d = dict_.descriptor();
    const bool choosing = GetMode() == 9;
    setButtonVisible(ToolBar1, tbChoose, choosing);
    pnlQueryChoose->setVisible(choosing);
    setButtonVisible(ToolBar1, tbClose, !choosing);
    pnlQuery->setVisible(!choosing && d.searchPanel);
    if (choosing || d.openOnShow)
        dict_.Open();
    if (!choosing && d.repairOnShow && dict_.NeedsSortRepair())
        dict_.RepairSort();
    // The list opens with the focus on its rows; a picker in its search box.
    if (choosing && pnlQueryChoose->isVisibleTo(this))
        cxEditPY->setFocus();
    else
        cxGrid1DBTableView1->setFocus();
}

void TFrmPublicEdit::applyChooseColumns()
{
    const DictionaryDescriptor &d = dict_.descriptor();
    const TDataSet &ds = qryMain();
    const bool choosing = GetMode() == 9;
    const bool standardsOfAProject = choosing && d.kind == DictionaryKind::CheckProject && !dict_.Filter().isEmpty();
    QHeaderView *header = cxGrid1DBTableView1->horizontalHeader();
    const QStringList names = ds.fieldNames();
    QSet<int> switches;
    for (int c = 0; c < names.size(); ++c) {
        const QString &name = names[c];
        bool shown = false;
        for (const DictField &f : d.fields) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                // A key of another table is shown by the name it has there, in its place.
                shown = f.inGrid && f.editor != DictEditor::Lookup;
                if (f.editor == DictEditor::Check)
                    switches.insert(c);
            }
        }
        for (const DictField &f : d.fields) {
            if (f.editor != DictEditor::Lookup || f.lookupName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            shown = true;
            const int key = header->visualIndex(ds.fieldIndex(f.name));
            if (key >= 0 && header->visualIndex(c) != key + 1)
                header->moveSection(header->visualIndex(c), key + (header->visualIndex(c) > key ? 1 : 0));
        }
        // The initials only where they are searched.
        if (name.compare(QLatin1String("PYIndex"), Qt::CaseInsensitive) == 0)
            shown = choosing && !dict_.NameField.isEmpty();
        if (choosing)
            for (const QString &hidden : d.chooseHidden)
                if (hidden.compare(name, Qt::CaseInsensitive) == 0)
                    shown = false;
        if (standardsOfAProject)
            for (const char *hidden : {"CheckProjectID", "CheckProject", "Unit", "IsLock"})
                if (name.compare(QLatin1String(hidden), Qt::CaseInsensitive) == 0)
                    shown = false;
        cxGrid1DBTableView1->setColumnHidden(c, !shown);
    }
    proxy_.setSwitchColumns(switches);
    proxy_.setSearchColumns(ds.fieldIndex(QStringLiteral("PYIndex")),
                            dict_.NameField.isEmpty() ? -1 : ds.fieldIndex(dict_.NameField));
    fitColumns();
    if (standardsOfAProject) {
        for (const auto &[field, least] : {std::pair{"CheckProjectType", 130}, std::pair{"CheckStandard", 200}}) {
            const int c = ds.fieldIndex(QLatin1String(field));
            if (c >= 0 && cxGrid1DBTableView1->columnWidth(c) < least)
                cxGrid1DBTableView1->setColumnWidth(c, least);
        }
    }
    fitWindow();
}

void TFrmPublicEdit::fitColumns()
{
    // Captions, names and dates show whole (a name field holds at most 80 bytes, forty Chinese characters); a
    // longer text (a remark) is read on the edit page.
    TPublicEditGrid *grid = cxGrid1DBTableView1;
    const int longest = grid->fontMetrics().horizontalAdvance(QString(40, QChar(0x6D4B)));
    grid->resizeColumnsToContents();
    for (int c = 0; c < proxy_.columnCount(); ++c)
        if (!grid->isColumnHidden(c) && grid->columnWidth(c) > longest)
            grid->setColumnWidth(c, longest);
}

void TFrmPublicEdit::fitWindow()
{
    // Once, as the window is shown: as wide as its list, within the screen (beyond that the list scrolls); never
    // narrower than it was made. A window the user has sized keeps its size when the list is opened again.
    if (fitted_ || !shown_)
        return;
    fitted_ = true;
    TPublicEditGrid *grid = cxGrid1DBTableView1;
    int list = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    if (!grid->verticalHeader()->isHidden())
        list += grid->verticalHeader()->sizeHint().width();
    for (int c = 0; c < proxy_.columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            list += grid->columnWidth(c);
    layout()->activate();
    int wanted = width() - grid->width() + list;  // the window's margins beside the list
    const QScreen *s = anchor_ ? anchor_->screen() : screen();
    if (s)
        wanted = qMin(wanted, s->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
}

void TFrmPublicEdit::updateStatus()
{
    if (GetMode() == 9)
        statusText_->setText(PickerParts::CountText(proxy_.rowCount()));
}

void TFrmPublicEdit::syncGridToDataSet()
{
    const int row = qryMain().currentRow();
    const QModelIndex source = row >= 0 ? qryMain().index(row, 0) : QModelIndex();
    const QModelIndex shown = proxy_.mapFromSource(source);
    if (shown.isValid() && cxGrid1DBTableView1->currentIndex().row() != shown.row())
        cxGrid1DBTableView1->setCurrentIndex(shown);
}

void TFrmPublicEdit::applyPinyinFilter(const QString &text)
{
    proxy_.setSearch(text);
    // The focused row is the first shown one when the former one was filtered out.
    if (!cxGrid1DBTableView1->currentIndex().isValid() && proxy_.rowCount() > 0)
        cxGrid1DBTableView1->setCurrentIndex(proxy_.index(0, 0));
}

int TFrmPublicEdit::currentVisibleRow() const
{
    const QModelIndex i = cxGrid1DBTableView1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFrmPublicEdit::choose()
{
    // Only a row the grid shows can be chosen (a filter that shows none picks nothing).
    const QModelIndex i = cxGrid1DBTableView1->currentIndex();
    if (!i.isValid() || proxy_.rowCount() == 0)
        return;
    if (!qryMain().setCurrentRow(proxy_.mapToSource(i).row()))
        return;
    closingWithOk_ = true;
    accept();
}

void TFrmPublicEdit::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(keysFirst_);
    QDialog::hideEvent(event);
}

void TFrmPublicEdit::showEvent(QShowEvent *event)
{
    // The Ctrl keys of maintenance (a picker keeps Ctrl+A for its search box).
    if (GetMode() != 9)
        qApp->installEventFilter(keysFirst_);
    // The list opens before the window takes its place, so that the window is placed at the width of its list.
    if (!shown_) {
        shown_ = true;
        // Descendants and the search controls add to the panels after the window was built.
        TabOrder::FollowLayout(this);
        FormShow();
        if (anchor_)
            PickerParts::PlaceUnder(this, anchor_);
    }
    QDialog::showEvent(event);
}

void TFrmPublicEdit::closeEvent(QCloseEvent *event)
{
    TcxGridView::CommitOpenCell();
    if (qryMain().isEditing()) {
        if (MyApp::AskYesNo(QStringLiteral("是否保存修改"))) {
            if (!qryMain().post()) {
                event->ignore();   // the row stays for the user to mend
                return;
            }
        } else {
            qryMain().cancel();
        }
    }
    QDialog::closeEvent(event);
}

void TFrmPublicEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // A picker leaves without a choice; a maintenance window closes as its button closes it, asking to save a
        // row being edited.
        if (GetMode() == 9)
            reject();
        else
            close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmPublicEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid1DBTableView1 && event->type() == QEvent::KeyPress) {
        // Return on a row does what a double click does: a picker takes the row, a maintenance list edits it.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (GetMode() == 9)
                choose();
            else if (qryMain().recordCount() > 0 && tbEdit->isEnabled())
                tbEdit->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- class operations

std::unique_ptr<TFrmPublicEdit> TFrmPublicEdit::Create(DictionaryKind kind, QWidget *owner)
{
    switch (kind) {
    case DictionaryKind::CheckModel:
        return std::make_unique<TFrmCheckModelDict>(owner);
    case DictionaryKind::Client:
        return std::make_unique<TfrmBaseClient>(owner);
    default:
        return std::make_unique<TFrmPublicEdit>(kind, owner);
    }
}

void TFrmPublicEdit::ShowDictionaryForm(DictionaryKind kind, QWidget *owner)
{
    const std::unique_ptr<TFrmPublicEdit> form = Create(kind, owner);
    form->setNameField(QString());
    if (beforeExec)
        beforeExec(*form);
    form->exec();
}

bool TFrmPublicEdit::ChooseFromDictionary(DictionaryKind kind, QWidget *owner, const QString &nameField,
                                          const QStringList &fieldNames, QStringList &values, QWidget *anchor,
                                          const QString &filter, bool showLeftQueryPanel,
                                          const QVariantList &filterParams)
{
    const std::unique_ptr<TFrmPublicEdit> owned = Create(kind, owner);
    TFrmPublicEdit &form = *owned;
    form.SetMode(9);
    form.pnlLeftQry->setVisible(showLeftQueryPanel);
    form.setNameField(nameField);
    if (anchor) {
        form.ToolBar1->setVisible(false);
        form.ToolBar1->setEnabled(false);
        form.resize(qMin(form.width(), 400), qMin(form.height(), 300));
        form.anchor_ = anchor;   // placed under it when shown, at the width of its list
    }
    form.SetFilter(filter, filterParams);
    if (beforeExec)
        beforeExec(form);
    if (form.exec() != QDialog::Accepted)
        return false;
    QStringList chosen;
    for (const QString &field : fieldNames)
        chosen << form.qryMain().fieldText(field);
    values = chosen;
    return true;
}

void TakeTypedRow(TcxRowEditor *field, std::function<DictionaryPick()> pick,
                  std::function<void(const QStringList &)> take)
{
    QObject::connect(field, &TcxRowEditor::typed, field, [field, pick = std::move(pick), take = std::move(take)] {
        if (const auto row = TDictionary::RowNamed(pick(), field->displayText()))
            take(*row);
    });
}

void ShowGreatKindDicts(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::GreatKind, owner); }
void ShowLittleKindDicts(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::LittleKind, owner); }
void ShowSpecialsDicts(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::Specials, owner); }
void ShowInspectedCompanyDicts(QWidget *owner)
{
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::InspectedCompany, owner);
}
void ShowCheckUnitDicts(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckUnit, owner); }
void ShowUserInfoDicts(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::UserInfo, owner); }
void ShowProducePlaceDicts(QWidget *owner)
{
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::ProducePlace, owner);
}
void ShowProducerDicts(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::Producer, owner); }
void ShowInspectedCompanyTypeDicts(QWidget *owner)
{
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::InspectedCompanyType, owner);
}
void ShowPesticideMeasureDicts(QWidget *owner)
{
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::PesticideMeasure, owner);
}
void ShowFarmers(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::Farmer, owner); }
void ShowFoodPack(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::FoodPack, owner); }
void ShowCheckProjectKindDicts(QWidget *owner)
{
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckProjectKind, owner);
}
void ShowCheckProjectDicts(QWidget *owner)
{
    TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckProject, owner);
}
void ShowCompanyKindDicts(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CompanyKind, owner); }
void ShowCompanyTypeDicts(QWidget *owner) { TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CompanyType, owner); }
