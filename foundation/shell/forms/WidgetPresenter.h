#pragma once
#include "platform/Presenter.h"

// Shows the program's message boxes, file dialogs and input boxes as real Qt dialogs.
class WidgetPresenter : public Presenter
{
public:
    bool message(const MessageRequest &request) override;
    QString openFileName(const FileRequest &request) override;
    QString saveFileName(const FileRequest &request) override;
    QString directory(const QString &title, const QString &start) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value) override;
    std::optional<int> chooseColor(int color) override;

    // "描述(*.a)|*.a|..." as the program writes filters, in Qt's form "描述(*.a);;...".
    static QString qtFilter(const QString &filter);
};
