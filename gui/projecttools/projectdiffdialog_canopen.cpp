// The page "CANopen Objects": the tree of objects and sub-indices with
// their comparison states, and the property views of one object or one
// sub-index of both projects.

#include "projectdiffdialog.h"

#include "ui_projectdiffdialog.h"

#include "cohelper.h"
#include "projectdiffitem.h"

#include <algorithm>

using namespace ProjectDiff;

namespace {

// Compares the CANopen objects of the open project with those of the other project on the current
// line and shows one chosen entry of both side by side. A comparison run merges the index lists of
// both databases, gives each object and sub-index a state, and stores that state with the index
// numbers in the tree item. The slots read these numbers back and fetch the records again, so the
// property view shows what the databases hold at that moment. A run adds to mDifferenceCount and
// does not reset it, so whoever repeats the runs must zero it first, as takeOverSetting does.
constexpr quint16 FirstComparedIndex = 0x1000;
// The range starts above the data type area of the object dictionary and ends at the largest
// quint16, so profile and manufacturer objects are both included.
constexpr quint16 LastComparedIndex = 0xFFFF;
// The EnergyBus assistant's objects carry this wizard source.
constexpr quint16 EnergyBusWizardSource = 454;

// The ascending union of two ascending lists.
template <typename T>
QList<T> mergedAscending(const QList<T> &first, const QList<T> &second)
{
    // Each value is looked up in first, not in merged, so second must not repeat a value. For
    // {0x1000, 0x1018} and {0x1000, 0x1001} only 0x1001 is appended, and the sort moves it between
    // the other two.
    QList<T> merged = first;
    for (const T value : second) {
        if (!first.contains(value))
            merged.append(value);
    }
    std::sort(merged.begin(), merged.end());
    return merged;
}

// Equal leaves the switch and gets an empty suffix. No default label is used, so a compiler can
// warn when a new state lacks its text.
QString stateSuffix(ItemState state)
{
    switch (state) {
    case ItemState::Current:
        return ProjectDiffDialog::tr(" - current");
    case ItemState::Other:
        return ProjectDiffDialog::tr(" - other");
    case ItemState::ToBeRemoved:
        return ProjectDiffDialog::tr(" - to be removed");
    case ItemState::ToBeAdded:
        return ProjectDiffDialog::tr(" - to be added");
    case ItemState::Different:
        return ProjectDiffDialog::tr(" - different");
    case ItemState::Equal:
        break;
    }
    return QString();
}

QString objectText(quint16 index, const QString &name, ItemState state)
{
    // The index is padded to four lowercase hex digits: 0x1A00 named "Map" in state Different
    // gives "0x1a00 - Map - different". The name is filled in last, so a percent sign in it is not
    // taken for a placeholder.
    return QStringLiteral("0x%1 - %2").arg(index, 4, 16, QLatin1Char('0')).arg(name) + stateSuffix(state);
}

QString subIndexText(quint8 subIndex, const QString &name, ItemState state)
{
    // Sub-indices are written in decimal, unlike the object indices: sub-index 0x0A appears as 10.
    return QStringLiteral("%1 - %2").arg(subIndex).arg(name) + stateSuffix(state);
}

// Whether the state's name is taken from the open project (else from the
// other one). Objects and sub-indices differ for the two-sided states.
bool objectNameFromOpen(ItemState state)
{
    // An object that both projects have shows the other project's name, so a renamed object
    // appears in the tree under the name it has there.
    return state == ItemState::Current || state == ItemState::ToBeRemoved;
}

bool subIndexNameFromOpen(ItemState state)
{
    // A sub-index that both projects have keeps the open project's name; only one that the open
    // project lacks takes the other's.
    return state != ItemState::Other && state != ItemState::ToBeAdded;
}

void setCell(QTableWidget *table, int row, int column, const QString &text)
{
    // The table owns the new item and deletes the one it replaces. The row must already exist,
    // because setItem does not add rows.
    table->setItem(row, column, new QTableWidgetItem(text));
}

void markRow(QTableWidget *table, int row, const QColor &colour)
{
    // Only the property name in column 0 is coloured. A row whose name cell was not set is passed
    // over.
    if (QTableWidgetItem *name = table->item(row, 0))
        name->setForeground(QBrush(colour));
}

QString flagText(bool flag)
{
    return QString::number(flag ? 1 : 0);
}

} // namespace

