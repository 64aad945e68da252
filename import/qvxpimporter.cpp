#include "qvxpimporter.h"

#include "objectdatabase.h"

QVXPImporter::QVXPImporter() : BaseDataImporter()
{
}

QString QVXPImporter::getLastError()
{
    return QString();
}

void QVXPImporter::doImport()
{
    // No running flag and no change of the target's write protection: the
    // copies write through the target like any other caller.
    if (!mDatabase) {
        reportError(tr("No project database is set for the import of \"%1\".").arg(mImportFile));
        endRun();
        return;
    }
    ObjectDataBase *target = mDatabase.data();
    {
        // Lives on this thread only; removes its working copy when it goes.
        ObjectDataBase source;
        if (mImportFile.isEmpty() || !source.openDataBase(mImportFile, true)) {
            reportError(tr("%1 is not a project file.").arg(mImportFile));
        } else if (!source.getNodes().contains(sourceLine)) {
            reportError(tr("%1 has no line %2.").arg(mImportFile).arg(sourceLine));
        } else {
            // Object indices are 16 bits: a wider range (a PGN range) ends
            // at the last object index.
            const quint16 first = quint16(qMin<quint32>(mIndexRangeStart, 0xFFFF));
            const quint16 last = quint16(qMin<quint32>(mIndexRangeEnd, 0xFFFF));
            if (mIndexRangeStart <= 0xFFFF) {
                source.cacheAllSubs(sourceLine, 0);
                for (const quint16 index : source.getIndices(sourceLine, first, last))
                    target->copyIndexFromDatabase(&source, sourceLine, index, TargetLine, index, true);
            }
            if (directionFilter == 0x55 || directionFilter == 0x77) {
                // The source's groups are read in two statements and written
                // in one transaction; a staged group of the same number and
                // direction is replaced with all its SPNs.
                const QList<ObjectDataBase::PGNWithSPNs> groups =
                    source.getPGNsWithSPNs(sourceLine, directionFilter, mIndexRangeStart, mIndexRangeEnd);
                // The deletes run before any group is written, so each
                // looks only through what was staged before.
                for (const ObjectDataBase::PGNWithSPNs &group : groups)
                    target->delPGN(TargetLine, group.number, directionFilter);
                if (!target->addPGNsWithSPNs(TargetLine, groups))
                    reportError(tr("The parameter groups of %1 could not all be stored.").arg(mImportFile));
            }
        }
    }
    endRun();
}
