// Opening a project: an SQLite project file is copied into a private working
// copy, which alone is worked on; it is brought up to the current schema,
// repaired and announced as a whole. A text form file fills a new project.

#include "objectdatabase.h"
#include "sqlitehandle.h"

#include "checkedimages.h"
#include "databasetextconverter.h"
#include "opennotes.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

bool isScratchLine(quint8 line)
{
    return line == 254 || line == 255;
}

// The newest schema version this program knows.
constexpr qlonglong kNewestDatabaseVersion = 104;

// Whether a stored schema version is a number above the newest this
// program knows. A text that is no number belongs to an old file.
bool isNewerDatabaseVersion(const QString &stored)
{
    const QString text = stored.trimmed();
    bool ok = false;
    const qlonglong version = text.toLongLong(&ok);
    if (ok)
        return version > kNewestDatabaseVersion;
    // Digits beyond the 64-bit range are a number too.
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    return digits.match(text).hasMatch();
}

using RegularFile::kMaxProjectFileSize;

QString largerThanProjectFile()
{
    return QCoreApplication::translate("ObjectDataBase", "the file is larger than %1 bytes").arg(kMaxProjectFileSize);
}

// Copies the open file from over the existing file at to (which is
// truncated), at most kMaxProjectFileSize bytes. The bytes read are counted
// and, given a hash, hashed; from stays open.
bool copyOver(QFile &from, QFile &to, ProjectFileHash *hash, qint64 &bytes, QString &error)
{
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = to.errorString();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = from.read(buffer, sizeof buffer);
        if (n < 0) {
            error = from.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (hash)
            hash->addData(buffer, n);
        bytes += n;
        if (bytes > kMaxProjectFileSize) {
            error = largerThanProjectFile();
            return false;
        }
        if (to.write(buffer, n) != n) {
            error = to.errorString();
            return false;
        }
    }
    to.close();
    if (to.error() != QFileDevice::NoError) {
        error = to.errorString();
        return false;
    }
    return true;
}

// Whether a database header belongs to a file in write-ahead-log mode: its
// read and write versions are 2. Such a file alone lacks what its log
// holds.
bool isWalHeader(const QByteArray &header)
{
    return header.size() >= 20 && header.startsWith(QByteArray("SQLite format 3\0", 16))
        && (header.at(18) == 2 || header.at(19) == 2);
}

// Copies the whole database at path, its log included, into the empty file
// at to, through SQLite itself. path lies in the working copies' folder, so
// what SQLite makes beside it stays there. error gets SQLite's text on
// failure.
bool copyThroughSqlite(const QString &path, const QString &to, const QString &connectionName,
                       QString &error)
{
    bool copied = false;
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        source.setDatabaseName(path);
        if (!source.open()) {
            error = source.lastError().text();
        } else {
            QSqlQuery vacuum(source);
            vacuum.prepare(QStringLiteral("VACUUM INTO ?"));
            vacuum.addBindValue(utf16Bound(to));
            copied = vacuum.exec();
            if (!copied)
                error = vacuum.lastError().text();
        }
        source.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return copied;
}

} // namespace

