/*
 * Runs an import on a worker thread and holds the helpers that importers share. startImport moves
 * the importer to mThread and queues doImport there; an implementation puts its work between
 * beginRun and endRun, which keep the running flag, end the thread's event loop and emit the final
 * progress. Names are proposed against the device's own, which are read once per run when first
 * needed.
 */
#include "basedataimporter.h"

#include "datatypetable.h"

#include "edsparser.h"
#include "objectdatabase.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

BaseDataImporter::BaseDataImporter() : QObject(nullptr)
{
}

BaseDataImporter::~BaseDataImporter()
{
    // The thread is not a child of the importer (the importer lives in it),
    // so it is ended and released here.
    if (mThread) {
        // quit ends the event loop only after the current call returns, so the destructor blocks
        // until a running doImport is done.
        mThread->quit();
        mThread->wait();
        delete mThread.data();
    }
}

bool BaseDataImporter::setDatabase(ObjectDataBase *database)
{
    // A null pointer is refused and the database set before stays.
    if (!database)
        return false;
    mDatabase = database;
    return true;
}

bool BaseDataImporter::setActiveLine(quint8 line)
{
    mActiveLine = line;
    return true;
}

bool BaseDataImporter::setImportFileName(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile() || !info.isReadable()) {
        // Clearing the path keeps a later run from reading the file of an earlier call.
        mImportFile.clear();
        return false;
    }
    mImportFile = path;
    return true;
}

bool BaseDataImporter::setIndexRange(quint32 start, quint32 end)
{
    mIndexRangeStart = start;
    mIndexRangeEnd = end;
    return true;
}

bool BaseDataImporter::startImport()
{
    if (mRunning)
        return false;
    if (!mThread)
        mThread = new QThread;
    // Moving works only for an object without a parent, hence the nullptr in the constructor. The
    // queued call is then delivered by the event loop of mThread, and being called by name,
    // doImport has to stay a slot.
    moveToThread(mThread);
    mThread->start(QThread::InheritPriority);
    QMetaObject::invokeMethod(this, "doImport", Qt::QueuedConnection);
    return true;
}

bool BaseDataImporter::abortImport()
{
    if (mRunning)
        mAbortRequested = true;
    return mRunning;
}

bool BaseDataImporter::isFinished() const
{
    // Asks the thread and not mRunning, which is still false between startImport and the start of
    // the queued doImport.
    return !mThread || mThread->isFinished();
}

bool BaseDataImporter::wait()
{
    if (!mThread)
        return true;
    // Returns only because endRun quits the event loop; a doImport that leaves without endRun
    // would block the caller here.
    return mThread->wait();
}

void BaseDataImporter::beginRun()
{
    mRunning = true;
    // Each run takes the names the device holds then, on its own line.
    mProposedNames = ImportedObject::VariableNames();
    mLineNamesTaken = false;
    if (mDatabase)
        mDatabase->setLockWriteAccess(false);
}

void BaseDataImporter::endRun()
{
    mRunning = false;
    // Only the importer's own thread is ended: a doImport called directly on another thread must
    // not stop that one's event loop. The signal below still goes out, since the loop ends after
    // control returns to it.
    if (QThread *thread = QThread::currentThread(); thread == mThread.data())
        thread->quit();
    emit progress(100);
}

void BaseDataImporter::reportError(const QString &text)
{
    emit importError(text);
}

bool BaseDataImporter::checkDatabase()
{
    if (mDatabase)
        return true;
    reportError(tr("No project database is set for the import of \"%1\".").arg(mImportFile));
    return false;
}

bool BaseDataImporter::readImportLines(QStringList &lines)
{
    lines.clear();
    if (!checkDatabase())
        return false;
    QString text;
    QString error;
    if (!EdsParser::readTextFile(mImportFile, text, error)) {
        reportError(error);
        return false;
    }
    // The pair goes first; otherwise each CR LF would become two line ends and add an empty line.
    // A text that ends with a line end gives an empty last entry.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines = text.split(QLatin1Char('\n'));
    return true;
}

