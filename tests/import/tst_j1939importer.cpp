// Digital Annex text export: the length, position and rate parsers, the
// record assembly, groups and their closing, fillers and the limits.

#include "j1939dump.h"
#include "importrunner.h"
#include "j1939importer.h"
#include "objectdatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

const QString kSection = QString(QChar(0x00A7));

// One record of the export: 30 fields, the used ones set.
QString record(const QString &pgn, const QString &acronym, const QString &label, const QString &position,
               const QString &spn, const QString &spLabel, const QString &length,
               const QString &rate = QStringLiteral("100 ms"), const QString &priority = QStringLiteral("6"),
               const QString &marker = QStringLiteral("J1939DA"))
{
    QStringList f;
    for (int i = 0; i < 30; ++i)
        f << QStringLiteral("x%1").arg(i);
    f[4] = pgn;
    f[5] = label;
    f[6] = acronym;
    f[12] = rate;
    f[14] = priority;
    f[16] = position;
    f[17] = spn;
    f[18] = spLabel;
    f[19] = length;
    f[29] = marker;
    return f.join(kSection);
}

// A record of group 61444 (EEC1).
QString eec1(const QString &position, const QString &spn, const QString &label, const QString &length)
{
    return record(QStringLiteral("61444"), QStringLiteral("EEC1"), QStringLiteral("Engine Controller 1"), position,
                  spn, label, length);
}

} // namespace

class tst_J1939Importer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lengthParser_data();
    void lengthParser();
    void positionParser_data();
    void positionParser();
    void rateParser_data();
    void rateParser();
    void fillerRule_data();
    void fillerRule();
    void groupWithFillers();
    void recordAssembly();
    void longContinuations();
    void skippedRecords();
    void returningGroup();
    void groupsWithoutSpns();
    void variableLengths();
    void encodings_data();
    void encodings();
    void refusedFiles_data();
    void refusedFiles();
    void tooManySpns();
    void beyondThePayload_data();
    void beyondThePayload();

private:
    ImportRun import(const QString &text, QTextCodec *codec = QTextCodec::codecForName("UTF-8"))
    {
        J1939Importer importer;
        return importContent(importer, db, tmp.filePath(QStringLiteral("da%1.csv").arg(++fileCount)),
                             codec->fromUnicode(text));
    }

    QTemporaryDir tmp;
    int fileCount = 0;
    ObjectDataBase *db = nullptr;
};

void tst_J1939Importer::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
}

void tst_J1939Importer::cleanup()
{
    delete db;
    db = nullptr;
}

void tst_J1939Importer::lengthParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bits");
    QTest::addColumn<bool>("variable");

    QTest::newRow("2 bits") << "2 bits" << qint64(2) << false;
    QTest::newRow("1 bit") << "1 bit" << qint64(1) << false;
    QTest::newRow("1 byte") << "1 byte" << qint64(8) << false;
    QTest::newRow("4 bytes") << "4 bytes" << qint64(32) << false;
    QTest::newRow("byte alone") << "byte" << qint64(0) << false;
    QTest::newRow("two blanks: count as bits") << "3  bytes" << qint64(3) << false;
    QTest::newRow("C notation") << "0x10 bits" << qint64(16) << false;
    QTest::newRow("leading zero octal") << "010 bytes" << qint64(64) << false;
    QTest::newRow("variable up to 200 bytes") << "Variable - up to 200 bytes" << qint64(1600) << true;
    QTest::newRow("variable 1785") << "Variable - up to 1785 bytes" << qint64(14280) << true;
    QTest::newRow("variable 1 785") << "Variable - up to 1 785 bytes" << qint64(14280) << true;
    QTest::newRow("variable alone") << "Variable" << qint64(0) << false;
    QTest::newRow("variable lower case is a count") << "variable" << qint64(0) << false;
    // Changed: a one-digit count is a count too.
    QTest::newRow("changed: variable up to 8 bytes") << "Variable - up to 8 bytes" << qint64(64) << true;
    // Changed: 64 bits, no cut to 16 bits; digits beyond 64 bits are held.
    QTest::newRow("changed: large byte count") << "2147483647 bytes" << qint64(2147483647) * 8 << false;
    QTest::newRow("changed: negative count") << "-5 bits" << qint64(-5) << false;
    QTest::newRow("changed: 20 digits") << "99999999999999999999 bits" << (qint64(1) << 40) << false;
}

