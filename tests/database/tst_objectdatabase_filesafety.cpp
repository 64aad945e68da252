// Project files survive killed programs, other programs and foreign files:
// a save killed at each of its steps, a save over a file that another
// program changed, working copies of killed programs, projects in
// write-ahead-log mode, text files that are no text form, and what the text
// form does not keep.

#include "databasetextconverter.h"
#include "objectdatabase.h"
#include "projectfilewriter.h"
#include "regularfile.h"

#include <QtTest>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "openwatch.h"
#include "outputfile.h"

namespace {

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QString marker(const QString &path)
{
    ObjectDataBase db;
    if (!db.openDataBase(path, true))
        return QStringLiteral("<not opened: %1>").arg(db.getLastErrorString());
    return db.getGeneralSettingsValue(QStringLiteral("marker"));
}

// The new files of saves in folder (see OutputFile).
QStringList temporaries(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (OutputFile::isTemporaryName(QFile::encodeName(name)))
            found << name;
    }
    return found;
}

// A link re-pointed by the save's step hook at one step of the save.
ProjectFileWriter::Step sRepointAt = ProjectFileWriter::Written;
QString sRepointTo;

void repointLink(ProjectFileWriter::Step step, const QString &path)
{
    if (step != sRepointAt || sRepointTo.isEmpty())
        return;
    QFile::remove(path);
    QFile::link(sRepointTo, path);
}

// Reads what the process prints until text appears; false when it ends or
// a minute passes first.
bool waitForOutput(QProcess &process, QByteArray &seen, const QByteArray &text)
{
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains(text)) {
        if (process.state() == QProcess::NotRunning || clock.hasExpired(60000))
            return false;
        process.waitForReadyRead(1000);
        seen += process.readAllStandardOutput();
    }
    return true;
}

// Whether the process has ended, waiting a minute at most.
bool ended(QProcess &process)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(60000);
}

// The steps of saves and of their new files, in the order they happen.
QStringList sSaveEvents;

void noteSaveStep(ProjectFileWriter::Step step, const QString &)
{
    static const char *const names[] = {"", "opened", "written", "backup kept", "checked", "committed"};
    sSaveEvents << QLatin1String(names[step]);
}

void noteFileStep(OutputFile::CommitStep step, const QString &)
{
    static const char *const names[] = {"synced", "closed", "renamed"};
    sSaveEvents << QLatin1String(names[step]);
}

QStringList workingCopies()
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    return folder.entryList({QStringLiteral("vrndatatemp_*")}, QDir::Files);
}

} // namespace

Q_DECLARE_METATYPE(std::function<bool(ObjectDataBase &)>)

class tst_ObjectDataBaseFileSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveKilledAtEachStep_data();
    void saveKilledAtEachStep();
    void saveCommitOrder_data();
    void saveCommitOrder();
    void overlappingSaves_data();
    void overlappingSaves();
    void saveLargerThanAnOpenReads_data();
    void saveLargerThanAnOpenReads();
    void saveOverNameSwapped_data();
    void saveOverNameSwapped();
    void saveOverChangedFile_data();
    void saveOverChangedFile();
    void projectOpenedThroughLink_data();
    void projectOpenedThroughLink();
    void saveAfterOpenWithoutHash_data();
    void saveAfterOpenWithoutHash();
    void saveOnFullDisk_data();
    void saveOnFullDisk();
    void workingCopiesOfKilledPrograms();
    void writeAheadLogProject();
    void hostileProjectFiles_data();
    void hostileProjectFiles();
    void hostileTextForms_data();
    void hostileTextForms();
    void textFilesThatAreNoTextForm_data();
    void textFilesThatAreNoTextForm();
    void windows1252TextForm();
    void utf8CharacterAcrossChunks();
    void textFormLosses_data();
    void textFormLosses();
    void lockSeenFromOutside_data();
    void lockSeenFromOutside();

private:
    QTemporaryDir mDir;
};

void tst_ObjectDataBaseFileSafety::initTestCase()
{
    QVERIFY(mDir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
}

void tst_ObjectDataBaseFileSafety::saveKilledAtEachStep_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("step"); // 0: the save runs to its end

    for (const char *file : {"project.qvxp", "project.qvxt"}) {
        QTest::addRow("%s, temporary file opened", file) << file << int(ProjectFileWriter::Opened);
        QTest::addRow("%s, new file written", file) << file << int(ProjectFileWriter::Written);
        QTest::addRow("%s, backup kept", file) << file << int(ProjectFileWriter::BackupKept);
        QTest::addRow("%s, last check done", file) << file << int(ProjectFileWriter::Checked);
        QTest::addRow("%s, new file in place", file) << file << int(ProjectFileWriter::Committed);
        QTest::addRow("%s, not killed", file) << file << 0;
    }
}

