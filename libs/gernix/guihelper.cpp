/*
 * Saves the state of a widget's descendants to a settings store and reads it back, and shows
 * message boxes centred over a parent. saveSettings and restoreSettings mirror each other: both
 * pick their store through Store, open the caller's group and walk the descendants one widget type
 * at a time, with persisted deciding which take part. Tables opt in by a property of their own and
 * go last, inside the same group. Keys and value formats must stay the same on both sides, and
 * renaming a widget orphans its saved value.
 */
#include "guihelper.h"

#include "qhexedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>

#include <memory>

namespace {

// For this property and the next, presence counts, not value: a widget with ExcludeSaving set to
// false is still skipped.
const char excludeSavingProperty[] = "ExcludeSaving";
const char saveTableProperty[] = "SaveTable";
const char dataSuffix[] = "_data";

// With a parent at x 100 and 800 wide, a box 300 wide goes to 100 + 400 - 150 = 350.
void centreOver(QWidget *box, QWidget *parent)
{
    box->move(parent->pos().x() + parent->width() / 2 - box->width() / 2,
              parent->pos().y() + parent->height() / 2 - box->height() / 2);
}

void fillBox(QMessageBox *box, const QString &title, const QString &text, const QString &informativeText,
             QFlags<QMessageBox::StandardButton> buttons, QMessageBox::Icon icon)
{
    box->setWindowTitle(title);
    box->setInformativeText(informativeText);
    box->setText(text);
    box->setStandardButtons(buttons);
    box->setIcon(icon);
}

// The store given by the caller, or one made for this call only.
class Store
{
public:
    // A given store wins over a file name, and a file name over the application's default store. A
    // store made here ends with this object; a given one is left to the caller.
    Store(const QString &fileName, QSettings *given)
    {
        if (given) {
            settings = given;
        } else if (!fileName.isEmpty()) {
            owned = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
            settings = owned.get();
        } else {
            owned = std::make_unique<QSettings>(
                QCoreApplication::organizationName(),
                QCoreApplication::instance()
                    ? QCoreApplication::instance()->property("AppNameWithVersion").toString()
                    : QString());
            settings = owned.get();
        }
    }
    QSettings &operator*() const { return *settings; }
    QSettings *operator->() const { return settings; }

private:
    std::unique_ptr<QSettings> owned;
    QSettings *settings = nullptr;
};

// The skip rules shared by saving and restoring.
bool persisted(const QWidget *widget)
{
    if (widget->property(excludeSavingProperty).isValid())
        return false;
    if (widget->objectName().isEmpty())
        return false;
    if (auto *lineEdit = qobject_cast<const QLineEdit *>(widget); lineEdit && lineEdit->isReadOnly())
        return false;
    if (auto *groupBox = qobject_cast<const QGroupBox *>(widget); groupBox && !groupBox->isCheckable())
        return false;
    return true;
}

// The search covers the whole subtree but not root itself, and also matches subclasses of W. The
// object name becomes the settings key, so two widgets of the same name share one entry.
template<typename W, typename F>
void forEachPersisted(QWidget *root, F action)
{
    for (W *widget : root->findChildren<W *>()) {
        if (persisted(widget))
            action(widget, widget->objectName());
    }
}

} // namespace

GuiHelper::GuiHelper()
{
}

int GuiHelper::showMessageBox(QWidget *parent, const QString &title, const QString &text,
                              const QString &informativeText, QFlags<QMessageBox::StandardButton> buttons,
                              QMessageBox::Icon icon)
{
    QMessageBox box;
    fillBox(&box, title, text, informativeText, buttons, icon);
    if (parent)
        parent->raise();
    // Shown before centring, because the box gets its final size when it is shown; exec then
    // blocks until the user answers.
    box.show();
    if (parent)
        centreOver(&box, parent);
    return box.exec();
}

