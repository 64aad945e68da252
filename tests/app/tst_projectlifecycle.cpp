// The project's life through the File menu: Save As, Save, the marker of
// unsaved changes, the question before a project is replaced, recent
// entries, drops, quitting, version hints and which file names open.

#include "appfixture.h"
#include "projectfilewriter.h"
#include "recordingprompt.h"

#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sys/file.h>

using Edit = std::function<void(ObjectDataBase *)>;
Q_DECLARE_METATYPE(Edit)

namespace {

const QString SaveCaption = QStringLiteral("Save Project");

// With differences that the comparison lists, their number and "Show
// Details"; otherwise one change.
Prompt::Message unsavedQuestion(int listed = 0)
{
    return ScriptedPrompt::box(QMessageBox::Question,
                               QStringLiteral("The current project contains %1 unsaved modifications.")
                                   .arg(listed ? listed : 1),
                               QStringLiteral("Do you want to save your changes?"),
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                               QMessageBox::Save,
                               listed ? QStringList{QStringLiteral("Show Details")} : QStringList());
}

Prompt::Message failure(const QString &text, const QString &informative = QString())
{
    return ScriptedPrompt::box(QMessageBox::Critical, text, informative, QMessageBox::Ok, QMessageBox::Ok);
}

// The box of a save refused for another program's sake: the reason, then
// the way on.
Prompt::Message refusedForOther(const QString &reason)
{
    return failure(QStringLiteral("Cannot save project file."),
                   reason + QStringLiteral("\nUse Save As to keep your changes in another file, or open the "
                                           "project file again to go on from the other program's version."));
}

// Lets a reader that waits on a FIFO go on after 10 s (a writer comes and
// goes), so that a program that waits fails its test instead of stopping
// it; released() tells that it had to.
class FifoGuard
{
public:
    explicit FifoGuard(const QString &fifo)
        : mName(QFile::encodeName(fifo))
        , mThread([this] {
            std::unique_lock<std::mutex> lock(mMutex);
            if (mEnded.wait_for(lock, std::chrono::seconds(10), [this] { return mStop; }))
                return;
            mReleased = true;
            const int writer = ::open(mName.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        })
    {
    }
    ~FifoGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mEnded.notify_all();
        mThread.join();
    }
    bool released() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReleased;
    }

private:
    const QByteArray mName;
    mutable std::mutex mMutex;
    std::condition_variable mEnded;
    bool mStop = false;
    bool mReleased = false;
    std::thread mThread;
};

// A change of line 0 that the comparison with the saved file sees.
void changeLine0(ObjectDataBase *db, const QString &name)
{
    ObjectDataBase::NODE_DATA_T node;
    node.name = name;
    db->addNode(0, node);
}

const quint8 kTransmit = 0x55;
const quint8 kReceive = 0x77;

// A J1939 line 0 with a parameter group, an SPN and an object, and a raw
// CAN line 2 with one identifier: the tables the pages edit.
void fillLines(ObjectDataBase *db)
{
    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("line2type"), QStringLiteral("4")));
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("Engine");
    pgn.direction = kTransmit;
    pgn.cycletime_ms = 100;
    pgn.mappingcount = 1;
    QVERIFY(db->addPGN(0, 0xFEF1, pgn));
    ObjectDataBase::SPN spn;
    spn.name = QStringLiteral("Speed");
    spn.bitsize = 16;
    spn.pos = 1;
    QVERIFY(db->addSPN(0, 0xFEF1, kTransmit, 84, spn));
    ObjectDataBase::CANID id;
    id.name = QStringLiteral("Status");
    id.direction = kReceive;
    id.cycletime_ms = 50;
    QVERIFY(db->addCANID(2, 0x181, id));
    QVERIFY(db->addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.defaultvalue = QStringLiteral("1");
    QVERIFY(db->addSubIndex(0, 0x2000, 0, sub));
}

