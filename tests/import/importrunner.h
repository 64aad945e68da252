#ifndef IMPORTRUNNER_H
#define IMPORTRUNNER_H

// Runs one importer the way the synchronous callers do (start, wait) and
// keeps what it signalled.

#include "basedataimporter.h"

#include <QFile>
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

// Writes content to path and imports that file into line 0 of db.
inline ImportRun importContent(BaseDataImporter &importer, ObjectDataBase *db, const QString &path,
                               const QByteArray &content)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    out.close();
    importer.setDatabase(db);
    importer.setActiveLine(0);
    importer.setImportFileName(path);
    return runImport(importer);
}

#endif // IMPORTRUNNER_H
