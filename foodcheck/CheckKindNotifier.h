#pragma once
// Announces a replaced check-kind dictionary, so that open windows reload their check kinds. It lives on the
// main thread; the download emits it there after its transaction has been committed.
#include <QObject>

class CheckKindNotifier : public QObject
{
    Q_OBJECT
public:
    static CheckKindNotifier &instance();

signals:
    void CheckKindsReplaced();

private:
    CheckKindNotifier() = default;
};