// Root writes whatever the permission bits say. A test run by root gives up
// that power (CAP_DAC_OVERRIDE, also from the permitted set, which the
// access checks look at) for the rest of its run, so that a read-only file
// or folder is read-only for it too; folders the test makes stay its own.
// Whether the bits now hold, tried on a read-only file in folder.
bool permissionBitsHold(const QString &folder)
{
    if (::geteuid() == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) == 0) {
            data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            data[0].permitted &= ~(1u << CAP_DAC_OVERRIDE);
            data[0].inheritable &= ~(1u << CAP_DAC_OVERRIDE);
            ::syscall(SYS_capset, &header, data);
        }
    }
    const QString probe = folder + QStringLiteral("/probe");
    {
        QFile file(probe);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    QFile::setPermissions(probe, QFileDevice::ReadOwner);
    const bool held = ::access(QFile::encodeName(probe).constData(), W_OK) != 0;
    QFile::setPermissions(probe, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(probe);
    return held;
}

// The saves that put their file in place, counted by the writer's last step.
std::atomic<int> sCommitted{0};
void countCommits(ProjectFileWriter::Step step, const QString &)
{
    if (step == ProjectFileWriter::Committed)
        ++sCommitted;
}

// While it lives, every write of this process past 4 KiB of a file fails
// (EFBIG) instead of raising SIGXFSZ, as on a full disk.
class SmallFileSizeLimit
{
public:
    SmallFileSizeLimit()
    {
        if (::getrlimit(RLIMIT_FSIZE, &mBefore) != 0)
            return;
        mRead = true;
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = mBefore;
        small.rlim_cur = 4096;
        mOn = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SmallFileSizeLimit()
    {
        if (!mRead)
            return;
        ::setrlimit(RLIMIT_FSIZE, &mBefore);
        std::signal(SIGXFSZ, mOldHandler);
    }
    SmallFileSizeLimit(const SmallFileSizeLimit &) = delete;
    SmallFileSizeLimit &operator=(const SmallFileSizeLimit &) = delete;
    bool on() const { return mOn; }

private:
    rlimit mBefore{};
    void (*mOldHandler)(int) = SIG_DFL;
    bool mRead = false; // mBefore holds the limit to go back to
    bool mOn = false;
};

QStringList recentEntries(const Desktop &desktop)
{
    QStringList texts;
    for (QAction *entry : desktop.action("actionEum")->menu()->actions())
        texts << entry->text();
    return texts;
}

} // namespace

class TestProjectLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void saveAsSaveAndMarker();
    void saveOverFileChangedElsewhere();
    void saveWhileAnotherSaveHoldsTheFile_data();
    void saveWhileAnotherSaveHoldsTheFile();
    void requestsDuringTheLockWait_data();
    void requestsDuringTheLockWait();
    void failedSaveNamesTheReason_data();
    void failedSaveNamesTheReason();
    void newAsksAboutChanges_data();
    void newAsksAboutChanges();
    void everyKindOfEditAsks_data();
    void everyKindOfEditAsks();
    void quitAfterProjectSettingOnLine2();
    void newProjectCountsOnceEdited();
    void recentAndDrop();
    void closingTheWindow();
    void quitWithCancelledSaveAs();
    void energyBusChangesNotApplied();
    void versionHints_data();
    void versionHints();
    void fileNames_data();
    void fileNames();
    void projectThatIsNoRegularFile_data();
    void projectThatIsNoRegularFile();
    void saveAsSuffix_data();
    void saveAsSuffix();
    void textFormSaveNamesWhatIsLost_data();
    void textFormSaveNamesWhatIsLost();

private:
    // A started session whose project was saved as <dir>/Demo.qvxp.
    void startSaved(Desktop &desktop, ScriptedPrompt &prompt, const QString &path);
    // The same, with line 0 changed to "mine" since.
    void startSavedAndChanged(Desktop &desktop, ScriptedPrompt &prompt, const QString &path);
    QTemporaryDir mDir;
};

void TestProjectLifecycle::init()
{
    useEdition(QStringLiteral("J1939 Corvane"));
    clearUserSettings();
}

void TestProjectLifecycle::startSaved(Desktop &desktop, ScriptedPrompt &prompt, const QString &path)
{
    desktop.session.start();
    Desktop::settle();
    prompt.file(SaveCaption, path);
    desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
}

void TestProjectLifecycle::startSavedAndChanged(Desktop &desktop, ScriptedPrompt &prompt, const QString &path)
{
    startSaved(desktop, prompt, path);
    changeLine0(desktop.db(), QStringLiteral("mine"));
    Desktop::settle();
}

void TestProjectLifecycle::saveAsSaveAndMarker()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    const QString path = mDir.filePath(QStringLiteral("Demo.qvxp"));
    startSaved(desktop, prompt, path);
    QCOMPARE(prompt.lastFolder, QStringLiteral("~/newproject"));
    QCOMPARE(prompt.lastFilter, QStringLiteral("Qvx Projects (*.qvxp)"));

    QCOMPARE(desktop.window()->windowTitle(), QStringLiteral("Tavrin - J1939 Corvane 3.11.1 - Demo"));
    QCOMPARE(desktop.status()->text(), path);
    QVERIFY(!desktop.modified());
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(recentEntries(desktop), QStringList{path});
    QCOMPARE(userSettings().value("General/lastproject").toString(), path);
    QCOMPARE(userSettings().value("General/projectpath").toString(), mDir.path());

    // Changes of another line leave the marker alone.
    emit desktop.db()->updateNotify(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::SubIndexChanged, 1));
    Desktop::settle();
    QVERIFY(!desktop.modified());
    changeLine0(desktop.db(), QStringLiteral("pump"));
    Desktop::settle();
    QVERIFY(desktop.modified());

    desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!desktop.modified());
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".bak")));
    QVERIFY(!desktop.db()->isDifferent());
}

// Another program saved the project file after this one opened it: Save
// is refused with the reason, the project stays open and marked, and the
// other program's file stays.
void TestProjectLifecycle::saveOverFileChangedElsewhere()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Demo.qvxp"));
    startSavedAndChanged(desktop, prompt, path);
    QVERIFY(desktop.modified());
    {
        ObjectDataBase other;
        QVERIFY(other.openDataBase(path, true));
        changeLine0(&other, QStringLiteral("theirs"));
        QVERIFY(other.saveDataBase(QString()));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray theirs = file.readAll();
    file.close();

    prompt.message(refusedForOther(QStringLiteral("The project file %1 was changed by another program since it "
                                                  "was opened; it was not saved.")
                                       .arg(path)),
                   QMessageBox::Ok, QStringLiteral("save_refused_file_changed"));
    desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(desktop.modified());
    QCOMPARE(desktop.status()->text(), path);
    QCOMPARE(desktop.window()->windowTitle(), QStringLiteral("Tavrin - J1939 Corvane 3.11.1 - Demo"));
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(desktop.db()->getNodeData(0, node));
    QCOMPARE(node.name, QStringLiteral("mine"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), theirs);
}

void TestProjectLifecycle::saveWhileAnotherSaveHoldsTheFile_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("held longer than a save waits") << false;
    QTest::newRow("let go during the wait") << true;
}

