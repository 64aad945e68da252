/*
 * Drives a CliProjectHandler through real files in a temporary folder: opening projects, importing
 * object lists and device descriptions, applying a modifier file and saving. Before each test
 * init() fills the folder, makes it the current directory and gives the handler a database that
 * the test can also read directly; cleanup() takes this down again. The import and modifier tests
 * open crane.main.qvxp first, so the marker setting starts as "first" and a change to it can be
 * seen. Failures are checked through the returned bool together with lastError().
 */
#include <QtTest>

#include <functional>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cliprojecthandler.h"
#include "objectdatabase.h"
#include "regularfile.h"


namespace {

// Writes a project made through the project's own API: line 0 with an old
// NMT master list (which the corrections move) and one marker setting.
bool writeProject(const QString &path, const QString &marker = QStringLiteral("first"))
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return false;
    // openProject() checks that this value has moved to "nmtmaster" and that the old entry reads
    // as empty afterwards.
    db.setGeneralSettingsValue(QStringLiteral("co_ml_ms"), QStringLiteral("1,0"));
    db.setGeneralSettingsValue(QStringLiteral("marker"), marker);
    return db.saveDataBase(path);
}

// write() gives -1 on an error and a smaller count on a short write, so comparing with the size
// catches both. The QFile closes when it goes out of scope, so the content is on disk before the
// caller uses the path.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Reads one setting through a database of its own, so the answer comes from the file on disk and
// not from mDb. A failed open gives a text that no test expects, which makes the comparison fail
// with a readable cause.
QString setting(const QString &projectPath, const QString &item)
{
    ObjectDataBase db;
    if (!db.openDataBase(projectPath, true))
        return QStringLiteral("<not opened>");
    return db.getGeneralSettingsValue(item);
}

// What the open hook puts in place of one name right before it is opened:
// a FIFO, or a link to a FIFO elsewhere.
QString sSwapName;
// Equals sSwapName when the FIFO itself takes the place of the file; any other path makes
// swapForFifo() put a link there. The hook receives just the opened path, so the test hands over
// the rest through these two variables.
QString sSwapFifo;

// Leaves every path but sSwapName alone, so other files opened while the hook is set are not
// touched.
void swapForFifo(const QString &path)
{
    if (path != sSwapName)
        return;
    // The name must be free first: mkfifo() fails on an existing name, and QFile::link() does not
    // overwrite one.
    QFile::remove(path);
    if (sSwapFifo == path)
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
    else
        QFile::link(sSwapFifo, path);
}

} // namespace

// Qt Test calls init() and cleanup() around each data row too, so every row gets a new folder,
// database and handler.
class tst_CliProjectHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openProject_data();
    void openProject();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void importSuffixes_data();
    void importSuffixes();
    void importNotes();
    void modifierFile_data();
    void modifierFile();
    void inputSwappedForFifo_data();
    void inputSwappedForFifo();
    void saveSqlProject();
    void saveTextProject();
    void failedSaveReported();

private:
    // Owns the folder on disk; resetting it deletes the folder with all files the test left in it.
    std::unique_ptr<QTemporaryDir> mDir;
    // Owned here, while the handler gets the raw pointer. It is declared before mHandler, so the
    // handler is also destroyed first when the members go.
    std::unique_ptr<ObjectDataBase> mDb;
    std::unique_ptr<CliProjectHandler> mHandler;
    // The working directory from before the test, which cleanup() returns to.
    QString mOldCurrent;
};

void tst_CliProjectHandler::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    QVERIFY(QDir().mkpath(mDir->filePath(QStringLiteral("demo"))));
    QVERIFY(writeProject(mDir->filePath(QStringLiteral("demo/plant.qvxp"))));
    // The second dot in the name is there to check where the project name is cut off.
    QVERIFY(writeProject(mDir->filePath(QStringLiteral("crane.main.qvxp"))));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("text"));
        QVERIFY(db.saveDataBase(mDir->filePath(QStringLiteral("plant.qvxt"))));
    }
    // The same bytes under a name that has no dot, so a check for a ".qvxt" suffix alone would
    // miss it.
    QVERIFY(QFile::copy(mDir->filePath(QStringLiteral("plant.qvxt")), mDir->filePath(QStringLiteral("plantqvxt"))));
    // QFile::copy() does not overwrite, so this step needs a file system that tells upper from
    // lower case; elsewhere the name would already be taken by plant.qvxt.
    QVERIFY(QFile::copy(mDir->filePath(QStringLiteral("plant.qvxt")), mDir->filePath(QStringLiteral("PLANT.QVXT"))));
    QVERIFY(writeFile(mDir->filePath(QStringLiteral("broken.qvxp")), "this is no SQLite database"));

    mOldCurrent = QDir::currentPath();
    // The relative paths in the tests are resolved against this directory.
    QVERIFY(QDir::setCurrent(mDir->path()));

    mDb = std::make_unique<ObjectDataBase>();
    mDb->createNewDataBase();
    mHandler = std::make_unique<CliProjectHandler>(mDb.get(), nullptr);
}