// Decides only whether an object that both projects have is Equal or Different; the caller has
// already dealt with one-sided objects. A missing database counts as not equal.
bool ProjectDiffDialog::checkObjectsForEquality(quint16 index) const
{
    if (!bothDatabases())
        return false;
    ObjectDataBase *other = mAdditionalDatabase.data();
    // The mode picks the comparison: the plain one outside review mode, and within it one of two
    // others depending on expert mode. The same line and index are passed for both sides.
    if (!mEBWizardMode)
        return mProjectDatabase->objectEqual(other, mCurrentLine, mCurrentLine, index, index);
    if (mExpertMode)
        return mProjectDatabase->objectEqualIgnoreDescription(other, mCurrentLine, mCurrentLine, index, index);
    return mProjectDatabase->objectEqualIgnoreDefaultDescription(other, mCurrentLine, mCurrentLine, index, index);
}

// Rebuilds the tree from nothing. It is cleared before the database check, so with one project
// missing it stays empty and does not keep items of an earlier run.
void ProjectDiffDialog::checkForCANopenDifferences()
{
    QTreeWidget *tree = ui->treeWidget;
    tree->clear();
    if (!bothDatabases())
        return;
    ObjectDataBase *open = mProjectDatabase.data();
    ObjectDataBase *other = mAdditionalDatabase.data();
    const quint8 line = mCurrentLine;

    const QList<quint16> local = open->getIndices(line, FirstComparedIndex, LastComparedIndex);
    const QList<quint16> remote = other->getIndices(line, FirstComparedIndex, LastComparedIndex);

    // The review mode's filters read the device class of line 0, where the
    // EnergyBus objects are.
    auto eitherDeviceClassIs = [open, other](quint16 index, const QString &deviceClass) {
        // A missing object keeps the default record's empty class.
        ObjectDataBase::INDEX_DATA_T a;
        ObjectDataBase::INDEX_DATA_T b;
        open->getIndexData(0, index, a);
        other->getIndexData(0, index, b);
        return a.device_class == deviceClass || b.device_class == deviceClass;
    };

    QList<QTreeWidgetItem *> objects;
    for (const quint16 index : mergedAscending(local, remote)) {
        if (mEBWizardMode) {
            // Both bounds are inclusive, so in review mode 0x5FFE is left out while 0x5FFF is
            // still compared.
            if (index >= 0x2000 && index <= 0x5FFE)
                continue;
            // The range covers the communication and the mapping parameters of receive PDOs. One
            // side with the class "rpdo" is enough to keep an index, so a PDO that only one
            // project marks still shows up.
            if (index >= 0x1400 && index <= 0x17FF && !eitherDeviceClassIs(index, QStringLiteral("rpdo")))
                continue;
            // The transmit PDO range is filtered only with mManufacturerDevices set; otherwise all
            // its objects are listed.
            if (mManufacturerDevices && index >= 0x1800 && index <= 0x1BFF
                && !eitherDeviceClassIs(index, QStringLiteral("tpdo")))
                continue;
        }

        const bool inOpen = local.contains(index);
        const bool inOther = remote.contains(index);
        ItemState state = ItemState::Equal;
        // In review mode an object that only the open project has is listed for removal only when
        // its sub-index 0 exists and carries the assistant's wizard source. Any other is skipped
        // with its sub-indices and adds nothing to the count.
        if (inOpen && !inOther) {
            if (mEBWizardMode) {
                ObjectDataBase::SUBINDEX_DATA_T first;
                if (!open->getSubIndexData(line, index, 0, first) || first.wizardsource != EnergyBusWizardSource)
                    continue;
                state = ItemState::ToBeRemoved;
            } else {
                state = ItemState::Current;
            }
        } else if (!inOpen) {
            // The index comes from the merged list, so one missing in the open project is surely
            // in the other.
            state = mEBWizardMode ? ItemState::ToBeAdded : ItemState::Other;
        } else if (!checkObjectsForEquality(index)) {
            state = ItemState::Different;
        }

        // The item is created after the last continue, so a filtered object leaves no unowned item
        // behind.
        auto *object = new QTreeWidgetItem;
        const QString name = (objectNameFromOpen(state) ? open : other)->getIndexName(line, index);
        object->setText(0, objectText(index, name, state));
        // The slots and the merge actions know the entry only through this data; the visible text
        // is not parsed.
        setItemData(object, ItemKind::Object, state, index);
        if (isMarked(state))
            ++mDifferenceCount;

        // A side without the object contributes an empty list, which makes all sub-indices of a
        // one-sided object one-sided too.
        const QList<quint8> localSubs = inOpen ? open->getSubIndices(line, index, 0) : QList<quint8>();
        const QList<quint8> remoteSubs = inOther ? other->getSubIndices(line, index, 0) : QList<quint8>();
        for (const quint8 sub : mergedAscending(localSubs, remoteSubs)) {
            const bool subInOpen = localSubs.contains(sub);
            const bool subInOther = remoteSubs.contains(sub);
            ItemState subState = ItemState::Equal;
            bool changedByUser = false;
            if (subInOpen && !subInOther) {
                // Sub-indices get no wizard source check: within a listed object, each one missing
                // in the other project is marked for removal.
                subState = mEBWizardMode ? ItemState::ToBeRemoved : ItemState::Current;
            } else if (!subInOpen) {
                subState = mEBWizardMode ? ItemState::ToBeAdded : ItemState::Other;
            } else {
                ObjectDataBase::SUBINDEX_DATA_T a;
                ObjectDataBase::SUBINDEX_DATA_T b;
                // Both lists contain the sub-index here, so the results of the two reads are not
                // tested.
                open->getSubIndexData(line, index, sub, a);
                other->getSubIndexData(line, index, sub, b);
                // Review mode asks contentCompare, other modes the full operator==, so the same
                // pair of records may get different states in the two modes.
                const bool equal = mEBWizardMode ? a.contentCompare(b) : a == b;
                if (!equal) {
                    subState = ItemState::Different;
                    // The flag of either side is enough, but it is looked at only for differing
                    // records; an equal sub-index gets no special background even when a user
                    // changed it.
                    changedByUser = a.changedbyuser || b.changedbyuser;
                }
            }
            auto *child = new QTreeWidgetItem;
            const QString subName =
                (subIndexNameFromOpen(subState) ? open : other)->getSubIndexName(line, index, sub, true);
            child->setText(0, subIndexText(sub, subName, subState));
            setItemData(child, ItemKind::SubIndex, subState, index, sub);
            if (changedByUser)
                child->setBackground(0, QBrush(ChangedByUserBackground));
            // In review mode only differing sub-indices count here. An object with four
            // sub-indices that only the other project has adds 4 in this place outside review mode
            // and 0 within it, besides what the object itself adds.
            if (subState == ItemState::Different
                || (!mEBWizardMode && (subState == ItemState::Current || subState == ItemState::Other)))
                ++mDifferenceCount;
            object->addChild(child);
        }
        objects.append(object);
    }
    // The tree takes ownership of the finished objects in one step, in ascending index order.
    tree->addTopLevelItems(objects);
}

