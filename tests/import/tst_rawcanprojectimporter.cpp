// Import of the raw CAN messages of one line of another project file into
// the staging line: the direction filter, the source line, the data
// elements with their kinds, replacement of staged messages, and the
// failures.

#include "dbctesthelper.h"
#include "hostileproject.h"
#include "importrunner.h"
#include "objectdatabase.h"
#include "rawcanprojectimporter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

constexpr quint8 Staging = 255;
constexpr quint8 Tx = 0x55;
constexpr quint8 Rx = 0x77;

// Stores a message with one element per entry of kinds, keeping the mapping count equal to the
// number of elements. A failed QVERIFY marks the test as failed but returns from this function
// alone; the caller goes on.
void addMessage(ObjectDataBase &db, quint8 line, quint32 id, quint8 direction, const QString &name,
                const QList<quint8> &kinds)
{
    ObjectDataBase::CANID message;
    message.name = name;
    message.direction = direction;
    message.cycletime_ms = 100;
    message.mappingcount = quint16(kinds.size());
    QVERIFY(db.addCANID(line, id, message));
    for (int i = 0; i < kinds.size(); ++i) {
        ObjectDataBase::DataElement element;
        element.name = QStringLiteral("%1 element %2").arg(name).arg(i);
        element.direction = direction;
        element.number = quint32(i);
        // The elements lie side by side at 8 bits apiece, so there are no gaps. The position fits
        // a quint8 up to i = 31, which gives 248.
        element.pos = quint8(8 * i);
        element.bitsize = 8;
        element.datatype = 5;
        // The tests use 0 and 2, the values the DBC import stores for paddings and for signals.
        // Both have to come through the import unchanged.
        element.implementation = kinds.at(i);
        element.varname = QStringLiteral("e%1").arg(i);
        QVERIFY(db.addDataElement(line, id, direction, quint32(i), element));
    }
}

} // namespace

class tst_RawCanProjectImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void directionAndLine_data();
    void directionAndLine();
    void replacesStagedMessages();
    void failures_data();
    void failures();
    void hostileSources_data();
    void hostileSources();

private:
    // The importer borrows the target and is gone when this returns, before cleanup() deletes the
    // target.
    ImportRun import(const QString &path, quint8 line, quint8 filter)
    {
        RawCanProjectImporter importer;
        importer.setDatabase(target);
        importer.setActiveLine(3); // not read: the staging line is the target
        importer.sourceLine = line;
        importer.directionFilter = filter;
        importer.setImportFileName(path);
        return runImport(importer);
    }

    QTemporaryDir dir;
    QString project;
    // Owned by the test: created in init() and deleted in cleanup() around each row.
    ObjectDataBase *target = nullptr;
};

// Line 0 and line 1; line 1 has 0x100 in both directions, a receive 0x18ff0001
// (extended) and a transmit 0x200.
void tst_RawCanProjectImporter::initTestCase()
{
    project = dir.filePath(QStringLiteral("raw.qvxp"));
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    QVERIFY(source.addNode(1, ObjectDataBase::NODE_DATA_T()));
    addMessage(source, 0, 0x300, Rx, QStringLiteral("Line zero"), {0});
    addMessage(source, 1, 0x100, Tx, QStringLiteral("Both out"), {0});
    addMessage(source, 1, 0x100, Rx, QStringLiteral("Both in"), {0, 2});
    // 0x38ff0001 is the 29-bit identifier 0x18ff0001 with bit 29 (0x20000000) set as the extended
    // mark. The mixed kinds 2, 0, 2 show that order and kind survive the copy.
    addMessage(source, 1, 0x38ff0001, Rx, QStringLiteral("Extended"), {2, 0, 2});
    addMessage(source, 1, 0x200, Tx, QStringLiteral("Out"), {2});
    // The importer opens its source by path, so the database has to be on disk; the object itself
    // ends with this function.
    QVERIFY(source.saveDataBase(project));
}

