#include "foundation/shell/forms/WidgetPresenter.h"

#include "foundation/text/WinColor.h"
#include "foundation/widgets/CaptionWidth.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace {

// A message box that keeps at least the width its caption needs; Qt sizes the box for its text and buttons, with
// a caption allowance too small for the title bars of window managers.
class CaptionedMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    // Qt sets the box's size again whenever its layout changes; each time, the caption's width wins.
    void resizeEvent(QResizeEvent *event) override
    {
        QMessageBox::resizeEvent(event);
        fitCaption();
    }

private:
    void fitCaption()
    {
        const int wanted = CaptionWidth::Of(windowTitle());
        if (width() < wanted)
            setFixedWidth(wanted);
    }
};

QWidget *parentWindow()
{
    QWidget *w = QApplication::activeWindow();
    return w ? w : QApplication::activeModalWidget();
}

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

bool WidgetPresenter::message(const MessageRequest &request)
{
    CaptionedMessageBox box(parentWindow());
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    switch (request.icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::None: break;
    }
    switch (request.buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
    const int answer = box.exec();
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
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
    return QFileDialog::getOpenFileName(parentWindow(), request.title, proposed(request), qtFilter(request.filter));
}

QString WidgetPresenter::saveFileName(const FileRequest &request)
{
    return withExtension(
        QFileDialog::getSaveFileName(parentWindow(), request.title, proposed(request), qtFilter(request.filter)),
        request.defaultExt);
}

QString WidgetPresenter::directory(const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(parentWindow(), title, start);
}

std::optional<QString> WidgetPresenter::inputText(const QString &caption, const QString &prompt, const QString &value)
{
    QInputDialog dialog(parentWindow());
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
    const QColor chosen = QColorDialog::getColor(WinColor::ToColor(color), parentWindow());
    return chosen.isValid() ? std::optional<int>(WinColor::FromColor(chosen)) : std::nullopt;
}
