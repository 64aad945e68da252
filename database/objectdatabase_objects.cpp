// Objects and sub-indices of a line's object dictionary: the rows of
// Objects<N> and SubObjects<N> as INDEX_DATA_T and SUBINDEX_DATA_T records,
// single columns, names and deletion.

#include "objectdatabase.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlDriver>

#include "sqlitehandle.h"

#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Line and index of the object on the clipboard.
constexpr quint8 kClipboardLine = 254;
constexpr quint16 kClipboardIndex = 0xF000;

const char kAddIndexSignature[] = "bool ObjectDataBase::addIndex(quint8, quint16, ObjectDataBase::INDEX_DATA_T)";
const char kAddSubIndexSignature[] =
    "bool ObjectDataBase::addSubIndex(quint8, quint16, quint8, ObjectDataBase::SUBINDEX_DATA_T)";
const char kAddSubIndicesSignature[] = "bool ObjectDataBase::addSubIndices(QList<ObjectDataBase::SubEntry>)";

// Any non-zero number counts as set. NULL and a text that is no number convert to 0 and so read as
// false; toBool would instead take a text such as "yes" as true.
bool flag(const QVariant &v)
{
    return v.toLongLong() != 0;
}

// Reads the rows of a statement without parameters straight from the
// connection's SQLite handle, without a Qt value per cell, handing each row
// to take; the caller holds the statement lock. False, with the reason in
// the debug output, when the statement cannot run or fails on the way.
template <typename Take>
bool readRowsDirectly(sqlite3 *db, const QString &statement, const char *signature, Take take)
{
    // Without a handle no row is delivered and the result is false, so callers treat it like a
    // failed statement.
    if (!db) {
        qDebug().noquote() << signature << statement << "no SQLite connection";
        return false;
    }
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt *row = nullptr;
    // From here rc carries the whole outcome: the prepare error, or the last result of
    // sqlite3_step. It equals SQLITE_DONE only if the statement was prepared and stepped through
    // to its end.
    int rc = sqlite3_prepare_v2(db, text.constData(), text.size(), &row, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(row)) == SQLITE_ROW)
            take(row);
    }
    // The message is read before the statement is finalized, because later calls on the connection
    // may replace it. Rows delivered before a failure have already reached take, so the callers
    // empty their maps when this returns false.
    if (rc != SQLITE_DONE)
        qDebug().noquote() << signature << statement << QString::fromUtf8(sqlite3_errmsg(db));
    // Also reached after a failed prepare; the statement is then null and finalizing it does
    // nothing.
    sqlite3_finalize(row);
    return rc == SQLITE_DONE;
}

// The texts of one column of a read: a text whose bytes were read before
// in the same column is shared, without a conversion or memory of its own.
// The last few texts are compared first (the rows of an object repeat
// them); any other is looked up among at most kKnown texts of the column.
class ColumnTexts
{
public:
    // The text of a TEXT cell as the driver gives it.
    QString take(sqlite3_value *value)
    {
        // The text is asked for before its length: sqlite3_value_bytes then counts the bytes of
        // this UTF-8 form. The pointer stays valid only until the value is converted to another
        // encoding.
        const char *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const size_t size = size_t(sqlite3_value_bytes(value));
        // An unused slot has no bytes and a null text. Without the isNull test an empty cell, size
        // 0, would match such a slot and come back as a null text, as if the cell were NULL.
        for (const Recent &known : mRecent) {
            if (size == known.bytes.size() && !known.text.isNull()
                && std::memcmp(bytes, known.bytes.data(), size) == 0)
                return known.text;
        }
        // The slots are filled in a ring: 0, 1, 2, 3, then 0 again, so the text taken in longest
        // ago gives way. A hit in the loop above does not move a text within the ring.
        Recent &kept = mRecent[mNext];
        mNext = (mNext + 1) % kRecent;
        // The key is a view of SQLite's own buffer, so the lookup copies nothing. It has to happen
        // before the conversion below, which can free that buffer.
        const auto found = mKnown.find(std::string_view(bytes, size));
        if (found != mKnown.end()) {
            kept.bytes.assign(found->first.data(), found->first.size());
            kept.text = found->second;
            return kept.text;
        }
        // The bytes are kept first: the UTF-16 form frees them.
        kept.bytes.assign(bytes, size);
        kept.text = textOfValue(value, kept.bytes.data(), int(size));
        // Once 512 texts are known, a new one is still converted and kept in the ring, but no
        // longer added to the table. A column whose texts all differ thus takes a bounded amount
        // of memory here.
        if (mKnown.size() < kKnown) {
            mKeys.push_back(kept.bytes);
            mKnown.emplace(std::string_view(mKeys.back()), kept.text);
        }
        return kept.text;
    }

private:
    static constexpr int kRecent = 4;
    static constexpr size_t kKnown = 512;
    struct Recent
    {
        std::string bytes;
        // Null marks a slot that has not been filled yet.
        QString text;
    };
    Recent mRecent[kRecent];
    int mNext = 0;
    // The keys point into mKeys, whose strings never move.
    std::unordered_map<std::string_view, QString> mKnown;
    // A deque leaves its elements in place on push_back. A vector would move them when it grows,
    // and the bytes of a short string lie inside the string object, so the views used as keys in
    // mKnown would dangle.
    std::deque<std::string> mKeys;
};

} // namespace

// ---------------------------------------------------------------------------
// Row layout of SubObjects<N>
// ---------------------------------------------------------------------------

QString ObjectDataBase::subIndexDataColumns()
{
    // The order is a contract: readSubIndexRecord and readSubIndexRows fetch these columns by
    // position, name at 0 to metadata at 28, and readSubIndexRows appends objectindex at 29 and
    // subindex at 30. A column added here has to be added to both readers, and it shifts the two
    // key positions and the size of the ColumnTexts array.
    return QStringLiteral(
        "name, datatype, accesstype, allowedaccesstypes, currentvalue, defaultineds, defaultvalue, "
        "description, implementation, limitineds, lowlimit, pdomapping, refuseread, refusewrite, size, "
        "uplimit, varname, category, writedefaulttoeds, cyclicread, dcfcomponent, changedbyuser, "
        "wizardsource, denotation, sharedlines, managedbyqzt, signalid, nvstorage, metadata");
}