void tst_RawCanProjectImporter::init()
{
    target = new ObjectDataBase;
    QVERIFY(target->createNewDataBase());
    // The staging line has to exist before messages can be staged in it.
    QVERIFY(target->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
}

void tst_RawCanProjectImporter::cleanup()
{
    delete target;
    target = nullptr;
}

void tst_RawCanProjectImporter::directionAndLine_data()
{
    QTest::addColumn<quint8>("line");
    QTest::addColumn<quint8>("filter");
    QTest::addColumn<QStringList>("expected");
    // The cast is needed because QTest checks the streamed type against the column, and a plain 1
    // would be an int. Identifier 0x100 exists in both directions, so getting Both in with two
    // elements shows that the filter chose the record.
    QTest::newRow("line 1 receive") << quint8(1) << Rx
                                    << QStringList{"100 Both in 100 77 2 | 0:Both in element 0:0:8:5:0:e0 "
                                                   "1:Both in element 1:8:8:5:2:e1",
                                                   "38ff0001 Extended 100 77 3 | 0:Extended element 0:0:8:5:2:e0 "
                                                   "1:Extended element 1:8:8:5:0:e1 2:Extended element 2:16:8:5:2:e2"};
    QTest::newRow("line 1 transmit") << quint8(1) << Tx
                                     << QStringList{"100 Both out 100 55 1 | 0:Both out element 0:0:8:5:0:e0",
                                                    "200 Out 100 55 1 | 0:Out element 0:0:8:5:2:e0"};
    QTest::newRow("line 0 receive") << quint8(0) << Rx
                                    << QStringList{"300 Line zero 100 77 1 | 0:Line zero element 0:0:8:5:0:e0"};
    // A filter of 0 matches neither direction. The run still succeeds: it reports no error and
    // stages nothing.
    QTest::newRow("no direction") << quint8(1) << quint8(0) << QStringList();
}

void tst_RawCanProjectImporter::directionAndLine()
{
    QFETCH(quint8, line);
    QFETCH(quint8, filter);
    QFETCH(QStringList, expected);
    const ImportRun run = import(project, line, filter);
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpCANIDs(*target, Staging), expected);
    // Nothing lands anywhere but the staging line.
    QCOMPARE(target->getCANIDs(0, 0), QList<quint32>());
}

// A message the staging line has already is replaced with its elements; the
// other direction's record stays.
void tst_RawCanProjectImporter::replacesStagedMessages()
{
    // The staged message has four elements and its replacement has two, so leftovers would show up
    // as numbers 2 and 3.
    addMessage(*target, Staging, 0x100, Rx, QStringLiteral("Old"), {0, 0, 0, 0});
    addMessage(*target, Staging, 0x100, Tx, QStringLiteral("Old out"), {0});
    const ImportRun run = import(project, 1, Rx);
    QCOMPARE(run.errors, QStringList());
    ObjectDataBase::CANID message;
    QVERIFY(target->getCANIDData(Staging, 0x100, Rx, message));
    QCOMPARE(message.name, QStringLiteral("Both in"));
    QCOMPARE(target->getDataElements(Staging, 0x100, Rx), (QList<quint32>{0, 1}));
    // The source has a transmit record for 0x100 too, Both out. The receive filter leaves it
    // alone, so the staged transmit record keeps its name.
    QCOMPARE(target->getCANIDName(Staging, 0x100, Tx), QStringLiteral("Old out"));
}

void tst_RawCanProjectImporter::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint8>("line");
    QTest::addColumn<QString>("error");
    QTest::newRow("no line 7") << "raw.qvxp" << quint8(7) << "%1 has no line 7.";
    QTest::newRow("not a project") << "text.qvxp" << quint8(0) << "%1 is not a project file.";
}

void tst_RawCanProjectImporter::failures()
{
    QFETCH(QString, name);
    QFETCH(quint8, line);
    QFETCH(QString, error);
    const QString path = dir.filePath(name);
    if (!QFile::exists(path)) {
        // The file object ends with this block, which flushes and closes the file before the
        // import reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no project\n");
    }
    const ImportRun run = import(path, line, Rx);
    QCOMPARE(run.progressValues, QList<int>{100});
    // The error has to name the full path, and it has to be the only one.
    QCOMPARE(run.errors, QStringList{error.arg(path)});
    QCOMPARE(target->getCANIDs(Staging, 0), QList<quint32>());
}

void tst_RawCanProjectImporter::hostileSources_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("CAN identifier table a recursive view") << "view";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "link";
}

// Sources that would never end being read are refused at once.
void tst_RawCanProjectImporter::hostileSources()
{
    QFETCH(QString, kind);
    QTemporaryDir hostile;
    const QString path = hostile.filePath(QStringLiteral("hostile.qvxp"));
    if (kind == QLatin1String("view"))
        QVERIFY(HostileProject::withRecursiveView(project, path, QStringLiteral("CANIDs1"), QStringLiteral("canid")));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

    // The time is logged for the reader and not checked. A source that was not refused would show
    // as a test that does not come back.
    QElapsedTimer clock;
    clock.start();
    const ImportRun run = import(path, 1, Rx);
    qInfo("refused in %lld ms", clock.elapsed());
    // The importer takes no name of a FIFO or device at all.
    const QString named = kind == QLatin1String("view") ? path : QString();
    QCOMPARE(run.errors, QStringList{QStringLiteral("%1 is not a project file.").arg(named)});
    QCOMPARE(target->getCANIDs(Staging, 0), QList<quint32>());
}

// As there is no window, a QCoreApplication is enough. The moc output has to be included after the
// class because the class is defined in this source file.
QTEST_GUILESS_MAIN(tst_RawCanProjectImporter)
#include "tst_rawcanprojectimporter.moc"
