#ifndef GUIHELPER_H
#define GUIHELPER_H

#include "gernix_global.h"

#include <QMessageBox>
#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QSettings;
class QTableWidget;
class QWidget;

// Static helpers for dialogs: message boxes placed over a widget, combo-box
// selection by item data, bold labels, and saving and restoring the state of
// a dialog's widgets in a settings store, keyed by the widgets' object names.
class GERNIX_EXPORT GuiHelper
{
public:
    GuiHelper();

    static int showMessageBox(QWidget *parent, const QString &title, const QString &text,
                              const QString &informativeText,
                              QFlags<QMessageBox::StandardButton> buttons, QMessageBox::Icon icon);
    static int showNonBlockingMessageBox(QWidget *parent, const QString &title, const QString &text,
                                         const QString &informativeText,
                                         QFlags<QMessageBox::StandardButton> buttons,
                                         QMessageBox::Icon icon);
    static bool setComboboxValue(QComboBox *comboBox, const QVariant &value, int *index = nullptr);
    static void makeLabelBold(QLabel *label, bool bold);

    static void saveTable(QTableWidget *table, QSettings &settings);
    static void restoreTable(QTableWidget *table, QSettings &settings);

    static void saveSettings(QWidget *widget, const QString &group, const QString &fileName = QString(),
                             QSettings *settings = nullptr);
    static void restoreSettings(QWidget *widget, const QString &group,
                                const QString &fileName = QString(), QSettings *settings = nullptr);
};

#endif // GUIHELPER_H