void tst_ObjectDataBaseFileSafety::saveKilledAtEachStep()
{
    QFETCH(QString, file);
    QFETCH(int, step);

    // The project is saved twice, so there is a previous file and a backup
    // of an older one.
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    const QString backup = path + QStringLiteral(".bak");
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("older")));
        QVERIFY(db.saveDataBase(path));
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("old")));
        QVERIFY(db.saveDataBase(QString()));
    }
    const QByteArray old = fileContent(path);
    const QByteArray older = fileContent(backup);
    QVERIFY(!old.isEmpty());
    QVERIFY(!older.isEmpty());

    QProcess child;
    child.start(ZVX_DB_CHILD, {QStringLiteral("save"), path, QString::number(step)});
    QVERIFY(child.waitForFinished(60000));
    if (step == 0) {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    } else {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    // The path holds the old project byte for byte until the new one is in
    // place, and then the new one whole; it opens either way.
    const bool replaced = step == 0 || step == ProjectFileWriter::Committed;
    if (replaced) {
        QVERIFY(fileContent(path) != old);
        QCOMPARE(marker(path), QStringLiteral("new"));
    } else {
        QCOMPARE(fileContent(path), old);
        QCOMPARE(marker(path), QStringLiteral("old"));
    }
    // The backup is the older file until the old one is kept in its place.
    const bool backedUp = step == 0 || step >= ProjectFileWriter::BackupKept;
    QCOMPARE(fileContent(backup), backedUp ? old : older);

    // A killed save leaves at most its one new file, which the next save
    // beside it removes.
    QCOMPARE(temporaries(dir.path()).size(), replaced ? 0 : 1);
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(path, true));
        QVERIFY(db.saveDataBase(dir.filePath(QStringLiteral("other.qvxp"))));
    }
    QCOMPARE(temporaries(dir.path()), QStringList());
}

void tst_ObjectDataBaseFileSafety::saveCommitOrder_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("project file") << "project.qvxp";
    QTest::newRow("text form") << "project.qvxt";
}

// The new file is synced and closed before the target is locked and
// checked: between the last check and the rename nothing else happens.
void tst_ObjectDataBaseFileSafety::saveCommitOrder()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.saveDataBase(path));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("new")));

    sSaveEvents.clear();
    ProjectFileWriter::setStepHook(noteSaveStep);
    OutputFile::setCommitHook(noteFileStep);
    const bool saved = db.saveDataBase(QString());
    ProjectFileWriter::setStepHook(nullptr);
    OutputFile::setCommitHook(nullptr);
    QVERIFY2(saved, qPrintable(db.getLastErrorString()));
    QCOMPARE(sSaveEvents, QStringList({"opened", "synced", "closed", "written", "backup kept", "checked",
                                       "renamed", "committed"}));
}

void tst_ObjectDataBaseFileSafety::overlappingSaves_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("held");     // the step at which the first save waits
    QTest::addColumn<QString>("winner");
    for (const char *file : {"project.qvxp", "project.qvxt"}) {
        QTest::addRow("%s, first held after its last check", file)
            << file << int(ProjectFileWriter::Checked) << "first";
        QTest::addRow("%s, first held before its lock", file) << file << int(ProjectFileWriter::Written) << "second";
    }
}

// Two programs save the file they both opened at the same time, the first
// stopped at one step of its save: one of them wins, the other is refused
// and says so; the file holds the winner's change whole, its backup the
// file both opened.
void tst_ObjectDataBaseFileSafety::overlappingSaves()
{
    QFETCH(QString, file);
    QFETCH(int, held);
    QFETCH(QString, winner);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("old")));
        QVERIFY(db.saveDataBase(path));
    }

    QProcess first;
    QByteArray firstOut;
    first.start(ZVX_DB_CHILD, {QStringLiteral("pause"), path, QStringLiteral("first"), QString::number(held)});
    QVERIFY(waitForOutput(first, firstOut, "step " + QByteArray::number(held) + "\n"));
    // The second opens the file both had before, and saves up to its lock.
    QProcess second;
    QByteArray secondOut;
    second.start(ZVX_DB_CHILD, {QStringLiteral("pause"), path, QStringLiteral("second"), QStringLiteral("0")});
    QVERIFY2(waitForOutput(second, secondOut, "step 2\n"), secondOut.constData());
    if (winner == QLatin1String("second"))
        QVERIFY(ended(second));
    first.write("\n");
    first.closeWriteChannel();
    QVERIFY(ended(first));
    QVERIFY(ended(second));
    firstOut += first.readAllStandardOutput();
    secondOut += second.readAllStandardOutput();

    QProcess &won = winner == QLatin1String("first") ? first : second;
    QProcess &lost = winner == QLatin1String("first") ? second : first;
    const QByteArray &lostOut = winner == QLatin1String("first") ? secondOut : firstOut;
    QCOMPARE(won.exitCode(), 0);
    QCOMPARE(lost.exitCode(), 1);
    QVERIFY2(lostOut.endsWith(QStringLiteral("The project file %1 was changed by another program since it was "
                                             "opened; it was not saved.\n")
                                  .arg(path)
                                  .toUtf8()),
             lostOut.constData());
    QCOMPARE(marker(path), winner);
    const QString backup = dir.filePath(QStringLiteral("backup.") + QFileInfo(file).suffix());
    QVERIFY(QFile::copy(path + QStringLiteral(".bak"), backup));
    QCOMPARE(marker(backup), QStringLiteral("old"));
    QCOMPARE(temporaries(dir.path()), QStringList());
}

void tst_ObjectDataBaseFileSafety::saveLargerThanAnOpenReads_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("project file") << "project.qvxp" << "The project could not be saved to %1: %2";
    QTest::newRow("text form") << "project.qvxt" << "The text file %1 could not be written: %2";
}

