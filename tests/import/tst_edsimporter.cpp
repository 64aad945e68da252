// EDS and DCF import into a project line: objects and sub-objects from the
// parser, compact arrays, device information, default PDO objects, ";;"
// comment blocks, DCF mode, and refusal of broken files.

#include "edsimporter.h"
#include "edsparser.h"
#include "importrunner.h"
#include "objectdatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;

class tst_EDSImporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultPdoObjects();
    void pdoCountsAreClamped();
    void deviceInformation();
    void subObjectRules();
    void derivedVariableNames();
    void compactArrays();
    void commentBlocks();
    void dcfMode_data();
    void dcfMode();
    void indexRange();
    void withoutDeviceInfo();
    void windows1252();
    void textMarks();
    void brokenFileChangesNothing_data();
    void brokenFileChangesNothing();
    void deviceFiles_data();
    void deviceFiles();
    void largeFileInBatches();
    void compactArraysSaveWithinTheirEstimate();

private:
    ImportRun import(const QString &path, bool dcf = false, quint32 first = 0x1000, quint32 last = 0xBFFF)
    {
        EDSImporter importer;
        importer.setDatabase(db);
        importer.setActiveLine(0);
        importer.setIndexRange(first, last);
        importer.setImportFileName(path);
        importer.dcfMode = dcf;
        ImportRun run = runImport(importer);
        if (!run.started)
            qWarning("start refused");
        return run;
    }
    static QString data(const char *name) { return QStringLiteral(ZVX_TEST_DATA_DIR "/") + QLatin1String(name); }
    Sub sub(quint16 index, quint8 subIndex)
    {
        Sub record;
        if (!db->getSubIndexData(0, index, subIndex, record))
            qWarning("no sub-object %04x/%d", index, subIndex);
        return record;
    }
    Index object(quint16 index)
    {
        Index record;
        if (!db->getIndexData(0, index, record))
            qWarning("no object %04x", index);
        return record;
    }
    QList<quint8> subs(quint16 index) { return db->getSubIndices(0, index, 0); }

    ObjectDataBase *db = nullptr;
    QTemporaryDir tmp;
};

void tst_EDSImporter::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    db->setDescriptionSettingsLine(0);
}

void tst_EDSImporter::cleanup()
{
    delete db;
    db = nullptr;
}

