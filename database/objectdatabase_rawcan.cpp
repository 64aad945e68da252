// Raw CAN messages of a line (CANIDs<N>) and their data elements
// (DataElements<N>): storing, reading, deleting, copying between databases
// and comparing. A message is keyed by (identifier, direction), an element by
// (identifier, number, direction); bit 29 of an identifier (extended frame)
// is part of the key like any other bit.
//
// The look-ups read their rows once, front to back: their queries are
// forward-only, so that the driver sets up no row cache on every run (the
// generators and the copies run them a few times per data element).

#include "objectdatabase.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace {

// Signatures of the debug lines, with the class-qualified record types.
const char kAddCANIDSignature[] = "bool ObjectDataBase::addCANID(quint8, quint32, ObjectDataBase::CANID)";
// Serves twice in addDataElement: as the prefix of its debug lines and as the last argument of its
// Query::run calls.
const char kAddDataElementSignature[] =
    "bool ObjectDataBase::addDataElement(quint8, quint32, quint8, quint32, ObjectDataBase::DataElement)";

// Builds the notice that the add and delete methods below send through updateNotify. For a whole
// message they pass 0 as dataElement, so a receiver has to go by the kind to tell that from an
// element with the number 0.
ObjectDataBase::ChangeSet rawCanChange(qint32 kind, quint8 line, quint32 canId,
                                       quint32 dataElement, quint8 direction)
{
    ObjectDataBase::ChangeSet change(kind, line);
    change.canId = canId;
    change.dataElement = dataElement;
    change.direction = direction;
    return change;
}

// The eight data columns of DataElements<N> in the order
// readDataElementRecord reads them.
const char kDataElementColumns[] =
    "datatype, implementation, varname, defaultvalue, name, desc, pos, bitsize";

// Holds one source element in memory while copyCANIDFromDatabase deletes and rebuilds the
// destination. number is the key handed on to addDataElement, which does not look at the number
// inside data.
struct ElementRow
{
    quint32 number = 0;
    ObjectDataBase::DataElement data;
};

} // namespace

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

bool ObjectDataBase::addCANID(quint8 line, quint32 id, ObjectDataBase::CANID data)
{
    // Tested before getStringId, so a refused call returns before any text or row is dealt with,
    // and no notice is sent.
    if (mWriteLocked)
        return false;

    // The record's id field is not used: the argument decides.
    const int nameId = getStringId(data.name);
    // The row stores name and desc as string ids, not as text; a negative id means that the text
    // could not be given one.
    const int descId = getStringId(data.desc);
    if (nameId < 0 || descId < 0)
        return false; // no row that points at no text
    // SQL cannot bind a table name as a parameter, so the name goes into the statement with arg,
    // while the values are passed separately for the question marks.
    const QString table = lineTable("CANIDs", line);

    // Only this flag leaves the block below: the look-up query is destroyed at its end, so it no
    // longer stands open on the table when the write runs.
    bool exists = false;
    {
        Query lookup(this);
        lookup->setForwardOnly(true);
        if (!lookup.run(QStringLiteral("SELECT id FROM %1 WHERE id = ? AND direction = ?").arg(table),
                        {id, data.direction}, kAddCANIDSignature))
            return false;
        exists = lookup->next();
    }

    // Both statements below take this one list, so their columns have to stay in this order with
    // the key last. In the UPDATE, id and direction fill the WHERE clause; in the INSERT they fill
    // the last two columns. A new column needs the same place in the list and in both statements.
    const QVariantList values = {nameId, descId, data.cycletime_ms, data.inhibittime_ms,
                                 data.mappingcount, id, data.direction};
    Query write(this);
    const bool ok = exists
        ? write.run(QStringLiteral("UPDATE %1 SET name = ?, desc = ?, cycletime_ms = ?, "
                                   "inhibittime_ms = ?, mappingcount = ? WHERE id = ? AND direction = ?")
                        .arg(table),
                    values, kAddCANIDSignature)
        : write.run(QStringLiteral("INSERT INTO %1 (name, desc, cycletime_ms, inhibittime_ms, "
                                   "mappingcount, id, direction) VALUES (?, ?, ?, ?, ?, ?, ?)")
                        .arg(table),
                    values, kAddCANIDSignature);
    if (!ok)
        return false;

    // Reached only after a successful write. A new message and a rewritten one give the same kind
    // of notice; the 0 stands in the unused element number.
    emit updateNotify(rawCanChange(ChangeSet::CANIDChanged, line, id, 0, data.direction));
    return true;
}