// A save is refused when its file would be larger than an open reads; the
// previous file and its backup stay, and the refusal names both sizes.
// (The test lowers the bound; the programs' bound is 1 GiB.)
void tst_ObjectDataBaseFileSafety::saveLargerThanAnOpenReads()
{
    QFETCH(QString, file);
    QFETCH(QString, refusal);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    const QString backup = path + QStringLiteral(".bak");
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.saveDataBase(path));
    QVERIFY(db.saveDataBase(QString()));
    const QByteArray old = fileContent(path);
    const QByteArray oldBackup = fileContent(backup);
    const qint64 bound = old.size() + 100000;
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QString(200000, QLatin1Char('m'))));

    ProjectFileWriter::setMaxSize(bound);
    const bool saved = db.saveDataBase(QString());
    ProjectFileWriter::setMaxSize(0);
    QVERIFY(!saved);
    const QRegularExpression sizes(
        QRegularExpression::escape(refusal.arg(path, QStringLiteral("it is too large to be opened again (")))
        + QStringLiteral("([0-9]+) bytes, at most %1\\)\\.?$").arg(bound));
    const QRegularExpressionMatch match = sizes.match(db.getLastErrorString());
    QVERIFY2(match.hasMatch(), qPrintable(db.getLastErrorString()));
    QCOMPARE(fileContent(path), old);
    QCOMPARE(fileContent(backup), oldBackup);
    QCOMPARE(temporaries(dir.path()), QStringList());

    // Under the programs' bound the same project is saved, of the size named.
    QVERIFY2(db.saveDataBase(QString()), qPrintable(db.getLastErrorString()));
    QCOMPARE(QFileInfo(path).size(), match.captured(1).toLongLong());
}

void tst_ObjectDataBaseFileSafety::saveOverNameSwapped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("step"); // 0: swapped before the save begins
    QTest::addColumn<QString>("reason");

    for (int step : {0, int(ProjectFileWriter::Written)}) {
        const char *when = step == 0 ? "before the save" : "before the lock";
        QTest::addRow("link to a file outside, %s", when) << "link" << step << "it is a symbolic link";
        QTest::addRow("FIFO, %s", when) << "fifo" << step << "it is a FIFO";
        QTest::addRow("link to a FIFO outside, %s", when) << "linkfifo" << step << "it is a symbolic link";
    }
}

// The project file's name is replaced after the program opened it: the save
// refuses it with the reason, opens nothing behind it, does not wait on a
// FIFO, and leaves no file of its own.
void tst_ObjectDataBaseFileSafety::saveOverNameSwapped()
{
    QFETCH(QString, kind);
    QFETCH(int, step);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString path = dir.filePath(QStringLiteral("p.qvxp"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("old")));
        QVERIFY(db.saveDataBase(path));
    }
    const QByteArray old = fileContent(path);
    QVERIFY(QFile::copy(path, outside.filePath(QStringLiteral("project.qvxp"))));
    QCOMPARE(::mkfifo(QFile::encodeName(outside.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);

    const OpenWatch watch(outside.path());
    QVERIFY(watch.isValid());
    QProcess child;
    child.start(ZVX_DB_CHILD, {QStringLiteral("swap"), path, kind, outside.path(), QString::number(step)});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the save waits on the FIFO");
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             QStringLiteral("The project could not be saved to %1: %2; only a regular file is replaced\n")
                 .arg(path, reason));
    QVERIFY(!watch.seen());
    QCOMPARE(fileContent(outside.filePath(QStringLiteral("project.qvxp"))), old);
    struct stat status;
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &status), 0);
    QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(status.st_mode) : S_ISLNK(status.st_mode));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("p.qvxp")});
}

void tst_ObjectDataBaseFileSafety::saveOverChangedFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("change");
    for (const char *file : {"project.qvxp", "project.qvxt"}) {
        for (const char *change : {"saved by another program", "other bytes, same size and time",
                                   "touched", "removed"})
            QTest::addRow("%s, %s", file, change) << file << change;
    }
}

