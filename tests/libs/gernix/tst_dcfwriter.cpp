// The DCF writer on a copy of a small DCF: what opening removes, the keys
// each section writer sets, how existing sections are found and removed, and
// the rewritten list of optional objects.

#include "dcfwriter.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using WriterOp = std::function<bool(DCFWriter&)>;
using KeyValues = QMap<QString, QString>;
// Lets a test table hold the function, since QFETCH and addColumn store values in a QVariant.
// KeyValues needs no such line because Qt registers maps of known types itself.
Q_DECLARE_METATYPE(WriterOp)

class TestDcfWriter : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and before each row of a table, so no case sees
    // the changes of another.
    void init();

    void openingRemovesValuesAndDenotations();
    void writers_data();
    void writers();
    void valueForMissingObjectWritesNothing();
    void existence();
    void delIndexKeepsSubSections();
    void delSubSpellings_data();
    void delSubSpellings();
    void optionalObjects();
    void withoutFile();

private:
    // The file as written, read back in one section.
    KeyValues section(const QString& name) const;
    // Names as spelled in the file, which lets tests tell 1A00 from 1a00.
    QStringList sections() const;

    QTemporaryDir mDir;
    QString mFile;
};

void TestDcfWriter::init()
{
    QVERIFY(mDir.isValid());
    mFile = mDir.filePath("node.dcf");
    // QFile::copy does not overwrite, so the copy left by the previous case has to go first.
    QFile::remove(mFile);
    QVERIFY(QFile::copy(ZVX_TEST_DATA_DIR "/dcfwriter.dcf", mFile));
    // The copy takes over the permissions of its source, which may be read-only, and the writer
    // must be able to change it.
    QFile::setPermissions(mFile, QFile::ReadOwner | QFile::WriteOwner);
}

// Reads through a QSettings object of its own, so the result comes from what was written and not
// from the state of a DCFWriter.
KeyValues TestDcfWriter::section(const QString& name) const
{
    QSettings file(mFile, QSettings::IniFormat);
    file.beginGroup(name);
    KeyValues values;
    for (const QString& key : file.childKeys())
        values.insert(key, file.value(key).toString());
    return values;
}

QStringList TestDcfWriter::sections() const
{
    return QSettings(mFile, QSettings::IniFormat).childGroups();
}

void TestDcfWriter::openingRemovesValuesAndDenotations()
{
    {
        // No setter is called between opening and writing, so whatever is gone afterwards was
        // removed by setDCFFile or writeFile alone. The braces end the writer before the file is
        // read back.
        DCFWriter writer;
        QVERIFY(writer.setDCFFile(mFile));
        QVERIFY(writer.writeFile());
    }
    QSettings file(mFile, QSettings::IniFormat);
    for (const QString& key : file.allKeys()) {
        QVERIFY2(!key.contains("parametervalue", Qt::CaseInsensitive), qPrintable(key));
        QVERIFY2(!key.contains("denotation", Qt::CaseInsensitive), qPrintable(key));
    }
    // Neighbouring keys must survive the removal: DefaultValue in an object section and
    // ParameterName in a sub-index section.
    QCOMPARE(file.value("1000/DefaultValue").toString(), QStringLiteral("0x00000000"));
    QCOMPARE(file.value("1A00sub0/ParameterName").toString(), QStringLiteral("Number of entries"));
}