void tst_J1939Importer::lengthParser()
{
    QFETCH(QString, text);
    QFETCH(qint64, bits);
    QFETCH(bool, variable);
    bool isVariable = false;
    QCOMPARE(J1939Importer::getSPNLengthBits(text, isVariable), bits);
    QCOMPARE(isVariable, variable);
}

void tst_J1939Importer::positionParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bit");

    QTest::newRow("1.1") << "1.1" << qint64(0);
    QTest::newRow("1.7") << "1.7" << qint64(6);
    QTest::newRow("3.5") << "3.5" << qint64(20);
    QTest::newRow("2") << "2" << qint64(8);
    QTest::newRow("4-5") << "4-5" << qint64(24);
    QTest::newRow("1.1-2.8") << "1.1-2.8" << qint64(0);
    QTest::newRow("4-5.3") << "4-5.3" << qint64(24);
    QTest::newRow("comma: first part") << "5,6" << qint64(32);
    QTest::newRow("comma with bits") << "2.3,4.1" << qint64(10);
    QTest::newRow("a") << "a" << qint64(0);
    // Changed: 64-bit offsets; an unknown position is -8 (65528 in 16 bits).
    QTest::newRow("empty") << "" << J1939Importer::UnknownPosition;
    QTest::newRow("upper-case letter") << "A" << J1939Importer::UnknownPosition;
    QTest::newRow("byte 0") << "0" << J1939Importer::UnknownPosition;
    QTest::newRow("bit 0") << "1.0" << qint64(-1);
    QTest::newRow("largest int") << "2147483647" << qint64(2147483646) * 8;
    QTest::newRow("largest int with bit") << "2147483647.2147483647" << qint64(2147483646) * 9;
    QTest::newRow("20 digits") << "99999999999999999999" << ((qint64(1) << 40) - 1) * 8;
}

void tst_J1939Importer::positionParser()
{
    QFETCH(QString, text);
    QFETCH(qint64, bit);
    QCOMPARE(J1939Importer::getSPNStartPosBits(text), bit);
}

void tst_J1939Importer::rateParser_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("cycle");   // 7777: left as it was
    QTest::addColumn<int>("inhibit");

    QTest::newRow("100 ms") << "100 ms" << true << 100 << 7777;
    QTest::newRow("0.5 s") << "0.5 s" << true << 500 << 7777;
    QTest::newRow("5 sec") << "5 sec" << true << 5000 << 7777;
    QTest::newRow("fraction dropped") << "2.9 ms" << true << 2 << 7777;
    QTest::newRow("cycle and inhibit")
        << "Every 1 s and on change but no faster than 100 ms" << true << 1000 << 100;
    QTest::newRow("inhibit above cycle") << "Every 10 ms and on change of state but no faster than every 100 ms"
                                         << true << 10 << 0;
    QTest::newRow("inhibit only") << "not faster than 100 ms" << true << 7777 << 100;
    QTest::newRow("on request") << "On request" << false << 7777 << 7777;
    QTest::newRow("number glued to unit") << "100ms" << false << 7777 << 7777;
    QTest::newRow("three pairs") << "1 s, 5 s or 10 s" << false << 7777 << 7777;
    // Changed: minutes, and values that do not fit are held at 65535.
    QTest::newRow("changed: minutes") << "1 min" << true << 60000 << 7777;
    QTest::newRow("changed: 100 s held") << "100 s" << true << 65535 << 7777;
}

void tst_J1939Importer::rateParser()
{
    QFETCH(QString, rate);
    QFETCH(bool, result);
    QFETCH(int, cycle);
    QFETCH(int, inhibit);
    quint16 c = 7777, i = 7777;
    QCOMPARE(J1939Importer::getCycleTimeAndInhibitTime(c, i, rate), result);
    QCOMPARE(int(c), cycle);
    QCOMPARE(int(i), inhibit);
}