void tst_CliProjectHandler::cleanup()
{
    // The handler holds a raw pointer to the database, so it goes first.
    mHandler.reset();
    mDb.reset();
    // Leave the temporary folder before it is deleted; otherwise the process would stand in a
    // directory that no longer exists.
    QDir::setCurrent(mOldCurrent);
    mDir.reset();
}

void tst_CliProjectHandler::openProject_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder"); // relative to the temporary folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("marker");

    QTest::newRow("relative path") << "demo/plant.qvxp" << "demo" << "plant" << "first";
    QTest::newRow("dotted relative path") << "./demo/../demo/plant.qvxp" << "demo" << "plant" << "first";
    // The cut is at the last dot: "crane.main.qvxp" gives "crane.main", not "crane". The empty
    // folder column stands for the temporary folder itself.
    QTest::newRow("name before the last dot") << "crane.main.qvxp" << "" << "crane.main" << "first";
    QTest::newRow("text form") << "plant.qvxt" << "" << "plant" << "text";
    // Without a dot nothing is cut off, so the whole file name is the project name.
    QTest::newRow("text form without a dot") << "plantqvxt" << "" << "plantqvxt" << "text";
}

void tst_CliProjectHandler::openProject()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, marker);

    QVERIFY2(mHandler->openProject(path), qPrintable(mHandler->lastError()));
    const QString expectedFolder = QDir::cleanPath(mDir->filePath(folder));
    QCOMPARE(mHandler->outputDirectory(), expectedFolder);
    QCOMPARE(mHandler->projectName(), name);
    // The path is expected absolute and cleaned: "./demo/../demo/plant.qvxp" becomes the temporary
    // folder followed by "/demo/plant.qvxp".
    QCOMPARE(mHandler->projectFilePath(), QDir::cleanPath(QDir(mDir->path()).absoluteFilePath(path)));
    QVERIFY(QFileInfo(mHandler->projectFilePath()).isAbsolute());

    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("marker")), marker);
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("new_init_structure")), QStringLiteral("1"));
    if (marker == QLatin1String("first")) {
        // The corrections ran on the opened project.
        QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("nmtmaster")), QStringLiteral("1,0"));
        // QString treats null and empty text as equal, so a removed entry and an emptied one both
        // pass.
        QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("co_ml_ms")), QString());
    }
}

void tst_CliProjectHandler::failedOpenChangesNothing_data()
{
    QTest::addColumn<QString>("path");
    // Whether the open reaches the database (which then stays as its own
    // failed open left it).
    QTest::addColumn<bool>("opened");
    QTest::newRow("missing") << "demo/missing.qvxp" << false;
    QTest::newRow("empty path") << "" << false;
    QTest::newRow("no SQLite file") << "broken.qvxp" << true;
    // The bytes are those of plant.qvxt, which opens; the case of the suffix alone makes the
    // difference.
    QTest::newRow("upper-case suffix is no text form") << "PLANT.QVXT" << true;
}

void tst_CliProjectHandler::failedOpenChangesNothing()
{
    QFETCH(QString, path);
    QFETCH(bool, opened);

    // A successful open comes first so that there is a project name and folder which the failed
    // one could wrongly replace.
    QVERIFY(mHandler->openProject(QStringLiteral("crane.main.qvxp")));
    // After a successful open this setting is "1" (see openProject()), so the "0" is a trace: it
    // survives if the failed call stops before it reaches the database.
    mDb->setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("0"));

    QVERIFY(!mHandler->openProject(path));
    QVERIFY(!mHandler->lastError().isEmpty());
    QCOMPARE(mHandler->projectName(), QStringLiteral("crane.main"));
    QCOMPARE(mHandler->outputDirectory(), QDir::cleanPath(mDir->path()));
    // Rows that reach the database are left out here, since their failed open may have changed its
    // content.
    if (!opened)
        QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("new_init_structure")), QStringLiteral("0"));
}

