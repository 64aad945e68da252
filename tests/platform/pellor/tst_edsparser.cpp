#include "edsparser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

// Collects what a parser reports, one line per record, so that a whole run
// can be compared with the expected list in one step.
class RecordLog : public QObject
{
    Q_OBJECT

public:
    QStringList lines;

public slots:
    // The signatures the importer connects to by name.
    void newIndex(const CANopen::CANopenIndex &o)
    {
        lines << QStringLiteral("I %1 o=%2 t=%3 c=%4 a=%5 m=%6 n=%7")
                     .arg(o.index, 4, 16, QLatin1Char('0'))
                     .arg(int(o.objectCode))
                     .arg(o.dataType)
                     .arg(o.compactSubObj)
                     .arg(o.accessType)
                     .arg(int(o.pdoMapping))
                     .arg(o.parameterName);
    }

    void newSubIndex(const CANopenSubindex &s)
    {
        QString flags;
        flags += s.defaultValueGiven ? QLatin1Char('D') : QLatin1Char('-');
        flags += s.limitsGiven ? QLatin1Char('L') : QLatin1Char('-');
        flags += s.refuseRead ? QLatin1Char('R') : QLatin1Char('-');
        flags += s.refuseWrite ? QLatin1Char('W') : QLatin1Char('-');
        flags += s.pdoMapping ? QLatin1Char('M') : QLatin1Char('-');
        lines << QStringLiteral("S %1/%2 t=%3 a=%4 f=%5 def=%6 val=%7 den=%8 lim=%9/%10 n=%11")
                     .arg(s.index, 4, 16, QLatin1Char('0'))
                     .arg(s.subIndex, 0, 16)
                     .arg(s.dataType)
                     .arg(s.accessType, flags, s.defaultValue, s.parameterValue, s.denotation, s.lowLimit,
                          s.highLimit)
                     .arg(s.parameterName);
    }
};

class tst_EdsParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wellFormed_data();
    void wellFormed();
    void broken_data();
    void broken();
    void truncatedAnywhere();
    void sloppySubNumberInsideTheFile();
    void reportsInsideLoadEdsThroughNamedSignals();

