// Saving a project: the working copy is written over the project file with
// the previous file kept as "<name>.bak", or the text form is written.
// Export with relative EDS paths and the test whether the working copy
// differs from the saved file.

#include "objectdatabase.h"

#include "checkedimages.h"
#include "databasetextconverter.h"
#include "projectfilewriter.h"
#include "sqlitehandle.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QScopedPointer>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

#include "freeheap.h"

bool ObjectDataBase::saveDataBase(QString path)
{
    if (path.isEmpty())
        path = mProjectPath;
    if (isTextFormPath(path))
        return saveDatabaseAsText(path);
    return saveDatabaseAsSql(path);
}

bool ObjectDataBase::isTextFormPath(const QString &path)
{
    return path.endsWith(QLatin1String("qvxt"));
}

bool ObjectDataBase::projectFileChangedByOther() const
{
    return mProjectFileChanged;
}

namespace {

// The number a pragma that reads a setting gives, 0 when it gives none.
int pragmaNumber(sqlite3 *handle, const char *pragma)
{
    sqlite3_stmt *statement = nullptr;
    int value = 0;
    if (sqlite3_prepare_v2(handle, pragma, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

} // namespace

// The save's own writes (the scratch lines and unused strings removed, the
// saving program's rows) run in a transaction of their own: a save whose
// file cannot be written takes them back, so that the project is as it
// was. The working copy keeps no journal otherwise, so one is kept in
// memory for the length of the save.
class ObjectDataBase::SaveTransaction
{
public:
    explicit SaveTransaction(ObjectDataBase *db)
        : mDb(db)
        , mWritesBefore(db->writeCount())
    {
        mDb->clearStatementCache();
        Query q(mDb);
        if (q->exec(QStringLiteral("PRAGMA journal_mode = MEMORY")) && q->next()
            && q->value(0).toString().compare(QLatin1String("memory"), Qt::CaseInsensitive) == 0) {
            q->finish();
            mOpen = q->exec(QStringLiteral("SAVEPOINT project_save"));
        }
        if (!mOpen)
            qDebug() << Q_FUNC_INFO << q->lastError().text();
    }
    ~SaveTransaction()
    {
        releaseImage();
        if (mOpen)
            rollBack();
    }
    SaveTransaction(const SaveTransaction &) = delete;
    SaveTransaction &operator=(const SaveTransaction &) = delete;

    // Whether the writes can be taken back.
    bool isOpen() const { return mOpen; }

    // The database as this connection sees it, the writes of the
    // transaction included.
    // content refers to the image without a copy of its own; the image
    // lives as long as this transaction, or until the next image.
    bool image(QByteArray &content)
    {
        releaseImage();
        sqlite3 *const handle = sqliteHandle(mDb->mDatabase);
        sqlite3_int64 size = 0;
        unsigned char *bytes = nullptr;
        if (handle) {
            // The image is read page by page through SQLite's page cache:
            // with the cache kept small meanwhile, a large project is held
            // once as its image, not a second time as cached pages.
            const int cachePages = pragmaNumber(handle, "PRAGMA cache_size");
            if (cachePages != 0) {
                sqlite3_exec(handle, "PRAGMA cache_size = 256", nullptr, nullptr, nullptr);
                // The pages the cache gave up go back to the system before
                // the image takes as many again.
                zvxos::releaseFreeHeap();
            }
            bytes = sqlite3_serialize(handle, "main", &size, 0);
            if (cachePages != 0) {
                const QByteArray restore = "PRAGMA cache_size = " + QByteArray::number(cachePages);
                sqlite3_exec(handle, restore.constData(), nullptr, nullptr, nullptr);
            }
        }
        if (!bytes || size > std::numeric_limits<int>::max()) {
            mDb->mLastError = ObjectDataBase::tr("The project could not be read for the save: %1")
                                  .arg(handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString());
            sqlite3_free(bytes);
            return false;
        }
        // A large project is held once, not a second time as a copy.
        mImage = bytes;
        content = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), int(size));
        return true;
    }

    void releaseImage()
    {
        sqlite3_free(mImage);
        mImage = nullptr;
    }

    void commit()
    {
        mDb->clearStatementCache();
        Query q(mDb);
        if (!q->exec(QStringLiteral("RELEASE project_save")))
            qDebug() << Q_FUNC_INFO << q->lastError().text();
        mOpen = false;
        q->exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    }

    void rollBack()
    {
        mDb->clearStatementCache();
        {
            Query q(mDb);
            if (!q->exec(QStringLiteral("ROLLBACK TO project_save")))
                qDebug() << Q_FUNC_INFO << q->lastError().text();
            q->exec(QStringLiteral("RELEASE project_save"));
            mOpen = false;
            q->exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        }
        // SQLite counts the rows taken back as written: the project's count
        // goes back to what it was. The caches may hold what was taken back.
        mDb->mClosedConnectionWrites.fetch_sub(mDb->writeCount() - mWritesBefore);
        mDb->clearProjectCaches();
        mDb->cacheStrings();
    }

private:
    ObjectDataBase *mDb;
    quint64 mWritesBefore;
    bool mOpen = false;
    unsigned char *mImage = nullptr;
};

bool ObjectDataBase::writeProjectImage(const QByteArray &content, const QString &path,
                                       ProjectFileState &written)
{
    // The previous file stays at the path until the new one replaces it
    // whole; it is kept as the backup beside it.
    ProjectFileWriter target(path);
    // Over the project file it opened or saved this object writes only
    // while no other program has changed that file.
    if (mProjectFileState.describes(path))
        target.expectTarget(mProjectFileState);
    if (mSaveLockWaitMs >= 0)
        target.setLockWait(mSaveLockWaitMs);
    if (!target.open() || !target.write(content) || !target.commit()) {
        mProjectFileChanged = target.targetChanged();
        mLastError = mProjectFileChanged
            ? target.errorString()
            : tr("The project could not be saved to %1: %2").arg(path, target.errorString());
        return false;
    }
    written = target.written();

    // A log or shared-memory file of an earlier write-ahead-log database
    // would belong to the replaced file; SQLite must not apply it to the new.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return true;
}

void ObjectDataBase::writeSaveRows()
{
    setMiscSettingsValue(QStringLiteral("SaveToolType"), QCoreApplication::applicationName());
    setMiscSettingsValue(QStringLiteral("SaveToolVersion"), QCoreApplication::applicationVersion());
    setMiscSettingsValue(QStringLiteral("DatabaseVersion"), QStringLiteral("104"));
}

bool ObjectDataBase::saveDatabaseAsSql(QString path)
{
    if (path.isEmpty())
        path = mProjectPath;
    mProjectFileChanged = false;
    if (path.isEmpty()) {
        mLastError = tr("The project could not be saved: no file name.");
        return false;
    }

    // Other threads' statements wait until the file is written, so that
    // nothing of theirs is taken back with the save's writes.
    StatementLock lock(this);
    SaveTransaction transaction(this);
    if (!transaction.isOpen()) {
        mLastError = tr("The project could not be saved to %1: %2")
                         .arg(path, tr("the working copy cannot take back the save's changes"));
        return false;
    }
    delNode(254);
    delNode(255);
    cleanUpStrings();

    // A template database keeps no user-change marks.
    if (QFileInfo(path).completeSuffix().toLower() == QLatin1String("data"))
        resetChangedByUserFlag(0);
    writeSaveRows();

    // A damaged working copy would be written as a damaged file, which the
    // next open refuses or mends: the previous file is kept instead.
    {
        Query q(this);
        QString finding;
        if (!checkIntegrity(q.query(), false, finding)) {
            mLastError = tr("The project could not be saved to %1: %2")
                             .arg(path, tr("its database is damaged (%1)").arg(finding));
            qDebug() << "ERROR copy " << mDatabase.databaseName() << "to " << path << mLastError;
            transaction.rollBack();
            return false;
        }
    }

    QByteArray content;
    ProjectFileState written;
    if (!transaction.image(content) || !writeProjectImage(content, path, written)) {
        content.clear();
        transaction.releaseImage();
        qDebug() << "ERROR copy " << mDatabase.databaseName() << "to " << path << mLastError;
        transaction.rollBack();
        return false;
    }
    content.clear();
    transaction.releaseImage();
    transaction.commit();
    // The file holds the image that passed the check above: its next open
    // need not check it again.
    CheckedImages::record(written.size, written.hash);
    mProjectPath = path;
    // The next save compares the file with what this one wrote.
    mProjectFileState = written;
    takeCleanState();
    return true;
}

bool ObjectDataBase::saveDatabaseAsText(QString path)
{
    // What the text form leaves out stays in the working copy only: the
    // project then still differs from its file.
    const bool leavesOut = !textFormLosses().isEmpty();
    StatementLock lock(this);
    SaveTransaction transaction(this);
    if (!transaction.isOpen()) {
        mLastError = tr("The project could not be saved to %1: %2")
                         .arg(path, tr("the working copy cannot take back the save's changes"));
        return false;
    }
    writeSaveRows();
    ProjectFileState written;
    if (!writeText(path, written)) {
        transaction.rollBack();
        return false;
    }
    transaction.commit();
    mProjectPath = path;
    mProjectFileState = written;
    takeCleanState();
    mSavedWithoutAll.store(leavesOut);
    return true;
}

QString ObjectDataBase::textFormLossNotice(const QString &path) const
{
    if (!isTextFormPath(path.isEmpty() ? mProjectPath : path))
        return QString();
    const QStringList lost = textFormLosses();
    if (lost.isEmpty())
        return QString();
    return tr("The text form does not keep: %1.").arg(lost.join(QStringLiteral(", ")));
}

QStringList ObjectDataBase::textFormLosses() const
{
    // A text form read back is a new project with the same lines; whatever
    // differs from one in the tables the text form leaves out is lost. Such
    // a project depends on its lines alone: its rows are read once for each
    // set of lines, not built again at every save.
    QList<quint8> lines;
    for (quint8 line : getNodes()) {
        if (line != 0 && line < 254)
            lines << line;
    }
    static QMutex referencesMutex;
    static QMap<QList<quint8>, DatabaseTextConverter::NotKeptRows> references;
    DatabaseTextConverter::NotKeptRows referenceRows;
    {
        QMutexLocker locker(&referencesMutex);
        const auto known = references.constFind(lines);
        if (known != references.constEnd())
            referenceRows = known.value();
    }
    if (referenceRows.isEmpty()) {
        ObjectDataBase reference;
        if (!reference.createNewDataBase())
            return QStringList();
        for (quint8 line : qAsConst(lines))
            reference.addNode(line, NODE_DATA_T());
        referenceRows = DatabaseTextConverter::notKeptRows(reference.mDatabase);
        QMutexLocker locker(&referencesMutex);
        references.insert(lines, referenceRows);
    }
    StatementLock lock(this);
    return DatabaseTextConverter::dataNotKept(mDatabase, referenceRows);
}

bool ObjectDataBase::toText(QString path)
{
    ProjectFileState written;
    return writeText(path, written);
}

bool ObjectDataBase::writeText(const QString &path, ProjectFileState &written)
{
    mProjectFileChanged = false;
    // The converter reads the connection itself: other threads' statements
    // wait until the text is written.
    StatementLock lock(this);
    DatabaseTextConverter converter;
    converter.setSqlDatabaseFile(mDatabase);
    converter.setTextOutputFile(path);
    if (mProjectFileState.describes(path))
        converter.setExpectedOutputFile(mProjectFileState);
    converter.setOutputLockWait(mSaveLockWaitMs);
    if (converter.convertSqlToText()) {
        written = converter.writtenOutputFile();
        return true;
    }
    mProjectFileChanged = converter.outputFileChanged();
    mLastError = converter.lastError();
    return false;
}

bool ObjectDataBase::exportDatabase(QString path)
{
    const QString workingPath = mDatabase.databaseName();
    const QString projectPath = mProjectPath;
    const ProjectFileState projectFileState = mProjectFileState;
    const quint64 cleanWriteCount = mCleanWriteCount.load();
    const bool saved = saveDatabaseAsSql(path);
    // The export is a copy: this object's project file and its clean state
    // stay the same.
    mProjectPath = projectPath;
    mProjectFileState = projectFileState;
    mCleanWriteCount.store(cleanWriteCount);
    if (!saved)
        return false;

    // The rows written into the exported file below are no writes of the
    // project: that connection's count is dropped with it.
    clearStatementCache();
    closeWorkingConnection();
    mDatabase.setDatabaseName(path);
    bool ok = mDatabase.open();
    if (ok) {
        for (quint8 line : getNodes()) {
            NODE_DATA_T node;
            if (getNodeData(line, node) && !node.edspath.isEmpty()
                && !node.edspath.endsWith(QLatin1String("empty.eds"))) {
                node.edspath = QStringLiteral("./") + QFileInfo(node.edspath).fileName();
                addNode(line, node);
            }
            QCoreApplication::processEvents();
        }
    } else {
        mLastError = path + mDatabase.lastError().text();
    }

    clearStatementCache();
    mDatabase.close();
    mDatabase.setDatabaseName(workingPath);
    if (!mDatabase.open()) {
        mLastError = workingPath + mDatabase.lastError().text();
        return false;
    }
    return ok;
}

bool ObjectDataBase::isDifferent() const
{
    if (mProjectPath.isEmpty())
        return true;

    // Both sides are compared as an open brings them into the program, so
    // that what the open adds or repairs (columns, default services, line
    // types, counts) is the same on both. A text form is read back without
    // any repair, like the working copy that came from it.
    QScopedPointer<ObjectDataBase> saved(new ObjectDataBase);
    saved->openDataBase(mProjectPath, true);
    if (mProjectPath.endsWith(QLatin1String("qvxt")))
        return !sameProjectTables(*saved);

    QScopedPointer<ObjectDataBase> current(new ObjectDataBase);
    {
        // No other thread writes into the working copy while it is read.
        StatementLock lock(this);
        current->openDataBase(mDatabase.databaseName(), true);
    }
    return !current->sameProjectTables(*saved);
}
