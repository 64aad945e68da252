/*
 * Copies chosen general settings from another project file into the open project. The user's file
 * choice, the trial open and the copying run in that order, and each stage returns its own result,
 * so the target is written only after the source has opened.
 */
#include "settingsimport.h"

#include "objectdatabase.h"
#include "prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace SettingsImport {

Result importGeneralSettings(QWidget *parent, ObjectDataBase *target, const QStringList &keys)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    const QString lastPath = settings.value(QStringLiteral("importpath"), QStringLiteral(".")).toString();
    // The stored path names a file, so its name is cut off here: "/a/b.qvxp" makes the dialog
    // start in "/a".
    const QString folder = QFileInfo(lastPath).absolutePath();

    const QString file = Prompt::current().openFileName(
        parent, QCoreApplication::translate("SettingsImport", "Select project file"), folder,
        QCoreApplication::translate("SettingsImport", "Project Files (*.qvxp)"));
    if (file.isEmpty() || !target)
        return Result::Cancelled;

    // The temporary database lives only for this call; the unique_ptr frees it on the early return
    // too.
    auto source = std::make_unique<ObjectDataBase>();
    if (!source->openDataBase(file, true)) {
        Prompt::Message box;
        box.parent = parent;
        box.icon = QMessageBox::Warning;
        box.title = Prompt::applicationTitle();
        box.text = QCoreApplication::translate("SettingsImport", "%1 could not be opened as a project.")
                       .arg(QDir::toNativeSeparators(file));
        Prompt::current().message(box);
        return Result::NotAProject;
    }
    for (const QString &key : keys) {
        // Copying an absent key would empty the current value.
        if (source->existGeneralSettingsValue(key))
            target->setGeneralSettingsValue(key, source->getGeneralSettingsValue(key));
    }
    // Reached only after a successful open, so a cancelled or failed import keeps the earlier
    // path.
    settings.setValue(QStringLiteral("importpath"), file);
    return Result::Copied;
}

} // namespace SettingsImport