// Name, description and denotation are stored as ids and resolved through getString; the other
// texts stand in the row itself. readSubIndexRows does the same conversion on raw SQLite cells, so
// a change to a field here belongs there as well.
void ObjectDataBase::readSubIndexRecord(const QSqlQuery &q, SUBINDEX_DATA_T &d) const
{
    d.name = getString(q.value(0).toInt());
    d.datatype = quint16(q.value(1).toUInt());
    d.accesstype = q.value(2).toString();
    d.allowedaccesstypes = q.value(3).toString();
    d.currentvalue = q.value(4).toString();
    d.defaultineds = flag(q.value(5));
    d.defaultvalue = q.value(6).toString();
    d.description = getString(q.value(7).toInt());
    d.implementation = quint8(q.value(8).toUInt());
    d.limitineds = flag(q.value(9));
    d.lowlimit = q.value(10).toString();
    d.pdomapping = PDOMapping(static_cast<PDOMapping::PDOMappingType>(q.value(11).toUInt()));
    d.refuseread = flag(q.value(12));
    d.refusewrite = flag(q.value(13));
    d.size = q.value(14).toUInt();
    d.uplimit = q.value(15).toString();
    // A NULL cell gives a null QString and an empty text an empty one. The modify functions rely
    // on that difference to write the column back as it was.
    d.varname = q.value(16).toString();
    d.category = q.value(17).toInt();
    d.writedefaulttoeds = quint8(q.value(18).toUInt());
    d.cyclicread = flag(q.value(19));
    d.dcfcomponent = flag(q.value(20));
    d.changedbyuser = flag(q.value(21));
    d.wizardsource = quint16(q.value(22).toUInt());
    d.denotation = getString(q.value(23).toInt());
    d.sharedlines = flag(q.value(24));
    d.managedbyqzt = flag(q.value(25));
    d.signalid = q.value(26).toUInt();
    d.nvstorage = flag(q.value(27)) ? 1 : 0;
    // For a NULL or empty blob decodeMetaData returns without touching the map, so a record that
    // is reused for several reads keeps the map it had.
    decodeMetaData(q.value(28), d.metadata);
}

// Narrows three fields to the range of their columns. A category of 300 becomes 44 (300 - 256), a
// mapping value of 0x1FF becomes 0xFF, and any non-zero nvstorage becomes 1. The remaining fields
// are copied as they are.
ObjectDataBase::SUBINDEX_DATA_T ObjectDataBase::storedForm(const SUBINDEX_DATA_T &data)
{
    SUBINDEX_DATA_T d = data;
    d.category = quint8(data.category);
    d.pdomapping = PDOMapping(static_cast<PDOMapping::PDOMappingType>(data.pdomapping.toUInt() & 0xFF));
    d.nvstorage = data.nvstorage != 0 ? 1 : 0;
    return d;
}

// Shared by addSubIndex and addSubIndices. It resolves the three pooled texts to ids, checks the
// texts that stand in the row itself and then hands the row to writeSubIndexRow. The two callers
// see to the metadata map and the cached record afterwards, so a new caller has to do the same.
bool ObjectDataBase::insertSubIndexRow(Query &q, quint8 line, quint16 index, quint8 sub,
                                       const SUBINDEX_DATA_T &d, const char *signature)
{
    const int descriptionId = getStringId(d.description);
    const int nameId = getStringId(d.name);
    const int denotationId = getStringId(d.denotation);
    // No row that points at no text.
    if (descriptionId < 0 || nameId < 0 || denotationId < 0)
        return false;

    // A text the project cannot keep refuses the row, the first of them in
    // the order of the row's columns named.
    const QString *texts[] = {&d.accesstype, &d.defaultvalue, &d.currentvalue, &d.lowlimit,
                              &d.uplimit,    &d.allowedaccesstypes, &d.varname};
    for (const QString *text : texts) {
        // A negative result means that the text can be kept. Zero or more refuses the row before
        // anything of it is written.
        if (unkeptCharacter(*text) < 0)
            continue;
        QVariantList values;
        // refuseUnkeptText gets all seven texts in the array's order, not just the one that
        // stopped the loop.
        for (const QString *each : texts)
            values << *each;
        refuseUnkeptText(values);
        return false;
    }
    // Every value goes into its named column (subIndexDataColumns), so
    // files whose later columns were appended in another order are written
    // correctly. The insert is prepared once per line and kept: a row
    // written again, alone or in a batch, is only bound and run.
    Q_UNUSED(q)
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    SubEntry entry;
    entry.line = line;
    entry.index = index;
    entry.subIndex = sub;
    entry.data = d;
    return writeSubIndexRow(entry, signature);
}

// ---------------------------------------------------------------------------
// Existence
// ---------------------------------------------------------------------------

bool ObjectDataBase::existIndex(quint8 line, quint16 index) const
{
    // Looks in the table and not in the object cache. A query that fails gives false, just like an
    // absent object.
    Query q(this);
    return runCounted(q, QStringLiteral("SELECT 1 FROM %1 WHERE objectindex = ?").arg(lineTable("Objects", line)),
                      {int(index)}, Q_FUNC_INFO)
        && q->next();
}