// Inserts or rewrites one element, depending on whether its key already has a row. The message's
// own row in CANIDs is neither looked up nor changed, so its mappingcount stays as it was stored.
bool ObjectDataBase::addDataElement(quint8 line, quint32 id, quint8 direction, quint32 number,
                                    ObjectDataBase::DataElement data)
{
    if (mWriteLocked)
        return false;

    // The record's canid, number and direction are not used.
    const int nameId = getStringId(data.name);
    const int descId = getStringId(data.desc);
    if (nameId < 0 || descId < 0)
        return false; // no row that points at no text
    const QString table = lineTable("DataElements", line);

    bool ok = false;
    {
        Query lookup(this);
        lookup->setForwardOnly(true);
        const QString statement =
            QStringLiteral("SELECT number FROM %1 WHERE canid = ? AND number = ? AND direction = ?").arg(table);
        qDebug().noquote() << kAddDataElementSignature << statement;
        ok = lookup.run(statement, {id, number, direction}, kAddDataElementSignature);
        // Nothing is written unless the look-up itself succeeded. Otherwise a failed look-up would
        // be taken for a missing row and lead to an INSERT beside an existing one.
        if (ok) {
            Query write(this);
            QString writeStatement;
            // These six values open both statements and the three key values close them. The
            // UPDATE has 6 + 3 = 9 placeholders; the INSERT has pos and bitsize in between, 6 + 2
            // + 3 = 11.
            QVariantList values = {nameId, descId, data.defaultvalue, data.datatype,
                                   data.implementation, data.varname};
            // The row found here decides between the two statements. To give an existing element
            // another pos or bitsize, its row has to be deleted first, as copyCANIDFromDatabase
            // does through delCANID.
            if (lookup->next()) {
                // pos and bitsize keep their stored values on a rewrite.
                writeStatement = QStringLiteral("UPDATE %1 SET name = ?, desc = ?, defaultvalue = ?, "
                                                 "datatype = ?, implementation = ?, varname = ? "
                                                 "WHERE canid = ? AND number = ? AND direction = ?")
                                      .arg(table);
            } else {
                writeStatement = QStringLiteral("INSERT INTO %1 (name, desc, defaultvalue, datatype, "
                                                 "implementation, varname, pos, bitsize, canid, "
                                                 "number, direction) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                      .arg(table);
                values << data.pos << data.bitsize;
            }
            // Appended after the branch, so that the key comes last in both cases: it fills the
            // WHERE clause of the UPDATE and the last three columns of the INSERT.
            values << id << number << direction;
            qDebug().noquote() << kAddDataElementSignature << writeStatement;
            ok = write.run(writeStatement, values, kAddDataElementSignature);
        }
    }

    // Sent after every attempt, also a failed one.
    emit updateNotify(rawCanChange(ChangeSet::DataElementChanged, line, id, number, direction));
    return ok;
}

// Deletes the elements first and then the message they belong to. A DELETE that matches no row is
// no error in SQL, so copyCANIDFromDatabase can call this for a destination that does not have the
// message yet.
bool ObjectDataBase::delCANID(quint8 line, quint32 id, quint8 direction)
{
    if (mWriteLocked)
        return false;

    bool ok = false;
    {
        Query q(this);
        q.run(QStringLiteral("DELETE FROM %1 WHERE canid = ? AND direction = ?")
                  .arg(lineTable("DataElements", line)),
              {id, direction}, Q_FUNC_INFO);
        ok = q.run(QStringLiteral("DELETE FROM %1 WHERE id = ? AND direction = ?")
                       .arg(lineTable("CANIDs", line)),
                   {id, direction}, Q_FUNC_INFO);
    }
    // One notice stands for the whole message: no DataElementDeleted is sent for the elements
    // removed with it, so a receiver has to drop those itself.
    if (ok)
        emit updateNotify(rawCanChange(ChangeSet::CANIDDeleted, line, id, 0, direction));
    return ok;
}

bool ObjectDataBase::delDataElement(quint8 line, quint32 id, quint8 direction, quint32 number)
{
    if (mWriteLocked)
        return false;

    // As in delCANID, a number without a row is no error, so the notice below can also go out when
    // nothing was there to remove.
    bool ok = false;
    {
        Query q(this);
        const QString statement =
            QStringLiteral("DELETE FROM %1 WHERE canid = ? AND number = ? AND direction = ?")
                .arg(lineTable("DataElements", line));
        qDebug().noquote() << Q_FUNC_INFO << statement;
        ok = q.run(statement, {id, number, direction}, Q_FUNC_INFO);
    }
    // The message's mappingcount and the other elements' numbers stay.
    if (ok)
        emit updateNotify(rawCanChange(ChangeSet::DataElementDeleted, line, id, number, direction));
    return ok;
}

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

bool ObjectDataBase::existsCANID(quint8 line, quint32 id, quint8 direction) const
{
    Query q(this);
    q->setForwardOnly(true);
    // False means either that there is no such row or that the statement failed; this method does
    // not tell the two apart.
    return q.run(QStringLiteral("SELECT id FROM %1 WHERE id = ? AND direction = ?")
                     .arg(lineTable("CANIDs", line)),
                 {id, direction}, Q_FUNC_INFO)
        && q->next();
}

// The returned text also tells the outcome: "--" when the statement failed, "-" when there is no
// such message, and an empty text when the message exists but its name is NULL.
QString ObjectDataBase::getCANIDName(quint8 line, quint32 id, quint8 direction) const
{
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT name FROM %1 WHERE id = ? AND direction = ?")
                   .arg(lineTable("CANIDs", line)),
               {id, direction}, Q_FUNC_INFO))
        return QStringLiteral("--");
    if (!q->next())
        return QStringLiteral("-");
    return q->value(0).isNull() ? QStringLiteral("") : getString(q->value(0).toInt());
}