void tst_J1939Importer::fillerRule_data()
{
    QTest::addColumn<QString>("second"); // position of the second SPN; the first is 1.1 with 2 bits
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("1.5: 2-bit filler") << "1.5" << QStringList{
        "  0: SPN 1 \"A\" type=100 bits=0 impl=2 var=a slot=0", "  1: SPN 10000 \"dummy2\" type=100 bits=0 impl=2 var=dummy2 slot=0",
        "  2: SPN 2 \"B\" type=102 bits=0 impl=2 var=b slot=0"};
    // Changed: a 1-bit gap gets its filler too.
    QTest::newRow("changed: 1.4: 1-bit filler") << "1.4" << QStringList{
        "  0: SPN 1 \"A\" type=100 bits=0 impl=2 var=a slot=0", "  1: SPN 10000 \"dummy1\" type=1 bits=0 impl=2 var=dummy1 slot=0",
        "  2: SPN 2 \"B\" type=102 bits=0 impl=2 var=b slot=0"};
    QTest::newRow("1.3: no gap") << "1.3" << QStringList{
        "  0: SPN 1 \"A\" type=100 bits=0 impl=2 var=a slot=0", "  1: SPN 2 \"B\" type=102 bits=0 impl=2 var=b slot=0"};
    QTest::newRow("1.2: overlap, no filler") << "1.2" << QStringList{
        "  0: SPN 1 \"A\" type=100 bits=0 impl=2 var=a slot=0", "  1: SPN 2 \"B\" type=102 bits=0 impl=2 var=b slot=0"};
}

void tst_J1939Importer::fillerRule()
{
    QFETCH(QString, second);
    QFETCH(QStringList, expected);
    const ImportRun run = import(eec1("1.1", "1", "A", "2 bits") + QLatin1Char('\n') + eec1(second, "2", "B", "4 bits"));
    QCOMPARE(run.errors, QStringList());
    QStringList dump = dumpJ1939(db);
    dump.removeFirst();
    QCOMPARE(dump, expected);
}

void tst_J1939Importer::groupWithFillers()
{
    const ImportRun run = import(QStringList{
        eec1("1.1", "899", "Torque Mode", "4 bits"),
        eec1("1.5", "4154", "Torque High", "4 bits"),
        eec1("2", "512", " Demand Torque ", "1 byte"),
        eec1("4-5", "190", "Engine Speed", "2 bytes"),
        eec1("7.1", "1483", "Source Addr", "2 bits"),
        // Changed: a 1-bit gap gets its filler.
        eec1("7.4", "4155", "Starter", "2 bits"),
        eec1("", "2432", "Demand", "1 byte"),
    }.join(QLatin1Char('\n')));
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpJ1939(db), (QStringList{
        "PGN 61444 TX \"EEC1 Engine Controller 1\" prio=6 cycle=100 inhibit=0 desc=\"\"",
        "  0: SPN 899 \"Torque Mode\" type=102 bits=0 impl=2 var=torquemode slot=0",
        "  1: SPN 4154 \"Torque High\" type=102 bits=0 impl=2 var=torquehigh slot=0",
        "  2: SPN 512 \"Demand Torque\" type=5 bits=0 impl=2 var=demandtorque slot=0",
        "  3: SPN 10000 \"dummy8\" type=5 bits=0 impl=2 var=dummy8 slot=0",
        "  4: SPN 190 \"Engine Speed\" type=6 bits=0 impl=2 var=enginespeed slot=0",
        "  5: SPN 10001 \"dummy8\" type=5 bits=0 impl=2 var=dummy8 slot=0",
        "  6: SPN 1483 \"Source Addr\" type=100 bits=0 impl=2 var=sourceaddr slot=0",
        "  7: SPN 10002 \"dummy1\" type=1 bits=0 impl=2 var=dummy1 slot=0",
        "  8: SPN 4155 \"Starter\" type=100 bits=0 impl=2 var=starter slot=0",
        // Unknown position: no filler, the SPN follows at the running bit.
        "  9: SPN 2432 \"Demand\" type=5 bits=0 impl=2 var=demand slot=0",
    }));
}

