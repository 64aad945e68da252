/*
 * Runs EdsParser on CANopen device files (EDS and DCF) and compares everything it reports with
 * expected lines of text. A test takes a fixture or builds the content in memory, usually writes
 * it to a temporary folder, and calls load(), which connects a RecordLog to the parser's two
 * signals and returns the result, the error and the warnings. The tables cover well-formed files
 * in several encodings, broken files with their messages, and sloppy files that are read with
 * warnings. Further tests deal with cut files, comment blocks, line numbers in errors and the
 * limit on expanded arrays. One rule runs through them: a refused file reports no record at all.
 * The tests share only the temporary folder, and each writes its file there before reading it.
 */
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
    // The lines stand in the order in which the signals arrive. Nothing clears the list, so a log
    // used for two loads holds the records of both.
    QStringList lines;

public slots:
    // The signatures the importer connects to by name.
    void newIndex(const CANopen::CANopenIndex &o)
    {
        // The index is written as four hexadecimal digits and the other numbers in decimal. The
        // parameter name goes in with the last arg() call, so a "%1" inside a name cannot be
        // replaced by a later one.
        lines << QStringLiteral("I %1 o=%2 t=%3 c=%4 a=%5 m=%6 n=%7")
                     .arg(o.index, 4, 16, QLatin1Char('0'))
                     .arg(int(o.objectCode))
                     .arg(o.dataType)
                     .arg(o.compactSubObj)
                     .arg(o.accessType)
                     .arg(int(o.pdoMapping))
                     .arg(o.parameterName);
        // The elements of a compact form: default, names and values.
        if (o.compactSubObj != 0)
            lines.last() += QStringLiteral(" def=%1 names=%2 values=%3")
                                .arg(o.defaultValue, joined(o.compactNames), joined(o.compactValues));
    }

    // QMap iterates in the order of its keys, so the text does not depend on the order in the
    // file. Names for elements 1 and 3 give "1:First,3:Third".
    static QString joined(const QMap<quint8, QString> &entries)
    {
        QStringList parts;
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
        return parts.join(QLatin1Char(','));
    }

    // The five flags have fixed places, with "-" for one that is not set: D default given, L
    // limits given, R and W for refuseRead and refuseWrite, M mappable. "DL---" thus means default
    // and limits only. D is needed beside def= to tell an empty default from one that the file
    // does not have.
    void newSubIndex(const CANopenSubindex &s)
    {
        QString flags;
        flags += s.defaultValueGiven ? QLatin1Char('D') : QLatin1Char('-');
        flags += s.limitsGiven ? QLatin1Char('L') : QLatin1Char('-');
        flags += s.refuseRead ? QLatin1Char('R') : QLatin1Char('-');
        flags += s.refuseWrite ? QLatin1Char('W') : QLatin1Char('-');
        flags += s.pdoMapping ? QLatin1Char('M') : QLatin1Char('-');
        // The seven texts go in through one arg() call, which fills their places in a single pass.
        // With chained calls, a percent sign in a default value could be taken for the place of
        // the next text. The sub-index is hexadecimal, the data type decimal.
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
    void acceptedWithWarnings_data();
    void acceptedWithWarnings();
    void truncatedAnywhere();
    void sloppySubNumberInsideTheFile();
    void sectionsAndCommentBlocks();
    void reportsInsideLoadEdsThroughNamedSignals();
    void textsAsWritten_data();
    void textsAsWritten();
    void faultLineFarInTheFile();
    void compactArraysWithinProjectBound_data();
    void compactArraysWithinProjectBound();

private:
    // Runs a parser on the file; the records go to log.
    static bool load(const QString &path, RecordLog &log, QString *error = nullptr, QStringList *warnings = nullptr)
    {
        // Each run gets a parser of its own, so nothing is left over from an earlier file. With
        // direct connections the slots run inside LoadEds, and the log is complete when it
        // returns, without an event loop.
        EdsParser parser;
        QObject::connect(&parser, &EdsParser::newIndex, &log, &RecordLog::newIndex, Qt::DirectConnection);
        QObject::connect(&parser, &EdsParser::newSubIndex, &log, &RecordLog::newSubIndex, Qt::DirectConnection);
        const bool ok = parser.LoadEds(path);
        // Both outputs are optional. They have to be copied here, since the parser ends with this
        // function.
        if (error)
            *error = parser.getLastError();
        if (warnings)
            *warnings = parser.getWarnings();
        return ok;
    }

    // Replaces a file of the same name and returns its full path. The file object is destroyed on
    // return, which closes the file and flushes its data before a parser opens it. qFatal is used
    // because QVERIFY leaves a function with a plain return and so does not compile in one that
    // returns a value.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = tmp.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Opens the file without text mode, so the bytes arrive with their line ends as stored. The
    // folder macro has to be a string literal, because it is joined with "/" at compile time.
    static QByteArray fixture(const QString &name)
    {
        QFile in(QStringLiteral(ZVX_TEST_DATA_DIR "/") + name);
        if (!in.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", qPrintable(name));
        return in.readAll();
    }

    // The folder and everything written to it are removed when the test object is destroyed.
    QTemporaryDir tmp;
};

void tst_EdsParser::initTestCase()
{
    // Runs before the other slots. If it fails, Qt Test skips them, and no test tries to write
    // into a folder that does not exist.
    QVERIFY(tmp.isValid());
}

// How a fixture is stored before it is read: the same content must give the
// same records whatever the line ends, byte-order mark or encoding.
enum Storage { AsIs, Crlf, CrOnly, BomCrlf, Windows1252, PaddedWithNul, Utf16Le, Utf16BeCrlf };
// Makes the enum usable as a column type, since Qt Test stores and fetches columns through the
// meta-type system.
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
        "I 2100 o=8 t=5 c=3 a=rw m=1 n=Out def= names=1:First output values=",
        "I 2101 o=8 t=7 c=255 a=ro m=0 n=Full table def= names= values=",
        "I 2200 o=9 t=0 c=0 a= m=0 n=Record without SubNumber",
        "S 2200/0 t=5 a=ro f=D---- def=1 val= den= lim=/ n=Highest sub-index supported",
        "S 2200/1 t=4 a=wo f=----- def= val= den= lim=/ n=Value",
    };

    // The configured value and the default are reported side by side, even when they are the same.
    // A node-id formula stays the text it is and is not evaluated.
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

    // One list serves all rows that read case.eds, whatever way the file is stored. The degree
    // sign in the name of 1a00 is the character that makes a wrong encoding visible. Access types
    // keep the case of the file, as RO and Rw show.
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
        // Counts on fixtures with bare line feeds. One stored with CRLF would end up with two
        // carriage returns per line, and the row would test something else.
        bytes.replace("\n", "\r\n");
        break;
    case CrOnly:
        bytes.replace("\n", "\r");
        break;
    case BomCrlf:
        // The mark goes in after the replacement and has to be the very first three bytes of the
        // file.
        bytes.replace("\n", "\r\n").prepend("\xEF\xBB\xBF");
        break;
    case Windows1252:
        bytes = QTextCodec::codecForName("windows-1252")->fromUnicode(QString::fromUtf8(bytes));
        // Proves that the conversion took place: the two UTF-8 bytes of the degree sign must be
        // gone. Otherwise the row would read UTF-8 a second time and pass without testing
        // Windows-1252.
        QVERIFY(!bytes.contains("\xC2\xB0"));
        break;
    case PaddedWithNul:
        // Zero bytes and the DOS end mark 0x1A are accepted after the content. Binary data with
        // zero bytes in between is refused in broken_data, so the parser has to tell padding from
        // content.
        bytes.append(QByteArray(64, '\0')).append('\x1A');
        break;
    case Utf16Le:
        bytes = QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromUtf8(bytes)).prepend("\xFF\xFE");
        break;
    case Utf16BeCrlf:
        // The line ends are changed while the text is still UTF-8. In UTF-16 each of these
        // characters takes two bytes, and replacing single bytes would shift the rest of the file.
        bytes = QTextCodec::codecForName("UTF-16BE")->fromUnicode(QString::fromUtf8(bytes.replace("\n", "\r\n"))).prepend("\xFE\xFF");
        break;
    }

    RecordLog log;
    QString error;
    QVERIFY2(load(writeFile(QStringLiteral("good_") + file, bytes), log, &error), qPrintable(error));
    // A successful load also has to leave the error text empty.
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
    // A fixed start value gives the same bytes on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the top byte of each step is used.
    quint32 seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char byte = char(seed >> 24);
        noise += byte;
        // Puts an opening bracket in place of each zero byte. The second sequence has the same
        // length but cannot be refused for containing zero bytes, so the parser has to reject it
        // on other grounds.
        noiseWithoutNul += byte ? byte : '[';
    }

    QTest::newRow("empty file") << QByteArray() << "holds no object dictionary entries";
    QTest::newRow("text that is no EDS") << QByteArray("Hello,\nthis is a letter.\n") << "holds no object dictionary entries";
    QTest::newRow("comments only") << QByteArray("[Comments]\nLines=1\nLine1=x\n") << "holds no object dictionary entries";
    QTest::newRow("binary with NUL bytes") << noise << "not a text file";
    QTest::newRow("binary without NUL bytes") << noiseWithoutNul << "";
    // The rows from here on start with a valid object 1000, so the refusal comes from the appended
    // text, and that valid object must not be reported either.
    QTest::newRow("truncated section header") << head + "[1000su" << "has no closing bracket";
    QTest::newRow("empty section name") << head + "[ ]\n" << "empty section name";
    // Digits after "sub" are hexadecimal, so sub100 is 256, one more than a sub-index can be.
    QTest::newRow("sub-index above 0xFF")
        << head + "[2000]\nParameterName=A\nObjectType=0x9\n[2000sub100]\nParameterName=B\nDataType=5\nAccessType=ro\n"
        << "sub-index out of range";
    QTest::newRow("sub-index not hexadecimal") << head + "[2000subx1]\n" << "names no valid sub-index";
    // Read as hexadecimal, the five digits are 0x12345, which is beyond the 16 bits of an index.
    QTest::newRow("object index above 0xFFFF") << head + "[12345]\nParameterName=A\n" << "object index out of range";
    QTest::newRow("huge SubNumber")
        << head + "[2000]\nParameterName=A\nObjectType=0x9\nSubNumber=100000\n" << "SubNumber 100000 is out of range";
    // The value is 2^65 - 1. Cut to 64 bits it would become a different number, so it has to be
    // refused as unreadable instead of being wrapped.
    QTest::newRow("SubNumber beyond 64 bits")
        << head + "[2000]\nParameterName=A\nObjectType=0x9\nSubNumber=0x1FFFFFFFFFFFFFFFF\n" << "is not a number";
    // The largest count is 255, which compact.eds uses for object 2101; 256 is the first one
    // refused.
    QTest::newRow("huge CompactSubObj")
        << head + "[2000]\nParameterName=A\nObjectType=0x8\nDataType=5\nAccessType=ro\nCompactSubObj=256\n"
        << "CompactSubObj 256 is out of range";
    // The elements of a compact array have no sections of their own and take their attributes from
    // the object, so AccessType is required here. An ordinary ARRAY or RECORD object is accepted
    // without it.
    QTest::newRow("compact array without AccessType")
        << head + "[2000]\nParameterName=A\nObjectType=0x8\nDataType=5\nCompactSubObj=2\n" << "AccessType is missing";
    // Numbers longer than any of their type, and texts that a compact form
    // copies into every element.
    const QByteArray digits(3000, '7');
    // The line number counts the seven lines of the head and seven more up to LowLimit. Both
    // limits are too long, and the first one in the file is reported.
    QTest::newRow("limits of a compact array longer than its type")
        << head + "[2000]\nParameterName=A\nObjectType=0x8\nDataType=5\nAccessType=rw\nCompactSubObj=255\nLowLimit="
            + digits + "\nHighLimit=" + digits + "\n"
        << "line 14: section [2000]: LowLimit has 3000 characters, more than a value of UNSIGNED8 can have (at most 21).";
    // The value is zero, but the text has 2 + 35 = 37 characters, one more than allowed. The
    // length is limited whatever the number says.
    QTest::newRow("default of a variable longer than its type")
        << head + "[2000]\nParameterName=A\nDataType=0x1B\nAccessType=rw\nDefaultValue=0x" + QByteArray(35, '0') + "\n"
        << "DefaultValue has 37 characters, more than a value of UNSIGNED64 can have (at most 36).";
    QTest::newRow("DCF value of a sub-object longer than its type")
        << head + "[2000]\nParameterName=A\nObjectType=0x9\n[2000sub1]\nParameterName=B\nDataType=8\n"
                  "AccessType=rw\nParameterValue=" + QByteArray(80, '1') + "\n"
        << "section [2000sub1]: ParameterValue has 80 characters, more than a value of REAL32 can have (at most 76).";
    // A string type has no longest number, so a different bound has to catch this one. The file
    // has about 300000 characters, but copied to 255 elements the default alone grows to 76.5
    // million.
    QTest::newRow("compact text copied to each element beyond the file bound")
        << head + "[2000]\nParameterName=A\nObjectType=0x8\nDataType=9\nAccessType=rw\nCompactSubObj=255\n"
                  "DefaultValue=" + QByteArray(300000, 'x') + "\n"
        << "section [2000]: its 255 elements each take the entries of the object section; the file would import as";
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
    // COHelper::normalizeAccessType would turn this word into ro. The parser refuses it instead of
    // guessing.
    QTest::newRow("unknown AccessType") << head + "[2000]\nParameterName=A\nDataType=5\nAccessType=readwrite\n"
                                        << "unknown AccessType";
    QTest::newRow("list entry not an index") << head + "[OptionalObjects]\n1=first\n" << "is not an object index";
    // The text stops inside a key, without "=" and without a line end. The head has seven lines,
    // so the cut line is number 11.
    QTest::newRow("key line cut at the end") << head + "[2000]\nParameterName=A\nDataType=5\nAccess"
                                             << "line 11: the last line \"Access\" is cut off";
}