private:
    // Runs a parser on the file; the records go to log.
    static bool load(const QString &path, RecordLog &log, QString *error = nullptr)
    {
        EdsParser parser;
        QObject::connect(&parser, &EdsParser::newIndex, &log, &RecordLog::newIndex, Qt::DirectConnection);
        QObject::connect(&parser, &EdsParser::newSubIndex, &log, &RecordLog::newSubIndex, Qt::DirectConnection);
        const bool ok = parser.LoadEds(path);
        if (error)
            *error = parser.getLastError();
        return ok;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = tmp.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QByteArray fixture(const QString &name)
    {
        QFile in(QStringLiteral(ZVX_TEST_DATA_DIR "/") + name);
        if (!in.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", qPrintable(name));
        return in.readAll();
    }

    QTemporaryDir tmp;
};

void tst_EdsParser::initTestCase()
{
    QVERIFY(tmp.isValid());
}

// How a fixture is stored before it is read: the same content must give the
// same records whatever the line ends, byte-order mark or encoding.
enum Storage { AsIs, Crlf, CrOnly, BomCrlf, Windows1252, PaddedWithNul, Utf16Le, Utf16BeCrlf };
Q_DECLARE_METATYPE(Storage)

void tst_EdsParser::wellFormed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<QStringList>("expected");

    const QStringList basic = {
        "I 1000 o=7 t=7 c=0 a=ro m=0 n=Device type",
        "S 1000/0 t=7 a=ro f=D---- def=0x00000191 val= den= lim=/ n=Device type",
        "I 1001 o=7 t=5 c=0 a=ro m=1 n=Error register",
        "S 1001/0 t=5 a=ro f=----M def= val= den= lim=/ n=Error register",
        "I 1003 o=8 t=0 c=0 a= m=0 n=Pre-defined error field",
        "S 1003/0 t=5 a=rw f=D---- def=0 val= den= lim=/ n=Number of errors",
        "S 1003/1 t=7 a=ro f=D---- def=0 val= den= lim=/ n=Standard error field",
        "I 1018 o=9 t=0 c=0 a= m=0 n=Identity",
        "S 1018/0 t=5 a=ro f=D---- def=3 val= den= lim=/ n=Highest sub-index supported",
        "S 1018/1 t=7 a=ro f=D---- def=0x12345678 val= den= lim=/ n=Vendor-ID",
        "S 1018/3 t=7 a=ro f=----- def= val= den= lim=/ n=Revision number",
        "I 2000 o=7 t=6 c=0 a=rww m=1 n=Speed",
        "S 2000/0 t=6 a=rww f=DLRWM def=100 val= den= lim=10/0x2710 n=Speed",
        "I 2001 o=9 t=0 c=0 a= m=0 n=Setpoints",
        "S 2001/0 t=5 a=const f=D---- def=2 val= den= lim=/ n=Number of entries",
        "S 2001/1 t=3 a=rw f=-L-WM def= val= den= lim=-32768/100 n=Low",
        "S 2001/2 t=3 a=ro f=D---- def=-5 val= den= lim=/ n=High",
    };
    QTest::newRow("VAR, ARRAY, RECORD in shuffled sections") << "basic.eds" << AsIs << basic;

    // A compact array is one record carrying its count; the optional name
    // section is not a sub-object. A record may leave out SubNumber.
    QTest::newRow("CompactSubObj") << "compact.eds" << AsIs << QStringList{
        "I 1000 o=7 t=7 c=0 a=ro m=0 n=Device type",
        "S 1000/0 t=7 a=ro f=D---- def=0 val= den= lim=/ n=Device type",
        "I 2100 o=8 t=5 c=3 a=rw m=1 n=Out",
        "I 2101 o=8 t=7 c=255 a=ro m=0 n=Full table",
        "I 2200 o=9 t=0 c=0 a= m=0 n=Record without SubNumber",
        "S 2200/0 t=5 a=ro f=D---- def=1 val= den= lim=/ n=Highest sub-index supported",
        "S 2200/1 t=4 a=wo f=----- def= val= den= lim=/ n=Value",
    };

    QTest::newRow("DCF ParameterValue, Denotation, $NODEID") << "device.dcf" << AsIs << QStringList{
        "I 1000 o=7 t=7 c=0 a=ro m=0 n=Device type",
        "S 1000/0 t=7 a=ro f=D---- def=0x00000191 val=0x00020191 den=Drive lim=/ n=Device type",
        "I 1400 o=9 t=0 c=0 a= m=0 n=Receive PDO parameter 1",
        "S 1400/0 t=5 a=ro f=D---- def=2 val= den= lim=/ n=Number of Entries",
        "S 1400/1 t=7 a=rw f=D---- def=$NODEID+0x200 val=$NODEID+0x200 den=Set point PDO lim=/ n=COB-ID",
        "S 1400/2 t=5 a=rw f=D---- def=0xFF val=1 den= lim=/ n=Transmission Type",
    };

    // Decimal, octal (leading 0) and hexadecimal (0x, 0X) in every numeric
    // entry and in the object lists; values stay texts.
    QTest::newRow("number bases") << "bases.eds" << AsIs << QStringList{
        "I 1000 o=7 t=7 c=0 a=ro m=1 n=Decimal numbers",
        "S 1000/0 t=7 a=ro f=--R-M def= val= den= lim=/ n=Decimal numbers",
        "I 2000 o=8 t=0 c=0 a= m=0 n=Octal numbers",
        "S 2000/0 t=5 a=ro f=D---- def=010 val= den= lim=/ n=Count",
        "S 2000/1 t=15 a=rw f=----M def= val= den= lim=/ n=Element",
        "I 2001 o=9 t=0 c=0 a= m=0 n=Hexadecimal numbers",
        "S 2001/0 t=7 a=rw f=-LR-M def= val= den= lim=0x10/4294967295 n=Only entry",
    };

    const QStringList caseAndBlanks = {
        "I 1000 o=7 t=7 c=0 a=RO m=0 n=Device type",
        "S 1000/0 t=7 a=RO f=D---- def=$NODEID+0x80 val= den= lim=/ n=Device type",
        QString::fromUtf8("I 1a00 o=9 t=0 c=0 a= m=0 n=Temperature \u00b0C mapping"),
        "S 1a00/0 t=5 a=rw f=D---- def=1 val= den= lim=/ n=Number of mapped objects",
        "S 1a00/1 t=7 a=Rw f=D---- def=0x20000110 val= den= lim=/ n=Mapped object 1",
    };
    QTest::newRow("case, blanks, comments, trailing garbage") << "case.eds" << AsIs << caseAndBlanks;
    QTest::newRow("CRLF") << "case.eds" << Crlf << caseAndBlanks;
    QTest::newRow("CR only") << "case.eds" << CrOnly << caseAndBlanks;
    QTest::newRow("BOM and CRLF") << "case.eds" << BomCrlf << caseAndBlanks;
    QTest::newRow("Windows-1252") << "case.eds" << Windows1252 << caseAndBlanks;
    QTest::newRow("NUL padding and DOS end mark") << "case.eds" << PaddedWithNul << caseAndBlanks;
    QTest::newRow("basic with BOM and CRLF") << "basic.eds" << BomCrlf << basic;
    QTest::newRow("UTF-16 LE with BOM") << "case.eds" << Utf16Le << caseAndBlanks;
    QTest::newRow("UTF-16 BE with BOM and CRLF") << "case.eds" << Utf16BeCrlf << caseAndBlanks;
}