// Fills data only when a row was read. On false the caller's record is left untouched, and
// CANIDEqual counts on that when it goes on with a freshly made record.
bool ObjectDataBase::getCANIDData(quint8 line, quint32 id, quint8 direction,
                                  ObjectDataBase::CANID &data) const
{
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT cycletime_ms, inhibittime_ms, mappingcount, direction, name, desc "
                              "FROM %1 WHERE id = ? AND direction = ?")
                   .arg(lineTable("CANIDs", line)),
               {id, direction}, Q_FUNC_INFO)
        || !q->next())
        return false;

    auto num = [&](int column) { return q->value(column).toLongLong(); };
    // The column holds a string id. NULL is caught first, because toInt would turn it into 0 and
    // getString would then be asked for the text of id 0.
    auto text = [&](int column) {
        return q->value(column).isNull() ? QStringLiteral("") : getString(q->value(column).toInt());
    };
    data.id = id;
    // The casts keep the low 16 bits of the stored number: 65535 is the largest value that comes
    // back unchanged, and a stored 65537 would read as 1.
    data.cycletime_ms = quint16(num(0));
    data.inhibittime_ms = quint16(num(1));
    data.mappingcount = quint16(num(2));
    data.direction = quint8(num(3));
    data.name = text(4);
    data.desc = text(5);
    return true;
}