// Each row holds one call on the writer, the section it should touch and every key that section
// must hold afterwards, including keys that were there before.
void TestDcfWriter::writers_data()
{
    QTest::addColumn<WriterOp>("op");
    QTest::addColumn<QString>("section");
    QTest::addColumn<KeyValues>("expected"); // the whole section afterwards

    // For sub-index 0 the value is stored twice, as DefaultValue and as ParameterValue. The
    // existing section keeps its upper-case spelling 1A00sub0.
    QTest::newRow("addSub, sub-index 0 with value")
        << WriterOp([](DCFWriter& w) {
               return w.addSub(0x1A00, 0, CAN::UNSIGNED8, "Number of entries", "rw", false, "2");
           })
        << "1A00sub0"
        << KeyValues{{"ParameterName", "Number of entries"}, {"ObjectType", "7"},
                     {"Denotation", "Number of entries"}, {"DataType", "0x5"},
                     {"PDOMapping", "0x0"}, {"AccessType", "rw"}, {"DefaultValue", "2"},
                     {"ParameterValue", "2"}};
    // A new section gets a lower-case name with the sub-index in hexadecimal, so sub-index 10
    // becomes 1a01suba. A null value leaves out both value keys instead of writing empty ones.
    QTest::newRow("addSub, new section, sub-index 10, mappable, no value")
        << WriterOp([](DCFWriter& w) {
               return w.addSub(0x1A01, 10, CAN::UNSIGNED64, "Entry 10", "rw", true, QString());
           })
        << "1a01suba"
        << KeyValues{{"ParameterName", "Entry 10"}, {"ObjectType", "7"}, {"Denotation", "Entry 10"},
                     {"DataType", "0x1b"}, {"PDOMapping", "0x1"}, {"AccessType", "rw"}};
    // The value is given, but as the sub-index is not 0 it goes only to ParameterValue.
    QTest::newRow("addSub, sub-index 1 has no default")
        << WriterOp([](DCFWriter& w) {
               return w.addSub(0x1A01, 1, CAN::UNSIGNED32, "Entry 1", "rw", false, "0x60000108");
           })
        << "1a01sub1"
        << KeyValues{{"ParameterName", "Entry 1"}, {"ObjectType", "7"}, {"Denotation", "Entry 1"},
                     {"DataType", "0x7"}, {"PDOMapping", "0x0"}, {"AccessType", "rw"},
                     {"ParameterValue", "0x60000108"}};
    // addNVSub takes no mapping flag but derives it: PDOMapping is 0x0 for sub-index 0 and 0x1 for
    // the sub-index 3 of the next row. Unlike addSub, it writes no DefaultValue for sub-index 0.
    QTest::newRow("addNVSub, sub-index 0 not mappable")
        << WriterOp([](DCFWriter& w) {
               return w.addNVSub(0x2100, 0, CAN::UNSIGNED8, "Count", "ro", "3");
           })
        << "2100sub0"
        << KeyValues{{"ParameterName", "Count"}, {"ObjectType", "7"}, {"Denotation", "Count"},
                     {"DataType", "0x5"}, {"PDOMapping", "0x0"}, {"AccessType", "ro"},
                     {"ParameterValue", "3"}};
    QTest::newRow("addNVSub, other sub-index mappable, empty value")
        << WriterOp([](DCFWriter& w) {
               return w.addNVSub(0x2100, 3, CAN::INTEGER16, "Value 3", "rw", QString());
           })
        << "2100sub3"
        << KeyValues{{"ParameterName", "Value 3"}, {"ObjectType", "7"}, {"Denotation", "Value 3"},
                     {"DataType", "0x3"}, {"PDOMapping", "0x1"}, {"AccessType", "rw"}};
    // The data type is passed but does not end up in the section; it belongs to the sub-index
    // sections. RECORD is written as object type 9, and the array of the next row as 8.
    QTest::newRow("addIndex")
        << WriterOp([](DCFWriter& w) {
               return w.addIndex(0x1A01, CAN::UNSIGNED32, CANopen::RECORD, "TPDO2 mapping", 3);
           })
        << "1a01" << KeyValues{{"ParameterName", "TPDO2 mapping"}, {"ObjectType", "9"}, {"SubNumber", "3"}};
    QTest::newRow("addNVArray")
        << WriterOp([](DCFWriter& w) { return w.addNVArray(0x2100, CAN::UNSIGNED8, "Values", 4); })
        << "2100" << KeyValues{{"ParameterName", "Values"}, {"ObjectType", "8"}, {"SubNumber", "4"}};
    // The writer method returns nothing, so the wrapper reports success itself. The arguments are
    // bit rate, net number, network name, node number and node name, an order unlike that of the
    // keys. The section name has to match letter for letter, with its single m.
    QTest::newRow("device commissioning")
        << WriterOp([](DCFWriter& w) {
               w.updateDeviceCommisioning(250, 1, "Plant net", 5, "Valve");
               return true;
           })
        << "DeviceComissioning"
        << KeyValues{{"Baudrate", "250"}, {"NodeID", "5"}, {"NetNumber", "1"},
                     {"NetworkName", "Plant net"}, {"NodeName", "Valve"}};
    // This object has no section for sub-index 0, so the value lands in section 1000 itself. The
    // null denotation adds no key.
    QTest::newRow("value of sub-index 0 goes to the object section")
        << WriterOp([](DCFWriter& w) { return w.setParameterValue(0x1000, 0, "0x191", QString()); })
        << "1000"
        << KeyValues{{"ParameterName", "Device type"}, {"ObjectType", "0x7"}, {"DataType", "0x0007"},
                     {"AccessType", "ro"}, {"DefaultValue", "0x00000000"}, {"ParameterValue", "0x191"}};
    // Here section 1A00sub0 exists, so sub-index 0 goes there and not to 1A00. The section is
    // found in the file's spelling, and no second one in lower case is made.
    QTest::newRow("value and denotation in the file's spelling")
        << WriterOp([](DCFWriter& w) { return w.setParameterValue(0x1A00, 0, "3", "three"); })
        << "1A00sub0"
        << KeyValues{{"ParameterName", "Number of entries"}, {"ObjectType", "0x7"},
                     {"DataType", "0x0005"}, {"AccessType", "rw"}, {"ParameterValue", "3"},
                     {"Denotation", "three"}};
    // Setting only the denotation must not create a ParameterValue key.
    QTest::newRow("denotation only")
        << WriterOp([](DCFWriter& w) { return w.setDenotation(0x2000, 1, "first"); })
        << "2000sub1"
        << KeyValues{{"ParameterName", "Element 1"}, {"ObjectType", "0x7"}, {"DataType", "0x0006"},
                     {"AccessType", "rw"}, {"Denotation", "first"}};
    QTest::newRow("other setting")
        << WriterOp([](DCFWriter& w) {
               w.updateOtherSettings("FileInfo", "FileVersion", "2");
               return true;
           })
        << "FileInfo" << KeyValues{{"FileName", "dcfwriter.dcf"}, {"FileVersion", "2"}};
    // Section and key are both matched without regard to case, so the old entry is replaced and no
    // second one appears beside it.
    QTest::newRow("names in another case keep the file's spelling")
        << WriterOp([](DCFWriter& w) {
               w.updateOtherSettings("fileinfo", "FILEVERSION", "3");
               return true;
           })
        << "FileInfo" << KeyValues{{"FileName", "dcfwriter.dcf"}, {"FileVersion", "3"}};
}

