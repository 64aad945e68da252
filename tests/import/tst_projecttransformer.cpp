// The project transformer without a window: its result codes, sub-index
// selections, object keys and groups, include and info failures, info
// files and CSV lists, and what a run leaves behind (no working copy, the
// current directory unchanged).

#include "hostileproject.h"
#include "objectdatabase.h"
#include "projecttransformer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Files of one case: relative path -> content.
using Files = QMap<QString, QString>;

const QString SelectionInclude = QStringLiteral("[Includes_Sub_INI]\nsel=sel.ini\n[Mapping]\n0x1600=\n0x1A00=\n[Misc]\n0x2100=\n");

QStringList workingCopies()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .entryList({QStringLiteral("vrndatatemp_*")}, QDir::Files | QDir::Hidden);
}

QString joined(const QList<quint8> &subs)
{
    QStringList texts;
    for (quint8 sub : subs)
        texts << QString::number(sub);
    return texts.join(QLatin1Char(','));
}

} // namespace

class tst_ProjectTransformer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void resultCodes_data();
    void resultCodes();
    void resultTextFollowsLastRun();
    void relativePaths();
    void selections_data();
    void selections();
    void objectKeysAndGroups();
    void stoppedAndContinuedReads_data();
    void stoppedAndContinuedReads();
    void infoAndCsv();
    void missingCsvBesideValidOne();
    void textFormOutput();
    void unusedFilesAreNamed_data();
    void unusedFilesAreNamed();
    void hostileMasterPaths_data();
    void hostileMasterPaths();
    void largeSelection();

private:
    void write(const Files &files);
    // One run; the result, the messages and the written project (null when
    // no file was written). Checks that the run changed neither the current
    // directory nor the set of working copies.
    void run(const QString &config, const QString &master, const QString &output);
    QString path(const QString &name) const { return dir->filePath(name); }

    QString masterPath;
    QTemporaryDir masterDir;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ProjectTransformer> transformer;
    int result = -1;
    QStringList messages;
    std::unique_ptr<ObjectDataBase> written;
};

// The master project: objects with their group metadata, sub-indices named
// "s<n>", and the names First (sub-index 3) and Second (sub-index 5) for
// selections. Sub-index 1 of 0x1600 carries metadata without a name.
void tst_ProjectTransformer::initTestCase()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    struct Object
    {
        quint16 index;
        QString group;
        QList<quint8> subs;
    };
    const QList<Object> objects{
        {0x1018, QStringLiteral("Identity"), {0, 1, 2, 3}},
        {0x1600, QStringLiteral("Mapping"), {0, 1, 2, 3, 4, 5, 6}},
        {0x1A00, QStringLiteral("Mapping"), {0, 1, 2, 3}},
        {0x2000, QStringLiteral("App"), {0, 1, 2}},
        {0x2001, QStringLiteral("App"), {0, 1, 2}},
        {0x2100, QStringLiteral("Misc"), {1}},
        {0x6000, QStringLiteral("App"), {0, 1}},
        {0x0C00, QStringLiteral("App"), {0}},
        {0x3000, QStringLiteral("App"), {0}},
    };
    for (const Object &o : objects) {
        ObjectDataBase::INDEX_DATA_T data;
        data.name = QStringLiteral("obj%1").arg(o.index, 0, 16);
        QVERIFY(db.addIndex(0, o.index, data));
        QVERIFY(db.saveIndexMetaData(0, o.index, {{QStringLiteral("Group_obj"), o.group}}));
        for (quint8 sub : o.subs) {
            ObjectDataBase::SUBINDEX_DATA_T s;
            s.name = QStringLiteral("s%1").arg(sub);
            s.defaultvalue = QStringLiteral("%1").arg(sub);
            QVERIFY(db.addSubIndex(0, o.index, sub, s));
        }
    }
    QVERIFY(db.saveSubIndexMetaData(0, 0x1600, 1, {{QStringLiteral("Note"), QStringLiteral("x")}}));
    QVERIFY(db.saveSubIndexMetaData(0, 0x1600, 3, {{QStringLiteral("Name_sub"), QStringLiteral("First")}}));
    QVERIFY(db.saveSubIndexMetaData(0, 0x1600, 5, {{QStringLiteral("Name_sub"), QStringLiteral("Second")}}));
    QVERIFY(db.setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Master vendor")));
    masterPath = masterDir.filePath(QStringLiteral("master.qvxp"));
    QVERIFY2(db.saveDataBase(masterPath), qPrintable(db.getLastErrorString()));
}