bool ObjectDataBase::existSubIndex(quint8 line, quint16 index, quint8 sub) const
{
    // Goes past the sub-index cache to the table, so the answer tells whether the row is in the
    // file at this moment. A failed query reads as absent.
    Query q(this);
    return runCounted(q,
                      QStringLiteral("SELECT 1 FROM %1 WHERE objectindex = ? AND subindex = ?")
                          .arg(lineTable("SubObjects", line)),
                      {int(index), int(sub)}, Q_FUNC_INFO)
        && q->next();
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

bool ObjectDataBase::addIndex(quint8 line, quint16 index, ObjectDataBase::INDEX_DATA_T data)
{
    // Checked before the texts are turned into ids, so a locked project gets neither a row nor a
    // notice.
    if (mWriteLocked)
        return false;

    // All three ids are fetched before the first of them is tested; a negative id means that
    // getStringId gave no id for the text.
    const int descriptionId = getStringId(data.description);
    const int nameId = getStringId(data.name);
    const int deviceClassId = getStringId(data.device_class);
    // No row that points at no text.
    if (descriptionId < 0 || nameId < 0 || deviceClassId < 0)
        return false;
    const QString table = lineTable("Objects", line);
    // The whole line is dropped from the object cache, not just this object, because getIndexData
    // takes an index missing from a cached line as absent. A new object would otherwise stay
    // invisible until the line is cached again.
    forgetCachedIndices(line);

    // Stays false when the existence query itself fails: neither the update nor the insert is then
    // tried, as it is not known which one applies.
    bool result = false;
    {
        Query q(this);
        if (runCounted(q, QStringLiteral("SELECT 1 FROM %1 WHERE objectindex = ?").arg(table), {int(index)},
                       kAddIndexSignature)) {
            if (q->next()) {
                // The stored metadata stays unless the record brings a map.
                result = runCounted(q,
                                    QStringLiteral("UPDATE %1 SET name = ?, datatype = ?, objecttype = ?, "
                                                   "description = ?, category = ?, device_class = ?, "
                                                   "fwsupported = ? WHERE objectindex = ?")
                                        .arg(table),
                                    {nameId, int(data.datatype), data.objecttype, descriptionId,
                                     int(quint8(data.category)), deviceClassId, int(data.fwsupported), int(index)},
                                    kAddIndexSignature);
            } else {
                // The metadata column starts as the number 0. decodeMetaData gets it as a single
                // byte, fewer than the four of a map's count, and reads it as an empty map.
                result = runCounted(q,
                                    QStringLiteral("INSERT INTO %1 (objectindex, name, datatype, objecttype, "
                                                   "description, category, device_class, fwsupported, metadata) "
                                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                        .arg(table),
                                    {int(index), nameId, int(data.datatype), data.objecttype, descriptionId,
                                     int(quint8(data.category)), deviceClassId, int(data.fwsupported), 0},
                                    kAddIndexSignature);
            }
        }
    }

    // Has to follow the insert: saveIndexMetaData is an UPDATE and would change nothing while the
    // row does not exist.
    if (!data.metadata.isEmpty())
        saveIndexMetaData(line, index, data.metadata);

    emit updateNotify(ChangeSet(ChangeSet::IndexChanged, line, index));
    return result;
}

QString ObjectDataBase::indexDataColumns()
{
    // Read by position, name at 0 to metadata at 7, in readIndexRecord and in getLineIndexData,
    // which appends objectindex at 8. A new column has to be added to both and moves that 8.
    return QStringLiteral("name, datatype, objecttype, description, category, device_class, fwsupported, metadata");
}

// Converts the row of a Qt query. getLineIndexData has the same conversion for raw cells, and the
// two have to agree, or an object would read differently depending on whether its line was cached.
void ObjectDataBase::readIndexRecord(const QSqlQuery &q, INDEX_DATA_T &data) const
{
    data.name = getString(q.value(0).toInt());
    data.datatype = quint16(q.value(1).toUInt());
    data.objecttype = q.value(2).toInt();
    data.description = getString(q.value(3).toInt());
    data.category = q.value(4).toInt();
    data.device_class = getString(q.value(5).toInt());
    data.fwsupported = flag(q.value(6));
    decodeMetaData(q.value(7), data.metadata);
}

// A cached line answers for all of its objects, since cacheAllIndices stores complete lines: an
// index missing there is reported as absent without a query. On false the caller's record keeps
// what it held.
bool ObjectDataBase::getIndexData(quint8 line, quint16 index, ObjectDataBase::INDEX_DATA_T &data) const
{
    {
        // The inner block releases the mutex before the query below, so it is not held while SQL
        // runs.
        QMutexLocker cacheLock(&mCacheMutex);
        const auto lineIt = mIndexCache.constFind(line);
        if (lineIt != mIndexCache.constEnd()) {
            const auto it = lineIt->constFind(index);
            if (it == lineIt->constEnd())
                return false;
            // The record is copied while the mutex is held; another thread may drop the line from
            // the cache right afterwards.
            data = it.value();
            return true;
        }
    }
    Query q(this);
    if (!runCounted(q,
                    QStringLiteral("SELECT %1 FROM %2 WHERE objectindex = ?")
                        .arg(indexDataColumns(), lineTable("Objects", line)),
                    {int(index)}, Q_FUNC_INFO)
        || !q->next())
        return false;
    readIndexRecord(q.query(), data);
    return true;
}

// Gives either the complete line or an empty map and false. cacheAllIndices depends on this,
// because a partly read line in the cache would make the remaining objects look absent.
bool ObjectDataBase::getLineIndexData(quint8 line, QMap<quint16, ObjectDataBase::INDEX_DATA_T> &objects) const
{
    objects.clear();
    // The objects of a line come straight from the connection, each cell
    // converted as readIndexRecord converts the driver's value. The rows
    // come in key order as a rule: each is added at the end without a
    // search; a key met twice (only in a damaged file) takes the later row.
    StatementLock lock(this);
    // One count for the whole read, however many rows it returns.
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    const INDEX_DATA_T blank;
    const bool read = readRowsDirectly(
        sqliteHandle(mDatabase),
        QStringLiteral("SELECT %1, objectindex FROM %2").arg(indexDataColumns(), lineTable("Objects", line)),
        Q_FUNC_INFO, [this, &objects, &blank](sqlite3_stmt *row) {
            // Column 8 is the objectindex behind the eight data columns 0 to 7. The reference
            // points into the map, so the record is filled in place and not copied in afterwards.
            INDEX_DATA_T &data = *objects.insert(objects.constEnd(), quint16(unsignedCell(row, 8)), blank);
            data.name = getString(int(integerCell(row, 0)));
            data.datatype = quint16(unsignedCell(row, 1));
            data.objecttype = int(integerCell(row, 2));
            data.description = getString(int(integerCell(row, 3)));
            data.category = int(integerCell(row, 4));
            data.device_class = getString(int(integerCell(row, 5)));
            data.fwsupported = integerCell(row, 6) != 0;
            decodeMetaData(driverValue(row, 7), data.metadata);
        });
    // Rows read before the failure are thrown away, so the caller cannot take them for the whole
    // line.
    if (!read)
        objects.clear();
    return read;
}

// Index 0 stands for the whole line; any other index reads just that object's sub-indices, as a
// range of one. The map is keyed by subCacheKey in both cases.
bool ObjectDataBase::getLineSubIndexData(quint8 line, quint16 index,
                                         QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &subs) const
{
    if (index != 0)
        return getSubIndexDataRange(line, index, index, subs);
    return readSubIndexRows(line, false, 0, 0, subs);
}

// Both ends belong to the range, as with SQL's BETWEEN. A range that holds nothing, or whose first
// index is above the last, gives an empty map and true.
bool ObjectDataBase::getSubIndexDataRange(quint8 line, quint16 firstIndex, quint16 lastIndex,
                                          QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &subs) const
{
    return readSubIndexRows(line, true, firstIndex, lastIndex, subs);
}

// Returns -1 when the count could not be read, which keeps a failure apart from a line with 0
// sub-indices.
int ObjectDataBase::getLineSubIndexCount(quint8 line) const
{
    Query q(this);
    if (!runCounted(q, QStringLiteral("SELECT count(*) FROM %1").arg(lineTable("SubObjects", line)), {},
                    Q_FUNC_INFO)
        || !q->next())
        return -1;
    return q->value(0).toInt();
}

// Two ways lead to the same map: directly through SQLite, or through a Qt query if there is no
// handle or the statement cannot be prepared. An error while stepping does not fall back; it
// empties the map and returns false. firstIndex and lastIndex count only when range is set. Both
// ways have to convert each column alike.
bool ObjectDataBase::readSubIndexRows(quint8 line, bool range, quint16 firstIndex, quint16 lastIndex,
                                      QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &subs) const
{
    subs.clear();
    // The rows of a whole line are read through SQLite directly: every cell
    // is converted as the Qt driver converts it, without a QVariant per cell
    // for the integer, text and NULL cells that make up nearly all of them.
    {
        // Taken before the handle is fetched and kept until the direct read is over, so the block
        // ends and releases it before the Qt query further down starts.
        StatementLock lock(this);
        if (sqlite3 *db = sqliteHandle(mDatabase)) {
            QByteArray statement = QStringLiteral("SELECT %1, objectindex, subindex FROM %2")
                                       .arg(subIndexDataColumns(), lineTable("SubObjects", line))
                                       .toUtf8();
            if (range)
                statement += " WHERE objectindex BETWEEN ? AND ?";
            sqlite3_stmt *row = nullptr;
            // The cells are read through the values sqlite3_column_value
            // gives, one call into the connection per cell instead of two or
            // three; SQLite lets them be read so while the connection's
            // mutex is held, as it is for the whole read.
            const ConnectionMutex held(db);
            if (sqlite3_prepare_v2(db, statement.constData(), statement.size(), &row, nullptr) == SQLITE_OK) {
                mObjectStatements.fetch_add(1, std::memory_order_relaxed);
                if (range) {
                    // SQLite numbers parameters from 1, while the columns read below count from 0.
                    sqlite3_bind_int(row, 1, int(firstIndex));
                    sqlite3_bind_int(row, 2, int(lastIndex));
                }
                // The value the driver gives for a cell of the current row.
                const auto cell = [row](int i) { return driverValue(row, i); };
                // The texts of a column repeat from row to row ("rw", "0"):
                // a text read before in the same column shares its string,
                // which costs neither a conversion nor memory of its own.
                ColumnTexts texts[31];
                // NULL becomes a null text, which stays distinct from an empty one as in
                // readSubIndexRecord. A number standing in a text column becomes its decimal
                // digits, so 12 reads as "12". Real and blob cells take the slower way through the
                // driver's value.
                const auto text = [row, &cell, &texts](int i) -> QString {
                    sqlite3_value *value = sqlite3_column_value(row, i);
                    switch (sqlite3_value_type(value)) {
                    case SQLITE_NULL:
                        return QString();
                    case SQLITE_TEXT:
                        // Each column has its own ColumnTexts, picked by its position, so a column
                        // with many different texts does not push out the few that repeat in
                        // another.
                        return texts[i].take(value);
                    case SQLITE_INTEGER:
                        return QString::number(qlonglong(sqlite3_value_int64(value)));
                    default:
                        return cell(i).toString();
                    }
                };
                // The number readers are inlined at each of their many
                // places: a call each would cost nearly what the cell does.
                const auto integer = [row, &cell](int i) __attribute__((always_inline)) -> qlonglong {
                    sqlite3_value *value = sqlite3_column_value(row, i);
                    switch (sqlite3_value_type(value)) {
                    case SQLITE_NULL:
                        return 0;
                    case SQLITE_INTEGER:
                        return sqlite3_value_int64(value);
                    // A text or real cell goes through QVariant, so a number stored as text reads
                    // as it does in readSubIndexRecord.
                    default:
                        return cell(i).toLongLong();
                    }
                };
                // toUInt reads a text cell as an unsigned number.
                const auto unsignedInteger = [row, &cell](int i) __attribute__((always_inline)) -> uint {
                    sqlite3_value *value = sqlite3_column_value(row, i);
                    switch (sqlite3_value_type(value)) {
                    case SQLITE_NULL:
                        return 0;
                    case SQLITE_INTEGER:
                        // Keeps the low 32 bits: a stored -1 reads as 4294967295.
                        return uint(sqlite3_value_int64(value));
                    default:
                        return cell(i).toUInt();
                    }
                };
                // The pooled texts of the read by their id: the names of a
                // line are few and repeat, and each is looked up once.
                struct PooledText
                {
                    // Marks a slot that has not been filled.
                    int id = -1;
                    QString text;
                };
                // Each id has exactly one slot, its remainder by 256: ids 5 and 261 share slot 5,
                // and the later one displaces the earlier. That costs another getString call but
                // gives no wrong text, since the slot also keeps its id.
                constexpr int pooledSlots = 256;
                std::vector<PooledText> pooledTexts(pooledSlots);
                const auto pooled = [this, &integer, &pooledTexts](int i) {
                    const int id = int(integer(i));
                    // The conversion to unsigned keeps the slot in range for a negative id: -1
                    // becomes 4294967295 and lands in slot 255. A signed remainder could be
                    // negative and point before the vector.
                    PooledText &slot = pooledTexts[size_t(uint(id) % uint(pooledSlots))];
                    // An id of -1 is looked up each time, because it equals the mark of an
                    // unfilled slot and would otherwise pass for a hit with no text.
                    if (slot.id != id || id == -1) {
                        slot.text = getString(id);
                        slot.id = id;
                    }
                    return slot.text;
                };
                // Hides the file's flag function within this block; it takes a column position
                // instead of a QVariant.
                const auto flag = [&integer](int i) __attribute__((always_inline)) { return integer(i) != 0; };
                // The new record of every row is a copy of this one: its
                // texts are literals, so copying them costs no counting.
                const SUBINDEX_DATA_T blank;
                // Declared outside the loop because its last value tells the end of the rows from
                // an error.
                int rc;
                while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
                    // The record is filled where the map keeps it; a key
                    // met twice (only in a damaged file) starts afresh, as
                    // the later row replaces the earlier one. The rows come
                    // in key order as a rule: the hint at the end then adds
                    // each without a search from the root (any other order
                    // is inserted as without the hint).
                    SUBINDEX_DATA_T &d = *subs.insert(
                        subs.constEnd(), subCacheKey(quint16(unsignedInteger(29)), quint8(unsignedInteger(30))),
                        blank);
                    // The positions from here to 28 follow subIndexDataColumns and have to match
                    // readSubIndexRecord field by field.
                    d.name = pooled(0);
                    d.datatype = quint16(unsignedInteger(1));
                    d.accesstype = text(2);
                    d.allowedaccesstypes = text(3);
                    d.currentvalue = text(4);
                    d.defaultineds = flag(5);
                    d.defaultvalue = text(6);
                    d.description = pooled(7);
                    d.implementation = quint8(unsignedInteger(8));
                    d.limitineds = flag(9);
                    d.lowlimit = text(10);
                    d.pdomapping = PDOMapping(static_cast<PDOMapping::PDOMappingType>(unsignedInteger(11)));
                    d.refuseread = flag(12);
                    d.refusewrite = flag(13);
                    d.size = unsignedInteger(14);
                    d.uplimit = text(15);
                    d.varname = text(16);
                    d.category = int(integer(17));
                    d.writedefaulttoeds = quint8(unsignedInteger(18));
                    d.cyclicread = flag(19);
                    d.dcfcomponent = flag(20);
                    d.changedbyuser = flag(21);
                    d.wizardsource = quint16(unsignedInteger(22));
                    d.denotation = pooled(23);
                    d.sharedlines = flag(24);
                    d.managedbyqzt = flag(25);
                    d.signalid = unsignedInteger(26);
                    d.nvstorage = flag(27) ? 1 : 0;
                    // A number (the 0 of a new row) is no map: the empty
                    // map the record starts with.
                    const int metadataType = sqlite3_column_type(row, 28);
                    // What is left are text, real and blob cells, which take the same way through
                    // decodeMetaData as in readSubIndexRecord.
                    if (metadataType != SQLITE_NULL && metadataType != SQLITE_INTEGER)
                        decodeMetaData(cell(28), d.metadata);
                }
                const bool done = rc == SQLITE_DONE;
                // Logged before the statement is finalized, while the connection's message still
                // belongs to the failed step.
                if (!done)
                    qDebug().noquote() << Q_FUNC_INFO << statement << QString::fromUtf8(sqlite3_errmsg(db));
                sqlite3_finalize(row);
                if (done)
                    return true;
                // The rows collected so far are dropped, so a caller does not get part of a line
                // as if it were all of it.
                subs.clear();
                return false;
            }
            // Reached when the prepare failed; finalizing the null statement does nothing, and
            // control goes on to the Qt query.
            sqlite3_finalize(row);
        }
    }
    Query q(this);
    // The rows are read once from first to last, so the driver need not keep those already passed.
    q->setForwardOnly(true);
    QString statement =
        QStringLiteral("SELECT %1, objectindex, subindex FROM %2").arg(subIndexDataColumns(), lineTable("SubObjects", line));
    QVariantList values;
    if (range) {
        statement += QStringLiteral(" WHERE objectindex BETWEEN ? AND ?");
        values << int(firstIndex) << int(lastIndex);
    }
    // The map was emptied at the start, so a failed statement leaves it empty here too.
    if (!runCounted(q, statement, values, Q_FUNC_INFO))
        return false;
    while (q->next()) {
        SUBINDEX_DATA_T data;
        readSubIndexRecord(q.query(), data);
        // Inserting a key that is already there replaces its record, so the later row wins as in
        // the direct read. Positions 29 and 30 are the two key columns behind the 29 data columns.
        subs.insert(subCacheKey(quint16(q->value(29).toUInt()), quint8(q->value(30).toUInt())), data);
    }
    return true;
}

// Reads two columns per sub-index instead of the full record, without resolving any pooled text.
// The keys come from subCacheKey, so an entry can be matched with one from getLineSubIndexData.
bool ObjectDataBase::getLineSubImplementations(quint8 line, QMap<quint32, SubImplementation> &subs) const
{
    subs.clear();
    // A long line's rows come straight from the connection.
    StatementLock lock(this);
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    const bool read = readRowsDirectly(
        sqliteHandle(mDatabase),
        QStringLiteral("SELECT implementation, sharedlines, objectindex, subindex FROM %1")
            .arg(lineTable("SubObjects", line)),
        Q_FUNC_INFO, [&subs](sqlite3_stmt *row) {
            SubImplementation kind;
            kind.implementation = quint8(unsignedCell(row, 0));
            kind.sharedlines = integerCell(row, 1) != 0;
            subs.insert(subCacheKey(quint16(unsignedCell(row, 2)), quint8(unsignedCell(row, 3))), kind);
        });
    // As in getLineIndexData, a read that breaks off leaves no partial result.
    if (!read)
        subs.clear();
    return read;
}

// Returns false and leaves the record alone when the clipboard holds no object.
bool ObjectDataBase::getSavedIndex(ObjectDataBase::INDEX_DATA_T &data) const
{
    return getIndexData(kClipboardLine, kClipboardIndex, data);
}

QString ObjectDataBase::getIndexName(quint8 line, quint16 index) const
{
    {
        QMutexLocker cacheLock(&mCacheMutex);
        const auto lineIt = mIndexCache.constFind(line);
        // An index missing from a cached line gives the name of a default record, without a query.
        if (lineIt != mIndexCache.constEnd())
            return lineIt->value(index).name;
    }
    Query q(this);
    if (runCounted(q, QStringLiteral("SELECT name FROM %1 WHERE objectindex = ?").arg(lineTable("Objects", line)),
                   {int(index)}, Q_FUNC_INFO)
        && q->next())
        return getString(q->value(0).toInt());
    // An absent object and a failed query both end here with a null text.
    return QString();
}

void ObjectDataBase::setIndexName(quint8 line, quint16 index, const QString &name)
{
    // The object is looked up before the name is turned into an id, so a name for a missing object
    // does not reach getStringId. The method returns nothing, so the caller is not told that no
    // name was set.
    if (mWriteLocked || !existIndex(line, index))
        return;
    const int id = getStringId(name);
    if (id < 0)
        return;
    // Dropped before the update, so the next read of the line takes the new name from the file.
    forgetCachedIndices(line);
    Query q(this);
    runCounted(q, QStringLiteral("UPDATE %1 SET name = ? WHERE objectindex = ?").arg(lineTable("Objects", line)),
               {id, int(index)}, Q_FUNC_INFO);
}

// ---------------------------------------------------------------------------
// Sub-indices
// ---------------------------------------------------------------------------

bool ObjectDataBase::addSubIndex(quint8 line, quint16 index, quint8 sub, ObjectDataBase::SUBINDEX_DATA_T data)
{
    // Leaves before the row, the metadata, the cache and the notice are touched.
    if (mWriteLocked)
        return false;

    if (index == 0x1000 && sub == 1)
        qDebug() << "ODB:aSI 0x1000:1 = " << data.defaultvalue;

    bool result;
    {
        Query q(this);
        result = insertSubIndexRow(q, line, index, sub, data, kAddSubIndexSignature);
    }
    // Follows the row's own write, because saveSubIndexMetaData is an UPDATE and needs the row to
    // be there.
    if (!data.metadata.isEmpty())
        saveSubIndexMetaData(line, index, sub, data.metadata);
    // A failed insert leaves the row, and so its cached record, as it was.
    if (result)
        refreshCachedSub(line, index, sub, data);

    emit updateNotify(ChangeSet(ChangeSet::SubIndexChanged, line, index, sub));
    return result;
}

// Writes all entries in one transaction. A refused entry neither stops the loop nor rolls anything
// back: the others are still committed, and false says that at least one is missing. Unlike
// addSubIndex it emits no updateNotify, so views that depend on the notice need one from the
// caller.
bool ObjectDataBase::addSubIndices(QList<ObjectDataBase::SubEntry> entries)
{
    if (mWriteLocked)
        return false;

    // Serves the debug line only; transaction() below is called either way, and Qt returns false
    // from it when the driver has no support.
    const bool transactions = mDatabase.driver() && mDatabase.driver()->hasFeature(QSqlDriver::Transactions);
    qDebug() << Q_FUNC_INFO << "transactions supported:" << transactions;

    // The whole batch holds the statement lock, so no other thread's
    // statement lands inside the transaction.
    StatementLock lock(this);
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    // Inside a transaction SQLite brings the changes to disk once at the commit and not after each
    // row, which is what makes a large batch fast.
    mDatabase.transaction();

    bool allStored = true;
    {
        Query q(this);
        for (const SubEntry &e : qAsConst(entries)) {
            const bool ok = insertSubIndexRow(q, e.line, e.index, e.subIndex, e.data, kAddSubIndicesSignature);
            if (!ok)
                allStored = false;
            if (!e.data.metadata.isEmpty())
                saveSubIndexMetaData(e.line, e.index, e.subIndex, e.data.metadata);
            if (ok)
                refreshCachedSub(e.line, e.index, e.subIndex, e.data);
        }
    }

    // The begin and the commit each count as one statement, besides those of the rows.
    mObjectStatements.fetch_add(1, std::memory_order_relaxed);
    mDatabase.commit();
    return allStored;
}

// A sub-index missing from the cache is looked up in the file, because a line's cached records
// need not be complete. On false the caller's record is left as it was; isMappingStatic depends on
// that when it reads two sub-indices into one record.
bool ObjectDataBase::getSubIndexData(quint8 line, quint16 index, quint8 sub,
                                     ObjectDataBase::SUBINDEX_DATA_T &data) const
{
    {
        QMutexLocker cacheLock(&mCacheMutex);
        const auto lineIt = mSubCache.constFind(line);
        if (lineIt != mSubCache.constEnd()) {
            const auto it = lineIt->constFind(subCacheKey(index, sub));
            if (it != lineIt->constEnd()) {
                data = it.value();
                return true;
            }
        }
    }
    Query q(this);
    if (!runCounted(q,
                    QStringLiteral("SELECT %1 FROM %2 WHERE objectindex = ? AND subindex = ?")
                        .arg(subIndexDataColumns(), lineTable("SubObjects", line)),
                    {int(index), int(sub)}, Q_FUNC_INFO)
        || !q->next())
        return false;
    readSubIndexRecord(q.query(), data);
    return true;
}

// True means that the statement ran: it is also returned when the row does not exist or already
// holds the value. This setter emits no notice, in contrast to setSubIndexCurrentValue.
bool ObjectDataBase::setSubIndexValue(quint8 line, quint16 index, quint8 sub, const QString &value)
{
    if (mWriteLocked)
        return false;
    bool ok;
    {
        Query q(this);
        // IS NOT also compares with NULL. With <> a NULL column would give NULL instead of true,
        // and the first value would not be stored. The value is therefore bound twice, once to set
        // and once to compare.
        ok = runCounted(q,
                        // A value already stored is not written again (no row changes).
                        QStringLiteral("UPDATE %1 SET defaultvalue = ? WHERE objectindex = ? AND subindex = ? "
                                       "AND defaultvalue IS NOT ?")
                            .arg(lineTable("SubObjects", line)),
                        {value, int(index), int(sub), value}, Q_FUNC_INFO);
    }
    if (ok) {
        // The cached record is changed in place, and only if there is one. A sub-index that is not
        // cached is not added, as the other fields are not known here.
        QMutexLocker cacheLock(&mCacheMutex);
        auto lineIt = mSubCache.find(line);
        if (lineIt != mSubCache.end()) {
            auto it = lineIt->find(subCacheKey(index, sub));
            if (it != lineIt->end())
                it->defaultvalue = value;
        }
    }
    return ok;
}

// Works like setSubIndexValue on the currentvalue column, but also tells receivers. The notice
// goes out even when the value was already stored, since ok only says that the statement ran.
bool ObjectDataBase::setSubIndexCurrentValue(quint8 line, quint16 index, quint8 sub, const QString &value)
{
    if (mWriteLocked)
        return false;
    bool ok;
    {
        Query q(this);
        ok = runCounted(q,
                        // A value already stored is not written again (no row changes).
                        QStringLiteral("UPDATE %1 SET currentvalue = ? WHERE objectindex = ? AND subindex = ? "
                                       "AND currentvalue IS NOT ?")
                            .arg(lineTable("SubObjects", line)),
                        {value, int(index), int(sub), value}, Q_FUNC_INFO);
    }
    if (ok) {
        {
            // The inner block releases the mutex before the notice, so a receiver called directly
            // does not run while this thread holds it.
            QMutexLocker cacheLock(&mCacheMutex);
            auto lineIt = mSubCache.find(line);
            if (lineIt != mSubCache.end()) {
                auto it = lineIt->find(subCacheKey(index, sub));
                if (it != lineIt->end())
                    it->currentvalue = value;
            }
        }
        emit updateNotify(ChangeSet(ChangeSet::SubIndexChanged, line, index, sub));
    }
    return ok;
}

QString ObjectDataBase::getSubIndexValue(quint8 line, quint16 index, quint8 sub) const
{
    {
        // The cached record answers as getSubIndexData does.
        QMutexLocker cacheLock(&mCacheMutex);
        const auto lineIt = mSubCache.constFind(line);
        if (lineIt != mSubCache.constEnd()) {
            const auto it = lineIt->constFind(subCacheKey(index, sub));
            if (it != lineIt->constEnd())
                return it->defaultvalue;
            // In a line listed as complete, a missing record means that there is no such
            // sub-index, so no query is needed. In a partly cached line it means nothing, and the
            // file is asked.
            if (mCompleteSubCache.contains(line))
                return QString();
        }
    }
    Query q(this);
    if (runCounted(q,
                   QStringLiteral("SELECT defaultvalue FROM %1 WHERE objectindex = ? AND subindex = ?")
                       .arg(lineTable("SubObjects", line)),
                   {int(index), int(sub)}, Q_FUNC_INFO)
        && q->next())
        return q->value(0).toString();
    return QString();
}

// Reads the file and not the cached record. An absent row, a failed query and a NULL column all
// give a null text.
QString ObjectDataBase::getSubIndexCurrentValue(quint8 line, quint16 index, quint8 sub) const
{
    Query q(this);
    if (runCounted(q,
                   QStringLiteral("SELECT currentvalue FROM %1 WHERE objectindex = ? AND subindex = ?")
                       .arg(lineTable("SubObjects", line)),
                   {int(index), int(sub)}, Q_FUNC_INFO)
        && q->next())
        return q->value(0).toString();
    return QString();
}

// Returns the stored number as it is. 0 also stands for an absent row and a failed query, so it
// does not prove that the sub-index exists.
quint32 ObjectDataBase::getSubIndexPdoMapping(quint8 line, quint16 index, quint8 sub) const
{
    Query q(this);
    if (runCounted(q,
                   QStringLiteral("SELECT pdomapping FROM %1 WHERE objectindex = ? AND subindex = ?")
                       .arg(lineTable("SubObjects", line)),
                   {int(index), int(sub)}, Q_FUNC_INFO)
        && q->next())
        return q->value(0).toUInt();
    return 0;
}

// 0 is returned for an absent row or a failed query as well as for a stored 0.
quint16 ObjectDataBase::getSubIndexDatatype(quint8 line, quint16 index, quint8 sub) const
{
    Query q(this);
    if (runCounted(q,
                   QStringLiteral("SELECT datatype FROM %1 WHERE objectindex = ? AND subindex = ?")
                       .arg(lineTable("SubObjects", line)),
                   {int(index), int(sub)}, Q_FUNC_INFO)
        && q->next())
        return quint16(q->value(0).toUInt());
    return 0;
}

// A text of size 12 gives 96 bits. For the other types the stored size plays no part and the data
// type decides, so an UNSIGNED32 gives 32 whatever its size column holds; processImageMap turns
// that into 4 bytes.
quint32 ObjectDataBase::getSubIndexBitSize(quint8 line, quint16 index, quint8 sub) const
{
    Query q(this);
    if (!runCounted(q,
                    QStringLiteral("SELECT datatype, size FROM %1 WHERE objectindex = ? AND subindex = ?")
                        .arg(lineTable("SubObjects", line)),
                    {int(index), int(sub)}, Q_FUNC_INFO)
        || !q->next())
        return 0;
    const quint16 datatype = quint16(q->value(0).toUInt());
    const quint32 size = q->value(1).toUInt();
    switch (datatype) {
    case CAN::VISIBLE_STRING:
    case CAN::OCTET_STRING:
    case CAN::DOMAIN:
    case CAN::UTF8_STRING:
        // The size of these types is a byte count.
        return size * 8;
    default:
        return quint8(COHelper::getDataLengthBits(static_cast<CAN::CANopenDataType>(datatype)));
    }
}

QString ObjectDataBase::getSubIndexName(quint8 line, quint16 index, quint8 sub, bool preferDenotation) const
{
    {
        QMutexLocker cacheLock(&mCacheMutex);
        const auto it = mSubNameCache.constFind(subNameCacheKey(line, index, sub));
        if (it != mSubNameCache.constEnd())
            return it.value();
    }
    Query q(this);
    if (!runCounted(q,
                    QStringLiteral("SELECT denotation, name FROM %1 WHERE objectindex = ? AND subindex = ?")
                        .arg(lineTable("SubObjects", line)),
                    {int(index), int(sub)}, Q_FUNC_INFO)
        || !q->next())
        return QString();
    // An empty denotation does not count as a name, and the lookup falls through to the name
    // column. The second id is resolved only when it is needed.
    if (preferDenotation) {
        const QString denotation = getString(q->value(0).toInt());
        if (!denotation.isEmpty())
            return denotation;
    }
    return getString(q->value(1).toInt());
}

// Gives the object's name followed by the sub-index's, but leaves out whichever row is missing. A
// list of one can therefore hold either of them, and only a list of two has fixed positions.
QStringList ObjectDataBase::getIndexSubIndexName(quint8 line, quint16 index, quint8 sub) const
{
    QStringList names;
    {
        Query q(this);
        if (runCounted(q,
                       QStringLiteral("SELECT name FROM %1 WHERE objectindex = ?").arg(lineTable("Objects", line)),
                       {int(index)}, Q_FUNC_INFO)
            && q->next())
            names.append(getString(q->value(0).toInt()));
    }
    Query q(this);
    if (runCounted(q,
                   QStringLiteral("SELECT denotation, name FROM %1 WHERE objectindex = ? AND subindex = ?")
                       .arg(lineTable("SubObjects", line)),
                   {int(index), int(sub)}, Q_FUNC_INFO)
        && q->next()) {
        const QString denotation = getString(q->value(0).toInt());
        // The denotation goes first; the plain name is used when it is empty.
        names.append(denotation.isEmpty() ? getString(q->value(1).toInt()) : denotation);
    }
    return names;
}

// Writes the name column, while setSubIndexName writes the denotation that getSubIndexName can
// prefer over it.
void ObjectDataBase::setSubIndexParameterName(quint8 line, quint16 index, quint8 sub, QString name)
{
    setSubIndexNameColumn(line, index, sub, name, false, Q_FUNC_INFO);
}

void ObjectDataBase::setSubIndexName(quint8 line, quint16 index, quint8 sub, QString name)
{
    setSubIndexNameColumn(line, index, sub, name, true, Q_FUNC_INFO);
}

// The denotation flag picks both the column to update and the field of the cached record, so the
// two stay in step. Nothing is reported to the caller, neither a locked project nor a missing row
// or a failed update.
void ObjectDataBase::setSubIndexNameColumn(quint8 line, quint16 index, quint8 sub, const QString &name,
                                           bool denotation, const char *signature)
{
    // The row has to exist before the name is turned into an id; an update of a missing row would
    // run without changing anything.
    if (mWriteLocked || !existSubIndex(line, index, sub))
        return;
    const int id = getStringId(name);
    if (id < 0)
        return;
    bool ok;
    {
        Query q(this);
        ok = runCounted(q,
                        QStringLiteral("UPDATE %1 SET %2 = ? WHERE objectindex = ? AND subindex = ?")
                            .arg(lineTable("SubObjects", line),
                                 denotation ? QStringLiteral("denotation") : QStringLiteral("name")),
                        {id, int(index), int(sub)}, signature);
    }
    // After a failed update the cached record keeps the old name, which is still the one in the
    // file.
    if (!ok)
        return;
    {
        QMutexLocker cacheLock(&mCacheMutex);
        auto lineIt = mSubCache.find(line);
        if (lineIt != mSubCache.end()) {
            auto it = lineIt->find(subCacheKey(index, sub));
            if (it != lineIt->end())
                (denotation ? it->denotation : it->name) = name;
        }
    }
    // Comes after the record is updated and the mutex released. getSubIndexName answers from a
    // cache of its own, which would otherwise go on giving the old name.
    refreshCachedSubName(line, index, sub);
}

// ---------------------------------------------------------------------------
// Deletion
// ---------------------------------------------------------------------------

bool ObjectDataBase::delIndex(quint8 line, quint16 index, bool keepLinks)
{
    if (mWriteLocked)
        return false;
    bool ok;
    {
        Query q(this);
        // The sub-indices go before their object, so an interruption between the two statements
        // leaves an object without entries and not entries without an object.
        runCounted(q, QStringLiteral("DELETE FROM %1 WHERE objectindex = ?").arg(lineTable("SubObjects", line)),
                   {int(index)}, Q_FUNC_INFO);
        ok = runCounted(q, QStringLiteral("DELETE FROM %1 WHERE objectindex = ?").arg(lineTable("Objects", line)),
                        {int(index)}, Q_FUNC_INFO);
    }
    // Cached entries of a deleted object would be read back as if it still
    // existed.
    forgetCachedSubs(line, index, -1);
    forgetCachedIndices(line);
    // With keepLinks the link lists still name the deleted object, which suits a caller that
    // writes it again afterwards.
    if (!keepLinks)
        removeConnnection(line, index);
    // Deleting an object that does not exist also succeeds, and then still sends the notice.
    // removeUnusedPDOsAndMakeOtherPDOsstatic can thus delete a mapping object without checking for
    // it first.
    if (ok)
        emit updateNotify(ChangeSet(ChangeSet::IndexDeleted, line, index));
    return ok;
}

bool ObjectDataBase::delSubIndex(quint8 line, quint16 index, quint8 sub, bool keepLinks)
{
    if (mWriteLocked)
        return false;
    // Asked before the delete, since afterwards the row is gone in either case. It decides about
    // the notice only: deleting an absent sub-index returns true but tells nobody.
    const bool existed = existSubIndex(line, index, sub);
    bool ok;
    {
        Query q(this);
        ok = runCounted(q,
                        QStringLiteral("DELETE FROM %1 WHERE objectindex = ? AND subindex = ?")
                            .arg(lineTable("SubObjects", line)),
                        {int(index), int(sub)}, Q_FUNC_INFO);
    }
    // Done even if the delete failed; a dropped record is simply read from the file again.
    forgetCachedSubs(line, index, sub);
    // A sub-index can stand at either end of a link, so the links it produces and those it
    // consumes are removed separately.
    if (!keepLinks) {
        removeProducerConnections(line, index, sub);
        removeConsumerConnection(line, index, sub);
    }
    if (existed)
        emit updateNotify(ChangeSet(ChangeSet::SubIndexDeleted, line, index, sub));
    return ok;
}

void ObjectDataBase::resetChangedByUserFlag(quint8 line)
{
    const QString table = lineTable("SubObjects", line);
    Query q(this);
    // Has to run before the second statement, which picks its rows by a cleared flag. In the other
    // order the rows reset here would keep their old wizardsource.
    runCounted(q, QStringLiteral("UPDATE %1 SET changedbyuser = 0 WHERE changedbyuser = 1").arg(table), {},
               Q_FUNC_INFO);
    // Covers the rows reset just above as well as those whose flag was 0 before. A row whose flag
    // is NULL matches neither statement and stays as it is.
    runCounted(q, QStringLiteral("UPDATE %1 SET wizardsource = 454 WHERE changedbyuser = 0").arg(table), {},
               Q_FUNC_INFO);
}
