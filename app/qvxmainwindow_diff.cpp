// The main window's project comparison: the database the other project is
// read into, the one comparison dialog and the Project Diff command.

#include "qvxmainwindow.h"

#include "projectdiffdialog.h"
#include "qvxmainwindow_shared.h"

using namespace MainWindowShared;

void QvxMainWindow::setComparisonDatabase(ObjectDataBase *database)
{
    mComparisonDatabase = database;
}

ProjectDiffDialog *QvxMainWindow::projectDiffDialog()
{
    if (mProjectDiffDialog)
        return mProjectDiffDialog;
    mProjectDiffDialog = new ProjectDiffDialog(this);
    if (edition() == J1939Edition) {
        mProjectDiffDialog->hideCANRAW();
        mProjectDiffDialog->hideCANopen();
    } else if (edition() == CANopenEdition) {
        mProjectDiffDialog->hideCANRAW();
        mProjectDiffDialog->hideJ1939();
    }
    // The databases live as long as the window; the dialog keeps them.
    mProjectDiffDialog->setProjectDatabase(mProjectDatabase);
    mProjectDiffDialog->setAdditionalDatabase(mComparisonDatabase);
    mProjectDiffDialog->setMultiFlag(true);
    return mProjectDiffDialog;
}

void QvxMainWindow::on_action_Project_Diff_triggered()
{
    ProjectDiffDialog *dialog = projectDiffDialog();
    dialog->setProjectDatabase(mProjectDatabase);
    dialog->setAdditionalDatabase(mComparisonDatabase);
    dialog->setMultiFlag(true);
    dialog->show();
}