// NrOfRXPDO=4 with only [1400] and [1402]: the missing communication and
// mapping objects are made; NrOfTXPDO=0x2 makes two of each.
void tst_EDSImporter::defaultPdoObjects()
{
    const ImportRun run = import(data("pdo.eds"));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(db->getIndices(0, 0x1000, 0x1FFF),
             (QList<quint16>{0x1000, 0x1400, 0x1401, 0x1402, 0x1403, 0x1600, 0x1601, 0x1602, 0x1603, 0x1800, 0x1801,
                             0x1A00, 0x1A01}));
    QVERIFY(!db->blockUpdates());

    // The file's objects stay as written, $NODEID formulas included.
    QCOMPARE(object(0x1400).name, QStringLiteral("RPDO 1 communication"));
    QCOMPARE(sub(0x1400, 1).defaultvalue, QStringLiteral("$NODEID+0x200"));
    QCOMPARE(sub(0x1402, 1).defaultvalue, QStringLiteral("$NODEID+0x400"));
    QCOMPARE(subs(0x1402), (QList<quint8>{0, 1}));

    const Index rpdo = object(0x1401);
    QCOMPARE(rpdo.name, QStringLiteral("Receive PDO parameter 2"));
    QCOMPARE(rpdo.objecttype, 9);
    QCOMPARE(object(0x1403).name, QStringLiteral("Receive PDO parameter 4"));
    QCOMPARE(subs(0x1401), (QList<quint8>{0, 1, 2}));
    QCOMPARE(sub(0x1401, 0).name, QStringLiteral("Number of Entries"));
    QCOMPARE(sub(0x1401, 0).defaultvalue, QStringLiteral("2"));
    QCOMPARE(sub(0x1401, 0).uplimit, QStringLiteral("2"));
    QCOMPARE(sub(0x1401, 1).name, QStringLiteral("COB-ID"));
    QCOMPARE(sub(0x1401, 1).datatype, quint16(7));
    QCOMPARE(sub(0x1401, 1).defaultvalue, QStringLiteral("0x80000000"));
    QCOMPARE(sub(0x1401, 1).uplimit, QStringLiteral("4294967295"));
    QCOMPARE(sub(0x1401, 1).writedefaulttoeds, quint8(0));
    QCOMPARE(sub(0x1401, 2).defaultvalue, QStringLiteral("0xFF"));

    QCOMPARE(object(0x1800).name, QStringLiteral("Transmit PDO parameter 1"));
    QCOMPARE(subs(0x1801), (QList<quint8>{0, 1, 2, 3, 5}));
    QCOMPARE(sub(0x1801, 0).defaultvalue, QStringLiteral("5"));
    QCOMPARE(sub(0x1801, 5).name, QStringLiteral("Event Timer"));
    QCOMPARE(sub(0x1801, 3).datatype, quint16(6));

    const Index mapping = object(0x1601);
    QCOMPARE(mapping.name, QStringLiteral("Mapping Parameter"));
    QCOMPARE(subs(0x1601), (QList<quint8>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(sub(0x1601, 0).accesstype, QStringLiteral("rw"));
    QCOMPARE(sub(0x1601, 0).defaultvalue, QStringLiteral("8"));
    QVERIFY(sub(0x1601, 0).limitineds);
    QVERIFY(!sub(0x1601, 1).limitineds);
    QCOMPARE(sub(0x1601, 1).name, QStringLiteral("Mappping Entry 1"));
    QCOMPARE(sub(0x1601, 8).defaultvalue, QStringLiteral("0x00000000"));
}

// Counts beyond the 512 indices of a PDO kind stop at its last index and
// never spill into the next kind's range.
void tst_EDSImporter::pdoCountsAreClamped()
{
    QByteArray bytes = "[DeviceInfo]\nNrOfRXPDO=600\nNrOfTXPDO=0\n"
                       "[1000]\nParameterName=Device type\nDataType=7\nAccessType=ro\n";
    const QString path = tmp.filePath(QStringLiteral("many.eds"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    QCOMPARE(import(path).errors, QStringList());
    QCOMPARE(db->getIndices(0, 0x1400, 0x15FF).size(), 512);
    QCOMPARE(db->getIndices(0, 0x1600, 0x17FF).size(), 512);
    QCOMPARE(db->getIndices(0, 0x1800, 0x1BFF).size(), 0);
}

void tst_EDSImporter::deviceInformation()
{
    db->setDescriptionSettingsValue(QStringLiteral("OrderCode"), QStringLiteral("old"));
    db->setDescriptionSettingsValue(QStringLiteral("Dummy0001"), QStringLiteral("1"));
    QCOMPARE(import(data("pdo.eds")).errors, QStringList());

    // Values as written, commas included; mixed-case keys are found; a key
    // the group lacks is cleared, a group the file lacks is left alone.
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("VendorName")), QStringLiteral("Acme, Inc."));
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("CreatedBy")), QStringLiteral("Jane Doe, Acme"));
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("FileRevision")), QStringLiteral("2"));
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("NrOfRXPDO")), QStringLiteral("4"));
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("NrOfTXPDO")), QStringLiteral("0x2"));
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("BaudRate_250")), QStringLiteral("1"));
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("OrderCode")), QString());
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("Dummy0001")), QStringLiteral("1"));
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("Comment")),
             QStringLiteral("First line, with a comma\nSecond line\n"));

    // Into another line: the keys carry that line's suffix.
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(db->addNode(2, node));
    EDSImporter importer;
    importer.setDatabase(db);
    importer.setActiveLine(2);
    importer.setImportFileName(data("device.dcf"));
    QCOMPARE(runImport(importer).errors, QStringList());
    db->setDescriptionSettingsLine(0);
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("VendorName")), QStringLiteral("Acme, Inc."));
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("VendorName_2")), QStringLiteral("Acme"));
    QVERIFY(db->existIndex(2, 0x1017));
    QVERIFY(!db->existIndex(0, 0x1017));
}