void tst_ProjectTransformer::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::copy(masterPath, path(QStringLiteral("master.qvxp"))));
    transformer = std::make_unique<ProjectTransformer>();
    messages.clear();
    written.reset();
    result = -1;
}

void tst_ProjectTransformer::write(const Files &files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile file(path(it.key()));
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.write(it.value().toUtf8());
    }
}

void tst_ProjectTransformer::run(const QString &config, const QString &master, const QString &output)
{
    const QString cwd = QDir::currentPath();
    const QStringList copies = workingCopies();
    transformer->setConfigFile(config);
    transformer->setMasterproject(master);
    transformer->setOutputfile(output);
    QSignalSpy spy(transformer.get(), &ProjectTransformer::newError);
    result = transformer->startTransformation();
    for (const QList<QVariant> &args : qAsConst(spy))
        messages << args.at(0).toString();
    QCOMPARE(QDir::currentPath(), cwd);
    QCOMPARE(workingCopies(), copies);
    written.reset();
    const QString out = output.isEmpty() ? QString() : QDir(dir->path()).absoluteFilePath(output);
    if (!out.isEmpty() && QFileInfo::exists(out)) {
        written = std::make_unique<ObjectDataBase>();
        QVERIFY(written->openDataBase(out, false));
    }
}

void tst_ProjectTransformer::resultCodes_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("configPath");
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    const QString good = QStringLiteral("[Project]\nmasterproject=master.qvxp\n[Includes]\ninc=objs.ini\n");
    const QString cfg = QStringLiteral("config.ini");
    const QString out = QStringLiteral("out.qvxp");
    QTest::newRow("0 success") << good << cfg << "" << out << 0 << "No error";
    QTest::newRow("1 master missing") << QStringLiteral("[Project]\nmasterproject=nothere.qvxp\n[Includes]\ninc=objs.ini\n")
                                      << cfg << "" << out << 1 << "Master file not found.";
    QTest::newRow("2 master not set") << QStringLiteral("[Project]\ncsvx=a\n[Includes]\ninc=objs.ini\n") << cfg << ""
                                      << out << 2 << "Master file not set.";
    QTest::newRow("3 config missing") << good << "nothere.ini" << "" << out << 3 << "Config file not found.";
    // The reading layer's reason, not a master that is not set.
    QTest::newRow("3 config past its bound")
        << good << "big.ini" << "" << out << 3
        << "Config file not read: <dir>/big.ini is too large (67108865 bytes, at most 67108864).";
    QTest::newRow("4 config empty") << good << "" << "" << out << 4 << "Config file not set.";
    QTest::newRow("4 config and output empty") << good << "" << "" << "" << 4 << "Config file not set.";
    QTest::newRow("5 no Includes") << QStringLiteral("[Project]\nmasterproject=master.qvxp\n[Includes]\n[Info]\ni=info.ini\n")
                                   << cfg << "" << out << 5 << "Config file malformated.";
    QTest::newRow("6 output empty") << good << cfg << "" << "" << 6 << "Output file not set.";
    // The caller's master is used without looking at "Project", whose
    // master is missing too (that would give 1).
    QTest::newRow("7 caller's master missing")
        << QStringLiteral("[Project]\nmasterproject=nothere.qvxp\n[Includes]\ninc=objs.ini\n") << cfg << "absent.qvxp"
        << out << 7 << "Master database error.";
    QTest::newRow("7 master is no project") << good << cfg << "objs.ini" << out << 7 << "Master database error.";
    QTest::newRow("8 output folder missing") << good << cfg << "" << "nofolder/out.qvxp" << 8 << "Output database error.";
    QTest::newRow("9 selection file named INI")
        << QStringLiteral("[Project]\nmasterproject=master.qvxp\n[Includes]\ninc=objs.ini\nsel=badsel.ini\n") << cfg << ""
        << out << 9 << "INI file malformated";
}

