// The unsaved-changes marker and question around the main window's own
// work on the project: the start-up jobs of the command line are changes
// unless -s saves them, an open that is refused leaves the open project as
// it was, a failed save changes nothing, and a statement of the SQL console
// that is not a plain query marks the project.

#include "appfixture.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString OpenCaption = QStringLiteral("Open Project");
const QString SaveCaption = QStringLiteral("Save Project");

Prompt::Message unsavedQuestion(int listed)
{
    return ScriptedPrompt::box(QMessageBox::Question,
                               QStringLiteral("The current project contains %1 unsaved modifications.").arg(listed),
                               QStringLiteral("Do you want to save your changes?"),
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
                               {QStringLiteral("Show Details")});
}

Prompt::Message failure(const QString &text, const QString &informative = QString())
{
    return ScriptedPrompt::box(QMessageBox::Critical, text, informative, QMessageBox::Ok, QMessageBox::Ok);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray dump(const QString &path)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
    if (!sqlite.waitForFinished(30000))
        return QByteArray();
    return sqlite.readAllStandardOutput();
}

// The pump example as an SQLite project, saved by a program of the given
// version, with a second line when asked.
bool writeProject(const QString &path, const QString &savedBy = QStringLiteral("3.11.1"), bool twoLines = false)
{
    QCoreApplication::setApplicationVersion(savedBy);
    bool ok = false;
    {
        ObjectDataBase project;
        ok = project.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true);
        if (ok && twoLines) {
            ok = project.addNode(1, ObjectDataBase::NODE_DATA_T())
                && project.setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("1"));
        }
        ok = ok && project.saveDataBase(path);
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    return ok;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Runs statements on a project file through a second database of its own
// and saves it.
bool rewrite(const QString &path, const QStringList &statements)
{
    ObjectDataBase edit;
    if (!edit.openDataBase(path, true))
        return false;
    for (const QString &statement : statements) {
        if (!edit.executeSql(statement))
            return false;
    }
    return edit.saveDataBase(QString());
}

} // namespace

class TestUnsavedChangesJobs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void startUpJobIsAChange_data();
    void startUpJobIsAChange();
    void refusedOpenKeepsProject_data();
    void refusedOpenKeepsProject();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void consoleStatementMarks_data();
    void consoleStatementMarks();

private:
    QString file(const QString &name) const { return mDir->filePath(name); }
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestUnsavedChangesJobs::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
    mDir.reset(new QTemporaryDir);
}

void TestUnsavedChangesJobs::startUpJobIsAChange_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QStringList>("jobs");
    // What the job wrote: an object, a parameter group or a setting.
    QTest::addColumn<QString>("written");
    // The differences the question names; 0 when -s saved the job.
    QTest::addColumn<int>("listed");
    QTest::newRow("-i objects") << "CANopen Corvane" << QStringList{"-i", "objs.csv"} << "object" << 2;
    QTest::newRow("-j parameter groups") << "J1939 Corvane" << QStringList{"-j", "other.qvxp"} << "group" << 1;
    QTest::newRow("-dbmod setting") << "CANopen Corvane" << QStringList{"-dbmod", "mod.txt"} << "setting" << 1;
    QTest::newRow("-i -dbmod -s saved") << "CANopen Corvane" << QStringList{"-i", "objs.csv", "-dbmod", "mod.txt", "-s"}
                                        << "object" << 0;
}

