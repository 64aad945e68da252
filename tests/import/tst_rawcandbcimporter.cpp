// Raw CAN DBC import into the staging line: CAN identifiers with their data
// elements and paddings, stored identifiers, direction, cycle times,
// overlapping and long frames, variable names and refused runs.

#include "dbctesthelper.h"
#include "importrunner.h"
#include "rawcandbcimporter.h"

#include <QtTest>

class tst_RawCanDBCImporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void elements_data();
    void elements();
    void identifiers_data();
    void identifiers();
    void publicFile();
    void receiveDirection();
    void badDirectionWritesNothing_data();
    void badDirectionWritesNothing();
    void existingMessageReplaced();
    void variableNames_data();
    void variableNames();
    void runsOnItsOwnThread();

private:
    // The text becomes a file first because the importer takes a path. The default 0x55 is
    // transmit; tests of the receive direction or of a bad one pass their own value.
    ImportRun import(const QString &text, quint8 direction = 0x55)
    {
        return importFile(writeDbc(tmp, text), direction);
    }
    ImportRun importFile(const QString &path, quint8 direction = 0x55)
    {
        // The importer is a local object, so the run has to be over when runImport() returns.
        // Database, line, path and direction are set before that call because the run works from
        // them.
        RawCanDBCImporter importer;
        importer.setDatabase(db.get());
        importer.setActiveLine(255);
        importer.setImportFileName(path);
        importer.directionFilter = direction;
        return runImport(importer);
    }

    // The test owns the project and lends the importer a bare pointer, so the project has to
    // outlive the run.
    std::unique_ptr<ObjectDataBase> db;
    QTemporaryDir tmp;
};

void tst_RawCanDBCImporter::init()
{
    // QTest calls init() before each data row as well, so a row finds no messages of the row
    // before it. The assignment deletes the previous project.
    db = newProject();
}

