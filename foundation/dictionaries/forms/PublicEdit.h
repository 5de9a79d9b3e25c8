#pragma once
// The dictionary window: maintenance (a browse grid of all rows, an edit page with a vertical grid of the current
// row, a tool bar and Ctrl shortcuts) and choosing (the picker of the entry forms: unlocked rows only, filtered by
// the pinyin initials the user types, placed under the field that asked). Which dictionary it shows comes from
// its descriptor (foundation/dictionaries/Dictionary.h); the search controls of some dictionaries are added by the
// dictionary's own setup (DictionaryForms.cpp).
#include "foundation/dictionaries/Dictionary.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <memory>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QStatusBar;
class QToolBar;
class QToolButton;
class QFrame;

// The browse grid: drag a row onto another to move it in the sort order (while the rows are in that order).
class TPublicEditGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TPublicEditGrid(QWidget *parent = nullptr);
    std::function<bool(int sourceRow, int targetRow)> onMoveRow;   // rows of the proxy

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool movable() const;
    bool acceptable(const QPoint &pos) const;
};

// The rows the browse grid shows: the picker's pinyin filter over the dictionary's rows, with the switches of a row
// (locked, an administrator, ...) as check boxes.
class TPublicEditList : public QSortFilterProxyModel
{
public:
    void setSwitchColumns(QSet<int> columns) { switches_ = std::move(columns); }
    bool isSwitchColumn(int column) const { return switches_.contains(column); }
    // The picker's search over the rows' initials and names (columns of the source; -1: none).
    void setSearchColumns(int initials, int name);
    void setSearch(const QString &text);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QSet<int> switches_;   // columns of the source
    int initialsColumn_ = -1;
    int nameColumn_ = -1;
    QString search_;
};

class TFrmPublicEdit : public QDialog
{
    Q_OBJECT
public:
    TFrmPublicEdit(DictionaryKind kind, QWidget *owner = nullptr);
    ~TFrmPublicEdit() override;

    // Maintenance: shows the dictionary modally.
    static void ShowDictionaryForm(DictionaryKind kind, QWidget *owner = nullptr);
    // The picker: on OK, values[i] gets the text of fieldNames[i] of the chosen row; cancelled, values is left as
    // it was. filter is a condition of our own code with its values bound.
    static bool ChooseFromDictionary(DictionaryKind kind, QWidget *owner, const QString &nameField,
                                     const QStringList &fieldNames, QStringList &values, QWidget *anchor = nullptr,
                                     const QString &filter = {}, bool showLeftQueryPanel = false,
                                     const QVariantList &filterParams = {});
    static bool ChooseFromDictionary(const DictionaryPick &pick, QWidget *owner, QStringList &values,
                                     QWidget *anchor = nullptr, bool showLeftQueryPanel = false)
    {
        return ChooseFromDictionary(pick.kind, owner, pick.nameField, pick.fields, values, anchor, pick.filter,
                                    showLeftQueryPanel, pick.params);
    }
    // Runs before a form made by the two routines above is shown (tests drive the modal window through it).
    static std::function<void(TFrmPublicEdit &)> beforeExec;
    // The window of a dictionary: the descendant of the kinds that have one (check templates, market clients),
    // else this base form.
    static std::unique_ptr<TFrmPublicEdit> Create(DictionaryKind kind, QWidget *owner = nullptr);

    TDictionary &dictionary() { return dict_; }
    TDataSet &qryMain() { return dict_.qryMain(); }
    int GetMode() const { return dict_.Mode; }
    void SetMode(int mode);
    void SetEditMode(int mode);
    QString GetFieldText(const QString &field) const;
    void SetFilter(const QString &filter, const QVariantList &params = {}) { dict_.SetFilter(filter, params); }
    void setNameField(const QString &field) { dict_.NameField = field; }

