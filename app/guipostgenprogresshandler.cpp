#include "guipostgenprogresshandler.h"

#include "prompt.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProgressDialog>
#include <QSettings>

namespace {

const QString AllowedKey = QStringLiteral("General/allowedprojectcommands");
const QString DeclinedKey = QStringLiteral("General/declinedprojectcommands");

QString commandHash(const QString &commandLine)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(commandLine.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

GUIPostGenProgressHandler::GUIPostGenProgressHandler(QProgressDialog *dialog, QObject *parent)
    : PostGenProgressHandler(parent)
    , mDialog(dialog)
{
    if (mDialog)
        connect(mDialog, SIGNAL(canceled()), this, SLOT(cancelProcessTriggered()));
}

void GUIPostGenProgressHandler::show()
{
    if (mDialog)
        mDialog->show();
}

void GUIPostGenProgressHandler::setLabelText(QString text)
{
    if (mDialog)
        mDialog->setLabelText(text);
}

void GUIPostGenProgressHandler::setCancelButtonText(QString text)
{
    if (mDialog)
        mDialog->setCancelButtonText(text);
}

void GUIPostGenProgressHandler::adjustSize()
{
    if (mDialog)
        mDialog->adjustSize();
}

void GUIPostGenProgressHandler::hide()
{
    if (mDialog)
        mDialog->hide();
}

int GUIPostGenProgressHandler::showMessageBox(QWidget *parent, QString title, QString text,
                                              QString details)
{
    Prompt::Message box;
    box.parent = parent;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = text;
    box.informativeText = details;
    box.buttons = QMessageBox::Ok;
    return Prompt::current().message(box);
}

bool GUIPostGenProgressHandler::confirmProjectCommand(QString commandLine)
{
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    const QString hash = commandHash(commandLine);
    QStringList allowed = settings.value(AllowedKey).toStringList();
    QStringList declined = settings.value(DeclinedKey).toStringList();
    if (allowed.contains(hash))
        return true;
    if (declined.contains(hash))
        return false;
    // Nobody to ask: the command does not run, and the question stays open.
    if (Prompt::hidden())
        return false;

    Prompt::Message box;
    box.icon = QMessageBox::Question;
    box.title = Prompt::applicationTitle();
    box.text = tr("The project asks to run this command after generation:");
    box.informativeText = commandLine;
    box.buttons = QMessageBox::Yes | QMessageBox::No;
    box.defaultButton = QMessageBox::No;
    const bool yes = Prompt::current().message(box) == QMessageBox::Yes;
    if (yes) {
        allowed << hash;
        settings.setValue(AllowedKey, allowed);
    } else {
        declined << hash;
        settings.setValue(DeclinedKey, declined);
    }
    return yes;
}