// Unlike getCANIDName, the outcome is in the return value and not in the text: on false, name
// keeps what the caller had in it.
bool ObjectDataBase::getDataElementName(quint8 line, quint32 id, quint8 direction, quint32 number,
                                        QString &name)
{
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT name FROM %1 WHERE canid = ? AND number = ? AND direction = ?")
                   .arg(lineTable("DataElements", line)),
               {id, number, direction}, Q_FUNC_INFO)
        || !q->next())
        return false;
    name = q->value(0).isNull() ? QStringLiteral("") : getString(q->value(0).toInt());
    return true;
}

// Decodes the current row for getDataElementData and getCANIDsWithElements. The query must already
// stand on a row and have the eight columns at positions 0 to 7; more columns may follow. The key
// fields canid, number and direction are left for the caller to set.
void ObjectDataBase::readDataElementRecord(const QSqlQuery &q, ObjectDataBase::DataElement &data) const
{
    // Columns in the order of kDataElementColumns.
    auto num = [&](int column) { return q.value(column).toLongLong(); };
    // For a column that holds the text itself, as defaultvalue does, whereas the next lambda is
    // for name and desc, which hold string ids. Using the wrong one would show an id as text or
    // look up a text as an id.
    auto plain = [&](int column) {
        return q.value(column).isNull() ? QStringLiteral("") : q.value(column).toString();
    };
    auto text = [&](int column) {
        return q.value(column).isNull() ? QStringLiteral("") : getString(q.value(column).toInt());
    };
    data.datatype = quint16(num(0));
    data.implementation = quint8(num(1));
    // A variable name the project lacks (NULL) reads as a null text, so that
    // a record written back unchanged keeps it NULL.
    data.varname = q.value(2).isNull() ? QString() : q.value(2).toString();
    data.defaultvalue = plain(3);
    data.name = text(4);
    data.desc = text(5);
    // pos is kept in 8 bits and bitsize in 16, so a stored pos of 255 is the largest that reads
    // back unchanged; 256 would give 0.
    data.pos = quint8(num(6));
    data.bitsize = quint16(num(7));
}

bool ObjectDataBase::getDataElementData(quint8 line, quint32 id, quint8 direction, quint32 number,
                                        ObjectDataBase::DataElement &data) const
{
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE canid = ? AND number = ? AND direction = ?")
                   .arg(QLatin1String(kDataElementColumns), lineTable("DataElements", line)),
               {id, number, direction}, Q_FUNC_INFO)
        || !q->next())
        return false;
    readDataElementRecord(q.query(), data);
    // The key columns are not among kDataElementColumns. The row was selected by exactly these
    // values, so the arguments complete the record.
    data.canid = id;
    data.number = number;
    data.direction = direction;
    return true;
}

// Here direction 0 means no filter, while the other methods of this section match it like any
// other value. Only identifiers are returned, so with 0 a message stored for two directions
// appears twice in the list.
QList<quint32> ObjectDataBase::getCANIDs(quint8 line, quint8 direction) const
{
    QString statement = QStringLiteral("SELECT id FROM %1").arg(lineTable("CANIDs", line));
    QVariantList values;
    if (direction != 0) {
        statement += QStringLiteral(" WHERE direction = ?");
        values << direction;
    }
    statement += QStringLiteral(" ORDER BY id");

    QList<quint32> ids;
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(statement, values, Q_FUNC_INFO))
        return ids;
    // Read as a 64-bit number before the cast, since a quint32 from 2147483648 upwards does not
    // fit the int that toInt returns.
    while (q->next())
        ids.append(quint32(q->value(0).toLongLong()));
    return ids;
}