void tst_ProjectTransformer::resultCodes()
{
    QFETCH(QString, config);
    QFETCH(QString, configPath);
    QFETCH(QString, master);
    QFETCH(QString, output);
    QFETCH(int, code);
    QFETCH(QString, text);

    write({{QStringLiteral("config.ini"), config},
           {QStringLiteral("objs.ini"), QStringLiteral("[App]\n0x2000=\n")},
           {QStringLiteral("badsel.ini"), QStringLiteral("[Includes_Sub_INI]\ns=x.INI\n[App]\n0x2001=\n")}});
    if (configPath == QLatin1String("big.ini")) {
        QVERIFY(QFile::copy(path(QStringLiteral("config.ini")), path(configPath)));
        QVERIFY(QFile(path(configPath)).resize((qint64(64) << 20) + 1));
    }
    text.replace(QStringLiteral("<dir>"), dir->path());
    run(configPath.isEmpty() ? QString() : path(configPath), master.isEmpty() ? QString() : path(master), output.isEmpty() ? QString() : path(output));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result, code);
    QCOMPARE(transformer->getLastResultText(), text);
    QCOMPARE(bool(written), code == 0);
    if (written) {
        QVERIFY(written->existIndex(0, 0x2000));
        QCOMPARE(written->getSubIndices(0, 0x2000, 0), (QList<quint8>{0, 1, 2}));
        // General and description settings come from the master.
        QCOMPARE(written->getDescriptionSettingsValue(QStringLiteral("VendorName")), QStringLiteral("Master vendor"));
        QVERIFY(!written->existIndex(0, 0x6000));
    }
    QVERIFY(messages.isEmpty());
}

void tst_ProjectTransformer::resultTextFollowsLastRun()
{
    write({{QStringLiteral("config.ini"), QStringLiteral("[Project]\nmasterproject=master.qvxp\n[Includes]\ninc=objs.ini\n")},
           {QStringLiteral("objs.ini"), QStringLiteral("[App]\n0x2000=\n")}});
    run(path(QStringLiteral("config.ini")), QString(), path(QStringLiteral("out.qvxp")));
    QCOMPARE(result, 0);
    QCOMPARE(transformer->getLastResultText(), QStringLiteral("No error"));
    run(path(QStringLiteral("gone.ini")), QString(), path(QStringLiteral("out.qvxp")));
    QCOMPARE(result, 3);
    QCOMPARE(transformer->getLastResultText(), QStringLiteral("Config file not found."));
}

// The master named relative to the configuration folder, whatever the
// current directory is; a relative configuration path is taken against the
// current directory, relative output and caller's master paths against the
// configuration folder.
void tst_ProjectTransformer::relativePaths()
{
    write({{QStringLiteral("sub/config.ini"), QStringLiteral("[Project]\nmasterproject=../master.qvxp\n[Includes]\ninc=objs.ini\n")},
           {QStringLiteral("sub/objs.ini"), QStringLiteral("[App]\n0x2000=\n")},
           {QStringLiteral("sub/m/keep.txt"), QString()}});
    QVERIFY(QFile::copy(masterPath, path(QStringLiteral("sub/m/own.qvxp"))));
    const QString before = QDir::currentPath();

    QVERIFY(QDir::setCurrent(QDir::rootPath()));
    run(path(QStringLiteral("sub/config.ini")), QString(), path(QStringLiteral("out1.qvxp")));
    QCOMPARE(result, 0);
    QVERIFY(written && written->existIndex(0, 0x2000));

    QVERIFY(QDir::setCurrent(dir->path()));
    auto second = std::make_unique<ProjectTransformer>();
    transformer.swap(second);
    run(QStringLiteral("sub/config.ini"), QStringLiteral("m/own.qvxp"), QStringLiteral("out2.qvxp"));
    QCOMPARE(result, 0);
    QVERIFY(written == nullptr);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("sub/out2.qvxp"))));
    QVERIFY(QDir::setCurrent(before));
}

