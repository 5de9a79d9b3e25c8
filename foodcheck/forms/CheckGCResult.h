#pragma once
// The qualitative/quantitative record entry: the modal window in which one record is entered or edited with its
// items and its chromatogram, or entered from results another program handed over. Its three vertical grids, item
// grid and picture show TGCCheckEntry (foodcheck/GCCheckEntry.h), which holds the rules and the save.
#include "foodcheck/GCCheckEntry.h"
#include "foodcheck/forms/EntryItemGrid.h"
#include "foodcheck/forms/EntryPickers.h"
#include "foodcheck/forms/EntryRows.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TcxCustomRow;
class TcxRowEditor;
class TcxVerticalGrid;

class TfrmGCCheck : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGCCheck(QWidget *owner = nullptr);
    ~TfrmGCCheck() override;

    // A new record (isEdit false) or a stored one; true when the window closed by a save. Nothing opens while a
    // window of this kind is open.
    static bool ShowGCCheckForm(QWidget *owner, bool isEdit, const QString &foodCheckID);
    // A new record with handed-over results and picture file; the picture can be neither replaced nor cleared.
    static bool ShowGCCheckFormWithResults(QWidget *owner, const QList<GCHandedResult> &results,
                                           const QString &pictureFile);
    // Runs before a window made by the show routines enters its modal loop (tests drive the window through it).
    static std::function<void(TfrmGCCheck &)> beforeExec;
    // The template picker of "选择模板(&S)": true with the chosen template's modelid. Until the check-template
    // dictionary is part of the program nothing is chosen.
    static std::function<bool(QWidget *owner, QWidget *anchor, QString &modelId)> chooseTemplate;

    // Showing: lists, then the stored record or a new one; false when a stored record cannot be read.
    bool FormShow();

    TGCCheckEntry &entry() { return entry_; }
    TGCCheckItemModel &itemModel() { return *items_->model(); }
    TcxCustomRow *row(const QString &name) const;
    TcxRowEditor *editor(const QString &rowName, int index = 0) const;
    // The entry's values into every row and the memo.
    void WriteRows();
    // What the picture shows.
    QImage pictureImage() const { return canvas_; }

    // Handlers.
    void btnSaveClick();
    void btnCancelClick();
    // Esc, 取消 and closing the window: asked first when something was entered.
    void reject() override;
    void pmiAddClick();
    void pmiDeleteClick();
    void btnSelModelClick();
    void btnLoadPicClick();
    void btnClearPicClick();
    void cxGrid1Enter();
    void pageChanged(int index);
    // The pickers and maintenance buttons of the rows (row name, editor, button).
    void rowButtonClick(const QString &rowName, int editorIndex, int button);
    // The item grid's project column: picker (0) or maintenance (1) on the current item.
    void checkProjectButtonClick(int button);

    TcxVerticalGrid *cxDBVerticalGrid1 = nullptr;  // left
    TcxVerticalGrid *cxDBVerticalGrid2 = nullptr;  // right
    TcxVerticalGrid *cxDBVerticalGrid3 = nullptr;  // remark
    QTabWidget *cxPageControl1 = nullptr;
    QWidget *tsCheckInfo = nullptr;
    QWidget *tsCheckItems = nullptr;
    QWidget *tsCheckPic = nullptr;
    QTableView *cxGrid1 = nullptr;
    QMenu *pmOperate = nullptr;
    QAction *pmiAdd = nullptr;
    QAction *pmiDelete = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnSelModel = nullptr;
    QPlainTextEdit *CheckProjectMemo = nullptr;
    QLabel *imgPic = nullptr;
    QPushButton *btnLoadPic = nullptr;
    QPushButton *btnClearPic = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRows();
    void buildItems();
    void buildPicture();
    void fillLists();
    void fillKindLists();
    void readEditor(TcxRowEditor *editor);
    void drawPicture();
    bool moveBetweenGrids(QWidget *from, int key);

    TGCCheckEntry entry_;
    EntryRows rows_;
    EntryPickers pickers_;
    EntryItemGrid *items_ = nullptr;
    QImage canvas_;
};
