// The pages "J1939 PGNs" and "raw CAN-IDs": per direction the parameter
// groups with their suspect parameters, or the raw CAN identifiers with
// their data elements, with their comparison states; and the property
// views of one group or signal of both projects.

#include "projectdiffdialog.h"

#include "ui_projectdiffdialog.h"

#include "cohelper.h"
#include "projectdiffitem.h"

#include <algorithm>
#include <functional>

using namespace ProjectDiff;

namespace {

// Compares the J1939 parameter groups and the raw CAN identifiers of both projects and shows one
// group or signal of each side by side. Both pages share one tree builder: comparePGNs and
// compareCANIDs wrap their database calls for one line and direction in a SignalTreeSource, and
// buildSignalTree walks groups and signals through it without knowing which page it serves. Each
// item stores its kind, numbers and direction, from which the slots choose the property view and
// fetch the records again. The marked items are added to mDifferenceCount, which is not reset
// here.
constexpr quint8 Transmit = 0x55;
// The direction is part of every lookup, so the same group number under transmit and under receive
// is treated as two separate entries.
constexpr quint8 Receive = 0x77;
// The address claim parameter group is managed by the stack itself.
constexpr quint32 AddressClaimPGN = 60928;

// How one page reads its groups (parameter groups or CAN identifiers) and
// their signals (suspect parameters or data elements) of one direction.
struct SignalTreeSource
{
    // The two kinds are stored in the items and later tell the slots which property view to fill.
    ItemKind groupKind;
    ItemKind signalKind;
    // The readers take the database as an argument, so one function serves both projects. All
    // members must be set before buildSignalTree runs, because calling an empty std::function
    // throws.
    std::function<QList<quint32>(ObjectDataBase *db)> groups;
    std::function<QList<quint32>(ObjectDataBase *db, quint32 group)> signalNumbers;
    std::function<QString(ObjectDataBase *db, quint32 group)> groupName;
    std::function<QString(ObjectDataBase *db, quint32 group, quint32 signal)> signalName;
    // The two comparisons take no database, as they capture both sides. They are asked only about
    // entries that both projects have.
    std::function<bool(quint32 group)> groupsEqual;
    std::function<bool(quint32 group, quint32 signal)> signalsEqual;
};

// Each state has a complete translatable phrase. Equal takes the plain form at the end, as would
// the two review states, which presence does not produce.
QString groupText(quint32 number, const QString &name, ItemState state)
{
    // Four hex digits are the minimum, not a limit: 65226 becomes "feca", while a 29-bit
    // identifier such as 0x18FEF100 is written with all eight.
    const QString hex = QStringLiteral("%1").arg(number, 4, 16, QLatin1Char('0'));
    const QString decimal = QString::number(number);
    switch (state) {
    case ItemState::Current:
        // The three texts are filled in by one arg call, so a percent sign within the name is not
        // replaced by a later argument.
        return ProjectDiffDialog::tr("0x%1 - %2 %3 - current").arg(hex, decimal, name);
    case ItemState::Other:
        return ProjectDiffDialog::tr("0x%1 - %2 %3 - other").arg(hex, decimal, name);
    case ItemState::Different:
        return ProjectDiffDialog::tr("0x%1 - %2 %3 - different").arg(hex, decimal, name);
    default:
        break;
    }
    return ProjectDiffDialog::tr("0x%1 - %2 %3").arg(hex, decimal, name);
}

// Signal numbers appear in decimal only: signal 190 named "Speed" that only the open project has
// reads "190 - Speed - current".
QString signalText(quint32 number, const QString &name, ItemState state)
{
    const QString decimal = QString::number(number);
    switch (state) {
    case ItemState::Current:
        return ProjectDiffDialog::tr("%1 - %2 - current").arg(decimal, name);
    case ItemState::Other:
        return ProjectDiffDialog::tr("%1 - %2 - other").arg(decimal, name);
    case ItemState::Different:
        return ProjectDiffDialog::tr("%1 - %2 - different").arg(decimal, name);
    default:
        break;
    }
    return ProjectDiffDialog::tr("%1 - %2").arg(decimal, name);
}

// The open project's numbers, then those only the other project has, in
// its order.
QList<quint32> merged(const QList<quint32> &first, const QList<quint32> &second)
{
    // {5, 2} and {2, 9} give {5, 2, 9}. The result is not sorted; the builder sorts the groups
    // itself but leaves the signals in this order.
    QList<quint32> list = first;
    for (const quint32 value : second) {
        if (!list.contains(value))
            list.append(value);
    }
    return list;
}

// Equal means no more than that both sides have the entry; the caller must still compare the
// contents and may turn it into Different.
ItemState presence(bool inOpen, bool inOther)
{
    if (inOpen && !inOther)
        return ItemState::Current;
    if (!inOpen)
        return ItemState::Other;
    return ItemState::Equal;
}

// Fills parent with the groups of one direction and their signals; the
// number of items marked.
int buildSignalTree(QTreeWidgetItem *parent, ObjectDataBase *open, ObjectDataBase *other, quint8 direction,
                    const SignalTreeSource &source, const QList<quint32> &leftOut)
{
    // Counts groups and signals alike, so a differing signal and its differing group are two
    // marks.
    int marked = 0;
    const QList<quint32> localGroups = source.groups(open);
    const QList<quint32> remoteGroups = source.groups(other);
    QList<quint32> groups = merged(localGroups, remoteGroups);
    std::sort(groups.begin(), groups.end());
    // The numbers are taken out of the merged list, so a left-out group is neither shown nor
    // counted, whichever project has it.
    for (const quint32 number : leftOut)
        groups.removeAll(number);

    for (const quint32 group : groups) {
        const bool inOpen = localGroups.contains(group);
        const bool inOther = remoteGroups.contains(group);
        ItemState state = presence(inOpen, inOther);
        // The state is tested first, so the comparison is not called for a group that one side
        // lacks.
        if (state == ItemState::Equal && !source.groupsEqual(group))
            state = ItemState::Different;
        auto *item = new QTreeWidgetItem;
        // Only a group that the other project lacks takes its name from the open one; a group that
        // both have shows the other project's name.
        item->setText(0, groupText(group, source.groupName(state == ItemState::Current ? open : other, group),
                                   state));
        // A group has no signal number, so 0 is stored in its place. The direction goes into the
        // item because the slots do not look at the parent branch.
        setItemData(item, source.groupKind, state, group, 0, direction);
        if (isMarked(state))
            ++marked;
        // The parent owns the item from here on, and the item in turn owns the signals added
        // below.
        parent->addChild(item);

        // A side without the group has no signals of it.
        const QList<quint32> localSignals = inOpen ? source.signalNumbers(open, group) : QList<quint32>();
        const QList<quint32> remoteSignals = inOther ? source.signalNumbers(other, group) : QList<quint32>();
        // With one list empty, all signals of a one-sided group get the state of that side.
        for (const quint32 signal : merged(localSignals, remoteSignals)) {
            ItemState signalState = presence(localSignals.contains(signal), remoteSignals.contains(signal));
            if (signalState == ItemState::Equal && !source.signalsEqual(group, signal))
                signalState = ItemState::Different;
            auto *child = new QTreeWidgetItem;
            // Signals follow the same naming rule as the groups.
            ObjectDataBase *named = signalState == ItemState::Current ? open : other;
            child->setText(0, signalText(signal, source.signalName(named, group, signal), signalState));
            setItemData(child, source.signalKind, signalState, group, signal, direction);
            if (isMarked(signalState))
                ++marked;
            item->addChild(child);
        }
    }
    return marked;
}

// The transmit and receive branches of a signal tree; their direction is
// item data like every other item's, and they keep the tree's colour.
QTreeWidgetItem *branchItem(const QString &text, quint8 direction)
{
    // The roles are written one by one here and not through setItemData.
    auto *item = new QTreeWidgetItem(QStringList{text});
    // The slots have no case for Branch, so choosing a branch leaves the property table unchanged.
    item->setData(0, KindRole, int(ItemKind::Branch));
    item->setData(0, StateRole, int(ItemState::Equal));
    item->setData(0, DirectionRole, direction);
    return item;
}

// One property view: the row names, each side's values when it has the
// item, the name cell of each differing row red when both have it.
void fillProperties(QTableWidget *table, const QStringList &names, const QStringList *open,
                    const QStringList *other, const QList<bool> &differs)
{
    // The names are written even when neither side has the entry. The table must already have at
    // least names.size() rows.
    for (int row = 0; row < names.size(); ++row)
        table->setItem(row, 0, new QTableWidgetItem(names.at(row)));
    // A null pointer stands for a side without the entry, whose column then stays empty. Otherwise
    // the list must be at least as long as names, because at() does not accept an index past the
    // end.
    const QStringList *sides[] = {open, other};
    for (int side = 0; side < 2; ++side) {
        if (!sides[side])
            continue;
        for (int row = 0; row < names.size(); ++row)
            table->setItem(row, side + 1, new QTableWidgetItem(sides[side]->at(row)));
    }
    // A one-sided entry gets no red rows. The caller still builds differs from a default record in
    // that case, so the list must not be used before this check.
    if (!open || !other)
        return;
    for (int row = 0; row < names.size(); ++row) {
        // The name cell was created by the first loop, so it is used without a null check.
        if (differs.at(row))
            table->item(row, 0)->setForeground(QBrush(DifferentColour));
    }
}

// Builds the value column for suspect parameters and data elements alike, in the row order of
// SignalRows.
QStringList signalValues(const QString &name, quint16 datatype, quint8 implementation, const QString &varname,
                         const QString &desc)
{
    return {name, COHelper::index2DataTypeString(datatype), COHelper::implementation2String(implementation), varname,
            desc};
}

// The order is shared by signalValues and by the lists of differences in updateSPNData and
// updateDataElementData; a new row has to go into all of them at the same position.
const QStringList SignalRows = {QStringLiteral("Name"), QStringLiteral("Data Type"),
                                QStringLiteral("Implementation Type"), QStringLiteral("Variable Name"),
                                QStringLiteral("Description")};

} // namespace