void tst_ProjectTransformer::selections_data()
{
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("subs");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("errors");

    const QStringList failures{QStringLiteral("Cannot copy 0x1a00:5 to 0x1a00:2"),
                               QStringLiteral("Cannot copy 0x2100:3 to 0x2100:1"),
                               QStringLiteral("Cannot copy 0x2100:5 to 0x2100:2"),
                               QStringLiteral("Cannot copy 0x2100:0 to 0x2100:0")};
    const QString pair = QStringLiteral("[SUB_AUSWAHL]\nSub1=First\nSub2=Second\n");
    QTest::newRow("renumbered") << SelectionInclude << pair << 0x1600 << "0,1,2" << "s0,s3,s5" << "2" << failures;
    QTest::newRow("source missing") << SelectionInclude << pair << 0x1A00 << "0,1" << "s0,s3" << "1" << failures;
    QTest::newRow("nothing left") << SelectionInclude << pair << 0x2100 << "" << "" << "" << failures;
    // Sub256 and sub5 target sub-index 0, which the master's own sub-index
    // 0 then replaces.
    QTest::newRow("Sub256") << SelectionInclude << "[SUB_AUSWAHL]\nSub256=First\n" << 0x1600 << "0" << "s0" << "0"
                            << QStringList{QStringLiteral("Cannot copy 0x2100:3 to 0x2100:0"),
                                           QStringLiteral("Cannot copy 0x2100:0 to 0x2100:0")};
    QTest::newRow("sub5") << SelectionInclude << "[SUB_AUSWAHL]\nsub5=Second\n" << 0x1600 << "0" << "s0" << "0"
                          << QStringList{QStringLiteral("Cannot copy 0x1a00:5 to 0x1a00:0"),
                                         QStringLiteral("Cannot copy 0x2100:5 to 0x2100:0"),
                                         QStringLiteral("Cannot copy 0x2100:0 to 0x2100:0")};
    // Written in the include file itself.
    QTest::newRow("Sub01 inline") << "[SUB_AUSWAHL]\nSub01=Second\n[Mapping]\n0x1600=\n" << "" << 0x1600 << "0,1"
                                  << "s0,s5" << "1" << QStringList();
    // An empty name matches the first sub-index with metadata but without
    // a name (0x1600:1); a name nobody has drops its entry.
    QTest::newRow("empty name") << SelectionInclude << "[SUB_AUSWAHL]\nSub2=\nSub3=Nobody\n" << 0x1600 << "0,2"
                                << "s0,s1" << "2" << QStringList{QStringLiteral("Cannot copy 0x2100:0 to 0x2100:0")};
}

void tst_ProjectTransformer::selections()
{
    QFETCH(QString, include);
    QFETCH(QString, selection);
    QFETCH(int, index);
    QFETCH(QString, subs);
    QFETCH(QString, names);
    QFETCH(QString, count);
    QFETCH(QStringList, errors);

    write({{QStringLiteral("config.ini"), QStringLiteral("[Project]\nmasterproject=master.qvxp\n[Includes]\ninc=inc.ini\n")},
           {QStringLiteral("inc.ini"), include},
           {QStringLiteral("sel.ini"), selection}});
    run(path(QStringLiteral("config.ini")), QString(), path(QStringLiteral("out.qvxp")));
    QCOMPARE(result, 0);
    QVERIFY(written);
    QCOMPARE(messages, errors);
    const QList<quint8> got = written->getSubIndices(0, index, 0);
    QCOMPARE(joined(got), subs);
    QStringList gotNames;
    for (quint8 sub : got) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        written->getSubIndexData(0, index, sub, data);
        gotNames << data.name;
    }
    QCOMPARE(gotNames.join(QLatin1Char(',')), names);
    if (!count.isEmpty())
        QCOMPARE(written->getSubIndexValue(0, index, 0), count);
    QVERIFY(written->existIndex(0, index));
}

void tst_ProjectTransformer::objectKeysAndGroups()
{
    write({{QStringLiteral("config.ini"), QStringLiteral("[Project]\nmasterproject=master.qvxp\n[Includes]\ninc=objs.ini\n")},
           {QStringLiteral("objs.ini"),
            QStringLiteral("[App]\n0x6000=\n24576=\n06000=\nabc=\n0=\n0x1A00=\n"
                           "[Mapping]\n0x1A00=\n[mapping]\n0x1a00=\n[Identity]\n0x4444=\n")}});
    run(path(QStringLiteral("config.ini")), QString(), path(QStringLiteral("out.qvxp")));
    QCOMPARE(result, 0);
    QVERIFY(written);
    // Groups in sorted order: App, Identity, Mapping, mapping.
    QCOMPARE(messages, (QStringList{QStringLiteral("Faulty object description 0x1a00"),
                                    QStringLiteral("Faulty object description 0x4444"),
                                    QStringLiteral("Faulty object description 0x1a00")}));
    QVERIFY(written->existIndex(0, 0x6000));
    QCOMPARE(written->getSubIndices(0, 0x6000, 0), (QList<quint8>{0, 1}));
    QVERIFY(written->existIndex(0, 0x0C00));
    QVERIFY(written->existIndex(0, 0x1A00));
    QCOMPARE(written->getSubIndices(0, 0x1A00, 0), (QList<quint8>{0, 1, 2, 3}));
    QVERIFY(!written->existIndex(0, 0x4444));
    QVERIFY(!written->existIndex(0, 0x1600));
}

