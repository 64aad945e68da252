/*
 * Builds three separate databases, each with a node 0, and a main window that gets plain pointers
 * to them while this object keeps the ownership. start() then decides from the same argument list
 * what the window opens first, and ends by starting the window's delayed jobs.
 */
#include "desktopsession.h"

#include "guiresources.h"
#include "objectdatabase.h"
#include "prompt.h"
#include "qvxmainwindow.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<ObjectDataBase> newProjectWithLine0()
{
    std::unique_ptr<ObjectDataBase> database(new ObjectDataBase);
    database->createNewDataBase();
    database->addNode(0, ObjectDataBase::NODE_DATA_T());
    return database;
}

} // namespace

DesktopSession::DesktopSession(const QStringList &arguments)
    : mArguments(arguments)
{
    initGuiResources();
    Prompt::setHidden(arguments.contains(QStringLiteral("-hidden")));

    mProjectDatabase = newProjectWithLine0();
    // The name must be set on the application before this runs. One containing both words takes
    // the first branch, and one with neither leaves the setting untouched.
    const QString edition = QCoreApplication::applicationName();
    if (edition.contains(QLatin1String("CANopen")))
        mProjectDatabase->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"));
    else if (edition.contains(QLatin1String("J1939")))
        mProjectDatabase->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"));

    mAdditionalDatabase = newProjectWithLine0();
    mAdditionalDatabase->cleanUpStrings();
    mComparisonDatabase = newProjectWithLine0();

    // The window's constructor runs before it is given its databases, so it cannot use them yet;
    // updateLineForms waits until all three are set.
    mWindow.reset(new QvxMainWindow(arguments));
    mWindow->setProjectDatabase(mProjectDatabase.get());
    mWindow->setAdditionalDatabase(mAdditionalDatabase.get());
    mWindow->setComparisonDatabase(mComparisonDatabase.get());
    mWindow->updateLineForms(0, false);
}

DesktopSession::~DesktopSession()
{
    // The window goes first because it holds plain pointers to the databases.
    mWindow.reset();
    mComparisonDatabase.reset();
    mAdditionalDatabase.reset();
    mProjectDatabase.reset();
}

void DesktopSession::start()
{
    if (!mArguments.contains(QStringLiteral("-hidden")))
        mWindow->show();
    const QString first = mArguments.value(1);
    if (mArguments.size() < 2 || first == QLatin1String("-j1939") || first.contains(QLatin1String("--"))) {
        mWindow->doThingsAfterStartup();
    } else {
        if (!mWindow->openProject(first)) {
            mWindow->setStartProjectFailed();
            // The window goes on with a new project, with line 0 and its
            // pages, instead of whatever the refused file left.
            mWindow->on_actionNew_Project_triggered();
        }
        // Also runs after a refused project, then on the new one.
        mWindow->import301();
    }
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    mWindow->invokeDelayedJobs();
}