// A program's own saves follow one another; once another program has
// changed the file, the save is refused and leaves the file and its backup
// as that program left them. The project itself can still be saved under
// another name.
void tst_ObjectDataBaseFileSafety::saveOverChangedFile()
{
    QFETCH(QString, file);
    QFETCH(QString, change);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    const QString backup = path + QStringLiteral(".bak");
    {
        ObjectDataBase maker;
        QVERIFY(maker.createNewDataBase());
        QVERIFY(maker.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(maker.saveDataBase(path));
    }

    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, true));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("first")));
    QVERIFY2(db.saveDataBase(QString()), qPrintable(db.getLastErrorString()));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("second")));
    QVERIFY2(db.saveDataBase(QString()), qPrintable(db.getLastErrorString()));
    QVERIFY(!db.projectFileChangedByOther());

    if (change == QLatin1String("saved by another program")) {
        ObjectDataBase other;
        QVERIFY(other.openDataBase(path, true));
        QVERIFY(other.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("other")));
        QVERIFY(other.saveDataBase(QString()));
    } else if (change == QLatin1String("other bytes, same size and time")) {
        const QByteArray name = QFile::encodeName(path);
        struct stat before;
        QCOMPARE(::stat(name.constData(), &before), 0);
        QByteArray bytes = fileContent(path);
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 1);
        writeFile(path, bytes);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    } else if (change == QLatin1String("touched")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    } else {
        QVERIFY(QFile::remove(path));
    }
    const QByteArray changed = fileContent(path);
    const QByteArray changedBackup = fileContent(backup);

    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("third")));
    QVERIFY(!db.saveDataBase(QString()));
    QCOMPARE(db.getLastErrorString(),
             QStringLiteral("The project file %1 was changed by another program since it was opened; "
                            "it was not saved.")
                 .arg(path));
    QVERIFY(db.projectFileChangedByOther());
    QCOMPARE(QFile::exists(path), change != QLatin1String("removed"));
    QCOMPARE(fileContent(path), changed);
    QCOMPARE(fileContent(backup), changedBackup);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), QFile::exists(path) ? 2 : 1);

    // Saved under another name, and from there on over that file.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.") + QFileInfo(file).suffix());
    QVERIFY2(db.saveDataBase(elsewhere), qPrintable(db.getLastErrorString()));
    QVERIFY(!db.projectFileChangedByOther());
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("fourth")));
    QVERIFY2(db.saveDataBase(QString()), qPrintable(db.getLastErrorString()));
    QCOMPARE(marker(elsewhere), QStringLiteral("fourth"));
}

void tst_ObjectDataBaseFileSafety::projectOpenedThroughLink_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("change");
    for (const char *file : {"project.qvxp", "project.qvxt"}) {
        for (const char *change : {"none", "link leads elsewhere", "link replaced by a file",
                                   "link re-pointed after the open", "link re-pointed after the write",
                                   "link re-pointed after the backup", "link re-pointed after the last check",
                                   "link re-pointed after the rename"})
            QTest::addRow("%s, %s", file, change) << file << change;
    }
}

// A project opened through a symbolic link is saved to the file the link
// led to, which keeps its backup beside it, and the link stays; a link that
// leads elsewhere after the open (also while the save writes, up to its
// rename) is refused without anything behind it written, and so is a link
// put where the file was.
void tst_ObjectDataBaseFileSafety::projectOpenedThroughLink()
{
    QFETCH(QString, file);
    QFETCH(QString, change);

    QTemporaryDir dir;
    QTemporaryDir real;
    const QString target = real.filePath(file);
    const QString link = dir.filePath(file);
    {
        ObjectDataBase maker;
        QVERIFY(maker.createNewDataBase());
        QVERIFY(maker.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("old")));
        QVERIFY(maker.saveDataBase(target));
    }
    QVERIFY(QFile::link(target, link));

    ObjectDataBase db;
    QVERIFY(db.openDataBase(link, true));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("first")));
    QVERIFY2(db.saveDataBase(QString()), qPrintable(db.getLastErrorString()));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("second")));

    const QString other = real.filePath(QStringLiteral("other.") + QFileInfo(file).suffix());
    if (change == QLatin1String("none")) {
        QVERIFY2(db.saveDataBase(QString()), qPrintable(db.getLastErrorString()));
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(marker(target), QStringLiteral("second"));
        // The backup, read under a name of its kind.
        const QString backup = real.filePath(QStringLiteral("backup.") + QFileInfo(file).suffix());
        QVERIFY(QFile::copy(target + QStringLiteral(".bak"), backup));
        QCOMPARE(marker(backup), QStringLiteral("first"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{file});
        return;
    }
    const bool whileSaving = change.startsWith(QLatin1String("link re-pointed"));
    if (change == QLatin1String("link leads elsewhere")) {
        QVERIFY(QFile::copy(target, other));
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(other, link));
    } else if (whileSaving) {
        QVERIFY(QFile::copy(target, other));
        static const QHash<QString, ProjectFileWriter::Step> steps = {
            {QStringLiteral("open"), ProjectFileWriter::Opened},
            {QStringLiteral("write"), ProjectFileWriter::Written},
            {QStringLiteral("backup"), ProjectFileWriter::BackupKept},
            {QStringLiteral("last check"), ProjectFileWriter::Checked},
            {QStringLiteral("rename"), ProjectFileWriter::Committed}};
        sRepointAt = steps.value(change.section(QStringLiteral("after the "), 1));
        sRepointTo = other;
        ProjectFileWriter::setStepHook(repointLink);
    } else {
        // The link and the file trade places: the name is a regular file
        // now, the one the link led to a link.
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::copy(target, link));
        QVERIFY(QFile::remove(target));
        QVERIFY(QFile::link(other, target));
        writeFile(other, "outside");
    }
    const QByteArray before = fileContent(target);
    const QByteArray otherBefore = fileContent(other);
    const bool saved = db.saveDataBase(QString());
    ProjectFileWriter::setStepHook(nullptr);
    sRepointTo.clear();
    if (whileSaving && sRepointAt >= ProjectFileWriter::Checked) {
        // Too late to be seen: the save went into the file the link led to,
        // and the file it leads to now is untouched.
        QVERIFY2(saved, qPrintable(db.getLastErrorString()));
        QCOMPARE(marker(target), QStringLiteral("second"));
        QCOMPARE(fileContent(other), otherBefore);
        QCOMPARE(QFileInfo(link).symLinkTarget(), other);
        QCOMPARE(temporaries(real.path()), QStringList());
        return;
    }
    QVERIFY(!saved);
    QVERIFY2(!db.getLastErrorString().isEmpty(), "no reason");
    QCOMPARE(fileContent(target), before);
    QCOMPARE(fileContent(other), otherBefore);
    if (whileSaving) {
        QVERIFY2(db.getLastErrorString().contains(QLatin1String("changed by another program")),
                 qPrintable(db.getLastErrorString()));
        QVERIFY(db.projectFileChangedByOther());
        QCOMPARE(QFileInfo(link).symLinkTarget(), other);
        QCOMPARE(temporaries(real.path()), QStringList());
    }
}

