#ifndef QVXMAINWINDOW_SHARED_H
#define QVXMAINWINDOW_SHARED_H

// What the source files of the main window share: the edition names, the
// user settings store, the item data of the lines box entries and the
// standard objects of a CANopen line.

#include <QCoreApplication>
#include <QSettings>
#include <QString>

namespace MainWindowShared {

inline const QString CANopenEdition = QStringLiteral("CANopen Corvane");
inline const QString J1939Edition = QStringLiteral("J1939 Corvane");
inline const QString CANEdition = QStringLiteral("CAN Corvane");
inline const QString EnergyBusEdition = QStringLiteral("EnergyBus Brelvant");

// Item data of the lines box entries that are operations, not lines.
constexpr int AddLineEntry = 255;
constexpr int DuplicateLineEntry = 253;
constexpr int DeleteLineEntry = 254;
constexpr int ChangeLineTypeEntry = 252;
// Nodes from here up are the clipboard and the import staging node.
constexpr int FirstNonLine = 240;
constexpr quint8 LastLine = 239;

// The objects a new CANopen line starts with, and those a protocol other
// than CANopen does without.
inline constexpr quint16 StandardObjects[] = {0x1000, 0x1001, 0x1017, 0x1018, 0x1200};

inline QString edition()
{
    return QCoreApplication::applicationName();
}

inline QSettings userSettings()
{
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

} // namespace MainWindowShared

#endif // QVXMAINWINDOW_SHARED_H
