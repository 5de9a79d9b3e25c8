#include "foundation/widgets/PYComboBox.h"

#include "foundation/text/Pinyin.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
bool isSearchKey(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}
}  // namespace

TqdmPYComboBox::TqdmPYComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // No automatic completion: the pinyin search decides what is offered.
    setCompleter(nullptr);
    // Typing a text leaves no item chosen until the search or the close-up chooses one.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (currentIndex() >= 0)
            setIndexKeepingText(-1);
    });
    // While the list is down it holds the keyboard; typed keys still belong to the text.
    view()->installEventFilter(this);
}

void TqdmPYComboBox::setDropDownList(bool on)
{
    dropDownList_ = on;
    if (on)
        lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

void TqdmPYComboBox::AddItemValues(const QString &caption, const QStringList &values)
{
    addItem(caption);
    setItemData(count() - 1, values, ValuesRole);
}

QString TqdmPYComboBox::GetItemValue(int index) const
{
    if (currentIndex() < 0)
        return {};
    const QStringList values = itemData(currentIndex(), ValuesRole).toStringList();
    return index >= 0 && index < values.size() ? values[index] : QString();
}

void TqdmPYComboBox::SelectByValue(const QString &value)
{
    for (int i = 0; i < count(); ++i) {
        const QStringList values = itemData(i, ValuesRole).toStringList();
        if (!values.isEmpty() && values.first() == value) {
            setCurrentIndex(i);
            return;
        }
    }
}

void TqdmPYComboBox::setIndexKeepingText(int index)
{
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    const QSignalBlocker block(lineEdit());
    setCurrentIndex(index);
    if (index < 0) {
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(cursor);
    }
}

void TqdmPYComboBox::swapItems(int a, int b)
{
    if (a == b)
        return;
    const QString textA = itemText(a);
    const QVariant valuesA = itemData(a, ValuesRole);
    setItemText(a, itemText(b));
    setItemData(a, itemData(b, ValuesRole), ValuesRole);
    setItemText(b, textA);
    setItemData(b, valuesA, ValuesRole);
}

void TqdmPYComboBox::SearchTyped()
{
    if (!view()->isVisible())
        showPopup();
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    const QString typed = text.toLower();
    int matches = 0;
    {
        const QSignalBlocker block(lineEdit());
        // The n-th match changes places with the item at position n; the order stays so afterwards.
        for (int i = 0; i < count(); ++i) {
            const QString initials = TPYFunc::PinyinInitials(itemText(i)).toLower();
            if (fromHead_ ? initials.startsWith(typed) : initials.contains(typed))
                swapItems(i, matches++);
        }
        // Moving the captions must not rewrite what the user typed.
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(cursor);
    }
    if (matches == 1)
        setCurrentIndex(0);
    else if (matches == 0 && dropDownList_)
        lineEdit()->clear();
}

void TqdmPYComboBox::CloseUp()
{
    if (currentIndex() < 0) {
        const int index = findText(lineEdit()->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            setCurrentIndex(index);
    }
    if (dropDownList_ && currentIndex() < 0)
        lineEdit()->clear();
}

void TqdmPYComboBox::hidePopup()
{
    QComboBox::hidePopup();
    CloseUp();
}

void TqdmPYComboBox::keyReleaseEvent(QKeyEvent *event)
{
    QComboBox::keyReleaseEvent(event);
    if (pyIndex_ && isSearchKey(event->key()) && !event->isAutoRepeat())
        SearchTyped();
}

bool TqdmPYComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isSearchKey(key->key()) || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            if (event->type() == QEvent::KeyPress)
                lineEdit()->event(event);
            else
                keyReleaseEvent(key);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