void tst_EdsParser::broken()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    RecordLog log;
    QString error;
    // The message has to contain the expected words and also the file name, so that a user who
    // imports several files knows which one failed.
    QVERIFY(!load(writeFile(QStringLiteral("broken.eds"), content), log, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("broken.eds")));
    // A broken file reports nothing, so an importer writes nothing from it.
    QCOMPARE(log.lines, QStringList());
}

void tst_EdsParser::acceptedWithWarnings_data()
{
    // In the last row, entry 3 of [2100Name] is accepted although NrOfEntries is 2. Only entry 4,
    // beyond CompactSubObj=3, is dropped with a warning. Value sections are found whether written
    // Value or value.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("warnings");

    const QByteArray var = "[1000]\nParameterName=Device type\nDataType=0x0007\nAccessType=ro\n";
    const QString varRecord0 = "I 1000 o=7 t=7 c=0 a=ro m=0 n=Device type";
    const QString varRecord1 = "S 1000/0 t=7 a=ro f=----- def= val= den= lim=/ n=Device type";
    const QByteArray record = "[2000]\nParameterName=A\nObjectType=0x9\nSubNumber=3\n"
                              "[2000sub0]\nParameterName=N\nDataType=5\nAccessType=ro\n";
    const QStringList recordRecords = {"I 2000 o=9 t=0 c=0 a= m=0 n=A",
                                       "S 2000/0 t=5 a=ro f=----- def= val= den= lim=/ n=N"};
    // The warning names the line of the SubNumber entry itself: four lines of the first object,
    // then the fourth line of the record.
    const QString shortWarning = "line 8: section [2000]: SubNumber announces 3 sub-objects, but the file has 1";

    // The same short SubNumber at the end of the file and inside it.
    QTest::newRow("SubNumber short at the end") << var + record << QStringList{varRecord0, varRecord1} + recordRecords
                                                << QStringList{shortWarning};
    QTest::newRow("SubNumber short in the middle")
        << QByteArray(record).replace("[2000", "[0FFF") + var
        << QStringList{"I 0fff o=9 t=0 c=0 a= m=0 n=A", "S 0fff/0 t=5 a=ro f=----- def= val= den= lim=/ n=N",
                       varRecord0, varRecord1}
        << QStringList{"line 4: section [0FFF]: SubNumber announces 3 sub-objects, but the file has 1"};
    QTest::newRow("record without sub-objects at the end")
        << var + "[2000]\nParameterName=A\nObjectType=0x9\n"
        << QStringList{varRecord0, varRecord1, "I 2000 o=9 t=0 c=0 a= m=0 n=A"}
        << QStringList{"section [2000]: the RECORD object has no sub-objects"};

    // Object lists: what a list names without a section is skipped, entries
    // beyond SupportedObjects are ignored, and every section is read.
    QByteArray listed = "[OptionalObjects]\nSupportedObjects=11\n";
    QByteArray sections;
    QStringList listedRecords;
    // Lists eleven objects, 0x2000 to 0x200a, but writes sections for only ten of them.
    for (int i = 0; i < 11; ++i) {
        listed += QByteArray::number(i + 1) + "=0x" + QByteArray::number(0x2000 + i, 16) + "\n";
        if (i == 5)
            continue;
        sections += "[" + QByteArray::number(0x2000 + i, 16) + "]\nParameterName=V" + QByteArray::number(i)
                    + "\nDataType=5\nAccessType=rw\n";
        listedRecords << QStringLiteral("I %1 o=7 t=5 c=0 a=rw m=0 n=V%2").arg(0x2000 + i, 0, 16).arg(i)
                      << QStringLiteral("S %1/0 t=5 a=rw f=----- def= val= den= lim=/ n=V%2").arg(0x2000 + i, 0, 16).arg(i);
    }
    QTest::newRow("listed object without section among ten") << listed + sections << listedRecords
        << QStringList{"line 8: object 0x2005 is listed in [OptionalObjects] but the file has no section [2005]; it is skipped."};
    // Both entries lie outside the announced count and share one warning. They are not looked up
    // either: 0x1001 has no section, yet no second warning is expected. Object 1000 is still read,
    // because its section exists.
    QTest::newRow("entries beyond SupportedObjects=0")
        << "[MandatoryObjects]\nSupportedObjects=0\n1=0x1000\n2=0x1001\n" + var
        << QStringList{varRecord0, varRecord1}
        << QStringList{"line 2: [MandatoryObjects] has 2 entries outside SupportedObjects=0; they are ignored."};

    // A comment after a blank or a tab ends the value of the keys that
    // carry numbers and codes; names and denotations keep theirs, and a ";"
    // without a blank before it is part of the value.
    QTest::newRow("inline comments")
        << QByteArray("[2000]\nParameterName=Homing ; offset\nObjectType=0x7 ; VAR\nDataType=0x0007\t; UNSIGNED32\n"
                      "AccessType=rw ; read-write\nDefaultValue=0x3ED ; prevent homing\nParameterValue=5 ; set\n"
                      "LowLimit=1 ;min\nHighLimit=0x7FF\t;max\nPDOMapping=0 ; no\nDenotation=Axis ; one\n"
                      "[2001]\nParameterName=Table\nObjectType=0x8 ; ARRAY\nSubNumber=2 ; count\n"
                      "[2001sub0]\nParameterName=Count\nDataType=5\nAccessType=ro\nDefaultValue=a;b\n"
                      "[2001sub1]\nParameterName=Element\nDataType=5\nAccessType=rw\nDefaultValue= ; none\n"
                      "[2002]\nParameterName=Out\nObjectType=0x8\nDataType=5\nAccessType=ro\nCompactSubObj=2 ; two\n")
        << QStringList{"I 2000 o=7 t=7 c=0 a=rw m=0 n=Homing ; offset",
                       "S 2000/0 t=7 a=rw f=DL--- def=0x3ED val=5 den=Axis ; one lim=1/0x7FF n=Homing ; offset",
                       "I 2001 o=8 t=0 c=0 a= m=0 n=Table",
                       "S 2001/0 t=5 a=ro f=D---- def=a;b val= den= lim=/ n=Count",
                       "S 2001/1 t=5 a=rw f=D---- def= val= den= lim=/ n=Element",
                       "I 2002 o=8 t=5 c=2 a=ro m=0 n=Out def= names= values="}
        << QStringList();

    // Compact forms: names and values by element; a record may be compact
    // too (PDO mapping records of DCFs).
    QTest::newRow("compact array and record with names and values")
        << QByteArray("[1600]\nParameterName=RPDO mapping\nObjectType=0x9\nDataType=0x0007\nAccessType=rw\n"
                      "DefaultValue=0\nCompactSubObj=2\n[1600Value]\nNrOfEntries=1\n1=0x20000108\n"
                      "[2100]\nParameterName=Out\nObjectType=0x8\nDataType=5\nAccessType=rw\nDefaultValue=7\n"
                      "CompactSubObj=3\n[2100Name]\nNrOfEntries=2\n1=First\n3=Third\n4=Beyond\n"
                      "[2100value]\nNrOfEntries=1\n2=0x10\n")
        << QStringList{"I 1600 o=9 t=7 c=2 a=rw m=0 n=RPDO mapping def=0 names= values=1:0x20000108",
                       "I 2100 o=8 t=5 c=3 a=rw m=0 n=Out def=7 names=1:First,3:Third values=2:0x10"}
        << QStringList{"line 22: entry 4 of [2100Name] is outside CompactSubObj=3; it is ignored."};
}

