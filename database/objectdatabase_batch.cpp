// Batch writing of whole object dictionaries (file imports): objects and
// sub-indices in one transaction, each statement prepared once, and the
// texts of the batch pooled up front so that no row waits for a lookup.

#include "objectdatabase.h"

#include <QMutexLocker>

namespace {

// The columns of subIndexDataColumns.
constexpr int kSubDataColumnCount = 29;

const char kBatchSignature[] =
    "bool ObjectDataBase::addIndicesAndSubIndices(QList<ObjectDataBase::IndexEntry>, QList<ObjectDataBase::SubEntry>)";

} // namespace

bool ObjectDataBase::poolBatchTexts(const QList<IndexEntry> &objects, const QList<SubEntry> &subs)
{
    // With the whole pool in memory a text that is not found is new, so its
    // id is the one its insert gives.
    cacheStrings();
    Query q(this);
    bool prepared = false;
    bool ok = true;
    const auto pool = [&](const QString &written) {
        // The pool stores a null text as the empty text.
        const QString text = written.isNull() ? QString::fromLatin1("") : written;
        {
            QMutexLocker lock(&mCacheMutex);
            if (mStringIds.contains(text))
                return;
        }
        if (!prepared) {
            prepared = q->prepare(QStringLiteral("INSERT INTO Strings (id, string) VALUES (NULL, ?)"));
            if (!prepared) {
                logFailure(kBatchSignature, q.query());
                ok = false;
                return;
            }
        }
        q->bindValue(0, text);
        if (!execCounted(q, kBatchSignature)) {
            ok = false;
            return;
        }
        const quint32 id = q->lastInsertId().toUInt();
        QMutexLocker lock(&mCacheMutex);
        mStringIds.insert(text, id);
        mStrings.insert(id, text);
    };
    for (const IndexEntry &e : objects) {
        pool(e.data.name);
        pool(e.data.description);
        pool(e.data.device_class);
    }
    for (const SubEntry &e : subs) {
        pool(e.data.name);
        pool(e.data.description);
        pool(e.data.denotation);
    }
    return ok;
}

bool ObjectDataBase::addIndicesAndSubIndices(const QList<ObjectDataBase::IndexEntry> &objects,
                                             const QList<ObjectDataBase::SubEntry> &subs)
{
    if (mWriteLocked)
        return false;

    bool allStored = true;
    {
        // The whole batch holds the statement lock, so no other thread's
        // statement lands inside the transaction.
        StatementLock lock(this);
        mObjectStatements.fetch_add(1, std::memory_order_relaxed);
        mDatabase.transaction();
            if (!poolBatchTexts(objects, subs))
            allStored = false;

        {
            Query exists(this);
            Query update(this);
            Query insert(this);
            int preparedLine = -1;
            for (const IndexEntry &e : objects) {
                if (e.line != preparedLine) {
                    const QString table = lineTable("Objects", e.line);
                    if (!exists->prepare(QStringLiteral("SELECT 1 FROM %1 WHERE objectindex = ?").arg(table))
                        || !update->prepare(QStringLiteral("UPDATE %1 SET name = ?, datatype = ?, objecttype = ?, "
                                                           "description = ?, category = ?, device_class = ?, "
                                                           "fwsupported = ? WHERE objectindex = ?")
                                                .arg(table))
                        || !insert->prepare(QStringLiteral("INSERT INTO %1 (objectindex, name, datatype, objecttype, "
                                                           "description, category, device_class, fwsupported, "
                                                           "metadata) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)")
                                                .arg(table))) {
                        logFailure(kBatchSignature, exists.query());
                        allStored = false;
                        preparedLine = -1;
                        continue;
                    }
                    preparedLine = e.line;
                }
                const QVariantList values = {getStringId(e.data.name), int(e.data.datatype), e.data.objecttype,
                                             getStringId(e.data.description), int(quint8(e.data.category)),
                                             getStringId(e.data.device_class), int(e.data.fwsupported)};
                exists->bindValue(0, int(e.index));
                bool ok = execCounted(exists, kBatchSignature);
                const bool known = ok && exists->next();
                exists->finish();
                if (ok) {
                    Query &row = known ? update : insert;
                    // The update names the object last, the insert first.
                    const int first = known ? 0 : 1;
                    for (int i = 0; i < values.size(); ++i)
                        row->bindValue(first + i, values.at(i));
                    row->bindValue(known ? values.size() : 0, int(e.index));
                    ok = execCounted(row, kBatchSignature);
                }
                if (!ok)
                    allStored = false;
                if (!e.data.metadata.isEmpty())
                    saveIndexMetaData(e.line, e.index, e.data.metadata);
            }
        }

        {
            // The columns in the order in which readSubIndexRecord reads
            // them, bound one by one: a value list would cost allocations on
            // every row.
            Query q(this);
            QSqlQuery &row = q.query();
            int preparedLine = -1;
            for (const SubEntry &e : subs) {
                if (e.line != preparedLine) {
                    QString marks = QStringLiteral("?, ?");
                    for (int i = 0; i < kSubDataColumnCount; ++i)
                        marks += QLatin1String(", ?");
                    if (!row.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (objectindex, subindex, %2) VALUES (%3)")
                                         .arg(lineTable("SubObjects", e.line), subIndexDataColumns(), marks))) {
                        logFailure(kBatchSignature, row);
                        allStored = false;
                        preparedLine = -1;
                        continue;
                    }
                    preparedLine = e.line;
                }
                const SUBINDEX_DATA_T &d = e.data;
                int at = 0;
                const auto bind = [&row, &at](const QVariant &value) { row.bindValue(at++, value); };
                bind(int(e.index));
                bind(int(e.subIndex));
                bind(getStringId(d.name));
                bind(int(d.datatype));
                bind(d.accesstype);
                bind(d.allowedaccesstypes);
                bind(d.currentvalue);
                bind(int(d.defaultineds));
                bind(d.defaultvalue);
                bind(getStringId(d.description));
                bind(int(d.implementation));
                bind(int(d.limitineds));
                bind(d.lowlimit);
                bind(int(d.pdomapping.toUInt() & 0xFF));
                bind(int(d.refuseread));
                bind(int(d.refusewrite));
                bind(d.size);
                bind(d.uplimit);
                bind(d.varname);
                bind(int(quint8(d.category)));
                bind(int(d.writedefaulttoeds));
                bind(int(d.cyclicread));
                bind(int(d.dcfcomponent));
                bind(int(d.changedbyuser));
                bind(int(d.wizardsource));
                bind(getStringId(d.denotation));
                bind(int(d.sharedlines));
                bind(int(d.managedbyqzt));
                bind(d.signalid);
                bind(int(d.nvstorage));
                bind(0); // metadata: saved below when the record has some
                const bool ok = execCounted(q, kBatchSignature);
                if (!ok)
                    allStored = false;
                if (!d.metadata.isEmpty())
                    saveSubIndexMetaData(e.line, e.index, e.subIndex, d.metadata);
                if (ok)
                    refreshCachedSub(e.line, e.index, e.subIndex, d);
            }
        }

        mObjectStatements.fetch_add(1, std::memory_order_relaxed);
        if (!mDatabase.commit()) {
            mDatabase.rollback();
            // The pooled texts of the lost transaction are gone too.
            clearStringCaches();
            clearAllCachedSubs();
            allStored = false;
        }
    }

    for (const IndexEntry &e : objects)
        emit updateNotify(ChangeSet(ChangeSet::IndexChanged, e.line, e.index));
    return allStored;
}
