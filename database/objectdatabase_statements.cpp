// Statements of the connection: the kept prepared statements (the statement
// cache) behind Query, the debug line of a failed statement, and the raw
// statements of the debug console.

#include "objectdatabase.h"
#include "sqlitehandle.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlRecord>

// ---------------------------------------------------------------------------
// Statement cache
// ---------------------------------------------------------------------------

namespace {

// Kept statements at most; more texts than this (raw statements typed by
// the user) start the cache afresh.
constexpr int kMaxCachedStatements = 512;

// Statements that read or write rows are kept prepared. Others (schema
// changes, pragmas, vacuum, transactions) run once as they come.
bool isRowStatement(const QString &statement)
{
    const QStringRef head = statement.leftRef(7).trimmed();
    return head.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("REPLACE"), Qt::CaseInsensitive);
}

bool isReadStatement(const QString &statement)
{
    return statement.leftRef(7).trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

bool isSchemaStatement(const QString &statement)
{
    const QStringRef head = statement.leftRef(8).trimmed();
    return head.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("ATTACH"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("DETACH"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("VACUUM"), Qt::CaseInsensitive);
}

} // namespace

ObjectDataBase::Query::Query(const ObjectDataBase *db)
    : mLock(db)
    , mDb(db)
    , mOwn(db->mDatabase)
    , mQuery(mOwn)
{
}

ObjectDataBase::Query::~Query()
{
    release();
}

void ObjectDataBase::Query::release()
{
    if (!mCached)
        return;
    mCached->query.finish();
    mCached->busy = false;
    // A statement that its user prepared anew no longer answers to its
    // text; one dropped from the cache meanwhile is not put back.
    if (mCached->query.lastQuery() != mCachedText) {
        const auto it = mDb->mStatements.constFind(mCachedText);
        if (it != mDb->mStatements.constEnd() && it.value() == mCached)
            mDb->mStatements.remove(mCachedText);
    }
    mCached.reset();
    mCachedText.clear();
    // Whatever comes next must not change the kept statement.
    mOwn.setForwardOnly(mQuery.isForwardOnly());
    mQuery = mOwn;
}

bool ObjectDataBase::Query::run(const QString &statement, const QVariantList &values,
                                const char *signature)
{
    const bool forwardOnly = mQuery.isForwardOnly();
    release();
    // A lookup with such a text finds nothing, as nothing holds one; a
    // write of it is refused.
    if (!isReadStatement(statement) && mDb->refuseUnkeptText(values))
        return false;
    if (!isRowStatement(statement)) {
        if (isSchemaStatement(statement))
            mDb->clearStatementCache();
        if (values.isEmpty()) {
            if (mQuery.exec(statement))
                return true;
            fail(signature);
            return false;
        }
        if (!mQuery.prepare(statement)) {
            fail(signature);
            return false;
        }
    } else {
        std::shared_ptr<CachedStatement> &kept = mDb->mStatements[statement];
        if (kept && kept->busy) {
            // The same text is in use by a query further up: this one gets
            // a statement of its own.
            mQuery = mOwn;
            mQuery.setForwardOnly(forwardOnly);
            if (!mQuery.prepare(statement)) {
                fail(signature);
                return false;
            }
        } else {
            if (!kept) {
                if (mDb->mStatements.size() > kMaxCachedStatements) {
                    mDb->clearStatementCache();
                    return run(statement, values, signature);
                }
                auto made = std::make_shared<CachedStatement>(mDb->mDatabase);
                if (!made->query.prepare(statement)) {
                    mDb->mStatements.remove(statement);
                    mQuery = made->query;
                    fail(signature);
                    return false;
                }
                kept = made;
            }
            kept->busy = true;
            kept->query.setForwardOnly(forwardOnly);
            mCached = kept;
            mCachedText = statement;
            mQuery = kept->query;
        }
    }
    for (int i = 0; i < values.size(); ++i)
        mQuery.bindValue(i, boundValue(values.at(i)));
    return exec(signature);
}

bool ObjectDataBase::Query::run(const QString &statement, const char *signature)
{
    return run(statement, QVariantList(), signature);
}

void ObjectDataBase::clearStatementCache() const
{
    // One in use stays with its query until that ends.
    StatementLock lock(this);
    mStatements.clear();
    finalizeRawStatements();
    finalizeBatchStatements();
}

bool ObjectDataBase::Query::exec(const char *signature)
{
    if (mQuery.exec())
        return true;
    fail(signature);
    return false;
}

QVariant ObjectDataBase::Query::value(const QString &statement, const QVariantList &values,
                                      const char *signature)
{
    if (!run(statement, values, signature) || !mQuery.next())
        return QVariant();
    return mQuery.value(0);
}

void ObjectDataBase::Query::fail(const char *signature)
{
    logFailure(signature, mQuery);
    mDb->mLastStatementError = mQuery.lastError().databaseText();
}

bool ObjectDataBase::refuseUnkeptText(const QVariantList &values) const
{
    for (const QVariant &value : values) {
        if (value.userType() != QMetaType::QString)
            continue;
        const QString &text = *static_cast<const QString *>(value.constData());
        const int at = unkeptCharacter(text);
        if (at < 0)
            continue;
        StatementLock lock(this);
        mLastStatementError = unkeptTextError(text, at);
        mLastError = mLastStatementError;
        qDebug().noquote() << mLastError;
        return true;
    }
    return false;
}

QString ObjectDataBase::lastStatementError() const
{
    StatementLock lock(this);
    return mLastStatementError;
}

void ObjectDataBase::logFailure(const char *signature, const QSqlQuery &query)
{
    qDebug().noquote() << signature << query.lastQuery() << query.lastError().text();
}

bool ObjectDataBase::queryExec(QSqlQuery *query, const QString &statement) const
{
    StatementLock lock(this);
    return query->exec(statement);
}

// ---------------------------------------------------------------------------
// Raw statements
// ---------------------------------------------------------------------------

bool ObjectDataBase::executeSql(const QString &statement, const QVariantList &values, bool *readOnly)
{
    mSqlResult.clear();
    if (readOnly)
        *readOnly = false;
    // A raw statement may change the string pool behind its hashes.
    {
        QMutexLocker lock(&mCacheMutex);
        mStringPoolComplete = false;
        mIndexCache.clear();
    }
    Query q(this);
    if (!q.run(statement, values, Q_FUNC_INFO)) {
        mSqlResult.append(q->lastError().text());
        return false;
    }
    // The statement that ran, as SQLite prepared it, says whether it can
    // have written anything.
    if (readOnly) {
        sqlite3_stmt *prepared = sqliteStatement(*q);
        *readOnly = prepared && sqlite3_stmt_readonly(prepared) != 0;
    }
    while (q->next()) {
        const int columns = qMin(q->record().count(), 10);
        QString line;
        for (int i = 0; i < columns; ++i)
            line += q->value(i).toString() + QLatin1Char('|');
        mSqlResult.append(line);
    }
    return true;
}
