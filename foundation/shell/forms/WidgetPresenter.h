#pragma once
#include "platform/Presenter.h"

#include <QString>
#include <QTranslator>
#include <memory>

// Shows the program's message boxes, file dialogs and input boxes as real Qt dialogs; message and input boxes are at
// least as wide as the window manager needs to show their captions whole, and a message taller than the screen
// scrolls inside its box.
class WidgetPresenter : public Presenter
{
public:
    // Qt's own texts in Chinese, whatever the system's language: the standard buttons ("确定", "是", "否", "取消"),
    // the file and the print dialogs. The translation of Qt's base module (qtbase_zh_CN) from Qt's translations
    // folder, installed on the application for as long as the returned translator lives; nullptr when it cannot be
    // loaded (the dialogs then stay in English).
    static std::unique_ptr<QTranslator> InstallQtTranslation();

    bool message(const MessageRequest &request) override;
    SaveAnswer askSave(const MessageRequest &request) override;
    QString openFileName(const FileRequest &request) override;
    QString saveFileName(const FileRequest &request) override;
    QString directory(const QString &title, const QString &start) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value) override;
    std::optional<int> chooseColor(int color) override;

    // "描述(*.a)|*.a|..." as the program writes filters, in Qt's form "描述(*.a);;...".
    static QString qtFilter(const QString &filter);
};