// The numbers come in ascending order whatever the order of storing. CANIDEqual depends on that,
// as it compares two of these lists position by position.
QList<quint32> ObjectDataBase::getDataElements(quint8 line, quint32 id, quint8 direction) const
{
    QList<quint32> numbers;
    Query q(this);
    q->setForwardOnly(true);
    const QString statement =
        QStringLiteral("SELECT number FROM %1 WHERE canid = ? AND direction = ? ORDER BY number")
            .arg(lineTable("DataElements", line));
    if (!q.run(statement, {id, direction}, Q_FUNC_INFO))
        return numbers;
    while (q->next())
        numbers.append(quint32(q->value(0).toLongLong()));
    qDebug().noquote() << Q_FUNC_INFO << statement << numbers;
    return numbers;
}

// ---------------------------------------------------------------------------
// Copy and comparison
// ---------------------------------------------------------------------------

bool ObjectDataBase::copyCANIDFromDatabase(ObjectDataBase *source, quint8 sourceLine,
                                           quint8 destLine, quint32 id, quint8 sourceDirection,
                                           quint8 destDirection, quint8 implementation)
{
    // Tested before anything is deleted, so a missing source message leaves the destination's
    // message of that key in place.
    if (!source || !source->existsCANID(sourceLine, id, sourceDirection))
        return false;

    CANID message;
    if (!source->getCANIDData(sourceLine, id, sourceDirection, message)) {
        mLastError = QStringLiteral("%1: the source message cannot be read.").arg(QLatin1String(Q_FUNC_INFO));
        return false;
    }

    // The elements are read before the destination changes, so a message
    // copied onto itself keeps them.
    QList<ElementRow> elements;
    const QList<quint32> numbers = source->getDataElements(sourceLine, id, sourceDirection);
    for (quint32 number : numbers) {
        ElementRow row;
        row.number = number;
        if (source->getDataElementData(sourceLine, id, sourceDirection, number, row.data))
            elements.append(row);
    }

    // A refused write (write lock, failed statement) makes the copy fail,
    // so that a caller does not count it as done.
    if (mWriteLocked || !delCANID(destLine, id, destDirection))
        return noteWriteFailure(Q_FUNC_INFO);
    // addCANID takes the identifier from its argument but the direction from the record. Without
    // this line the message would be stored under the source's direction and its elements under
    // destDirection.
    message.direction = destDirection;
    if (!addCANID(destLine, id, message))
        return noteWriteFailure(Q_FUNC_INFO);

    bool ok = true;
    // The loop works on a copy of each row, so the direction and implementation set below do not
    // change the list.
    for (ElementRow row : elements) {
        row.data.direction = destDirection;
        // 0 and 2 are the two implementations; any other value keeps the
        // source's.
        if (implementation == 0 || implementation == 2)
            row.data.implementation = implementation;
        // The call stands before "&& ok", so the remaining elements are still written after one
        // has failed; the other way round, the first failure would skip them all. One failure is
        // enough to make the result false.
        ok = addDataElement(destLine, id, destDirection, row.number, row.data) && ok;
    }
    return ok || noteWriteFailure(Q_FUNC_INFO);
}

bool ObjectDataBase::CANIDEqual(ObjectDataBase *other, quint8 line, quint8 otherLine, quint32 id,
                                quint32 otherId, quint8 direction)
{
    if (!other)
        return false;

    // An absent message compares as a default record.
    CANID a, b;
    getCANIDData(line, id, direction, a);
    // Each database turns its own string ids into text, so name and desc are compared as texts.
    // The stored ids could not be compared, since the two databases number their strings
    // independently.
    other->getCANIDData(otherLine, otherId, direction, b);
    if (a.id != b.id || a.cycletime_ms != b.cycletime_ms || a.inhibittime_ms != b.inhibittime_ms
        || a.mappingcount != b.mappingcount || a.direction != b.direction || a.name != b.name
        || a.desc != b.desc)
        return false;

    // Comparing the sorted number lists first settles any difference in which elements exist.
    // After it, the loop can ask both sides for the same number: lists 1, 2, 3 and 1, 3 end here
    // without an element being read.
    const QList<quint32> numbers = getDataElements(line, id, direction);
    if (numbers != other->getDataElements(otherLine, otherId, direction))
        return false;

    // canid, number and direction are not part of the comparison.
    for (quint32 number : numbers) {
        DataElement x, y;
        getDataElementData(line, id, direction, number, x);
        other->getDataElementData(otherLine, otherId, direction, number, y);
        if (x.pos != y.pos || x.name != y.name || x.desc != y.desc
            || x.defaultvalue != y.defaultvalue || x.datatype != y.datatype
            || x.implementation != y.implementation || x.varname != y.varname
            || x.bitsize != y.bitsize)
            return false;
    }
    return true;
}

