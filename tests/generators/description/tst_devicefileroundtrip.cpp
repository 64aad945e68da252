// Device files written elsewhere, read in and written back out: what the
// EDS reader takes from [DeviceInfo] (granularity, identity numbers), the
// numeric keys the writer fills, node-id formulas in every spelling, string
// defaults with TABs, and independent readers of the written file:
// python-canopen, and a strict configparser-based reader of our own.

#include "cohelper.h"
#include "edsgenerator.h"
#include "edsimporter.h"
#include "edsparser.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "xddgenerator.h"
#include "xddimporter.h"

#include "../../import/importrunner.h"
#include "generatedtext.h"
#include "writerrun.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(ZVX_TEST_DATA_DIR "/devicefiles/") + QLatin1String(name);
}

// The keys of a section of an INI text with their values, in file order.
QList<QPair<QString, QString>> sectionEntries(const QString &text, const QString &section)
{
    QList<QPair<QString, QString>> entries;
    bool inside = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inside = line.compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
        else if (inside && line.contains(QLatin1Char('=')))
            entries << qMakePair(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return entries;
}

QString entry(const QString &text, const QString &section, const QString &key)
{
    for (const auto &e : sectionEntries(text, section)) {
        if (e.first == key)
            return e.second;
    }
    return QStringLiteral("(missing)");
}

// An EDS text without the lines that hold the time it was written.
QString maskedDates(const QString &text)
{
    static const QRegularExpression dates(QStringLiteral("^(Creation|Modification)(Time|Date)=.*$"),
                                          QRegularExpression::MultilineOption);
    QString masked = text;
    return masked.replace(dates, QStringLiteral("\\1\\2=<masked>"));
}

// The Python of the system, or an empty text.
QString systemPython()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import configparser")});
    if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        return QStringLiteral("/usr/bin/python3");
    return QString();
}

QString pythonWithCanopen()
{
    for (const QString &python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import canopen")});
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return QString();
}

} // namespace

class TestDeviceFileRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noEmptyNumericKey_data();
    void noEmptyNumericKey();
    void independentReader_data();
    void independentReader();
    void identityAndGranularity();
    void identityNumbersKept_data();
    void identityNumbersKept();
    void nodeIdFormulaSpellings_data();
    void nodeIdFormulaSpellings();
    void stringDefaultKeepsTab();
    void yesNoKeysAsNumbers();
    void strictReader_data();
    void strictReader();
    void descriptionsThroughThreeTrips_data();
    void descriptionsThroughThreeTrips();
    void compactArrayLimits_data();
    void compactArrayLimits();
    void identityNumbersLeaveNoRecordAlone_data();
    void identityNumbersLeaveNoRecordAlone();
    void vendorValuesThroughThreeTrips_data();
    void vendorValuesThroughThreeTrips();
    void lineWithoutObjectsFrom0x1000();
    void identityTextsNoNumber_data();
    void identityTextsNoNumber();
    void windows1252TextsAtTheirBound_data();
    void windows1252TextsAtTheirBound();
    void ownXddStringKinds();
    void numberTextsReadBack_data();
    void numberTextsReadBack();

private:
    // Imports the file, writes the line's EDS and imports that into a new
    // project: the written file reads back without a fault.
    void ownEdsReadsBack(const QString &path, QStringList &notes);
    // Imports the file into line 0 and writes the line's EDS; the written
    // text, or an empty text when a step failed.
    QString importAndWrite(const QString &path, QStringList *notes = nullptr, bool dcfMode = false);
    // Writes the EDS of line 0 as Device.eds; its text, or an empty text
    // when the writer failed.
    QString write();
    QStringList check();

    std::unique_ptr<ObjectDataBase> mDb;
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestDeviceFileRoundTrip::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
}