void tst_J1939Importer::recordAssembly()
{
    // A record broken over three lines, then comment, short and empty lines
    // between records; a "#" inside a line is text.
    const QString broken = eec1("1.1", "899", "Torque #1", "1 byte");
    const int cut1 = broken.indexOf(kSection + QStringLiteral("x8")) + 1;
    const int cut2 = broken.indexOf(kSection + QStringLiteral("x20")) + 3;
    const QString text = broken.left(cut1) + QStringLiteral("\r\n") + broken.mid(cut1, cut2 - cut1) + QStringLiteral("\n")
                         + broken.mid(cut2) + QStringLiteral("\n# comment") + kSection + kSection + kSection
                         + QStringLiteral("\n\n   \na") + kSection + QStringLiteral("b\n")
                         + eec1("2", "190", "Speed", "1 byte") + QStringLiteral("\n")
                         // The file ends inside a record: it is dropped.
                         + eec1("3", "91", "Pedal", "1 byte").left(40);
    const ImportRun run = import(text);
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpJ1939(db), (QStringList{
        "PGN 61444 TX \"EEC1 Engine Controller 1\" prio=6 cycle=100 inhibit=0 desc=\"\"",
        "  0: SPN 899 \"Torque #1\" type=5 bits=0 impl=2 var=torque1 slot=0",
        "  1: SPN 190 \"Speed\" type=5 bits=0 impl=2 var=speed slot=0",
    }));
}

void tst_J1939Importer::longContinuations()
{
    // Records broken after their third field and then after every
    // character up to the last field (the record is complete with it), so
    // that continuation lines hold no section sign, only a "#", only a
    // blank or one section sign: the same records as unbroken.
    const QStringList records{eec1("1.1", "899", "Torque #1", "1 byte"), eec1("2", "190", "Speed up", "1 byte"),
                              record("65265", "CCVS", "Cruise", "1", "84", "Wheel Speed", "2 bytes")};
    QStringList lines;
    for (const QString &r : records) {
        const int head = r.indexOf(kSection, r.indexOf(kSection, r.indexOf(kSection) + 1) + 1);
        const int last = r.lastIndexOf(kSection);
        lines << r.left(head);
        for (int i = head; i < last; ++i)
            lines << r.mid(i, 1);
        lines << r.mid(last);
    }
    QVERIFY(lines.contains(QStringLiteral("#")) && lines.contains(QStringLiteral(" ")));
    QCOMPARE(import(lines.join(QLatin1Char('\n'))).errors, QStringList());
    const QStringList broken = dumpJ1939(db);

    cleanup();
    init();
    QCOMPARE(import(records.join(QLatin1Char('\n'))).errors, QStringList());
    QCOMPARE(broken, dumpJ1939(db));
    QCOMPARE(broken.size(), 5);
}

void tst_J1939Importer::skippedRecords()
{
    const ImportRun run = import(QStringList{
        eec1("1", "899", "Torque", "1 byte"),
        // Empty PGN, text PGN and another marker do not end the group.
        record("", "X", "Y", "2", "1", "Empty", "1 byte"),
        record("abc", "X", "Y", "2", "2", "Text", "1 byte"),
        record("65265", "CCVS", "Cruise", "1", "84", "Speed", "2 bytes", "100 ms", "6", "J1939da"),
        eec1("2", "190", "Speed", "1 byte"),
        // PGN 0 is a real group (TSC1).
        record("0", "TSC1", "Torque/Speed Control 1", "1.1", "695", "Override Mode", "2 bits", "10 ms", "3"),
    }.join(QLatin1Char('\n')));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpJ1939(db), (QStringList{
        "PGN 0 TX \"TSC1 Torque/Speed Control 1\" prio=3 cycle=10 inhibit=0 desc=\"\"",
        "  0: SPN 695 \"Override Mode\" type=100 bits=0 impl=2 var=overridemode slot=0",
        "PGN 61444 TX \"EEC1 Engine Controller 1\" prio=6 cycle=100 inhibit=0 desc=\"\"",
        "  0: SPN 899 \"Torque\" type=5 bits=0 impl=2 var=torque slot=0",
        "  1: SPN 190 \"Speed\" type=5 bits=0 impl=2 var=speed slot=0",
    }));
}

