#include "foundation/shell/forms/WidgetPresenter.h"

#include "foundation/text/WinColor.h"
#include "foundation/widgets/CaptionWidth.h"
#include "foundation/widgets/DialogOwner.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTranslator>

namespace {

// A message box that keeps at least the width its caption needs (Qt sizes the box for its text and buttons, with
// a caption allowance too small for the title bars of window managers), shows each line of its text whole where
// the screen has room (Qt would break a path such as /dev/ttyUSB0 at its slashes, and cut a line wider than 1000
// pixels), scrolls a text taller than the screen inside the box (Qt would make the box taller than the screen, its
// buttons out of reach), and opens over its owner, also when that is an MDI child.
class CaptionedMessageBox : public QMessageBox
{
public:
    // What a box needs of the screen's height beside its text: the title bar, margins and the buttons.
    static constexpr int TallestTextRoom = 200;

    explicit CaptionedMessageBox(QWidget *owner)
        : QMessageBox(owner)
        , owner_(owner)
    {
    }

    void fitText()
    {
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const QScreen *s = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
        if (!label || !s)
            return;
        const QStringList lines = text().split(QLatin1Char('\n'));
        int longest = 0;
        for (const QString &line : lines)
            longest = qMax(longest, label->fontMetrics().horizontalAdvance(line));
        // As wide as the screen allows, less the room of the icon and margins: a path told to the operator is read
        // whole, also beyond the width Qt would give the box on its own (where it breaks lines anywhere).
        const QRect room = s->availableGeometry();
        const int widest = room.width() - 100;
        const int width = qMax(0, qMin(longest + 1, widest));
        // A text taller than the screen leaves room for (a list of samples): it scrolls inside the box, so that
        // the box and its buttons stay on the screen.
        const int textHeight = int(lines.size()) * label->fontMetrics().lineSpacing();
        const int tallest = room.height() - TallestTextRoom;
        if (textHeight <= tallest) {
            label->setMinimumWidth(width);
            return;
        }
        auto *grid = qobject_cast<QGridLayout *>(layout());
        const int at = grid ? grid->indexOf(label) : -1;
        if (at < 0)
            return;
        int row = 0, column = 0, rows = 1, columns = 1;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        grid->removeWidget(label);
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("msgbox_scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(label);
        label->setMinimumWidth(width);
        scroll->setMinimumWidth(qMin(width + scroll->verticalScrollBar()->sizeHint().width(), widest));
        scroll->setFixedHeight(qMax(label->fontMetrics().lineSpacing(), tallest));
        grid->addWidget(scroll, row, column, rows, columns);
    }

protected:
    // Qt sets the box's size again whenever its layout changes; each time, the caption's width wins.
    void resizeEvent(QResizeEvent *event) override
    {
        QMessageBox::resizeEvent(event);
        fitCaption();
    }
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        fitCaption();
        placeOverOwner();
    }

private:
    void fitCaption()
    {
        // The caption's width, and the text's where Qt made the box narrower than its lines.
        const int wanted = qMax(CaptionWidth::Of(windowTitle()), layout() ? layout()->minimumSize().width() : 0);
        if (width() < wanted)
            setFixedWidth(wanted);
    }
    // Qt centres a dialog over its owner's window; an MDI child is a part of the main window.
    void placeOverOwner()
    {
        if (!owner_ || !owner_->isVisible() || owner_->isWindow())
            return;
        const QRect over(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
        QRect box(QPoint(0, 0), frameGeometry().size());
        box.moveCenter(over.center());
        if (const QScreen *s = owner_->screen()) {
            const QRect room = s->availableGeometry();
            box.moveLeft(qBound(room.left(), box.left(), qMax(room.left(), room.right() - box.width() + 1)));
            box.moveTop(qBound(room.top(), box.top(), qMax(room.top(), room.bottom() - box.height() + 1)));
        }
        move(box.topLeft());
    }

    QPointer<QWidget> owner_;
};

QString proposed(const FileRequest &r)
{
    if (r.fileName.isEmpty())
        return r.directory;
    return r.directory.isEmpty() ? r.fileName : r.directory + QLatin1Char('/') + r.fileName;
}

QString withExtension(QString name, const QString &defaultExt)
{
    if (name.isEmpty() || defaultExt.isEmpty())
        return name;
    QString ext = defaultExt;
    ext.remove(QLatin1Char('*'));
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    if (QFileInfo(name).suffix().isEmpty())
        name += ext;
    return name;
}
}  // namespace

std::unique_ptr<QTranslator> WidgetPresenter::InstallQtTranslation()
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

namespace {

// The box of a request, with its caption, text and icon; its buttons are the caller's.
QPointer<CaptionedMessageBox> presenterBox(const MessageRequest &request)
{
    // On the heap: the owner takes its child along should it close while the box is open.
    QPointer<CaptionedMessageBox> box = new CaptionedMessageBox(DialogOwner::Of(request.owner));
    box->setWindowTitle(request.caption);
    box->setText(request.text);
    switch (request.icon) {
    case MessageIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box->setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box->setIcon(QMessageBox::Question); break;
    case MessageIcon::None: break;
    }
    return box;
}

// Shows the box until it is answered; the standard button that answered it (Esc: the cancelling one).
int presenterAnswer(QPointer<CaptionedMessageBox> box)
{
    box->fitText();
    const int answer = box->exec();
    delete box.data();
    return answer;
}

void setSaveButtons(QMessageBox &box)
{
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
}

}  // namespace

bool WidgetPresenter::message(const MessageRequest &request)
{
    QPointer<CaptionedMessageBox> box = presenterBox(request);
    switch (request.buttons) {
    case MessageButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::SaveDontSaveCancel: setSaveButtons(*box); break;
    }
    const int answer = presenterAnswer(box);
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes || answer == QMessageBox::Save;
}

SaveAnswer WidgetPresenter::askSave(const MessageRequest &request)
{
    QPointer<CaptionedMessageBox> box = presenterBox(request);
    setSaveButtons(*box);
    switch (presenterAnswer(box)) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::DontSave;
    default: return SaveAnswer::Cancel;
    }
}

QString WidgetPresenter::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        if (!label.contains(QLatin1Char('(')))
            label += QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                     QLatin1Char(')');
        out << label;
    }
    return out.join(QStringLiteral(";;"));
}

QString WidgetPresenter::openFileName(const FileRequest &request)
{
    return QFileDialog::getOpenFileName(DialogOwner::Current(), request.title, proposed(request),
                                        qtFilter(request.filter));
}

QString WidgetPresenter::saveFileName(const FileRequest &request)
{
    return withExtension(
        QFileDialog::getSaveFileName(DialogOwner::Current(), request.title, proposed(request),
                                     qtFilter(request.filter)),
        request.defaultExt);
}

QString WidgetPresenter::directory(const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(DialogOwner::Current(), title, start);
}

std::optional<QString> WidgetPresenter::inputText(const QString &caption, const QString &prompt, const QString &value)
{
    QInputDialog dialog(DialogOwner::Current());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);
    // The dialog takes the width of its fields: the input field is made wide enough for the caption.
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
        edit->setMinimumWidth(CaptionWidth::Of(caption) - margins.left() - margins.right());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<int> WidgetPresenter::chooseColor(int color)
{
    const QColor chosen = QColorDialog::getColor(WinColor::ToColor(color), DialogOwner::Current());
    return chosen.isValid() ? std::optional<int>(WinColor::FromColor(chosen)) : std::nullopt;
}