void TestDcfWriter::writers()
{
    QFETCH(WriterOp, op);
    QFETCH(QString, section);
    QFETCH(KeyValues, expected);
    {
        DCFWriter writer;
        QVERIFY(writer.setDCFFile(mFile));
        QVERIFY(op(writer));
        QVERIFY(writer.writeFile());
    }
    // Comparing the whole map catches keys that should not be there as well as missing ones. The
    // explicit this is needed because the fetched variable hides the method of the same name.
    QCOMPARE(this->section(section), expected);
}

void TestDcfWriter::valueForMissingObjectWritesNothing()
{
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mFile));
    // Written once before the snapshot, so that the changes made by opening are already part of
    // it.
    QVERIFY(writer.writeFile());
    const QStringList before = sections();
    // Both calls report success although their target is absent: object 0x3000 does not exist, and
    // 0x1A00 has no sub-index 5. Callers cannot tell from the result whether anything was stored.
    QVERIFY(writer.setParameterValue(0x3000, 0, "1", "d"));
    QVERIFY(writer.setParameterValue(0x1A00, 5, "1", QString()));
    QVERIFY(writer.writeFile());
    QCOMPARE(sections(), before);
}

void TestDcfWriter::existence()
{
    DCFWriter writer;
    QVERIFY(writer.setDCFFile(mFile));
    QVERIFY(writer.existIndex(0x1A00)); // the file spells it 1A00
    QVERIFY(writer.existIndex(0x1000));
    QVERIFY(!writer.existIndex(0x1A01));
    QVERIFY(writer.existSub(0x1A00, 1));
    // The section is spelled 2A02SUB1 in the file, so the lookup has to ignore case in the word as
    // well as in the digits.
    QVERIFY(writer.existSub(0x2A02, 1));
    // An object without sub-index sections has no sub-index 0 either, even though its own section
    // exists.
    QVERIFY(!writer.existSub(0x1000, 0));
}

