#ifndef SETTINGSCELLS_H
#define SETTINGSCELLS_H

// The cells of the settings pages' tables: a setting's name stands in
// column 0 and its value in column 1, as a text item or as a check box or
// combo box placed in the cell. A cell widget belongs to its table.

#include <QCheckBox>
#include <QComboBox>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace SettingsCells {

constexpr int ValueColumn = 1;
// A value cell the user can edit.
constexpr Qt::ItemFlags OpenFlags = Qt::ItemIsEnabled | Qt::ItemIsEditable;

// The text of a cell; empty when the cell has no item.
inline QString cellText(const QTableWidget *table, int row, int column = ValueColumn)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// The item of a cell, made when the cell has none.
inline QTableWidgetItem *cellItem(QTableWidget *table, int row, int column = ValueColumn)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    return item;
}

// Sets a cell's text, making its item when it has none.
inline void setCellText(QTableWidget *table, int row, int column, const QString &text)
{
    cellItem(table, row, column)->setText(text);
}

// Sets the text of a cell's item; a cell without item stays as it is.
inline void setItemText(QTableWidget *table, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = table->item(row, column))
        item->setText(text);
}

// Sets the flags of a value cell's item; a cell without item stays as it is.
inline void setValueFlags(QTableWidget *table, int row, Qt::ItemFlags flags)
{
    if (QTableWidgetItem *item = table->item(row, ValueColumn))
        item->setFlags(flags);
}

inline QCheckBox *putCheckBox(QTableWidget *table, int row, int column = ValueColumn)
{
    auto *box = new QCheckBox(table);
    table->setCellWidget(row, column, box);
    return box;
}

inline QComboBox *putComboBox(QTableWidget *table, int row, const QStringList &items)
{
    auto *box = new QComboBox(table);
    box->addItems(items);
    table->setCellWidget(row, ValueColumn, box);
    return box;
}

inline QCheckBox *checkBoxAt(const QTableWidget *table, int row, int column = ValueColumn)
{
    return qobject_cast<QCheckBox *>(table->cellWidget(row, column));
}

inline QComboBox *comboBoxAt(const QTableWidget *table, int row, int column = ValueColumn)
{
    return qobject_cast<QComboBox *>(table->cellWidget(row, column));
}

} // namespace SettingsCells

#endif // SETTINGSCELLS_H
