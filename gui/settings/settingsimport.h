#ifndef SETTINGSIMPORT_H
#define SETTINGSIMPORT_H

#include <QStringList>

class ObjectDataBase;
class QWidget;

// "Import Settings" of the settings pages: asks for another project file
// in a file dialog that starts in the folder of the user setting
// `importpath`, opens it with a temporary project database and copies the
// given general settings into the project. A key the other project lacks
// is not copied. A file that does not open as a project copies nothing,
// keeps `importpath` and warns.
namespace SettingsImport {

enum class Result { Cancelled, NotAProject, Copied };

Result importGeneralSettings(QWidget *parent, ObjectDataBase *target, const QStringList &keys);

} // namespace SettingsImport

#endif // SETTINGSIMPORT_H
