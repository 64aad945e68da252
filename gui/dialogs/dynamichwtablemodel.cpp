#include "dynamichwtablemodel.h"

#include <QDebug>
#include <QFont>
#include <QSettings>

namespace {
enum Column { ItemColumn = 0, ValueColumn = 1, DescriptionColumn = 2 };

bool kindOf(const QString &type, qint32 &kind)
{
    if (type == QLatin1String("checkbox"))
        kind = DynamicHWTableModel::CheckBox;
    else if (type == QLatin1String("list"))
        kind = DynamicHWTableModel::List;
    else if (type == QLatin1String("entry"))
        kind = DynamicHWTableModel::Entry;
    else
        return false;
    return true;
}
} // namespace

DynamicHWTableModel::DynamicHWTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int DynamicHWTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mItems.size();
}

int DynamicHWTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant DynamicHWTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ItemColumn: return tr("Item");
    case ValueColumn: return tr("Value");
    case DescriptionColumn: return tr("Description");
    default: return QVariant();
    }
}

bool DynamicHWTableModel::setHeaderData(int section, Qt::Orientation orientation,
                                        const QVariant &value, int role)
{
    // The headers are fixed; a different value is only announced.
    if (headerData(section, orientation, role) == value)
        return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

QVariant DynamicHWTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mItems.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return dataDisplayRole(index);
    case Qt::EditRole: return dataEditRole(index);
    case Qt::FontRole: return fontRole(index);
    case Qt::CheckStateRole: return checkStateRole(index);
    default: return QVariant();
    }
}

QVariant DynamicHWTableModel::dataDisplayRole(const QModelIndex &index) const
{
    const ItemData &item = mItems.at(index.row());
    switch (index.column()) {
    case ItemColumn: return item.visualName;
    case ValueColumn: return item.kind == Entry ? item.value : QVariant();
    case DescriptionColumn: return item.description;
    default: return QVariant();
    }
}

QVariant DynamicHWTableModel::dataEditRole(const QModelIndex &index) const
{
    const ItemData &item = mItems.at(index.row());
    if (index.column() == ValueColumn && item.kind == Entry)
        return item.value;
    return QVariant();
}

QVariant DynamicHWTableModel::fontRole(const QModelIndex &index) const
{
    if (index.column() != DescriptionColumn)
        return QVariant();
    return QFont(QStringLiteral("Courier New"), 10, 1, false);
}

QVariant DynamicHWTableModel::checkStateRole(const QModelIndex &index) const
{
    const ItemData &item = mItems.at(index.row());
    if (index.column() != ValueColumn || item.kind != CheckBox)
        return QVariant();
    return int(item.value == QVariant(true) ? Qt::Checked : Qt::Unchecked);
}

bool DynamicHWTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= mItems.size())
        return false;
    if (data(index, role) == value)
        return false;
    if (index.column() != ValueColumn)
        return false;
    ItemData &item = mItems[index.row()];
    // Only entry rows take a value; the others announce the change all
    // the same.
    if (item.kind == Entry)
        item.value = value;
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags DynamicHWTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= mItems.size())
        return Qt::NoItemFlags;
    if (index.column() != ValueColumn)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (mItems.at(index.row()).kind == Entry)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::NoItemFlags;
}

bool DynamicHWTableModel::setUIFile(QString path)
{
    qDebug() << "bool DynamicHWTableModel::setUIFile(QString)" << path;
    QSettings file(path, QSettings::IniFormat);
    QStringList groups;
    for (const QString &group : file.childGroups()) {
        if (group != QLatin1String("generalinfo") && !group.endsWith(QLatin1String("_values")))
            groups << group;
    }

    emit layoutAboutToBeChanged();
    mItems.clear();
    for (const QString &group : groups) {
        file.beginGroup(group);
        ItemData item;
        if (!kindOf(file.value(QStringLiteral("type")).toString(), item.kind)) {
            file.endGroup();
            continue;
        }
        item.visualName = file.value(QStringLiteral("visualname")).toString();
        item.dbKey = file.value(QStringLiteral("dbkey")).toString();
        item.define = file.value(QStringLiteral("define")).toString();
        item.description = file.value(QStringLiteral("description")).toString();
        item.required = file.value(QStringLiteral("required")).toString();
        file.endGroup();
        if (item.kind == List) {
            // The choices belong to the visual name, not to the row's group.
            const int count = file.beginReadArray(item.visualName + QStringLiteral("_values"));
            for (int n = 0; n < count; ++n) {
                file.setArrayIndex(n);
                ListData choice;
                choice.dbvalue = file.value(QStringLiteral("dbvalue")).toString();
                choice.define = file.value(QStringLiteral("define")).toString();
                choice.description = file.value(QStringLiteral("description")).toString();
                item.choices.append(choice);
            }
            file.endArray();
        }
        mItems.append(item);
    }
    // Cells beyond the new rows are gone; the others keep their place.
    for (const QModelIndex &old : persistentIndexList()) {
        if (old.row() >= mItems.size())
            changePersistentIndex(old, QModelIndex());
    }
    emit layoutChanged();
    return true;
}