void tst_ProjectTransformer::stoppedAndContinuedReads_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("errors");

    const QString head = QStringLiteral("[Project]\nmasterproject=master.qvxp\n");
    // Each include file reports one faulty object, which shows that it was read.
    QTest::newRow("INI selection file: the others read")
        << head + "[Includes]\na=a.ini\nb=bad.ini\nc=c.ini\n" << 9
        << QStringList{QStringLiteral("Faulty object description 0xa"), QStringLiteral("Faulty object description 0xc")};
    QTest::newRow("include value without ini: the rest unread")
        << head + "[Includes]\na=a.ini\nb=b.INI\nc=c.ini\n" << 5
        << QStringList{QStringLiteral("Faulty object description 0xa")};
    QTest::newRow("include value without dot") << head + "[Includes]\na=a.ini\nb=cini\n" << 0
                                               << QStringList{QStringLiteral("Faulty object description 0xa")};
    QTest::newRow("info value without ini")
        << head + "[Includes]\na=a.ini\n[Info]\ni=info.txt\n" << 5
        << QStringList{QStringLiteral("Faulty object description 0xa")};
    // They are named (gone.ini twice: as selection and as object file), and
    // the project is saved with a result that is not success.
    QTest::newRow("missing include, object and selection files")
        << head + "[Includes]\na=a.ini\nb=nothere.ini\nc=index.ini\n" << 10
        << QStringList{QStringLiteral("Faulty object description 0xa"),
                       QStringLiteral("File not used: <dir>/nothere.ini (it does not exist)"),
                       QStringLiteral("File not used: <dir>/gone.ini (it does not exist)"),
                       QStringLiteral("File not used: <dir>/gone.ini (it does not exist)"),
                       QStringLiteral("Faulty object description 0xc")};
}

void tst_ProjectTransformer::stoppedAndContinuedReads()
{
    QFETCH(QString, config);
    QFETCH(int, code);
    QFETCH(QStringList, errors);

    write({{QStringLiteral("config.ini"), config},
           {QStringLiteral("a.ini"), QStringLiteral("[App]\n0xa=\n")},
           {QStringLiteral("bad.ini"), QStringLiteral("[Includes_Sub_INI]\ns=x.INI\n[App]\n0xb=\n")},
           {QStringLiteral("c.ini"), QStringLiteral("[App]\n0xc=\n")},
           {QStringLiteral("cini"), QStringLiteral("[App]\n0x2000=\n")},
           {QStringLiteral("index.ini"),
            QStringLiteral("[Includes_Obj_INI]\na=gone.ini\nb=c.ini\nc=c.txt\n[Includes_Sub_INI]\ns=gone.ini\n"
                           "[App]\n0xd=\n")},
           {QStringLiteral("info.txt"), QStringLiteral("[FileInfo]\nFileVersion=9\n")}});
    run(path(QStringLiteral("config.ini")), QString(), path(QStringLiteral("out.qvxp")));
    QCOMPARE(result, code);
    messages.replaceInStrings(dir->path(), QStringLiteral("<dir>"));
    QCOMPARE(messages, errors);
    QCOMPARE(bool(written), code == 0 || code == 10);
}