void tst_RawCanDBCImporter::elements_data()
{
    QTest::addColumn<QString>("signalLines");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("note");

    // Read after the bar: number 0, name Speed, position 0, 16 bits, data type 6, implementation
    // 2. Signals are expected with implementation 2, paddings with 0.
    QTest::newRow("one signal") << " SG_ Speed : 0|16@1+ (1,0) [0|0] \"\" X\n" << "100 M 0 55 1 | 0:Speed:0:16:6:2:speed"
                                << "";
    // Low ends at bit 4 and High starts at bit 8, so a padding of 8 - 4 = 4 bits comes between
    // them. It carries the position of the signal behind it, 8, not the start of the gap, 4.
    // Paddings take a number too, so the mapping count is 3.
    QTest::newRow("padding dummy4")
        << " SG_ Low : 0|4@1+ (1,0) [0|0] \"\" X\n SG_ High : 8|8@1- (1,0) [0|0] \"\" X\n"
        << "100 M 0 55 3 | 0:Low:0:4:102:2:low 1:padding:8:4:102:0:dummy4 2:High:8:8:2:2:high" << "";
    QTest::newRow("first signal at bit 8")
        << " SG_ B : 8|8@1+ (1,0) [0|0] \"\" X\n" << "100 M 0 55 2 | 0:padding:8:8:5:0:dummy8 1:B:8:8:5:2:b" << "";
    // A message without signals is still stored, with a mapping count of 0 and nothing after the
    // bar.
    QTest::newRow("no signals") << "" << "100 M 0 55 0 |" << "";
    // Multiplexed signals share bits: no padding, no width of nearly 256
    // bits, numbers without gaps; the position goes on from the larger end.
    QTest::newRow("overlap")
        << " SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Long m0 : 8|24@1+ (1,0) [0|0] \"\" X\n"
           " SG_ Short m1 : 8|8@1+ (1,0) [0|0] \"\" X\n SG_ Tail : 40|8@1+ (1,0) [0|0] \"\" X\n"
        << "100 M 0 55 5 | 0:Sel M:0:8:5:2:selm 1:Long m0:8:24:22:2:longm0 2:Short m1:8:8:5:2:shortm1 "
           "3:padding:40:8:5:0:dummy8 4:Tail:40:8:5:2:tail"
        << "Signals that overlap an earlier signal were imported without padding in 1 message(s): M.";
    // A CAN FD frame: the gap up to bit 300 is one padding of 292 bits; the
    // stored position keeps its low 8 bits, the same as an element at bit 44
    // has, and the notes say so.
    QTest::newRow("signal at bit 300")
        << " SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Far : 300|16@1+ (1,0) [0|0] \"\" X\n"
        << "100 M 0 55 3 | 0:A:0:8:5:2:a 1:padding:44:292:10:0:dummy292 2:Far:44:16:6:2:far"
        << "1 signal(s) start at bit 256 or later, beyond what an element's position holds (0 to 255); they and "
           "the paddings in front of them were stored with the start bit modulo 256, so their positions repeat "
           "those of other elements: M.Far (bit 300).";
    // Last ends right before bit 256, so Next needs no padding and is stored at 256 - 256 = 0.
    // Next ends at 264, which leaves 511 - 264 = 247 bits before Tail; that padding and Tail are
    // both stored at 511 - 256 = 255. Last still fits at 248, so the note counts 2 signals.
    QTest::newRow("signals up to bit 255 and from bit 256")
        << " SG_ Last : 248|8@1+ (1,0) [0|0] \"\" X\n SG_ Next : 256|8@1+ (1,0) [0|0] \"\" X\n"
           " SG_ Tail : 511|1@1+ (1,0) [0|0] \"\" X\n"
        << "100 M 0 55 5 | 0:padding:248:248:10:0:dummy248 1:Last:248:8:5:2:last 2:Next:0:8:5:2:next "
           "3:padding:255:247:10:0:dummy247 4:Tail:255:1:1:2:tail"
        << "2 signal(s) start at bit 256 or later, beyond what an element's position holds (0 to 255); they and "
           "the paddings in front of them were stored with the start bit modulo 256, so their positions repeat "
           "those of other elements: M.Next (bit 256), M.Tail (bit 511).";
    // Of lines that repeat a signal name (32-character names that collide,
    // say) the first is kept; the notes name the message, the signal and
    // every line of that name.
    QTest::newRow("repeated signal names")
        << " SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ T : 8|8@1+ (1,0) [0|0] \"\" X\n"
           " SG_ S : 16|16@1+ (1,0) [0|0] \"\" X\n SG_ T : 32|8@1+ (1,0) [0|0] \"\" X\n"
           " SG_ S : 40|8@1- (1,0) [0|0] \"\" X\n SG_ U : 16|8@1+ (1,0) [0|0] \"\" X\n"
        << "100 M 0 55 3 | 0:S:0:8:5:2:s 1:T:8:8:5:2:t 2:U:16:8:5:2:u"
        << "2 signal name(s) repeat within their message; the first line of each was imported and the later "
           "ones were not: M.S (lines 2, 4, 6), M.T (lines 3, 5).";
    // A signed signal keeps its sign in the smallest signed type; no signed
    // type holds 72 bits.
    QTest::newRow("signed signals of every width")
        << " SG_ One : 0|1@1- (1,0) [0|0] \"\" X\n SG_ Twelve : 1|12@1- (1,0) [0|0] \"\" X\n"
           " SG_ Odd : 13|33@1- (1,0) [0|0] \"\" X\n SG_ Wide : 46|72@1- (1,0) [0|0] \"\" X\n"
        << "100 M 0 55 4 | 0:One:0:1:2:2:one 1:Twelve:1:12:3:2:twelve 2:Odd:13:33:21:2:odd 3:Wide:46:72:10:2:wide"
        << "1 signal(s) are signed but wider than any signed data type (64 bits); they were imported as octet "
           "strings, without their sign: M.Wide (72 bits).";
    // The @0 marks big-endian byte order. The written start bit 7 is stored unchanged and also
    // ends the gap, which gives 7 bits of padding in front.
    QTest::newRow("big-endian signal")
        << " SG_ Moto : 7|16@0+ (1,0) [0|0] \"\" X\n" << "100 M 0 55 2 | 0:padding:7:7:105:0:dummy7 1:Moto:7:16:6:2:moto"
        << "Big-endian signals were imported with their start bits as written in 1 message(s): M.";
}

void tst_RawCanDBCImporter::elements()
{
    QFETCH(QString, signalLines);
    QFETCH(QString, stored);
    QFETCH(QString, note);

    const ImportRun run = import(QStringLiteral("BO_ 256 M: 8 X\n") + signalLines);
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(dumpCANIDs(*db, 255), QStringList{stored});
    // A run with something to note gives a single error text, a run without notes gives none.
    // section() from field 1 drops the first line of that text, so the rows hold just the note
    // itself.
    QCOMPARE(run.errors.size(), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty())
        QCOMPARE(run.errors[0].section(QLatin1Char('\n'), 1), note);
}