void tst_EdsParser::acceptedWithWarnings()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, warnings);

    RecordLog log;
    QString error;
    QStringList found;
    QVERIFY2(load(writeFile(QStringLiteral("sloppy.eds"), content), log, &error, &found), qPrintable(error));
    QCOMPARE(log.lines, expected);
    // The counts are compared first. QCOMPARE leaves the function on a mismatch, so the loop
    // cannot reach past the end of the found warnings.
    QCOMPARE(found.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i)
        QVERIFY2(found.at(i).contains(warnings.at(i)) && found.at(i).contains(QStringLiteral("sloppy.eds")),
                 qPrintable(found.at(i)));
}

// A file cut anywhere: refused, with nothing reported, when the cut shows
// (inside a section header or inside a key before its "=") or when the
// section it ends in lacks a mandatory entry; read when it ends after a
// complete line or inside a value, the sloppy SubNumber of its last object
// then being a warning.
void tst_EdsParser::truncatedAnywhere()
{
    // Tries each possible length of one valid file. The loop predicts only the refusals that the
    // last line makes certain; for other refusals it just asks for a message and an empty log.
    const QByteArray bytes = fixture(QStringLiteral("basic.eds"));
    const QString path = tmp.filePath(QStringLiteral("truncated.eds"));
    int accepted = 0;
    // Both ends count: length 0 is the empty file, and the last step is the complete one.
    for (int size = 0; size <= bytes.size(); ++size) {
        const QByteArray prefix = bytes.left(size);
        writeFile(QStringLiteral("truncated.eds"), prefix);
        RecordLog log;
        QString error;
        const bool ok = load(path, log, &error);
        // Without a line feed lastIndexOf gives -1, and adding 1 takes the text from its start, so
        // the first line needs no special case.
        const QByteArray last = prefix.mid(prefix.lastIndexOf('\n') + 1).trimmed();
        // The cut shows if a header has no closing bracket or another line has no "=". "[10" and
        // "DataTy" show it, while "DataType=0x00" does not, since it could be a complete line.
        // Comment lines may end anywhere.
        const bool cutShows = !last.isEmpty() && !last.startsWith(';')
                              && (last.startsWith('[') ? !last.contains(']') : !last.contains('='));
        if (cutShows && ok)
            QFAIL(qPrintable(QStringLiteral("a file cut after %1 bytes, inside \"%2\", was accepted").arg(size).arg(QString::fromLatin1(last))));
        if (!ok) {
            QVERIFY(!error.isEmpty());
            QCOMPARE(log.lines.size(), 0);
        } else {
            ++accepted;
        }
    }
    // Without this check a parser that refused every length would pass the loop.
    QVERIFY(accepted > 0);

    // Cut after the complete sub-index 1 of the last record, whose
    // SubNumber announces three.
    const int cut = bytes.indexOf("[2001sub2]");
    // indexOf gives -1 if the fixture no longer has this section, and the checks below would then
    // work on the wrong bytes.
    QVERIFY(cut > 0);
    RecordLog log;
    QStringList warnings;
    QVERIFY(load(writeFile(QStringLiteral("truncated.eds"), bytes.left(cut)), log, nullptr, &warnings));
    // The whole file gives the 17 lines listed in wellFormed_data; only the line of sub-index 2 is
    // missing.
    QCOMPARE(log.lines.size(), 16);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(QStringLiteral("SubNumber announces 3 sub-objects, but the file has 2")),
             qPrintable(warnings.first()));
    // Cut inside the last section's entries: its mandatory entry is missing.
    QString error;
    // The cut falls right before the key, so no half-written line gives it away. Only the missing
    // mandatory entry leads to the refusal. The log still holds the 16 lines from above and is not
    // checked again.
    QVERIFY(!load(writeFile(QStringLiteral("truncated.eds"), bytes.left(bytes.lastIndexOf("AccessType=ro"))), log,
                  &error));
    QVERIFY2(error.contains(QStringLiteral("the entry AccessType is missing")), qPrintable(error));

    // A file that does not exist fails like a broken one, with a message that gives the reason and
    // the name.
    RecordLog missing;
    QVERIFY(!load(tmp.filePath(QStringLiteral("no such file.eds")), missing, &error));
    QVERIFY2(error.contains(QStringLiteral("Cannot open")) && error.contains(QStringLiteral("no such file.eds")),
             qPrintable(error));
}

