// Times the import of a large generated EDS: 2,000 record objects with ten
// sub-objects each (plus sub-index 0), into line 0 of a new project, on the
// importer's worker thread as the console program runs it; then the
// desktop program's start-up reference import of the compiled-in CiA 302
// profile into the staging line of a second database.

#include "codbimporter.h"
#include "edsimporter.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int objects = 2000;
    const int subsPerObject = 10;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("large.eds"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    {
        QTextStream out(&file);
        out << "[FileInfo]\nFileVersion=1\n[DeviceInfo]\nVendorName=Bench\nNrOfRXPDO=4\nNrOfTXPDO=4\n";
        out << "[ManufacturerObjects]\nSupportedObjects=" << objects << "\n";
        for (int i = 0; i < objects; ++i)
            out << (i + 1) << "=0x" << QString::number(0x2000 + i, 16).toUpper() << "\n";
        for (int i = 0; i < objects; ++i) {
            const QString index = QString::number(0x2000 + i, 16).toUpper();
            out << "\n[" << index << "]\nParameterName=Object " << i << "\nObjectType=0x9\nSubNumber="
                << subsPerObject + 1 << "\n";
            out << ";;Object " << i << " of the benchmark\n";
            out << "\n[" << index << "sub0]\nParameterName=Highest sub-index supported\nDataType=0x0005\n"
                << "AccessType=ro\nDefaultValue=" << subsPerObject << "\n";
            for (int s = 1; s <= subsPerObject; ++s) {
                out << "\n[" << index << "sub" << QString::number(s, 16) << "]\nParameterName=Value " << s
                    << "\nDataType=0x0007\nAccessType=rw\nPDOMapping=1\nDefaultValue=$NODEID+" << s
                    << "\nLowLimit=0\nHighLimit=1000\n";
            }
        }
    }
    file.close();

    ObjectDataBase db;
    if (!db.createNewDataBase())
        return 1;

    EDSImporter importer;
    importer.setDatabase(&db);
    importer.setActiveLine(0);
    importer.setIndexRange(0x1000, 0xBFFF);
    importer.setImportFileName(path);
    QString error;
    QObject::connect(&importer, QOverload<QString>::of(&BaseDataImporter::importError), &importer,
                     [&error](const QString &text) { error = text; }, Qt::DirectConnection);

    QElapsedTimer timer;
    timer.start();
    importer.startImport();
    importer.wait();
    const qint64 ms = timer.elapsed();
    if (!error.isEmpty()) {
        std::printf("import failed: %s\n", qPrintable(error));
        return 1;
    }

    int subs = 0;
    const QList<quint16> indices = db.getIndices(0, 0x2000, 0x2000 + objects - 1);
    for (quint16 index : indices)
        subs += db.getSubIndices(0, index, 0).size();
    std::printf("EDS import: %d objects x %d sub-objects (%lld bytes): %lld ms; %d objects and %d sub-objects "
                "stored\n",
                objects, subsPerObject, static_cast<long long>(QFileInfo(path).size()), static_cast<long long>(ms),
                int(indices.size()), subs);

    // The reference import as at start-up: staging line made anew, profile
    // without copies over 0x1000 to 0x1FFF. Several runs, the mean printed.
    ObjectDataBase reference;
    if (!reference.createNewDataBase())
        return 1;
    const quint8 staging = 255;
    const int runs = 5;
    qint64 total = 0;
    int referenceObjects = 0;
    int referenceSubs = 0;
    for (int run = 0; run < runs; ++run) {
        reference.delNode(staging);
        if (!reference.addNode(staging, ObjectDataBase::NODE_DATA_T()))
            return 1;
        CODBImporter profile;
        profile.setDatabase(&reference);
        profile.setActiveLine(staging);
        profile.setIndexRange(0x1000, 0x1FFF);
        if (!profile.setImportFileName(QStringLiteral(":/codb/v302.codb")))
            return 1;
        QElapsedTimer profileTimer;
        profileTimer.start();
        profile.startImport();
        profile.wait();
        total += profileTimer.elapsed();
        referenceObjects = 0;
        referenceSubs = 0;
        for (quint16 index : reference.getIndices(staging, 0x1000, 0x1FFF)) {
            ++referenceObjects;
            referenceSubs += reference.getSubIndices(staging, index, 0).size();
        }
    }
    std::printf("CiA 302 reference import (:/codb/v302.codb into line 255): %.1f ms (mean of %d); %d objects and "
                "%d sub-objects stored\n",
                double(total) / runs, runs, referenceObjects, referenceSubs);
    return 0;
}