void tst_ProjectTransformer::infoAndCsv()
{
    write({{QStringLiteral("config.ini"),
            QStringLiteral("[Project]\nmasterproject=master.qvxp\ncsv1=list.csv\nCsv2=ignored.csv\n"
                           "[Includes]\ninc=objs.ini\n[Info]\ni=info.ini\n")},
           {QStringLiteral("objs.ini"), QStringLiteral("[Identity]\n0x1018=\n[App]\n0x2000=\n0x2001=\n")},
           {QStringLiteral("info.ini"),
            QStringLiteral("[FileInfo]\nFileVersion=3\nCreatedBy=\"Ann, Bob\"\n"
                           "[DeviceInfo]\nVendorNumber=0x123\nProductNumber=42\nProductName=Widget\n"
                           "[Other]\nModifiedBy=nobody\n")},
           // The delete of 0x2300 stands before the copy that makes it:
           // copies are carried out first.
           {QStringLiteral("list.csv"),
            QStringLiteral("index,sub,datatype,edsname,value\n0x2200,0,UNSIGNED8,Fresh,7\n"
                           "d,0x2300\nc,0x2300,0x2000\nc,0x2001,3,1\nc,0x2500,0x7777\nd,0x2000,1\n")}});
    run(path(QStringLiteral("config.ini")), QString(), path(QStringLiteral("out.qvxp")));
    QCOMPARE(result, 0);
    QVERIFY(written);
    QVERIFY(messages.isEmpty());
    QCOMPARE(written->getSubIndexValue(0, 0x1018, 1), QStringLiteral("0x123"));
    QCOMPARE(written->getSubIndexValue(0, 0x1018, 2), QStringLiteral("42"));
    QCOMPARE(written->getSubIndexValue(0, 0x1018, 3), QStringLiteral("3"));
    QCOMPARE(written->getDescriptionSettingsValue(QStringLiteral("FileVersion")), QStringLiteral("3"));
    QCOMPARE(written->getDescriptionSettingsValue(QStringLiteral("CreatedBy")), QStringLiteral("Ann, Bob"));
    QCOMPARE(written->getDescriptionSettingsValue(QStringLiteral("ProductName")), QStringLiteral("Widget"));
    QVERIFY(written->getDescriptionSettingsValue(QStringLiteral("ModifiedBy")) != QStringLiteral("nobody"));

    QVERIFY(written->existIndex(0, 0x2200));
    QVERIFY(!written->existIndex(0, 0x2300));
    QVERIFY(!written->existIndex(0, 0x2500));
    QCOMPARE(written->getSubIndices(0, 0x2000, 0), (QList<quint8>{0, 2}));
    ObjectDataBase::SUBINDEX_DATA_T copied;
    QVERIFY(written->getSubIndexData(0, 0x2001, 3, copied));
    QCOMPARE(copied.name, QStringLiteral("s1"));
}

void tst_ProjectTransformer::missingCsvBesideValidOne()
{
    write({{QStringLiteral("config.ini"),
            QStringLiteral("[Project]\nmasterproject=master.qvxp\ncsv1=missing.csv\ncsv2=list.csv\n[Includes]\ninc=objs.ini\n")},
           {QStringLiteral("objs.ini"), QStringLiteral("[App]\n0x2000=\n")},
           {QStringLiteral("list.csv"), QStringLiteral("index,sub,datatype,edsname,value\n0x2200,0,UNSIGNED8,Fresh,7\n")}});
    run(path(QStringLiteral("config.ini")), QString(), path(QStringLiteral("out.qvxp")));
    QCOMPARE(result, 1);
    // The result names the file that was not used, not the master.
    QCOMPARE(transformer->getLastResultText(),
             QStringLiteral("CSV file not found: %1. Nothing was saved.")
                 .arg(QDir::toNativeSeparators(path(QStringLiteral("missing.csv")))));
    QCOMPARE(messages, QStringList{QStringLiteral("CSV file not found: missing.csv")});
    QVERIFY(!written);
}

