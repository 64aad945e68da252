// The console program on copies of the gateway example: which multi-protocol
// source a run writes, that it compiles with the run's own headers, the
// stack generation chosen by use_core_headers, a file that cannot be
// written and the CiA 510 check; and every example's C as ISO C99.

#include <QtTest>

#include "mpstubcompile.h"
#include "objectdatabase.h"

namespace {

struct CliRun
{
    int status = -1;
    QString output;
};

// Runs the console program on a project of the folder.
CliRun runCli(const QTemporaryDir &dir, const QString &project)
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
        env.insert(QLatin1String(name), dir.path());
    cli.setProcessEnvironment(env);
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(ZVX_CLI_PATH), {QStringLiteral("-project"), project});
    CliRun run;
    if (!cli.waitForFinished(120000))
        return run;
    run.status = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.output = QString::fromUtf8(cli.readAllStandardOutput());
    return run;
}

// A copy of the gateway project, changed by the given settings.
bool gateway(const QTemporaryDir &dir, const QList<QPair<QString, QString>> &general = {},
             const QList<QPair<QString, QString>> &j1939 = {})
{
    const QString project = dir.filePath(QStringLiteral("gateway.qvxp"));
    if (!QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/gateway.qvxp"), project))
        return false;
    ObjectDataBase db;
    if (!db.openDataBase(project, true))
        return false;
    bool ok = true;
    for (const auto &setting : general)
        ok = ok && db.setGeneralSettingsValue(setting.first, setting.second);
    for (const auto &setting : j1939)
        ok = ok && db.setJ1939SettingsValue(setting.first, setting.second);
    return ok && db.saveDataBase(project);
}

// The gateway's text form with its CANopen line turned into a raw CAN line
// and the two other lines left out.
bool rawOnly(const QTemporaryDir &dir)
{
    QFile in(QStringLiteral(ZVX_SOURCE_DIR "/examples/gateway.qvxt"));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QStringList kept;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("1\\")) || line.startsWith(QLatin1String("2\\"))
            || line.startsWith(QLatin1String("line1type")) || line.startsWith(QLatin1String("line2type")))
            continue;
        kept << (line == QLatin1String("line0type=1") ? QStringLiteral("line0type=4") : line);
    }
    QFile out(dir.filePath(QStringLiteral("raw.qvxt")));
    return out.open(QIODevice::WriteOnly) && out.write(kept.join(QLatin1Char('\n')).toUtf8()) > 0;
}

// The line the run prints for the address-claim group it adds to the
// gateway's J1939 line.
const QString AddressClaimHint = QStringLiteral(
    "Hint: The Address Claiming parameter group (PGN 60928) was written into the project on line 1.");

QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestMultiProRun : public QObject
{
    Q_OBJECT

private slots:
    // The gateway writes gen_mp.c, which compiles with the run's headers
    // and defines every line function it calls; the address-claim group
    // the run writes into the project is named once.
    void gatewayWritesGenMp()
    {
        QTemporaryDir dir;
        QVERIFY(gateway(dir));
        const CliRun run = runCli(dir, QStringLiteral("gateway.qvxp"));
        QVERIFY2(run.status == 0, qPrintable(run.output));
        QVERIFY(run.output.contains(QLatin1String("Generation of gen_mp.c completed.\n") + AddressClaimHint
                                    + QLatin1Char('\n')));
        QCOMPARE(run.output.count(AddressClaimHint), 1);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("gen_mp.c"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gen_rawcan.c"))));
        QStringList undefined;
        const QString errors = MpStubCompile::compile(dir.path(), QStringLiteral("gen_mp.c"), {}, &undefined);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        for (const QString &symbol : undefined)
            QVERIFY2(!symbol.startsWith(QLatin1String("mpStackInit_")), qPrintable(symbol));
    }

    // Every example's generated C is ISO C99, as strict embedded compilers
    // take it: the gateway's raw CAN messages without elements get a table
    // of one zero row, counted as none, and no function ends in "};".
    void examplesAreIsoC99_data()
    {
        QTest::addColumn<QString>("project");
        QTest::newRow("gateway") << QStringLiteral("gateway.qvxp");
        QTest::newRow("pump") << QStringLiteral("pump.qvxt");
        QTest::newRow("engine") << QStringLiteral("engine.qvxp");
    }
    void examplesAreIsoC99()
    {
        QFETCH(QString, project);
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/") + project, dir.filePath(project)));
        const CliRun run = runCli(dir, project);
        QVERIFY2(run.status == 0, qPrintable(run.output));
        const QStringList sources = QDir(dir.path()).entryList({QStringLiteral("*.c")}, QDir::Files);
        QVERIFY(!sources.isEmpty());
        for (const QString &source : sources) {
            const QString errors = MpStubCompile::isoC99(dir.path(), source);
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
        }
        if (project == QLatin1String("gateway.qvxp")) {
            const QString mp = read(dir.filePath(QStringLiteral("gen_mp.c")));
            QVERIFY(mp.contains(QLatin1String("CORE_MAPPING_T l2_rx_mapping_513[] = {\n\t{ 0 }\t/* no signal */\n};\n")));
            QVERIFY(mp.contains(QLatin1String("\t&l2_rx_mapping_513[0], \n\t0u /* number of mappings */\n")));
        }
    }

    // Raw CAN alone: gen_rawcan.c, still labelled gen_mp.c; a read-only
    // gen_rawcan.c stops the generator before it starts.
    void rawOnlyWritesGenRawcan()
    {
        QTemporaryDir dir;
        QVERIFY(rawOnly(dir));
        CliRun run = runCli(dir, QStringLiteral("raw.qvxt"));
        QVERIFY2(run.status == 0, qPrintable(run.output));
        QVERIFY(run.output.contains(QStringLiteral("Generation of gen_mp.c in %1 started").arg(dir.path())));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("gen_rawcan.c"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gen_mp.c"))));

        QFile file(dir.filePath(QStringLiteral("gen_rawcan.c")));
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        if (QFileInfo(file).isWritable())
            QSKIP("the file stays writable for this user");
        const QString before = read(file.fileName());
        run = runCli(dir, QStringLiteral("raw.qvxt"));
        QCOMPARE(run.status, 9);
        QVERIFY(run.output.contains(QStringLiteral("The file gen_mp.c in %1 is not writable").arg(dir.path())));
        QCOMPARE(read(file.fileName()), before);
    }

    // Exactly "V4" chooses the version 4 generator.
    void coreHeaders_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("v4");
        QTest::addColumn<bool>("coreHeaders");
        QTest::newRow("V4") << QStringLiteral("V4") << true << true;
        QTest::newRow("v4") << QStringLiteral("v4") << false << false;
        QTest::newRow("blank V4") << QStringLiteral(" V4") << false << false;
        QTest::newRow("1") << QStringLiteral("1") << false << true;
    }
    void coreHeaders()
    {
        QFETCH(QString, value);
        QFETCH(bool, v4);
        QFETCH(bool, coreHeaders);
        QTemporaryDir dir;
        QVERIFY(gateway(dir, {{QStringLiteral("use_core_headers"), value}}));
        const CliRun run = runCli(dir, QStringLiteral("gateway.qvxp"));
        QVERIFY2(run.status == 0, qPrintable(run.output));
        const QString source = read(dir.filePath(QStringLiteral("gen_mp.c")));
        QCOMPARE(source.contains(QLatin1String("#ifndef CORE_HANDLE_WATCHDOG")), v4);
        QCOMPARE(source.contains(QLatin1String("#include <icore_commtask.h>")), coreHeaders);
        QCOMPARE(run.output.count(AddressClaimHint), 1);
    }

    // CiA 510 server support in a raw CAN project without a CANopen line is
    // a model error: no dictionary would stand in gen_mp.c.
    void cia510WithoutCanopen()
    {
        QTemporaryDir dir;
        QVERIFY(gateway(dir, {{QStringLiteral("line0type"), QStringLiteral("4")}},
                        {{QStringLiteral("cia510serversupport"), QStringLiteral("1")}}));
        const CliRun run = runCli(dir, QStringLiteral("gateway.qvxp"));
        QCOMPARE(run.status, 7); // the model check failed
        QVERIFY(run.output.contains(QLatin1String("CiA 510 server support needs a CANopen line")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gen_mp.c"))));
    }
};

QTEST_GUILESS_MAIN(TestMultiProRun)
#include "tst_multiprorun.moc"