// A SubNumber larger than the sub-objects present, or a record without
// sub-objects, is a sloppy but complete file: one warning per object.
void tst_EdsParser::sloppySubNumberInsideTheFile()
{
    // The short record and the empty one are followed by a sound variable, which shows that
    // reading goes on after each warning.
    const QByteArray content = "[2000]\nParameterName=A\nObjectType=0x9\nSubNumber=3\n"
                               "[2000sub0]\nParameterName=N\nDataType=5\nAccessType=ro\n"
                               "[2001]\nParameterName=Empty\nObjectType=0x9\n"
                               "[2002]\nParameterName=B\nDataType=5\nAccessType=ro\n";
    RecordLog log;
    QString error;
    QStringList warnings;
    QVERIFY2(load(writeFile(QStringLiteral("sloppy.eds"), content), log, &error, &warnings), qPrintable(error));
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings.at(0).contains(QStringLiteral("[2000]: SubNumber announces 3")), qPrintable(warnings.at(0)));
    QVERIFY2(warnings.at(1).contains(QStringLiteral("[2001]: the RECORD object has no sub-objects")),
             qPrintable(warnings.at(1)));
    // The extra parentheses are needed: the preprocessor would otherwise split the braced list at
    // its commas and hand QCOMPARE too many arguments.
    QCOMPARE(log.lines, (QStringList{
        "I 2000 o=9 t=0 c=0 a= m=0 n=A",
        "S 2000/0 t=5 a=ro f=----- def= val= den= lim=/ n=N",
        "I 2001 o=9 t=0 c=0 a= m=0 n=Empty",
        "I 2002 o=7 t=5 c=0 a=ro m=0 n=B",
        "S 2002/0 t=5 a=ro f=----- def= val= den= lim=/ n=B",
    }));
}

