// Project settings: the five key/value tables, the per-line comma lists,
// the per-line description items, the defaults of a line, the clean-up when
// a line is removed, and whole-table copies between projects.

#include "objectdatabase.h"

#include <QDebug>

namespace {

// Reads and writes project settings held as item/value rows in five tables, which differ only in
// name. The public accessors of each table pass its constant to shared helpers that look up,
// compare, write and then emit updateNotify. Two schemes put several lines into these tables: some
// values are comma lists indexed by line number, while description items carry a line suffix
// picked by the shared member mDescriptionLine, which must be set before a line's description
// items are used. Adding a line fills in missing defaults, removing one cuts its elements and
// items out, and whole tables can be copied to and from per-line tables.
const char kGeneral[] = "GeneralSettings";
const char kDescription[] = "DescriptionSettings";
const char kEnergyBus[] = "EnergyBusSettings";
const char kJ1939[] = "J1939Settings";
const char kMisc[] = "MiscSettings";

// Line-0 description items whose names end like the suffix of a line
// (BaudRate_10 against the suffix "_10" of line 10). They are never items of
// that line.
bool isLine0BaudRateItem(const QString &item)
{
    // Lines are quint8, so a suffix ends at "_255" at most; that is why BaudRate_500, BaudRate_800
    // and BaudRate_1000 need no entry here.
    static const QStringList names = {
        QStringLiteral("BaudRate_10"), QStringLiteral("BaudRate_20"), QStringLiteral("BaudRate_50"),
        QStringLiteral("BaudRate_125"), QStringLiteral("BaudRate_250")};
    return names.contains(item);
}

QString lineSuffix(quint8 line)
{
    return QStringLiteral("_%1").arg(line);
}

// A value bound for a text column: never NULL, an empty text stays empty.
QString textValue(const QString &s)
{
    // Qt binds a null QString as SQL NULL, and "item = NULL" matches no row. Item names therefore
    // pass through here for lookups as well as for writes, so that both sides agree.
    return s.isNull() ? QStringLiteral("") : s;
}

QString createSettingsTable(const QString &table)
{
    // The unique item column gives each setting one row at most, and it is also what INSERT OR
    // REPLACE in setLineSettingsCopy reacts to.
    return QStringLiteral("CREATE TABLE %1 (item text unique, value text)").arg(table);
}

} // namespace

// ---------------------------------------------------------------------------
// Shared implementation of the five tables
// ---------------------------------------------------------------------------

bool ObjectDataBase::existSetting(const char *table, const QString &item) const
{
    Query q(this);
    // SQL cannot bind a table name, so it is formatted into the statement, while the item is
    // bound. The result is false both for a missing row and for a failed query.
    return q.run(QStringLiteral("SELECT item FROM %1 WHERE item = ?").arg(QLatin1String(table)),
                 {textValue(item)}, Q_FUNC_INFO)
        && q->next();
}

// Returns a null string when there is no row or the query fails, and an empty one when empty text
// is stored, so a caller can tell the two apart with isNull().
QString ObjectDataBase::getSetting(const char *table, const QString &item) const
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT value FROM %1 WHERE item = ?").arg(QLatin1String(table)),
               {textValue(item)}, Q_FUNC_INFO)
        || !q->next())
        return QString();
    const QString value = q->value(0).toString();
    // A stored empty text reads as empty, not null, like a stored value.
    return value.isNull() && !q->value(0).isNull() ? QStringLiteral("") : value;
}