// zvx p.qvxp -i objs.csv (and -j, -dbmod) without -s: the project holds
// what the job wrote, the marker is on and Quit asks; with -s the file
// holds it and nothing asks.
void TestUnsavedChangesJobs::startUpJobIsAChange()
{
    QFETCH(QString, edition);
    QFETCH(QStringList, jobs);
    QFETCH(QString, written);
    QFETCH(int, listed);
    useEdition(edition);
    clearUserSettings();
    const QString path = file(QStringLiteral("p.qvxp"));
    QVERIFY(writeProject(path));
    writeFile(file(QStringLiteral("objs.csv")), "index,sub,datatype,edsname,value\n0x2100,0,UNSIGNED16,Speed,5\n");
    writeFile(file(QStringLiteral("mod.txt")), "GeneralSettings:co_node_id:0x22\n");
    {
        ObjectDataBase other;
        QVERIFY(other.openDataBase(path, true));
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("Engine");
        pgn.number = 0xF004;
        pgn.direction = 0x55;
        QVERIFY(other.addPGN(0, pgn.number, pgn));
        QVERIFY(other.saveDataBase(file(QStringLiteral("other.qvxp"))));
    }
    const QByteArray before = fileBytes(path);
    QStringList arguments{QStringLiteral("zvx"), path};
    for (const QString &job : jobs)
        arguments << (job.startsWith(QLatin1Char('-')) ? job : file(job));

    ScriptedPrompt prompt;
    Desktop desktop(arguments);
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(desktop.status()->text(), path);
    auto holdsJob = [&written](ObjectDataBase &db) {
        if (written == QLatin1String("object"))
            return db.getSubIndexValue(0, 0x2100, 0) == QLatin1String("5");
        if (written == QLatin1String("group"))
            return db.getPGNs(0, 0, false).contains(0xF004);
        return db.getGeneralSettingsValue(QStringLiteral("co_node_id")) == QLatin1String("0x22");
    };
    QVERIFY(holdsJob(*desktop.db()));

    if (listed == 0) {
        QVERIFY(!desktop.modified());
        desktop.action("actionQuit")->trigger();
        QCOMPARE(prompt.pending(), 0);
        QVERIFY(userSettings().contains("Geometry/size"));
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        QVERIFY(holdsJob(saved));
        return;
    }
    QVERIFY(desktop.modified());
    QVERIFY(fileBytes(path) == before);
    prompt.message(unsavedQuestion(listed), QMessageBox::Cancel);
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!userSettings().contains("Geometry/size"));

    // Saved now, the job is in the file and Quit no longer asks.
    desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QVERIFY(!desktop.modified());
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(path, true));
    QVERIFY(holdsJob(saved));
}

void TestUnsavedChangesJobs::refusedOpenKeepsProject_data()
{
    QTest::addColumn<QString>("refused");
    // The project is edited before the open, so that its unsaved state
    // must survive the refusal too.
    QTest::addColumn<bool>("edited");
    for (const char *kind : {"empty Nodes", "no Nodes table", "a view", "damaged page", "cut short",
                             "not a database"}) {
        QTest::newRow(kind) << QString::fromLatin1(kind) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, edited").arg(QLatin1String(kind))))
            << QString::fromLatin1(kind) << true;
    }
}