// What the caller reads after LoadEds: the other sections and the ";;"
// blocks of object and sub-object sections, each with the section it
// stands in. LoadSections reads the sections alone.
void tst_EdsParser::sectionsAndCommentBlocks()
{
    // Traced through: ";; first", ";+, cut " and ";+here" join to "first, cut here", and
    // ";;second" adds a line to the same block. ";+not joined" follows a key and not a comment, so
    // it is dropped. The comments before the first section and inside [DeviceInfo] belong to no
    // object and are left out.
    const QByteArray content = ";;before any section\n[DeviceInfo]\nVendorName=Acme, Inc.\r\n;;not an object\n"
                               "[2000]\nParameterName=A\n;; first\n;+, cut \n;+here\n;;second\nDataType=5\n"
                               ";+not joined\nAccessType=ro\n"
                               "[2000SUB0]\n[2000sub0]\n;;lower case\n[Comments]\nLines=0\n[2001]\n"
                               "ParameterName=B\nDataType=5\nAccessType=ro\n;;last line";
    const QString path = writeFile(QStringLiteral("sections.eds"), content);
    EdsParser parser;
    QVERIFY2(parser.LoadEds(path), qPrintable(parser.getLastError()));
    // Sections are looked up by lower-case name, however the file spells them. Object sections are
    // not among them: 2000 is read as an object and is not found here.
    QVERIFY(parser.hasSection(QStringLiteral("deviceinfo")));
    QVERIFY(parser.hasSection(QStringLiteral("comments")));
    QVERIFY(!parser.hasSection(QStringLiteral("2000")));
    QCOMPARE(parser.sectionEntries(QStringLiteral("deviceinfo")).value(QStringLiteral("vendorname")),
             QStringLiteral("Acme, Inc."));
    QStringList blocks;
    for (const EdsParser::CommentBlock &block : parser.getCommentBlocks())
        blocks << QStringLiteral("%1/%2/%3:%4").arg(block.index, 0, 16).arg(block.hasSub).arg(block.subIndex).arg(block.text);
    // The middle number is hasSub. It separates the block of object 2000 itself from that of its
    // sub-index 0, since both have subIndex 0. [2000SUB0] and [2000sub0] are one section and give
    // one block.
    QCOMPARE(blocks, (QStringList{"2000/0/0: first, cut here\nsecond", "2000/1/0:lower case", "2001/0/0:last line"}));

    EdsParser sections;
    QVERIFY(sections.LoadSections(path));
    QCOMPARE(sections.sectionEntries(QStringLiteral("deviceinfo")).size(), 1);
    // The file ends inside a header and is refused. The parser still held the sections of the
    // earlier load, and the new file has a complete [DeviceInfo] as well, yet none may be left
    // after the failure.
    QVERIFY(!sections.LoadSections(writeFile(QStringLiteral("cut.eds"), "[DeviceInfo]\nVendorName=A\n[Comm")));
    QVERIFY(sections.getLastError().contains(QStringLiteral("closing bracket")));
    QVERIFY(!sections.hasSection(QStringLiteral("deviceinfo")));
}