void TestDeviceFileRoundTrip::init()
{
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestDeviceFileRoundTrip::cleanup()
{
    mDb.reset();
    mDir.reset();
}

QString TestDeviceFileRoundTrip::importAndWrite(const QString &path, QStringList *notes, bool dcfMode)
{
    // A project's line keeps the settings of earlier work; the file's
    // absent keys clear them.
    mDb->setDescriptionSettingsLine(0);
    mDb->setDescriptionSettingsValue(QStringLiteral("BaudRate_250"), QStringLiteral("1"));
    EDSImporter importer;
    importer.setDatabase(mDb.get());
    importer.setActiveLine(0);
    importer.setImportFileName(path);
    importer.dcfMode = dcfMode;
    const ImportRun run = runImport(importer);
    if (!run.errors.isEmpty()) {
        qWarning() << run.errors;
        return QString();
    }
    if (notes)
        *notes = importer.getWarnings();
    return write();
}

QString TestDeviceFileRoundTrip::write()
{
    EDSGenerator writer(QString(), false, false);
    writer.setOutputDirectory(mDir->path());
    writer.setDataBase(mDb.get());
    writer.setProjectName(QStringLiteral("Device"));
    writer.setActiveLine(0);
    if (!writer.checkWritability() || writer.startGeneration() != AbstractGenerator::Done)
        return QString();
    writer.wait();
    if (QThread *thread = writer.getWorkerThread())
        thread->wait();
    return GeneratedText::read(mDir->filePath(QStringLiteral("Device.eds")));
}

QStringList TestDeviceFileRoundTrip::check()
{
    ModelChecker checker;
    QStringList findings;
    connect(&checker, &ModelChecker::newError, this, [&findings](const QString &f) { findings << f; },
            Qt::DirectConnection);
    bool corrected = false;
    checker.startCANopenCheck(0, mDb.get(), corrected);
    return findings;
}

void TestDeviceFileRoundTrip::noEmptyNumericKey_data()
{
    QTest::addColumn<QString>("file");
    // Without DummyUsage, baud rates, LSS and granularity.
    QTest::newRow("sparse device information") << fixture("sparse.eds");
    // Identity numbers only in [DeviceInfo].
    QTest::newRow("identity in device information") << fixture("identity.eds");
}

// Every key a reader takes as a number has a value: an empty one is no
// number to any reader.
void TestDeviceFileRoundTrip::noEmptyNumericKey()
{
    QFETCH(QString, file);
    const QString text = importAndWrite(file);
    QVERIFY(!text.isEmpty());

    const QMap<QString, QStringList> numeric = {
        {QStringLiteral("FileInfo"), {QStringLiteral("FileVersion"), QStringLiteral("FileRevision")}},
        {QStringLiteral("DummyUsage"),
         {QStringLiteral("Dummy0001"), QStringLiteral("Dummy0002"), QStringLiteral("Dummy0003"),
          QStringLiteral("Dummy0004"), QStringLiteral("Dummy0005"), QStringLiteral("Dummy0006"),
          QStringLiteral("Dummy0007")}},
        {QStringLiteral("DeviceInfo"),
         {QStringLiteral("VendorNumber"), QStringLiteral("ProductNumber"), QStringLiteral("RevisionNumber"),
          QStringLiteral("BaudRate_10"), QStringLiteral("BaudRate_20"), QStringLiteral("BaudRate_50"),
          QStringLiteral("BaudRate_125"), QStringLiteral("BaudRate_250"), QStringLiteral("BaudRate_500"),
          QStringLiteral("BaudRate_800"), QStringLiteral("BaudRate_1000"), QStringLiteral("NrOfRXPDO"),
          QStringLiteral("NrOfTXPDO"), QStringLiteral("SimpleBootUpSlave"), QStringLiteral("SimpleBootUpMaster"),
          QStringLiteral("LSS_Supported"), QStringLiteral("Granularity"),
          QStringLiteral("DynamicChannelsSupported"), QStringLiteral("GroupMessaging")}},
    };
    for (auto section = numeric.constBegin(); section != numeric.constEnd(); ++section) {
        for (const QString &key : section.value()) {
            const QString value = entry(text, section.key(), key);
            QVERIFY2(value != QLatin1String("(missing)"), qPrintable(key));
            bool ok = false;
            value.toULongLong(&ok, 0);
            QVERIFY2(ok, qPrintable(QStringLiteral("%1=%2").arg(key, value)));
        }
    }
    // A key the file lacks is written as 0: absent from [DeviceInfo], it
    // clears the line's old value; without [DummyUsage] there is none.
    if (file.endsWith(QLatin1String("sparse.eds"))) {
        QCOMPARE(entry(text, QStringLiteral("DummyUsage"), QStringLiteral("Dummy0001")), QStringLiteral("0"));
        QCOMPARE(entry(text, QStringLiteral("DeviceInfo"), QStringLiteral("BaudRate_250")), QStringLiteral("0"));
        QCOMPARE(entry(text, QStringLiteral("DeviceInfo"), QStringLiteral("LSS_Supported")), QStringLiteral("0"));
    }
}

void TestDeviceFileRoundTrip::independentReader_data()
{
    noEmptyNumericKey_data();
}

// python-canopen reads the written file with its device information and
// the objects of the source file.
void TestDeviceFileRoundTrip::independentReader()
{
    QFETCH(QString, file);
    const QString python = pythonWithCanopen();
    if (python.isEmpty())
        QSKIP("No Python with the canopen module (python-canopen) is installed; the written EDS is not read "
              "by it.");
    const QString text = importAndWrite(file);
    QVERIFY(!text.isEmpty());
    const QString script = QStringLiteral(
        "import sys, canopen\n"
        "od = canopen.import_od(sys.argv[1], 1)\n"
        "info = od.device_information\n"
        "print(info.vendor_number, info.product_number, info.revision_number, sorted(info.allowed_baudrates))\n"
        "print(' '.join('%04x' % index for index in sorted(od.indices)))\n");
    QProcess reader;
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(python, {QStringLiteral("-c"), script, mDir->filePath(QStringLiteral("Device.eds"))});
    QVERIFY(reader.waitForFinished(60000));
    const QString out = QString::fromUtf8(reader.readAll());
    QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0, qPrintable(out));
    const QStringList lines = out.split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 2, qPrintable(out));
    if (file.endsWith(QLatin1String("identity.eds"))) {
        QCOMPARE(lines.at(0), QStringLiteral("1234 65538 196612 [125000, 250000, 500000, 1000000]"));
        QVERIFY2(lines.at(1).contains(QLatin1String("1008 1014 1017 1018 1800 1a00 2000")), qPrintable(out));
    } else {
        QCOMPARE(lines.at(0), QStringLiteral("291 2 3 []"));
        QVERIFY2(lines.at(1).startsWith(QLatin1String("1000 1001 1018")), qPrintable(out));
    }
}

// Granularity and the identity numbers of [DeviceInfo] come in with the
// file, go out again, and satisfy the model check.
void TestDeviceFileRoundTrip::identityAndGranularity()
{
    QStringList notes;
    const QString text = importAndWrite(fixture("identity.eds"), &notes);
    QVERIFY(!text.isEmpty());

    QCOMPARE(mDb->getDescriptionSettingsValue(QStringLiteral("Granularity")), QStringLiteral("8"));
    QCOMPARE(mDb->getSubIndexValue(0, 0x1018, 1), QStringLiteral("0x000004D2"));
    QCOMPARE(mDb->getSubIndexValue(0, 0x1018, 2), QStringLiteral("0x00010002"));
    QCOMPARE(mDb->getSubIndexValue(0, 0x1018, 3), QStringLiteral("0x00030004"));
    // Each filled-in value is named.
    QCOMPARE(notes.filter(QStringLiteral("Object 0x1018 sub-index")).size(), 3);
    QVERIFY2(notes.contains(QStringLiteral(
                 "Object 0x1018 sub-index 1 has no default value; it takes VendorNumber=0x000004D2 of [DeviceInfo].")),
             qPrintable(notes.join(QLatin1Char('\n'))));

    QCOMPARE(entry(text, QStringLiteral("DeviceInfo"), QStringLiteral("Granularity")), QStringLiteral("8"));
    QCOMPARE(entry(text, QStringLiteral("DeviceInfo"), QStringLiteral("VendorNumber")), QStringLiteral("0x000004D2"));
    QCOMPARE(entry(text, QStringLiteral("DeviceInfo"), QStringLiteral("ProductNumber")),
             QStringLiteral("0x00010002"));
    QCOMPARE(entry(text, QStringLiteral("DeviceInfo"), QStringLiteral("RevisionNumber")),
             QStringLiteral("0x00030004"));

    const QStringList findings = check();
    const QString all = findings.join(QLatin1Char('\n'));
    QVERIFY2(findings.filter(QStringLiteral("Object 0x1018")).filter(QStringLiteral("is empty")).isEmpty(),
             qPrintable(all));
    QVERIFY2(findings.filter(QStringLiteral("granularity of 0")).isEmpty(), qPrintable(all));
    QVERIFY2(findings.filter(QStringLiteral("is no number of the data type")).isEmpty(), qPrintable(all));

    // Read back, the written file gives the same device information.
    ObjectDataBase again;
    QVERIFY(again.createNewDataBase());
    again.setDescriptionSettingsLine(0);
    EDSImporter importer;
    importer.setDatabase(&again);
    importer.setActiveLine(0);
    importer.setImportFileName(mDir->filePath(QStringLiteral("Device.eds")));
    QCOMPARE(runImport(importer).errors, QStringList());
    QCOMPARE(again.getDescriptionSettingsValue(QStringLiteral("Granularity")), QStringLiteral("8"));
    QCOMPARE(again.getSubIndexValue(0, 0x1018, 1), QStringLiteral("0x000004D2"));
}

