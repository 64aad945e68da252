// Batch writing of whole object dictionaries (file imports): objects and
// sub-indices in one transaction, each statement prepared once, and the
// texts of the batch pooled up front.

#include "objectdatabase.h"
#include "sqlitehandle.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>

#include <array>
#include <memory>
#include <vector>

namespace {

// The columns of subIndexDataColumns.
constexpr int kSubDataColumnCount = 29;

// Texts up to this length are bound from a copy of their bytes when they
// are ASCII; the text columns of a row, and the bytes their copies take.
constexpr int kShortText = 64;
constexpr int kSubTextColumns = 7;
constexpr size_t kBatchTextBytes = size_t(kSubTextColumns) * kShortText;

bool isAscii(const QString &text)
{
    const QChar *chars = text.constData();
    for (int i = 0, size = text.size(); i < size; ++i) {
        if (chars[i].unicode() >= 0x80)
            return false;
    }
    return true;
}

// The rows of one run of the many-row insert of sub-indices: 64 rows of 31
// columns keep far below the parameters a statement may have.
constexpr int kRowsPerStatement = 64;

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
        // A text that the record before holds too (the same characters in
        // the same place: an imported dictionary shares its repeated texts)
        // was noted with that one.
        const auto same = [](const QString &a, const QString &b) {
            return a.constData() == b.constData() && a.size() == b.size() && a.isNull() == b.isNull();
        };
        const SUBINDEX_DATA_T *previous = nullptr;
        for (const SubEntry &e : subs) {
            const SUBINDEX_DATA_T &d = e.data;
            if (!previous || !same(d.name, previous->name))
                note(d.name);
            if (!previous || !same(d.description, previous->description))
                note(d.description);
            if (!previous || !same(d.denotation, previous->denotation))
                note(d.denotation);
            previous = &d;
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
        // The pages the batch wrote are in the working copy's file now; an
        // import of many batches would otherwise hold the whole new
        // dictionary a second time in SQLite's page cache while the file
        // it reads is still in memory. The few pages the next batch needs
        // are read again.
        if (sqlite3 *const handle = sqliteHandle(mDatabase))
            sqlite3_db_release_memory(handle);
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
    // The rows go straight to the connection's SQLite handle, through two
    // inserts per line prepared once and reused: one of kRowsPerStatement
    // rows and one of a single row for the rest of a line's rows. The Qt
    // driver would bind all columns again and build a result for each of
    // the many rows; and each run of a statement opens and closes its
    // cursors and seeks the key index from its root, which a statement of
    // many rows does once for all of them.
    sqlite3 *const handle = sqliteHandle(mDatabase);
    if (!handle) {
        mLastStatementError = QStringLiteral("no SQLite connection");
        qDebug().noquote() << kBatchSignature << mLastStatementError;
        return subs.isEmpty();
    }
    // The inserts stay prepared until the batch ends (see
    // finalizeBatchStatements).
    mBatchStatementsInUse = true;
    QString statement;
    const auto fail = [&]() {
        mLastStatementError = QString::fromUtf8(sqlite3_errmsg(handle));
        qDebug().noquote() << kBatchSignature << statement << mLastStatementError;
    };
    const auto prepared = [&](quint8 line, int rowCount) {
        return subInsertStatement(handle, line, rowCount, rowCount, statement);
    };
    sqlite3_stmt *single = nullptr;
    sqlite3_stmt *several = nullptr;
    // The texts of the rows are bound where the rows hold them: nothing
    // stays bound once the batch is written.
    const auto unbind = [&]() {
        for (sqlite3_stmt *kept : {single, several}) {
            if (kept)
                sqlite3_clear_bindings(kept);
        }
    };

    // The bindings stay from one run of a statement to the next; only the
    // values that differ from those of the row bound last at the same
    // place are bound again (all of them where none is known).
    const SubEntry *singleBound = nullptr;
    std::array<const SubEntry *, kRowsPerStatement> severalBound{};
    // The bytes of the short ASCII texts bound, for each row place of the
    // inserts (the single row's last).
    std::vector<char> textBytes(size_t(kRowsPerStatement + 1) * kBatchTextBytes);
    const auto textSpace = [&textBytes](int place) { return textBytes.data() + size_t(place) * kBatchTextBytes; };
    std::vector<const SubEntry *> rows;
    rows.reserve(kRowsPerStatement);

    const auto stored = [this](const SubEntry &e) {
        if (!e.data.metadata.isEmpty())
            saveSubIndexMetaData(e.line, e.index, e.subIndex, e.data.metadata);
        refreshCachedSub(e.line, e.index, e.subIndex, e.data);
    };
    const auto writeSingle = [&](const SubEntry &e) {
        mObjectStatements.fetch_add(1, std::memory_order_relaxed);
        int rc = bindBatchSubRow(single, 0, e, singleBound, textSpace(kRowsPerStatement));
        if (rc == SQLITE_OK)
            rc = sqlite3_step(single);
        const bool ok = rc == SQLITE_DONE;
        if (!ok) {
            statement = QString::fromUtf8(sqlite3_sql(single));
            fail();
        }
        sqlite3_reset(single);
        // Every column is bound again after a failure.
        singleBound = ok ? &e : nullptr;
        if (ok)
            stored(e);
        return ok;
    };
    bool allStored = true;
    const auto writeRows = [&]() {
        if (rows.empty())
            return;
        if (int(rows.size()) == kRowsPerStatement && several) {
            mObjectStatements.fetch_add(1, std::memory_order_relaxed);
            int rc = SQLITE_OK;
            for (int r = 0; r < kRowsPerStatement && rc == SQLITE_OK; ++r)
                rc = bindBatchSubRow(several, r * (kSubDataColumnCount + 2), *rows[r], severalBound[r],
                                     textSpace(r));
            if (rc == SQLITE_OK)
                rc = sqlite3_step(several);
            sqlite3_reset(several);
            if (rc == SQLITE_DONE) {
                for (int r = 0; r < kRowsPerStatement; ++r) {
                    severalBound[r] = rows[r];
                    stored(*rows[r]);
                }
                rows.clear();
                return;
            }
            // A row was refused: the rows are written one by one, so that
            // only the refused ones are missing. Without a journal, SQLite
            // keeps the rows the statement wrote before the refused one;
            // written again, they replace themselves.
            severalBound.fill(nullptr);
        }
        for (const SubEntry *e : rows) {
            if (!writeSingle(*e))
                allStored = false;
        }
        rows.clear();
    };

    int preparedLine = -1;
    for (const SubEntry &e : subs) {
        if (e.line != preparedLine) {
            writeRows();
            preparedLine = -1;
            singleBound = nullptr;
            severalBound.fill(nullptr);
            unbind();
            several = prepared(e.line, kRowsPerStatement);
            single = prepared(e.line, 1);
            if (!single) {
                fail();
                allStored = false;
                continue;
            }
            preparedLine = e.line;
        }
        const SUBINDEX_DATA_T &d = e.data;
        const QString *texts[] = {&d.name,         &d.description,  &d.denotation, &d.accesstype,
                                  &d.allowedaccesstypes, &d.currentvalue, &d.defaultvalue, &d.lowlimit,
                                  &d.uplimit,      &d.varname};
        bool unkept = false;
        for (const QString *text : texts)
            unkept = unkept || unkeptCharacter(*text) >= 0;
        if (unkept) {
            QVariantList values;
            for (const QString *text : texts)
                values << *text;
            if (refuseUnkeptText(values)) {
                allStored = false;
                continue;
            }
        }
        if (!e.data.metadata.isEmpty()) {
            // Its metadata is saved into its row at once, before a later
            // row of the same key could replace that row.
            writeRows();
            if (!writeSingle(e))
                allStored = false;
            continue;
        }
        rows.push_back(&e);
        if (int(rows.size()) == kRowsPerStatement)
            writeRows();
    }
    writeRows();
    unbind();
    mBatchStatementsInUse = false;
    if (mBatchStatementsStale)
        finalizeBatchStatements();
    return allStored;
}

sqlite3_stmt *ObjectDataBase::subInsertStatement(sqlite3 *handle, quint8 line, int rowCount, int use,
                                               QString &statement) const
{
    sqlite3_stmt *&kept = mBatchSubStatements[qMakePair(line, use)];
    if (kept)
        return kept;
    QString row = QStringLiteral("(?, ?");
    for (int i = 0; i < kSubDataColumnCount; ++i)
        row += QLatin1String(", ?");
    row += QLatin1Char(')');
    QStringList rows;
    for (int i = 0; i < rowCount; ++i)
        rows << row;
    statement = QStringLiteral("INSERT OR REPLACE INTO %1 (objectindex, subindex, %2) VALUES %3")
                    .arg(lineTable("SubObjects", line), subIndexDataColumns(), rows.join(QStringLiteral(", ")));
    const QByteArray text = statement.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), text.size(), &kept, nullptr) != SQLITE_OK) {
        sqlite3_finalize(kept);
        kept = nullptr;
        mBatchSubStatements.remove(qMakePair(line, use));
        return nullptr;
    }
    return kept;
}

