// Saving a project: the working copy is written over the project file with
// the previous file kept as "<name>.bak", or the text form is written.
// Export with relative EDS paths and the test whether the working copy
// differs from the saved file.

#include "objectdatabase.h"

#include "databasetextconverter.h"
#include "projectfilewriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QScopedPointer>
#include <QSqlError>

namespace {

// Every field of a line except iconpath, which is local to a computer.
bool sameLine(const ObjectDataBase::NODE_DATA_T &a, const ObjectDataBase::NODE_DATA_T &b)
{
    return a.name == b.name && a.edspath == b.edspath && a.dcfpath == b.dcfpath
        && a.xddpath == b.xddpath && a.tpdocnt == b.tpdocnt && a.rpdocnt == b.rpdocnt
        && a.prefix == b.prefix && a.outputpath == b.outputpath && a.ismaster == b.ismaster
        && a.issyncproducer == b.issyncproducer && a.issyncconsumer == b.issyncconsumer
        && a.ishbconsumer == b.ishbconsumer && a.isemergencyproducer == b.isemergencyproducer
        && a.isemergencyconsumer == b.isemergencyconsumer
        && a.ismpdosupported == b.ismpdosupported && a.iscanopengateway == b.iscanopengateway
        && a.allpdosstatic == b.allpdosstatic && a.excludegeneration == b.excludegeneration
        && a.generatedcf == b.generatedcf && a.isbootupmanager == b.isbootupmanager
        && a.isconfigmanager == b.isconfigmanager && a.excludepdolinking == b.excludepdolinking
        && a.multilinedata == b.multilinedata && a.lssslave == b.lssslave;
}

bool sameSignal(const ObjectDataBase::SIGNAL_T &a, const ObjectDataBase::SIGNAL_T &b)
{
    return a.sigid == b.sigid && a.nodeid == b.nodeid && a.name == b.name
        && a.datatype == b.datatype && a.accesstype == b.accesstype
        && a.defaultvalue == b.defaultvalue && a.signalgroup == b.signalgroup && a.ref == b.ref
        && a.transmittype == b.transmittype && a.transmittrigger == b.transmittrigger
        && a.eventtimer == b.eventtimer && a.syncvalue == b.syncvalue
        && a.syncstartvalue == b.syncstartvalue && a.routing == b.routing;
}

bool sameObject(const ObjectDataBase::INDEX_DATA_T &a, const ObjectDataBase::INDEX_DATA_T &b)
{
    return a.name == b.name && a.datatype == b.datatype && a.objecttype == b.objecttype
        && a.description == b.description && a.category == b.category
        && a.device_class == b.device_class && a.fwsupported == b.fwsupported
        && a.metadata == b.metadata;
}

} // namespace

bool ObjectDataBase::saveDataBase(QString path)
{
    if (path.isEmpty())
        path = mProjectPath;
    if (path.endsWith(QLatin1String("qvxt")))
        return saveDatabaseAsText(path);
    return saveDatabaseAsSql(path);
}

bool ObjectDataBase::projectFileChangedByOther() const
{
    return mProjectFileChanged;
}