void TestDeviceFileRoundTrip::identityNumbersKept_data()
{
    QTest::addColumn<QStringList>("deviceInfo"); // the three numbers of [DeviceInfo]
    QTest::addColumn<QByteArray>("identity");    // the file's sections of object 0x1018
    QTest::addColumn<QStringList>("numbers");    // sub-indices 1 to 3 afterwards, empty: none
    QTest::addColumn<int>("taken");           // how many of them came from [DeviceInfo]
    const QStringList deviceInfo{"0x00000123", "1000", "0x00010002"};
    const QByteArray record = "[1018]\nParameterName=Identity object\nObjectType=0x9\n";
    const auto sub = [](int n, const char *value) {
        return QByteArray("\n[1018sub") + QByteArray::number(n) + "]\nParameterName=Entry "
            + QByteArray::number(n) + "\nObjectType=0x7\nDataType=0x000" + (n == 0 ? "5" : "7")
            + "\nAccessType=ro\nDefaultValue=" + value + "\nPDOMapping=0\n";
    };
    QTest::newRow("no 0x1018") << deviceInfo << QByteArray() << deviceInfo << 3;
    QTest::newRow("0x1018 with sub-indices 0 and 4 only")
        << deviceInfo << record + "SubNumber=2\n" + sub(0, "4") + sub(4, "0x55") << deviceInfo << 3;
    QTest::newRow("0x1018 with sub-index 1 only, counting 1")
        << deviceInfo << record + "SubNumber=2\n" + sub(0, "1") + sub(1, "0x00000123") << deviceInfo << 2;
    // The object's own values win.
    QTest::newRow("contradicting 0x1018")
        << deviceInfo << record + "SubNumber=4\n" + sub(0, "3") + sub(1, "0x999") + sub(2, "0x7") + sub(3, "0x8")
        << QStringList{"0x999", "0x7", "0x8"} << 0;
    // 0 is what a writer states for no number: no object is made of it.
    QTest::newRow("no 0x1018, numbers 0") << QStringList{"0", "0", "0x0"} << QByteArray() << QStringList() << 0;
}