void tst_ObjectDataBaseFileSafety::saveAfterOpenWithoutHash_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("change");
    for (const char *file : {"project.qvxp", "project.qvxt"}) {
        for (const char *change : {"none", "saved by another program", "touched"})
            QTest::addRow("%s, %s", file, change) << file << change;
    }
}

// Opened without the hash of its bytes (a run that does not mean to save),
// the file is still guarded by its size and time: a save over an unchanged
// file succeeds, one over a changed file is refused and leaves it as it is.
void tst_ObjectDataBaseFileSafety::saveAfterOpenWithoutHash()
{
    QFETCH(QString, file);
    QFETCH(QString, change);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    {
        ObjectDataBase maker;
        QVERIFY(maker.createNewDataBase());
        QVERIFY(maker.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(maker.saveDataBase(path));
    }

    ObjectDataBase db;
    db.setHashesOpenedFile(false);
    QVERIFY(db.openDataBase(path, true));
    if (change == QLatin1String("saved by another program")) {
        ObjectDataBase other;
        QVERIFY(other.openDataBase(path, true));
        QVERIFY(other.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("other")));
        QVERIFY(other.saveDataBase(QString()));
    } else if (change == QLatin1String("touched")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    const QByteArray before = fileContent(path);

    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("mine")));
    if (change == QLatin1String("none")) {
        QVERIFY2(db.saveDataBase(QString()), qPrintable(db.getLastErrorString()));
        QCOMPARE(marker(path), QStringLiteral("mine"));
        // From its own save on, the file is known by its bytes again.
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("again")));
        QVERIFY2(db.saveDataBase(QString()), qPrintable(db.getLastErrorString()));
        QCOMPARE(marker(path), QStringLiteral("again"));
    } else {
        QVERIFY(!db.saveDataBase(QString()));
        QVERIFY(db.projectFileChangedByOther());
        QCOMPARE(fileContent(path), before);
    }
}

void tst_ObjectDataBaseFileSafety::saveOnFullDisk_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("project file") << "full.qvxp";
    QTest::newRow("text form") << "full.qvxt";
}

void tst_ObjectDataBaseFileSafety::saveOnFullDisk()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QByteArray point = QFile::encodeName(dir.path());
    if (::geteuid() != 0 || ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("No small file system can be mounted here.");
    struct Unmount
    {
        QByteArray point;
        ~Unmount() { ::umount(point.constData()); }
    } unmount{point};

    const QString path = dir.filePath(file);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.saveDataBase(path));
    const QByteArray old = fileContent(path);

    // The rest of the file system is filled, and the project grows.
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    for (quint16 index = 0x2000; index < 0x2100; ++index) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object with a long name %1").arg(index);
        QVERIFY(db.addIndex(0, index, object));
    }
    QVERIFY(!db.saveDataBase(QString()));
    QVERIFY2(db.getLastErrorString().contains(path), qPrintable(db.getLastErrorString()));
    QVERIFY2(db.getLastErrorString().contains(QStringLiteral("No space left on device")),
             qPrintable(db.getLastErrorString()));
    QCOMPARE(fileContent(path), old);
}

void tst_ObjectDataBaseFileSafety::workingCopiesOfKilledPrograms()
{
    const QStringList before = workingCopies();
    auto newCopies = [&before] {
        QStringList copies = workingCopies();
        for (const QString &name : before)
            copies.removeAll(name);
        return copies;
    };
    auto startHolder = [](QProcess &child) {
        child.start(ZVX_DB_CHILD, {QStringLiteral("hold")});
        QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readAll(), QByteArray("ready\n"));
    };

    QProcess killed;
    startHolder(killed);
    const QStringList left = newCopies();
    QCOMPARE(left.size(), 2); // the copy and its lock file
    killed.kill();
    QVERIFY(killed.waitForFinished(60000));
    QCOMPARE(newCopies(), left);

    // The next program removes what the killed one left.
    QProcess running;
    startHolder(running);
    const QStringList held = newCopies();
    QCOMPARE(held.size(), 2);
    for (const QString &name : left)
        QVERIFY(!held.contains(name));

    // A further one keeps the copy of the program that still runs.
    QProcess next;
    startHolder(next);
    QVERIFY(newCopies().size() == 4);
    for (const QString &name : held)
        QVERIFY(newCopies().contains(name));
    next.closeWriteChannel();
    QVERIFY(next.waitForFinished(60000));
    QCOMPARE(newCopies(), held);

    running.closeWriteChannel();
    QVERIFY(running.waitForFinished(60000));
    QCOMPARE(newCopies(), QStringList());
    // This program's own copies were kept all along.
    for (const QString &name : before)
        QVERIFY(workingCopies().contains(name));
}