// The importer connects by signature text and relies on the records
// arriving synchronously, before LoadEds returns.
void tst_EdsParser::reportsInsideLoadEdsThroughNamedSignals()
{
    QObject owner;
    // The parser belongs to owner and is deleted with it at the end of the test, so it must not be
    // deleted by hand.
    auto *parser = new EdsParser(&owner);
    QCOMPARE(parser->parent(), &owner);
    RecordLog log;
    // The signature texts are matched only at run time. Renaming a parameter type or dropping its
    // namespace would still compile, and connect() would return false, so its result has to be
    // checked.
    QVERIFY(QObject::connect(parser, SIGNAL(newIndex(const CANopen::CANopenIndex&)), &log,
                             SLOT(newIndex(const CANopen::CANopenIndex&)), Qt::DirectConnection));
    QVERIFY(QObject::connect(parser, SIGNAL(newSubIndex(const CANopenSubindex&)), &log,
                             SLOT(newSubIndex(const CANopenSubindex&)), Qt::DirectConnection));
    QVERIFY(parser->LoadEds(QStringLiteral(ZVX_TEST_DATA_DIR "/device.dcf")));
    // The six records of device.dcf are there right after the call, without any event having been
    // processed.
    QCOMPARE(log.lines.size(), 6);
    QVERIFY(parser->getLastError().isEmpty());

    // A later failure replaces the result; the parser stays usable.
    QVERIFY(!parser->LoadEds(QString()));
    QVERIFY(!parser->getLastError().isEmpty());
    // A successful load has to clear the error that the failed one left behind.
    QVERIFY(parser->LoadEds(QStringLiteral(ZVX_TEST_DATA_DIR "/compact.eds")));
    QVERIFY(parser->getLastError().isEmpty());
    // The log adds up: six records from the first file, seven from compact.eds and none from the
    // failed load in between.
    QCOMPARE(log.lines.size(), 6 + 7);
}