void BaseDataImporter::noteTruncatedGroup(quint32 pgn)
{
    if (!mTruncatedGroups.contains(pgn))
        mTruncatedGroups.append(pgn);
}

void BaseDataImporter::reportTruncatedGroups()
{
    if (mTruncatedGroups.isEmpty())
        return;
    QStringList numbers;
    for (const quint32 pgn : qAsConst(mTruncatedGroups))
        numbers << QString::number(pgn);
    // Emptied once the numbers are copied, so the next report does not name these groups again.
    mTruncatedGroups.clear();
    reportError(tr("These parameter groups have more than %1 SPNs and keep only their first %1: %2")
                    .arg(MaxSpnsPerGroup)
                    .arg(numbers.join(QLatin1String(", "))));
}

CAN::CANopenDataType BaseDataImporter::getDataTypeFromBitLength(quint16 bitLength, bool isSigned)
{
    using namespace CAN;
    // Both limits come before the sign, as they hold for signed and unsigned signals alike.
    if (bitLength > 64)
        return OCTET_STRING;
    if (bitLength == 0)
        return VIS_STRING_ASTERIKS;
    // A signed signal keeps its sign whatever its width: it is held in the
    // smallest of the C integer types that the stack keeps signed values in,
    // and its own width stays its bit size.
    if (isSigned) {
        if (bitLength <= 8)
            return INTEGER8;
        if (bitLength <= 16)
            return INTEGER16;
        if (bitLength <= 32)
            return INTEGER32;
        return INTEGER64;
    }
    // An unsigned one takes the data type table's type of exactly its width.
    return CANopenDataType(DataTypeTable::ofWidth(bitLength, false));
}

QList<ImportedObject::VariableNames::Fallback> BaseDataImporter::nameFallbacks() const
{
    return mProposedNames.fallbacks();
}

// Without a database the flag stays false, so names are unique only among the proposals and the
// device is read once a database is set.
ImportedObject::VariableNames &BaseDataImporter::lineNames()
{
    if (!mLineNamesTaken && mDatabase) {
        mProposedNames.takeDevice(*mDatabase, mActiveLine);
        mLineNamesTaken = true;
    }
    return mProposedNames;
}

QString BaseDataImporter::proposeVarname(quint32 number, const QString &name, CNames::Style style)
{
    // Every proposal is a signal of its own: no two get one name.
    return lineNames().propose(name, style, number, QStringLiteral("i%1").arg(++mProposals));
}

// Strips the sign, then the prefix, and checks the digits left against the base. "-0x1F" leaves
// "1F" in base 16 and gives -31; "010" gives 8; "08" fails, as 8 is no octal digit.
qint64 BaseDataImporter::parseCNumber(const QString &text, bool *ok)
{
    // Cleared first, so each early return below reports failure.
    if (ok)
        *ok = false;
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        // A lone "0" has size 1 and stays decimal, while "0x" leaves nothing and fails below.
        digits.remove(0, 2);
    } else if (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) {
        base = 8;
        digits.remove(0, 1);
    }
    if (digits.isEmpty())
        return 0;
    // Only plain digits: toLongLong alone would also take blanks and signs
    // inside the text.
    for (const QChar c : qAsConst(digits)) {
        const ushort u = c.toLower().unicode();
        // Letters count from 10, and other characters become 99, which exceeds each base and so is
        // rejected.
        const int value = (u >= '0' && u <= '9') ? u - '0' : (u >= 'a' && u <= 'z') ? u - 'a' + 10 : 99;
        if (value >= base)
            return 0;
    }
    bool converted = false;
    const qint64 value = digits.toLongLong(&converted, base);
    if (!converted)
        return 0;
    if (ok)
        *ok = true;
    return negative ? -value : value;
}