void tst_J1939Importer::returningGroup()
{
    const QString ccvs = QStringLiteral("65265");
    const ImportRun run = import(QStringList{
        eec1("1", "899", "Torque", "1 byte"),
        eec1("3", "190", "Speed", "1 byte"),
        record(ccvs, "CCVS", "Cruise", "1", "84", "Wheel Speed", "2 bytes"),
        // Back to 61444: updated, new SPNs after the stored ones, bits and
        // fillers counted from 0 and 10000 again (the filler 10000 is
        // written over).
        record("61444", "EEC1", "Renamed", "2", "512", "Demand", "1 byte", "50 ms", "3"),
        // A number the group has already: its row is rewritten.
        record("61444", "EEC1", "Renamed", "", "899", "Torque again", "1 byte", "50 ms", "3"),
    }.join(QLatin1Char('\n')));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpJ1939(db), (QStringList{
        "PGN 61444 TX \"EEC1 Renamed\" prio=3 cycle=50 inhibit=0 desc=\"\"",
        "  2: SPN 190 \"Speed\" type=5 bits=0 impl=2 var=speed slot=0",
        "  3: SPN 10000 \"dummy8\" type=5 bits=0 impl=2 var=dummy8 slot=0",
        "  4: SPN 899 \"Torque again\" type=5 bits=0 impl=2 var=torqueagain slot=0",
        "  4: SPN 512 \"Demand\" type=5 bits=0 impl=2 var=demand slot=0",
        "PGN 65265 TX \"CCVS Cruise\" prio=6 cycle=100 inhibit=0 desc=\"\"",
        "  0: SPN 84 \"Wheel Speed\" type=6 bits=0 impl=2 var=wheelspeed slot=0",
    }));
}

void tst_J1939Importer::groupsWithoutSpns()
{
    // Groups of the line from before: a transmit group without SPNs that
    // the file does not name and a receive group of a number it does.
    ObjectDataBase::PGN before;
    before.name = QStringLiteral("kept");
    before.direction = 0x55;
    QVERIFY(db->addPGN(0, 1000, before));
    before.direction = 0x77;
    QVERIFY(db->addPGN(0, 65265, before));

    const ImportRun run = import(QStringList{
        record("65265", "CCVS", "Cruise", "1", "84", "", "2 bytes"),
        record("65265", "CCVS", "Cruise", "3", "85", "  ", "2 bytes"),
        eec1("1", "899", "Torque", "1 byte"),
        // The last group is closed like the others.
        record("65266", "LFE", "Fuel", "1", "183", "", "2 bytes"),
    }.join(QLatin1Char('\n')));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpJ1939(db), (QStringList{
        "PGN 1000 TX \"kept\" prio=0 cycle=0 inhibit=0 desc=\"\"",
        "PGN 61444 TX \"EEC1 Engine Controller 1\" prio=6 cycle=100 inhibit=0 desc=\"\"",
        "  0: SPN 899 \"Torque\" type=5 bits=0 impl=2 var=torque slot=0",
        "PGN 65265 RX \"kept\" prio=0 cycle=0 inhibit=0 desc=\"\"",
    }));
}

void tst_J1939Importer::variableLengths()
{
    const ImportRun run = import(QStringList{
        record("65259", "CI", "Component Identification", "1", "586", "Make", "Variable - up to 200 bytes"),
        record("65259", "CI", "Component Identification", "", "587", "Model", "Variable"),
        record("65259", "CI", "Component Identification", "", "588", "Serial", "Variable - up to 1 785 bytes"),
    }.join(QLatin1Char('\n')));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpJ1939(db), (QStringList{
        "PGN 65259 TX \"CI Component Identification\" prio=6 cycle=100 inhibit=0 desc=\"\"",
        "  0: SPN 586 \"Make\" type=121 bits=1600 impl=2 var=make slot=0",
        "  1: SPN 587 \"Model\" type=121 bits=0 impl=2 var=model slot=0",
        "  2: SPN 588 \"Serial\" type=121 bits=14280 impl=2 var=serial slot=0",
    }));
}

void tst_J1939Importer::encodings_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::newRow("UTF-8") << QByteArray("UTF-8");
    QTest::newRow("Windows-1252") << QByteArray("Windows-1252");
}

void tst_J1939Importer::encodings()
{
    QFETCH(QByteArray, codec);
    const ImportRun run = import(record("65262", "ET1", "Engine Temperature \u00b0C", "1", "110",
                                        "K\u00fchlmittel", "1 byte") + QStringLiteral("\n"),
                                 QTextCodec::codecForName(codec));
    QCOMPARE(run.errors, QStringList());
    // The name keeps the text; its variable holds what a C name can.
    QCOMPARE(dumpJ1939(db), (QStringList{
        QString::fromUtf8("PGN 65262 TX \"ET1 Engine Temperature \u00b0C\" prio=6 cycle=100 inhibit=0 desc=\"\""),
        QString::fromUtf8("  0: SPN 110 \"K\u00fchlmittel\" type=5 bits=0 impl=2 var=khlmittel slot=0"),
    }));
}

