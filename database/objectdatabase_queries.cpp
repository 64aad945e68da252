// Object dictionary queries: the objects and sub-indices of a line in an
// index range, by property, mappable into PDOs, and the next free index or
// sub-index. Read only; no notifications.

#include "objectdatabase.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>

namespace {

// These names decide which columns getIndicesByProperty accepts, and their order is the order
// genericColumns hands out. A new table column has to be added here before it can be searched.
const char *const kObjectsColumns[] = {"objectindex", "name",         "datatype",    "objecttype", "description",
                                       "category",    "device_class", "fwsupported", "metadata"};

// The counterpart for sub-indices, checked by getSubsByProperty. The comparison is exact, so upper
// and lower case matter.
const char *const kSubObjectsColumns[] = {
    "objectindex",  "subindex",     "name",         "datatype",           "accesstype",     "defaultvalue",
    "currentvalue", "pdomapping",   "lowlimit",     "uplimit",            "size",           "defaultineds",
    "limitineds",   "refuseread",   "refusewrite",  "allowedaccesstypes", "implementation", "varname",
    "description",  "category",     "writedefaulttoeds", "cyclicread",    "dcfcomponent",   "changedbyuser",
    "wizardsource", "denotation",   "sharedlines",  "managedbyqzt",       "signalid",       "nvstorage",
    "metadata"};

// The array length is deduced from the argument, so a name can be added to a list without keeping
// a count.
template <size_t N>
QSet<QString> nameSet(const char *const (&names)[N])
{
    QSet<QString> set;
    for (const char *name : names)
        set.insert(QLatin1String(name));
    return set;
}

// A property value that reads as a number is compared as a number.
bool numberOf(const QString &value, QVariant &number)
{
    // Integers are tried first because a double can't hold every 64-bit integer exactly. " 42 "
    // becomes the integer 42 and "1.5" a double, while "0x10" is neither, since toLongLong reads
    // base 10 here; then false is returned and number keeps its old value.
    bool ok = false;
    const qlonglong integer = value.trimmed().toLongLong(&ok);
    if (ok) {
        number = integer;
        return true;
    }
    const double real = value.trimmed().toDouble(&ok);
    if (ok) {
        number = real;
        return true;
    }
    return false;
}

// Makes an SQL identifier of the name. Quotes inside the name are not doubled, so it may only be
// given names that passed one of the column checks, as both callers do.
QString quoted(const QString &column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

} // namespace

bool ObjectDataBase::isObjectsColumn(const QString &column)
{
    // Built at the first call and kept from then on; C++ guarantees that such a static is
    // initialised once even with several threads.
    static const QSet<QString> columns = nameSet(kObjectsColumns);
    return columns.contains(column);
}

bool ObjectDataBase::isSubObjectsColumn(const QString &column)
{
    static const QSet<QString> columns = nameSet(kSubObjectsColumns);
    return columns.contains(column);
}

// The lists are function statics, so the returned reference stays valid after the call. They keep
// the order of the arrays, which the sets used for checking do not.
const QStringList &ObjectDataBase::genericColumns(bool isSubIndex)
{
    static const QStringList objectColumns = [] {
        QStringList names;
        for (const char *name : kObjectsColumns)
            names << QLatin1String(name);
        return names;
    }();
    static const QStringList subColumns = [] {
        QStringList names;
        for (const char *name : kSubObjectsColumns)
            names << QLatin1String(name);
        return names;
    }();
    return isSubIndex ? subColumns : objectColumns;
}

// Shared reader for the address queries. The statement has to select the object index first and
// the sub-index second, since the columns are read by position. A failure gives an empty list,
// just like no match.
QList<ObjectDataBase::SubAddress> ObjectDataBase::subAddresses(const QString &statement,
                                                               const QVariantList &values,
                                                               const char *signature) const
{
    QList<SubAddress> result;
    Query q(this);
    q->setForwardOnly(true);
    if (!runCounted(q, statement, values, signature))
        return result;
    while (q->next())
        result.append(SubAddress(quint16(q->value(0).toUInt()), quint8(q->value(1).toUInt())));
    return result;
}

// Both limits belong to the range. A line found in the index cache is answered from it alone, even
// when nothing matches, so a cached line must hold all its objects.
QList<quint16> ObjectDataBase::getIndices(quint8 line, quint16 first, quint16 last) const
{
    QList<quint16> result;
    if (first > last)
        return result;
    {
        // The mutex covers only the block that reads the cache; it is released before the SQL
        // statement runs.
        QMutexLocker cacheLock(&mCacheMutex);
        const auto lineIt = mIndexCache.constFind(line);
        if (lineIt != mIndexCache.constEnd()) {
            // The keys are sorted, so the walk starts at the first one not below first and stops
            // beyond last, in the same order as the SQL path. With 0x1000, 0x1400 and 0x1600
            // cached, the range 0x1100 to 0x15FF gives 0x1400.
            for (auto it = lineIt->lowerBound(first); it != lineIt->constEnd() && it.key() <= last; ++it)
                result.append(it.key());
            return result;
        }
    }
    Query q(this);
    q->setForwardOnly(true);
    if (!runCounted(q,
                    QStringLiteral("SELECT objectindex FROM %1 WHERE objectindex BETWEEN ? AND ? ORDER BY objectindex")
                        .arg(lineTable("Objects", line)),
                    {int(first), int(last)}, Q_FUNC_INFO))
        return result;
    while (q->next())
        result.append(quint16(q->value(0).toUInt()));
    return result;
}

QList<quint16> ObjectDataBase::getIndicesByProperty(quint8 line, QString column, QString value) const
{
    QList<quint16> result;
    // The column name becomes part of the statement text, so an unknown one ends here with an
    // empty list.
    if (!isObjectsColumn(column))
        return result;
    // Starts as text and is replaced if the value reads as a number. There is one pass only,
    // unlike getSubsByProperty, which looks for the text as well. Rows come in table order, not
    // sorted by index.
    QVariant bound = value;
    numberOf(value, bound);
    Query q(this);
    q->setForwardOnly(true);
    if (!runCounted(q,
                    QStringLiteral("SELECT objectindex FROM %1 WHERE %2 = ? ORDER BY rowid")
                        .arg(lineTable("Objects", line), quoted(column)),
                    {bound}, Q_FUNC_INFO))
        return result;
    while (q->next())
        result.append(quint16(q->value(0).toUInt()));
    return result;
}

QList<quint8> ObjectDataBase::getSubIndices(quint8 line, quint16 index, quint8 first) const
{
    QList<quint8> result;
    {
        // A complete record cache holds every row of the table.
        QMutexLocker cacheLock(&mCacheMutex);
        const auto lineIt = mSubCache.constFind(line);
        // Records may be cached for just a part of a line. Only a line marked complete may be
        // answered from memory, otherwise sub-indices would seem to be missing.
        if (lineIt != mSubCache.constEnd() && mCompleteSubCache.contains(line)) {
            // The lists of the line's objects are gathered in one walk over
            // its records, and kept for the next callers.
            auto lists = mSubListCache.find(line);
            if (lists == mSubListCache.end()) {
                lists = mSubListCache.insert(line, {});
                // A key holds the index above the low byte and the sub-index in it: 0x1A0003
                // splits into 0x1A00 and 3. Because the keys ascend, each list comes out sorted
                // without a further step. These lists must be dropped when the line's records
                // change, or later calls would return old sub-indices.
                for (auto it = lineIt->constBegin(); it != lineIt->constEnd(); ++it)
                    (*lists)[quint16(it.key() >> 8)].append(quint8(it.key() & 0xFF));
            }
            // value() returns an empty list for an object without records and adds no entry to the
            // cache.
            const QList<quint8> subs = lists->value(index);
            int from = 0;
            // Skips the sub-indices below first, relying on the ascending order. For 0, 1, 2, 5
            // and first 2, from stops at 2 and the result is 2, 5.
            while (from < subs.size() && subs.at(from) < first)
                ++from;
            // With nothing to skip, the list itself is returned; Qt shares its data, so no
            // elements are copied.
            return from == 0 ? subs : subs.mid(from);
        }
    }
    Query q(this);
    q->setForwardOnly(true);
    if (!runCounted(q,
                    QStringLiteral("SELECT subindex FROM %1 WHERE objectindex = ? AND subindex >= ? ORDER BY subindex")
                        .arg(lineTable("SubObjects", line)),
                    {int(index), int(first)}, Q_FUNC_INFO))
        return result;
    while (q->next())
        result.append(quint8(q->value(0).toUInt()));
    return result;
}

// Reads the table directly, without the caches getSubIndices uses. A NULL in pdomapping fails the
// comparison with 0 and is left out.
QList<quint8> ObjectDataBase::getSubIndicesMappable(quint8 line, quint16 index, quint8 first) const
{
    QList<quint8> result;
    Query q(this);
    q->setForwardOnly(true);
    if (!runCounted(q,
                    QStringLiteral("SELECT subindex FROM %1 WHERE objectindex = ? AND subindex >= ? "
                                   "AND pdomapping <> 0 ORDER BY subindex")
                        .arg(lineTable("SubObjects", line)),
                    {int(index), int(first)}, Q_FUNC_INFO))
        return result;
    while (q->next())
        result.append(quint8(q->value(0).toUInt()));
    return result;
}

// Sub-indices whose object has no row in Objects<N> are left out of every
// address list; the existence test is part of the statement.
QList<ObjectDataBase::SubAddress> ObjectDataBase::getMappableSubs(quint8 line, quint16 first) const
{
    return subAddresses(QStringLiteral("SELECT s.objectindex, s.subindex FROM %1 AS s "
                                       "WHERE s.pdomapping <> 0 AND s.objectindex >= ? "
                                       "AND EXISTS (SELECT 1 FROM %2 AS o WHERE o.objectindex = s.objectindex) "
                                       "ORDER BY s.objectindex, s.subindex")
                            .arg(lineTable("SubObjects", line), lineTable("Objects", line)),
                        {int(first)}, Q_FUNC_INFO);
}

// The second argument differs between the overloads: here it is a data type, in the other a lowest
// index. This one also limits pdomapping to certain values, where the other takes whatever is not
// 0.
QList<ObjectDataBase::SubAddress> ObjectDataBase::getMappableSubs(quint8 line, quint16 datatype, bool variant) const
{
    // The variant flag picks the third accepted value: 1, 2, 4 when set, 1, 2, 3 when not.
    QString statement = QStringLiteral("SELECT s.objectindex, s.subindex FROM %1 AS s WHERE s.pdomapping IN (1, 2, %3) "
                                       "AND EXISTS (SELECT 1 FROM %2 AS o WHERE o.objectindex = s.objectindex)")
                            .arg(lineTable("SubObjects", line), lineTable("Objects", line))
                            .arg(variant ? 4 : 3);
    QVariantList values;
    // Data type 0 means no restriction. The condition and its bound value are added together, so
    // the number of placeholders always matches the values.
    if (datatype != 0) {
        statement += QStringLiteral(" AND s.datatype = ?");
        values.append(int(datatype));
    }
    // Sub-indices of one object keep their table order.
    statement += QStringLiteral(" ORDER BY s.objectindex, s.rowid");
    return subAddresses(statement, values,
                        "QList<ObjectDataBase::SubAddress> ObjectDataBase::getMappableSubs(quint8, quint16, bool) const");
}

QList<ObjectDataBase::SubAddress> ObjectDataBase::getSubsByProperty(quint8 line, QString column, QString value) const
{
    QList<SubAddress> result;
    if (!isSubObjectsColumn(column))
        return result;
    // Only this column has a path through the cached records; the others go to the database.
    if (column == QLatin1String("implementation")) {
        // A generation run holds the line's records: the sub-indices of a
        // kind of implementation whose object exists come from them.
        bool ok = false;
        const qlonglong wanted = value.trimmed().toLongLong(&ok);
        QMutexLocker cacheLock(&mCacheMutex);
        const auto subs = mSubCache.constFind(line);
        const auto objects = mIndexCache.constFind(line);
        // All conditions are needed: an integer to compare with, the complete records of the line,
        // and its object list for the existence test. If one fails, the query below does the work;
        // "2.0", for one, is no integer and goes there.
        if (ok && subs != mSubCache.constEnd() && mCompleteSubCache.contains(line)
            && objects != mIndexCache.constEnd()) {
            for (auto it = subs->constBegin(); it != subs->constEnd(); ++it) {
                const quint16 index = quint16(it.key() >> 8);
                // The contains() test does what EXISTS does in the statement, so both paths leave
                // out sub-indices without an object. Walking the sorted keys also gives the order
                // of ORDER BY.
                if (it->implementation == wanted && objects->contains(index))
                    result.append(SubAddress(index, quint8(it.key() & 0xFF)));
            }
            return result;
        }
    }
    const QString statement = QStringLiteral("SELECT s.objectindex, s.subindex FROM %1 AS s WHERE s.%3 = ? "
                                             "AND EXISTS (SELECT 1 FROM %2 AS o WHERE o.objectindex = s.objectindex) "
                                             "ORDER BY s.objectindex, s.subindex")
                                  .arg(lineTable("SubObjects", line), lineTable("Objects", line), quoted(column));
    // Numeric matches first, then text matches that are not yet listed.
    QVariant number;
    // A cell can match both as number and as text, for instance when a numeric column is asked for
    // "5". The set makes sure such a row is listed once.
    QSet<quint32> listed;
    if (numberOf(value, number)) {
        result = subAddresses(statement, {number}, Q_FUNC_INFO);
        for (const SubAddress &a : qAsConst(result))
            listed.insert(subCacheKey(a.index, a.subIndex));
    }
    const QList<SubAddress> textMatches = subAddresses(statement, {value}, Q_FUNC_INFO);
    // Text matches are appended behind the numeric ones, so the list as a whole need not be
    // sorted. If the first pass finds 0x2000/1 and the second 0x1000/0 and 0x2000/1, the result is
    // 0x2000/1, 0x1000/0.
    for (const SubAddress &a : textMatches) {
        if (!listed.contains(subCacheKey(a.index, a.subIndex)))
            result.append(a);
    }
    return result;
}

// Collects the sub-indices with implementation 2 from firstIndex on, together with name, type and
// size, so callers need no further lookup for each one. Cache and database give the same order.
QList<ObjectDataBase::VariableSub> ObjectDataBase::getLineVariableSubs(quint8 line, quint16 firstIndex) const
{
    QList<VariableSub> result;
    // Copies the fields out of the cached record, so the result does not point into the cache once
    // the mutex is released.
    const auto add = [&result](quint16 index, quint8 sub, const SUBINDEX_DATA_T &d) {
        VariableSub v;
        v.index = index;
        v.subIndex = sub;
        v.varname = d.varname;
        v.datatype = d.datatype;
        v.size = d.size;
        result.append(v);
    };
    {
        QMutexLocker cacheLock(&mCacheMutex);
        const auto subs = mSubCache.constFind(line);
        const auto objects = mIndexCache.constFind(line);
        if (subs != mSubCache.constEnd() && mCompleteSubCache.contains(line) && objects != mIndexCache.constEnd()) {
            // Sub-index 0 gives the smallest key of firstIndex, so the walk begins with that
            // object and skips all lower ones.
            for (auto it = subs->lowerBound(subCacheKey(firstIndex, 0)); it != subs->constEnd(); ++it) {
                const quint16 index = quint16(it.key() >> 8);
                if (it->implementation == 2 && objects->contains(index))
                    add(index, quint8(it.key() & 0xFF), it.value());
            }
            return result;
        }
    }
    // The cells are read as the record of getSubIndexData reads them. The
    // table is scanned in its own order and the rows found are sorted:
    // walking the key's index instead would look up every row of the line
    // through it.
    Query q(this);
    q->setForwardOnly(true);
    if (!runCounted(q,
                    QStringLiteral("SELECT s.objectindex, s.subindex, s.varname, s.datatype, s.size FROM %1 AS s "
                                   "NOT INDEXED WHERE s.implementation = 2 AND s.objectindex >= ? "
                                   "AND EXISTS (SELECT 1 FROM %2 AS o WHERE o.objectindex = s.objectindex) "
                                   "ORDER BY s.objectindex, s.subindex")
                        .arg(lineTable("SubObjects", line), lineTable("Objects", line)),
                    {int(firstIndex)}, Q_FUNC_INFO))
        return result;
    // Columns are read by position; a change to the SELECT list has to be repeated here.
    while (q->next()) {
        VariableSub v;
        v.index = quint16(q->value(0).toUInt());
        v.subIndex = quint8(q->value(1).toUInt());
        v.varname = q->value(2).toString();
        v.datatype = quint16(q->value(3).toUInt());
        v.size = q->value(4).toUInt();
        result.append(v);
    }
    return result;
}

quint16 ObjectDataBase::getNextFreeIndex(quint8 line, quint16 first) const
{
    const QList<quint16> used = getIndices(line, first, 0xFFFF);
    // If first itself is unused, it is the answer. isEmpty() has to be tested first, because
    // first() must not be called on an empty list.
    if (used.isEmpty() || used.first() != first)
        return first;
    // The list is ascending from first: find the end of the run of used
    // indices that begins at first.
    quint32 candidate = first;
    // Each used index that equals the candidate pushes it one further; the first gap ends the
    // loop. With 0x1600, 0x1601 and 0x1603 in use, a search from 0x1600 gives 0x1602.
    for (const quint16 index : used) {
        if (index != candidate)
            break;
        ++candidate;
    }
    // The 32-bit candidate can reach 0x10000 when everything up to 0xFFFF is used. That case is
    // reported as 0, meaning no free index.
    return candidate > 0xFFFF ? 0 : quint16(candidate);
}

// Looks for a gap directly after a used sub-index that is not below first. With 0, 1, 2, 4 in use
// and first 1, sub 1 is followed by the used 2, and 2 by the free 3, which is returned. If no
// sub-index from first on is in use, the result is 0xFF.
quint8 ObjectDataBase::getNextFreeSubIndex(quint8 line, quint16 index, quint8 first) const
{
    const QList<quint8> used = getSubIndices(line, index, 0);
    for (const quint8 sub : used) {
        if (sub < first)
            continue;
        const quint8 successor = quint8(sub + 1);
        if (!used.contains(successor))
            return successor;
    }
    // 0xFF also stands for "none", so 255 is never offered as free.
    return 0xFF;
}

// Searches the Strings table for the exact text. The line plays no part, so a match says only that
// the string is stored, not which line uses it. A failed statement counts as not found.
bool ObjectDataBase::existSubIndexName(quint8 line, QString name) const
{
    Q_UNUSED(line)
    Query q(this);
    return runCounted(q, QStringLiteral("SELECT 1 FROM Strings WHERE string = ? LIMIT 1"), {name}, Q_FUNC_INFO)
        && q->next();
}
