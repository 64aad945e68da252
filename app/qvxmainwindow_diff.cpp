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
    // An edition leaves out the pages of the protocols it does not offer,
    // unless the project holds lines of them (every edition edits every
    // line of a project it opens) or the comparison lists a difference
    // there: what the unsaved-changes question counts is shown.
    using Protocol = ProjectDiffDialog::Protocol;
    if (edition() == J1939Edition)
        mProjectDiffDialog->setEditionProtocols({Protocol::J1939});
    else if (edition() == CANopenEdition)
        mProjectDiffDialog->setEditionProtocols({Protocol::CANopen});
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
