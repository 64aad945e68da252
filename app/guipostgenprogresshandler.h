#ifndef GUIPOSTGENPROGRESSHANDLER_H
#define GUIPOSTGENPROGRESSHANDLER_H

#include "postgenprogresshandler.h"

class QProgressDialog;

// The post-generation step's progress sink over the main window's busy
// dialog. A command stored in the project is asked about once per command
// text; the answers are kept (as hashes of the text) in the user settings.
class GUIPostGenProgressHandler : public PostGenProgressHandler
{
public:
    GUIPostGenProgressHandler(QProgressDialog *dialog, QObject *parent = nullptr);

    void show() override;
    void setLabelText(QString text) override;
    void setCancelButtonText(QString text) override;
    void adjustSize() override;
    void hide() override;
    int showMessageBox(QWidget *parent, QString title, QString text, QString details) override;
    bool confirmProjectCommand(QString commandLine) override;

private:
    QProgressDialog *mDialog = nullptr;
};

#endif // GUIPOSTGENPROGRESSHANDLER_H