// Texts are trimmed of every kind of blank, in UTF-8 and in Windows-1252,
// comments end values only where the key takes one, and a section written
// twice is one with its later entries winning.
void tst_EdsParser::textsAsWritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("records");
    // The name is framed by a no-break space and an em space in front and an ideographic space
    // behind, and all of them are trimmed. The default is only U+2028, which counts as a blank and
    // not as a line end: the value is empty but given. The literal is split before the "e" because
    // the hexadecimal escape would otherwise take that letter as another digit.
    const QByteArray utf8Blanks = "[2000]\nParameterName=\xC2\xA0\xE2\x80\x83Gr\xC3\xBC\xC3\x9F" "e \xE3\x80\x80\n"
                                  "DataType=7 ; u32\nAccessType=rw\nDefaultValue=\xE2\x80\xA8\n"
                                  "Denotation=a ; not a comment\n";
    QTest::newRow("UTF-8 blanks") << utf8Blanks
                                  << QStringList{"I 2000 o=7 t=7 c=0 a=rw m=0 n=Gr\u00fc\u00dfe",
                                                 "S 2000/0 t=7 a=rw f=D---- def= val= den=a ; not a comment lim=/ "
                                                 "n=Gr\u00fc\u00dfe"};
    // In Windows-1252 the byte 0x85 is an ellipsis, while Latin-1 has a control character there
    // that counts as a blank. The name therefore ends with the ellipsis, and the no-break space
    // before it is inside the text and stays. Only the leading one is trimmed.
    QTest::newRow("Windows-1252 blanks") << QByteArray("[2000]\nParameterName=\xA0Gr\xFC\xDF" "e\xA0\x85\n"
                                                       "DataType=7\nAccessType=rw\n")
                                         << QStringList{"I 2000 o=7 t=7 c=0 a=rw m=0 n=Gr\u00fc\u00dfe\u00a0\u2026",
                                                        "S 2000/0 t=7 a=rw f=----- def= val= den= lim=/ "
                                                        "n=Gr\u00fc\u00dfe\u00a0\u2026"};
    // The second [2000] section adds to the first: DefaultValue and AccessType are replaced, while
    // ParameterName and DataType remain. The object is reported once. The tabs around the value
    // and before its comment are cut as well.
    QTest::newRow("section written twice")
        << QByteArray("[2000]\nParameterName=First\nDataType=5\nAccessType=ro\nDefaultValue=1\n"
                      "[2001]\nParameterName=Other\nDataType=5\nAccessType=ro\n"
                      "[2000]\nDefaultValue=\t2\t;\tlater\nAccessType=rw\n")
        << QStringList{"I 2000 o=7 t=5 c=0 a=rw m=0 n=First",
                       "S 2000/0 t=5 a=rw f=D---- def=2 val= den= lim=/ n=First",
                       "I 2001 o=7 t=5 c=0 a=ro m=0 n=Other",
                       "S 2001/0 t=5 a=ro f=----- def= val= den= lim=/ n=Other"};
    // The counterpart to the length refusals in broken_data: long but sensible spellings have to
    // pass, such as a padded hexadecimal offset in a formula, the full digits of the least REAL64
    // or an eight-digit BOOLEAN.
    QTest::newRow("longest numbers of their types")
        << QByteArray("[2000]\nParameterName=L\nDataType=0x1B\nAccessType=rw\n"
                      "DefaultValue=$NODEID + 0x000000000000FFFF\nLowLimit=01777777777777777777777\n"
                      "HighLimit=18446744073709551615\n"
                      "[2001]\nParameterName=R\nDataType=0x11\nAccessType=rw\nDefaultValue=-1.7976931348623157e+308\n"
                      "[2002]\nParameterName=B\nDataType=1\nAccessType=rw\nDefaultValue=0x00000001\n")
        << QStringList{"I 2000 o=7 t=27 c=0 a=rw m=0 n=L",
                       "S 2000/0 t=27 a=rw f=DL--- def=$NODEID + 0x000000000000FFFF val= den= "
                       "lim=01777777777777777777777/18446744073709551615 n=L",
                       "I 2001 o=7 t=17 c=0 a=rw m=0 n=R",
                       "S 2001/0 t=17 a=rw f=D---- def=-1.7976931348623157e+308 val= den= lim=/ n=R",
                       "I 2002 o=7 t=1 c=0 a=rw m=0 n=B",
                       "S 2002/0 t=1 a=rw f=D---- def=0x00000001 val= den= lim=/ n=B"};
    // A semicolon starts a comment only after a blank, so the default is empty while the high
    // limit is the text ";x". An empty LowLimit still counts as given and sets the L flag together
    // with the high limit.
    QTest::newRow("empty values, comment only")
        << QByteArray("[2000]\r\nParameterName=E\r\nDataType=5\r\nAccessType=ro\r\nDefaultValue= ; none\r\n"
                      "LowLimit=\r\nHighLimit=;x\r\n")
        << QStringList{"I 2000 o=7 t=5 c=0 a=ro m=0 n=E", "S 2000/0 t=5 a=ro f=DL--- def= val= den= lim=/;x n=E"};
}

