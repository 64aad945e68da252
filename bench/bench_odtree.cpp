// Builds a line of 1,000 manufacturer objects with 10 sub-indices each and
// prints how long the object dictionary page takes to rebuild its tree for
// it (the line switch), the mean of a few runs.

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "objectdatabase.h"
#include "objectdictionaryform.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    constexpr int kObjects = 1000;
    constexpr int kSubs = 10;
    constexpr int kRuns = 5;

    ObjectDataBase db;
    if (!db.createNewDataBase())
        return 1;
    for (int i = 0; i < kObjects; ++i) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object %1").arg(i);
        object.objecttype = 9;
        db.addIndex(0, quint16(0x2000 + i), object);
        for (int s = 0; s < kSubs; ++s) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            sub.name = QStringLiteral("Entry %1").arg(s);
            db.addSubIndex(0, quint16(0x2000 + i), quint8(s), sub);
        }
    }

    ObjectDictionaryForm page;
    page.setProjectDatabase(&db);
    QElapsedTimer timer;
    qint64 total = 0;
    for (int run = 0; run < kRuns; ++run) {
        timer.start();
        page.lineHandle(0);
        total += timer.elapsed();
    }
    out << "full tree rebuild, " << kObjects << " objects x " << kSubs << " sub-indices: "
        << total / kRuns << " ms (mean of " << kRuns << ")\n";
    return 0;
}
