// Importer base: the run protocol on the worker thread, the bit-length to
// data-type table, variable names and C-notation numbers.

#include "basedataimporter.h"
#include "importrunner.h"
#include "objectdatabase.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

namespace {

// An importer whose run waits until the test lets it go, so that the test
// can act while it is running.
class GatedImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    QSemaphore entered;
    QSemaphore release;
    QThread *runThread = nullptr;

    QString getLastError() override { return QString(); }

public slots:
    void doImport() override
    {
        beginRun();
        runThread = QThread::currentThread();
        entered.release();
        release.acquire();
        endRun();
    }
};

} // namespace

class tst_BaseDataImporter : public QObject
{
    Q_OBJECT

private slots:
    void bitLengthTable_data();
    void bitLengthTable();
    void proposeVarname_data();
    void proposeVarname();
    void parseCNumber_data();
    void parseCNumber();
    void setters();
    void runProtocol();
};

void tst_BaseDataImporter::bitLengthTable_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("asSigned");
    QTest::addColumn<int>("asUnsigned");

    // Every unsigned length that has a type in the data type table; every
    // other length from 0 to 64 has none.
    const QMap<int, int> typed = {{0, 121}, {1, 1},    {2, 100},  {3, 101},  {4, 102},  {5, 103},  {6, 104},
                                  {7, 105}, {8, 5},    {9, 106},  {10, 107}, {11, 108}, {12, 109}, {13, 110},
                                  {14, 111}, {15, 112}, {16, 6},  {18, 118}, {19, 117}, {21, 119}, {24, 22},
                                  {29, 129}, {32, 7},  {40, 24},  {48, 25},  {56, 26},  {64, 27}};
    for (int bits = 0; bits <= 70; ++bits) {
        const int asUnsigned = bits > 64 ? 10 : typed.value(bits, 0);
        // A signed length of 1 to 64 bits takes INTEGER8, 16, 32 or 64,
        // whichever holds it first; 0 and more than 64 bits have no sign.
        int asSigned = asUnsigned;
        if (bits >= 1 && bits <= 64)
            asSigned = bits <= 8    ? CAN::INTEGER8
                       : bits <= 16 ? CAN::INTEGER16
                       : bits <= 32 ? CAN::INTEGER32
                                    : CAN::INTEGER64;
        QTest::addRow("%d bits", bits) << bits << asSigned << asUnsigned;
    }
}

void tst_BaseDataImporter::bitLengthTable()
{
    QFETCH(int, bits);
    QFETCH(int, asSigned);
    QFETCH(int, asUnsigned);
    QCOMPARE(int(BaseDataImporter::getDataTypeFromBitLength(quint16(bits), true)), asSigned);
    QCOMPARE(int(BaseDataImporter::getDataTypeFromBitLength(quint16(bits), false)), asUnsigned);
}

void tst_BaseDataImporter::proposeVarname_data()
{
    QTest::addColumn<QList<QPair<uint, QString>>>("calls");
    QTest::addColumn<QStringList>("names");

    using Calls = QList<QPair<uint, QString>>;
    // No two proposals share a name: a repeat gets the number, then a count.
    QTest::newRow("repeat gets the number, then a count")
        << Calls{{0x1A, "Engine Speed (rpm)"}, {0x1A, "Engine Speed (rpm)"}, {0x1A, "Engine Speed (rpm)"}}
        << QStringList{"enginespeedrpm", "enginespeedrpm_1a", "enginespeedrpm_1a_2"};
    QTest::newRow("only dropped characters") << Calls{{1, " -#().,/"}, {0xFEF1, "()"}}
                                             << QStringList{"v_1", "v_fef1"};
    // What C cannot hold is dropped; a name C would refuse gets "v_" (or
    // "v" before an underscore).
    QTest::newRow("other characters dropped") << Calls{{5, "2nd Temp: \u00c4u\u00dfen"}, {5, "A_b"}}
                                              << QStringList{"v_2ndtempuen", "a_b"};
    QTest::newRow("keywords and the generated files' names")
        << Calls{{7, "Switch"}, {7, "int"}, {7, "_1st Gear"}, {7, "OD const vis string"}, {7, "od_description"},
                 {7, "main"}, {7, "Engine Speed [rpm]"}}
        << QStringList{"v_switch", "v_int", "v_1stgear", "odconstvisstring", "v_od_description", "v_main",
                       "enginespeedrpm"};
}

