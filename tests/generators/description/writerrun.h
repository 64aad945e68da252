#ifndef WRITERRUN_H
#define WRITERRUN_H

// A description writer run through its start and job, as the generation
// run drives it.

#include "abstractgenerator.h"
#include "objectdatabase.h"

#include <QThread>
#include <QtTest>

namespace WriterRun {

// Writes the files of line 0 into folder under the project name; the test
// fails where the writer refuses the folder, does not start or reports an
// error (its text).
inline void generate(AbstractGenerator &writer, ObjectDataBase &db, const QString &folder, const QString &project)
{
    writer.setOutputDirectory(folder);
    writer.setDataBase(&db);
    writer.setProjectName(project);
    writer.setActiveLine(0);
    QVERIFY(writer.checkWritability());
    QCOMPARE(writer.startGeneration(), AbstractGenerator::Done);
    writer.wait();
    if (QThread *thread = writer.getWorkerThread())
        thread->wait();
    QVERIFY2(!writer.getWasError(), qPrintable(writer.getLastErrorString()));
}

} // namespace WriterRun

#endif // WRITERRUN_H