void tst_ObjectDataBaseFileSafety::writeAheadLogProject()
{
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written.qvxp"));
    const QString path = dir.filePath(QStringLiteral("wal.qvxp"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.saveDataBase(written));
    }

    // Another SQLite program switches the file to a write-ahead log and
    // adds a setting and an object that are only in the log; the files are
    // taken while it still has them open, as a copy of its folder would.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(written);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO GeneralSettings (item, value) VALUES ('marker', 'in the log')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Objects0 (objectindex, datatype, objecttype) VALUES (8192, 0, 7)")));
        QVERIFY(QFileInfo(written + QStringLiteral("-wal")).size() > 0);
        QVERIFY(QFile::copy(written, path));
        QVERIFY(QFile::copy(written + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    // Reading it writes nothing beside it: no shared-memory file, and the
    // log stays as it was.
    const QStringList folder = QDir(dir.path()).entryList(QDir::Files);
    const QByteArray log = fileContent(path + QStringLiteral("-wal"));
    ObjectDataBase db;
    QVERIFY2(db.openDataBase(path, true), qPrintable(db.getLastErrorString()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), folder);
    QCOMPARE(fileContent(path + QStringLiteral("-wal")), log);
    QVERIFY(workingCopies().filter(QStringLiteral("-")).isEmpty());
    QCOMPARE(db.getGeneralSettingsValue(QStringLiteral("marker")), QStringLiteral("in the log"));
    QVERIFY(db.existIndex(0, 0x2000));

    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("saved")));
    QVERIFY(db.saveDataBase(QString()));
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
    QCOMPARE(marker(path), QStringLiteral("saved"));
    ObjectDataBase back;
    QVERIFY(back.openDataBase(path, true));
    QVERIFY(back.existIndex(0, 0x2000));
}

void tst_ObjectDataBaseFileSafety::hostileProjectFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");

    const QString endless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                           "SELECT i AS %1 FROM n");
    QTest::newRow("object table a recursive view")
        << QStringLiteral("DROP TABLE Objects0\nCREATE VIEW Objects0 AS ") + endless.arg("objectindex")
        << "Objects0 is a view, not a table.";
    QTest::newRow("CAN identifier table a recursive view")
        << QStringLiteral("DROP TABLE CANIDs0\nCREATE VIEW CANIDs0 AS ") + endless.arg("canid")
        << "CANIDs0 is a view, not a table.";
    QTest::newRow("trigger on the settings")
        << QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON GeneralSettings BEGIN DELETE FROM Objects0; END")
        << "The file holds the trigger wipe.";
    QTest::newRow("FIFO") << "fifo" << "is a FIFO, not a regular file.";
    QTest::newRow("link to /dev/zero") << "link" << "is a device, not a regular file.";
    QTest::newRow("folder") << "folder" << "is a folder, not a regular file.";
    QTest::newRow("larger than 1 GiB") << "large" << "is too large";
}

// Files that would never end being read are refused at once, and the
// project that was open stays open.
void tst_ObjectDataBaseFileSafety::hostileProjectFiles()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.qvxp"));
    const QString good = dir.filePath(QStringLiteral("good.qvxp"));
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("good")));
        QVERIFY(db.saveDataBase(good));
    }
    const QByteArray name = QFile::encodeName(path);
    if (damage == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (damage == QLatin1String("link")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (damage == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (damage == QLatin1String("large")) {
        // A sparse file: nothing of it is on the disk.
        QVERIFY(QFile::copy(good, path));
        QCOMPARE(::truncate(name.constData(), (off_t(1) << 30) + 1), 0);
    } else {
        QVERIFY(QFile::copy(good, path));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery q(other);
        for (const QString &statement : damage.split(QLatin1Char('\n')))
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    ObjectDataBase db;
    QVERIFY(db.openDataBase(good, true));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!db.openDataBase(path, true));
    qInfo("refused in %lld ms", clock.elapsed());
    QVERIFY2(db.getLastErrorString().contains(reason), qPrintable(db.getLastErrorString()));
    QCOMPARE(db.getGeneralSettingsValue(QStringLiteral("marker")), QStringLiteral("good"));
}

void tst_ObjectDataBaseFileSafety::hostileTextForms_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("1.5 GiB") << "large" << "is too large (1610612736 bytes, at most 1073741824)";
    QTest::newRow("FIFO") << "fifo" << "does not exist or cannot be read: <path> is a FIFO, not a regular file.";
    QTest::newRow("link to /dev/zero")
        << "link" << "does not exist or cannot be read: <path> is a device, not a regular file.";
    // Its size says 0; it reads without end.
    QTest::newRow("link to /proc/self/pagemap") << "endless" << "is too large (more than 1073741824 bytes).";
}

// A text form is refused above the size a project file may have, and one
// that would never end being read is refused at once; the project that was
// open stays open.
void tst_ObjectDataBaseFileSafety::hostileTextForms()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.qvxt"));
    if (damage == QLatin1String("large")) {
        // Sparse: a valid start, and nothing of the rest on the disk.
        writeFile(path, "[GeneralSettings]\nmarker=large\n");
        QVERIFY(QFile(path).resize((qint64(3) << 30) / 2));
    } else if (damage == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QFile::link(damage == QLatin1String("endless") ? QStringLiteral("/proc/self/pagemap")
                                                               : QStringLiteral("/dev/zero"),
                            path));
    }
    reason.replace(QStringLiteral("<path>"), path);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("marker"), QStringLiteral("good")));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!db.openDataBase(path, true));
    qInfo("refused in %lld ms", clock.elapsed());
    QVERIFY2(db.getLastErrorString().contains(path), qPrintable(db.getLastErrorString()));
    QVERIFY2(db.getLastErrorString().contains(reason), qPrintable(db.getLastErrorString()));
    QCOMPARE(db.getGeneralSettingsValue(QStringLiteral("marker")), QStringLiteral("good"));

    // The converter on its own does not read it either, and the hash of
    // what is opened stops past the bound too.
    if (damage == QLatin1String("large") || damage == QLatin1String("endless")) {
        DatabaseTextConverter converter;
        converter.setTextInputfile(path);
        QString why;
        QVERIFY(!converter.inputIsProjectText(&why));
        QVERIFY2(why.contains(QLatin1String("more than the 1073741824 bytes")), qPrintable(why));
        if (damage == QLatin1String("endless")) {
            const ProjectFileState state = ProjectFileState::of(path);
            QCOMPARE(state.size, RegularFile::kMaxProjectFileSize + 1);
            QVERIFY(state.hash.isEmpty());
        }
    }
}

