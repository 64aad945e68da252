// Batch writing of whole object dictionaries (file imports): objects and
// sub-indices in one transaction, each statement prepared once, and the
// texts of the batch pooled up front.

#include "objectdatabase.h"
#include "sqlitehandle.h"

#include <QMutexLocker>
#include <QSet>

namespace {

// The columns of subIndexDataColumns.
constexpr int kSubDataColumnCount = 29;

const char kBatchSignature[] =
    "bool ObjectDataBase::addIndicesAndSubIndices(QList<ObjectDataBase::IndexEntry>, QList<ObjectDataBase::SubEntry>)";

} // namespace

bool ObjectDataBase::poolBatchTexts(const QList<IndexEntry> &objects, const QList<SubEntry> &subs)
{
    // The texts of the batch that the pool cache does not know. The pool
    // stores a null text as the empty text.
    QSet<QString> missing;
    {
        QMutexLocker lock(&mCacheMutex);
        const auto note = [this, &missing](const QString &written) {
            const QString text = written.isNull() ? QString::fromLatin1("") : written;
            if (!mStringIds.contains(text))
                missing.insert(text);
        };
        for (const IndexEntry &e : objects) {
            note(e.data.name);
            note(e.data.description);
            note(e.data.device_class);
        }
        for (const SubEntry &e : subs) {
            note(e.data.name);
            note(e.data.description);
            note(e.data.denotation);
        }
    }
    // The pool writer serves the batch as any other writer: the statement
    // lock the batch holds is taken again by the same thread. Its first
    // miss loads the whole pool, so a text still not found is new.
    bool ok = true;
    for (const QString &text : qAsConst(missing)) {
        if (getStringId(text) < 0)
            ok = false;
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
        if (!writeBatchObjects(objects))
            allStored = false;
        if (!writeBatchSubIndices(subs))
            allStored = false;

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

bool ObjectDataBase::writeBatchObjects(const QList<IndexEntry> &objects)
{
    bool allStored = true;
    Query exists(this);
    Query update(this);
    Query insert(this);
    int preparedLine = -1;
    for (const IndexEntry &e : objects) {
        forgetCachedIndices(e.line);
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
        if (values.at(0).toInt() < 0 || values.at(3).toInt() < 0 || values.at(5).toInt() < 0) {
            allStored = false; // no row that points at no text
            continue;
        }
        exists->bindValue(0, int(e.index));
        bool ok = execCounted(exists, kBatchSignature);
        const bool known = ok && exists->next();
        exists->finish();
        if (ok) {
            Query &row = known ? update : insert;
            // The update names the object last, the insert first.
            const int first = known ? 0 : 1;
            for (int i = 0; i < values.size(); ++i)
                row->bindValue(first + i, boundValue(values.at(i)));
            row->bindValue(known ? values.size() : 0, int(e.index));
            ok = execCounted(row, kBatchSignature);
        }
        if (!ok)
            allStored = false;
        if (!e.data.metadata.isEmpty())
            saveIndexMetaData(e.line, e.index, e.data.metadata);
    }
    return allStored;
}

bool ObjectDataBase::writeBatchSubIndices(const QList<SubEntry> &subs)
{
    bool allStored = true;
    Query q(this);
    QSqlQuery &row = q.query();
    int preparedLine = -1;
    const SubEntry *previous = nullptr;
    for (const SubEntry &e : subs) {
        if (e.line != preparedLine) {
            previous = nullptr;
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
        if (refuseUnkeptText({d.name, d.description, d.denotation, d.accesstype, d.allowedaccesstypes,
                              d.currentvalue, d.defaultvalue, d.lowlimit, d.uplimit, d.varname})) {
            allStored = false;
            continue;
        }
        bindBatchSubRow(row, e, previous);
        const bool ok = execCounted(q, kBatchSignature);
        if (!ok)
            allStored = false;
        if (!e.data.metadata.isEmpty())
            saveSubIndexMetaData(e.line, e.index, e.subIndex, e.data.metadata);
        if (ok)
            refreshCachedSub(e.line, e.index, e.subIndex, e.data);
        previous = &e;
    }
    return allStored;
}

void ObjectDataBase::bindBatchSubRow(QSqlQuery &row, const SubEntry &e, const SubEntry *previous)
{
    // The columns in the order in which readSubIndexRecord reads them. A
    // bound value stays bound from one row to the next, so only the values
    // that differ from the previous row are bound again: most columns of an
    // imported dictionary repeat.
    const SUBINDEX_DATA_T &d = e.data;
    const SUBINDEX_DATA_T *p = previous ? &previous->data : nullptr;
    int at = 0;
    const auto put = [&row, &at](bool changed, const QVariant &value) {
        if (changed)
            row.bindValue(at, value);
        ++at;
    };
    const auto text = [&](bool changed, const QString &value) {
        put(changed, changed ? QVariant(utf16Bound(value)) : QVariant());
    };
    const auto pooled = [&](bool changed, const QString &value) {
        put(changed, changed ? QVariant(getStringId(value)) : QVariant());
    };
    put(!previous || e.index != previous->index, int(e.index));
    put(!previous || e.subIndex != previous->subIndex, int(e.subIndex));
    pooled(!p || d.name != p->name, d.name);
    put(!p || d.datatype != p->datatype, int(d.datatype));
    text(!p || d.accesstype != p->accesstype, d.accesstype);
    text(!p || d.allowedaccesstypes != p->allowedaccesstypes, d.allowedaccesstypes);
    text(!p || d.currentvalue != p->currentvalue, d.currentvalue);
    put(!p || d.defaultineds != p->defaultineds, int(d.defaultineds));
    text(!p || d.defaultvalue != p->defaultvalue, d.defaultvalue);
    pooled(!p || d.description != p->description, d.description);
    put(!p || d.implementation != p->implementation, int(d.implementation));
    put(!p || d.limitineds != p->limitineds, int(d.limitineds));
    text(!p || d.lowlimit != p->lowlimit, d.lowlimit);
    put(!p || !(d.pdomapping == p->pdomapping), int(d.pdomapping.toUInt() & 0xFF));
    put(!p || d.refuseread != p->refuseread, int(d.refuseread));
    put(!p || d.refusewrite != p->refusewrite, int(d.refusewrite));
    put(!p || d.size != p->size, d.size);
    text(!p || d.uplimit != p->uplimit, d.uplimit);
    text(!p || d.varname != p->varname, d.varname);
    put(!p || quint8(d.category) != quint8(p->category), int(quint8(d.category)));
    put(!p || d.writedefaulttoeds != p->writedefaulttoeds, int(d.writedefaulttoeds));
    put(!p || d.cyclicread != p->cyclicread, int(d.cyclicread));
    put(!p || d.dcfcomponent != p->dcfcomponent, int(d.dcfcomponent));
    put(!p || d.changedbyuser != p->changedbyuser, int(d.changedbyuser));
    put(!p || d.wizardsource != p->wizardsource, int(d.wizardsource));
    pooled(!p || d.denotation != p->denotation, d.denotation);
    put(!p || d.sharedlines != p->sharedlines, int(d.sharedlines));
    put(!p || d.managedbyqzt != p->managedbyqzt, int(d.managedbyqzt));
    put(!p || d.signalid != p->signalid, d.signalid);
    put(!p || d.nvstorage != p->nvstorage, int(d.nvstorage));
    put(!p, 0); // metadata: saved by the caller when the record has some
}