// The identity numbers of [DeviceInfo] stand in for the sub-indices 1 to 3
// of object 0x1018 that the file lacks (or for the whole object): they are
// created, named in the notes, written back to the EDS and pass the check.
void TestDeviceFileRoundTrip::identityNumbersKept()
{
    QFETCH(QStringList, deviceInfo);
    QFETCH(QByteArray, identity);
    QFETCH(QStringList, numbers);
    QFETCH(int, taken);
    QFile source(fixture("sparse.eds"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray content = source.readAll();
    content.replace("VendorNumber=0x00000123", "VendorNumber=" + deviceInfo.at(0).toLatin1())
        .replace("ProductNumber=0x2", "ProductNumber=" + deviceInfo.at(1).toLatin1())
        .replace("RevisionNumber=0x3", "RevisionNumber=" + deviceInfo.at(2).toLatin1());
    content.truncate(content.indexOf("[1018]"));
    content += identity;
    const QString path = mDir->filePath(QStringLiteral("identity.eds"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    out.close();

    QStringList notes;
    const QString text = importAndWrite(path, &notes);
    QVERIFY(!text.isEmpty());
    static const char *const keys[] = {"VendorNumber", "ProductNumber", "RevisionNumber"};
    QCOMPARE(mDb->existIndex(0, 0x1018), !numbers.isEmpty());
    if (numbers.isEmpty()) {
        QCOMPARE(notes.filter(QStringLiteral("Object 0x1018")), QStringList());
        for (const char *key : keys)
            QCOMPARE(entry(text, QStringLiteral("DeviceInfo"), QLatin1String(key)), QStringLiteral("0"));
        return;
    }
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(mDb->getSubIndexValue(0, 0x1018, quint8(n)), numbers.at(n - 1));
        QCOMPARE(entry(text, QStringLiteral("DeviceInfo"), QLatin1String(keys[n - 1])), numbers.at(n - 1));
        QCOMPARE(entry(text, QStringLiteral("1018sub%1").arg(n), QStringLiteral("DefaultValue")), numbers.at(n - 1));
    }
    QCOMPARE(notes.filter(QStringLiteral("Object 0x1018 sub-index")).size(), taken);
    if (taken == 3)
        QVERIFY2(notes.contains(QStringLiteral(
                     "Object 0x1018 sub-index 2 has no default value; it takes ProductNumber=1000 of [DeviceInfo].")),
                 qPrintable(notes.join(QLatin1Char('\n'))));
    if (identity.contains("[1018sub4]"))
        QCOMPARE(mDb->getSubIndexValue(0, 0x1018, 4), QStringLiteral("0x55"));
    const QString count = mDb->getSubIndexValue(0, 0x1018, 0);
    QVERIFY2(count.toUInt(nullptr, 0) >= 3, qPrintable(count));

    const QStringList findings = check();
    QVERIFY2(findings.filter(QStringLiteral("0x1018")).isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
}

void TestDeviceFileRoundTrip::nodeIdFormulaSpellings_data()
{
    QTest::addColumn<QString>("cobId");
    QTest::newRow("plain") << "$NODEID+0x180";
    QTest::newRow("blanks around the plus") << "$NODEID + 0x180";
    QTest::newRow("mixed case with blanks") << "$NodeID + 0x180";
    QTest::newRow("lower case, blank before the plus") << "$nodeid  +0x180";
    QTest::newRow("decimal offset") << "$NODEID + 384";
    QTest::newRow("number first") << "0x180+$NODEID";
    QTest::newRow("number first, blanks, lower case") << "0x180 + $nodeid";
    QTest::newRow("decimal number first, mixed case") << "384+$NodeID";
}

// Every spelling of the node-id formula passes the model check as the
// plain one does and goes out as written.
void TestDeviceFileRoundTrip::nodeIdFormulaSpellings()
{
    QFETCH(QString, cobId);
    QFile source(fixture("identity.eds"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray content = source.readAll();
    content.replace("DefaultValue=$NODEID + 0x180", "DefaultValue=" + cobId.toUtf8());
    const QString path = mDir->filePath(QStringLiteral("formula.eds"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    out.close();

    const QString text = importAndWrite(path);
    QVERIFY(!text.isEmpty());
    QCOMPARE(mDb->getSubIndexValue(0, 0x1800, 1), cobId);
    QCOMPARE(entry(text, QStringLiteral("1800sub1"), QStringLiteral("DefaultValue")), cobId);
    const QStringList findings = check();
    QVERIFY2(findings.filter(QStringLiteral("is no number of the data type")).isEmpty(),
             qPrintable(findings.join(QLatin1Char('\n'))));
    QVERIFY2(findings.filter(QStringLiteral("0x1800")).filter(QStringLiteral("Error")).isEmpty(),
             qPrintable(findings.join(QLatin1Char('\n'))));
}

// A TAB inside a string default comes in and goes out as a TAB.
void TestDeviceFileRoundTrip::stringDefaultKeepsTab()
{
    const QString text = importAndWrite(fixture("identity.eds"));
    QVERIFY(!text.isEmpty());
    const QString name = QStringLiteral("Drive\tunit A");
    QCOMPARE(mDb->getSubIndexValue(0, 0x1008, 0), name);
    QCOMPARE(entry(text, QStringLiteral("1008"), QStringLiteral("DefaultValue")), name);

    // Kept in the project's text form and read back from it.
    const QString project = mDir->filePath(QStringLiteral("Device.qvxt"));
    QVERIFY(mDb->toText(project));
    ObjectDataBase reopened;
    QVERIFY(reopened.createNewDataBase());
    QVERIFY(reopened.fromText(project));
    QCOMPARE(reopened.getSubIndexValue(0, 0x1008, 0), name);
}

// A yes/no key that the file spells as a word or in hexadecimal is written
// as 0 or 1, which every reader takes.
void TestDeviceFileRoundTrip::yesNoKeysAsNumbers()
{
    const QString text = importAndWrite(fixture("spellings.eds"));
    QVERIFY(!text.isEmpty());
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("BaudRate_125"), QStringLiteral("1")}, {QStringLiteral("BaudRate_250"), QStringLiteral("1")},
        {QStringLiteral("BaudRate_500"), QStringLiteral("0")}, {QStringLiteral("LSS_Supported"), QStringLiteral("0")},
        {QStringLiteral("SimpleBootUpSlave"), QStringLiteral("1")}, {QStringLiteral("Granularity"), QStringLiteral("0x8")},
    };
    for (const auto &key : expected)
        QCOMPARE(entry(text, QStringLiteral("DeviceInfo"), key.first), key.second);
    QStringList dummies;
    for (int n = 1; n <= 7; ++n)
        dummies << entry(text, QStringLiteral("DummyUsage"), QStringLiteral("Dummy000%1").arg(n));
    QCOMPARE(dummies.join(QLatin1Char(' ')), QStringLiteral("0 1 1 1 1 1 1"));
}

void TestDeviceFileRoundTrip::strictReader_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("dcfMode");
    // A project as it is, or a device file imported into a new project.
    QTest::newRow("pump example") << QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt") << false;
    QTest::newRow("gateway example") << QStringLiteral(ZVX_SOURCE_DIR "/examples/gateway.qvxp") << false;
    QTest::newRow("sparse device information") << fixture("sparse.eds") << false;
    QTest::newRow("identity in device information") << fixture("identity.eds") << false;
    // Blanks around "=", comments, empty default values and limits, a
    // compact array, object links, formulas with blanks and in mixed case.
    QTest::newRow("vendor EDS") << fixture("vendor.eds") << false;
    // The same with a commissioning section, parameter values and a
    // denotation.
    QTest::newRow("vendor DCF") << fixture("vendor.dcf") << false;
    // Its parameter values as the default values, as the object import
    // dialog reads a DCF.
    QTest::newRow("vendor DCF, parameter values") << fixture("vendor.dcf") << true;
    // Reals, 64-bit and negative numbers, a domain without a default, a
    // comment behind a value.
    QTest::newRow("data type kinds") << fixture("kinds.eds") << false;
    // Keys and section names in lower case, values with trailing blanks,
    // yes/no keys as words and numbers in hexadecimal.
    QTest::newRow("spellings") << fixture("spellings.eds") << false;
}

// The written EDS is read by a strict configparser-based reader without a
// finding: no duplicate, every numeric key a number, every yes/no key 0 or
// 1.
void TestDeviceFileRoundTrip::strictReader()
{
    QFETCH(QString, source);
    QFETCH(bool, dcfMode);
    const QString python = systemPython();
    if (python.isEmpty())
        QSKIP("No /usr/bin/python3; the written EDS is not read by the strict reader.");
    QString text;
    if (source.endsWith(QLatin1String(".eds")) || source.endsWith(QLatin1String(".dcf"))) {
        text = importAndWrite(source, nullptr, dcfMode);
    } else {
        mDb = std::make_unique<ObjectDataBase>();
        QVERIFY2(mDb->openDataBase(source, true), qPrintable(mDb->getLastErrorString()));
        text = write();
    }
    QVERIFY(!text.isEmpty());

    QProcess reader;
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(python, {QStringLiteral(ZVX_TEST_DATA_DIR "/strict_eds_reader.py"),
                          mDir->filePath(QStringLiteral("Device.eds"))});
    QVERIFY(reader.waitForFinished(60000));
    const QString out = QString::fromUtf8(reader.readAll());
    QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0, qPrintable(out));
    QCOMPARE(out, QString());
}

void TestDeviceFileRoundTrip::numberTextsReadBack_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");   // the default, and both limits unless it is a formula
    QTest::addColumn<QString>("written"); // in our EDS
    const int u8 = CAN::UNSIGNED8, u16 = CAN::UNSIGNED16, u32 = CAN::UNSIGNED32, u64 = CAN::UNSIGNED64;
    const int i16 = CAN::INTEGER16, i32 = CAN::INTEGER32;
    const QString zeros(22, QLatin1Char('0'));
    QTest::newRow("hex, leading zeros") << u16 << "0x" + zeros + "1" << "0x1";
    QTest::newRow("hex, upper-case prefix and digits") << u32 << "0X" + zeros + "AB" << "0xab";
    QTest::newRow("octal, leading zeros") << u16 << zeros + "010" << "010";
    QTest::newRow("zero, octal") << u8 << zeros + "0" << "0";
    QTest::newRow("octal with a sign") << u16 << "+" + zeros + "012" << "012";
    QTest::newRow("signed hex, two's complement") << i16 << "0x" + zeros + "FFF0" << "0xfff0";
    QTest::newRow("signed hex with a sign") << i16 << "-0x" + zeros + "10" << "0xfff0";
    QTest::newRow("signed octal") << i32 << "-" + zeros + "017" << "-017";
    QTest::newRow("hex, zeros and blanks around") << u16 << "  0x" + zeros + "1  " << "0x1";
    QTest::newRow("64 bits, hex zeros") << u64 << "0x" + zeros + "FFFFFFFFFFFFFFFF" << "0xffffffffffffffff";
    QTest::newRow("formula, padded offset") << u32 << "$NODEID+0x" + zeros + "80" << "$NODEID+0x80";
    QTest::newRow("formula, offset first, blanks") << u32 << "0x" + zeros + "180 + $nodeid" << "0x180+$nodeid";
    QTest::newRow("formula, octal offset") << u32 << "$NodeID + " + zeros + "0200" << "$NodeID+0200";
    // Texts the reader takes stay as they are.
    QTest::newRow("short hex with zeros") << u16 << "0x0001" << "0x0001";
    QTest::newRow("short formula with blanks") << u32 << "$NODEID + 0x180" << "$NODEID + 0x180";
    QTest::newRow("signed decimal") << i16 << "-32768" << "-32768";
    QTest::newRow("64 bits") << u64 << "18446744073709551615" << "18446744073709551615";
}

// A value the check takes, however many leading zeros it has, is written
// into our EDS so that our reader takes the file; read back field by field,
// each default and limit is the text written and the number it was.
void TestDeviceFileRoundTrip::numberTextsReadBack()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, written);
    QVERIFY(!importAndWrite(fixture("identity.eds")).isEmpty());
    const bool formula = COHelper::splitNodeIdFormula(value);
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Setting");
    object.objecttype = CANopen::VAR;
    object.datatype = quint16(type);
    QVERIFY(mDb->addIndex(0, 0x2100, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = object.name;
    sub.datatype = quint16(type);
    sub.accesstype = QStringLiteral("rw");
    sub.defaultvalue = value;
    sub.defaultineds = true;
    sub.writedefaulttoeds = 2;
    sub.limitineds = !formula;
    sub.lowlimit = formula ? QString() : value;
    sub.uplimit = formula ? QString() : value;
    QVERIFY(mDb->addSubIndex(0, 0x2100, 0, sub));
    const QStringList refused = check().filter(QStringLiteral("0x2100")).filter(QStringLiteral("Error"));
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));

    const QString text = write();
    QVERIFY(!text.isEmpty());
    QCOMPARE(entry(text, QStringLiteral("2100"), QStringLiteral("DefaultValue")), written);
    if (!formula) {
        QCOMPARE(entry(text, QStringLiteral("2100"), QStringLiteral("LowLimit")), written);
        QCOMPARE(entry(text, QStringLiteral("2100"), QStringLiteral("HighLimit")), written);
    }

    ObjectDataBase back;
    QVERIFY(back.createNewDataBase());
    EDSImporter importer;
    importer.setDatabase(&back);
    importer.setActiveLine(0);
    importer.setImportFileName(mDir->filePath(QStringLiteral("Device.eds")));
    QCOMPARE(runImport(importer).errors, QStringList());
    ObjectDataBase::SUBINDEX_DATA_T read;
    QVERIFY(back.getSubIndexData(0, 0x2100, 0, read));
    QCOMPARE(read.datatype, quint16(type));
    const auto number = [type](const QString &t) {
        QString offset = t;
        COHelper::splitNodeIdFormula(t, &offset);
        return COHelper::readInteger(quint16(type), offset);
    };
    QCOMPARE(read.defaultvalue, written);
    QVERIFY(number(read.defaultvalue).isOk());
    QVERIFY(number(read.defaultvalue) == number(value));
    QCOMPARE(read.limitineds, !formula);
    if (!formula) {
        QCOMPARE(read.lowlimit, written);
        QCOMPARE(read.uplimit, written);
        QVERIFY(number(read.uplimit) == number(value));
    }
}

QTEST_MAIN(TestDeviceFileRoundTrip)
void TestDeviceFileRoundTrip::descriptionsThroughThreeTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one line") << QStringLiteral("About");
    QTest::newRow("two lines") << QStringLiteral("About\n  the second line ");
    QTest::newRow("final line feed and an empty line") << QStringLiteral("About\n\nend\n");
    // Beyond the 250 characters of one line of the file, cut within a
    // character pair.
    QString longLine = QStringLiteral("About ");
    while (longLine.size() < 600)
        longLine += QStringLiteral("%1 ").arg(longLine.size());
    longLine.resize(600);
    QTest::newRow("600 characters on one line") << longLine;
    QTest::newRow("a character pair at the cut")
        << QStringLiteral("About ") + QString(243, QLatin1Char('y')) + QString::fromUtf8("\xf0\x9f\x98\x80") + "end";
    QTest::newRow("blank lines only") << QStringLiteral("\n\n");
}