void tst_BaseDataImporter::proposeVarname()
{
    using Calls = QList<QPair<uint, QString>>;
    QFETCH(Calls, calls);
    QFETCH(QStringList, names);
    GatedImporter importer;
    QStringList got;
    for (const auto &call : calls)
        got << importer.proposeVarname(call.first, call.second);
    QCOMPARE(got, names);
}

void tst_BaseDataImporter::parseCNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("decimal") << "42" << true << qint64(42);
    QTest::newRow("hex") << "0x2000" << true << qint64(0x2000);
    QTest::newRow("hex capitals") << "0X1a" << true << qint64(0x1A);
    QTest::newRow("octal") << "010" << true << qint64(8);
    QTest::newRow("zero") << "0" << true << qint64(0);
    QTest::newRow("negative") << "-0x10" << true << qint64(-16);
    QTest::newRow("blanks around") << " 7 " << true << qint64(7);
    QTest::newRow("octal digit 8") << "08" << false << qint64(0);
    QTest::newRow("text") << "abc" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("bare prefix") << "0x" << false << qint64(0);
    QTest::newRow("inner blank") << "1 2" << false << qint64(0);
}

void tst_BaseDataImporter::parseCNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    bool converted = !ok;
    QCOMPARE(BaseDataImporter::parseCNumber(text, &converted), value);
    QCOMPARE(converted, ok);
}

void tst_BaseDataImporter::setters()
{
    GatedImporter importer;
    QVERIFY(!importer.setDatabase(nullptr));
    QVERIFY(!importer.setImportFileName(QStringLiteral("/no/such/file.eds")));
    QVERIFY(!importer.setImportFileName(QString()));
    QVERIFY(importer.setImportFileName(QStringLiteral(ZVX_TEST_DATA_DIR "/pdo.eds")));
    QVERIFY(importer.setActiveLine(3));
    QVERIFY(importer.setIndexRange(0x2000, 0x1000));
    QCOMPARE(importer.sourceLine, quint8(0));
    QCOMPARE(importer.directionFilter, quint8(0));
    // Nothing runs yet.
    QVERIFY(!importer.abortImport());
    QVERIFY(importer.isFinished());
    QVERIFY(importer.wait());
}

// The run happens on the worker thread, a second start is refused while it
// runs, and progress 100 comes exactly once at the end.
void tst_BaseDataImporter::runProtocol()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    db.setLockWriteAccess(true);

    GatedImporter importer;
    QVERIFY(importer.setDatabase(&db));
    QList<int> progress;
    connect(&importer, &BaseDataImporter::progress, &importer, [&](quint8 v) { progress << v; },
            Qt::DirectConnection);
    QVERIFY(importer.startImport());
    QVERIFY(importer.entered.tryAcquire(1, 10000));
    QVERIFY(importer.runThread != QThread::currentThread());
    QVERIFY(!importer.startImport());
    QVERIFY(importer.abortImport());
    QVERIFY(!importer.isFinished());
    // The run lifted the write protection.
    QVERIFY(!db.blockUpdates());
    importer.release.release();
    QVERIFY(importer.wait());
    QVERIFY(importer.isFinished());
    QCOMPARE(progress, QList<int>{100});

    // The same object can run again on the same thread.
    QThread *first = importer.runThread;
    QVERIFY(importer.startImport());
    QVERIFY(importer.entered.tryAcquire(1, 10000));
    importer.release.release();
    QVERIFY(importer.wait());
    QCOMPARE(importer.runThread, first);
    QCOMPARE(progress, (QList<int>{100, 100}));
}

QTEST_MAIN(tst_BaseDataImporter)
#include "tst_basedataimporter.moc"