void tst_CliProjectHandler::importSuffixes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");

    // The smallest device description the test needs: one manufacturer object, 0x2000, which
    // importSuffixes() looks up afterwards.
    const QByteArray eds = "[FileInfo]\nFileName=objects.eds\n\n[DeviceInfo]\nVendorName=Test\n"
                           "NrOfRXPDO=0\nNrOfTXPDO=0\n\n[MandatoryObjects]\nSupportedObjects=0\n\n"
                           "[OptionalObjects]\nSupportedObjects=0\n\n[ManufacturerObjects]\n"
                           "SupportedObjects=1\n1=0x2000\n\n[2000]\nParameterName=Counter\n"
                           "ObjectType=0x7\nDataType=0x0007\nAccessType=rw\nDefaultValue=5\n"
                           "PDOMapping=0\n";
    const QByteArray csv = "index;subindex;name;datatype;accesstype;defaultvalue\n"
                           "0x2000;0;Counter;UNSIGNED32;rw;5\n";
    const bool importers = true;
    QTest::newRow("eds in upper case") << "objects.EDS" << eds << importers;
    QTest::newRow("dcf in mixed case") << "objects.Dcf" << eds << importers;
    QTest::newRow("csv") << "objects.csv" << csv << importers;
    // The importer's own error makes the import fail.
    QTest::newRow("object list without header") << "broken.csv" << QByteArray("a;b\n1;2\n") << false;
    // The header is complete but the single row has 3 fields. importNotes() has the same kind of
    // row beside a good one and succeeds, so it is the lack of any usable row that fails here.
    QTest::newRow("object list without a row to take")
        << "short.csv" << QByteArray("index;sub;edsname;value;datatype\n0x2000;0;A\n") << false;
    // The section bracket is never closed.
    QTest::newRow("unreadable device description") << "broken.eds" << QByteArray("[2000\nParameterName\n") << false;
    // This row and the next two carry content that is accepted under another suffix, so the
    // refusal must come from the name.
    QTest::newRow("icsv refused") << "objects.icsv" << csv << false;
    QTest::newRow("xdd refused") << "objects.xdd" << eds << false;
    QTest::newRow("no suffix refused") << "objects" << eds << false;
    // An empty name makes the test use missing.eds without writing it; the suffix is a valid one,
    // so the absent file is the cause.
    QTest::newRow("missing file") << "" << QByteArray() << false;
}

void tst_CliProjectHandler::importSuffixes()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);

    QVERIFY(mHandler->openProject(QStringLiteral("crane.main.qvxp")));
    const QString path = file.isEmpty() ? mDir->filePath(QStringLiteral("missing.eds")) : mDir->filePath(file);
    if (!file.isEmpty())
        QVERIFY(writeFile(path, content));

    const bool imported = mHandler->setImportFile(path);
    QVERIFY2(imported == accepted, qPrintable(mHandler->lastError()));
    if (!imported)
        QVERIFY(!mHandler->lastError().isEmpty());
    // The import has ended when the call returns.
    QCOMPARE(mDb->existIndex(0, 0x2000), accepted);
}