void tst_EDSImporter::subObjectRules()
{
    QCOMPARE(import(data("objects.eds"), false, 0x1000, 0x21FF).errors, QStringList());

    // A variable: access texts normalised, so "RO" maps into TPDOs only; an
    // empty LowLimit leaves the type's low end.
    const Sub speed = sub(0x2000, 0);
    QCOMPARE(object(0x2000).name, QStringLiteral("Speed"));
    QCOMPARE(speed.name, QStringLiteral("Speed"));
    QCOMPARE(speed.accesstype, QStringLiteral("ro"));
    QCOMPARE(speed.pdomapping.toUInt(), 4u);
    QCOMPARE(speed.defaultvalue, QStringLiteral("$NODEID+5"));
    QCOMPARE(speed.writedefaulttoeds, quint8(1));
    QVERIFY(speed.limitineds);
    QCOMPARE(speed.lowlimit, QStringLiteral("0"));
    QCOMPARE(speed.uplimit, QStringLiteral("1000"));

    QCOMPARE(sub(0x2001, 1).pdomapping.toUInt(), 3u); // rww
    QCOMPARE(sub(0x2001, 1).lowlimit, QStringLiteral("1"));
    QCOMPARE(sub(0x2001, 2).pdomapping.toUInt(), 4u); // rwr
    QCOMPARE(sub(0x2001, 3).pdomapping.toUInt(), 1u); // rw
    QVERIFY(sub(0x2001, 3).refuseread && sub(0x2001, 3).refusewrite);
    // Without limits: the data type's range, not marked as given.
    QCOMPARE(sub(0x2001, 2).uplimit, QStringLiteral("4294967295"));
    QVERIFY(!sub(0x2001, 2).limitineds);
    QCOMPARE(sub(0x2001, 2).writedefaulttoeds, quint8(0));
    QCOMPARE(object(0x2001).objecttype, 9);

    // DOMAIN: application variable named after index and sub-index; an
    // array takes the data type of its sub-index 1.
    QCOMPARE(sub(0x1F50, 1).implementation, quint8(2));
    QCOMPARE(sub(0x1F50, 1).varname, QStringLiteral("v_80161"));
    QCOMPARE(object(0x1F50).datatype, quint16(0x0F));
    QCOMPARE(object(0x1F50).objecttype, 8);
}

// Writable strings become application variables named after them: each
// name is a C name that no other sub-object of the line holds (the object's
// name decides a clash), also against the line's own variables, and a
// second import of the file gives each sub-object the name it has.
void tst_EDSImporter::derivedVariableNames()
{
    Index holder;
    holder.name = QStringLiteral("Holder");
    QVERIFY(db->addIndex(0, 0x3000, holder));
    Sub serial;
    serial.datatype = 7;
    serial.implementation = 2;
    serial.varname = QStringLiteral("serial");
    QVERIFY(db->addSubIndex(0, 0x3000, 0, serial));

    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(import(data("stringnames.eds")).errors, QStringList());
        QCOMPARE(sub(0x2200, 1).varname, QStringLiteral("name"));
        QCOMPARE(sub(0x2201, 1).varname, QStringLiteral("channel_2_name"));
        QCOMPARE(sub(0x2300, 0).varname, QStringLiteral("default_default"));
        QCOMPARE(sub(0x2301, 0).varname, QStringLiteral("serial_serial"));
        for (quint16 index : {0x2200, 0x2201, 0x2300, 0x2301})
            QCOMPARE(sub(index, index < 0x2300 ? 1 : 0).implementation, quint8(2));
    }
}

void tst_EDSImporter::compactArrays()
{
    QCOMPARE(import(data("objects.eds"), false, 0x1000, 0x21FF).errors, QStringList());
    QCOMPARE(subs(0x2100), (QList<quint8>{0, 1, 2, 3}));
    QCOMPARE(sub(0x2100, 0).name, QStringLiteral("Highest subindex supported"));
    QCOMPARE(sub(0x2100, 0).defaultvalue, QStringLiteral("3"));
    QCOMPARE(sub(0x2100, 0).datatype, quint16(5));
    QCOMPARE(sub(0x2100, 0).pdomapping.toUInt(), 0u);
    QStringList names;
    for (quint8 i = 1; i <= 3; ++i) {
        const Sub element = sub(0x2100, i);
        names << element.name;
        QCOMPARE(element.datatype, quint16(6));
        QCOMPARE(element.accesstype, QStringLiteral("rw"));
        QCOMPARE(element.pdomapping.toUInt(), 1u);
    }
    QCOMPARE(names, (QStringList{"Out 1", "Out 2", "Out 3"}));
    // A count of 255 uses up the sub-indices and ends.
    QCOMPARE(subs(0x2101).size(), 256);
    QCOMPARE(sub(0x2101, 255).name, QStringLiteral("Full 255"));
}

