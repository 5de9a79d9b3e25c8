#pragma once
// A combo box whose items carry a list of values each and which finds items by pinyin initials: as the user types
// letters or digits, or an input method commits a text (the letters, or the characters of a name), the list drops
// down and the items whose initials (or names) contain, or begin with, the text move to the top.
#include <QComboBox>
#include <QStringList>

class TqdmPYComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool PYIndex READ PYIndex WRITE setPYIndex)
    Q_PROPERTY(bool FromHead READ FromHead WRITE setFromHead)
    Q_PROPERTY(bool DropDownList READ DropDownList WRITE setDropDownList)
public:
    // The payload of one item: a list of texts (held under this role).
    static constexpr int ValuesRole = Qt::UserRole + 1;

    explicit TqdmPYComboBox(QWidget *parent = nullptr);

    bool PYIndex() const { return pyIndex_; }
    void setPYIndex(bool on) { pyIndex_ = on; }
    bool FromHead() const { return fromHead_; }
    void setFromHead(bool on) { fromHead_ = on; }
    bool DropDownList() const { return dropDownList_; }
    // Only listed items may stand in the box; the edit field also loses its context menu.
    void setDropDownList(bool on);

    // Adds an item with that caption whose payload is a copy of values.
    void AddItemValues(const QString &caption, const QStringList &values);
    // The value at `index` of the selected item's payload; empty without a selection or such a value.
    QString GetItemValue(int index) const;
    // Selects the first item whose first value equals `value`; the selection stays when there is none.
    void SelectByValue(const QString &value);

    // The search run by every text the user puts into the box but a deletion.
    void SearchTyped();
    // What happens when the list closes: the item whose caption is the text is chosen; with DropDownList a text
    // that names no item is cleared.
    void CloseUp();

    void hidePopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void swapItems(int a, int b);
    // Changes the current index without touching the typed text.
    void setIndexKeepingText(int index);

    bool pyIndex_ = true;
    bool fromHead_ = false;
    bool dropDownList_ = false;
    QString shown_;   // the text the box shows, until an edit has been handled
};