// A successful import tells what it left out or filled in.
void tst_CliProjectHandler::importNotes()
{
    QVERIFY(mHandler->openProject(QStringLiteral("crane.main.qvxp")));
    const QString path = mDir->filePath(QStringLiteral("partial.csv"));
    QVERIFY(writeFile(path, "index;sub;edsname;value;datatype\n0x2000;0;Kept;5;UNSIGNED8\n0x2001;0;Cut\n"));
    QVERIFY2(mHandler->setImportFile(path), qPrintable(mHandler->lastError()));
    QCOMPARE(mHandler->importNotes(),
             QStringList{"Line 3: the row has 3 fields, an object row at least 5; it was not taken."});
    QVERIFY(mDb->existIndex(0, 0x2000));
    QVERIFY(!mDb->existIndex(0, 0x2001));

    const QString eds = mDir->filePath(QStringLiteral("identity.eds"));
    // Sub-index 1 has no DefaultValue on purpose, so its value has to come from VendorNumber;
    // sub-index 0 has one and gives no note.
    QVERIFY(writeFile(eds, "[DeviceInfo]\nVendorNumber=0x42\n\n[1018]\nParameterName=Identity\nObjectType=0x9\n"
                           "SubNumber=2\n\n[1018sub0]\nParameterName=Count\nObjectType=0x7\nDataType=0x0005\n"
                           "AccessType=ro\nDefaultValue=1\n\n[1018sub1]\nParameterName=Vendor-ID\nObjectType=0x7\n"
                           "DataType=0x0007\nAccessType=ro\n"));
    QVERIFY2(mHandler->setImportFile(eds), qPrintable(mHandler->lastError()));
    // The whole list is compared, so the note of the CSV import above must be gone: each import
    // starts its notes anew.
    QCOMPARE(mHandler->importNotes(),
             QStringList{"Object 0x1018 sub-index 1 has no default value; it takes VendorNumber=0x42 of [DeviceInfo]."});
    // The number is stored as written in the file, not converted to decimal.
    QCOMPARE(mDb->getSubIndexValue(0, 0x1018, 1), QStringLiteral("0x42"));
}

void tst_CliProjectHandler::modifierFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("value");

    QTest::newRow("one setting") << QByteArray("# settings\nGeneralSettings:marker:changed\n") << true
                                 << "changed";
    // "J1939Set" is 8 characters, the colon and the "x" make 10. A file of this size is refused
    // and the marker stays as it was.
    QTest::newRow("exactly 10 bytes") << QByteArray("J1939Set:x") << false << "first";
    // A readable file that holds no setting counts as a failure, not as a success with nothing to
    // do.
    QTest::newRow("comments only") << QByteArray("# one comment\n# and another one\n") << false << "first";
    QTest::newRow("missing file") << QByteArray() << false << "first";
}

void tst_CliProjectHandler::modifierFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, applied);
    QFETCH(QString, value);

    QVERIFY(mHandler->openProject(QStringLiteral("crane.main.qvxp")));
    const QString path = mDir->filePath(QStringLiteral("settings.mod"));
    if (!content.isEmpty())
        QVERIFY(writeFile(path, content));
    QCOMPARE(mHandler->applyDbModifier(path), applied);
    // Ties the two together: an error text exists exactly when the call returns false.
    QCOMPARE(mHandler->lastError().isEmpty(), applied);
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("marker")), value);
}

void tst_CliProjectHandler::inputSwappedForFifo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("throughLink");

    const QByteArray csv = "index;subindex;name;datatype;accesstype;defaultvalue\n"
                           "0x2000;0;Counter;UNSIGNED32;rw;5\n";
    const QByteArray eds = "[2000]\nParameterName=Counter\nObjectType=0x7\nDataType=0x0007\n"
                           "AccessType=rw\nDefaultValue=5\n";
    const QByteArray modifier = "GeneralSettings:marker:swapped\n";
    // Three kinds of input times two kinds of swap give six rows. Each content would be accepted
    // from a regular file, so anything read in spite of the swap would show in the database.
    for (bool link : {false, true}) {
        const char *kind = link ? "a link to a FIFO" : "a FIFO";
        QTest::addRow("object list, %s", kind) << "objects.csv" << csv << link;
        QTest::addRow("EDS file, %s", kind) << "objects.eds" << eds << link;
        QTest::addRow("modifier file, %s", kind) << "settings.mod" << modifier << link;
    }
}