// Looks the item up first, then updates or inserts. An unchanged value returns true early, with
// neither a write nor an updateNotify, so storing the same value again does not set off listeners.
bool ObjectDataBase::setSetting(const char *table, const QString &item, const QString &value,
                                const ChangeSet &change, const char *signature)
{
    const QString t = QLatin1String(table);
    bool ok = false;
    {
        // The inner block destroys the queries before updateNotify is emitted, so a directly
        // connected slot that uses the database does not run while this SELECT is still open.
        Query q(this);
        const bool exists = q.run(QStringLiteral("SELECT value FROM %1 WHERE item = ?").arg(t),
                                  {textValue(item)}, signature)
            && q->next();
        if (exists) {
            // An empty and an absent value count as equal.
            if (q->value(0).toString() == value)
                return true;
            if (change.kind == ChangeSet::DescriptionSettingsChanged)
                qDebug() << signature << item << "exists" << value;
            // A second Query is used because q still holds the SELECT and its current row.
            Query w(this);
            ok = w.run(QStringLiteral("UPDATE %1 SET value = ? WHERE item = ?").arg(t),
                       {textValue(value), textValue(item)}, signature);
        } else {
            Query w(this);
            ok = w.run(QStringLiteral("INSERT INTO %1 (item, value) VALUES (?, ?)").arg(t),
                       {textValue(item), textValue(value)}, signature);
        }
    }
    emit updateNotify(change);
    return ok;
}

// Returns a finished list, so callers can change or delete rows while looping over it. The
// statement has no ORDER BY, so no order may be relied on; a failed query gives an empty list.
QStringList ObjectDataBase::settingKeys(const char *table) const
{
    QStringList keys;
    Query q(this);
    if (!q.run(QStringLiteral("SELECT item FROM %1").arg(QLatin1String(table)), Q_FUNC_INFO))
        return keys;
    while (q->next())
        keys << q->value(0).toString();
    return keys;
}

// ---------------------------------------------------------------------------
// General settings
// ---------------------------------------------------------------------------

bool ObjectDataBase::existGeneralSettingsValue(const QString &item) const
{
    return existSetting(kGeneral, item);
}

QString ObjectDataBase::getGeneralSettingsValue(const QString &item) const
{
    return getSetting(kGeneral, item);
}

bool ObjectDataBase::setGeneralSettingsValue(const QString &item, const QString &value)
{
    return setSetting(kGeneral, item, value, ChangeSet(ChangeSet::GeneralSettingsChanged),
                      Q_FUNC_INFO);
}

QStringList ObjectDataBase::getGeneralSettingsKeys() const
{
    return settingKeys(kGeneral);
}

// ---------------------------------------------------------------------------
// Description settings
// ---------------------------------------------------------------------------

QString ObjectDataBase::descriptionItemName(const QString &item) const
{
    if (mDescriptionLine == 0)
        return item;
    return item + lineSuffix(mDescriptionLine);
}

bool ObjectDataBase::existDescriptionSettingsValue(const QString &item) const
{
    // A name that already carries the line's suffix is taken whole; the
    // line-0 baud rate names only look as if they did.
    if (mDescriptionLine != 0 && item.endsWith(lineSuffix(mDescriptionLine))
        && !isLine0BaudRateItem(item))
        return existSetting(kDescription, item);
    return existSetting(kDescription, descriptionItemName(item));
}

QString ObjectDataBase::getDescriptionSettingsValue(const QString &item) const
{
    return getSetting(kDescription, descriptionItemName(item));
}

// The change set carries the line as well, since the item name alone does not reach the listeners.
bool ObjectDataBase::setDescriptionSettingsValue(const QString &item, const QString &value)
{
    return setSetting(kDescription, descriptionItemName(item), value,
                      ChangeSet(ChangeSet::DescriptionSettingsChanged, mDescriptionLine),
                      Q_FUNC_INFO);
}

// Only fills gaps: an item that exists keeps its value and counts as success. Unlike the setter,
// this emits no updateNotify.
bool ObjectDataBase::addDescriptionSettingsValue(const QString &item, const QString &value)
{
    const QString name = descriptionItemName(item);
    if (existSetting(kDescription, name))
        return true;
    Query q(this);
    return q.run(QStringLiteral("INSERT INTO DescriptionSettings (item, value) VALUES (?, ?)"),
                 {textValue(name), textValue(value)}, Q_FUNC_INFO);
}

