/*
 * Supplies the parts that picker windows share. AttachSearch passes each text change of a search
 * line edit to `narrow` and installs SearchKeys on the box; SearchKeys decides for each key press
 * whether the box keeps the key, whether the key moves the list's row, and when `take` runs. Shows
 * is the row filter, CountText builds the count caption, and PlaceUnder puts the window next to
 * its field within the screen.
 */
#include "foundation/widgets/PickerParts.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

namespace {

class SearchKeys : public QObject
{
public:
    SearchKeys(QLineEdit *box, QAbstractItemView *list, std::function<void()> take)
        : QObject(box)
        , box_(box)
        , list_(list)
        , take_(std::move(take))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *k = static_cast<QKeyEvent *>(event);
        // Cleared on the first key press of any kind, so only the box's very first press ever
        // counts as first.
        const bool first = firstKey_;
        firstKey_ = false;
        const int rows = list_->model() ? list_->model()->rowCount() : 0;
        switch (k->key()) {
        case Qt::Key_Escape:
            // On an empty box Esc is not consumed and goes on to the window.
            if (box_->text().isEmpty())
                return false;
            box_->clear();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // An auto-repeated Return as the first key is swallowed without taking, and so is a
            // Return while the list has no rows.
            if (!(first && k->isAutoRepeat()) && rows > 0)
                take_();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (rows == 0)
                return true;
            const QModelIndex current = list_->currentIndex();
            // With no current row, either arrow starts at row 0; otherwise the step is clamped, so
            // Up on row 0 and Down on the last row stay where they are.
            const int row = !current.isValid()
                                ? 0
                                : qBound(0, current.row() + (k->key() == Qt::Key_Up ? -1 : 1), rows - 1);
            const QModelIndex to = list_->model()->index(row, current.isValid() ? current.column() : 0);
            list_->setCurrentIndex(to);
            // Selects the whole row so that the highlight follows the new current index.
            list_->selectionModel()->select(to, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return true;
        }
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            // These editing, cursor and Tab keys are not consumed, so the box or the focus chain
            // handles them.
            return false;
        default:
            break;
        }
        const QString text = k->text();
        if (text.isEmpty())
            return false;
        // Initials are Latin letters and digits; a Chinese character a key carries searches the names.
        const QChar c = text.at(0);
        // Returning true drops the key: a space or '-' is dropped, while 'a', '5' or '山' reach the
        // box.
        const bool allowed = c == QLatin1Char('&') || c == QLatin1Char('(') || c == QLatin1Char('.') ||
                             (c.unicode() < 128 ? c.isLetterOrNumber() : c.isLetter());
        return !allowed;
    }

private:
    QLineEdit *box_;
    QAbstractItemView *list_;
    std::function<void()> take_;
    bool firstKey_ = true;
};

}  // namespace

namespace PickerParts {

void AttachSearch(QLineEdit *box, QAbstractItemView *list, std::function<void(const QString &)> narrow,
                  std::function<void()> take)
{
    // The list follows the box's text however it got there: keys, an input method's commit, a paste.
    QObject::connect(box, &QLineEdit::textChanged, box, std::move(narrow));
    box->installEventFilter(new SearchKeys(box, list, std::move(take)));
}

bool Shows(const QString &search, const QString &initials, const QString &name)
{
    const QString text = search.trimmed();
    return text.isEmpty() || initials.contains(text, Qt::CaseInsensitive) || name.contains(text, Qt::CaseInsensitive);
}

QString CountText(int rows)
{
    return QStringLiteral("总共有") + QString::number(rows) + QStringLiteral("条数据");
}

void PlaceUnder(QWidget *window, const QWidget *field)
{
    // Without a screen, placement uses a 1024 by 768 area at the origin.
    const QRect screen = field->screen() ? field->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QPoint topLeft = field->mapToGlobal(QPoint(0, 0));
    int x = topLeft.x();
    // right() is inclusive, so right()+1 is the first column past the screen. Example: a screen
    // spanning 0..1023, a field at x 900 and 100 wide, and a window 300 wide give 1200 > 1024, so
    // x = 900 + 100 - 300 = 700.
    if (x + window->width() > screen.right() + 1)
        x = topLeft.x() + field->width() - window->width();
    int y = topLeft.y() + field->height();
    // Only x is held to the screen's left edge below; y is not clamped.
    if (y + window->height() > screen.bottom() + 1)
        y = topLeft.y() - window->height();
    window->move(qMax(x, screen.left()), y);
}

}  // namespace PickerParts