// Returns -1 in every case, as it does not wait for the answer. The box has to outlive the call,
// so it lives on the heap, owned by the parent; without a parent no box is shown.
int GuiHelper::showNonBlockingMessageBox(QWidget *parent, const QString &title, const QString &text,
                                         const QString &informativeText,
                                         QFlags<QMessageBox::StandardButton> buttons, QMessageBox::Icon icon)
{
    if (!parent)
        return -1;
    auto *box = new QMessageBox(parent);
    fillBox(box, title, text, informativeText, buttons, icon);
    box->setModal(false);
    box->show();
    parent->raise();
    centreOver(box, parent);
    return -1;
}

// Selects the first entry whose user data equals value. With data 10, 20 and 30, value 20 selects
// and reports index 1, while 40 leaves the selection alone, reports 3 (the entry count) and
// returns false. So index names an entry only when the result is true; for a null combo box it is
// not written.
bool GuiHelper::setComboboxValue(QComboBox *comboBox, const QVariant &value, int *index)
{
    if (!comboBox)
        return false;
    int i = 0;
    bool found = false;
    for (; i < comboBox->count(); ++i) {
        if (comboBox->itemData(i, Qt::UserRole) == value) {
            comboBox->setCurrentIndex(i);
            found = true;
            break;
        }
    }
    if (index)
        *index = i;
    return found;
}

void GuiHelper::makeLabelBold(QLabel *label, bool bold)
{
    QFont font = label->font();
    // 75 and 50 are bold and normal on Qt 5's weight scale.
    font.setWeight(bold ? 75 : 50);
    label->setFont(font);
}