// Returns the stored names of all lines together, suffixes included, whatever line is selected.
QStringList ObjectDataBase::getDescriptionSettingsKeys() const
{
    return settingKeys(kDescription);
}

// The selection stays in force for every later description call on this object until it is set
// again.
void ObjectDataBase::setDescriptionSettingsLine(quint8 line)
{
    mDescriptionLine = line;
}

// ---------------------------------------------------------------------------
// EnergyBus, J1939 and misc settings
// ---------------------------------------------------------------------------

bool ObjectDataBase::existEnergyBusSettingsValue(const QString &item) const
{
    return existSetting(kEnergyBus, item);
}

QString ObjectDataBase::getEnergyBusSettingsValue(const QString &item) const
{
    return getSetting(kEnergyBus, item);
}

bool ObjectDataBase::setEnergyBusSettingsValue(const QString &item, const QString &value)
{
    return setSetting(kEnergyBus, item, value, ChangeSet(ChangeSet::EnergyBusSettingsChanged),
                      Q_FUNC_INFO);
}

bool ObjectDataBase::removeEnergyBusSettingsValue(const QString &item)
{
    Query q(this);
    // A DELETE that matches no row is still a successful statement, so removing an absent item is
    // not an error.
    return q.run(QStringLiteral("DELETE FROM EnergyBusSettings WHERE item = ?"),
                 {textValue(item)}, Q_FUNC_INFO);
}

QStringList ObjectDataBase::getEnergyBusKeys()
{
    return settingKeys(kEnergyBus);
}

bool ObjectDataBase::existJ1939SettingsValue(const QString &item) const
{
    return existSetting(kJ1939, item);
}

QString ObjectDataBase::getJ1939SettingsValue(const QString &item) const
{
    return getSetting(kJ1939, item);
}

bool ObjectDataBase::setJ1939SettingsValue(const QString &item, const QString &value)
{
    // Checked before setSetting, so a locked project sees neither a write nor an updateNotify.
    if (mWriteLocked)
        return false;
    return setSetting(kJ1939, item, value, ChangeSet(ChangeSet::J1939SettingsChanged),
                      Q_FUNC_INFO);
}

QStringList ObjectDataBase::getJ1939SettingsKeys() const
{
    return settingKeys(kJ1939);
}

bool ObjectDataBase::existMiscSettingsValue(const QString &item) const
{
    return existSetting(kMisc, item);
}

QString ObjectDataBase::getMiscSettingsValue(const QString &item) const
{
    const QString value = getSetting(kMisc, item);
    // Missing and empty look the same to callers here; existMiscSettingsValue tells them apart.
    return value.isNull() ? QStringLiteral("") : value;
}

bool ObjectDataBase::setMiscSettingsValue(const QString &item, const QString &value)
{
    if (mWriteLocked)
        return false;
    return setSetting(kMisc, item, value, ChangeSet(ChangeSet::MiscSettingsChanged), Q_FUNC_INFO);
}

// ---------------------------------------------------------------------------
// Per-line values
// ---------------------------------------------------------------------------

QStringList ObjectDataBase::getGeneralLineDependentSettings()
{
    return {QStringLiteral("nmtmaster"),
            QStringLiteral("co_node_id"),
            QStringLiteral("co_node_id_fct"),
            QStringLiteral("overwrite_predef"),
            QStringLiteral("receivebuffersize"),
            QStringLiteral("transmitbuffersize"),
            QStringLiteral("isotp_client_con"),
            QStringLiteral("isotp_server_con"),
            QStringLiteral("uds_physical_request_id"),
            QStringLiteral("uds_physical_response_id"),
            QStringLiteral("uds_functional_request_id")};
}