void ProjectDiffDialog::on_treeWidget_itemActivated(QTreeWidgetItem *item, int)
{
    switch (itemKind(item)) {
    case ItemKind::Object:
        // The item data is wide enough for the 32-bit numbers of the other pages. The narrowing
        // loses nothing here, since the value was stored from a quint16.
        updateIndexData(mCurrentLine, quint16(itemIndex(item)));
        break;
    case ItemKind::SubIndex:
        updateSubIndexData(mCurrentLine, quint16(itemIndex(item)), quint8(itemSubIndex(item)));
        break;
    default:
        break;
    }
}

void ProjectDiffDialog::on_treeWidget_itemClicked(QTreeWidgetItem *item, int column)
{
    // A single click does the same as an activation; the column has no influence.
    on_treeWidget_itemActivated(item, column);
}

void ProjectDiffDialog::updateIndexData(quint8 line, quint16 index)
{
    QTableWidget *table = ui->tableWidget;
    // This table is shared with the sub-index view, which fills 19 rows against 6 here. Without
    // clearing, the rows of a sub-index shown before would remain below the object.
    table->clearContents();
    if (!bothDatabases())
        return;

    ObjectDataBase::INDEX_DATA_T records[2];
    // A side that lacks the object keeps its column empty, and no row is marked then, since there
    // is nothing to compare.
    const bool present[2] = {mProjectDatabase->getIndexData(line, index, records[0]),
                             mAdditionalDatabase->getIndexData(line, index, records[1])};

    static const char *const names[] = {"Name", "DataType", "ObjectType", "Category", "Device Class",
                                        "Description"};
    for (int row = 0; row < 6; ++row)
        setCell(table, row, 0, QLatin1String(names[row]));
    for (int side = 0; side < 2; ++side) {
        if (!present[side])
            continue;
        const ObjectDataBase::INDEX_DATA_T &r = records[side];
        const int column = side + 1;
        setCell(table, 0, column, r.name);
        // The sub-indices of a RECORD have types of their own, so the cell stays empty for it.
        setCell(table, 1, column,
                r.objecttype == CANopen::RECORD ? QString() : COHelper::index2DataTypeString(r.datatype));
        setCell(table, 2, column, COHelper::objectCode2String(CANopen::ObjectCode(r.objecttype)));
        setCell(table, 3, column, QString::number(r.category));
        setCell(table, 4, column, r.device_class);
        setCell(table, 5, column, r.description);
    }
    if (present[0] && present[1]) {
        const ObjectDataBase::INDEX_DATA_T &a = records[0];
        const ObjectDataBase::INDEX_DATA_T &b = records[1];
        // The entries must keep the order of names, because the position in the array is the table
        // row.
        const bool differs[] = {a.name != b.name,         a.datatype != b.datatype,
                                a.objecttype != b.objecttype, a.category != b.category,
                                a.device_class != b.device_class, a.description != b.description};
        for (int row = 0; row < 6; ++row) {
            if (differs[row])
                markRow(table, row, DifferentColour);
        }
    }
    disableAllTableElements(table);
    // Row 4 is the device class, shown only together with the internal properties.
    table->setRowHidden(4, !mInternalProperties);
}