void tst_ProjectTransformer::textFormOutput()
{
    write({{QStringLiteral("config.ini"), QStringLiteral("[Project]\nmasterproject=master.qvxp\n[Includes]\ninc=objs.ini\n")},
           {QStringLiteral("objs.ini"), QStringLiteral("[App]\n0x2000=\n")}});
    run(path(QStringLiteral("config.ini")), QString(), path(QStringLiteral("out.qvxt")));
    QCOMPARE(result, 0);
    QFile file(path(QStringLiteral("out.qvxt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.peek(16).startsWith("SQLite format 3"));
    QVERIFY(written && written->existIndex(0, 0x2000));
}

void tst_ProjectTransformer::unusedFilesAreNamed_data()
{
    QTest::addColumn<QString>("config");  // the part after [Includes] inc=objs.ini
    // made as: "fifo", "zero" (link to /dev/zero), "folder", "binary",
    // "large" (sparse, past the bound), "endless" (link to /proc/self/pagemap)
    QTest::addColumn<QString>("special");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("named");   // the file named in the log and the status line
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing include") << "b=nothere.ini\n" << "" << 10 << "<dir>/nothere.ini" << "it does not exist";
    QTest::newRow("include outside by ../../..")
        << "b=../../../nothere.ini\n" << "" << 10 << "<dir>/../../../nothere.ini" << "it does not exist";
    QTest::newRow("include a folder") << "b=special.ini\n" << "folder" << 10 << "<dir>/special.ini" << "it is a folder";
    QTest::newRow("include a FIFO") << "b=special.ini\n" << "fifo" << 10 << "<dir>/special.ini" << "it is no regular file";
    QTest::newRow("include a link to /dev/zero")
        << "b=special.ini\n" << "zero" << 10 << "<dir>/special.ini" << "it is no regular file";
    QTest::newRow("include past its bound")
        << "b=special.ini\n" << "large" << 10 << "<dir>/special.ini" << "is too large (67108865 bytes, at most 67108864).";
    QTest::newRow("include a link to an endless file of size 0")
        << "b=special.ini\n" << "endless" << 10 << "<dir>/special.ini" << "is too large (more than 67108864 bytes).";
    QTest::newRow("include without objects")
        << "b=empty.ini\n" << "" << 10 << "<dir>/empty.ini" << "it lists no object";
    QTest::newRow("selection file a FIFO")
        << "b=withsel.ini\n" << "fifo" << 10 << "<dir>/special.ini" << "it is no regular file";
    QTest::newRow("info file missing")
        << "[Info]\ni=noinfo.ini\n" << "" << 10 << "<dir>/noinfo.ini" << "it does not exist";
    QTest::newRow("system text file as CSV")
        << "[Project]\nmasterproject=master.qvxp\ncsv=/etc/passwd\n" << "" << 10 << "/etc/passwd"
        << "it has no header line";
    QTest::newRow("binary file as CSV")
        << "[Project]\nmasterproject=master.qvxp\ncsv=special.csv\n" << "binary" << 10 << "<dir>/special.csv"
        << "not a text file";
    // A CSV file that is no regular file counts as missing, as before.
    QTest::newRow("CSV a FIFO")
        << "[Project]\nmasterproject=master.qvxp\ncsv=special.csv\n" << "fifo" << 1 << "<dir>/special.csv" << "";
}

// Files named by the configuration that could not be read or brought
// nothing are named in the log and in the result text; the run is not a
// success, and nothing waits on a FIFO or reads a device.
void tst_ProjectTransformer::unusedFilesAreNamed()
{
    QFETCH(QString, config);
    QFETCH(QString, special);
    QFETCH(int, code);
    QFETCH(QString, named);
    QFETCH(QString, reason);

    QString text = QStringLiteral("[Includes]\ninc=objs.ini\n") + config;
    if (!text.contains(QLatin1String("[Project]")))
        text.prepend(QStringLiteral("[Project]\nmasterproject=master.qvxp\n"));
    write({{QStringLiteral("config.ini"), text},
           {QStringLiteral("objs.ini"), QStringLiteral("[App]\n0x2000=\n")},
           {QStringLiteral("empty.ini"), QStringLiteral("[SUB_AUSWAHL]\nSub1=First\n")},
           {QStringLiteral("withsel.ini"), QStringLiteral("[Includes_Sub_INI]\ns=special.ini\n[App]\n0x2001=\n")}});
    const QString file = path(config.contains(QLatin1String(".csv")) ? QStringLiteral("special.csv")
                                                                      : QStringLiteral("special.ini"));
    const QByteArray name = QFile::encodeName(file);
    if (special == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (special == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else if (special == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(file));
    } else if (special == QLatin1String("large")) {
        QFile large(file);
        QVERIFY(large.open(QIODevice::WriteOnly) && large.write("[App]\n0x2001=\n") > 0);
        QVERIFY(large.resize((qint64(64) << 20) + 1));
    } else if (special == QLatin1String("endless")) {
        QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), file));
    } else if (special == QLatin1String("binary")) {
        QFile binary(file);
        QVERIFY(binary.open(QIODevice::WriteOnly));
        QByteArray bytes;
        for (int i = 0; i < 4096; ++i)
            bytes += char((i * 37) & 0xFF);
        binary.write(bytes);
    }
    if (config.contains(QLatin1String("/etc/passwd")) && !QFileInfo(QStringLiteral("/etc/passwd")).isFile())
        QSKIP("no /etc/passwd");

    run(path(QStringLiteral("config.ini")), QString(), path(QStringLiteral("out.qvxp")));
    QCOMPARE(result, code);
    named = QDir::cleanPath(named.replace(QStringLiteral("<dir>"), dir->path()));
    if (code == 1) {
        QCOMPARE(transformer->getLastResultText(), QStringLiteral("CSV file not found: %1. Nothing was saved.").arg(named));
        QVERIFY(!written);
        return;
    }
    const QString logged = QStringLiteral("File not used: %1 (").arg(named);
    QVERIFY2(messages.filter(logged).size() == 1 && messages.filter(logged).first().contains(reason),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(transformer->getLastResultText(),
             QStringLiteral("Transformation ended, but these files were not used: %1").arg(named));
    // What the other files bring is saved.
    QVERIFY(written && written->existIndex(0, 0x2000));
}

void tst_ProjectTransformer::hostileMasterPaths_data()
{
    QTest::addColumn<QString>("special");
    QTest::addColumn<bool>("byCaller"); // else named by "masterproject"
    QTest::addColumn<int>("code");
    QTest::newRow("FIFO set by the caller") << "fifo" << true << 7;
    QTest::newRow("link to /dev/zero set by the caller") << "zero" << true << 7;
    QTest::newRow("FIFO named by the configuration") << "fifo" << false << 1;
    QTest::newRow("recursive view named by the configuration") << "view" << false << 7;
}

// A master project that would never end being read is refused at once.
void tst_ProjectTransformer::hostileMasterPaths()
{
    QFETCH(QString, special);
    QFETCH(bool, byCaller);
    QFETCH(int, code);
    const QString master = path(QStringLiteral("hostile.qvxp"));
    if (special == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(master).constData(), 0600), 0);
    else if (special == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), master));
    else
        QVERIFY(HostileProject::withRecursiveView(masterPath, master, QStringLiteral("Objects0"),
                                                  QStringLiteral("objectindex")));
    write({{QStringLiteral("config.ini"),
            QStringLiteral("[Project]\nmasterproject=hostile.qvxp\n[Includes]\ninc=objs.ini\n")},
           {QStringLiteral("objs.ini"), QStringLiteral("[App]\n0x2000=\n")}});
    run(path(QStringLiteral("config.ini")), byCaller ? master : QString(), path(QStringLiteral("out.qvxp")));
    QCOMPARE(result, code);
    QVERIFY(!written);
}