// Another program's save holds the project file's lock. Save waits for it
// without stopping the window: its timers run meanwhile, under a wait
// cursor and a word in the status bar. Let go during the wait, the save
// follows; held longer than a save waits, Save is refused with the reason
// and the way on, and the file stays. Once the other program has saved,
// the next Save is refused as changed elsewhere, again naming Save As, and
// Save As keeps the changes in another file.
void TestProjectLifecycle::saveWhileAnotherSaveHoldsTheFile()
{
    QFETCH(bool, released);

    ScriptedPrompt prompt;
    Desktop desktop;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Demo.qvxp"));
    startSavedAndChanged(desktop, prompt, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    QCOMPARE(::flock(file.handle(), LOCK_EX), 0);

    // A timer of the window's thread, due while the save waits.
    int fired = 0;
    bool busyShown = false;
    QTimer during;
    during.setInterval(100);
    connect(&during, &QTimer::timeout, this, [&] {
        ++fired;
        const QCursor *cursor = QApplication::overrideCursor();
        busyShown = busyShown
            || (cursor && cursor->shape() == Qt::WaitCursor
                && desktop.window()->statusBar()->currentMessage().startsWith(
                    QStringLiteral("Waiting for another program to finish saving %1").arg(path)));
        if (released && fired == 3)
            file.close();
    });
    during.start();
    if (!released)
        prompt.message(refusedForOther(
                           QStringLiteral("The project file %1 is being saved by another program; it was not saved.")
                               .arg(path)),
                       QMessageBox::Ok);
    desktop.action("actionSave_Project")->trigger();
    const int firedInSave = fired;
    during.stop();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY2(firedInSave >= 3, qPrintable(QString::number(firedInSave)));
    QVERIFY(busyShown);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(desktop.window()->statusBar()->currentMessage(), QString());
    QCOMPARE(desktop.modified(), !released);
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll() == before, !released);
    file.close();
    if (released) {
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        ObjectDataBase::NODE_DATA_T node;
        QVERIFY(saved.getNodeData(0, node));
        QCOMPARE(node.name, QStringLiteral("mine"));
        return;
    }

    // The other program's save ends.
    {
        ObjectDataBase other;
        QVERIFY(other.openDataBase(path, true));
        changeLine0(&other, QStringLiteral("theirs"));
        QVERIFY(other.saveDataBase(QString()));
    }
    prompt.message(refusedForOther(QStringLiteral("The project file %1 was changed by another program since it "
                                                  "was opened; it was not saved.")
                                       .arg(path)),
                   QMessageBox::Ok);
    desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(desktop.modified());

    const QString kept = folder.filePath(QStringLiteral("Mine.qvxp"));
    prompt.file(SaveCaption, kept);
    desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!desktop.modified());
    ObjectDataBase mine;
    QVERIFY(mine.openDataBase(kept, true));
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(mine.getNodeData(0, node));
    QCOMPARE(node.name, QStringLiteral("mine"));
}

void TestProjectLifecycle::requestsDuringTheLockWait_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("answer"); // to the unsaved-changes question of Quit
    QTest::addColumn<bool>("saveFails"); // the waiting save fails once it may write
    QTest::newRow("Ctrl+S") << "save" << 0 << false;
    QTest::newRow("File > Quit, cancelled") << "quit" << int(QMessageBox::Cancel) << false;
    QTest::newRow("File > Quit after a failed save, cancelled") << "quit" << int(QMessageBox::Cancel) << true;
    // Last: the program's end also ends every event loop started later in
    // this run, the wait's among them.
    QTest::newRow("window close, discarded") << "close" << int(QMessageBox::Discard) << false;
}

// A second save, a close of the window or Quit asked while Save waits for
// another program's save of the file is held, not run in the wait nor
// dropped: it is carried out once the save has ended. The second save
// writes the file again; Quit and the close ask about the change made
// since, and end the program or not by the answer. After a failed save,
// Quit follows its box and asks about the changes the save did not keep.
void TestProjectLifecycle::requestsDuringTheLockWait()
{
    QFETCH(QString, request);
    QFETCH(int, answer);
    QFETCH(bool, saveFails);

    ScriptedPrompt prompt;
    Desktop desktop;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Demo.qvxp"));
    startSavedAndChanged(desktop, prompt, path);
    // The window's shortcuts reach only the active window.
    desktop.window()->show();
    desktop.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(desktop.window()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(file.handle(), LOCK_EX), 0);
    sCommitted = 0;
    ProjectFileWriter::setStepHook(countCommits);
    struct Unhook
    {
        ~Unhook() { ProjectFileWriter::setStepHook(nullptr); }
    } unhook;

    std::optional<SmallFileSizeLimit> smallFiles;
    int fired = 0;
    bool heldAtOnce = false;
    QTimer during;
    during.setInterval(100);
    connect(&during, &QTimer::timeout, this, [&] {
        ++fired;
        if (fired == 2) {
            if (request == QLatin1String("save"))
                QTest::keyClick(desktop.window(), Qt::Key_S, Qt::ControlModifier);
            else if (request == QLatin1String("close"))
                desktop.window()->close();
            else
                desktop.action("actionQuit")->trigger();
            heldAtOnce = sCommitted == 0 && !userSettings().contains("Geometry/size");
        }
        if (fired == 4) {
            if (saveFails)
                smallFiles.emplace();
            file.close();
        }
    });
    if (saveFails)
        prompt.message(failure(QStringLiteral("Cannot save project file."), ScriptedPrompt::AnyText), QMessageBox::Ok);
    during.start();
    desktop.action("actionSave_Project")->trigger();
    during.stop();
    QCOMPARE(smallFiles && smallFiles->on(), saveFails);
    smallFiles.reset();
    QVERIFY(fired >= 4);
    QVERIFY(heldAtOnce);
    QCOMPARE(sCommitted.load(), saveFails ? 0 : 1);
    QCOMPARE(desktop.modified(), saveFails);
    // A change after the save (or the one the failed save did not keep):
    // the held Quit asks about it.
    if (answer) {
        if (!saveFails)
            changeLine0(desktop.db(), QStringLiteral("after"));
        prompt.message(unsavedQuestion(), answer);
    }
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(sCommitted.load(), request == QLatin1String("save") ? 2 : saveFails ? 0 : 1);
    // The program's end keeps the window's geometry.
    QCOMPARE(userSettings().contains("Geometry/size"), answer == QMessageBox::Discard);
}