bool ObjectDataBase::writeSubIndexRow(const SubEntry &e, const char *signature)
{
    // Straight to the connection's SQLite handle through an insert kept
    // prepared for the line: the Qt driver would bind each of the many
    // columns through a variant. Every column is bound; nothing stays bound
    // after the row is written.
    sqlite3 *const handle = sqliteHandle(mDatabase);
    QString statement;
    sqlite3_stmt *const row = handle ? subInsertStatement(handle, e.line, 1, 0, statement) : nullptr;
    if (!row) {
        mLastStatementError = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("no SQLite connection");
        qDebug().noquote() << signature << statement << mLastStatementError;
        return false;
    }
    std::array<char, kBatchTextBytes> textBytes;
    int rc = bindBatchSubRow(row, 0, e, nullptr, textBytes.data());
    if (rc == SQLITE_OK)
        rc = sqlite3_step(row);
    if (rc != SQLITE_DONE) {
        mLastStatementError = QString::fromUtf8(sqlite3_errmsg(handle));
        qDebug().noquote() << signature << QString::fromUtf8(sqlite3_sql(row)) << mLastStatementError;
    }
    sqlite3_reset(row);
    sqlite3_clear_bindings(row);
    return rc == SQLITE_DONE;
}

void ObjectDataBase::finalizeBatchStatements() const
{
    StatementLock lock(this);
    mBatchStatementsStale = mBatchStatementsInUse;
    if (mBatchStatementsInUse)
        return;
    for (sqlite3_stmt *statement : qAsConst(mBatchSubStatements))
        sqlite3_finalize(statement);
    mBatchSubStatements.clear();
}

