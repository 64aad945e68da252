#ifndef DESKTOPSESSION_H
#define DESKTOPSESSION_H

#include <QStringList>

#include <memory>

class ObjectDataBase;
class QvxMainWindow;

// The long-lived objects of one run of the desktop program: the project
// database, the additional database (reference objects), the comparison
// database (the other project of the project comparison) and the main
// window, built in that order and destroyed in the reverse one.
class DesktopSession
{
public:
    explicit DesktopSession(const QStringList &arguments);
    ~DesktopSession();

    // Shows the window unless started hidden, then opens the project named
    // first on the command line or runs the normal start-up.
    void start();

    ObjectDataBase *projectDatabase() const { return mProjectDatabase.get(); }
    ObjectDataBase *additionalDatabase() const { return mAdditionalDatabase.get(); }
    ObjectDataBase *comparisonDatabase() const { return mComparisonDatabase.get(); }
    QvxMainWindow *window() const { return mWindow.get(); }

private:
    QStringList mArguments;
    std::unique_ptr<ObjectDataBase> mProjectDatabase;
    std::unique_ptr<ObjectDataBase> mAdditionalDatabase;
    std::unique_ptr<ObjectDataBase> mComparisonDatabase;
    std::unique_ptr<QvxMainWindow> mWindow;
};

#endif // DESKTOPSESSION_H
