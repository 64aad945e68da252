// Times the import of two large generated EDS files into line 0 of a new
// project, on the importer's worker thread as the console program runs it,
// and prints time and peak resident memory of each:
//   - 2,000 record objects with ten sub-objects each plus sub-index 0
//     (about 2.9 MB);
//   - 7,137 record objects with sixty sub-objects each plus sub-index 0
//     (about 50 MB, 435,357 sub-objects).
// The parser alone (no database) is timed on the same files too.
// Then the desktop program's start-up reference import of the compiled-in
// CiA 302 profile into the staging line of a second database.
// The 2.9 MB file is imported five times, the 50 MB file three times, each
// into a new project.
//   bench_import           both files
//   bench_import --small   the 2.9 MB file only
//   bench_import --once    the 50 MB file imported once

#include "codbimporter.h"
#include "edsimporter.h"
#include "edsparser.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Peak resident memory of the process in MB (VmHWM), and its reset so that
// each file is measured on its own.
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

bool writeEds(const QString &path, int objects, int subsPerObject)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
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
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError;
}

// Parser alone: records counted, not stored.
class Counter : public QObject
{
public:
    int objects = 0;
    int subs = 0;
};

bool benchFile(const QTemporaryDir &dir, const char *label, int objects, int subsPerObject, int runs)
{
    const QString path = dir.filePath(QStringLiteral("%1.eds").arg(QLatin1String(label)));
    if (!writeEds(path, objects, subsPerObject)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return false;
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);

    resetPeakResident();
    QElapsedTimer timer;
    Counter counter;
    {
        EdsParser parser;
        QObject::connect(&parser, &EdsParser::newIndex, &counter, [&counter](const CANopen::CANopenIndex &) {
            ++counter.objects;
        });
        QObject::connect(&parser, &EdsParser::newSubIndex, &counter, [&counter](const CANopenSubindex &) {
            ++counter.subs;
        });
        timer.start();
        if (!parser.LoadEds(path)) {
            std::printf("parse failed: %s\n", qPrintable(parser.getLastError()));
            return false;
        }
    }
    const qint64 parseMs = timer.elapsed();
    const double parsePeak = peakResidentMb();

    // Each run into a new project; the machine may be busy, so the best
    // and the median of the runs are printed.
    QList<qint64> times;
    double peak = 0;
    ObjectDataBase *db = nullptr;
    for (int run = 0; run < runs; ++run) {
        delete db;
        resetPeakResident();
        db = new ObjectDataBase;
        if (!db->createNewDataBase())
            return false;
        EDSImporter importer;
        importer.setDatabase(db);
        importer.setActiveLine(0);
        importer.setIndexRange(0x1000, 0xBFFF);
        importer.setImportFileName(path);
        QString error;
        QObject::connect(&importer, QOverload<QString>::of(&BaseDataImporter::importError), &importer,
                         [&error](const QString &text) { error = text; }, Qt::DirectConnection);

        timer.start();
        importer.startImport();
        importer.wait();
        times << timer.elapsed();
        peak = qMax(peak, peakResidentMb());
        if (!error.isEmpty()) {
            std::printf("import failed: %s\n", qPrintable(error));
            return false;
        }
    }
    std::sort(times.begin(), times.end());

    int subs = 0;
    const QList<quint16> indices = db->getIndices(0, 0x2000, quint16(0x2000 + objects - 1));
    for (quint16 index : indices)
        subs += db->getSubIndices(0, index, 0).size();
    delete db;
    std::printf("EDS import %s: %d objects x %d sub-objects (%.1f MB): %lld ms (best of %d runs, median %lld ms), "
                "peak resident %.0f MB; %d objects and %d sub-objects stored\n",
                label, objects, subsPerObject, fileMb, static_cast<long long>(times.first()), runs,
                static_cast<long long>(times.at(times.size() / 2)), peak, int(indices.size()), subs);
    std::printf("  parser alone: %lld ms, peak resident %.0f MB, %d objects and %d sub-objects reported\n",
                static_cast<long long>(parseMs), parsePeak, counter.objects, counter.subs);
    std::fflush(stdout);
    return true;
}

// The reference import as at start-up: staging line made anew, profile
// without copies over 0x1000 to 0x1FFF. Several runs, the mean printed.
bool benchReferenceProfile()
{
    ObjectDataBase reference;
    if (!reference.createNewDataBase())
        return false;
    const quint8 staging = 255;
    const int runs = 5;
    qint64 total = 0;
    int referenceObjects = 0;
    int referenceSubs = 0;
    for (int run = 0; run < runs; ++run) {
        reference.delNode(staging);
        if (!reference.addNode(staging, ObjectDataBase::NODE_DATA_T()))
            return false;
        CODBImporter profile;
        profile.setDatabase(&reference);
        profile.setActiveLine(staging);
        profile.setIndexRange(0x1000, 0x1FFF);
        if (!profile.setImportFileName(QStringLiteral(":/codb/v302.codb")))
            return false;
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
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool smallOnly = app.arguments().contains(QStringLiteral("--small"));
    const int runs50 = app.arguments().contains(QStringLiteral("--once")) ? 1 : 3;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    if (!benchFile(dir, "2.9 MB", 2000, 10, 5))
        return 1;
    if (!smallOnly && !benchFile(dir, "50 MB", 7137, 60, runs50))
        return 1;
    if (!benchReferenceProfile())
        return 1;
    return 0;
}