// One selection file of 1,000 entries named 1,000 times: the selection
// keeps one entry per target, the later one.
void tst_ProjectTransformer::largeSelection()
{
    QString selection = QStringLiteral("[SUB_AUSWAHL]\n");
    for (int n = 1; n <= 1000; ++n)
        selection += QStringLiteral("Sub%1=%2\n").arg(n).arg(n > 500 ? QStringLiteral("Second") : QStringLiteral("First"));
    QString include = QStringLiteral("[Includes_Sub_INI]\n");
    for (int n = 0; n < 1000; ++n)
        include += QStringLiteral("s%1=sel.ini\n").arg(n, 4, 10, QLatin1Char('0'));
    include += QStringLiteral("[Mapping]\n0x1600=\n");
    write({{QStringLiteral("config.ini"), QStringLiteral("[Project]\nmasterproject=master.qvxp\n[Includes]\ninc=inc.ini\n")},
           {QStringLiteral("inc.ini"), include},
           {QStringLiteral("sel.ini"), selection}});
    QElapsedTimer clock;
    clock.start();
    run(path(QStringLiteral("config.ini")), QString(), path(QStringLiteral("out.qvxp")));
    qInfo("1,000 x 1,000 selection entries in %lld ms", clock.elapsed());
    QCOMPARE(result, 0);
    QVERIFY(written);
    // Sub1 ... Sub1000 reach every target 0 ... 255 (Sub256 is 0).
    QCOMPARE(written->getSubIndices(0, 0x1600, 0).size(), 256);
    QCOMPARE(written->getSubIndexValue(0, 0x1600, 0), QStringLiteral("255"));
    // A target takes the last of its entries in the reader's order of the
    // keys. Target 7: Sub263, Sub519, Sub7, Sub775, the last Second
    // (master sub-index 5), the first First (3).
    QCOMPARE(written->getSubIndexValue(0, 0x1600, 7), QStringLiteral("5"));
    // Target 3: Sub259 (First), Sub3, Sub515, Sub771 (Second).
    QCOMPARE(written->getSubIndexValue(0, 0x1600, 3), QStringLiteral("5"));
    // Target 8: Sub264, Sub520, Sub776, Sub8 (First).
    QCOMPARE(written->getSubIndexValue(0, 0x1600, 8), QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(tst_ProjectTransformer)
#include "tst_projecttransformer.moc"