void tst_RawCanDBCImporter::identifiers_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<quint32>>("stored");

    // 0x7FF is the largest 11-bit identifier and is stored as it is. 0x800 needs more bits, so it
    // is stored as extended, with bit 29 (0x20000000) set.
    QTest::newRow("0x7FF") << "0x7FF" << QList<quint32>{0x7FF};
    QTest::newRow("0x800") << "0x800" << QList<quint32>{0x20000800};
    // 2147483904 is 0x80000100, where bit 31 is the DBC mark of an extended identifier. The
    // importer swaps it for bit 29, giving 0x20000100, so a small identifier stays extended. In
    // the next row 0x98FEF100 becomes 0x18FEF100 and then 0x38FEF100.
    QTest::newRow("bit 31 on a small id") << "2147483904" << QList<quint32>{0x20000100};
    QTest::newRow("bit 31 on a 29-bit id") << "2566844672" << QList<quint32>{0x38FEF100};
    // Bit 30 belongs neither to a 29-bit identifier nor to the extended mark, so the message is
    // refused. The empty list stands for nothing stored.
    QTest::newRow("above 29 bits") << "0x40000000" << QList<quint32>{};
}

void tst_RawCanDBCImporter::identifiers()
{
    QFETCH(QString, id);
    QFETCH(QList<quint32>, stored);

    const ImportRun run = import(QStringLiteral("BO_ %1 Msg: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n").arg(id));
    QCOMPARE(db->getCANIDs(255, 0x55), stored);
    // An error is expected exactly when nothing was stored, so adding the extended mark must not
    // cause a note.
    QCOMPARE(run.errors.isEmpty(), !stored.isEmpty());
    for (quint32 canId : stored)
        QCOMPARE(db->getDataElements(255, canId, 0x55), QList<quint32>{0});
}

void tst_RawCanDBCImporter::publicFile()
{
    const ImportRun run = importFile(dbcData("public.dbc"));
    QCOMPARE(run.errors.size(), 1);
    QCOMPARE(run.errors[0].section(QLatin1Char('\n'), 1),
             QStringLiteral("Signals that overlap an earlier signal were imported without padding in 1 message(s): Mux."));
    // Bit counting starts again at 0 for each message: CCVS opens with a padding of 2 bits.
    // Padding names may repeat between messages, as dummy4 does in EEC1 and CCVS. In Mux, Temp and
    // Volt both start at bit 8, hence the overlap note and no padding.
    QCOMPARE(dumpCANIDs(*db, 255),
             (QStringList{"100 Door 100 55 3 | 0:Open:0:1:1:2:open 1:padding:8:7:105:0:dummy7 2:Speed:8:16:6:2:speed",
                          "400 Mux 0 55 3 | 0:Selector M:0:8:5:2:selectorm 1:Temp m0:8:16:3:2:tempm0 "
                          "2:Volt m1:8:16:6:2:voltm1",
                          "20000800 Float 0 55 1 | 0:Ratio:0:32:4:2:ratio",
                          "2cf00400 EEC1 20 55 5 | 0:TorqueMode:0:4:102:2:torquemode 1:padding:8:4:102:0:dummy4 "
                          "2:DriverDemand:8:8:5:2:driverdemand 3:padding:24:8:5:0:dummy8 "
                          "4:EngineSpeed:24:16:6:2:enginespeed",
                          "38fef100 CCVS 0 55 4 | 0:padding:2:2:100:0:dummy2 1:ParkingBrake:2:2:100:2:parkingbrake "
                          "2:padding:8:4:102:0:dummy4 3:WheelSpeed:8:16:6:2:wheelspeed"}));
}

void tst_RawCanDBCImporter::receiveDirection()
{
    const ImportRun run = import(QStringLiteral("BO_ 0x100 Rx: 8 X\n SG_ S : 4|8@1+ (1,0) [0|0] \"\" X\n"
                                                "BA_ \"GenMsgCycleTime\" BO_ 0x100 70000;\n"),
                                 0x77);
    QCOMPARE(run.errors, QStringList());
    // The message must not turn up under transmit as well.
    QCOMPARE(db->getCANIDs(255, 0x55), QList<quint32>());
    // Cycle times above 65535 ms are stored as 65535.
    QCOMPARE(dumpCANIDs(*db, 255),
             QStringList{"100 Rx 65535 77 2 | 0:padding:4:4:102:0:dummy4 1:S:4:8:5:2:s"});
}

void tst_RawCanDBCImporter::badDirectionWritesNothing_data()
{
    // QTest checks the streamed type against the column type, so an int column takes plain
    // numbers. The test narrows them to quint8 for the importer.
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("error");

    QTest::newRow("unset") << 0 << "The direction 0x00 is neither transmit (0x55) nor receive (0x77)";
    QTest::newRow("other") << 0x56 << "The direction 0x56 is neither transmit (0x55) nor receive (0x77)";
}