void tst_EdsParser::textsAsWritten()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, records);
    RecordLog log;
    QString error;
    QVERIFY2(load(writeFile(QStringLiteral("texts.eds"), content), log, &error), qPrintable(error));
    QCOMPARE(log.lines, records);
}

// A fault deep in a large file names its line, counted over every kind of
// line end before it.
void tst_EdsParser::faultLineFarInTheFile()
{
    // Each object takes four lines, ended by CRLF, a lone CR, LF and CRLF. 2000 objects fill 8000
    // lines, and the bad entry is the fourth line after them, 8004. Counting CRLF twice or missing
    // the lone CR would give another number.
    QByteArray content;
    for (int i = 0; i < 2000; ++i)
        content += QByteArray("[") + QByteArray::number(0x2000 + i, 16) + "]\r\nParameterName=O\rDataType=5\n"
            + "AccessType=ro\r\n";
    content += "[4000]\nParameterName=Bad\nDataType=0x7\nAccessType=rx\n";
    RecordLog log;
    QString error;
    QVERIFY(!load(writeFile(QStringLiteral("far.eds"), content), log, &error));
    // The 2000 sound objects before the fault are not reported either, so the whole file has to be
    // checked before the first signal is sent.
    QVERIFY(log.lines.isEmpty());
    QVERIFY2(error.contains(QStringLiteral("line 8004: section [4000]: unknown AccessType \"rx\"")), qPrintable(error));
}

// Compact arrays of 254 elements with a one-letter name: a few bytes of
// file each, a row of a project each. The read takes what a project can
// hold and refuses, at the first array past it, what it cannot.
void tst_EdsParser::compactArraysWithinProjectBound_data()
{
    QTest::addColumn<int>("arrays");
    QTest::addColumn<QString>("refusal");
    // The whole file's text counts from the first object on, so a longer
    // file is refused at an earlier array.
    QTest::newRow("2000 arrays") << 2000 << QString();
    // This row and the next mark the bound: 4010 arrays are read, and one more is refused. A
    // change to the size estimate in the parser moves this limit and with it the line numbers
    // below.
    QTest::newRow("4010 arrays") << 4010 << QString();
    QTest::newRow("4011 arrays, the last past the bound")
        << 4011 << "line 28073: section [5FAA]: with this object the file would make about";
    QTest::newRow("8000 arrays") << 8000 << "line 28024: section [5FA3]: with this object the file would make about";
    // 45056 is 0xB000, so the arrays use up all indices from 0x5000 to 0xFFFF. More would no
    // longer fit the 16-bit index.
    QTest::newRow("45056 arrays") << 45056 << "line 27527: section [5F5C]: with this object the file would make about";
}

void tst_EdsParser::compactArraysWithinProjectBound()
{
    QFETCH(int, arrays);
    QFETCH(QString, refusal);
    QByteArray content = "[FileInfo]\nFileName=arrays.eds\n";
    // Written in upper case because the refusal quotes the section name as it stands in the file.
    for (int i = 0; i < arrays; ++i)
        content += "[" + QByteArray::number(0x5000 + i, 16).toUpper()
            + "]\nParameterName=A\nObjectType=0x8\nDataType=0x0005\nAccessType=rw\nDefaultValue=0\n"
              "CompactSubObj=254\n";
    RecordLog log;
    QString error;
    const bool read = load(writeFile(QStringLiteral("arrays.eds"), content), log, &error);
    // A row without a refusal text expects the file to be read, the others expect it to be
    // refused.
    QVERIFY2(read == refusal.isEmpty(), qPrintable(error));
    if (read) {
        // There is one record for each array and none for its elements, as the count travels
        // inside the record. With 4010 arrays, more than a million elements are stored in 4010
        // lines.
        QCOMPARE(log.lines.size(), arrays);
        return;
    }
    QVERIFY(log.lines.isEmpty());
    // The message has to begin with the path, followed by the line and the section of the first
    // array that goes past the bound. The estimated size comes after that and is left unchecked,
    // so only the start and the end of the message are compared.
    QVERIFY2(error.startsWith(tmp.filePath(QStringLiteral("arrays.eds")) + QStringLiteral(", ") + refusal),
             qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral("more than the 1073741824 bytes of the largest project file saved.")),
             qPrintable(error));
}

QTEST_APPLESS_MAIN(tst_EdsParser)

#include "tst_edsparser.moc"