// delIndex removes only the object's own section. A caller that wants the whole object gone has to
// call delSub for its sub-indexes too.
void TestDcfWriter::delIndexKeepsSubSections()
{
    {
        DCFWriter writer;
        QVERIFY(writer.setDCFFile(mFile));
        QVERIFY(writer.delIndex(0x2000));
        QVERIFY(writer.delIndex(0x1A00));
        QVERIFY(writer.writeFile());
    }
    const QStringList names = sections();
    QVERIFY(!names.contains("2000"));
    QVERIFY(!names.contains("1A00"));
    QVERIFY(names.contains("2000sub0"));
    QVERIFY(names.contains("2000sub1"));
    QVERIFY(names.contains("1A00sub1"));
}

void TestDcfWriter::delSubSpellings_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    // The three rows cover the spellings a file may use for one section; delSub gets only numbers
    // and has to find each of them.
    QTest::newRow("as written") << 0x2A01 << "2a01sub1";
    QTest::newRow("all upper case") << 0x2A02 << "2A02SUB1";
    QTest::newRow("upper-case index digits") << 0x2A03 << "2A03sub1";
}

void TestDcfWriter::delSubSpellings()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    const int before = sections().size();
    {
        DCFWriter writer;
        QVERIFY(writer.setDCFFile(mFile));
        QVERIFY(writer.delSub(quint16(index), 1));
        QVERIFY(writer.writeFile());
    }
    QVERIFY(!sections().contains(name));
    // Exactly one section may go. The count was taken before the writer opened the file, so this
    // also shows that opening drops no whole section.
    QCOMPARE(sections().size(), before - 1);
}

void TestDcfWriter::optionalObjects()
{
    const KeyValues mandatory = section("MandatoryObjects");
    {
        DCFWriter writer;
        QVERIFY(writer.setDCFFile(mFile));
        // Unsorted and with a duplicate: the list is written sorted and without repeats, so three
        // inputs become two entries numbered from 1, with SupportedObjects 2. The full comparison
        // also shows that no old entry is left.
        writer.updateOptionalObjects({0x2001, 0x2000, 0x2001});
        QVERIFY(writer.writeFile());
    }
    QCOMPARE(section("OptionalObjects"),
             (KeyValues{{"1", "0x2000"}, {"2", "0x2001"}, {"SupportedObjects", "2"}}));
    QCOMPARE(section("MandatoryObjects"), mandatory);
}

void TestDcfWriter::withoutFile()
{
    DCFWriter writer;
    QVERIFY(!writer.setDCFFile(mDir.filePath("missing.dcf")));
    // Without a file, writing, lookups and additions return false, and lastError gives a text.
    QVERIFY(!writer.writeFile());
    QVERIFY(!writer.lastError().isEmpty());
    QVERIFY(!writer.existIndex(0x1000));
    QVERIFY(!writer.addIndex(0x2000, CAN::UNSIGNED8, CANopen::VAR, "x", 0));

    // A writer that has a file keeps it when a later file is missing.
    QVERIFY(writer.setDCFFile(mFile));
    // A failed open leaves the writer on its earlier file, so lookups and writing go on working
    // with that one.
    QVERIFY(!writer.setDCFFile(mDir.filePath("missing.dcf")));
    QVERIFY(writer.existIndex(0x1000));
    QVERIFY(writer.writeFile());
}

QTEST_MAIN(TestDcfWriter)
#include "tst_dcfwriter.moc"