// ---------------------------------------------------------------------------
// J1939 parameter groups
// ---------------------------------------------------------------------------

void ProjectDiffDialog::checkForJ1939Differences()
{
    // Clearing comes before the database check, so a missing project leaves an empty tree.
    ui->treePGN->clear();
    if (bothDatabases()) {
        QTreeWidgetItem *transmit = branchItem(tr("Transmit PGNs"), Transmit);
        QTreeWidgetItem *receive = branchItem(tr("Receive PGNs"), Receive);
        // The branches join the tree before they are filled, so it owns them from the start. They
        // stay visible even when a direction has no groups.
        ui->treePGN->addTopLevelItem(transmit);
        ui->treePGN->addTopLevelItem(receive);
        comparePGNs(transmit, Transmit);
        comparePGNs(receive, Receive);
    }
    // This runs without both databases too, so that the settings table is emptied along with the
    // tree. It also adds its differing keys to mDifferenceCount.
    checkJ1939Settings();
}

void ProjectDiffDialog::comparePGNs(QTreeWidgetItem *parent, quint8 direction)
{
    if (!bothDatabases() || !parent)
        return;
    const quint8 line = mCurrentLine;
    // The functions capture line and direction by value and are used only during the
    // buildSignalTree call below.
    SignalTreeSource source;
    source.groupKind = ItemKind::ParameterGroup;
    source.signalKind = ItemKind::SuspectParameter;
    source.groups = [line, direction](ObjectDataBase *db) { return db->getPGNs(line, direction, false); };
    source.signalNumbers = [line, direction](ObjectDataBase *db, quint32 pgn) {
        return db->getSPNs(line, pgn, direction);
    };
    source.groupName = [line, direction](ObjectDataBase *db, quint32 pgn) {
        return db->getPGNName(line, pgn, direction);
    };
    source.signalName = [line, direction](ObjectDataBase *db, quint32 pgn, quint32 spn) {
        // The name comes back through the last argument; it starts out empty for the case that
        // nothing is written to it.
        QString name;
        db->getSPNName(line, pgn, direction, spn, name);
        return name;
    };
    // The group comparison is left to the database, while the signals are compared field by field
    // below.
    source.groupsEqual = [this, direction](quint32 pgn) { return checkPGNsForEquality(pgn, direction); };
    ObjectDataBase *open = mProjectDatabase.data();
    ObjectDataBase *other = mAdditionalDatabase.data();
    source.signalsEqual = [open, other, line, direction](quint32 pgn, quint32 spn) {
        // Both projects have the signal when this is called, so the results of the reads are not
        // tested.
        ObjectDataBase::SPN a;
        ObjectDataBase::SPN b;
        open->getSPNData(line, pgn, direction, spn, a);
        other->getSPNData(line, pgn, direction, spn, b);
        // Position, default value, number and bit size count here but have no row in the property
        // view. A signal that differs only in its bit size is therefore marked different without a
        // red row.
        return a.pos == b.pos && a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue
            && a.datatype == b.datatype && a.spnnumber == b.spnnumber && a.implementation == b.implementation
            && a.varname == b.varname && a.bitsize == b.bitsize;
    };
    // Address claim, 0xEE00 in hex, is left out in both directions.
    mDifferenceCount += buildSignalTree(parent, open, other, direction, source, {AddressClaimPGN});
}