void tst_ObjectDataBaseFileSafety::textFilesThatAreNoTextForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QString text = QStringLiteral("[GeneralSettings]\nco_node_id=5\n");
    QByteArray utf16("\xff\xfe", 2);
    for (const QChar c : text)
        utf16 += QByteArray(reinterpret_cast<const char *>(&c), 2);
    QByteArray sqlite("SQLite format 3\0", 16);
    sqlite += QByteArray(84, '\0') + "[GeneralSettings]\n";

    QTest::newRow("empty") << QByteArray() << "the file is empty";
    QTest::newRow("UTF-16") << utf16 << "UTF-16";
    QTest::newRow("SQLite project renamed") << sqlite << "SQLite";
    QTest::newRow("binary") << QByteArray("[Nodes]\n\x01\x02\x03\x89PNG", 15) << "not a text file";
    QTest::newRow("other INI file") << QByteArray("[General]\nwindow=3\n") << "none of the groups";
    // A control character far into the file, past the first blocks read.
    QByteArray late("[GeneralSettings]\nco_node_id=5\nComment=");
    late += QByteArray(70000, 'x') + '\x02' + "\n";
    QTest::newRow("binary byte far into the file") << late << "not a text file";
}

void tst_ObjectDataBaseFileSafety::textFilesThatAreNoTextForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foreign.qvxt"));
    writeFile(path, bytes);

    // The open fails and leaves the project that was open before.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(!db.openDataBase(path, true));
    QVERIFY2(db.getLastErrorString().contains(path), qPrintable(db.getLastErrorString()));
    QVERIFY2(db.getLastErrorString().contains(reason), qPrintable(db.getLastErrorString()));
    QVERIFY(db.existIndex(0, 0x2000));
    QCOMPARE(fileContent(path), bytes);
}

void tst_ObjectDataBaseFileSafety::windows1252TextForm()
{
    const QString name = QStringLiteral("Größe in µm – Ölstand");
    const QByteArray bytes = QTextCodec::codecForName("windows-1252")->fromUnicode(
        QStringLiteral("[DescriptionSettings]\nVendorName=Müller\n[Objects0]\n0x2000\\name=") + name
        + QStringLiteral("\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ansi.qvxt"));
    writeFile(path, bytes);

    ObjectDataBase db;
    QVERIFY2(db.openDataBase(path, true), qPrintable(db.getLastErrorString()));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db.getIndexData(0, 0x2000, object));
    QCOMPARE(object.name, name);
    QCOMPARE(db.getDescriptionSettingsValue(QStringLiteral("VendorName")), QStringLiteral("Müller"));
}

void tst_ObjectDataBaseFileSafety::utf8CharacterAcrossChunks()
{
    // The text is checked for UTF-8 chunk by chunk: a character cut by the
    // end of a chunk still makes valid UTF-8, a cut one at the file's end
    // does not.
    for (int offset = 65533; offset <= 65536; ++offset) {
        QByteArray bytes("[Objects0]\n0x2000\\name=");
        bytes += QByteArray(offset - bytes.size(), 'a') + "\xe2\x80\x93" + "\n";
        QByteArray codec;
        QVERIFY(DatabaseTextConverter::inspectTextBytes(bytes, codec).isEmpty());
        QCOMPARE(codec, QByteArray("UTF-8"));
    }
    QByteArray cut("[Objects0]\n0x2000\\name=");
    cut += QByteArray(65536 - cut.size() - 1, 'a') + "\xe2\x80";
    QByteArray codec;
    QVERIFY(DatabaseTextConverter::inspectTextBytes(cut, codec).isEmpty());
    QCOMPARE(codec, QByteArray("windows-1252"));
}

