#ifndef IMPORTRUNNER_H
#define IMPORTRUNNER_H

// Runs one importer the way the synchronous callers do (start, wait) and
// keeps what it signalled.

#include "basedataimporter.h"

#include <QStringList>
#include <QtTest>

struct ImportRun
{
    int progressCount = 0;
    QList<int> progressValues;
    QStringList errors;
    bool started = false;
};

inline ImportRun runImport(BaseDataImporter &importer)
{
    ImportRun run;
    QObject::connect(&importer, &BaseDataImporter::progress, &importer,
                     [&run](quint8 value) { ++run.progressCount; run.progressValues << value; },
                     Qt::DirectConnection);
    QObject::connect(&importer, QOverload<QString>::of(&BaseDataImporter::importError), &importer,
                     [&run](const QString &text) { run.errors << text; }, Qt::DirectConnection);
    run.started = importer.startImport();
    importer.wait();
    return run;
}

#endif // IMPORTRUNNER_H