void tst_RawCanDBCImporter::badDirectionWritesNothing()
{
    QFETCH(int, direction);
    QFETCH(QString, error);

    const ImportRun run = import(QStringLiteral("BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"), quint8(direction));
    // A refused run ends with the same single progress value of 100 as a successful one; the
    // refusal shows in the errors.
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(run.errors.size(), 1);
    // Just the beginning is compared, so further text may follow the reason.
    QVERIFY2(run.errors[0].startsWith(error), qPrintable(run.errors[0]));
    QCOMPARE(db->getCANIDs(255, 0), QList<quint32>());
}

// A message the staging line holds already is replaced with its elements,
// so numbers stay 0 to n-1 with the mapping count n.
void tst_RawCanDBCImporter::existingMessageReplaced()
{
    // The old message has three elements and the new one has a single signal. If elements 1 and 2
    // stayed behind, they would contradict the new mapping count of 1.
    ObjectDataBase::CANID old;
    old.name = QStringLiteral("Old");
    old.direction = 0x55;
    old.mappingcount = 3;
    QVERIFY(db->addCANID(255, 0x100, old));
    for (quint32 n = 0; n < 3; ++n)
        QVERIFY(db->addDataElement(255, 0x100, 0x55, n, ObjectDataBase::DataElement()));

    const ImportRun run = import(QStringLiteral("BO_ 0x100 New: 8 X\n SG_ S : 0|16@1+ (1,0) [0|0] \"\" X\n"));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(dumpCANIDs(*db, 255), QStringList{"100 New 0 55 1 | 0:S:0:16:6:2:s"});
}

void tst_RawCanDBCImporter::variableNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("varnames");

    // Upper case is lowered and underscores are dropped, so this spelling and the next two give
    // the same name.
    QTest::newRow("upper case with _") << QStringList{"ENGINE_SPEED"} << QStringList{"enginespeed"};
    QTest::newRow("camel case") << QStringList{"EngineSpeed"} << QStringList{"enginespeed"};
    QTest::newRow("lower case with _") << QStringList{"engine_speed"} << QStringList{"enginespeed"};
    QTest::newRow("multiplexer mark") << QStringList{"Mode m2"} << QStringList{"modem2"};
    QTest::newRow("characters no C identifier holds")
        << QStringList{"Gang-1/2 (\u00FC)"} << QStringList{"gang12"};
    // The three names all reduce to speed. The first keeps it, the second gets the identifier in
    // hexadecimal as a suffix, and the third also needs a counter, which starts at 2.
    QTest::newRow("proposed before") << QStringList{"Speed", "SPEED", "speed"}
                                     << QStringList{"speed", "speed_20000800", "speed_20000800_2"};
    // The prefix v_ goes in front of C keywords such as switch and int, of asm and main, and of
    // names that start with a digit once the underscore is gone: _7_Mode becomes 7mode and then
    // v_7mode. x12V_Voltage starts with a letter and needs no prefix.
    QTest::newRow("names C refuses")
        << QStringList{"Switch", "_1stGear", "int", "ASM", "main", "od_description", "_7_Mode", "x12V_Voltage"}
        << QStringList{"v_switch", "v_1stgear", "v_int", "v_asm", "v_main", "oddescription", "v_7mode", "x12vvoltage"};
}

void tst_RawCanDBCImporter::variableNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, varnames);

    // The importer remembers the names it has proposed, so the order within a row matters and a
    // new row needs a new importer.
    RawCanDBCImporter importer;
    QStringList proposed;
    for (const QString &name : names)
        proposed << importer.proposeVarname(0x20000800, name);
    QCOMPARE(proposed, varnames);
}

// The reader runs on the importer's worker thread: one thread, one
// progress signal, and the database released for other threads.
void tst_RawCanDBCImporter::runsOnItsOwnThread()
{
    db->setLockWriteAccess(true);
    // A message without signals is enough here, because it is stored too.
    const ImportRun run = import(QStringLiteral("BO_ 1 A: 8 X\n"));
    QVERIFY(run.started);
    QCOMPARE(run.progressValues, QList<int>{100});
    QCOMPARE(db->getCANIDs(255, 0x55), QList<quint32>{1});
    QVERIFY(!db->blockUpdates());
}

// The guiless main starts a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_RawCanDBCImporter)
#include "tst_rawcandbcimporter.moc"
