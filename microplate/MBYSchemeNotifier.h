#pragma once
// Announces changes to the schemes that the enzyme-immunoassay window shows: the scheme files were added or
// removed (its scheme menu is filled again), or the model's scheme was loaded anew (its grid is reset).
#include <QObject>

class MBYSchemeNotifier : public QObject
{
    Q_OBJECT
public:
    static MBYSchemeNotifier &instance();

signals:
    void solutionsChanged();
    void solutionReloaded();
};