bool ObjectDataBase::openDataBase(QString path, bool)
{
    mLastError.clear();
    setProperty(OpenNotes::PropertyName, QVariant());

    if (path.endsWith(QLatin1String("qvxt")))
        return fromText(path);
    if (path.isEmpty())
        return false;

    // createTempFile has made the file and listed it in mTempFiles.
    const QString workingPath = createTempFile();
    // The project file as it is copied: a later save over it compares the
    // file with this.
    ProjectFileState opened;
    // The working copy's bytes as copied: a copy whose bytes passed the
    // full integrity check before is not checked in full again.
    qint64 copiedBytes = -1;
    QByteArray copiedHash;
    QFile from;
    QString error;
    bool copied = RegularFile::open(path, kMaxProjectFileSize, from, error);
    if (copied && isWalHeader(from.peek(20))) {
        // The file and its log are copied into the working copies' folder
        // and read there: SQLite makes its shared-memory file beside what it
        // reads, and nothing is written beside the project file.
        const QString staged = createTempFile();
        QFile stagedFile(staged);
        qint64 bytes = 0;
        copied = copyOver(from, stagedFile, nullptr, bytes, error);
        const QString log = path + QStringLiteral("-wal");
        if (copied && QFileInfo::exists(log)) {
            QFile fromLog;
            QFile stagedLog(staged + QStringLiteral("-wal"));
            qint64 logBytes = 0;
            copied = RegularFile::open(log, kMaxProjectFileSize, fromLog, error)
                && copyOver(fromLog, stagedLog, nullptr, logBytes, error);
        }
        if (copied)
            copied = copyThroughSqlite(staged, workingPath,
                                       mDatabase.connectionName() + QStringLiteral("_source"), error);
        QFile::remove(staged + QStringLiteral("-wal"));
        QFile::remove(staged + QStringLiteral("-shm"));
        releaseWorkingCopy(staged);
        if (copied)
            opened = ProjectFileState::ofDescriptor(from.handle(), path, mHashesOpenedFile);
        if (copied && opened.size > kMaxProjectFileSize) {
            copied = false;
            error = largerThanProjectFile();
        }
    } else if (copied) {
        QFile to(workingPath);
        ProjectFileHash hash;
        qint64 bytes = 0;
        copied = copyOver(from, to, &hash, bytes, error);
        if (copied) {
            copiedBytes = bytes;
            copiedHash = hash.result();
            opened = ProjectFileState::ofReadFile(from.handle(), path, bytes,
                                                  mHashesOpenedFile ? copiedHash : QByteArray());
        }
    }
    from.close();
    if (!copied) {
        mLastError = QStringLiteral("Error detected: ") + QStringLiteral("\nCopy ") + path
            + QStringLiteral(" to ") + workingPath + QStringLiteral(": ") + error;
        releaseWorkingCopy(workingPath);
        return false;
    }
    QFile::setPermissions(workingPath, QFile::permissions(workingPath) | QFileDevice::WriteOwner
                                           | QFileDevice::WriteUser);

    // A damaged file, one without a line or with a view, and one of a newer
    // schema are refused while the open project is still untouched, so
    // nothing can save over it.
    if (!acceptWorkingCopy(workingPath, path, copiedBytes, copiedHash)) {
        releaseWorkingCopy(workingPath);
        return false;
    }
    // What the check mended is told only once the open has succeeded.
    const QStringList notes = OpenNotes::of(this);
    setProperty(OpenNotes::PropertyName, QVariant());

    const OpenProject previous = leaveWorkingCopy();
    mDatabase.setDatabaseName(QDir::toNativeSeparators(workingPath));
    mProjectPath = path;
    mProjectFileState = opened;
    if (!mDatabase.open()) {
        mLastError = path + mDatabase.lastError().text();
        returnToWorkingCopy(previous, workingPath, false);
        return false;
    }

    // The check above refuses a copy without a line; should this
    // connection still find none, the open project comes back as well.
    const QList<quint8> lines = getNodes();
    if (std::none_of(lines.cbegin(), lines.cend(), [](quint8 line) { return !isScratchLine(line); })) {
        mLastError = tr("the file holds no CAN line");
        returnToWorkingCopy(previous, workingPath, false);
        return false;
    }

    {
        Query q(this);
        q->exec(QStringLiteral("PRAGMA page_size = 4096"));
        q->exec(QStringLiteral("PRAGMA cache_size = 64000"));
        q->exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        q->exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        q->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        q->exec(QStringLiteral("PRAGMA synchronous  = OFF"));
    }

    // Lines whose UDS table this open creates (by the rebuild or below).
    QList<quint8> withoutUDSTable;
    for (quint8 line : lines) {
        if (!existTable(lineTable("UDSSettings", line)))
            withoutUDSTable.append(line);
    }

    upgradeTables(lines);

    if (!projectFitsEdition()) {
        emit wrongTool();
        mLastError = tr("File was not created with this tool.");
        returnToWorkingCopy(previous, workingPath, false);
        return false;
    }
    // The replaced project's copy is used no more.
    releaseWorkingCopy(previous.copy);

    const int version = storedDatabaseVersion();
    for (quint8 line : lines) {
        if (isScratchLine(line))
            continue;
        const QString typeItem = QStringLiteral("line%1type").arg(line);
        if (getGeneralSettingsValue(typeItem).isEmpty())
            setGeneralSettingsValue(typeItem, guessLineType(line));
        {
            Query q(this);
            createUDSSettingsTable(line, q.query());
        }
        // A line that had services and had them all switched off keeps that;
        // only a table that is new, or one from before the services were
        // configurable, gets the defaults.
        if ((version < 103 || withoutUDSTable.contains(line)) && getUDSServiceActiveCnt(line) == 0)
            addUpgradeDefaultUDSServices(line);
    }

    if (version <= 99) {
        for (quint8 line : lines) {
            if (getGeneralSettingsValue(QStringLiteral("line%1type").arg(line)) == QLatin1String("2"))
                updatePGNdirectionAttributes(line);
        }
    }

    // Projects of this form name their EDS files relative to their folder.
    if (mProjectPath.endsWith(QLatin1String("vrnp"))) {
        QDir::setCurrent(QFileInfo(mProjectPath).absolutePath());
        morphRelativeEdsToAbsolute();
    }

    for (quint8 line : lines) {
        if (!isScratchLine(line))
            addDefaultDescriptionSettings(line);
    }

    fixFaultyPGNSPNCount();
    fixGeneralsettingsLineCount();
    cacheStrings();

    {
        Query q(this);
        if (!q->exec(QStringLiteral("VACUUM")))
            qDebug() << Q_FUNC_INFO << q->lastQuery() << q->lastError().text();
    }

    // What the open upgraded and repaired is the project as it comes in.
    takeCleanState();
    setProperty(OpenNotes::PropertyName, notes);
    emit updateNotify(ChangeSet(ChangeSet::ProjectChanged));
    return true;
}