int ObjectDataBase::bindBatchSubRow(sqlite3_stmt *row, int offset, const SubEntry &e, const SubEntry *previous,
                                    char *textSpace)
{
    // The columns in the order in which readSubIndexRecord reads them, each
    // bound as the Qt driver binds its value (a number as an integer, a
    // null text as NULL, any other text as UTF-16). A bound value stays
    // bound from one row to the next, so only the values that differ from
    // the previous row are bound again: most columns of an imported
    // dictionary repeat. A text is bound where it is held (the rows outlive
    // the statement's steps), one beginning with a byte-order mark as a
    // copy that keeps that character.
    const SUBINDEX_DATA_T &d = e.data;
    const SUBINDEX_DATA_T *p = previous ? &previous->data : nullptr;
    int at = offset;
    int rc = SQLITE_OK;
    const auto put = [&](bool changed, qint64 value) {
        ++at;
        if (changed && rc == SQLITE_OK)
            rc = sqlite3_bind_int64(row, at, value);
    };
    int textColumn = -1;
    const auto text = [&](bool changed, const QString &value) {
        ++at;
        ++textColumn;
        if (!changed || rc != SQLITE_OK)
            return;
        if (value.isNull()) {
            rc = sqlite3_bind_null(row, at);
        } else if (value.size() <= kShortText && isAscii(value)) {
            // Most texts of a dictionary are short and ASCII: bound as the
            // same characters in UTF-8 from the row's own copy, which stays
            // until the text of that column is bound again, SQLite neither
            // converts nor copies them.
            char *const bytes = textSpace + size_t(textColumn) * kShortText;
            const QChar *chars = value.constData();
            for (int i = 0; i < value.size(); ++i)
                bytes[i] = char(chars[i].unicode());
            rc = sqlite3_bind_text(row, at, bytes, value.size(), SQLITE_STATIC);
        } else if (beginsWithByteOrderMark(value)) {
            const QString bound = utf16Bound(value);
            rc = sqlite3_bind_text16(row, at, bound.utf16(), int(bound.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_text16(row, at, value.utf16(), int(value.size() * sizeof(QChar)), SQLITE_STATIC);
        }
    };
    const auto pooled = [&](bool changed, const QString &value) { put(changed, changed ? getStringId(value) : 0); };
    // A null text and an empty one compare equal as QStrings but are bound
    // as NULL and as '': either one differs from the other.
    const auto differs = [](const QString &a, const QString &b) { return a.isNull() != b.isNull() || a != b; };
    put(!previous || e.index != previous->index, int(e.index));
    put(!previous || e.subIndex != previous->subIndex, int(e.subIndex));
    pooled(!p || differs(d.name, p->name), d.name);
    put(!p || d.datatype != p->datatype, int(d.datatype));
    text(!p || differs(d.accesstype, p->accesstype), d.accesstype);
    text(!p || differs(d.allowedaccesstypes, p->allowedaccesstypes), d.allowedaccesstypes);
    text(!p || differs(d.currentvalue, p->currentvalue), d.currentvalue);
    put(!p || d.defaultineds != p->defaultineds, int(d.defaultineds));
    text(!p || differs(d.defaultvalue, p->defaultvalue), d.defaultvalue);
    pooled(!p || differs(d.description, p->description), d.description);
    put(!p || d.implementation != p->implementation, int(d.implementation));
    put(!p || d.limitineds != p->limitineds, int(d.limitineds));
    text(!p || differs(d.lowlimit, p->lowlimit), d.lowlimit);
    put(!p || !(d.pdomapping == p->pdomapping), int(d.pdomapping.toUInt() & 0xFF));
    put(!p || d.refuseread != p->refuseread, int(d.refuseread));
    put(!p || d.refusewrite != p->refusewrite, int(d.refusewrite));
    put(!p || d.size != p->size, qint64(d.size));
    text(!p || differs(d.uplimit, p->uplimit), d.uplimit);
    text(!p || differs(d.varname, p->varname), d.varname);
    put(!p || quint8(d.category) != quint8(p->category), int(quint8(d.category)));
    put(!p || d.writedefaulttoeds != p->writedefaulttoeds, int(d.writedefaulttoeds));
    put(!p || d.cyclicread != p->cyclicread, int(d.cyclicread));
    put(!p || d.dcfcomponent != p->dcfcomponent, int(d.dcfcomponent));
    put(!p || d.changedbyuser != p->changedbyuser, int(d.changedbyuser));
    put(!p || d.wizardsource != p->wizardsource, int(d.wizardsource));
    pooled(!p || differs(d.denotation, p->denotation), d.denotation);
    put(!p || d.sharedlines != p->sharedlines, int(d.sharedlines));
    put(!p || d.managedbyqzt != p->managedbyqzt, int(d.managedbyqzt));
    put(!p || d.signalid != p->signalid, qint64(d.signalid));
    put(!p || d.nvstorage != p->nvstorage, int(d.nvstorage));
    put(!p, 0); // metadata: saved by the caller when the record has some
    Q_ASSERT(textColumn == kSubTextColumns - 1);
    return rc;
}