void tst_EDSImporter::commentBlocks()
{
    QCOMPARE(import(data("objects.eds"), false, 0x1000, 0x21FF).errors, QStringList());
    // In a sub-object's section: that sub-object; "Sub" in any letter case.
    QCOMPARE(sub(0x1F50, 1).description, QStringLiteral(" Program download area\n second line"));
    QCOMPARE(object(0x1F50).description, QString());
    QCOMPARE(sub(0x2001, 1).description, QStringLiteral("Input value"));
    QCOMPARE(sub(0x2001, 0).description, QStringLiteral("Count of the setpoints"));
    QCOMPARE(object(0x2001).description, QString());
    // In a VAR's section, which is also that of its sub-index 0: both.
    QCOMPARE(object(0x2000).description, QStringLiteral("Speed of the motor"));
    QCOMPARE(sub(0x2000, 0).description, QStringLiteral("Speed of the motor"));
    // The last section, whose last line has no line end.
    QCOMPARE(object(0x2101).description, QStringLiteral("Full table"));
    QCOMPARE(sub(0x2101, 1).description, QString());
}

void tst_EDSImporter::dcfMode_data()
{
    QTest::addColumn<bool>("dcf");
    QTest::addColumn<QString>("deviceTypeDefault");
    QTest::addColumn<QString>("heartbeatDefault");
    QTest::newRow("EDS reading") << false << "0x191" << "0";
    QTest::newRow("DCF mode") << true << "0x20191" << "";
}

void tst_EDSImporter::dcfMode()
{
    QFETCH(bool, dcf);
    QFETCH(QString, deviceTypeDefault);
    QFETCH(QString, heartbeatDefault);
    QCOMPARE(import(data("device.dcf"), dcf).errors, QStringList());
    const Sub deviceType = sub(0x1000, 0);
    QCOMPARE(deviceType.defaultvalue, deviceTypeDefault);
    QCOMPARE(deviceType.currentvalue, QStringLiteral("0x20191"));
    QVERIFY(deviceType.dcfcomponent);
    QCOMPARE(deviceType.denotation, QStringLiteral("Drive"));
    const Sub heartbeat = sub(0x1017, 0);
    QCOMPARE(heartbeat.defaultvalue, heartbeatDefault);
    QCOMPARE(heartbeat.currentvalue, QString());
    QVERIFY(!heartbeat.dcfcomponent);
}

// Objects outside the range are dropped, the default PDO objects of the
// counts as well; the device information is still stored. A range that
// holds part of the PDO objects gets the default ones of that part.
void tst_EDSImporter::indexRange()
{
    QCOMPARE(import(data("pdo.eds"), false, 0x2000, 0x2FFF).errors, QStringList());
    QVERIFY(!db->existIndex(0, 0x1000));
    QCOMPARE(db->getIndices(0, 0x1000, 0x1FFF), QList<quint16>());
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("ProductName")), QStringLiteral("IO Module"));

    QCOMPARE(import(data("pdo.eds"), false, 0x1401, 0x1601).errors, QStringList());
    QCOMPARE(db->getIndices(0, 0x1000, 0x1FFF), (QList<quint16>{0x1401, 0x1402, 0x1403, 0x1600, 0x1601}));
    QCOMPARE(object(0x1401).name, QStringLiteral("Receive PDO parameter 2"));
}

void tst_EDSImporter::withoutDeviceInfo()
{
    db->setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Keep me"));
    db->setDescriptionSettingsValue(QStringLiteral("NrOfRXPDO"), QStringLiteral("2"));
    QCOMPARE(import(data("nodeviceinfo.eds")).errors, QStringList());
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("VendorName")), QStringLiteral("Keep me"));
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("FileVersion")), QStringLiteral("3"));
    QCOMPARE(db->getIndices(0, 0x1000, 0xFFFF), QList<quint16>{0x2000});
}

// A file that is not valid UTF-8 is Windows-1252, in the object sections
// and in the device information alike.
void tst_EDSImporter::windows1252()
{
    const QString text = QString::fromUtf8("[DeviceInfo]\nVendorName=M\u00fcller \u20ac\n"
                                           "[2000]\nParameterName=Temperatur \u00b0C\nDataType=5\nAccessType=ro\n");
    const QByteArray bytes = QTextCodec::codecForName("windows-1252")->fromUnicode(text);
    const QString path = tmp.filePath(QStringLiteral("latin.eds"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    QCOMPARE(import(path).errors, QStringList());
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("VendorName")), QString::fromUtf8("M\u00fcller \u20ac"));
    QCOMPARE(object(0x2000).name, QString::fromUtf8("Temperatur \u00b0C"));
}