// Cell (2, 0) of a table named "grid" goes to grid/2/0/Type and grid/2/0/Value, below any group
// the caller has open. Type is 1 for a line edit placed in the cell and 0 for a plain item; other
// cells write nothing. Each beginGroup needs its endGroup, or later keys land in the wrong group.
void GuiHelper::saveTable(QTableWidget *table, QSettings &settings)
{
    settings.beginGroup(table->objectName());
    for (int row = 0; row < table->rowCount(); ++row) {
        settings.beginGroup(QString::number(row));
        for (int column = 0; column < table->columnCount(); ++column) {
            settings.beginGroup(QString::number(column));
            if (QWidget *cellWidget = table->cellWidget(row, column)) {
                if (auto *lineEdit = qobject_cast<QLineEdit *>(cellWidget)) {
                    settings.setValue(QStringLiteral("Type"), 1);
                    settings.setValue(QStringLiteral("Value"), lineEdit->text());
                }
            } else if (QTableWidgetItem *item = table->item(row, column)) {
                settings.setValue(QStringLiteral("Type"), 0);
                settings.setValue(QStringLiteral("Value"), item->data(Qt::DisplayRole).toString());
            }
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.sync();
    settings.endGroup();
}

// Fills only rows and columns the table already has, so its items and cell widgets must be created
// before the call. A cell whose kind no longer matches the stored Type is left alone.
void GuiHelper::restoreTable(QTableWidget *table, QSettings &settings)
{
    if (!settings.childGroups().contains(table->objectName(), Qt::CaseSensitive))
        return;
    settings.beginGroup(table->objectName());
    for (int row = 0; row < table->rowCount(); ++row) {
        settings.beginGroup(QString::number(row));
        for (int column = 0; column < table->columnCount(); ++column) {
            settings.beginGroup(QString::number(column));
            // The default 100 marks a missing entry: it matches neither 0 nor 1, so the cell keeps
            // its content.
            const int type = settings.value(QStringLiteral("Type"), 100).toInt();
            const QString value = settings.value(QStringLiteral("Value"), QString()).toString();
            if (QWidget *cellWidget = table->cellWidget(row, column)) {
                if (auto *lineEdit = qobject_cast<QLineEdit *>(cellWidget); lineEdit && type == 1)
                    lineEdit->setText(value);
            } else if (QTableWidgetItem *item = table->item(row, column); item && type == 0) {
                item->setData(Qt::DisplayRole, value);
            }
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.sync();
    settings.endGroup();
}

void GuiHelper::saveSettings(QWidget *widget, const QString &group, const QString &fileName,
                             QSettings *settings)
{
    Store store(fileName, settings);
    store->beginGroup(group);

    forEachPersisted<QLineEdit>(widget, [&](QLineEdit *w, const QString &key) {
        store->setValue(key, w->text());
    });
    forEachPersisted<QCheckBox>(widget, [&](QCheckBox *w, const QString &key) {
        // Stored as the state's number rather than a bool, so that a partially checked box (1)
        // survives.
        store->setValue(key, int(w->checkState()));
    });
    forEachPersisted<QSpinBox>(widget, [&](QSpinBox *w, const QString &key) {
        store->setValue(key, w->value());
    });
    forEachPersisted<QComboBox>(widget, [&](QComboBox *w, const QString &key) {
        // Item data and plain text go under different keys, so restoring can tell them apart: a
        // box named "mode" writes mode_data or mode.
        const QVariant data = w->currentData(Qt::UserRole);
        if (data.isValid())
            store->setValue(key + QLatin1String(dataSuffix), data);
        else
            store->setValue(key, w->currentText());
    });
    forEachPersisted<QHexEdit>(widget, [&](QHexEdit *w, const QString &key) {
        store->setValue(key, w->property("data").toByteArray());
    });
    forEachPersisted<QPlainTextEdit>(widget, [&](QPlainTextEdit *w, const QString &key) {
        store->setValue(key, w->toPlainText());
    });
    forEachPersisted<QGroupBox>(widget, [&](QGroupBox *w, const QString &key) {
        store->setValue(key, w->isChecked());
    });
    for (QTableWidget *table : widget->findChildren<QTableWidget *>()) {
        if (table->property(saveTableProperty).isValid())
            saveTable(table, *store);
    }

    store->sync();
    store->endGroup();
}

// The fallback for a missing key is the widget's present value, so widgets without a saved entry
// keep their state. Setting values can emit change signals, so connected slots may run during the
// restore.
void GuiHelper::restoreSettings(QWidget *widget, const QString &group, const QString &fileName,
                                QSettings *settings)
{
    Store store(fileName, settings);
    store->beginGroup(group);

    forEachPersisted<QLineEdit>(widget, [&](QLineEdit *w, const QString &key) {
        w->setText(store->value(key, w->text()).toString());
    });
    forEachPersisted<QCheckBox>(widget, [&](QCheckBox *w, const QString &key) {
        w->setCheckState(Qt::CheckState(store->value(key, int(w->checkState())).toUInt()));
    });
    forEachPersisted<QSpinBox>(widget, [&](QSpinBox *w, const QString &key) {
        w->setValue(store->value(key, w->value()).toInt());
    });
    forEachPersisted<QComboBox>(widget, [&](QComboBox *w, const QString &key) {
        const QVariant data = store->value(key + QLatin1String(dataSuffix), QVariant());
        // When no entry carries the stored data, findData gives -1, which clears the selection.
        if (data.isValid())
            w->setCurrentIndex(w->findData(data, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
        else
            w->setCurrentText(store->value(key, w->currentText()).toString());
    });
    forEachPersisted<QHexEdit>(widget, [&](QHexEdit *w, const QString &key) {
        w->setProperty("data", store->value(key, w->property("data")).toByteArray());
    });
    forEachPersisted<QPlainTextEdit>(widget, [&](QPlainTextEdit *w, const QString &key) {
        w->setPlainText(store->value(key, w->toPlainText()).toString());
    });
    forEachPersisted<QGroupBox>(widget, [&](QGroupBox *w, const QString &key) {
        w->setChecked(store->value(key, w->isChecked()).toBool());
        // setChecked does not emit clicked, so slots connected to that signal need it sent here.
        // It is sent even if the state did not change, after the fields above are restored but
        // before the tables.
        emit w->clicked(w->isChecked());
    });
    for (QTableWidget *table : widget->findChildren<QTableWidget *>()) {
        if (table->property(saveTableProperty).isValid() && !table->objectName().isEmpty())
            restoreTable(table, *store);
    }

    store->endGroup();
}
