#pragma once
// The desktop's opener (xdg-open) played for a test: a script first on PATH that keeps what it was given and ends as
// told, saying on its standard error, as the real one does, that no method was available when it does not end with 0;
// or no opener on PATH at all. PATH is given back when the object goes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class FakeDesktopOpener
{
public:
    // The ends an opener can come to, and whether the operator is then told where the file lies.
    struct Outcome {
        const char *name;
        std::optional<int> exit;  // none: no opener on PATH at all
        bool told;
    };
    static QList<Outcome> Outcomes();

    // In `folder` (made when missing): an opener that ends with `exit`, or none for nullopt.
    FakeDesktopOpener(const QString &folder, std::optional<int> exit);
    ~FakeDesktopOpener();
    FakeDesktopOpener(const FakeDesktopOpener &) = delete;
    FakeDesktopOpener &operator=(const FakeDesktopOpener &) = delete;

    // What the opener was given; empty while it has not run.
    QString given() const;
    // Waits until the opener's process has ended and its end has been handled.
    static bool waitForEnd();

private:
    QString folder_;
    QByteArray path_;
};