void tst_EdsParser::wellFormed()
{
    QFETCH(QString, file);
    QFETCH(Storage, storage);
    QFETCH(QStringList, expected);

    QByteArray bytes = fixture(file);
    switch (storage) {
    case AsIs:
        break;
    case Crlf:
        bytes.replace("\n", "\r\n");
        break;
    case CrOnly:
        bytes.replace("\n", "\r");
        break;
    case BomCrlf:
        bytes.replace("\n", "\r\n").prepend("\xEF\xBB\xBF");
        break;
    case Windows1252:
        bytes = QTextCodec::codecForName("windows-1252")->fromUnicode(QString::fromUtf8(bytes));
        QVERIFY(!bytes.contains("\xC2\xB0"));
        break;
    case PaddedWithNul:
        bytes.append(QByteArray(64, '\0')).append('\x1A');
        break;
    case Utf16Le:
        bytes = QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromUtf8(bytes)).prepend("\xFF\xFE");
        break;
    case Utf16BeCrlf:
        bytes = QTextCodec::codecForName("UTF-16BE")->fromUnicode(QString::fromUtf8(bytes.replace("\n", "\r\n"))).prepend("\xFE\xFF");
        break;
    }

    RecordLog log;
    QString error;
    QVERIFY2(load(writeFile(QStringLiteral("good_") + file, bytes), log, &error), qPrintable(error));
    QCOMPARE(error, QString());
    QCOMPARE(log.lines, expected);
}