void tst_ObjectDataBaseFileSafety::textFormLosses_data()
{
    using Change = std::function<bool(ObjectDataBase &)>;
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("lost");

    QTest::newRow("new project") << Change([](ObjectDataBase &) { return true; }) << QStringList();
    QTest::newRow("objects, settings and a second line")
        << Change([](ObjectDataBase &db) {
               return db.addNode(1, ObjectDataBase::NODE_DATA_T())
                   && db.addIndex(1, 0x2000, ObjectDataBase::INDEX_DATA_T())
                   && db.setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("9"));
           })
        << QStringList();
    QTest::newRow("parameter group") << Change([](ObjectDataBase &db) {
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("Engine");
        pgn.direction = 0x55;
        return db.addPGN(0, 0xFEF1, pgn);
    }) << QStringList{QStringLiteral("parameter groups")};
    QTest::newRow("J1939 setting and UDS service")
        << Change([](ObjectDataBase &db) {
               db.setUDSServiceActive(0, UDS::SID(0x85), !db.isUDSServiceActive(0, UDS::SID(0x85)));
               return db.setJ1939SettingsValue(QStringLiteral("safetysupport"), QStringLiteral("1"));
           })
        << QStringList{QStringLiteral("J1939 settings")};
    QTest::newRow("UDS services and per-line settings copies")
        << Change([](ObjectDataBase &db) {
               return db.setUDSServiceSessions(0, UDS::SID(0x85), QStringLiteral("0x2,0x3"))
                   && db.copyGeneralSettingsToNode(&db, 0);
           })
        << QStringList();
    QTest::newRow("CAN identifier") << Change([](ObjectDataBase &db) {
        ObjectDataBase::CANID id;
        id.name = QStringLiteral("Status");
        return db.addCANID(0, 0x181, id);
    }) << QStringList{QStringLiteral("CAN identifiers")};
}

void tst_ObjectDataBaseFileSafety::textFormLosses()
{
    using Change = std::function<bool(ObjectDataBase &)>;
    QFETCH(Change, change);
    QFETCH(QStringList, lost);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(change(db));
    QCOMPARE(db.textFormLosses(), lost);

    // The sentence the programs show before such a save, for text-form
    // names only.
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("p.qvxt"));
    const QString notice =
        lost.isEmpty() ? QString() : QStringLiteral("The text form does not keep: %1.").arg(lost.join(", "));
    QCOMPARE(db.textFormLossNotice(text), notice);
    QCOMPARE(db.textFormLossNotice(dir.filePath(QStringLiteral("p.qvxp"))), QString());
    // A save that left data out leaves the project changed: its file does
    // not hold it.
    QVERIFY(db.saveDataBase(text));
    QCOMPARE(db.textFormLossNotice(), notice);
    QCOMPARE(db.changedSinceCleanState(), !lost.isEmpty());
    QVERIFY(db.saveDataBase(dir.filePath(QStringLiteral("p.qvxp"))));
    QVERIFY(!db.changedSinceCleanState());
}

void tst_ObjectDataBaseFileSafety::lockSeenFromOutside_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("state");
    for (const char *file : {"p.qvxp", "p.qvxt"}) {
        for (const char *state : {"unlocked", "saved by another program", "shared by another program"})
            QTest::addRow("%s, %s", file, state) << file << state;
    }
    QTest::newRow("no file") << "p.qvxp" << "none";
    QTest::newRow("FIFO") << "p.qvxp" << "FIFO";
}

// Whether another program holds a project file's lock (a save's, or any
// lock a save cannot take beside it) is seen without waiting for it, and a
// save told to try the lock once is refused at once while it is held,
// leaving the file as it was.
void tst_ObjectDataBaseFileSafety::lockSeenFromOutside()
{
    QFETCH(QString, file);
    QFETCH(QString, state);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    if (state == QLatin1String("FIFO")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(!ProjectFileWriter::isLockedElsewhere(path));
        return;
    }
    if (state == QLatin1String("none")) {
        QVERIFY(!ProjectFileWriter::isLockedElsewhere(path));
        return;
    }
    QVERIFY(db.saveDataBase(path));
    QFile other(path);
    QVERIFY(other.open(QIODevice::ReadOnly));
    const QByteArray before = other.readAll();
    const bool saving = state != QLatin1String("unlocked");
    if (state == QLatin1String("saved by another program"))
        QCOMPARE(::flock(other.handle(), LOCK_EX), 0);
    else if (saving)
        QCOMPARE(::flock(other.handle(), LOCK_SH), 0);
    QCOMPARE(ProjectFileWriter::isLockedElsewhere(path), saving);

    db.setSaveLockWait(0);
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("user_tx_cob"), QStringLiteral("4")));
    QCOMPARE(db.saveDataBase(QString()), !saving);
    QCOMPARE(db.projectFileChangedByOther(), saving);
    if (saving) {
        QCOMPARE(db.getLastErrorString(),
                 QStringLiteral("The project file %1 is being saved by another program; it was not saved.").arg(path));
        QFile now(path);
        QVERIFY(now.open(QIODevice::ReadOnly));
        QCOMPARE(now.readAll(), before);
    }
    // The look took no lock of its own that stays.
    other.close();
    QVERIFY(!ProjectFileWriter::isLockedElsewhere(path));
    QVERIFY(db.saveDataBase(QString()));
}

QTEST_MAIN(tst_ObjectDataBaseFileSafety)
#include "tst_objectdatabase_filesafety.moc"