// Without both databases the answer is false, so a missing project does not pass as equal. The
// line and the group number are given twice, once for each side.
bool ProjectDiffDialog::checkPGNsForEquality(quint32 pgn, quint8 direction) const
{
    if (!bothDatabases())
        return false;
    return mProjectDatabase->pgnEqual(mAdditionalDatabase.data(), mCurrentLine, mCurrentLine, pgn, pgn, direction);
}

// The item's own data supplies the numbers; the line is the current one, so the tree must have
// been built for that line.
void ProjectDiffDialog::on_treePGN_itemActivated(QTreeWidgetItem *item, int)
{
    switch (itemKind(item)) {
    case ItemKind::ParameterGroup:
        updatePGNData(mCurrentLine, itemIndex(item), itemDirection(item));
        break;
    case ItemKind::SuspectParameter:
        // The group number sits in the index and the parameter number in the sub-index of the
        // item.
        updateSPNData(mCurrentLine, itemIndex(item), itemSubIndex(item), itemDirection(item));
        break;
    default:
        // The branches leave the view as it is.
        break;
    }
}

void ProjectDiffDialog::on_treePGN_itemClicked(QTreeWidgetItem *item, int column)
{
    // One click is enough to show the properties.
    on_treePGN_itemActivated(item, column);
}