// With project A open on line 1, File > Open of a file B that is refused:
// A stays open with its file, its line, its marker and its unsaved edit,
// and Save writes A, not B.
void TestUnsavedChangesJobs::refusedOpenKeepsProject()
{
    QFETCH(QString, refused);
    QFETCH(bool, edited);
    const QString a = file(QStringLiteral("a.qvxp"));
    const QString b = file(QStringLiteral("b.qvxp"));
    QVERIFY(writeProject(a, QStringLiteral("3.11.1"), true));
    QVERIFY(writeProject(b));
    if (refused == QLatin1String("empty Nodes")) {
        QVERIFY(rewrite(b, {QStringLiteral("DELETE FROM Nodes")}));
    } else if (refused == QLatin1String("no Nodes table")) {
        QVERIFY(rewrite(b, {QStringLiteral("DROP TABLE Nodes")}));
    } else if (refused == QLatin1String("a view")) {
        QVERIFY(rewrite(b, {QStringLiteral("ALTER TABLE Nodes RENAME TO NodeRows"),
                            QStringLiteral("CREATE VIEW Nodes AS SELECT * FROM NodeRows")}));
    } else if (refused == QLatin1String("damaged page") || refused == QLatin1String("cut short")) {
        QFile damaged(b);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        const qint64 size = damaged.size();
        QVERIFY(size > 3 * 4096);
        if (refused == QLatin1String("cut short")) {
            QVERIFY(damaged.resize(size - 100));
        } else {
            QVERIFY(damaged.seek(2 * 4096));
            damaged.write(QByteArray(4096, '\x5a'));
        }
    } else {
        writeFile(b, "[General]\nname=1\n");
    }
    const QByteArray bBefore = fileBytes(b);
    const QByteArray aBefore = dump(a);
    QVERIFY(!aBefore.isEmpty());

    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), a});
    desktop.session.start();
    Desktop::settle();
    desktop.choose(1);
    Desktop::settle();
    QCOMPARE(desktop.shownLine(), 1);
    const QString title = desktop.window()->windowTitle();
    const int objects = desktop.db()->getIndices(0, 0x1000, 0xFFFF).size();
    QVERIFY(objects > 0);
    if (edited) {
        QVERIFY(desktop.db()->setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("0x33")));
        Desktop::settle();
        QVERIFY(desktop.modified());
        prompt.message(unsavedQuestion(1), QMessageBox::Discard);
    }

    prompt.file(OpenCaption, b);
    const bool pictured = QTest::currentDataTag() == QLatin1String("empty Nodes, edited");
    prompt.message(failure(QStringLiteral("Cannot open project file %1.").arg(b), ScriptedPrompt::AnyText),
                   QMessageBox::Ok, pictured ? QStringLiteral("refused-open-box") : QString());
    desktop.action("actionOpen_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    if (pictured)
        saveScreenshot(desktop.window(), QStringLiteral("refused-open-window"));

    QCOMPARE(desktop.status()->text(), a);
    QCOMPARE(desktop.window()->windowTitle(), title);
    QCOMPARE(desktop.shownLine(), 1);
    QCOMPARE(desktop.modified(), edited);
    QCOMPARE(desktop.db()->changedSinceCleanState(), edited);
    QCOMPARE(desktop.db()->getNodes(), (QList<quint8>{0, 1}));
    QCOMPARE(desktop.db()->getIndices(0, 0x1000, 0xFFFF).size(), objects);
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("co_node_id")) == QLatin1String("0x33"), edited);
    QCOMPARE(userSettings().value("General/lastproject").toString(), a);

    // The next edit and Save go into A; B is untouched.
    QVERIFY(desktop.db()->setGeneralSettingsValue(QStringLiteral("co_network_id"), QStringLiteral("3")));
    Desktop::settle();
    QVERIFY(desktop.modified());
    desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!desktop.modified());
    QVERIFY(fileBytes(b) == bBefore);
    QVERIFY(dump(a) != aBefore);
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(a, true));
    QCOMPARE(saved.getGeneralSettingsValue(QStringLiteral("co_network_id")), QStringLiteral("3"));
    QCOMPARE(saved.getGeneralSettingsValue(QStringLiteral("co_node_id")) == QLatin1String("0x33"), edited);
    QCOMPARE(saved.getNodes(), (QList<quint8>{0, 1}));
    QCOMPARE(saved.getIndices(0, 0x1000, 0xFFFF).size(), objects);
}

void TestUnsavedChangesJobs::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("edited");
    for (const char *target : {"missing/p.qvxp", "missing/p.qvxt"}) {
        QTest::newRow(target) << QString::fromLatin1(target) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, edited").arg(QLatin1String(target))))
            << QString::fromLatin1(target) << true;
    }
}