// A name that begins with U+FEFF comes in with it; one that holds U+FFFE,
// which the project cannot keep, is not stored, and the import says so.
void tst_EDSImporter::textMarks()
{
    const QString text = QString::fromUtf8("[DeviceInfo]\nVendorName=M\n"
                                           "[2000]\nParameterName=\ufeffMarked\nDataType=5\nAccessType=ro\n"
                                           "[2001]\nParameterName=Swapped\ufffe\nDataType=5\nAccessType=ro\n");
    const QString path = tmp.filePath(QStringLiteral("marks.eds"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) == text.toUtf8().size());
    out.close();
    const QStringList errors = import(path).errors;
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("U+FFFE")), qPrintable(errors.first()));
    QCOMPARE(object(0x2000).name, QChar(0xFEFF) + QStringLiteral("Marked"));
    QVERIFY(!db->existIndex(0, 0x2001));
}

void tst_EDSImporter::brokenFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QFile in(data("pdo.eds"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    QByteArray binary;
    quint32 seed = 99;
    for (int i = 0; i < 2048; ++i) {
        seed = seed * 1103515245u + 12345u;
        binary += char(seed >> 24);
    }
    QTest::newRow("truncated") << good.left(good.indexOf("[1402sub1]") + 5) << "closing bracket";
    QTest::newRow("key line cut") << good.left(good.indexOf("[1402sub1]") + 21) << "\"ParameterN\" is cut off";
    QTest::newRow("binary") << binary << "not a text file";
    QTest::newRow("missing file") << QByteArray() << "Cannot open";
    // Limits that every element of a compact array would take.
    const QByteArray digits(5000, '9');
    QTest::newRow("compact array of huge limits")
        << good + "[2000]\nParameterName=Huge\nObjectType=0x8\nDataType=7\nAccessType=rw\nCompactSubObj=255\n"
               "LowLimit=" + digits + "\nHighLimit=" + digits + "\n"
        << "section [2000]: LowLimit has 5000 characters, more than a value of UNSIGNED32 can have";
    // 45,056 compact arrays in a few megabytes would make a project larger
    // than any saved one: refused at the read, the first array past the
    // bound named.
    QByteArray arrays = good;
    for (int index = 0x5000; index <= 0xFFFF; ++index)
        arrays += "[" + QByteArray::number(index, 16) + "]\nParameterName=A\nObjectType=0x8\nDataType=5\n"
                  "AccessType=rw\nDefaultValue=0\nCompactSubObj=254\n";
    QTest::newRow("45056 compact arrays")
        << arrays << "section [5f61]: with this object the file would make about";
}

void tst_EDSImporter::brokenFileChangesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    db->setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Before"));
    QString path = tmp.filePath(QStringLiteral("broken.eds"));
    QFile::remove(path);
    if (!content.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    }
    const ImportRun run = import(path);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(message), qPrintable(run.errors.first()));
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(db->getIndices(0, 0, 0xFFFF), QList<quint16>());
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("VendorName")), QStringLiteral("Before"));
    QVERIFY(!db->blockUpdates());
}