void TestProjectLifecycle::failedSaveNamesTheReason_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("target"); // of Save As, in the test's folder; empty: Save
    QTest::addColumn<QString>("reason"); // a part of the box's informative text
    QTest::newRow("text form: a row it cannot hold")
        << "row" << "plant.qvxt" << "UDSSettings0, the row of the service id '0x22'";
    // The write fails as on a full disk: past the file size the process may
    // write (a full file system needs a mount).
    QTest::newRow("write past the space") << "space" << "plant.qvxp" << qt_error_string(EFBIG);
    QTest::newRow("text form, write past the space") << "space" << "plant.qvxt" << qt_error_string(EFBIG);
    QTest::newRow("read-only file") << "file" << "plant.qvxp" << "the existing file is not writable";
    QTest::newRow("Save, read-only project file") << "file" << "" << "the existing file is not writable";
    QTest::newRow("read-only folder") << "folder" << "locked/plant.qvxp" << qt_error_string(EACCES);
}

// Every refused save shows, under the sentence of the box, the reason
// the project database holds, the text the console program prints after
// "The project could not be saved:". Another program's save or change
// is named likewise (saveOverFileChangedElsewhere,
// saveWhileAnotherSaveHoldsTheFile).
void TestProjectLifecycle::failedSaveNamesTheReason()
{
    QFETCH(QString, cause);
    QFETCH(QString, target);
    QFETCH(QString, reason);

    useEdition(QStringLiteral("CANopen Corvane"));
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("pump.qvxp"));
    {
        ObjectDataBase pump;
        QVERIFY(pump.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
        QVERIFY(pump.saveDataBase(project));
    }
    if (cause == QLatin1String("row")) {
        // A service id stored as a text, as a hand-made file holds it.
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alter"));
        file.setDatabaseName(project);
        QVERIFY(file.open());
        {
            QSqlQuery q(file);
            QVERIFY(q.prepare(QStringLiteral("UPDATE UDSSettings0 SET sid = ? WHERE sid = 34")));
            q.addBindValue(QStringLiteral("0x22"));
            QVERIFY2(q.exec() && q.numRowsAffected() == 1, qPrintable(q.lastError().text()));
        }
        file.close();
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("alter"));
    }
    const QString path = target.isEmpty() ? project : folder.filePath(target);
    if (cause == QLatin1String("file") || cause == QLatin1String("folder")) {
        if (!permissionBitsHold(folder.path()))
            QSKIP("This process writes files whatever their permission bits say.");
    }
    if (cause == QLatin1String("file")) {
        QFile old(path);
        if (!target.isEmpty()) {
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.close();
        }
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner));
    }
    QFile file(path);
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    const QString locked = folder.filePath(QStringLiteral("locked"));
    if (cause == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(locked));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    RecordingPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), project});
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(desktop.status()->text(), project);

    if (!target.isEmpty())
        prompt.file(SaveCaption, path);
    else
        changeLine0(desktop.db(), QStringLiteral("mine"));
    prompt.message(failure(QStringLiteral("Cannot save project file."), ScriptedPrompt::AnyText), QMessageBox::Ok);
    std::optional<SmallFileSizeLimit> smallFiles;
    if (cause == QLatin1String("space")) {
        smallFiles.emplace();
        QVERIFY(smallFiles->on());
    }
    desktop.action(target.isEmpty() ? "actionSave_Project" : "actionSave_Project_as")->trigger();
    smallFiles.reset();
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);

    QVERIFY2(prompt.lastInformative.contains(reason), qPrintable(prompt.lastInformative));
    QVERIFY2(prompt.lastInformative.contains(path), qPrintable(prompt.lastInformative));
    QCOMPARE(prompt.lastInformative, desktop.db()->getLastErrorString());
    // The refused save leaves the project with its own file, and the file
    // it was to replace as it was.
    QCOMPARE(desktop.status()->text(), project);
    QVERIFY(file.open(QIODevice::ReadOnly) || before.isEmpty());
    QCOMPARE(file.readAll(), before);
}

void TestProjectLifecycle::newAsksAboutChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("savedFirst");
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false << false;
    QTest::newRow("Discard") << int(QMessageBox::Discard) << false << true << false;
    QTest::newRow("Save") << int(QMessageBox::Save) << false << true << true;
    QTest::newRow("Save fails") << int(QMessageBox::Save) << true << false << false;
}