void tst_J1939Importer::refusedFiles_data()
{
    QTest::addColumn<QString>("content"); // "missing": no file
    QTest::addColumn<QString>("error");
    QTest::newRow("missing file") << "missing" << "";
    QTest::newRow("no J1939DA record") << record("61444", "A", "B", "1", "1", "C", "1 byte", "1 ms", "1", "other")
                                       << "is not a J1939 Digital Annex export";
    QTest::newRow("empty file") << "" << "is not a J1939 Digital Annex export";
}

void tst_J1939Importer::refusedFiles()
{
    QFETCH(QString, content);
    QFETCH(QString, error);
    ImportRun run;
    if (content == QLatin1String("missing")) {
        J1939Importer importer;
        importer.setDatabase(db);
        QVERIFY(!importer.setImportFileName(tmp.filePath(QStringLiteral("none.csv"))));
        run = runImport(importer);
    } else {
        run = import(content);
    }
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(error), qPrintable(run.errors.first()));
    QVERIFY(db->getPGNs(0, 0, false).isEmpty());
}

void tst_J1939Importer::tooManySpns()
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << record("65280", "BIG", "Group", "", QString::number(i + 1), QStringLiteral("S%1").arg(i), "1 bit");
    // The filler that would be number 257 is cut as well.
    lines << record("65281", "G2", "Group", "1", "1", "A", "1 byte");
    for (int i = 0; i < 255; ++i)
        lines << record("65281", "G2", "Group", "", QString::number(i + 2), QStringLiteral("S%1").arg(i), "1 bit");
    lines << record("65281", "G2", "Group", "250", "999", "Late", "1 bit");
    const ImportRun run = import(lines.join(QLatin1Char('\n')));
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors, QStringList{"These parameter groups have more than 256 SPNs and keep only their first "
                                     "256: 65280, 65281"});
    const QList<quint32> big = db->getSPNs(0, 65280, 0x55);
    QCOMPARE(big.size(), 256);
    QCOMPARE(big.first(), 1u);
    QCOMPARE(big.last(), 256u);
    QCOMPARE(db->getSPNs(0, 65281, 0x55).size(), 256);
    QVERIFY(!db->existsSPN(0, 65281, 999, 0x55));
}

void tst_J1939Importer::beyondThePayload_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("length");
    QTest::addColumn<bool>("refused");
    QTest::newRow("largest int") << "2147483647" << "1 byte" << true;
    QTest::newRow("largest int with bit") << "2147483647.2147483647" << "1 bit" << true;
    QTest::newRow("20 digits") << "99999999999999999999" << "1 byte" << true;
    QTest::newRow("bit 0") << "1.0" << "1 bit" << true;
    QTest::newRow("last byte") << "1785" << "1 byte" << false;
    QTest::newRow("after the last byte") << "1786" << "1 byte" << true;
    QTest::newRow("wraps to 16 bits") << "8193" << "1 byte" << true;
    QTest::newRow("largest length") << "1" << "Variable - up to 1785 bytes" << false;
    QTest::newRow("too long") << "1" << "1786 bytes" << true;
    QTest::newRow("large byte count") << "1" << "2147483647 bytes" << true;
    QTest::newRow("negative length") << "1" << "-5 bits" << true;
}

void tst_J1939Importer::beyondThePayload()
{
    QFETCH(QString, position);
    QFETCH(QString, length);
    QFETCH(bool, refused);
    const ImportRun run = import(QStringList{
        eec1("1", "899", "Torque", "1 byte"),
        eec1(position, "190", "Speed", length),
        eec1("", "512", "Demand", "1 byte"),
    }.join(QLatin1Char('\n')));
    QCOMPARE(run.progressValues, QList<int>{100});
    const QList<quint32> spns = db->getSPNs(0, 61444, 0x55);
    QVERIFY(spns.contains(899) && spns.contains(512));
    QCOMPARE(spns.contains(190), !refused);
    if (refused) {
        QCOMPARE(run.errors, QStringList{"These SPNs start or end beyond the largest payload of 1785 bytes and were "
                                         "left out: SPN 190 of PGN 61444"});
        // The refused row moves nothing: the next SPN follows the first.
        QCOMPARE(spns.size(), 2);
    } else {
        QCOMPARE(run.errors, QStringList());
    }
}

QTEST_GUILESS_MAIN(tst_J1939Importer)
#include "tst_j1939importer.moc"
