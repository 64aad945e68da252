// gen_sdg.c: golden files, compilation against the stubs with the run's
// gen_define.h, the packing of safety messages in both directions and the
// agreement of its receive counts with gen_define.h.

#include <QtTest>

#include "decl_fixtures.h"
#include "extdeclgenerator.h"
#include "sdmgenerator.h"
#include "stubcompile.h"

using namespace DeclFixtures;

namespace {

// The statement brings its own leading space, since it is joined straight after the bracket: index
// 1 with " = 0x00u;" gives the line pBuffer[1] = 0x00u; indented by eight spaces. It is added
// after arg() has run, so its text is not searched for place markers.
QString pb(int index, const QString &statement)
{
    return QStringLiteral("        pBuffer[%1]").arg(index) + statement + QLatin1Char('\n');
}

// Expected padding from byte first up to byte 7: fill(4) yields four lines, for bytes 4 to 7. A
// message that uses all eight bytes needs no call.
QString fill(int first)
{
    QString t;
    for (int k = first; k < 8; ++k)
        t += pb(k, QStringLiteral(" = 0xff;"));
    return t;
}

// End of the expected transmit text when every variable was packed. It includes the closing brace
// of the generated block, so it has to come last in a row.
const QString ok = QStringLiteral("        retVal = RET_OK;\n    }\n\n");
// Takes the place of ok in each row whose transmit text contains an #error line.
const QString refused = QStringLiteral("        retVal = RET_INVALID_PARAMETER;\n    }\n\n");
const QString structureError = QStringLiteral("#error SDM structure not supported\n");

// The values of a define's comma list.
QList<int> defineList(const QString &define, const QString &name)
{
    // The name goes into the pattern unescaped, so it must be a plain identifier. The white space
    // required after it keeps a longer define with the same beginning from matching. A define that
    // is not found captures nothing and gives an empty list.
    const QRegularExpression re(QStringLiteral("#define %1\\s+([^\\n]*)").arg(name));
    QList<int> values;
    // The unsigned suffix has to go before toInt(), which would otherwise fail and give 0. A list
    // "2u, 1u" becomes 2 and 1.
    for (const QString &part : re.match(define).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed().remove(QLatin1Char('u')).toInt();
    return values;
}

} // namespace

// QtTest runs each private slot as a test, apart from initTestCase, which runs once before them,
// and the _data slots, which supply the rows for the slot of the same name. Each test builds its
// own database, so no test depends on the order or the result of another.
class tst_SdmGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenFiles_data();
    void goldenFiles();
    void packing_data();
    void packing();
    void receiveCountsAgree();
    void missingLoopCounter();
};