// Shares its table with updateSPNData, so each view clears what the other left.
void ProjectDiffDialog::updatePGNData(quint8 line, quint32 pgn, quint8 direction)
{
    QTableWidget *table = ui->tblPGN;
    table->clearContents();
    if (!bothDatabases())
        return;
    ObjectDataBase::PGN a;
    ObjectDataBase::PGN b;
    const bool inOpen = mProjectDatabase->getPGNData(line, pgn, direction, a);
    const bool inOther = mAdditionalDatabase->getPGNData(line, pgn, direction, b);
    auto values = [](const ObjectDataBase::PGN &r) {
        return QStringList{r.name, QString::number(r.priority), QString::number(r.cycletime_ms),
                           QString::number(r.inhibittime_ms), r.desc};
    };
    // Both lists are built even if a side lacks the group; the null pointer passed below keeps the
    // values of such a default record off the table.
    const QStringList mine = values(a);
    const QStringList theirs = values(b);
    // The names, the lists from values and the comparisons must agree in order, since only the
    // position links them.
    fillProperties(table,
                   {QStringLiteral("Name"), QStringLiteral("Prority"), QStringLiteral("Cycle Time"),
                    QStringLiteral("Inhibit Time"), QStringLiteral("Description")},
                   inOpen ? &mine : nullptr, inOther ? &theirs : nullptr,
                   {a.name != b.name, a.priority != b.priority, a.cycletime_ms != b.cycletime_ms,
                    a.inhibittime_ms != b.inhibittime_ms, a.desc != b.desc});
    disableAllTableElements(table);
}