void tst_EdsParser::broken_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // A small valid file to break in one place at a time.
    const QByteArray head = "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n"
                            "[1000]\nParameterName=Device type\nDataType=0x0007\nAccessType=ro\n";

    // Binary content: a fixed pseudo-random byte sequence, once with NUL
    // bytes and once without.
    QByteArray noise;
    QByteArray noiseWithoutNul;
    quint32 seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char byte = char(seed >> 24);
        noise += byte;
        noiseWithoutNul += byte ? byte : '[';
    }

    QTest::newRow("empty file") << QByteArray() << "holds no object dictionary entries";
    QTest::newRow("text that is no EDS") << QByteArray("Hello,\nthis is a letter.\n") << "holds no object dictionary entries";
    QTest::newRow("binary with NUL bytes") << noise << "not a text file";
    QTest::newRow("binary without NUL bytes") << noiseWithoutNul << "";
    QTest::newRow("truncated section header") << head + "[1000su" << "has no closing bracket";
    QTest::newRow("empty section name") << head + "[ ]\n" << "empty section name";
    QTest::newRow("sub-index above 0xFF")
        << head + "[2000]\nParameterName=A\nObjectType=0x9\n[2000sub100]\nParameterName=B\nDataType=5\nAccessType=ro\n"
        << "sub-index out of range";
    QTest::newRow("sub-index not hexadecimal") << head + "[2000subx1]\n" << "names no valid sub-index";
    QTest::newRow("object index above 0xFFFF") << head + "[12345]\nParameterName=A\n" << "object index out of range";
    QTest::newRow("huge SubNumber")
        << head + "[2000]\nParameterName=A\nObjectType=0x9\nSubNumber=100000\n" << "SubNumber 100000 is out of range";
    QTest::newRow("SubNumber beyond 64 bits")
        << head + "[2000]\nParameterName=A\nObjectType=0x9\nSubNumber=0x1FFFFFFFFFFFFFFFF\n" << "is not a number";
    QTest::newRow("huge CompactSubObj")
        << head + "[2000]\nParameterName=A\nObjectType=0x8\nDataType=5\nAccessType=ro\nCompactSubObj=256\n"
        << "CompactSubObj 256 is out of range";
    QTest::newRow("compact array without AccessType")
        << head + "[2000]\nParameterName=A\nObjectType=0x8\nDataType=5\nCompactSubObj=2\n" << "AccessType is missing";
    QTest::newRow("fewer sub-objects than SubNumber")
        << head + "[2000]\nParameterName=A\nObjectType=0x9\nSubNumber=2\n[2000sub0]\nParameterName=N\nDataType=5\nAccessType=ro\n"
        << "SubNumber announces 2 sub-objects, but the file has 1";
    QTest::newRow("record without sub-objects")
        << head + "[2000]\nParameterName=A\nObjectType=0x9\n" << "the RECORD object has no sub-objects";
    QTest::newRow("listed object without section")
        << head + "[OptionalObjects]\nSupportedObjects=1\n1=0x1001\n" << "0x1001 is listed in [OptionalObjects]";
    QTest::newRow("sub-object without object")
        << head + "[2000sub0]\nParameterName=N\nDataType=5\nAccessType=ro\n" << "which has no section of its own";
    QTest::newRow("missing DataType") << head + "[2000]\nParameterName=A\nAccessType=ro\n" << "DataType is missing";
    QTest::newRow("missing ParameterName") << head + "[2000]\nDataType=5\nAccessType=ro\n" << "ParameterName is missing";
    QTest::newRow("DataType not a number") << head + "[2000]\nParameterName=A\nDataType=0xZZ\nAccessType=ro\n"
                                           << "DataType \"0xZZ\" is not a number";
    QTest::newRow("DataType above 16 bits") << head + "[2000]\nParameterName=A\nDataType=0x10000\nAccessType=ro\n"
                                            << "out of range";
    QTest::newRow("unknown ObjectType") << head + "[2000]\nParameterName=A\nObjectType=0x3\nDataType=5\nAccessType=ro\n"
                                        << "unknown ObjectType";
    QTest::newRow("unknown AccessType") << head + "[2000]\nParameterName=A\nDataType=5\nAccessType=readwrite\n"
                                        << "unknown AccessType";
    QTest::newRow("list entry not an index") << head + "[OptionalObjects]\n1=first\n" << "is not an object index";
}

void tst_EdsParser::broken()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    RecordLog log;
    QString error;
    QVERIFY(!load(writeFile(QStringLiteral("broken.eds"), content), log, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("broken.eds")));
    // A broken file reports nothing, so an importer writes nothing from it.
    QCOMPARE(log.lines, QStringList());
}