// Descriptions of a VAR, an ARRAY and a RECORD go out as ";;" lines and come
// back as they were, once: three trips through the EDS (write, import into
// an empty project, write again) give the same file each time, and every
// imported record holds the text it was written with.
void TestDeviceFileRoundTrip::descriptionsThroughThreeTrips()
{
    QFETCH(QString, text);
    const auto addSub = [this](quint16 index, quint8 number, const QString &name, const QString &description) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = name;
        sub.datatype = CAN::UNSIGNED16;
        sub.accesstype = QStringLiteral("rw");
        sub.defaultvalue = QStringLiteral("1");
        sub.description = description;
        QVERIFY(mDb->addSubIndex(0, index, number, sub));
    };
    const auto addObject = [this](quint16 index, CANopen::ObjectCode code, const QString &description) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object %1").arg(index, 0, 16);
        object.objecttype = code;
        object.datatype = code == CANopen::RECORD ? 0 : CAN::UNSIGNED16;
        object.description = description;
        QVERIFY(mDb->addIndex(0, index, object));
    };
    addObject(0x2000, CANopen::VAR, text);
    addSub(0x2000, 0, QStringLiteral("About"), QString());
    addObject(0x2001, CANopen::ARRAY, text);
    addSub(0x2001, 0, QStringLiteral("Count"), QString());
    addSub(0x2001, 1, QStringLiteral("First"), text);
    addSub(0x2001, 2, QStringLiteral("Second"), QString());
    addObject(0x2002, CANopen::RECORD, text);
    addSub(0x2002, 0, QStringLiteral("Count"), QStringLiteral("Entries"));
    addSub(0x2002, 1, QStringLiteral("First"), QString());
    addSub(0x2002, 2, QStringLiteral("Second"), text + QStringLiteral("\nmore"));

    // What each record is to hold after a trip: a VAR's one block is its
    // object's and its sub-index 0's.
    const QList<QPair<int, QString>> expected = {
        {0x2000 << 8 | 0, text},     {0x2001 << 8 | 0, QString()},    {0x2001 << 8 | 1, text},
        {0x2001 << 8 | 2, QString()}, {0x2002 << 8 | 0, QStringLiteral("Entries")},
        {0x2002 << 8 | 1, QString()}, {0x2002 << 8 | 2, text + QStringLiteral("\nmore")}};

    const QString first = maskedDates(write());
    QVERIFY(first.contains(QStringLiteral("[2000]\nParameterName=Object 2000\nObjectType=7\n")));
    QCOMPARE(first.count(QStringLiteral(";;About")), text.startsWith(QLatin1String("About")) ? 5 : 0);
    for (int trip = 2; trip <= 3; ++trip) {
        const QString path = mDir->filePath(QStringLiteral("trip%1.eds").arg(trip));
        QFile::remove(path);
        QVERIFY(QFile::copy(mDir->filePath(QStringLiteral("Device.eds")), path));
        mDb = std::make_unique<ObjectDataBase>();
        QVERIFY(mDb->createNewDataBase());
        const QString again = maskedDates(importAndWrite(path));
        for (const quint16 index : {0x2000, 0x2001, 0x2002}) {
            ObjectDataBase::INDEX_DATA_T object;
            QVERIFY(mDb->getIndexData(0, index, object));
            QCOMPARE(object.description, text);
        }
        for (const auto &record : expected) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            QVERIFY(mDb->getSubIndexData(0, quint16(record.first >> 8), quint8(record.first & 0xFF), sub));
            QCOMPARE(sub.description, record.second);
        }
        QCOMPARE(again, first);
    }
}

