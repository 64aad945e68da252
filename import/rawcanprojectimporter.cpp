#include "rawcanprojectimporter.h"

#include "objectdatabase.h"

RawCanProjectImporter::RawCanProjectImporter() : BaseDataImporter()
{
}

QString RawCanProjectImporter::getLastError()
{
    return mLastError;
}

void RawCanProjectImporter::doImport()
{
    // The running flag guards against a second start; the target's write
    // protection stays as the caller left it.
    mRunning = true;
    mLastError.clear();
    if (!mDatabase) {
        mLastError = tr("No project database is set for the import of \"%1\".").arg(mImportFile);
    } else {
        ObjectDataBase *target = mDatabase.data();
        // Lives on this thread only; removes its working copy when it goes.
        ObjectDataBase source;
        if (mImportFile.isEmpty() || !source.openDataBase(mImportFile, true)) {
            mLastError = tr("%1 is not a project file.").arg(mImportFile);
        } else if (!source.getNodes().contains(sourceLine)) {
            mLastError = tr("%1 has no line %2.").arg(mImportFile).arg(sourceLine);
        } else if (directionFilter == 0x55 || directionFilter == 0x77) {
            QStringList refused;
            for (const quint32 id : source.getCANIDs(sourceLine, directionFilter)) {
                // 255 keeps every element's own implementation kind.
                if (!target->copyCANIDFromDatabase(&source, sourceLine, TargetLine, id, directionFilter,
                                                   directionFilter, 255))
                    refused << QStringLiteral("0x%1").arg(id, 0, 16);
            }
            if (!refused.isEmpty())
                mLastError = tr("These CAN-IDs of %1 could not be stored: %2")
                                 .arg(mImportFile, refused.join(QLatin1String(", ")));
        }
    }
    if (!mLastError.isEmpty())
        reportError(mLastError);
    endRun();
}