namespace {

// The findings of SQLite's full integrity check of the database of query,
// without the lines that only name the database; empty when it is sound or
// the check did not run.
QStringList integrityFindings(QSqlQuery &query)
{
    QStringList findings;
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
        return findings;
    while (query.next()) {
        for (const QString &text : query.value(0).toString().split(QLatin1Char('\n'))) {
            if (!text.startsWith(QLatin1String("*** ")) && !text.trimmed().isEmpty() && text != QLatin1String("ok"))
                findings << text;
        }
    }
    query.finish();
    return findings;
}

struct IndexOfTable
{
    QString name;
    QString table;
    QStringList columns;
};

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The values of an index entry or of a row as one text, NULL apart from
// any text.
QString keyText(const QSqlQuery &query, int from, int count)
{
    QString key;
    for (int i = from; i < from + count; ++i) {
        const QVariant value = query.value(i);
        key += value.isNull() ? QStringLiteral("\x01") : QStringLiteral("\x02") + value.toString();
        key += QChar(0);
    }
    return key;
}

// Whether the entries of every index that can be read agree with the rows
// of its table: an entry of a row that is in the table must hold that
// row's values. An entry for a row that is not there, or a row without an
// entry, is a fault of the index alone; an entry that holds other values
// than its row leaves open which of the two is damaged, so such a file is
// not mended. Where entries whose row is gone and rows without an entry
// meet in one table, a row may have been moved and changed behind its
// entry: that is proven a fault of the index only for an entry whose key
// equals such a row's, and the file is not mended while an entry and a
// row of the table remain that do not pair up so. The row counts of the
// tables are given back for the check after the mend.
bool entriesAgreeWithRows(QSqlDatabase &db, const QList<IndexOfTable> &indexes, QHash<QString, qint64> &rowCounts)
{
    // Per table: the entries without a row, and the rows without an entry,
    // that no key pairs.
    QHash<QString, QPair<int, int>> unpaired;
    for (const IndexOfTable &index : indexes) {
        const QString columns = index.columns.isEmpty()
            ? QString()
            : QStringLiteral(", ") + [&] {
                  QStringList list;
                  for (const QString &column : index.columns)
                      list << quoted(column);
                  return list.join(QStringLiteral(", "));
              }();
        const int count = index.columns.size();
        QHash<qint64, QString> rows;
        {
            QSqlQuery table(db);
            table.setForwardOnly(true);
            if (!table.exec(QStringLiteral("SELECT rowid%1 FROM %2 NOT INDEXED").arg(columns, quoted(index.table))))
                return false;
            while (table.next())
                rows.insert(table.value(0).toLongLong(), keyText(table, 1, count));
        }
        rowCounts.insert(index.table, rows.size());
        QSqlQuery entries(db);
        entries.setForwardOnly(true);
        if (!entries.exec(QStringLiteral("SELECT rowid%1 FROM %2 INDEXED BY %3")
                              .arg(columns, quoted(index.table), quoted(index.name))))
            return false;
        QSet<qint64> listed;
        QStringList orphans;
        while (entries.next()) {
            const qint64 rowid = entries.value(0).toLongLong();
            const QString entry = keyText(entries, 1, count);
            const auto row = rows.constFind(rowid);
            if (row == rows.constEnd()) {
                orphans << entry;
                continue;
            }
            listed.insert(rowid);
            if (*row != entry)
                return false;
        }
        // The keys of the rows without an entry, each as often as it occurs.
        QHash<QString, int> unlisted;
        for (auto row = rows.constBegin(); row != rows.constEnd(); ++row) {
            if (!listed.contains(row.key()))
                ++unlisted[row.value()];
        }
        QPair<int, int> &left = unpaired[index.table];
        for (const QString &entry : qAsConst(orphans)) {
            auto row = unlisted.find(entry);
            if (row != unlisted.end() && *row > 0)
                --*row;
            else
                ++left.first;
        }
        for (int rowsLeft : qAsConst(unlisted))
            left.second += rowsLeft;
    }
    return std::none_of(unpaired.cbegin(), unpaired.cend(),
                        [](const QPair<int, int> &left) { return left.first > 0 && left.second > 0; });
}

// Builds the indexes of db again when findings (those of its integrity
// check) all name one of its indexes and no index entry contradicts its
// table's row; true when the file passes the integrity check afterwards
// with the same rows.
bool mendIndexes(QSqlDatabase &db, const QStringList &findings)
{
    QSqlQuery check(db);
    // Every index of the file by name, with its table and columns; an
    // index on an expression cannot be compared with its rows.
    QList<IndexOfTable> indexes;
    if (!check.exec(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index'")))
        return false;
    while (check.next())
        indexes.append({check.value(0).toString(), check.value(1).toString(), {}});
    check.finish();
    for (IndexOfTable &index : indexes) {
        if (!check.exec(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(index.name))))
            return false;
        while (check.next()) {
            if (check.value(1).toInt() < 0)
                return false;
            index.columns << check.value(2).toString();
        }
        check.finish();
    }

    // Only a file whose every finding is about one of its indexes is
    // mended ("row 2 missing from index X", "wrong # of entries in index X").
    for (const QString &finding : findings) {
        const bool namesIndex = std::any_of(indexes.cbegin(), indexes.cend(), [&](const IndexOfTable &index) {
            return finding.endsWith(QStringLiteral(" index ") + index.name);
        });
        if (!namesIndex)
            return false;
    }

    QHash<QString, qint64> before;
    if (!entriesAgreeWithRows(db, indexes, before))
        return false;
    if (!check.exec(QStringLiteral("REINDEX")))
        return false;
    check.finish();
    // The indexes built again must agree with the rows, which the mend
    // must not have changed.
    QHash<QString, qint64> after;
    return integrityFindings(check).isEmpty() && entriesAgreeWithRows(db, indexes, after) && after == before;
}

} // namespace

bool ObjectDataBase::acceptWorkingCopy(const QString &workingPath, const QString &path, qint64 copiedBytes,
                                       const QByteArray &copiedHash)
{
    const QString connectionName = mDatabase.connectionName() + QStringLiteral("_check");
    bool accepted = true;
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        copy.setDatabaseName(workingPath);
        // A copy that does not open is reported by the open itself.
        if (copy.open()) {
            QSqlQuery check(copy);
            // The program keeps its data in tables only. A view in place of
            // a table could compute rows without end (a recursive view), and
            // a trigger would run hidden statements on the open's own
            // writes; the integrity check below sees neither.
            if (!check.exec(QStringLiteral("SELECT type, name FROM sqlite_master "
                                           "WHERE type IN ('view', 'trigger') ORDER BY name LIMIT 1"))) {
                mLastError = check.lastError().text();
                accepted = false;
            } else if (check.next()) {
                mLastError = check.value(0).toString() == QLatin1String("view")
                    ? tr("%1 is a view, not a table.").arg(check.value(1).toString())
                    : tr("The file holds the trigger %1.").arg(check.value(1).toString());
                accepted = false;
            }
            check.finish();
            // A file cut short within its last page can pass the integrity
            // check (SQLite reads the missing bytes as zeros), and the
            // rebuilt indexes below could even fill it up again: its length
            // must be that of the pages its header counts.
            if (accepted) {
                const qint64 length = QFileInfo(workingPath).size();
                qint64 pages = -1;
                qint64 pageSize = -1;
                if (check.exec(QStringLiteral("PRAGMA page_count")) && check.next())
                    pages = check.value(0).toLongLong();
                if (check.exec(QStringLiteral("PRAGMA page_size")) && check.next())
                    pageSize = check.value(0).toLongLong();
                check.finish();
                if (pages >= 0 && pageSize > 0 && pages * pageSize != length) {
                    mLastError = tr("The file is %1 bytes long, but its %2 pages of %3 bytes take %4 bytes.")
                                     .arg(length)
                                     .arg(pages)
                                     .arg(pageSize)
                                     .arg(pages * pageSize);
                    accepted = false;
                }
            }
            // Every page, index and row of the file is read; the first
            // finding tells the user what is wrong. A file whose only fault
            // is in the contents of its indexes (rows missing from an index
            // or listed there wrongly) is mended: an index holds nothing
            // but what its table holds, so it is built again from the
            // table before anything reads the copy. Queries through a
            // damaged index would miss rows, and a save would write the
            // damage again. Bytes that passed the check before (written by
            // a save or opened earlier) are these very bytes again.
            const bool checkedBefore = accepted && copiedBytes >= 0 && copiedBytes == QFileInfo(workingPath).size()
                && CheckedImages::contains(copiedBytes, copiedHash);
            if (accepted && !checkedBefore) {
                ++mFullIntegrityChecks;
                QString finding;
                if (checkIntegrity(check, false, finding)) {
                    if (copiedBytes >= 0)
                        CheckedImages::record(copiedBytes, copiedHash);
                } else {
                    QString structural;
                    const bool pagesSound = checkIntegrity(check, true, structural);
                    check.finish();
                    if (pagesSound && mendIndexes(copy, integrityFindings(check))) {
                        qDebug().noquote() << Q_FUNC_INFO << path << "indexes built again:" << finding;
                        setProperty(OpenNotes::PropertyName,
                                    QStringList(tr("The indexes of %1 were damaged (%2); they were built "
                                                   "again from its tables.")
                                                    .arg(path, finding)));
                    } else {
                        mLastError = pagesSound ? finding : structural;
                        accepted = false;
                    }
                }
                check.finish();
            }
            // A file without a line is no project (the scratch lines 254
            // and 255 are none); SQLite's own text says why when it has no
            // Nodes table at all.
            if (accepted) {
                if (!check.exec(QStringLiteral("SELECT nodeId FROM Nodes WHERE nodeId >= 0 AND nodeId < 254 LIMIT 1"))) {
                    mLastError = check.lastError().text();
                    accepted = false;
                } else if (!check.next()) {
                    mLastError = tr("the file holds no CAN line");
                    accepted = false;
                }
                check.finish();
            }
            if (accepted) {
                // A file without the table (or the key) is an old one.
                QSqlQuery version(copy);
                if (version.prepare(QStringLiteral("SELECT value FROM MiscSettings WHERE item = ?"))) {
                    version.addBindValue(QStringLiteral("DatabaseVersion"));
                    if (version.exec() && version.next()) {
                        const QString stored = version.value(0).toString();
                        if (isNewerDatabaseVersion(stored)) {
                            mLastError = tr("%1 was written by a newer version (%2) of the program.")
                                             .arg(path, stored.trimmed());
                            accepted = false;
                        }
                    }
                }
            }
        }
        copy.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return accepted;
}

bool ObjectDataBase::fromText(QString path)
{
    // A file that cannot be read, or that is no project text form, leaves
    // the open project as it is: it must never become an empty project that
    // a save would write over the file.
    // The file is opened once, as the reading layer opens a file, and every
    // refusal takes its reason from there.
    DatabaseTextConverter converter;
    converter.setTextInputfile(path);
    if (!converter.inputReadable()) {
        mLastError = converter.unreadableInput();
        return false;
    }
    // Refused before anything of it is taken, like a project file.
    const ProjectFileState opened = converter.inputFileState(mHashesOpenedFile);
    if (opened.size > kMaxProjectFileSize) {
        const bool endless = opened.size == kMaxProjectFileSize + 1;
        mLastError = endless ? tr("The text file %1 is too large (more than %2 bytes).").arg(path).arg(kMaxProjectFileSize)
                             : tr("The text file %1 is too large (%2 bytes, at most %3).")
                                   .arg(path)
                                   .arg(opened.size)
                                   .arg(kMaxProjectFileSize);
        return false;
    }
    QString reason;
    if (!converter.inputIsProjectText(&reason)) {
        mLastError = tr("The file %1 is not a project text form: %2.").arg(path, reason);
        return false;
    }

    const QString version =
        converter.inputSetting(QStringLiteral("MiscSettings"), QStringLiteral("DatabaseVersion"));
    if (isNewerDatabaseVersion(version)) {
        mLastError = tr("%1 was written by a newer version (%2) of the program.").arg(path, version.trimmed());
        return false;
    }

    const OpenProject previous = leaveWorkingCopy();
    mProjectPath = path;
    mProjectFileState = opened;
    createNewDataBase();
    const QString workingPath = mDatabase.databaseName();
    converter.setObjectDatabase(this);
    if (!converter.convertTextToSql()) {
        mLastError = converter.lastError();
        // The pages saw the rows of the refused text: they show the
        // project again.
        returnToWorkingCopy(previous, workingPath, true);
        return false;
    }
    // The replaced project's copy is used no more.
    releaseWorkingCopy(previous.copy);
    takeCleanState();
    emit updateNotify(ChangeSet(ChangeSet::ProjectChanged));
    return true;
}

ObjectDataBase::OpenProject ObjectDataBase::leaveWorkingCopy()
{
    OpenProject project;
    project.copy = mDatabase.databaseName();
    project.path = mProjectPath;
    project.fileState = mProjectFileState;
    project.wasOpen = mDatabase.isOpen();
    clearStatementCache();
    closeWorkingConnection();
    // After the close: the count then holds every row of the project.
    project.closedWrites = mClosedConnectionWrites.load();
    project.cleanWrites = mCleanWriteCount.load();
    // The next project must not answer from cached rows of this one.
    clearProjectCaches();
    return project;
}

void ObjectDataBase::returnToWorkingCopy(const OpenProject &project, const QString &refusedCopy,
                                         bool announce)
{
    clearStatementCache();
    if (mDatabase.isOpen())
        mDatabase.close();
    clearProjectCaches();
    if (QDir::fromNativeSeparators(refusedCopy) != QDir::fromNativeSeparators(project.copy))
        releaseWorkingCopy(refusedCopy);
    mDatabase.setDatabaseName(project.copy);
    mProjectPath = project.path;
    mProjectFileState = project.fileState;
    // The refused file's rows are no writes of the project: its write count
    // and clean state are those it had.
    mClosedConnectionWrites.store(project.closedWrites);
    mCleanWriteCount.store(project.cleanWrites);
    if (project.wasOpen) {
        if (mDatabase.open()) {
            Query q(this);
            q->exec(QStringLiteral("PRAGMA cache_size = 64000"));
            q->exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
            q->exec(QStringLiteral("PRAGMA journal_mode = OFF"));
            q->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            q->exec(QStringLiteral("PRAGMA synchronous  = OFF"));
        } else {
            qDebug() << Q_FUNC_INFO << project.copy << mDatabase.lastError().text();
        }
    }
    if (announce)
        emit updateNotify(ChangeSet(ChangeSet::ProjectChanged));
}

void ObjectDataBase::morphRelativeEdsToAbsolute()
{
    for (quint8 line : getNodes()) {
        NODE_DATA_T node;
        if (!getNodeData(line, node))
            continue;
        const QFileInfo eds(node.edspath);
        qDebug() << Q_FUNC_INFO << line << eds.filePath() << eds.canonicalFilePath();
        if (node.edspath.isEmpty() || !eds.isRelative())
            continue;
        node.edspath = eds.absoluteFilePath();
        addNode(line, node);
    }
}

void ObjectDataBase::fixGeneralsettingsLineCount()
{
    int highest = -1;
    for (quint8 line : getNodes()) {
        if (!isScratchLine(line))
            highest = qMax(highest, int(line));
    }
    if (highest < 0)
        return;
    for (const QString &item : getGeneralLineDependentSettings())
        fixGeneralSettingsValueLine(item, quint8(highest));
}

bool ObjectDataBase::checkIntegrity(QSqlQuery &query, bool quick, QString &finding)
{
    finding.clear();
    if (!query.exec(quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check"))) {
        finding = query.lastError().text();
        return false;
    }
    // One row "ok", else one row per finding (at most 100), each of which
    // may begin with a line naming the database.
    QStringList findings;
    while (query.next())
        findings << query.value(0).toString();
    query.finish();
    if (findings == QStringList(QStringLiteral("ok")))
        return true;
    for (const QString &row : qAsConst(findings)) {
        for (const QString &text : row.split(QLatin1Char('\n'))) {
            if (!text.startsWith(QLatin1String("*** ")) && !text.trimmed().isEmpty()) {
                finding = text;
                return false;
            }
        }
    }
    finding = findings.isEmpty() ? tr("the database check gave no result") : findings.join(QLatin1Char(' '));
    return false;
}