// Reads all messages of one direction with their elements in two statements. Going through
// getCANIDs and the single readers, 50 messages with 8 elements each would take 1 + 50 + 50 + 400
// = 501, not counting the texts. The messages come sorted by identifier, the elements by number.
QList<ObjectDataBase::CANIDWithElements> ObjectDataBase::getCANIDsWithElements(quint8 line, quint8 direction) const
{
    QList<CANIDWithElements> messages;
    // Maps an identifier to its index in messages. An index stays valid while the list grows,
    // which a pointer to an entry might not.
    QHash<quint32, int> position;
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT id, cycletime_ms, inhibittime_ms, mappingcount, direction, name, desc "
                              "FROM %1 WHERE direction = ? ORDER BY id")
                   .arg(lineTable("CANIDs", line)),
               {direction}, Q_FUNC_INFO))
        return messages;
    auto text = [&](int column) {
        return q->value(column).isNull() ? QStringLiteral("") : getString(q->value(column).toInt());
    };
    while (q->next()) {
        const quint32 id = quint32(q->value(0).toLongLong());
        // A key stored twice reads as its first row, as in getCANIDData.
        if (position.contains(id))
            continue;
        CANIDWithElements message;
        message.id = id;
        message.data.id = id;
        message.data.cycletime_ms = quint16(q->value(1).toLongLong());
        message.data.inhibittime_ms = quint16(q->value(2).toLongLong());
        message.data.mappingcount = quint16(q->value(3).toLongLong());
        message.data.direction = quint8(q->value(4).toLongLong());
        message.data.name = text(5);
        message.data.desc = text(6);
        // Has to come before the append: the size is then the index the message is about to get, 0
        // for the first. After the append it would point one entry too far.
        position.insert(id, messages.size());
        messages.append(message);
    }
    // Sorting by canid and number puts rows with the same key next to each other, and rowid puts
    // the lowest row first among them, which the duplicate test below needs. canid and number
    // follow the eight shared columns at positions 8 and 9; both positions move if
    // kDataElementColumns changes its length.
    if (!q.run(QStringLiteral("SELECT %1, canid, number FROM %2 WHERE direction = ? ORDER BY canid, number, rowid")
                   .arg(QLatin1String(kDataElementColumns), lineTable("DataElements", line)),
               {direction}, Q_FUNC_INFO))
        return messages;
    while (q->next()) {
        // An element whose canid has no message in this direction finds no index and is left out
        // of the result.
        const auto found = position.constFind(quint32(q->value(8).toLongLong()));
        if (found == position.constEnd())
            continue;
        DataElement element;
        readDataElementRecord(q.query(), element);
        element.canid = messages.at(found.value()).id;
        element.number = quint32(q->value(9).toLongLong());
        element.direction = direction;
        // A reference into the list, so the append changes the message itself. It stays valid
        // because messages does not grow during this loop.
        QList<DataElement> &elements = messages[found.value()].elements;
        // Comparing with the last element is enough because of the sort order: from rows numbered
        // 1, 1, 2 the first 1 and the 2 are kept.
        if (!elements.isEmpty() && elements.last().number == element.number)
            continue;
        elements.append(element);
    }
    return messages;
}
