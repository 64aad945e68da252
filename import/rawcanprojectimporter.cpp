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
            // The source line is read in two statements and written in one
            // transaction: no message is looked up on its own. Every element
            // keeps its own implementation kind; a staged message of the same
            // identifier and direction is replaced with its elements.
            const QList<ObjectDataBase::CANIDWithElements> messages =
                source.getCANIDsWithElements(sourceLine, directionFilter);
            if (!target->replaceCANIDsWithElements(TargetLine, messages))
                mLastError = tr("The CAN-IDs of %1 could not all be stored.").arg(mImportFile);
        }
    }
    if (!mLastError.isEmpty())
        reportError(mLastError);
    endRun();
}
