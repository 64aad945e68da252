#include "rawcandbcimporter.h"

#include "cohelper.h"

#include <QDebug>

namespace {

constexpr quint32 kDbcExtendedMark = 0x80000000u;
constexpr quint32 kExtendedFlag = 0x20000000u;
constexpr quint8 kTransmit = 0x55;
constexpr quint8 kReceive = 0x77;

} // namespace

RawCanDBCImporter::RawCanDBCImporter() = default;

RawCanDBCImporter::~RawCanDBCImporter() = default;

QString RawCanDBCImporter::getLastError()
{
    return QString();
}

QString RawCanDBCImporter::proposeVarname(quint32 canId, const QString &name)
{
    return BaseDataImporter::proposeVarname(canId, name, CNames::Style::Letters);
}

bool RawCanDBCImporter::storedIdentifier(quint32 id, quint32 &stored)
{
    const bool marked = (id & kDbcExtendedMark) != 0;
    const quint32 plain = id & ~kDbcExtendedMark;
    if (plain > 0x1FFFFFFFu)
        return false;
    stored = (marked || plain >= 0x800) ? (plain | kExtendedFlag) : plain;
    return true;
}

void RawCanDBCImporter::addCANIdFromSignal(quint32 id)
{
    const QString name = mReader->getName(id);
    quint32 stored = 0;
    if (!storedIdentifier(id, stored)) {
        mNotes.add(DbcImportNotes::InvalidIdentifiers, name);
        return;
    }

    ObjectDataBase::CANIDWithElements message;
    message.id = stored;
    message.data.name = name;
    message.data.cycletime_ms = quint16(qMin<quint32>(mReader->getCycleTime(id), 0xFFFF));
    message.data.direction = directionFilter;

    // Bit positions and element numbers in 32 bits and more, so that long
    // frames get their paddings right; the stored pos keeps its 8 bits.
    quint64 position = 0;
    quint32 number = 0;
    const QList<BASEDBCImporter::SIGNAL_LINE_T> signalLines = mReader->getSignals(id);
    for (const BASEDBCImporter::SIGNAL_LINE_T &signal : signalLines) {
        ObjectDataBase::DataElement element;
        element.pos = quint8(signal.startBit);
        element.direction = directionFilter;
        // The stored position has 8 bits: a start in a long CAN FD frame
        // does not fit and is named.
        if (signal.startBit > 0xFF)
            mNotes.add(DbcImportNotes::PositionsCut, tr("%1.%2 (bit %3)").arg(name, signal.name).arg(signal.startBit));
        if (signal.startBit > position) {
            const quint16 gap = quint16(qMin<quint64>(signal.startBit - position, 0xFFFF));
            ObjectDataBase::DataElement padding = element;
            padding.name = QStringLiteral("padding");
            padding.datatype = getDataTypeFromBitLength(gap, false);
            padding.number = number++;
            padding.implementation = 0;
            padding.varname = QStringLiteral("dummy%1").arg(gap);
            padding.bitsize = gap;
            message.elements.append(padding);
            position = signal.startBit;
        } else if (signal.startBit < position) {
            mNotes.add(DbcImportNotes::Overlaps, name);
        }
        element.name = signal.name;
        element.datatype = quint16(signal.dataType);
        if (signal.isSigned && signal.bitLength > 0 && !COHelper::isSignedType(element.datatype))
            mNotes.add(DbcImportNotes::UnsignedSignals,
                       tr("%1.%2 (%3 bits)").arg(name, signal.name).arg(signal.bitLength));
        element.number = number++;
        element.varname = proposeVarname(stored, signal.name);
        element.bitsize = signal.bitLength;
        message.elements.append(element);
        position = qMax<quint64>(position, quint64(signal.startBit) + signal.bitLength);
    }
    message.data.mappingcount = quint16(qMin<quint32>(number, 0xFFFF));
    mMessages.append(message);
}

void RawCanDBCImporter::doImport()
{
    beginRun();
    qDebug() << Q_FUNC_INFO << "Importing " << mImportFile;

    // The reader runs here, on this importer's thread.
    mReader.reset(new BASEDBCImporter);
    mReader->setImportFileName(mImportFile);
    mMessages.clear();
    QString error;
    if (!mDatabase) {
        reportError(tr("No project database is set for the import of \"%1\".").arg(mImportFile));
    } else if (directionFilter != kTransmit && directionFilter != kReceive) {
        reportError(tr("The direction 0x%1 is neither transmit (0x55) nor receive (0x77): nothing was "
                       "imported from \"%2\".")
                        .arg(directionFilter, 2, 16, QLatin1Char('0'))
                        .arg(mImportFile));
    } else if (!mReader->readFile(error)) {
        reportError(error);
    } else {
        mNotes = mReader->notes();
        const QList<quint32> ids = mReader->getCanIDs();
        for (quint32 id : ids)
            addCANIdFromSignal(id);
        const bool stored = mDatabase->replaceCANIDsWithElements(StagingLine, mMessages);
        const QString failure =
            stored ? QString() : tr("Not every CAN identifier of \"%1\" could be stored in the project.").arg(mImportFile);
        const QString problems = mNotes.report(mImportFile, failure);
        if (!problems.isEmpty())
            reportError(problems);
    }

    qDebug() << Q_FUNC_INFO << "Import completeted";
    endRun();
}