void ProjectDiffDialog::updateSubIndexData(quint8 line, quint16 index, quint8 subIndex)
{
    QTableWidget *table = ui->tableWidget;
    table->clearContents();
    if (!bothDatabases())
        return;

    ObjectDataBase::SUBINDEX_DATA_T records[2];
    const bool present[2] = {mProjectDatabase->getSubIndexData(line, index, subIndex, records[0]),
                             mAdditionalDatabase->getSubIndexData(line, index, subIndex, records[1])};

    static const char *const names[] = {"Name",         "DataType",       "AccessType",   "DefaultValue",
                                        "PdoMapping",   "LowerLimit",     "UpperLimit",   "Size",
                                        "Implementation", "VariableName", "Category",     "WizardSource",
                                        "ChangedByUser", "HasDefault",    "DefaultInEDS", "LimitCheck",
                                        "Description",  "Managed by Qzt", "In all lines"};
    // There are 19 rows. A new property needs an entry at the same position in names, values and
    // differs; a forgotten one still compiles and leaves an empty text or a false. The fixed row
    // numbers 3, 4, 11, 12, 17 and 18 below must then be checked too.
    constexpr int rows = int(sizeof(names) / sizeof(names[0]));
    for (int row = 0; row < rows; ++row)
        setCell(table, row, 0, QLatin1String(names[row]));
    for (int side = 0; side < 2; ++side) {
        if (!present[side])
            continue;
        const ObjectDataBase::SUBINDEX_DATA_T &r = records[side];
        const int column = side + 1;
        const QString values[rows] = {r.name,
                                      COHelper::index2DataTypeString(r.datatype),
                                      r.accesstype,
                                      r.defaultvalue,
                                      COHelper::pdoMapping2String(r.pdomapping),
                                      r.lowlimit,
                                      r.uplimit,
                                      QString::number(r.size),
                                      COHelper::implementation2String(r.implementation),
                                      r.varname,
                                      QString::number(r.category),
                                      QString::number(r.wizardsource),
                                      flagText(r.changedbyuser),
                                      flagText(r.defaultineds),
                                      QString::number(r.writedefaulttoeds),
                                      flagText(r.limitineds),
                                      r.description,
                                      flagText(r.managedbyqzt),
                                      flagText(r.sharedlines)};
        for (int row = 0; row < rows; ++row)
            setCell(table, row, column, values[row]);
    }
    if (present[0] && present[1]) {
        const ObjectDataBase::SUBINDEX_DATA_T &a = records[0];
        const ObjectDataBase::SUBINDEX_DATA_T &b = records[1];
        const bool differs[rows] = {a.name != b.name,
                                    a.datatype != b.datatype,
                                    a.accesstype != b.accesstype,
                                    a.defaultvalue != b.defaultvalue,
                                    a.pdomapping != b.pdomapping,
                                    a.lowlimit != b.lowlimit,
                                    a.uplimit != b.uplimit,
                                    a.size != b.size,
                                    a.implementation != b.implementation,
                                    a.varname != b.varname,
                                    a.category != b.category,
                                    a.wizardsource != b.wizardsource,
                                    a.changedbyuser != b.changedbyuser,
                                    a.defaultineds != b.defaultineds,
                                    a.writedefaulttoeds != b.writedefaulttoeds,
                                    a.limitineds != b.limitineds,
                                    a.description != b.description,
                                    a.managedbyqzt != b.managedbyqzt,
                                    a.sharedlines != b.sharedlines};
        // In review mode without expert mode a differing default value, row 3, gets the softer
        // colour; the other rows keep the normal one.
        const bool softDefault = mEBWizardMode && !mExpertMode;
        for (int row = 0; row < rows; ++row) {
            if (differs[row])
                markRow(table, row, row == 3 && softDefault ? SoftDifferenceColour : DifferentColour);
        }
    }
    disableAllTableElements(table);
    // These are the wizard source, the changed-by-user flag, the Qzt flag and the all-lines flag.
    for (const int row : {11, 12, 17, 18})
        table->setRowHidden(row, !mInternalProperties);
    // Row 4 is the PDO mapping here. clearContents keeps hidden flags, so the row would stay
    // hidden after an object was viewed without internal properties.
    table->setRowHidden(4, false);
}