void TestProjectLifecycle::newAsksAboutChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, replaced);
    QFETCH(bool, savedFirst);

    ScriptedPrompt prompt;
    Desktop desktop;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Demo.qvxp"));
    startSaved(desktop, prompt, path);
    changeLine0(desktop.db(), QStringLiteral("changed"));
    Desktop::settle();
    QVERIFY(desktop.modified());
    if (saveFails)
        QVERIFY(folder.remove());

    prompt.message(unsavedQuestion(), answer, QStringLiteral("unsaved_changes_question"));
    if (saveFails)
        prompt.message(failure(QStringLiteral("Cannot save project file."),
                               QStringLiteral("The project could not be saved to %1: No such file or directory")
                                   .arg(path)),
                       QMessageBox::Ok);
    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    saveScreenshot(desktop.window(), QStringLiteral("after_new_") + QTest::currentDataTag());

    QCOMPARE(desktop.status()->text(), replaced ? QStringLiteral("new project") : path);
    QCOMPARE(desktop.modified(), !replaced);
    QCOMPARE(desktop.window()->windowTitle(),
             replaced ? QStringLiteral("Tavrin - J1939 Corvane 3.11.1")
                      : QStringLiteral("Tavrin - J1939 Corvane 3.11.1 - Demo"));
    if (!saveFails) {
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        ObjectDataBase::NODE_DATA_T node;
        QVERIFY(saved.getNodeData(0, node));
        QCOMPARE(node.name, savedFirst ? QStringLiteral("changed") : QString());
    }
}

void TestProjectLifecycle::everyKindOfEditAsks_data()
{
    QTest::addColumn<int>("shownLine");
    QTest::addColumn<Edit>("edit");
    // Differences the comparison dialog lists (0: none of its pages; an
    // SPN counts with its parameter group).
    QTest::addColumn<int>("listed");

    // Settings of the whole project are edited while line 2 is shown.
    QTest::newRow("general setting") << 2 << Edit([](ObjectDataBase *db) {
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("7")));
    }) << 1;
    QTest::newRow("description item of line 2") << 2 << Edit([](ObjectDataBase *db) {
        db->setDescriptionSettingsLine(2);
        QVERIFY(db->setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Other")));
        db->setDescriptionSettingsLine(0);
    }) << 0;
    QTest::newRow("J1939 setting") << 2 << Edit([](ObjectDataBase *db) {
        QVERIFY(db->setJ1939SettingsValue(QStringLiteral("j1939_address"), QStringLiteral("0x81")));
    }) << 1;
    QTest::newRow("UDS cell") << 0 << Edit([](ObjectDataBase *db) {
        QVERIFY(db->setUDSServiceSessions(0, UDS::ECUReset, QStringLiteral("1,2")));
    }) << 0;
    QTest::newRow("PGN cycle time") << 0 << Edit([](ObjectDataBase *db) {
        ObjectDataBase::PGN pgn;
        QVERIFY(db->getPGNData(0, 0xFEF1, kTransmit, pgn));
        pgn.cycletime_ms = 250;
        QVERIFY(db->addPGN(0, 0xFEF1, pgn));
    }) << 1;
    QTest::newRow("SPN bit size") << 0 << Edit([](ObjectDataBase *db) {
        ObjectDataBase::SPN spn;
        QVERIFY(db->getSPNData(0, 0xFEF1, kTransmit, 84, spn));
        spn.bitsize = 8;
        QVERIFY(db->addSPN(0, 0xFEF1, kTransmit, 84, spn));
    }) << 2;
    QTest::newRow("CAN identifier cycle time") << 2 << Edit([](ObjectDataBase *db) {
        ObjectDataBase::CANID id;
        QVERIFY(db->getCANIDData(2, 0x181, kReceive, id));
        id.cycletime_ms = 75;
        QVERIFY(db->addCANID(2, 0x181, id));
    }) << 1;
    QTest::newRow("object default value") << 0 << Edit([](ObjectDataBase *db) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        QVERIFY(db->getSubIndexData(0, 0x2000, 0, sub));
        sub.defaultvalue = QStringLiteral("2");
        QVERIFY(db->addSubIndex(0, 0x2000, 0, sub));
    }) << 2;
}

void TestProjectLifecycle::everyKindOfEditAsks()
{
    QFETCH(int, shownLine);
    QFETCH(Edit, edit);
    QFETCH(int, listed);

    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    fillLines(desktop.db());
    if (QTest::currentTestFailed())
        return;
    desktop.window()->updateLinesComboBox();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Kinds.qvxp"));
    prompt.file(SaveCaption, path);
    desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    desktop.choose(shownLine);
    Desktop::settle();
    QCOMPARE(desktop.shownLine(), shownLine);
    QVERIFY(!desktop.modified());

    edit(desktop.db());
    if (QTest::currentTestFailed())
        return;
    Desktop::settle();
    QVERIFY(desktop.modified());
    prompt.message(unsavedQuestion(listed), QMessageBox::Cancel);
    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.status()->text(), path);

    // Saved: a notice that writes nothing leaves the marker off, and New
    // asks nothing.
    desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QVERIFY(!desktop.modified());
    emit desktop.db()->updateNotify(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::GeneralSettingsChanged));
    Desktop::settle();
    QVERIFY(!desktop.modified());
    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.status()->text(), QStringLiteral("new project"));
}

void TestProjectLifecycle::quitAfterProjectSettingOnLine2()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    QVERIFY(desktop.db()->addNode(2, ObjectDataBase::NODE_DATA_T()));
    desktop.window()->updateLinesComboBox();
    prompt.file(SaveCaption, mDir.filePath(QStringLiteral("Quit2.qvxp")));
    desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    desktop.choose(2);
    Desktop::settle();
    QVERIFY(!desktop.modified());

    QVERIFY(desktop.db()->setEnergyBusSettingsValue(QStringLiteral("eb_role"), QStringLiteral("2")));
    Desktop::settle();
    QVERIFY(desktop.modified());
    prompt.message(unsavedQuestion(), QMessageBox::Cancel);
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!userSettings().contains("Geometry/size"));
}