void tst_SdmGenerator::initTestCase()
{
    // The application name and version are fixed here, before any test creates a generator, so
    // they are the same on every run.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("zvx"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

void tst_SdmGenerator::goldenFiles_data()
{
    // A row's name is more than a label: goldenFiles() makes the golden file's name from it, so
    // "single" is compared with single.gen_sdg.c. Renaming a row means renaming its file as well.
    QTest::addColumn<Builder>("build");
    QTest::newRow("single") << Builder(sdgSingle);
    QTest::newRow("lines01") << Builder(sdgLines01);
    QTest::newRow("line10") << Builder(sdgLine10);
}

// The file matches its golden file and compiles, with the declarations and
// the configuration header of the same run, into an object that links with
// gen_var_decl.c without a second definition of any variable.
void tst_SdmGenerator::goldenFiles()
{
    QFETCH(Builder, build);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    build(db);
    // A failed QtTest check inside a helper only returns from that helper. Without this test the
    // generator would go on with a half-built database and hide the first error under later ones.
    if (QTest::currentTestFailed())
        return;
    // All generated files, headers and objects of a row share this directory, which is removed at
    // the end of the test.
    QTemporaryDir dir;
    SDMGenerator generator;
    QVERIFY(run(generator, db, dir.path()));
    QCOMPARE(generator.objectName(), QStringLiteral("gen_sdg.c"));
    compareGolden(generated(dir.path(), QStringLiteral("gen_sdg.c")),
                  QLatin1String(QTest::currentDataTag()) + QStringLiteral(".gen_sdg.c"));
    writeDefine(db, false, dir.path());
    // The application headers the project names.
    for (const char *header : {"app.h", "hw.h"}) {
        QFile file(dir.filePath(QLatin1String(header)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ExtDeclGenerator declarations;
    QVERIFY(run(declarations, db, dir.path()));
    const QString sdg = dir.filePath(QStringLiteral("gen_sdg.o"));
    const QString var = dir.filePath(QStringLiteral("gen_var_decl.o"));
    // The messages of both compilations are collected, so a failure in one source does not hide
    // those in the other. Linking waits until both objects exist.
    QString errors = StubCompile::compile(dir.path(), QStringLiteral("gen_sdg.c"), {}, sdg);
    errors += StubCompile::compile(dir.path(), QStringLiteral("gen_var_decl.c"),
                                   {QStringLiteral("-DZVX_USE_GENERATED_VARIABLES")}, var);
    if (errors.isEmpty())
        errors = StubCompile::gcc({QStringLiteral("-r"), QStringLiteral("-nostdlib"), QStringLiteral("-o"),
                                   dir.filePath(QStringLiteral("all.o")), sdg, var});
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void tst_SdmGenerator::packing_data()
{
    // The position of a type in the list gives the variable its name in the expected text, v0 for
    // the first. The transmit column runs to the end of the generated block, while the receive
    // column holds just the assignments.
    QTest::addColumn<QList<quint16>>("types");
    QTest::addColumn<QString>("transmit");
    QTest::addColumn<QString>("receive");

    // 8 + 4 + 4 + 16 bits make 32, so padding starts at byte 4. The two 4-bit values share byte 1,
    // which is cleared first because both are added with an OR.
    QTest::newRow("5/102/102/6")
        << QList<quint16>{5, 102, 102, 6}
        << pb(0, " = (UNSIGNED8)(v0 & 0xffu);") + "\n" + pb(1, " = 0x00u;") + pb(1, " |= (v1 & 0x0fu) << 0u;")
               + pb(1, " |= (v2 & 0x0fu) << 4u;") + "\n" + pb(2, " = (UNSIGNED8)((v3 >> 8) & 0xffu);")
               + pb(3, " = (UNSIGNED8)(v3 & 0xffu);") + fill(4) + ok
        << QStringLiteral("        v0 = (UNSIGNED8)pBuffer[0];\n\n"
                          "        v1 = (UNSIGNED8) ((pBuffer[1] >> 0) & 0x0fu);\n"
                          "        v2 = (UNSIGNED8) ((pBuffer[1] >> 4) & 0x0fu);\n\n"
                          "        v3 = (UNSIGNED16)pBuffer[2];\n"
                          "        v3 |= (UNSIGNED16)(pBuffer[3]) << 8;\n");
    // 8 + 8 + 16 + 32 bits fill the 64 bits of the message exactly.
    QTest::newRow("5/5/6/7, no fill")
        << QList<quint16>{5, 5, 6, 7}
        << pb(0, " = (UNSIGNED8)(v0 & 0xffu);") + "\n" + pb(1, " = (UNSIGNED8)(v1 & 0xffu);") + "\n"
               + pb(2, " = (UNSIGNED8)((v2 >> 8) & 0xffu);") + pb(3, " = (UNSIGNED8)(v2 & 0xffu);") + "\n"
               + pb(4, " = (UNSIGNED8)((v3 >> 24) & 0xffu);") + pb(5, " = (UNSIGNED8)((v3 >> 16) & 0xffu);")
               + pb(6, " = (UNSIGNED8)((v3 >> 8) & 0xffu);") + pb(7, " = (UNSIGNED8)(v3 & 0xffu);") + ok
        << QStringLiteral("        v0 = (UNSIGNED8)pBuffer[0];\n\n"
                          "        v1 = (UNSIGNED8)pBuffer[1];\n\n"
                          "        v2 = (UNSIGNED16)pBuffer[2];\n"
                          "        v2 |= (UNSIGNED16)(pBuffer[3]) << 8;\n\n"
                          "        v3 = (UNSIGNED32)pBuffer[4];\n"
                          "        v3 |= (UNSIGNED32)(pBuffer[5]) << 8;\n"
                          "        v3 |= (UNSIGNED32)(pBuffer[6]) << 16;\n"
                          "        v3 |= (UNSIGNED32)(pBuffer[7]) << 24;\n");
    // Three 2-bit values occupy bits 0 to 5 of byte 0, and the 10-bit value puts its upper two
    // bits into bits 6 and 7. With v3 = 0x2a5 byte 0 receives 2 << 6 = 0x80 and byte 1 0xa5;
    // reception gives (2 << 8) | 0xa5, again 0x2a5.
    QTest::newRow("100/100/100 then 107")
        << QList<quint16>{100, 100, 100, 107}
        << pb(0, " = 0x00u;") + pb(0, " |= (v0 & 0x03u) << 0u;") + pb(0, " |= (v1 & 0x03u) << 2u;")
               + pb(0, " |= (v2 & 0x03u) << 4u;") + pb(0, " |= ((v3 & 0x0300u) >> 8u) << 6u;")
               + pb(1, " = (UNSIGNED8)(v3 & 0xffu);") + fill(2) + ok
        << QStringLiteral("        v0 = (UNSIGNED8) ((pBuffer[0] >> 0) & 0x03u);\n"
                          "        v1 = (UNSIGNED8) ((pBuffer[0] >> 2) & 0x03u);\n"
                          "        v2 = (UNSIGNED8) ((pBuffer[0] >> 4) & 0x03u);\n"
                          "        v3 = (UNSIGNED16)(((pBuffer[0] >> 6) &  0x03u) << 8u);\n"
                          "        v3 |= (UNSIGNED16)(pBuffer[1]);\n");
    // Here the 10-bit type would begin at bit 0 of a byte instead of bit 6, so both directions
    // report it. The transmit side still pads from byte 1 and ends in the refusal.
    QTest::newRow("5 then 107")
        << QList<quint16>{5, 107}
        << pb(0, " = (UNSIGNED8)(v0 & 0xffu);") + "\n" + structureError + fill(1) + refused
        << QStringLiteral("        v0 = (UNSIGNED8)pBuffer[0];\n\n") + structureError;
    // The transmit text has no line for v2 after the error, and padding starts at byte 1 because
    // byte 0 is already begun. The receive text skips v1 and reads v2 from the upper half of byte
    // 0.
    QTest::newRow("102 then 6: transmit stops, receive goes on at bit 4")
        << QList<quint16>{102, 6, 102}
        << pb(0, " = 0x00u;") + pb(0, " |= (v0 & 0x0fu) << 0u;") + structureError + fill(1) + refused
        << QStringLiteral("        v0 = (UNSIGNED8) ((pBuffer[0] >> 0) & 0x0fu);\n") + structureError
               + QStringLiteral("        v2 = (UNSIGNED8) ((pBuffer[0] >> 4) & 0x0fu);\n");
    // An unknown type has a message of its own, distinct from the one for a layout that does not
    // fit.
    QTest::newRow("BOOLEAN")
        << QList<quint16>{1} << QStringLiteral("#error data type not supported.\n") + fill(1) + refused
        << QStringLiteral("#error data type not supported.\n");
    // Two 32-bit values use up the message, so the error is raised at v2, and no padding stands
    // before the refusal.
    QTest::newRow("72 bits")
        << QList<quint16>{7, 7, 5}
        << pb(0, " = (UNSIGNED8)((v0 >> 24) & 0xffu);") + pb(1, " = (UNSIGNED8)((v0 >> 16) & 0xffu);")
               + pb(2, " = (UNSIGNED8)((v0 >> 8) & 0xffu);") + pb(3, " = (UNSIGNED8)(v0 & 0xffu);") + "\n"
               + pb(4, " = (UNSIGNED8)((v1 >> 24) & 0xffu);") + pb(5, " = (UNSIGNED8)((v1 >> 16) & 0xffu);")
               + pb(6, " = (UNSIGNED8)((v1 >> 8) & 0xffu);") + pb(7, " = (UNSIGNED8)(v1 & 0xffu);") + "\n"
               + structureError + refused
        << QStringLiteral("        v0 = (UNSIGNED32)pBuffer[0];\n"
                          "        v0 |= (UNSIGNED32)(pBuffer[1]) << 8;\n"
                          "        v0 |= (UNSIGNED32)(pBuffer[2]) << 16;\n"
                          "        v0 |= (UNSIGNED32)(pBuffer[3]) << 24;\n\n"
                          "        v1 = (UNSIGNED32)pBuffer[4];\n"
                          "        v1 |= (UNSIGNED32)(pBuffer[5]) << 8;\n"
                          "        v1 |= (UNSIGNED32)(pBuffer[6]) << 16;\n"
                          "        v1 |= (UNSIGNED32)(pBuffer[7]) << 24;\n\n")
               + structureError;
}

// One safety PGN of the listed types packed for transmission and unpacked
// on reception; no statement addresses a byte beyond the eight of the
// message.
void tst_SdmGenerator::packing()
{
    QFETCH(QList<quint16>, types);
    QFETCH(QString, transmit);
    QFETCH(QString, receive);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    line(db, 0);
    // The same PGN and type list serve both directions, so both texts describe one layout.
    safePgn(db, 0, 65280, Tx, types);
    safePgn(db, 0, 65280, Rx, types);
    SDMGenerator generator;
    // The two methods are called directly, without run(), so the database has to be handed over
    // first.
    generator.setDataBase(&db);
    QString tx;
    QString rx;
    QTextStream txOut(&tx);
    QTextStream rxOut(&rx);
    // Transmission reports success even in the rows with an #error line; there the refusal shows
    // only in the text. Reception returns false in exactly those cases, which the last check
    // derives from the expected text.
    QVERIFY(generator.prepareTransmitSDMBuffer(txOut, 0, 65280));
    const bool accepted = generator.prepareReceiveSDMBuffer(rxOut, 0, 65280);
    txOut.flush();
    rxOut.flush();
    QCOMPARE(tx, transmit);
    QCOMPARE(rx, receive);
    QCOMPARE(accepted, !receive.contains(QStringLiteral("#error")));
}

// With lines 0 and 2, sdgCnt holds the receive counts of J1939_SDG_REC_COUNTS
// in its order.
void tst_SdmGenerator::receiveCountsAgree()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    nameSettings(db);
    j1939(db, "safetysupport", QStringLiteral("1"));
    j1939(db, "sdm_loop_counter", QStringLiteral("3"));
    line(db, 0);
    safePgn(db, 0, 65280, Rx, {5});
    safePgn(db, 0, 65281, Rx, {5});
    line(db, 2);
    safePgn(db, 2, 65282, Rx, {6});
    safePgn(db, 2, 65283, Tx, {6});
    QTemporaryDir dir;
    SDMGenerator generator;
    QVERIFY(run(generator, db, dir.path()));
    writeDefine(db, false, dir.path());
    const QString sdg = GeneratedText::read(dir.filePath(QStringLiteral("gen_sdg.c")));
    const QString define = GeneratedText::read(dir.filePath(QStringLiteral("gen_define.h")));
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("sdgCnt\\[CO_MULTI_LINE_CNT\\] = \\{\\n    ([^\\n]*)\\n\\};")).match(sdg);
    QVERIFY2(counts.hasMatch(), qPrintable(sdg));
    QList<int> values;
    for (const QString &value : counts.captured(1).split(QLatin1Char(',')))
        values << value.toInt();
    // Comparing with fixed numbers first keeps two equally wrong lists from passing as agreement.
    QCOMPARE(values, (QList<int>{2, 1}));
    QCOMPARE(defineList(define, QStringLiteral("J1939_SDG_REC_COUNTS")), values);
    // The suffix is the line's number, 2, not its position in the count list, and the array size
    // is that line's receive count.
    QVERIFY(sdg.contains(QStringLiteral("static SDG_REC_T\tsdgRec_l2[1];")));
}

// Without a loop counter the file does not compile, with a message naming
// the define.
void tst_SdmGenerator::missingLoopCounter()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    sdgSingle(db);
    // Set after the build, so that it replaces whatever value the build gave. A lone space has to
    // count as no value.
    j1939(db, "sdm_loop_counter", QStringLiteral(" "));
    QTemporaryDir dir;
    SDMGenerator generator;
    // Generation itself still succeeds; the missing setting is reported to whoever compiles the
    // file.
    QVERIFY(run(generator, db, dir.path()));
    const QString sdg = GeneratedText::read(dir.filePath(QStringLiteral("gen_sdg.c")));
    QVERIFY(sdg.contains(QStringLiteral("*/\n#error SDG_LOOP_COUNTER is not set\n\n/* local function prototypes */\n")));
    QVERIFY(!sdg.contains(QStringLiteral("#define SDG_LOOP_COUNTER")));
}

// No GUI is needed, so the test also runs without a display. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_SdmGenerator)
#include "tst_sdmgenerator.moc"