void tst_EDSImporter::deviceFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dcf");
    QTest::addColumn<QList<quint16>>("objects");
    // "IIII field=value" for an object, "IIII/S field=value" for a
    // sub-object, "device key=value" for a description setting.
    QTest::addColumn<QStringList>("checks");
    QTest::addColumn<QStringList>("warnings");

    // SubNumber above the sub-objects present, inside the file and in its
    // last object, whose last value has no line end.
    QTest::newRow("SubNumber short in the middle and at the end")
        << "subnumber.eds" << false << QList<quint16>{0x2000, 0x2001}
        << QStringList{"2000/1 name=First", "2001/1 defaultvalue=0x10", "2001 datatype=6", "2001/* subs=0,1",
                       "device VendorName=Short counts"}
        << QStringList{"section [2000]: SubNumber announces 3 sub-objects, but the file has 2",
                       "section [2001]: SubNumber announces 4 sub-objects, but the file has 2"};
    QTest::newRow("entries beyond SupportedObjects=0")
        << "supported0.eds" << false << QList<quint16>{0x1000, 0x1018}
        << QStringList{"1018/1 defaultvalue=0x1234", "1000/0 defaultvalue=0x191"}
        << QStringList{"[MandatoryObjects] has 2 entries outside SupportedObjects=0; they are ignored."};
    QList<quint16> ten;
    for (quint16 i = 0; i < 11; ++i) {
        if (i != 5)
            ten << quint16(0x2000 + i);
    }
    QTest::newRow("listed object without a section among ten")
        << "missingsection.eds" << false << ten << QStringList{"2006/0 name=Value 6", "200a/0 defaultvalue=10"}
        << QStringList{"object 0x2005 is listed in [ManufacturerObjects] but the file has no section [2005]; it is skipped."};

    // Comments after a blank or a tab end the values of the number and code
    // keys; names, denotations and device information keep their texts.
    QTest::newRow("inline comments")
        << "comments.dcf" << false << QList<quint16>{0x2000, 0x2001, 0x2002}
        << QStringList{"2000 objecttype=7", "2000/0 name=Homing offset ; name keeps its text", "2000/0 datatype=4",
                       "2000/0 accesstype=rww", "2000/0 pdomapping=3", "2000/0 defaultvalue=0x3ED",
                       "2000/0 currentvalue=0x3EE", "2000/0 lowlimit=-100", "2000/0 uplimit=0x7FFF",
                       "2000/0 denotation=Axis 1 ; denotation keeps its text", "2001 objecttype=8",
                       "2001/0 datatype=5", "2001/0 defaultvalue=1", "2001/1 defaultvalue=a;b", "2002/* subs=0,1,2",
                       "2002/2 defaultvalue=0x0F", "device VendorName=Inline comments ; kept in texts"}
        << QStringList();

    // Compact forms: element names from [xxxxName], values from
    // [xxxxValue]; without an entry the generated name and the object's
    // default. A record in compact form (a DCF's mapping record) too.
    const QStringList compact = {"1a00 objecttype=9", "1a00/* subs=0,1,2,3", "1a00/0 defaultvalue=3",
                                 "1a00/1 name=TPDO 1 mapping 1", "1a00/1 currentvalue=0x60000108",
                                 "1a00/2 currentvalue=0x60000208", "1a00/3 currentvalue=", "1a00/3 dcfcomponent=0",
                                 "1a00/1 dcfcomponent=1", "1a00/1 datatype=7", "6000/* subs=0,1,2,3",
                                 "6000/1 name=Inputs 1-8", "6000/2 name=Read input 2", "6000/3 name=Inputs 17-24",
                                 "6000/2 currentvalue=0x55", "6000/1 pdomapping=1", "6000/3 defaultvalue=0",
                                 "1800/* subs=0,1,2,3,5"};
    QTest::newRow("compact array and record")
        << "compact.dcf" << false << QList<quint16>{0x1800, 0x1A00, 0x6000}
        << compact + QStringList{"1a00/1 defaultvalue=0x00000000", "6000/2 defaultvalue=0"} << QStringList();
    QTest::newRow("compact array and record, DCF mode")
        << "compact.dcf" << true << QList<quint16>{0x1800, 0x1A00, 0x6000}
        << compact + QStringList{"1a00/1 defaultvalue=0x60000108", "1a00/3 defaultvalue=0x00000000",
                                 "6000/2 defaultvalue=0x55"}
        << QStringList();

    // UTF-16 with a byte-order mark, little and big endian: objects,
    // device information and comment blocks alike.
    const QStringList utf16 = {QString::fromUtf8("2000/0 name=Temperatur \u00b0C"), "2000/0 defaultvalue=-40",
                               QString::fromUtf8("2000 description=Messwert in \u00b0C"),
                               QString::fromUtf8("device VendorName=M\u00fcller GmbH"), "device FileVersion=2"};
    QTest::newRow("UTF-16 LE with BOM") << "utf16le.eds" << false << QList<quint16>{0x2000} << utf16 << QStringList();
    QTest::newRow("UTF-16 BE with BOM") << "utf16be.eds" << false << QList<quint16>{0x2000} << utf16 << QStringList();
}

