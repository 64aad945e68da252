/*
 * Reads a hardware settings file into a list of rows and presents them as a flat table of three
 * columns. setUIFile opens the file through DefinitionFile, turns each group of a known type into
 * an ItemData and tells the views that the layout changed. The views then fetch cells through
 * data, which hands each role to its own helper, and write through setData, where entry rows alone
 * keep the value. DefinitionFile reads relative to the current group of its QSettings, so groups
 * and arrays have to be opened and closed in strict pairs.
 */
#include "dynamichwtablemodel.h"

#include "edsparser.h"

#include <QDebug>
#include <QFont>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>

namespace {
// These numbers are the column positions in the view, so a new column also needs columnCount
// raised.
enum Column { ItemColumn = 0, ValueColumn = 1, DescriptionColumn = 2 };

// The comparison is case sensitive, so "List" is no known type. On false, kind keeps its old value
// and the caller drops the group.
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
// The definition file through QSettings, with one difference: QSettings
// reads an unquoted value with commas as a list ("CPU clock, in Hz"), but
// every value of a definition file is one text, so such a value is taken
// whole from its line in the file.
class DefinitionFile
{
public:
    explicit DefinitionFile(const QString &path)
        : settings(path, QSettings::IniFormat)
    {
        // Decoded as the importers decode their files (UTF-8, else
        // Windows-1252), not through the locale's codec, whose stand-in
        // for a byte that is not UTF-8 must not reach a setting.
        QString text;
        QString error;
        // Without the text, lines stays empty and text() has only what QSettings read; the error
        // message is not passed on.
        if (!EdsParser::readTextFile(path, text, error))
            return;
        // The pair \r\n is tried first, so that a Windows line end counts as one break and not
        // two.
        static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
        QString section;
        for (const QString &read : text.split(lineEnd)) {
            const QString line = read.trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                section = line.mid(1, line.size() - 2);
                continue;
            }
            const int equals = line.indexOf(QLatin1Char('='));
            // Skips lines without an equals sign or with nothing before it, as well as comment
            // lines.
            if (equals <= 0 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
                continue;
            QString key = line.left(equals).trimmed();
            key.replace(QLatin1Char('\\'), QLatin1Char('/'));
            lines.insert(section + QLatin1Char('/') + key, line.mid(equals + 1).trimmed());
        }
    }

    // The key is relative to the group or array entry currently open in settings. A value without
    // a list goes through QSettings alone, which also resolves quotes and escapes; a missing key
    // gives an empty string. For a list the raw line is looked up, and if it is not found the
    // parts are joined with a comma and a blank.
    QString text(const QString &key) const
    {
        const QVariant value = settings.value(key);
        if (value.userType() != QMetaType::QStringList)
            return value.toString();
        return lines.value(settings.group() + QLatin1Char('/') + key,
                           value.toStringList().join(QLatin1String(", ")));
    }

    // Open to the caller, whose beginGroup and setArrayIndex calls decide where text() reads.
    QSettings settings;

private:
    QHash<QString, QString> lines;
};

} // namespace

DynamicHWTableModel::DynamicHWTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int DynamicHWTableModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent reports none; otherwise the model would look like a
    // tree.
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
    // A check box row shows its state through checkStateRole instead, and a list row leaves this
    // cell empty.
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
    // A value that was never set differs from true and so counts as unchecked.
    return int(item.value == QVariant(true) ? Qt::Checked : Qt::Unchecked);
}

bool DynamicHWTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= mItems.size())
        return false;
    // An unchanged value ends here without a signal: entering "5" over "5" returns false and the
    // views are not refreshed.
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

// Value cells of check box and list rows get no flags at all, so they can be neither selected nor
// edited. Entry rows are the only ones that open an editor.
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
    DefinitionFile definition(path);
    QSettings &file = definition.settings;
    QStringList groups;
    // childGroups() lists the groups below the current one, so the names are gathered here, before
    // any group is opened.
    for (const QString &group : file.childGroups()) {
        if (group != QLatin1String("generalinfo") && !group.endsWith(QLatin1String("_values")))
            groups << group;
    }

    // Has to precede the first change to mItems, with layoutChanged following once the persistent
    // indexes are settled; views rely on this pair to keep their selection consistent.
    emit layoutAboutToBeChanged();
    mItems.clear();
    for (const QString &group : groups) {
        file.beginGroup(group);
        ItemData item;
        if (!kindOf(definition.text(QStringLiteral("type")), item.kind)) {
            // The group is closed on this path too; otherwise the next beginGroup would nest
            // inside it and find no keys.
            file.endGroup();
            continue;
        }
        item.visualName = definition.text(QStringLiteral("visualname"));
        item.dbKey = definition.text(QStringLiteral("dbkey"));
        item.define = definition.text(QStringLiteral("define"));
        item.description = definition.text(QStringLiteral("description"));
        item.required = definition.text(QStringLiteral("required"));
        // Closed before the choices are read, because their array lies at the top level. A group
        // clk with the visual name Clock reads Clock_values, not clk/Clock_values.
        file.endGroup();
        if (item.kind == List) {
            // The choices belong to the visual name, not to the row's group.
            const int count = file.beginReadArray(item.visualName + QStringLiteral("_values"));
            // The count comes from the array's "size" key; without that key it is 0 and the row
            // gets no choices.
            for (int n = 0; n < count; ++n) {
                // The index starts at 0 while the file counts from 1, so n = 0 reads 1\dbvalue.
                file.setArrayIndex(n);
                ListData choice;
                choice.dbvalue = definition.text(QStringLiteral("dbvalue"));
                choice.define = definition.text(QStringLiteral("define"));
                choice.description = definition.text(QStringLiteral("description"));
                item.choices.append(choice);
            }
            file.endArray();
        }
        mItems.append(item);
    }
    // Cells beyond the new rows are gone; the others keep their place.
    for (const QModelIndex &old : persistentIndexList()) {
        // With 3 new rows, an index on row 5 becomes invalid and one on row 2 stays, now pointing
        // at the new content of that row.
        if (old.row() >= mItems.size())
            changePersistentIndex(old, QModelIndex());
    }
    emit layoutChanged();
    return true;
}