void TestDeviceFileRoundTrip::compactArrayLimits_data()
{
    QTest::addColumn<QByteArray>("limits");  // the limit lines of the compact array's section
    QTest::addColumn<QString>("low");        // each element's limits afterwards
    QTest::addColumn<QString>("high");
    QTest::newRow("both") << QByteArray("LowLimit=-5\nHighLimit=0x64\n") << "-5" << "0x64";
    QTest::newRow("high only") << QByteArray("HighLimit=100\n") << "-32768" << "100";
}

// The LowLimit and HighLimit of a compact array's section bound each element
// it makes; they are kept in the project, written back and read again.
void TestDeviceFileRoundTrip::compactArrayLimits()
{
    QFETCH(QByteArray, limits);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFile source(fixture("sparse.eds"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray content = source.readAll()
        + "\n\n[2100]\nParameterName=Out\nObjectType=0x8\nDataType=0x0003\nAccessType=rw\nPDOMapping=0\n"
          "DefaultValue=7\n" + limits + "CompactSubObj=3\n";
    const QString path = mDir->filePath(QStringLiteral("compact.eds"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    out.close();

    const QString text = importAndWrite(path);
    QVERIFY(!text.isEmpty());
    QCOMPARE(mDb->getSubIndices(0, 0x2100, 0), (QList<quint8>{0, 1, 2, 3}));
    for (quint8 n = 1; n <= 3; ++n) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        QVERIFY(mDb->getSubIndexData(0, 0x2100, n, sub));
        QCOMPARE(sub.lowlimit, low);
        QCOMPARE(sub.uplimit, high);
        QVERIFY(sub.limitineds);
        const QString section = QStringLiteral("2100sub%1").arg(n);
        QCOMPARE(entry(text, section, QStringLiteral("LowLimit")), low);
        QCOMPARE(entry(text, section, QStringLiteral("HighLimit")), high);
    }
    // The count of sub-index 0 is no element: it keeps no limits.
    QCOMPARE(entry(text, QStringLiteral("2100sub0"), QStringLiteral("LowLimit")), QStringLiteral("(missing)"));
    const QStringList findings = check();
    QVERIFY2(findings.filter(QStringLiteral("0x2100")).filter(QStringLiteral("Error")).isEmpty(),
             qPrintable(findings.join(QLatin1Char('\n'))));

    // Our own file read back: the same limits, the same file.
    const QString path2 = mDir->filePath(QStringLiteral("again.eds"));
    QVERIFY(QFile::copy(mDir->filePath(QStringLiteral("Device.eds")), path2));
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    QCOMPARE(maskedDates(importAndWrite(path2)), maskedDates(text));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(mDb->getSubIndexData(0, 0x2100, 2, sub));
    QCOMPARE(sub.lowlimit, low);
    QCOMPARE(sub.uplimit, high);
}

void TestDeviceFileRoundTrip::identityNumbersLeaveNoRecordAlone_data()
{
    QTest::addColumn<QByteArray>("identity"); // the file's object 0x1018
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<quint8>>("subs");  // its sub-indices afterwards
    QTest::newRow("VAR") << QByteArray("[1018]\nParameterName=Identity\nObjectType=0x7\nDataType=0x0007\n"
                                       "AccessType=ro\nDefaultValue=0\nPDOMapping=0\n")
                         << "VAR" << QList<quint8>{0};
    QTest::newRow("ARRAY") << QByteArray("[1018]\nParameterName=Identity\nObjectType=0x8\nSubNumber=1\n\n"
                                         "[1018sub0]\nParameterName=Count\nObjectType=0x7\nDataType=0x0005\n"
                                         "AccessType=ro\nDefaultValue=0\nPDOMapping=0\n")
                           << "ARRAY" << QList<quint8>{0};
}

// The identity numbers of [DeviceInfo] make sub-indices of a RECORD 0x1018
// only (identityNumbersKept): a VAR or an ARRAY 0x1018 keeps its value,
// and each number not taken is noted.
void TestDeviceFileRoundTrip::identityNumbersLeaveNoRecordAlone()
{
    QFETCH(QByteArray, identity);
    QFETCH(QString, kind);
    QFETCH(QList<quint8>, subs);
    QFile source(fixture("sparse.eds"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray content = source.readAll();
    content.replace("VendorNumber=0x00000123", "VendorNumber=5").replace("ProductNumber=0x2", "ProductNumber=0");
    content.truncate(content.indexOf("[1018]"));
    content += identity;
    const QString path = mDir->filePath(QStringLiteral("identity.eds"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    out.close();

    QStringList notes;
    const QString text = importAndWrite(path, &notes);
    QVERIFY(!text.isEmpty());
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(mDb->getIndexData(0, 0x1018, object));
    QCOMPARE(object.objecttype, kind == QLatin1String("VAR") ? 7 : 8);
    QCOMPARE(mDb->getSubIndices(0, 0x1018, 0), subs);
    QCOMPARE(mDb->getSubIndexValue(0, 0x1018, 0), QStringLiteral("0"));
    // ProductNumber=0 states no number: it is not noted.
    QCOMPARE(notes.filter(QStringLiteral("0x1018")),
             (QStringList{QStringLiteral("Object 0x1018 is a %1, not a RECORD; it keeps its value and does not "
                                        "take VendorNumber=5 of [DeviceInfo].")
                             .arg(kind),
                         QStringLiteral("Object 0x1018 is a %1, not a RECORD; it keeps its value and does not "
                                        "take RevisionNumber=0x3 of [DeviceInfo].")
                             .arg(kind)}));
    QCOMPARE(entry(text, QStringLiteral("1018sub1"), QStringLiteral("DefaultValue")), QStringLiteral("(missing)"));
}

#include "tst_devicefileroundtrip.moc"

void TestDeviceFileRoundTrip::vendorValuesThroughThreeTrips_data()
{
    QTest::addColumn<QByteArray>("objects"); // object sections of the file
    QTest::addColumn<QStringList>("entries"); // "section:key=value" of each written file

    QTest::newRow("hexadecimal values of signed types")
        << QByteArray("[2000]\nParameterName=Offset\nObjectType=0x7\nDataType=0x0003\nAccessType=rw\n"
                      "DefaultValue=0xFFFF\nLowLimit=0xFFFF\nHighLimit=0x7FFF\nPDOMapping=0\n"
                      "[2001]\nParameterName=Position\nObjectType=0x7\nDataType=0x0004\nAccessType=rw\n"
                      "DefaultValue=0x80000000\nLowLimit=0x80000000\nHighLimit=0x7FFFFFFF\nPDOMapping=0\n")
        << QStringList{"2000:DefaultValue=0xFFFF", "2000:LowLimit=0xFFFF", "2001:DefaultValue=0x80000000",
                       "2001:LowLimit=0x80000000", "2001:HighLimit=0x7FFFFFFF"};
    QTest::newRow("device-profile data types")
        << QByteArray("[2002]\nParameterName=Profile value\nObjectType=0x7\nDataType=0x0150\nAccessType=ro\n"
                      "PDOMapping=0\n"
                      "[2003]\nParameterName=Profile record\nObjectType=0x9\nSubNumber=2\n"
                      "[2003sub0]\nParameterName=Count\nObjectType=0x7\nDataType=0x0005\nAccessType=ro\n"
                      "DefaultValue=1\nPDOMapping=0\n"
                      "[2003sub1]\nParameterName=Entry\nObjectType=0x7\nDataType=0x0078\nAccessType=rw\n"
                      "PDOMapping=0\n")
        << QStringList{"2002:DataType=336", "2003sub0:DataType=5", "2003sub1:DataType=120"};
}

// Values and data type codes of a vendor's file mean what the file says:
// the check takes them, the written file holds them as the vendor wrote
// them, and three trips give the same file.
void TestDeviceFileRoundTrip::vendorValuesThroughThreeTrips()
{
    QFETCH(QByteArray, objects);
    QFETCH(QStringList, entries);
    const QString vendor = mDir->filePath(QStringLiteral("vendor.eds"));
    {
        QFile file(vendor);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[FileInfo]\nFileName=vendor.eds\n[DeviceInfo]\nVendorName=Vendor\n" + objects);
    }
    const QString first = maskedDates(importAndWrite(vendor));
    QVERIFY(!first.isEmpty());
    for (const QString &written : entries) {
        const QString section = written.section(QLatin1Char(':'), 0, 0);
        const QString key = written.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0);
        QCOMPARE(section + QLatin1Char(':') + key + QLatin1Char('=') + entry(first, section, key), written);
    }
    const QStringList findings = check();
    const QStringList refusals =
        findings.filter(QStringLiteral("fit to the datatype")) + findings.filter(QStringLiteral("range of the limits"));
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(QLatin1Char('\n'))));
    // No project code stands for a code of the file.
    for (const quint16 index : {0x2002, 0x2003}) {
        for (const quint8 sub : mDb->getSubIndices(0, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            QVERIFY(mDb->getSubIndexData(0, index, sub, record));
            QVERIFY(record.datatype < 100);
        }
    }
    for (int trip = 2; trip <= 3; ++trip) {
        const QString path = mDir->filePath(QStringLiteral("trip%1.eds").arg(trip));
        QVERIFY(QFile::copy(mDir->filePath(QStringLiteral("Device.eds")), path));
        mDb = std::make_unique<ObjectDataBase>();
        QVERIFY(mDb->createNewDataBase());
        QCOMPARE(maskedDates(importAndWrite(path)), first);
    }
}

// A line whose objects all lie below 0x1000 (data type definitions) gives
// an EDS without object sections, which the reader takes back, saying that
// it holds no object to import.
void TestDeviceFileRoundTrip::lineWithoutObjectsFrom0x1000()
{
    ObjectDataBase::INDEX_DATA_T definition;
    definition.name = QStringLiteral("INTEGER8");
    QVERIFY(mDb->addIndex(0, 0x0002, definition));
    ObjectDataBase::SUBINDEX_DATA_T bits;
    bits.datatype = CAN::UNSIGNED32;
    bits.defaultvalue = QStringLiteral("8");
    QVERIFY(mDb->addSubIndex(0, 0x0002, 0, bits));
    const QString first = maskedDates(write());
    QVERIFY(!first.isEmpty());

    const QString path = mDir->filePath(QStringLiteral("again.eds"));
    QVERIFY(QFile::copy(mDir->filePath(QStringLiteral("Device.eds")), path));
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    QStringList notes;
    QCOMPARE(maskedDates(importAndWrite(path, &notes)), first);
    QCOMPARE(notes.filter(QStringLiteral("no object was imported")),
             QStringList{QStringLiteral("\"again.eds\" holds no object from 0x1000 to 0xBFFF: no object was imported.")});
}

void TestDeviceFileRoundTrip::ownEdsReadsBack(const QString &path, QStringList &notes)
{
    QVERIFY(!importAndWrite(path, &notes).isEmpty());
    const QString own = mDir->filePath(QStringLiteral("own.eds"));
    QFile::remove(own);
    QVERIFY(QFile::copy(mDir->filePath(QStringLiteral("Device.eds")), own));
    ObjectDataBase again;
    QVERIFY(again.createNewDataBase());
    EDSImporter importer;
    importer.setDatabase(&again);
    importer.setActiveLine(0);
    importer.setImportFileName(own);
    QCOMPARE(runImport(importer).errors, QStringList());
}

void TestDeviceFileRoundTrip::identityTextsNoNumber_data()
{
    QTest::addColumn<QByteArray>("key");        // the [DeviceInfo] key replaced
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("identity");   // the file's object 0x1018, empty: none
    QTest::addColumn<QString>("note");          // the note that names the value
    const QByteArray named = "0x00000123 (Probe Vendor Incorporated)";
    QTest::newRow("vendor number with its name, no 0x1018")
        << QByteArray("VendorNumber") << named << QByteArray()
        << QStringLiteral("Object 0x1018 sub-index 1 does not take VendorNumber=%1 of [DeviceInfo]: it is no number.")
               .arg(QString::fromLatin1(named));
    QTest::newRow("product number a word, no 0x1018")
        << QByteArray("ProductNumber") << QByteArray("ABC") << QByteArray()
        << "Object 0x1018 sub-index 2 does not take ProductNumber=ABC of [DeviceInfo]: it is no number.";
    const QByteArray padded = "0x" + QByteArray(30, '0') + "3";
    QTest::newRow("revision number past the longest number text")
        << QByteArray("RevisionNumber") << padded << QByteArray()
        << QStringLiteral("Object 0x1018 sub-index 3 does not take RevisionNumber=%1 of [DeviceInfo]: it has 33 "
                          "characters, more than a value of UNSIGNED32 can have (at most 25).")
               .arg(QString::fromLatin1(padded));
    QTest::newRow("vendor number with its name, sub-index 1 without a default")
        << QByteArray("VendorNumber") << named
        << QByteArray("[1018]\nParameterName=Identity object\nObjectType=0x9\nSubNumber=2\n"
                      "[1018sub0]\nParameterName=Count\nObjectType=0x7\nDataType=0x0005\nAccessType=ro\n"
                      "DefaultValue=1\nPDOMapping=0\n"
                      "[1018sub1]\nParameterName=Vendor-ID\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n"
                      "PDOMapping=0\n")
        << QStringLiteral("Object 0x1018 sub-index 1 does not take VendorNumber=%1 of [DeviceInfo]: it is no number.")
               .arg(QString::fromLatin1(named));
}

// An identity number of [DeviceInfo] that is no number (or longer than any
// number a default may be) is noted at the import and becomes no default
// of 0x1018, so the EDS written afterwards is one the reader takes; the
// other identity numbers are taken as before.
void TestDeviceFileRoundTrip::identityTextsNoNumber()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, identity);
    QFETCH(QString, note);
    QFile source(fixture("sparse.eds"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray content = source.readAll();
    const int at = content.indexOf('\n' + key + '=');
    QVERIFY(at >= 0);
    const int end = content.indexOf('\n', at + 1);
    content.replace(at + 1, end - at - 1, key + '=' + value);
    content.truncate(content.indexOf("[1018]"));
    content += identity;
    const QString path = mDir->filePath(QStringLiteral("identity.eds"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    out.close();

    QStringList notes;
    ownEdsReadsBack(path, notes);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(notes.contains(note), qPrintable(notes.join(QLatin1Char('\n'))));
    static const char *const keys[] = {"VendorNumber", "ProductNumber", "RevisionNumber"};
    for (quint8 sub = 1; sub <= 3; ++sub) {
        if (key == keys[sub - 1])
            QVERIFY(mDb->getSubIndexValue(0, 0x1018, sub).isEmpty());
        else if (identity.isEmpty())
            QVERIFY(!mDb->getSubIndexValue(0, 0x1018, sub).isEmpty());
    }
}

void TestDeviceFileRoundTrip::windows1252TextsAtTheirBound_data()
{
    QTest::addColumn<QByteArray>("dataType");
    QTest::addColumn<QByteArray>("value"); // the DefaultValue, in Windows-1252
    // As many letters as the longest text of an UNSIGNED32, each two
    // bytes in UTF-8.
    QTest::newRow("UNSIGNED32 at its longest number text")
        << QByteArray("0x0007") << QByteArray(EdsParser::longestNumberText(CAN::UNSIGNED32), '\xe9');
    QByteArray high;
    for (int c = 0x80; c <= 0xFF; ++c) {
        if (c != 0xA0)
            high += char(c);
    }
    QTest::newRow("VISIBLE_STRING of the bytes 0x80 to 0xFF") << QByteArray("0x0009") << high;
}

// A Windows-1252 file whose default holds letters beyond ASCII: the bound of
// the reader counts the characters as decoded, so the EDS written in UTF-8
// (more bytes for the same letters) reads back, with the same text.
void TestDeviceFileRoundTrip::windows1252TextsAtTheirBound()
{
    QFETCH(QByteArray, dataType);
    QFETCH(QByteArray, value);
    const QString path = mDir->filePath(QStringLiteral("vendor.eds"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[FileInfo]\nFileName=vendor.eds\n[DeviceInfo]\nVendorName=Vendor\n"
                   "[2000]\nParameterName=Text\nObjectType=0x7\nDataType="
                   + dataType + "\nAccessType=rw\nDefaultValue=" + value + "\nPDOMapping=0\n");
    }
    const QString text = QTextCodec::codecForName("windows-1252")->toUnicode(value);
    QStringList notes;
    ownEdsReadsBack(path, notes);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(mDb->getSubIndexValue(0, 0x2000, 0), text);
    const QString own = mDir->filePath(QStringLiteral("own.eds"));
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    QVERIFY(!importAndWrite(own).isEmpty());
    QCOMPARE(mDb->getSubIndexValue(0, 0x2000, 0), text);
}

// A device name 0x1008 that is a read-only string (a Managed Const) and a
// writable string (an Application Variable), written as our XDD and read
// into a new project: each string comes back with a kind the check takes.
void TestDeviceFileRoundTrip::ownXddStringKinds()
{
    QVERIFY(!importAndWrite(fixture("identity.eds")).isEmpty());
    ObjectDataBase::SUBINDEX_DATA_T name;
    QVERIFY(mDb->getSubIndexData(0, 0x1008, 0, name));
    name.accesstype = QStringLiteral("ro");
    name.implementation = 1;
    QVERIFY(mDb->addSubIndex(0, 0x1008, 0, name));
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Location");
    object.objecttype = CANopen::VAR;
    object.datatype = CAN::VISIBLE_STRING;
    QVERIFY(mDb->addIndex(0, 0x2200, object));
    ObjectDataBase::SUBINDEX_DATA_T location = name;
    location.name = object.name;
    location.accesstype = QStringLiteral("rw");
    location.implementation = 2;
    location.varname = QStringLiteral("location");
    QVERIFY(mDb->addSubIndex(0, 0x2200, 0, location));
    // What the check says of the strings; nothing the file does not carry
    // (identity values, granularity) matters here.
    const auto stringFindings = [this]() {
        const QStringList findings = check();
        const QStringList strings = findings.filter(QStringLiteral("implementation type"))
            + findings.filter(QStringLiteral("0x1008")) + findings.filter(QStringLiteral("0x2200"));
        return strings.isEmpty() ? QString() : findings.join(QLatin1Char('\n'));
    };
    QCOMPARE(stringFindings(), QString());

    XDDGenerator writer;
    WriterRun::generate(writer, *mDb, mDir->path(), QStringLiteral("Device"));
    if (QTest::currentTestFailed())
        return;
    const QStringList files = QDir(mDir->path()).entryList({QStringLiteral("*.xdd")});
    QCOMPARE(files.size(), 1);

    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    XDDImporter importer;
    importer.setDatabase(mDb.get());
    importer.setActiveLine(0);
    QVERIFY(importer.setImportFileName(mDir->filePath(files.first())));
    const ImportRun run = runImport(importer);
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(QLatin1Char('\n'))));

    QVERIFY(mDb->getSubIndexData(0, 0x1008, 0, name));
    QCOMPARE(int(name.implementation), 1);
    QVERIFY(mDb->getSubIndexData(0, 0x2200, 0, location));
    QCOMPARE(int(location.implementation), 2);
    QCOMPARE(location.varname, QStringLiteral("location"));
    QCOMPARE(stringFindings(), QString());
}