// An import or modifier file that passed the tests of its name but is a
// FIFO (or a link to one) when it is opened is refused at once, with its
// name, and nothing of it is taken.
void tst_CliProjectHandler::inputSwappedForFifo()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, throughLink);

    QVERIFY(mHandler->openProject(QStringLiteral("crane.main.qvxp")));
    // The linked FIFO lives in a second folder, so the link leads out of the project's folder.
    QTemporaryDir outside;
    const QString path = mDir->filePath(file);
    QVERIFY(writeFile(path, content));
    sSwapName = path;
    sSwapFifo = throughLink ? outside.filePath(QStringLiteral("fifo")) : path;
    if (throughLink)
        QCOMPARE(::mkfifo(QFile::encodeName(sSwapFifo).constData(), 0600), 0);
    // Set after the project is open and the input file is written, so that the swap happens in the
    // handler's own open of the input.
    RegularFile::setOpenHook(swapForFifo);

    const bool modifier = file.endsWith(QLatin1String(".mod"));
    CliProjectHandler *handler = mHandler.get();
    // Opening a FIFO for reading can block until a writer comes. In a second thread such a wait
    // shows up as a timeout instead of hanging the test.
    std::future<bool> run = std::async(std::launch::async, [handler, modifier, path] {
        return modifier ? handler->applyDbModifier(path) : handler->setImportFile(path);
    });
    const bool ended = run.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended) {
        // A reader waits on the FIFO for a writer: one that comes and goes
        // lets it end.
        const int writer = ::open(QFile::encodeName(sSwapFifo).constData(), O_WRONLY | O_NONBLOCK);
        // Without a reader the non-blocking open fails at once and gives -1, so there is nothing
        // to close. With one, closing the only writer gives the reader an end of file.
        if (writer >= 0)
            ::close(writer);
    }
    // Waits for the thread to end, which must happen before the hook is removed and before the
    // handler is used again here.
    const bool result = run.get();
    // Removed before the next QVERIFY, because a failing check returns from the function and would
    // leave the hook set for later tests.
    RegularFile::setOpenHook(nullptr);
    QVERIFY2(ended, "the run waited on the FIFO");

    QVERIFY(!result);
    const QString error = mHandler->lastError();
    // The message must name the path that was passed in, also when that is a link to a FIFO
    // elsewhere.
    QVERIFY2(error.contains(path) && error.contains(QLatin1String("is a FIFO, not a regular file")),
             qPrintable(error));
    QVERIFY(!mDb->existIndex(0, 0x2000));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("marker")), QStringLiteral("first"));
}

void tst_CliProjectHandler::saveSqlProject()
{
    const QString project = mDir->filePath(QStringLiteral("demo/plant.qvxp"));
    QVERIFY(mHandler->openProject(QStringLiteral("demo/plant.qvxp")));
    mDb->setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("saved"));
    QVERIFY2(mHandler->saveProject(), qPrintable(mHandler->lastError()));
    QCOMPARE(setting(project, QStringLiteral("marker")), QStringLiteral("saved"));
    // The backup beside the project holds the state from before the save: marker "saved" in the
    // project, "first" in the .bak file.
    QCOMPARE(setting(project + QStringLiteral(".bak"), QStringLiteral("marker")), QStringLiteral("first"));
}

void tst_CliProjectHandler::saveTextProject()
{
    const QString project = mDir->filePath(QStringLiteral("plant.qvxt"));
    QVERIFY(mHandler->openProject(project));
    mDb->setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("saved as text"));
    QVERIFY2(mHandler->saveProject(), qPrintable(mHandler->lastError()));

    ObjectDataBase reread;
    // A second database reads the file, so the check does not depend on what mDb still has in
    // memory.
    QVERIFY(reread.openDataBase(project, true));
    QCOMPARE(reread.getGeneralSettingsValue(QStringLiteral("marker")), QStringLiteral("saved as text"));
}

void tst_CliProjectHandler::failedSaveReported()
{
    // The project file's place is taken by a folder: the save cannot
    // replace it and says so.
    const QString project = mDir->filePath(QStringLiteral("demo/plant.qvxp"));
    QVERIFY(mHandler->openProject(project));
    // The project stays loaded in mDb, so the later failure comes from writing, not from a missing
    // project.
    QVERIFY(QFile::remove(project));
    QVERIFY(QDir().mkdir(project));
    QVERIFY(!mHandler->saveProject());
    QVERIFY(!mHandler->lastError().isEmpty());

    // With a null database both calls must return false instead of using the pointer.
    CliProjectHandler withoutDatabase(nullptr, nullptr);
    QVERIFY(!withoutDatabase.saveProject());
    QVERIFY(!withoutDatabase.openProject(project));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the class.
QTEST_MAIN(tst_CliProjectHandler)
#include "tst_cliprojecthandler.moc"