void tst_EDSImporter::deviceFiles()
{
    QFETCH(QString, file);
    QFETCH(bool, dcf);
    QFETCH(QList<quint16>, objects);
    QFETCH(QStringList, checks);
    QFETCH(QStringList, warnings);

    EDSImporter importer;
    importer.setDatabase(db);
    importer.setActiveLine(0);
    importer.setImportFileName(data(qPrintable(file)));
    importer.dcfMode = dcf;
    const ImportRun run = runImport(importer);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(db->getIndices(0, 0x1000, 0xBFFF), objects);

    const QStringList found = importer.getWarnings();
    QCOMPARE(found.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i)
        QVERIFY2(found.at(i).contains(warnings.at(i)), qPrintable(found.at(i)));

    for (const QString &check : checks) {
        const int space = check.indexOf(QLatin1Char(' '));
        const int eq = check.indexOf(QLatin1Char('='), space);
        const QString where = check.left(space);
        const QString field = check.mid(space + 1, eq - space - 1);
        const QString expected = check.mid(eq + 1);
        QString actual;
        if (where == QLatin1String("device")) {
            actual = db->getDescriptionSettingsValue(field);
        } else if (!where.contains(QLatin1Char('/'))) {
            const Index o = object(quint16(where.toUInt(nullptr, 16)));
            const QMap<QString, QString> values = {{"name", o.name},
                                                   {"datatype", QString::number(o.datatype)},
                                                   {"objecttype", QString::number(o.objecttype)},
                                                   {"description", o.description}};
            QVERIFY2(values.contains(field), qPrintable(check));
            actual = values.value(field);
        } else if (where.endsWith(QLatin1String("/*"))) {
            QStringList list;
            for (quint8 subIndex : subs(quint16(where.section(QLatin1Char('/'), 0, 0).toUInt(nullptr, 16))))
                list << QString::number(subIndex);
            actual = list.join(QLatin1Char(','));
        } else {
            const Sub r = sub(quint16(where.section(QLatin1Char('/'), 0, 0).toUInt(nullptr, 16)),
                              quint8(where.section(QLatin1Char('/'), 1).toUInt()));
            const QMap<QString, QString> values = {{"name", r.name},
                                                   {"datatype", QString::number(r.datatype)},
                                                   {"accesstype", r.accesstype},
                                                   {"defaultvalue", r.defaultvalue},
                                                   {"currentvalue", r.currentvalue},
                                                   {"lowlimit", r.lowlimit},
                                                   {"uplimit", r.uplimit},
                                                   {"pdomapping", QString::number(r.pdomapping.toUInt())},
                                                   {"denotation", r.denotation},
                                                   {"dcfcomponent", QString::number(int(r.dcfcomponent))}};
            QVERIFY2(values.contains(field), qPrintable(check));
            actual = values.value(field);
        }
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1: got \"%2\"").arg(check, actual)));
    }
}