void ProjectDiffDialog::updateSPNData(quint8 line, quint32 pgn, quint32 spn, quint8 direction)
{
    QTableWidget *table = ui->tblPGN;
    table->clearContents();
    if (!bothDatabases())
        return;
    ObjectDataBase::SPN a;
    ObjectDataBase::SPN b;
    // The database takes the direction before the parameter number, while this method takes it
    // last. All are integers, so a swap would compile silently.
    const bool inOpen = mProjectDatabase->getSPNData(line, pgn, direction, spn, a);
    const bool inOther = mAdditionalDatabase->getSPNData(line, pgn, direction, spn, b);
    const QStringList mine = signalValues(a.name, a.datatype, a.implementation, a.varname, a.desc);
    const QStringList theirs = signalValues(b.name, b.datatype, b.implementation, b.varname, b.desc);
    fillProperties(table, SignalRows, inOpen ? &mine : nullptr, inOther ? &theirs : nullptr,
                   {a.name != b.name, a.datatype != b.datatype, a.implementation != b.implementation,
                    a.varname != b.varname, a.desc != b.desc});
    disableAllTableElements(table);
}

// ---------------------------------------------------------------------------
// Raw CAN identifiers
// ---------------------------------------------------------------------------

void ProjectDiffDialog::checkForCANIDDifferences()
{
    // Works like the J1939 page, but no settings table belongs to it, so a missing project ends
    // the run at once.
    ui->treeCANID->clear();
    if (!bothDatabases())
        return;
    QTreeWidgetItem *transmit = branchItem(tr("Transmit CAN-IDs"), Transmit);
    QTreeWidgetItem *receive = branchItem(tr("Receive CAN-IDs"), Receive);
    ui->treeCANID->addTopLevelItem(transmit);
    ui->treeCANID->addTopLevelItem(receive);
    compareCANIDs(transmit, Transmit);
    compareCANIDs(receive, Receive);
}

// Fills one branch through the same builder as comparePGNs, with identifiers as groups and data
// elements as signals.
void ProjectDiffDialog::compareCANIDs(QTreeWidgetItem *parent, quint8 direction)
{
    if (!bothDatabases() || !parent)
        return;
    const quint8 line = mCurrentLine;
    SignalTreeSource source;
    source.groupKind = ItemKind::CanIdentifier;
    source.signalKind = ItemKind::DataElement;
    source.groups = [line, direction](ObjectDataBase *db) { return db->getCANIDs(line, direction); };
    source.signalNumbers = [line, direction](ObjectDataBase *db, quint32 id) {
        return db->getDataElements(line, id, direction);
    };
    source.groupName = [line, direction](ObjectDataBase *db, quint32 id) {
        return db->getCANIDName(line, id, direction);
    };
    source.signalName = [line, direction](ObjectDataBase *db, quint32 id, quint32 number) {
        // As for the suspect parameters, a name that is not delivered stays empty.
        QString name;
        db->getDataElementName(line, id, direction, number, name);
        return name;
    };
    source.groupsEqual = [this, direction](quint32 id) { return checkCANIDsForEquality(id, direction); };
    // The plain pointers need to last only for the builder call, which finishes before this method
    // returns.
    ObjectDataBase *open = mProjectDatabase.data();
    ObjectDataBase *other = mAdditionalDatabase.data();
    source.signalsEqual = [open, other, line, direction](quint32 id, quint32 number) {
        ObjectDataBase::DataElement a;
        ObjectDataBase::DataElement b;
        open->getDataElementData(line, id, direction, number, a);
        other->getDataElementData(line, id, direction, number, b);
        // The element number is not compared, as both records were fetched by the same one. An
        // element moved to another position counts as different even if all else agrees.
        return a.pos == b.pos && a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue
            && a.datatype == b.datatype && a.implementation == b.implementation && a.varname == b.varname
            && a.bitsize == b.bitsize;
    };
    // Every identifier is listed.
    mDifferenceCount += buildSignalTree(parent, open, other, direction, source, {});
}

