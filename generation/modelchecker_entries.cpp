#include "modelchecker.h"

#include "objectdatabase.h"

// Entry operations of the model check. Each one first takes the database
// (and, for a line check, the line and a fresh error count) so that nothing
// of an earlier call carries over. An area whose rules are not in place
// reads nothing more and finds nothing; each area's rules come in a file of
// their own, which then holds its entry operation instead of this one.

quint32 ModelChecker::startGlobalCheck(ObjectDataBase *database)
{
    db = database;
    return 0;
}

quint32 ModelChecker::startCANopenCheck(quint8 checkedLine, ObjectDataBase *database, bool &corrected)
{
    Q_UNUSED(corrected)
    line = checkedLine;
    db = database;
    errorCount = 0;
    return errorCount;
}

quint32 ModelChecker::startJ1939Check(quint8 lineCount, quint8 checkedLine, ObjectDataBase *database,
                                      QList<unsigned int> stackPGNs)
{
    Q_UNUSED(lineCount)
    Q_UNUSED(stackPGNs)
    line = checkedLine;
    db = database;
    errorCount = 0;
    return errorCount;
}

quint32 ModelChecker::startCANopenFeatureCheck(quint8 checkedLine, ObjectDataBase *database)
{
    line = checkedLine;
    db = database;
    errorCount = 0;
    return errorCount;
}