void TestProjectLifecycle::newProjectCountsOnceEdited()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();

    // Not edited: nothing to ask.
    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!desktop.modified());

    // Edited, never saved: there is no file to compare with; it counts as
    // changed, also when a file was open before New.
    for (bool fileBefore : {false, true}) {
        if (fileBefore) {
            prompt.file(SaveCaption, mDir.filePath(QStringLiteral("Before.qvxp")));
            desktop.action("actionSave_Project_as")->trigger();
            Desktop::settle();
            desktop.action("actionNew_Project")->trigger();
            Desktop::settle();
            QCOMPARE(prompt.pending(), 0);
        }
        QVERIFY(desktop.db()->setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("9")));
        Desktop::settle();
        QVERIFY(desktop.modified());
        prompt.message(unsavedQuestion(), QMessageBox::Discard);
        desktop.action("actionNew_Project")->trigger();
        Desktop::settle();
        QCOMPARE(prompt.pending(), 0);
        QVERIFY(!desktop.modified());
        QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("co_node_id")), QString());
    }
}

void TestProjectLifecycle::recentAndDrop()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    const QString first = mDir.filePath(QStringLiteral("First.qvxp"));
    const QString second = mDir.filePath(QStringLiteral("Second.qvxp"));
    startSaved(desktop, prompt, first);
    prompt.file(SaveCaption, second);
    desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    QCOMPARE(recentEntries(desktop), (QStringList{second, first}));

    desktop.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(desktop.window()));
    QMenu *file = desktop.window()->findChild<QMenu *>("menuFile");
    file->popup(desktop.window()->mapToGlobal(QPoint(0, 0)));
    QAction *recent = desktop.action("actionEum");
    file->setActiveAction(recent);
    recent->menu()->popup(file->mapToGlobal(file->actionGeometry(recent).topRight()));
    QTest::qWait(50);
    saveScreenshot(desktop.window(), QStringLiteral("file_menu_window"));
    saveScreenshot(file, QStringLiteral("file_menu"));
    saveScreenshot(recent->menu(), QStringLiteral("file_menu_recent_projects"));
    recent->menu()->close();
    file->close();

    // Choosing the older entry reopens it and moves it to the top.
    recent->menu()->actions().at(1)->trigger();
    Desktop::settle();
    QCOMPARE(desktop.window()->windowTitle(), QStringLiteral("Tavrin - J1939 Corvane 3.11.1 - First"));
    QCOMPARE(recentEntries(desktop), (QStringList{first, second}));

    // A dropped file URL asks about the changes, then opens.
    changeLine0(desktop.db(), QStringLiteral("changed"));
    Desktop::settle();
    prompt.message(unsavedQuestion(), QMessageBox::Discard);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window's handler: the application passes drops on
    // only while a drag is running.
    QVERIFY(desktop.window()->acceptDrops());
    static_cast<QObject *>(desktop.window())->event(&drop);
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.window()->windowTitle(), QStringLiteral("Tavrin - J1939 Corvane 3.11.1 - Second"));
    QCOMPARE(desktop.status()->text(), second);
}

void TestProjectLifecycle::closingTheWindow()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    startSaved(desktop, prompt, mDir.filePath(QStringLiteral("Close.qvxp")));
    desktop.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(desktop.window()));
    changeLine0(desktop.db(), QStringLiteral("changed"));
    Desktop::settle();

    // The comparison does not list the name of a line: one change.
    const Prompt::Message question = unsavedQuestion();
    prompt.message(question, QMessageBox::Cancel);
    QVERIFY(!desktop.window()->close());
    QVERIFY(desktop.window()->isVisible());
    QVERIFY(!userSettings().contains("Geometry/size"));

    desktop.window()->resize(760, 610);
    prompt.message(question, QMessageBox::Discard);
    desktop.window()->close();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(userSettings().value("Geometry/size").toSize(), QSize(760, 610));
    QCOMPARE(userSettings().value("Geometry/pos").toPoint(), desktop.window()->pos());
    QCOMPARE(userSettings().value("Geometry/maximized").toBool(), false);
}

void TestProjectLifecycle::quitWithCancelledSaveAs()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    changeLine0(desktop.db(), QStringLiteral("changed"));
    Desktop::settle();
    QVERIFY(desktop.modified());

    // Never saved: Save opens Save As; closing that without a file keeps
    // the program and the changes.
    prompt.message(unsavedQuestion(), QMessageBox::Save);
    prompt.file(SaveCaption, QString());
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(desktop.modified());
    QVERIFY(!userSettings().contains("Geometry/size"));
}