// Counterpart of checkPGNsForEquality for identifiers, with the same false for a missing project.
bool ProjectDiffDialog::checkCANIDsForEquality(quint32 id, quint8 direction) const
{
    if (!bothDatabases())
        return false;
    return mProjectDatabase->CANIDEqual(mAdditionalDatabase.data(), mCurrentLine, mCurrentLine, id, id, direction);
}

// Branches end in the default case, so the last shown properties remain.
void ProjectDiffDialog::on_treeCANID_itemActivated(QTreeWidgetItem *item, int)
{
    switch (itemKind(item)) {
    case ItemKind::CanIdentifier:
        updateCANIDData(mCurrentLine, itemIndex(item), itemDirection(item));
        break;
    case ItemKind::DataElement:
        updateDataElementData(mCurrentLine, itemIndex(item), itemSubIndex(item), itemDirection(item));
        break;
    default:
        break;
    }
}

// Clicking and activating lead to the same view.
void ProjectDiffDialog::on_treeCANID_itemClicked(QTreeWidgetItem *item, int column)
{
    on_treeCANID_itemActivated(item, column);
}

void ProjectDiffDialog::updateCANIDData(quint8 line, quint32 id, quint8 direction)
{
    QTableWidget *table = ui->tblCANID;
    // An identifier fills four rows and a data element five, in the same table. Without clearing,
    // the fifth row of an element shown before would stay below the identifier.
    table->clearContents();
    if (!bothDatabases())
        return;
    ObjectDataBase::CANID a;
    ObjectDataBase::CANID b;
    // The results decide which columns are filled: an identifier that only the other project has
    // leaves column 1 empty and marks nothing.
    const bool inOpen = mProjectDatabase->getCANIDData(line, id, direction, a);
    const bool inOther = mAdditionalDatabase->getCANIDData(line, id, direction, b);
    auto values = [](const ObjectDataBase::CANID &r) {
        return QStringList{r.name, QString::number(r.cycletime_ms), QString::number(r.inhibittime_ms), r.desc};
    };
    const QStringList mine = values(a);
    const QStringList theirs = values(b);
    // Identifiers have no priority row, so the description is row 3 here and row 4 for parameter
    // groups.
    fillProperties(table,
                   {QStringLiteral("Name"), QStringLiteral("Cycle Time"), QStringLiteral("Inhibit Time"),
                    QStringLiteral("Description")},
                   inOpen ? &mine : nullptr, inOther ? &theirs : nullptr,
                   {a.name != b.name, a.cycletime_ms != b.cycletime_ms, a.inhibittime_ms != b.inhibittime_ms,
                    a.desc != b.desc});
    disableAllTableElements(table);
}

// Uses the rows and value order of the suspect parameters, so both pages present a signal in the
// same way.
void ProjectDiffDialog::updateDataElementData(quint8 line, quint32 id, quint32 number, quint8 direction)
{
    QTableWidget *table = ui->tblCANID;
    table->clearContents();
    if (!bothDatabases())
        return;
    ObjectDataBase::DataElement a;
    ObjectDataBase::DataElement b;
    const bool inOpen = mProjectDatabase->getDataElementData(line, id, direction, number, a);
    const bool inOther = mAdditionalDatabase->getDataElementData(line, id, direction, number, b);
    const QStringList mine = signalValues(a.name, a.datatype, a.implementation, a.varname, a.desc);
    const QStringList theirs = signalValues(b.name, b.datatype, b.implementation, b.varname, b.desc);
    // Red rows rest on the stored values, not on the displayed texts: two data type codes that
    // differ are marked even if they were shown with the same words.
    fillProperties(table, SignalRows, inOpen ? &mine : nullptr, inOther ? &theirs : nullptr,
                   {a.name != b.name, a.datatype != b.datatype, a.implementation != b.implementation,
                    a.varname != b.varname, a.desc != b.desc});
    disableAllTableElements(table);
}