// Save As into a folder that does not exist: the box, and the project is
// as before: the saving program's rows of the file it was opened from, the
// marker and the question as they were; a Save then writes the opened file.
void TestUnsavedChangesJobs::failedSaveChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(bool, edited);
    const QString path = file(QStringLiteral("old.qvxp"));
    // Saved by an older program, so that a save's own rows differ.
    QVERIFY(writeProject(path, QStringLiteral("3.10.0")));

    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    QVERIFY(!desktop.modified());
    if (edited) {
        QVERIFY(desktop.db()->setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("0x33")));
        Desktop::settle();
        QVERIFY(desktop.modified());
    }
    const quint64 writes = desktop.db()->writeCount();

    prompt.file(SaveCaption, file(target));
    // The reason is the database's, for each form.
    const QString reason = target.endsWith(QLatin1String("qvxt"))
        ? QStringLiteral("The text file %1 could not be written: No such file or directory")
        : QStringLiteral("The project could not be saved to %1: No such file or directory");
    prompt.message(failure(QStringLiteral("Cannot save project file."), reason.arg(file(target))), QMessageBox::Ok);
    desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!QFileInfo::exists(file(target)));

    QCOMPARE(desktop.modified(), edited);
    QCOMPARE(desktop.db()->writeCount(), writes);
    QCOMPARE(desktop.db()->getMiscSettingsValue(QStringLiteral("SaveToolVersion")), QStringLiteral("3.10.0"));
    QCOMPARE(desktop.status()->text(), path);
    if (edited)
        prompt.message(unsavedQuestion(1), QMessageBox::Cancel);
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(userSettings().contains("Geometry/size"), !edited);
    if (!edited)
        return;

    desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QVERIFY(!desktop.modified());
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(path, true));
    QCOMPARE(saved.getGeneralSettingsValue(QStringLiteral("co_node_id")), QStringLiteral("0x33"));
    QCOMPARE(saved.getMiscSettingsValue(QStringLiteral("SaveToolVersion")), QStringLiteral("3.11.1"));
}

void TestUnsavedChangesJobs::consoleStatementMarks_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("marks");
    QTest::newRow("DROP TABLE") << "DROP TABLE SubObjects0" << true;
    QTest::newRow("ALTER TABLE") << "ALTER TABLE Objects0 ADD COLUMN note text" << true;
    QTest::newRow("CREATE ... AS SELECT") << "CREATE TABLE Kept AS SELECT * FROM Objects0" << true;
    QTest::newRow("UPDATE") << "UPDATE GeneralSettings SET value = value || 'x' WHERE item = 'co_node_id'" << true;
    QTest::newRow("statement that fails") << "DROP TABLE NoSuchTable" << true;
    QTest::newRow("WITH ... DELETE") << "WITH o AS (SELECT objectindex FROM Objects0) DELETE FROM Objects0 "
                                        "WHERE objectindex IN (SELECT objectindex FROM o)"
                                     << true;
    QTest::newRow("query that fails") << "SELECT * FROM NoSuchTable" << true;
    QTest::newRow("query and a second statement") << "SELECT 1; DROP TABLE SubObjects0" << true;
    QTest::newRow("SELECT") << "SELECT objectindex FROM Objects0" << false;
    QTest::newRow("SELECT after a comment") << "-- the objects\n  select count(*) from Objects0;" << false;
    QTest::newRow("WITH ... SELECT") << "WITH o AS (SELECT objectindex FROM Objects0) SELECT count(*) FROM o" << false;
    QTest::newRow("EXPLAIN") << "EXPLAIN SELECT * FROM Objects0" << false;
    QTest::newRow("EXPLAIN QUERY PLAN") << "EXPLAIN QUERY PLAN SELECT * FROM Objects0 WHERE objectindex = 4096"
                                        << false;
}

// The SQL console of the diagnostics mode: every statement that SQLite does
// not judge read-only marks the project, also one that changes no row or
// fails.
void TestUnsavedChangesJobs::consoleStatementMarks()
{
    QFETCH(QString, statement);
    QFETCH(bool, marks);
    const QString path = file(QStringLiteral("p.qvxp"));
    QVERIFY(writeProject(path));

    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path, QStringLiteral("--debug-standard")});
    desktop.session.start();
    Desktop::settle();
    QVERIFY(!desktop.modified());
    for (int i = 0; i < 4; ++i)
        emit desktop.window()->customContextMenuRequested(QPoint(10, 10));
    auto *console = desktop.window()->findChild<QDialog *>(QStringLiteral("DebugConsoleDialog"));
    QVERIFY(console && console->isVisible());
    console->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_2"))->setPlainText(statement);
    QTest::mouseClick(console->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    Desktop::settle();

    auto *log = console->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
    QVERIFY(log->toPlainText().contains(statement));
    QCOMPARE(desktop.modified(), marks);
    QCOMPARE(desktop.db()->changedSinceCleanState(), marks);
    if (marks)
        return;
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(userSettings().contains("Geometry/size"));
}

QTEST_MAIN(TestUnsavedChangesJobs)
#include "tst_unsavedchangesjobs.moc"
