#pragma once
// Announces changes that the microplate windows show: the scheme files were added or removed (the enzyme-immunoassay
// window's scheme menu is filled again), the model's scheme was loaded anew (its grid is reset), or a test was saved
// (the record query lists it).
#include <QObject>

class MBYSchemeNotifier : public QObject
{
    Q_OBJECT
public:
    static MBYSchemeNotifier &instance();

signals:
    void solutionsChanged();
    void solutionReloaded();
    void testSaved();
};