bool ObjectDataBase::writeWorkingCopy(const QString &workingPath, const QString &path,
                                      ProjectFileState &written)
{
    QFile working(workingPath);
    if (!working.open(QIODevice::ReadOnly)) {
        mLastError = tr("The project could not be saved to %1: %2").arg(path, working.errorString());
        return false;
    }
    const QByteArray content = working.readAll();
    if (working.error() != QFileDevice::NoError) {
        mLastError = tr("The project could not be saved to %1: %2").arg(path, working.errorString());
        return false;
    }
    working.close();

    // The previous file stays at the path until the new one replaces it
    // whole; it is kept as the backup beside it.
    ProjectFileWriter target(path);
    // Over the project file it opened or saved this object writes only
    // while no other program has changed that file.
    if (mProjectFileState.describes(path))
        target.expectTarget(mProjectFileState);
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

bool ObjectDataBase::saveDatabaseAsSql(QString path)
{
    delNode(254);
    delNode(255);
    cleanUpStrings();

    const QString workingPath = mDatabase.databaseName();
    if (path.isEmpty())
        path = mProjectPath;

    // A template database keeps no user-change marks.
    if (QFileInfo(path).completeSuffix().toLower() == QLatin1String("data"))
        resetChangedByUserFlag(0);

    setMiscSettingsValue(QStringLiteral("SaveToolType"), QCoreApplication::applicationName());
    setMiscSettingsValue(QStringLiteral("SaveToolVersion"), QCoreApplication::applicationVersion());
    setMiscSettingsValue(QStringLiteral("DatabaseVersion"), QStringLiteral("104"));

    mProjectFileChanged = false;
    if (path.isEmpty()) {
        mLastError = tr("The project could not be saved: no file name.");
        return false;
    }
    ProjectFileState written;
    if (!writeWorkingCopy(workingPath, path, written)) {
        qDebug() << "ERROR copy " << workingPath << "to " << path << mLastError;
        return false;
    }
    mProjectPath = path;
    // The next save compares the file with what this one wrote.
    mProjectFileState = written;
    return true;
}

bool ObjectDataBase::saveDatabaseAsText(QString path)
{
    setMiscSettingsValue(QStringLiteral("SaveToolType"), QCoreApplication::applicationName());
    setMiscSettingsValue(QStringLiteral("SaveToolVersion"), QCoreApplication::applicationVersion());
    setMiscSettingsValue(QStringLiteral("DatabaseVersion"), QStringLiteral("104"));
    ProjectFileState written;
    if (!writeText(path, written))
        return false;
    mProjectPath = path;
    mProjectFileState = written;
    return true;
}

QStringList ObjectDataBase::textFormLosses() const
{
    // A text form read back is a new project with the same lines; whatever
    // differs from one in the tables the text form leaves out is lost.
    ObjectDataBase reference;
    if (!reference.createNewDataBase())
        return QStringList();
    for (quint8 line : getNodes()) {
        if (line != 0 && line < 254)
            reference.addNode(line, NODE_DATA_T());
    }
    StatementLock lock(this);
    return DatabaseTextConverter::dataNotKept(mDatabase, reference.mDatabase);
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
    const bool saved = saveDatabaseAsSql(path);
    // The export is a copy: this object's project file stays the same.
    mProjectPath = projectPath;
    mProjectFileState = projectFileState;
    if (!saved)
        return false;

    clearStatementCache();
    mDatabase.close();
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
    if (QFileInfo(mProjectPath).size() != QFileInfo(mDatabase.databaseName()).size())
        return true;

    QScopedPointer<ObjectDataBase> saved(new ObjectDataBase);
    saved->openDataBase(mProjectPath, true);

    auto strings = [](const ObjectDataBase &db) {
        QStringList list;
        Query q(&db);
        if (q.run(QStringLiteral("SELECT string FROM Strings"), Q_FUNC_INFO)) {
            while (q->next())
                list.append(q->value(0).toString());
        }
        return list;
    };
    if (strings(*this) != strings(*saved))
        return true;

    const QList<quint8> lines = getNodes();
    if (lines != saved->getNodes())
        return true;

    for (quint8 line : lines) {
        NODE_DATA_T mine, theirs;
        getNodeData(line, mine);
        saved->getNodeData(line, theirs);
        if (!sameLine(mine, theirs))
            return true;
        for (quint32 sigid : getSignals(line)) {
            SIGNAL_T a, b;
            getSignalData(line, sigid, a);
            saved->getSignalData(line, sigid, b);
            if (!sameSignal(a, b))
                return true;
        }
    }

    for (quint8 line : lines) {
        const QList<quint16> indices = getIndices(line, 0x1000, 0xFFFF);
        if (indices != saved->getIndices(line, 0x1000, 0xFFFF))
            return true;
        for (quint16 index : indices) {
            INDEX_DATA_T a, b;
            getIndexData(line, index, a);
            saved->getIndexData(line, index, b);
            if (!sameObject(a, b))
                return true;
            const QList<quint8> subs = getSubIndices(line, index, 0);
            if (subs != saved->getSubIndices(line, index, 0))
                return true;
            for (quint8 sub : subs) {
                SUBINDEX_DATA_T x, y;
                getSubIndexData(line, index, sub, x);
                saved->getSubIndexData(line, index, sub, y);
                if (x != y) {
                    qDebug() << "differences at " << line << QString::number(index, 16) << sub
                             << x.defaultvalue << y.defaultvalue;
                    return true;
                }
            }
        }
    }
    return false;
}
