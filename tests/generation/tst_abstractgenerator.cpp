#include "abstractgenerator.h"
#include "objectdatabase.h"

#include <QtTest>

namespace {

// A generator that writes the misc setting "probe" of its project into
// "probe.txt", read in its worker thread. It can be told to fail, or to
// hold its job until the test lets it go on.
class ProbeGenerator : public AbstractGenerator
{
public:
    bool failToOpen = false;
    QSemaphore *jobLocked = nullptr; // released once the job holds the lock
    QSemaphore *goOn = nullptr;      // acquired before the job reads the project
    QString readValue;
    Qt::HANDLE jobThread = nullptr;

    QString target() const { return outputDirectory + "/probe.txt"; }
    bool checkWritability() override { return isTargetWritable(target()); }
    quint8 startGeneration() override { return startJobThread(QStringLiteral("probe file")); }
    quint8 abortGeneration() override { return requestAbort(); }
    void doJob() override
    {
        JobScope scope(this);
        jobThread = QThread::currentThreadId();
        checkForceMLFlag();
        emit progress(50);
        if (jobLocked)
            jobLocked->release();
        if (goOn)
            goOn->tryAcquire(1, 10000);
        readValue = database ? database->getMiscSettingsValue(QStringLiteral("probe")) : QString();
        QFile file(target());
        if (failToOpen || !file.open(QIODevice::WriteOnly)) {
            setError(QStringLiteral("Cannot open %1").arg(target()));
            return;
        }
        file.write(readValue.toUtf8());
        addGeneratedFile(target());
    }

    // Fields for the assertions.
    QString storedFolder() const { return outputDirectory; }
    ObjectDataBase *storedDataBase() const { return database.data(); }
    quint8 storedLine() const { return activeLine; }
    bool forced() const { return forcedMultiLine; }
    bool abortSet() const { return abortRequested.load(); }
};

} // namespace

class TestAbstractGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outputDirectory();
    void dataBaseAndLine();
    void idleControls();
    void convertValue_data();
    void convertValue();
    void forceMultiLine_data();
    void forceMultiLine();
    void jobReadsProjectWhileCallerWaits();
    void failedJobReleasesLock();
    void settersRefuseWhileRunning();

private:
    QTemporaryDir mDir;
    ObjectDataBase mDb;
};

void TestAbstractGenerator::initTestCase()
{
    QVERIFY(mDir.isValid());
    QVERIFY(mDb.createNewDataBase());
    QVERIFY(mDb.setMiscSettingsValue("probe", "value from the project"));
}