// A file of many objects is written in several batches: every record,
// every comment block and the data type of each array are the same
// wherever a batch ends. Comment blocks of objects outside the range or of
// sub-objects stored before the import are attached afterwards.
void tst_EDSImporter::largeFileInBatches()
{
    ObjectDataBase::SUBINDEX_DATA_T stored;
    stored.name = QStringLiteral("stored");
    QVERIFY(db->addIndex(0, 0x3000, Index()));
    QVERIFY(db->addSubIndex(0, 0x3000, 0, stored));

    const int objects = 700;
    QByteArray content = "[DeviceInfo]\nVendorName=Batch\n";
    for (int i = 0; i < objects; ++i) {
        const QByteArray index = QByteArray::number(0x2000 + i, 16);
        const bool array = i % 7 == 3;
        content += "[" + index + "]\nParameterName=Object " + QByteArray::number(i) + "\nObjectType="
            + (array ? "0x8" : "0x9") + "\nSubNumber=8\n";
        if (i % 5 == 0)
            content += ";;object " + QByteArray::number(i) + "\n";
        for (int sub = 0; sub < 8; ++sub) {
            content += "[" + index + "sub" + QByteArray::number(sub) + "]\nParameterName=S" + QByteArray::number(sub)
                + "\nDataType=" + (sub == 0 ? "5" : array ? "6" : "7") + "\nAccessType=rw\n";
            if (sub == 0 && i % 10 == 0)
                content += ";;count " + QByteArray::number(i) + "\n";
            if (sub == 3 && i % 3 == 0)
                content += ";;sub " + QByteArray::number(i) + "\n";
        }
    }
    // A block for the object stored before and one for an object outside
    // the range.
    content += "[3000]\nParameterName=Again\nObjectType=0x9\n;;later\n[C000]\nParameterName=Out\n"
               "DataType=5\nAccessType=ro\n;;outside\n";
    const QString path = tmp.filePath(QStringLiteral("batches.eds"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();

    QCOMPARE(import(path, false, 0x1000, 0xBFFF).errors, QStringList());
    for (int i = 0; i < objects; ++i) {
        const quint16 index = quint16(0x2000 + i);
        const Index o = object(index);
        QCOMPARE(o.name, QStringLiteral("Object %1").arg(i));
        QCOMPARE(o.datatype, quint16(i % 7 == 3 ? 6 : 0));
        const QString objectText = i % 5 == 0 ? QStringLiteral("object %1").arg(i) : QString();
        QCOMPARE(o.description, objectText);
        QCOMPARE(subs(index).size(), 8);
        // Sub-index 0 has a section of its own: only its own block
        // describes it.
        QCOMPARE(sub(index, 0).description, i % 10 == 0 ? QStringLiteral("count %1").arg(i) : QString());
        QCOMPARE(sub(index, 3).description, i % 3 == 0 ? QStringLiteral("sub %1").arg(i) : QString());
        QCOMPARE(sub(index, 7).name, QStringLiteral("S7"));
    }
    QCOMPARE(object(0x3000).description, QStringLiteral("later"));
    QCOMPARE(sub(0x3000, 0).description, QStringLiteral("later"));
    QCOMPARE(object(0x3000).name, QStringLiteral("Again"));
    QVERIFY(!db->existIndex(0, 0xC000));
}

// What the read estimates for a compact form is above what the imported
// rows take in either form of a saved project, for the shapes whose rows
// take most: the widest limits of a type, a device-profile type kept in the
// metadata, a string with a variable name derived from a long name that the
// text form escapes.
void tst_EDSImporter::compactArraysSaveWithinTheirEstimate()
{
    const QString emptyText = tmp.filePath(QStringLiteral("empty.qvxt"));
    const QString emptySql = tmp.filePath(QStringLiteral("empty.qvxp"));
    QVERIFY(db->saveDatabaseAsText(emptyText));
    QVERIFY(db->saveDatabaseAsSql(emptySql));

    const QByteArray name = "N\"a=b;\\c\x01" + QByteArray(40, '7');
    const QByteArray shapes[] = {
        "ParameterName=I\nObjectType=0x8\nDataType=0x0015\nAccessType=rw\nDefaultValue=0\n",
        "ParameterName=P\nObjectType=0x8\nDataType=0x0080\nAccessType=rw\nDefaultValue=0\n",
        "ParameterName=" + name + "\nObjectType=0x8\nDataType=0x0009\nAccessType=rw\nDefaultValue=" + name + "\n",
    };
    QByteArray content = "[FileInfo]\nFileName=shapes.eds\n";
    const int arrays = 24;
    qint64 copied = 0;
    for (int i = 0; i < arrays; ++i) {
        const QByteArray &shape = shapes[i % 3];
        content += "[" + QByteArray::number(0x3000 + i, 16) + "]\n" + shape + "CompactSubObj=254\n";
        copied += 254 * (i % 3 == 2 ? 3 * name.size() + 2 : 5);
    }
    const QString path = tmp.filePath(QStringLiteral("shapes.eds"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    QCOMPARE(import(path).errors, QStringList());
    QCOMPARE(subs(0x3000 + arrays - 1).size(), 255);
    QVERIFY(!sub(0x3002, 1).varname.isEmpty());

    const qint64 rows = arrays * 256;
    const qint64 estimate = rows * EdsParser::ProjectRowBytes + EdsParser::ProjectTextFactor * (content.size() + copied);
    const QString savedText = tmp.filePath(QStringLiteral("shapes.qvxt"));
    const QString savedSql = tmp.filePath(QStringLiteral("shapes.qvxp"));
    QVERIFY(db->saveDatabaseAsText(savedText));
    QVERIFY(db->saveDatabaseAsSql(savedSql));
    const qint64 textGrowth = QFileInfo(savedText).size() - QFileInfo(emptyText).size();
    const qint64 sqlGrowth = QFileInfo(savedSql).size() - QFileInfo(emptySql).size();
    QVERIFY2(textGrowth > rows * 400 && textGrowth <= estimate,
             qPrintable(QStringLiteral("%1 bytes of text form, estimate %2").arg(textGrowth).arg(estimate)));
    QVERIFY2(sqlGrowth <= textGrowth, qPrintable(QStringLiteral("%1 bytes of project file").arg(sqlGrowth)));
}

QTEST_MAIN(tst_EDSImporter)
#include "tst_edsimporter.moc"