// Decides which items removeNodeInGeneralSettings may cut an element from. An item with a value
// per line has to be listed here, or its list keeps the removed line's element and later lines
// read the wrong one.
bool ObjectDataBase::isPerLineGeneralItem(const QString &item)
{
    // The line-dependent items plus the UDS items that the settings pages
    // write per line. Every other item holds one project-wide value, which
    // may itself contain commas (user_defines, hw_defines).
    static const QStringList udsItems = {
        QStringLiteral("uds_server_active"), QStringLiteral("uds_ext_addressing"),
        QStringLiteral("uds_physical_request_ext_addr"),
        QStringLiteral("uds_physical_response_ext_addr"),
        QStringLiteral("uds_functional_request_ext_addr")};
    static const QStringList lineItems = getGeneralLineDependentSettings();
    return lineItems.contains(item) || udsItems.contains(item);
}

QStringList ObjectDataBase::splitLineList(const QString &value)
{
    return value.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// Replaces one line's element and leaves the others as they are. The value must not contain a
// comma, which would shift the elements of all later lines.
QString ObjectDataBase::setLineElement(const QString &stored, const QString &value, quint8 line)
{
    QStringList list = splitLineList(stored);
    while (list.size() <= line)
        list.append(QStringLiteral(" "));
    list[line] = value;
    return list.join(QLatin1Char(','));
}

QString ObjectDataBase::getGeneralSettingsValueLine(const QString &item, quint8 line) const
{
    const QString value = getGeneralSettingsValue(item);
    if (value.isEmpty())
        return value;
    const QStringList list = splitLineList(value);
    return list.size() > line ? list.at(line) : list.last();
}

bool ObjectDataBase::setGeneralSettingsValueLine(const QString &item, const QString &value,
                                                 quint8 line)
{
    // Starts from the whole stored list, not from the line's own value, because the complete text
    // is written back.
    return setGeneralSettingsValue(item, setLineElement(getGeneralSettingsValue(item), value, line));
}

void ObjectDataBase::fixGeneralSettingsValueLine(const QString &item, quint8 line)
{
    const QStringList list = splitLineList(getGeneralSettingsValue(item));
    setGeneralSettingsValue(item, list.mid(0, line + 1).join(QLatin1Char(',')));
}

QString ObjectDataBase::getJ1939SettingsValueLine(const QString &item, quint8 line) const
{
    const QString value = getJ1939SettingsValue(item);
    if (value.isEmpty())
        return value;
    const QStringList list = splitLineList(value);
    if (list.size() == 1)
        return value; // one value serves every line
    // A list without an element for this line: the line has no value of its
    // own yet (a new line), so none of another line's is handed out.
    return list.size() > line ? list.at(line) : QStringLiteral("");
}

bool ObjectDataBase::setJ1939SettingsValueLine(const QString &item, const QString &value,
                                               quint8 line)
{
    // Saves reading and rebuilding the list; the setter below makes the same check.
    if (mWriteLocked)
        return false;
    return setJ1939SettingsValue(item, setLineElement(getJ1939SettingsValue(item), value, line));
}

// ---------------------------------------------------------------------------
// Defaults of a line, removal of a line
// ---------------------------------------------------------------------------

void ObjectDataBase::addDefaultDescriptionSettings(quint8 line)
{
    static const QList<QPair<QString, QString>> defaults = {
        {QStringLiteral("BaudRate_10"), QStringLiteral("0")},
        {QStringLiteral("BaudRate_20"), QStringLiteral("0")},
        {QStringLiteral("BaudRate_50"), QStringLiteral("0")},
        {QStringLiteral("BaudRate_125"), QStringLiteral("1")},
        {QStringLiteral("BaudRate_250"), QStringLiteral("1")},
        {QStringLiteral("BaudRate_500"), QStringLiteral("0")},
        {QStringLiteral("BaudRate_800"), QStringLiteral("0")},
        {QStringLiteral("BaudRate_1000"), QStringLiteral("0")},
        {QStringLiteral("Dummy0001"), QStringLiteral("0")},
        {QStringLiteral("Dummy0002"), QStringLiteral("0")},
        {QStringLiteral("Dummy0003"), QStringLiteral("0")},
        {QStringLiteral("Dummy0004"), QStringLiteral("0")},
        {QStringLiteral("Dummy0005"), QStringLiteral("0")},
        {QStringLiteral("Dummy0006"), QStringLiteral("0")},
        {QStringLiteral("Dummy0007"), QStringLiteral("0")},
        {QStringLiteral("LSS_Supported"), QStringLiteral("0")},
        {QStringLiteral("SelfStarting"), QStringLiteral("0")},
        {QStringLiteral("VendorName"), QStringLiteral("")},
        {QStringLiteral("ProductName"), QStringLiteral("")},
        {QStringLiteral("CreatedBy"), QStringLiteral("")},
        {QStringLiteral("ModifiedBy"), QStringLiteral("")},
        {QStringLiteral("FileVersion"), QStringLiteral("1")},
        {QStringLiteral("FileRevision"), QStringLiteral("1")},
        {QStringLiteral("OrderCode"), QStringLiteral("0815-BUY-ME")},
        {QStringLiteral("Granularity"), QStringLiteral("0")},
        {QStringLiteral("Comment"), QStringLiteral("")},
        {QStringLiteral("AdditionalSections"), QStringLiteral("")}};

    // This selection outlasts the call: afterwards the description accessors still work on this
    // line. It must precede the loop, which takes its suffix from it.
    setDescriptionSettingsLine(line);
    for (const auto &d : defaults)
        addDescriptionSettingsValue(d.first, d.second);
}

void ObjectDataBase::removeNodeInGeneralSettings(quint8 line)
{
    const QString lineType = QStringLiteral("line%1type").arg(line);
    const QStringList keys = getGeneralSettingsKeys();
    for (const QString &item : keys) {
        if (item.contains(lineType)) {
            Query q(this);
            q.run(QStringLiteral("DELETE FROM GeneralSettings WHERE item = ?"), {item}, Q_FUNC_INFO);
            continue;
        }
        if (!isPerLineGeneralItem(item))
            continue;
        QStringList list = splitLineList(getGeneralSettingsValue(item));
        // A shorter list has no element of its own for this line, so there is nothing to cut.
        if (list.size() <= line)
            continue;
        list.removeAt(line);
        // Written directly and not through the setter, so no updateNotify goes out for each item.
        Query q(this);
        q.run(QStringLiteral("UPDATE GeneralSettings SET value = ? WHERE item = ?"),
              {list.join(QLatin1Char(',')), item}, Q_FUNC_INFO);
    }
}

void ObjectDataBase::removeNodeInDescriptionSettings(quint8 line)
{
    const QString suffix = lineSuffix(line);
    const QStringList keys = getDescriptionSettingsKeys();
    for (const QString &item : keys) {
        if (!item.endsWith(suffix) || isLine0BaudRateItem(item))
            continue;
        Query q(this);
        const bool ok = q.run(QStringLiteral("DELETE FROM DescriptionSettings WHERE item = ?"),
                              {item}, Q_FUNC_INFO);
        qDebug() << Q_FUNC_INFO << item << ok;
    }
}

// ---------------------------------------------------------------------------
// Copies between projects
// ---------------------------------------------------------------------------

bool ObjectDataBase::copySettingsTable(ObjectDataBase *source, const char *sourceTable,
                                       const QString &targetTable, bool &ok)
{
    // The target is replaced whole; "if exists" so that a per-line copy that
    // was never made before can be made now.
    ok = executeSql(QStringLiteral("DROP TABLE IF EXISTS %1").arg(targetTable));
    if (ok)
        ok = executeSql(createSettingsTable(targetTable));
    // Source and target may be different databases, so the rows are fetched through the source
    // object and inserted here one by one. A value stored as NULL arrives as empty text.
    const QStringList keys = source->settingKeys(sourceTable);
    for (const QString &item : keys)
        executeSql(QStringLiteral("INSERT INTO %1 (item, value) VALUES (?, ?)").arg(targetTable),
                   {item, textValue(source->getSetting(sourceTable, item))});
    return ok;
}

// The source must be another project: the target tables have the same names and are dropped before
// the source is read.
bool ObjectDataBase::copyGeneralSettingsFromDatabase(ObjectDataBase *source)
{
    if (!source)
        return false;
    bool ok = false;
    copySettingsTable(source, kGeneral, QLatin1String(kGeneral), ok);
    if (ok)
        copySettingsTable(source, kDescription, QLatin1String(kDescription), ok);
    return ok;
}

// Fills the tables named by lineTable for this line and leaves this project's own settings tables
// untouched. The source may therefore also be this object.
bool ObjectDataBase::copyGeneralSettingsToNode(ObjectDataBase *source, quint8 line)
{
    if (!source)
        return false;
    bool ok = false;
    copySettingsTable(source, kGeneral, lineTable(kGeneral, line), ok);
    if (ok)
        copySettingsTable(source, kDescription, lineTable(kDescription, line), ok);
    return ok;
}

bool ObjectDataBase::setLineSettingsCopy(const QString &base, quint8 line,
                                         const QList<QPair<QString, QString>> &items)
{
    // Only these two tables have per-line copies. Any other base yields nullptr and is refused
    // below, and the table name used from here on comes from the constants, not from the caller's
    // text.
    const char *table = base == QLatin1String(kGeneral) ? kGeneral
        : base == QLatin1String(kDescription)           ? kDescription
                                                        : nullptr;
    if (!table || mWriteLocked)
        return false;
    const QString copy = lineTable(table, line);
    Query q(this);
    bool ok = q.run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy), Q_FUNC_INFO)
        && q.run(createSettingsTable(copy), Q_FUNC_INFO);
    for (const auto &item : items) {
        // Stops at the first failure, so that a later successful insert cannot overwrite the
        // failed result.
        if (!ok)
            break;
        // If an item occurs twice in the list, the last one wins: ("a", "1") followed by ("a",
        // "2") leaves "2".
        ok = q.run(QStringLiteral("INSERT OR REPLACE INTO %1 (item, value) VALUES (?, ?)").arg(copy),
                   {textValue(item.first), textValue(item.second)}, Q_FUNC_INFO);
    }
    return ok;
}

