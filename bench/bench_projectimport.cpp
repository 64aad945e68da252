// Times the import of raw CAN messages and of J1939 parameter groups from
// another project file into the staging line, as the two import dialogs
// read them, on the importers' worker threads. Sizes: 1,000, 4,000 and
// 20,000 messages (four data elements each) and as many parameter groups
// (four SPNs each). Prints each import's time.

#include "objectdatabase.h"
#include "qvxpimporter.h"
#include "rawcanprojectimporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr quint8 Staging = 255;
constexpr quint8 Tx = 0x55;

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// A project whose line 0 has count raw CAN messages or count parameter
// groups, transmitted.
bool writeSource(const QString &path, int count, bool rawCan)
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return false;
    QList<ObjectDataBase::CANIDWithElements> messages;
    QList<ObjectDataBase::PGNWithSPNs> groups;
    for (int i = 0; i < count; ++i) {
        ObjectDataBase::CANIDWithElements message;
        message.id = 0x100 + quint32(i);
        message.data.name = QStringLiteral("Message %1").arg(i);
        message.data.direction = Tx;
        message.data.cycletime_ms = 100;
        message.data.mappingcount = 4;
        ObjectDataBase::PGNWithSPNs group;
        group.number = 0x10000 + quint32(i);
        group.data.name = QStringLiteral("Group %1").arg(i);
        group.data.direction = Tx;
        group.data.mappingcount = 4;
        for (quint32 n = 0; n < 4; ++n) {
            ObjectDataBase::DataElement element;
            element.number = n;
            element.name = QStringLiteral("Element %1").arg(n);
            element.datatype = 5;
            element.pos = quint8(n * 16);
            element.bitsize = 16;
            message.elements.append(element);
            ObjectDataBase::SPN spn;
            spn.spnnumber = quint32(i) * 4 + n + 1;
            spn.name = QStringLiteral("Signal %1").arg(n);
            spn.datatype = 5;
            spn.pos = quint8(n * 16);
            spn.bitsize = 16;
            group.spns.append(spn);
        }
        messages.append(message);
        groups.append(group);
    }
    return (rawCan ? db.replaceCANIDsWithElements(0, messages) : db.addPGNsWithSPNs(0, groups))
        && db.saveDataBase(path);
}

// Milliseconds of one import into a new staging line; the stored count
// through found.
double timeImport(BaseDataImporter &importer, ObjectDataBase &target, const QString &path)
{
    importer.setDatabase(&target);
    importer.setActiveLine(Staging);
    importer.setImportFileName(path);
    QElapsedTimer timer;
    timer.start();
    if (importer.startImport())
        importer.wait();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("CAN Corvane"));
    qInstallMessageHandler(quiet);
    QTemporaryDir dir;
    for (const int count : {1000, 4000, 20000}) {
        const QString path = dir.filePath(QStringLiteral("messages%1.qvxp").arg(count));
        const QString groupsPath = dir.filePath(QStringLiteral("groups%1.qvxp").arg(count));
        if (!writeSource(path, count, true) || !writeSource(groupsPath, count, false)) {
            std::fprintf(stderr, "cannot write the source projects of %d messages\n", count);
            return 1;
        }
        {
            ObjectDataBase target;
            target.createNewDataBase();
            target.addNode(Staging, ObjectDataBase::NODE_DATA_T());
            RawCanProjectImporter importer;
            importer.sourceLine = 0;
            importer.directionFilter = Tx;
            const double ms = timeImport(importer, target, path);
            std::printf("raw CAN project import, %6d messages: %8.0f ms (%d stored)\n", count, ms,
                        int(target.getCANIDs(Staging, Tx).size()));
        }
        {
            ObjectDataBase target;
            target.createNewDataBase();
            target.addNode(Staging, ObjectDataBase::NODE_DATA_T());
            QVXPImporter importer;
            importer.sourceLine = 0;
            importer.directionFilter = Tx;
            // Parameter groups only: no object index lies in the range.
            importer.setIndexRange(0x10000, 0x3FFFF);
            const double ms = timeImport(importer, target, groupsPath);
            std::printf("parameter group project import, %6d groups: %8.0f ms (%d stored)\n", count, ms,
                        int(target.getPGNs(Staging, Tx, false).size()));
        }
        std::fflush(stdout);
    }
    return 0;
}