void TestProjectLifecycle::energyBusChangesNotApplied()
{
    useEdition(QStringLiteral("EnergyBus Brelvant"));
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    desktop.db()->setEnergyBusSettingsValue(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    Prompt::Message warning = ScriptedPrompt::box(
        QMessageBox::Warning,
        QStringLiteral("The EnergyBus configuration has not yet been applied into the object dictionary."),
        QString(), QMessageBox::Ok);
    warning.title = QStringLiteral("EnergyBus Brelvant");
    // Before and after the file is chosen; the save goes on.
    prompt.message(warning, QMessageBox::Ok);
    prompt.file(SaveCaption, mDir.filePath(QStringLiteral("eb.qvxp")));
    prompt.message(warning, QMessageBox::Ok);
    desktop.action("actionSave_Project")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(QFileInfo::exists(mDir.filePath(QStringLiteral("eb.qvxp"))));
}

void TestProjectLifecycle::versionHints_data()
{
    QTest::addColumn<QString>("savedBy");
    QTest::addColumn<bool>("now");
    QTest::addColumn<QString>("hint");
    const QString upTo36 = QStringLiteral(
        "This project has been created by an older version. Please add the file co_common.c, "
        "co_memcpy.c and co_mapping.c to your project or makefile.");
    const QString upTo38 = QStringLiteral(
        "This project has been created by an older version. Please add the file co_memcpy.c and "
        "co_mapping.c to your project or makefile.");
    QTest::newRow("3.5.2") << "3.5.2" << false << upTo36;
    QTest::newRow("3.8.0") << "3.8.0" << false << upTo38;
    QTest::newRow("3.9.0") << "3.9.0" << false << QString();
    QTest::newRow("2.6.0") << "2.6.0" << false << QString();
    QTest::newRow("empty") << "" << false << QString();
    QTest::newRow("3.5.2 with -now") << "3.5.2" << true << QString();
}

void TestProjectLifecycle::versionHints()
{
    QFETCH(QString, savedBy);
    QFETCH(bool, now);
    QFETCH(QString, hint);

    QFile source(QStringLiteral(ZVX_SOURCE_DIR "/resources/databases/mtj1939.qvxt"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    if (!savedBy.isEmpty())
        text.replace("[MiscSettings]\n", "[MiscSettings]\nSaveToolVersion=" + savedBy.toLatin1() + "\n");
    const QString path = mDir.filePath(QStringLiteral("old.qvxt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write(text);
    old.close();

    ScriptedPrompt prompt;
    Desktop desktop(now ? QStringList{"zvx", path, "-now"} : QStringList{"zvx", path});
    if (!hint.isEmpty())
        prompt.message(ScriptedPrompt::box(QMessageBox::Information, hint, QString(), QMessageBox::Ok),
                       QMessageBox::Ok);
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.status()->text(), path);
    QCOMPARE(desktop.db()->getMiscSettingsValue(QStringLiteral("PreviousToolVersion")),
             hint.isEmpty() ? QString() : savedBy);
}

void TestProjectLifecycle::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::newRow("demo.qvxp") << "demo.qvxp" << true;
    QTest::newRow("demo.QVXP") << "demo.QVXP" << true;
    QTest::newRow("demoqvxp") << "demoqvxp" << true;
    QTest::newRow("old.db") << "old.db" << true;
    QTest::newRow("old.vrnp") << "old.vrnp" << true;
    QTest::newRow("demo.qvxp.bak") << "demo.qvxp.bak" << true;
    QTest::newRow("demo.qvxt") << "demo.qvxt" << true;
    QTest::newRow("notes.txt") << "notes.txt" << false;
    QTest::newRow("missing.qvxp") << "missing.qvxp" << false;
    QTest::newRow("missing.qvxt") << "missing.qvxt" << false;
}

void TestProjectLifecycle::fileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    {
        ObjectDataBase project;
        project.createNewDataBase();
        project.addNode(0, ObjectDataBase::NODE_DATA_T());
        project.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"));
        if (name.endsWith(QLatin1String(".qvxt")))
            QVERIFY(project.saveDataBase(folder.filePath(QStringLiteral("x.qvxt"))));
        else
            QVERIFY(project.saveDataBase(folder.filePath(QStringLiteral("x.sqlite"))));
    }
    if (name == "notes.txt") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just text\n");
    } else if (!name.startsWith(QLatin1String("missing"))) {
        QVERIFY(QFile::copy(folder.filePath(name.endsWith(".qvxt") ? "x.qvxt" : "x.sqlite"), path));
    }

    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    prompt.file(QStringLiteral("Open Project"), path);
    if (!opens)
        prompt.message(failure(QStringLiteral("Cannot open project file %1.").arg(path), ScriptedPrompt::AnyText),
                       QMessageBox::Ok);
    desktop.action("actionOpen_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(prompt.lastFilter, QStringLiteral("Qvx Projects (*.qvxp);;old project files (*.db)"));
    QCOMPARE(desktop.status()->text(), opens ? path : QStringLiteral("new project"));
    QCOMPARE(recentEntries(desktop).contains(path), opens);
}

void TestProjectLifecycle::projectThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("road");
    QTest::newRow("FIFO, start-up") << "f.qvxp" << false << "start";
    QTest::newRow("link to a FIFO, File > Open") << "f.qvxp" << true << "open";
    QTest::newRow("text form a FIFO, drop") << "f.qvxt" << false << "drop";
    QTest::newRow("text form a link to a FIFO, recent entry") << "f.qvxt" << true << "recent";
}

// A project name that stands for a FIFO (or a link to one) is refused at
// once on every road that opens a project, with the reason the reading
// layer gives, naming the file; nothing waits for a writer, and the
// window goes on with a new project.
void TestProjectLifecycle::projectThatIsNoRegularFile()
{
    QFETCH(QString, name);
    QFETCH(bool, throughLink);
    QFETCH(QString, road);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const QString fifo = throughLink ? folder.filePath(QStringLiteral("pipe")) : path;
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (throughLink)
        QVERIFY(QFile::link(fifo, path));
    if (road == QLatin1String("recent")) {
        userSettings().setValue(QStringLiteral("RecentProjects/project0path"), path);
        userSettings().setValue(QStringLiteral("RecentProjects/project0time"), 1);
    }
    const FifoGuard guard(fifo);

    RecordingPrompt prompt;
    const Prompt::Message refusal =
        failure(QStringLiteral("Cannot open project file %1.").arg(path), ScriptedPrompt::AnyText);
    std::unique_ptr<Desktop> desktop(road == QLatin1String("start") ? new Desktop({"zvx", path}) : new Desktop);
    if (road == QLatin1String("start"))
        prompt.message(refusal, QMessageBox::Ok);
    desktop->session.start();
    Desktop::settle();
    if (road == QLatin1String("open")) {
        prompt.file(QStringLiteral("Open Project"), path);
        prompt.message(refusal, QMessageBox::Ok);
        desktop->action("actionOpen_Project")->trigger();
    } else if (road == QLatin1String("drop")) {
        prompt.message(refusal, QMessageBox::Ok);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(desktop->window())->event(&drop);
    } else if (road == QLatin1String("recent")) {
        prompt.message(refusal, QMessageBox::Ok);
        QMenu *recent = desktop->action("actionEum")->menu();
        QVERIFY(recent && !recent->actions().isEmpty());
        QCOMPARE(recent->actions().constFirst()->data().toString(), path);
        recent->actions().constFirst()->trigger();
    }
    Desktop::settle();
    QVERIFY2(!guard.released(), "the open waited on the FIFO");
    QCOMPARE(prompt.pending(), 0);
    QVERIFY2(prompt.lastInformative.contains(path + QStringLiteral(" is a FIFO, not a regular file.")),
             qPrintable(prompt.lastInformative));
    QCOMPARE(desktop->status()->text(), QStringLiteral("new project"));
}

void TestProjectLifecycle::saveAsSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start"); // of the file written
    QTest::newRow("pump") << "pump" << "pump.qvxp" << QByteArray("SQLite format 3");
    QTest::newRow("pump.qvxt") << "pump.qvxt" << "pump.qvxt" << QByteArray("[");
    QTest::newRow("pump.db") << "pump.db" << "pump.db" << QByteArray("SQLite format 3");
}