// Restores the line's copies inside the source first, then merges the source's settings into this
// project. The source itself is changed, and items that only this project has are kept. With no
// source there is nothing to do, which counts as success here, unlike in the other copy methods.
bool ObjectDataBase::copyGeneralSettingsFromNode(ObjectDataBase *source, quint8 line)
{
    if (!source)
        return true;
    for (const char *table : {kGeneral, kDescription}) {
        const QString copy = lineTable(table, line);
        // The source's own table is replaced only by a copy that exists;
        // otherwise its settings would be dropped with nothing in their place.
        bool hasCopy = false;
        {
            // The probe runs on the source, where the copies are. Its block ends before the DROP
            // TABLE below, because SQLite refuses to drop a table while a SELECT on the same
            // connection is unfinished.
            Query probe(source);
            hasCopy = probe.run(QStringLiteral("SELECT name FROM sqlite_master "
                                               "WHERE type = 'table' AND name = ?"),
                                {copy}, Q_FUNC_INFO)
                && probe->next();
        }
        if (hasCopy) {
            source->executeSql(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
            // Created anew from the shared definition so that item stays unique; the rows can then
            // be moved in a single statement, as both tables are in the source.
            source->executeSql(createSettingsTable(QLatin1String(table)));
            source->executeSql(QStringLiteral("INSERT INTO %1 (item, value) SELECT item, value FROM %2")
                                   .arg(QLatin1String(table), copy));
        }
        const QStringList keys = source->settingKeys(table);
        for (const QString &item : keys) {
            const QString value = source->getSetting(table, item);
            // Compares addresses, not text, which works because the loop takes table from these
            // same constants.
            if (table == kGeneral)
                setGeneralSettingsValue(item, value);
            else
                setDescriptionSettingsValue(item, value);
        }
    }
    return true;
}