void TestAbstractGenerator::outputDirectory()
{
    ProbeGenerator g;
    const QString missing = mDir.path() + "/missing";
    QCOMPARE(g.setOutputDirectory(missing), quint8(AbstractGenerator::FolderMissing));
    QCOMPARE(g.storedFolder(), missing);
    QCOMPARE(g.setOutputDirectory(mDir.path()), quint8(AbstractGenerator::Done));

    const QString locked = mDir.path() + "/locked";
    QVERIFY(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (QFileInfo(locked).isReadable())
        QSKIP("the test runs with rights that read every folder");
    QCOMPARE(g.setOutputDirectory(locked), quint8(AbstractGenerator::FolderUnreadable));
    QCOMPARE(g.storedFolder(), locked);
}

void TestAbstractGenerator::dataBaseAndLine()
{
    ProbeGenerator g;
    QCOMPARE(g.setActiveLine(7), quint8(AbstractGenerator::Done)); // no database yet

    ObjectDataBase empty; // holds no project, so no line
    QCOMPARE(g.setDataBase(&empty), quint8(AbstractGenerator::NoDatabase));
    QCOMPARE(g.storedDataBase(), &empty);
    QCOMPARE(g.setDataBase(&mDb), quint8(AbstractGenerator::Done));
    QCOMPARE(g.setDataBase(nullptr), quint8(AbstractGenerator::NoDatabase));
    QCOMPARE(g.storedDataBase(), &mDb);

    QCOMPARE(g.setActiveLine(7), quint8(AbstractGenerator::LineMissing));
    QCOMPARE(g.storedLine(), quint8(7));
    QCOMPARE(g.setActiveLine(0), quint8(AbstractGenerator::Done));
}

void TestAbstractGenerator::idleControls()
{
    ProbeGenerator g;
    QCOMPARE(g.abortGeneration(), quint8(AbstractGenerator::NotRunning));
    QVERIFY(!g.abortSet());
    g.wait(); // never started: returns at once
    QVERIFY(!g.isRunning());
    QVERIFY(!g.getWasError());
}

void TestAbstractGenerator::convertValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("u");
    QTest::addColumn<qint64>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("INTEGER24 -1") << int(CAN::INTEGER24) << quint64(0) << qint64(-1)
                                  << "I24_SET(0xff,0xff,0xff)";
    QTest::newRow("INTEGER24 uses the signed value") << int(CAN::INTEGER24) << quint64(0x123456)
                                                     << qint64(0x010203) << "I24_SET(0x01,0x02,0x03)";
    QTest::newRow("UNSIGNED24 drops higher bytes") << int(CAN::UNSIGNED24) << quint64(0xAB123456)
                                                   << qint64(0) << "U24_SET(0x12,0x34,0x56)";
    QTest::newRow("UNSIGNED40") << int(CAN::UNSIGNED40) << quint64(0x0102030405) << qint64(0)
                                << "U40_SET(0x01,0x02,0x03,0x04,0x05)";
    QTest::newRow("UNSIGNED48 of a 40-bit value") << int(CAN::UNSIGNED48) << quint64(0x0102030405)
                                                  << qint64(0)
                                                  << "U48_SET(0x00,0x01,0x02,0x03,0x04,0x05)";
    QTest::newRow("TIME_OF_DAY") << int(CAN::TIME_OF_DAY) << quint64(0xA0B0C0D0E0F0) << qint64(0)
                                 << "U48_SET(0xa0,0xb0,0xc0,0xd0,0xe0,0xf0)";
    QTest::newRow("UNSIGNED64") << int(CAN::UNSIGNED64) << quint64(0xFEDCBA9876543210ULL) << qint64(0)
                                << "U64_SET(0xfe,0xdc,0xba,0x98,0x76,0x54,0x32,0x10)";
    QTest::newRow("UNSIGNED32") << int(CAN::UNSIGNED32) << quint64(5) << qint64(5) << "0";
    QTest::newRow("INTEGER64") << int(CAN::INTEGER64) << quint64(5) << qint64(5) << "0";
    QTest::newRow("UNSIGNED56") << int(CAN::UNSIGNED56) << quint64(5) << qint64(5) << "0";
}

void TestAbstractGenerator::convertValue()
{
    QFETCH(int, type);
    QFETCH(quint64, u);
    QFETCH(qint64, s);
    QFETCH(QString, expected);
    QCOMPARE(AbstractGenerator::convertValue(CAN::CANopenDataType(type), u, s), expected);
}

void TestAbstractGenerator::forceMultiLine_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("forced");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("capital letter") << "True" << false;
    QTest::newRow("one") << "1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAbstractGenerator::forceMultiLine()
{
    QFETCH(QString, setting);
    QFETCH(bool, forced);
    QVERIFY(mDb.setMiscSettingsValue("generateML", setting));
    ProbeGenerator g;
    g.checkForceMLFlag(); // no database: unchanged
    QVERIFY(!g.forced());
    g.setDataBase(&mDb);
    g.checkForceMLFlag();
    QCOMPARE(g.forced(), forced);
    // Once set, a later different value does not clear it.
    QVERIFY(mDb.setMiscSettingsValue("generateML", "false"));
    g.checkForceMLFlag();
    QCOMPARE(g.forced(), forced);
}