    // Reopens the list (the descendant's query with the current filter and search).
    void reopen();
    // The pinyin filter of the choose grid.
    void applyPinyinFilter(const QString &text);
    int visibleRowCount() const { return proxy_.rowCount(); }
    const TPublicEditList &list() const { return proxy_; }
    // The proxy row of a data-set row and back.
    int currentVisibleRow() const;
    void choose();   // closes with OK when a row is shown and current

    // Components descendants and tests reach by name.
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tbAdd = nullptr, *tbEdit = nullptr, *tbDelete = nullptr, *tbView = nullptr, *tbSave = nullptr,
                *tbBrowse = nullptr, *tbClose = nullptr, *tbChoose = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    QWidget *tsBrowse = nullptr, *tsEdit = nullptr;
    TPublicEditGrid *cxGrid1DBTableView1 = nullptr;
    TcxVerticalGrid *cxDBVerticalGrid1 = nullptr;
    QFrame *pnlQuery = nullptr, *pnlQueryChoose = nullptr, *pnlLeftQry = nullptr;
    QLineEdit *cxEditPY = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // What descendants extend (each calls the base where the dictionary keeps the base behaviour).
    virtual void FormShow();
    virtual void tbDeleteClick();
    virtual void tbBrowseClick();

private:
    void buildWindow();
    void buildEditPage();
    void tbAddClick();
    void tbEditClick();
    void tbSaveClick();
    void updateStatus();
    void refillChoiceLists();
    void syncGridToDataSet();
    void applyChooseColumns();
    void fitColumns();
    void fitWindow();
    bool editorsHoldTheirTexts();
    // The control Tab stops at for a field of the edit page (nullptr for a field without an editor).
    QWidget *fieldStop(const QString &field) const;
    void focusFirstField();
    void focusRefusedField();

    TDictionary dict_;
    TPublicEditList proxy_;
    QPointer<QWidget> anchor_;   // the picker's field, under which it opens
    bool fitted_ = false;        // the window took its list's width once
    bool shown_ = false;
    bool closingWithOk_ = false;
    QHash<QString, TcxRowEditor *> editors_;
    QLabel *statusText_ = nullptr;
    QObject *keysFirst_ = nullptr;   // gives the window's Ctrl keys precedence over its fields while it is shown
};

// The maintenance show routine of each dictionary (the main window's dictionary actions call these).
void ShowGreatKindDicts(QWidget *owner = nullptr);
void ShowLittleKindDicts(QWidget *owner = nullptr);
void ShowSpecialsDicts(QWidget *owner = nullptr);
void ShowInspectedCompanyDicts(QWidget *owner = nullptr);
void ShowCheckUnitDicts(QWidget *owner = nullptr);
void ShowUserInfoDicts(QWidget *owner = nullptr);
void ShowProducePlaceDicts(QWidget *owner = nullptr);
void ShowProducerDicts(QWidget *owner = nullptr);
void ShowInspectedCompanyTypeDicts(QWidget *owner = nullptr);
void ShowPesticideMeasureDicts(QWidget *owner = nullptr);
void ShowFarmers(QWidget *owner = nullptr);
void ShowFoodPack(QWidget *owner = nullptr);
void ShowCheckProjectKindDicts(QWidget *owner = nullptr);
void ShowCheckProjectDicts(QWidget *owner = nullptr);
void ShowCompanyKindDicts(QWidget *owner = nullptr);
void ShowCompanyTypeDicts(QWidget *owner = nullptr);

// A picker field that also takes a typed name or pinyin initials: a text typed into it and left (Tab, Return) that
// names a row of its picker's list (TDictionary::RowNamed) takes that row as the picker would, `take` getting its
// fields; a text that names none stays as typed.
void TakeTypedRow(TcxRowEditor *field, std::function<DictionaryPick()> pick,
                  std::function<void(const QStringList &)> take);

// The search controls of the dictionaries that have them (little kinds, species, places, check items).
void AddDictionarySearchControls(TFrmPublicEdit &form);
