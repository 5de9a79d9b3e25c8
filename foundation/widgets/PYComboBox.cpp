#include "foundation/widgets/PYComboBox.h"

#include "foundation/text/Pinyin.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The keys the open list hands on to the text.
bool isTextKey(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ||
           key == Qt::Key_Backspace || key == Qt::Key_Delete;
}

// Whether `after` is `before` with characters taken out and none put in (Backspace, Delete, a cut).
bool onlyDeleted(const QString &before, const QString &after)
{
    if (after.size() >= before.size())
        return false;
    qsizetype same = 0;
    while (same < after.size() && after[same] == before[same])
        ++same;
    return before.endsWith(QStringView(after).mid(same));
}
}  // namespace

TqdmPYComboBox::TqdmPYComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // No automatic completion: the pinyin search decides what is offered.
    setCompleter(nullptr);
    // Typing a text leaves no item chosen until the search or the close-up chooses one. The search follows the
    // text however the operator put it there: typed keys, an input method's commit (the characters chosen, or the
    // letters Return commits), a paste; taking characters out searches nothing, so that Backspace after a chosen
    // name does not choose it again. Qt tells the edit before the change, so `shown_` still holds the text before;
    // the change is told with the edited text even when the search has replaced it, so the box's own is kept.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        const bool deleted = onlyDeleted(shown_, text);
        if (currentIndex() >= 0)
            setIndexKeepingText(-1);
        if (pyIndex_ && !deleted && !text.isEmpty())
            SearchTyped();
    });
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { shown_ = lineEdit()->text(); });
    // While the list is down it holds the keyboard; typed keys and an input method's text still belong to the text.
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
        // The n-th match changes places with the item at position n; the order stays so afterwards. Letters match
        // the initials; the characters an input method committed match the name itself.
        for (int i = 0; i < count(); ++i) {
            const QString name = itemText(i).toLower();
            const QString initials = TPYFunc::PinyinInitials(name).toLower();
            if (fromHead_ ? initials.startsWith(typed) || name.startsWith(typed)
                          : initials.contains(typed) || name.contains(typed))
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

bool TqdmPYComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()) {
        if (event->type() == QEvent::InputMethod)
            return lineEdit()->event(event);
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            isTextKey(static_cast<QKeyEvent *>(event)->key())) {
            lineEdit()->event(event);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