void TestAbstractGenerator::jobReadsProjectWhileCallerWaits()
{
    QSemaphore jobLocked;
    QSemaphore goOn;
    ProbeGenerator g;
    g.jobLocked = &jobLocked;
    g.goOn = &goOn;
    g.setOutputDirectory(mDir.path());
    g.setDataBase(&mDb);
    QVERIFY(g.checkWritability());

    QList<quint8> reports;
    connect(&g, &AbstractGenerator::progress, this, [&reports](quint8 p) { reports << p; });

    // While the caller waits, its event loop runs: a timer of the caller's
    // thread tries to write the project while the job holds the lock.
    int writeAttempts = 0;
    bool writeDuringJob = true;
    QTimer::singleShot(0, this, [&] {
        QVERIFY(jobLocked.tryAcquire(1, 10000));
        ++writeAttempts;
        writeDuringJob = mDb.setMiscSettingsValue("other", "x");
        goOn.release();
    });

    QCOMPARE(g.startGeneration(), quint8(AbstractGenerator::Done));
    QCOMPARE(g.objectName(), QString("probe file"));
    g.wait();
    QVERIFY(g.getWorkerThread()->wait(10000));
    QCoreApplication::processEvents();

    QCOMPARE(writeAttempts, 1);
    QVERIFY(!writeDuringJob);
    QVERIFY(g.jobThread != QThread::currentThreadId());
    QCOMPARE(g.readValue, QString("value from the project"));
    QFile file(g.target());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("value from the project"));
    QCOMPARE(g.getGeneratedFiles(), QStringList{g.target()});
    QVERIFY(!g.getWasError());
    QVERIFY(!g.isRunning());
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.last(), quint8(100));
    QCOMPARE(reports.count(100), 1);
    QVERIFY(mDb.setMiscSettingsValue("other", "after the job")); // lock released
}

void TestAbstractGenerator::failedJobReleasesLock()
{
    ProbeGenerator g;
    g.failToOpen = true;
    g.setOutputDirectory(mDir.path());
    g.setDataBase(&mDb);
    QList<quint8> reports;
    connect(&g, &AbstractGenerator::progress, this, [&reports](quint8 p) { reports << p; });
    QCOMPARE(g.startGeneration(), quint8(AbstractGenerator::Done));
    g.wait();
    QVERIFY(g.getWorkerThread()->wait(10000));
    QCoreApplication::processEvents();

    QVERIFY(g.getWasError());
    QCOMPARE(g.getLastErrorString(), QString("Cannot open %1").arg(g.target()));
    QVERIFY(g.getGeneratedFiles().isEmpty());
    QCOMPARE(reports.last(), quint8(100));
    QVERIFY(!g.isRunning());
    QVERIFY(!mDb.blockUpdates());
    QVERIFY(mDb.setMiscSettingsValue("other", "after the failed job"));
}

void TestAbstractGenerator::settersRefuseWhileRunning()
{
    QSemaphore jobLocked;
    QSemaphore goOn;
    ProbeGenerator g;
    g.jobLocked = &jobLocked;
    g.goOn = &goOn;
    g.setOutputDirectory(mDir.path());
    g.setDataBase(&mDb);
    QCOMPARE(g.startGeneration(), quint8(AbstractGenerator::Done));
    QVERIFY(jobLocked.tryAcquire(1, 10000));

    const QString folder = g.storedFolder();
    QCOMPARE(g.setOutputDirectory("/elsewhere"), quint8(AbstractGenerator::Busy));
    QCOMPARE(g.setProjectName("other"), quint8(AbstractGenerator::Busy));
    QCOMPARE(g.setDataBase(&mDb), quint8(AbstractGenerator::Busy));
    QCOMPARE(g.setActiveLine(3), quint8(AbstractGenerator::Busy));
    QCOMPARE(g.startGeneration(), quint8(AbstractGenerator::Busy));
    QCOMPARE(g.storedFolder(), folder);
    QCOMPARE(g.storedLine(), quint8(0));
    QCOMPARE(g.abortGeneration(), quint8(AbstractGenerator::Done));
    QVERIFY(g.abortSet());

    goOn.release();
    g.wait();
    QVERIFY(g.getWorkerThread()->wait(10000));
    QVERIFY(!g.isRunning());
}

QTEST_MAIN(TestAbstractGenerator)
#include "tst_abstractgenerator.moc"