// Every prefix of a good file that lacks part of its last section's
// mandatory entries is refused; the first prefix that has them is read.
void tst_EdsParser::truncatedAnywhere()
{
    const QByteArray bytes = fixture(QStringLiteral("basic.eds"));
    const QByteArray lastMandatory = "AccessType=ro";
    const int complete = bytes.lastIndexOf(lastMandatory) + lastMandatory.size();
    QVERIFY(complete > bytes.lastIndexOf("[2001sub2]"));

    const QString path = tmp.filePath(QStringLiteral("truncated.eds"));
    for (int size = 0; size < complete; ++size) {
        writeFile(QStringLiteral("truncated.eds"), bytes.left(size));
        RecordLog log;
        QString error;
        if (load(path, log, &error))
            QFAIL(qPrintable(QStringLiteral("a file cut after %1 bytes was accepted").arg(size)));
        QVERIFY(!error.isEmpty());
        QCOMPARE(log.lines.size(), 0);
    }
    writeFile(QStringLiteral("truncated.eds"), bytes.left(complete));
    RecordLog log;
    QVERIFY(load(path, log));
    QCOMPARE(log.lines.size(), 17);

    RecordLog missing;
    QString error;
    QVERIFY(!load(tmp.filePath(QStringLiteral("no such file.eds")), missing, &error));
    QVERIFY2(error.contains(QStringLiteral("Cannot open")) && error.contains(QStringLiteral("no such file.eds")),
             qPrintable(error));
}

// A SubNumber larger than the sub-objects present, or a record without
// sub-objects, is a sloppy but complete file when other sections follow;
// only at the end of the file does it mean the file was cut off.
void tst_EdsParser::sloppySubNumberInsideTheFile()
{
    const QByteArray content = "[2000]\nParameterName=A\nObjectType=0x9\nSubNumber=3\n"
                               "[2000sub0]\nParameterName=N\nDataType=5\nAccessType=ro\n"
                               "[2001]\nParameterName=Empty\nObjectType=0x9\n"
                               "[2002]\nParameterName=B\nDataType=5\nAccessType=ro\n";
    RecordLog log;
    QString error;
    QVERIFY2(load(writeFile(QStringLiteral("sloppy.eds"), content), log, &error), qPrintable(error));
    QCOMPARE(log.lines, (QStringList{
        "I 2000 o=9 t=0 c=0 a= m=0 n=A",
        "S 2000/0 t=5 a=ro f=----- def= val= den= lim=/ n=N",
        "I 2001 o=9 t=0 c=0 a= m=0 n=Empty",
        "I 2002 o=7 t=5 c=0 a=ro m=0 n=B",
        "S 2002/0 t=5 a=ro f=----- def= val= den= lim=/ n=B",
    }));
}

// The importer connects by signature text and relies on the records
// arriving synchronously, before LoadEds returns.
void tst_EdsParser::reportsInsideLoadEdsThroughNamedSignals()
{
    QObject owner;
    auto *parser = new EdsParser(&owner);
    QCOMPARE(parser->parent(), &owner);
    RecordLog log;
    QVERIFY(QObject::connect(parser, SIGNAL(newIndex(const CANopen::CANopenIndex&)), &log,
                             SLOT(newIndex(const CANopen::CANopenIndex&)), Qt::DirectConnection));
    QVERIFY(QObject::connect(parser, SIGNAL(newSubIndex(const CANopenSubindex&)), &log,
                             SLOT(newSubIndex(const CANopenSubindex&)), Qt::DirectConnection));
    QVERIFY(parser->LoadEds(QStringLiteral(ZVX_TEST_DATA_DIR "/device.dcf")));
    QCOMPARE(log.lines.size(), 6);
    QVERIFY(parser->getLastError().isEmpty());

    // A later failure replaces the result; the parser stays usable.
    QVERIFY(!parser->LoadEds(QString()));
    QVERIFY(!parser->getLastError().isEmpty());
    QVERIFY(parser->LoadEds(QStringLiteral(ZVX_TEST_DATA_DIR "/compact.eds")));
    QVERIFY(parser->getLastError().isEmpty());
    QCOMPARE(log.lines.size(), 6 + 7);
}

QTEST_APPLESS_MAIN(tst_EdsParser)
#include "tst_edsparser.moc"