// A name without suffix becomes a project file; any suffix stays as
// typed. Either way Recent lists the file written and reopens it.
void TestProjectLifecycle::saveAsSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);

    QTemporaryDir folder;
    const QString path = folder.filePath(written);
    ScriptedPrompt prompt;
    Desktop desktop;
    startSaved(desktop, prompt, folder.filePath(typed));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(start.size()) == start);
    QCOMPARE(desktop.status()->text(), path);
    QCOMPARE(recentEntries(desktop), QStringList{path});

    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    desktop.action("actionEum")->menu()->actions().constFirst()->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.status()->text(), path);
    QCOMPARE(desktop.window()->windowTitle(), QStringLiteral("Tavrin - J1939 Corvane 3.11.1 - pump"));
}

void TestProjectLifecycle::textFormSaveNamesWhatIsLost_data()
{
    QTest::addColumn<bool>("saveAs");  // Save As of a new project, else Save of one opened from its text form
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("lost"); // empty: nothing is lost, no question
    QTest::addColumn<int>("answer");

    const Edit addPGN = [](ObjectDataBase *db) {
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("Engine");
        pgn.direction = kTransmit;
        QVERIFY(db->addPGN(0, 0xFEF1, pgn));
    };
    const Edit setUDSSessions = [](ObjectDataBase *db) {
        QVERIFY(db->setUDSServiceSessions(0, UDS::ReadDataByIdentifier, QStringLiteral("0x1,0x3")));
    };
    const QString pgns = QStringLiteral("The text form does not keep: parameter groups.");
    QTest::newRow("Save As, cancelled") << true << addPGN << pgns << int(QMessageBox::Cancel);
    QTest::newRow("Save As, agreed") << true << addPGN << pgns << int(QMessageBox::Save);
    QTest::newRow("Save, cancelled") << false << addPGN << pgns << int(QMessageBox::Cancel);
    QTest::newRow("Save, agreed") << false << addPGN << pgns << int(QMessageBox::Save);
    QTest::newRow("Save As, UDS services kept") << true << setUDSSessions << QString() << 0;
    QTest::newRow("Save, UDS services kept") << false << setUDSSessions << QString() << 0;
}

// A save into a text-form name names what the text form leaves out and
// goes on only when the user agrees; the project then stays marked, as its
// file does not hold it. A project the text form keeps whole is saved
// without a question.
void TestProjectLifecycle::textFormSaveNamesWhatIsLost()
{
    QFETCH(bool, saveAs);
    QFETCH(Edit, edit);
    QFETCH(QString, lost);
    QFETCH(int, answer);

    useEdition(QStringLiteral("CANopen Corvane"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plant.qvxt"));
    QByteArray before;
    if (!saveAs) {
        ObjectDataBase pump;
        QVERIFY(pump.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
        QVERIFY(pump.saveDataBase(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }
    ScriptedPrompt prompt;
    Desktop desktop(saveAs ? QStringList{"zvx"} : QStringList{"zvx", path});
    desktop.session.start();
    Desktop::settle();
    const QString shownBefore = desktop.status()->text();
    edit(desktop.db());
    Desktop::settle();
    QVERIFY(desktop.modified());

    if (saveAs)
        prompt.file(SaveCaption, path);
    if (!lost.isEmpty())
        prompt.message(ScriptedPrompt::box(QMessageBox::Warning, lost,
                                           QStringLiteral("Do you want to save the project in the text form anyway?"),
                                           QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save),
                       answer);
    desktop.action(saveAs ? "actionSave_Project_as" : "actionSave_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);

    QFile file(path);
    if (answer == QMessageBox::Cancel) {
        // Nothing written, the project and the marker as they were.
        if (saveAs) {
            QVERIFY(!file.exists());
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));
        QCOMPARE(desktop.status()->text(), shownBefore);
        QVERIFY(desktop.modified());
        return;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("["));
    QCOMPARE(desktop.status()->text(), path);
    QCOMPARE(desktop.modified(), !lost.isEmpty());
    // A project the text form keeps whole comes back as it was saved.
    if (lost.isEmpty()) {
        ObjectDataBase back;
        QVERIFY(back.openDataBase(path, true));
        QCOMPARE(back.getUDSServiceSessions(0, UDS::ReadDataByIdentifier), QStringLiteral("0x1,0x3"));
    }
}

QTEST_MAIN(TestProjectLifecycle)
#include "tst_projectlifecycle.moc"
