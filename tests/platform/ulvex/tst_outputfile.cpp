// The writer of generated files: a target name that is no regular file is
// refused and what stands behind it is left as it was; a regular file is
// replaced as a whole, also in a folder reached through a link. The
// previous file of a name is read once, without following a link; the new
// files that killed programs left are removed, and nothing else is.

#include "outputfile.h"

#include "openwatch.h"

#include <QtTest>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool isFifo(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// The process id of a program that has ended.
qint64 endedProcess()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    if (!ended.waitForStarted())
        return 0;
    const qint64 pid = ended.processId();
    return ended.waitForFinished() ? pid : 0;
}

} // namespace

class tst_OutputFile : public QObject
{
    Q_OBJECT

private slots:
    void namesThatAreNoRegularFileAreRefused_data();
    void namesThatAreNoRegularFileAreRefused();
    void nameChangedToLinkWhileWritingIsRefused();
    void regularFileIsReplaced();
    void folderReachedThroughLink();
    void cancelLeavesTarget();
    void readExistingOpensOnce_data();
    void readExistingOpensOnce();
    void temporaryHasOwnName();
    void leftoversOfKilledProgramsRemoved();
    void keepExistingLeavesFile();
};

void tst_OutputFile::namesThatAreNoRegularFileAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("link to a file outside") << "link" << "it is a symbolic link";
    QTest::newRow("link to nothing") << "dangling" << "it is a symbolic link";
    QTest::newRow("link to a FIFO outside") << "linkfifo" << "it is a symbolic link";
    QTest::newRow("link to a device") << "linkdevice" << "it is a symbolic link";
    QTest::newRow("FIFO") << "fifo" << "it is a FIFO";
    QTest::newRow("folder") << "folder" << "it is a folder";
}

void tst_OutputFile::namesThatAreNoRegularFileAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QTemporaryDir outside;
    const QString name = folder.filePath(QStringLiteral("gen_define.h"));
    const QString target = outside.filePath(QStringLiteral("target"));
    if (kind == QLatin1String("link")) {
        QVERIFY(writeFile(target, "outside\n"));
        QVERIFY(QFile::link(target, name));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(target, name));
    } else if (kind == QLatin1String("linkfifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        QVERIFY(QFile::link(target, name));
    } else if (kind == QLatin1String("linkdevice")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), name));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkdir(name));
    }

    QVERIFY(OutputFile::refusalOf(name).startsWith(reason));
    OutputFile file(name);
    QVERIFY(!file.open(QIODevice::WriteOnly | QIODevice::Text));
    QVERIFY2(file.errorString().startsWith(reason), qPrintable(file.errorString()));

    // Nothing was made or changed, in the folder or outside it.
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                           | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{QStringLiteral("gen_define.h")});
    if (kind == QLatin1String("link"))
        QCOMPARE(readFile(target), QByteArray("outside\n"));
    if (kind == QLatin1String("dangling"))
        QVERIFY(!QFileInfo::exists(target) && QFileInfo(name).isSymLink());
    if (kind == QLatin1String("linkfifo"))
        QVERIFY(isFifo(target));
    if (kind == QLatin1String("fifo"))
        QVERIFY(isFifo(name));
    if (kind == QLatin1String("linkdevice"))
        QVERIFY(QFileInfo(name).isSymLink());
}

// A name put in place of the target while the file was written is not
// replaced either.
void tst_OutputFile::nameChangedToLinkWhileWritingIsRefused()
{
    QTemporaryDir folder;
    QTemporaryDir outside;
    const QString name = folder.filePath(QStringLiteral("gen_objdict.c"));
    const QString target = outside.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target, "outside\n"));

    OutputFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("generated\n"), qint64(10));
    QVERIFY(QFile::link(target, name));
    QVERIFY(!file.commit());
    QVERIFY(file.errorString().startsWith(QLatin1String("it is a symbolic link")));
    QCOMPARE(readFile(target), QByteArray("outside\n"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("gen_objdict.c")});
}

void tst_OutputFile::regularFileIsReplaced()
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("pump.eds"));
    QVERIFY(writeFile(name, "old\n"));
    QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QFileDevice::Permissions permissions = QFile::permissions(name);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &before), 0);

    QVERIFY(OutputFile::refusalOf(name).isEmpty());
    OutputFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QCOMPARE(file.fileName(), name);
    file.write("new\n");
    // The target keeps its text until the commit.
    QCOMPARE(readFile(name), QByteArray("old\n"));
    QVERIFY(file.commit());
    QCOMPARE(readFile(name), QByteArray("new\n"));
    QCOMPARE(QFile::permissions(name), permissions);
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &after), 0);
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pump.eds")});

    // A new name is made.
    OutputFile fresh(folder.filePath(QStringLiteral("gen_define.h")));
    QVERIFY(fresh.open(QIODevice::WriteOnly));
    fresh.write("x");
    QVERIFY(fresh.commit());
    QCOMPARE(readFile(folder.filePath(QStringLiteral("gen_define.h"))), QByteArray("x"));
}

// Links in the folder's own path are followed: the files land in the folder
// the link leads to.
void tst_OutputFile::folderReachedThroughLink()
{
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("real")));
    QVERIFY(QFile::link(base.filePath(QStringLiteral("real")), base.filePath(QStringLiteral("linked"))));
    const QString name = base.filePath(QStringLiteral("linked/gen_define.h"));
    QVERIFY(OutputFile::refusalOf(name).isEmpty());
    OutputFile file(name);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.write("through the link\n");
    QVERIFY(file.commit());
    QCOMPARE(readFile(base.filePath(QStringLiteral("real/gen_define.h"))), QByteArray("through the link\n"));
    QVERIFY(QFileInfo(base.filePath(QStringLiteral("linked"))).isSymLink());
}

void tst_OutputFile::cancelLeavesTarget()
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("gen_define.h"));
    QVERIFY(writeFile(name, "old\n"));
    {
        OutputFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half");
        file.cancelWriting();
    }
    {
        // Destroyed without a commit.
        OutputFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    QCOMPARE(readFile(name), QByteArray("old\n"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("gen_define.h")});
}

void tst_OutputFile::readExistingOpensOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("found");
    QTest::addColumn<QString>("reason");

    QTest::newRow("regular file") << "file" << int(OutputFile::Regular) << "";
    QTest::newRow("nothing") << "missing" << int(OutputFile::Missing) << "";
    QTest::newRow("link to a file outside") << "link" << int(OutputFile::NoRegularFile) << "it is a symbolic link";
    QTest::newRow("link to a FIFO outside") << "linkfifo" << int(OutputFile::NoRegularFile) << "it is a symbolic link";
    QTest::newRow("link to a device") << "linkdevice" << int(OutputFile::NoRegularFile) << "it is a symbolic link";
    QTest::newRow("FIFO") << "fifo" << int(OutputFile::NoRegularFile) << "it is a FIFO";
    QTest::newRow("folder") << "folder" << int(OutputFile::NoRegularFile) << "it is a folder";
    QTest::newRow("past the bound (sparse)") << "large" << int(OutputFile::NotOpened) << "it has more than 1048576 bytes";
    // A file of the system whose size says 0 and that reads without end.
    QTest::newRow("size 0, endless") << "endless" << int(OutputFile::NotOpened) << "it has more than 1048576 bytes";
}

// Only a regular file of that very name is read; a FIFO does not block the
// reader, and nothing a link points to is opened. What is read stops one
// byte past the bound, whatever size the file reports.
void tst_OutputFile::readExistingOpensOnce()
{
    QFETCH(QString, kind);
    QFETCH(int, found);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QTemporaryDir outside;
    const QString name = folder.filePath(QStringLiteral("gen_define.h"));
    const QString target = outside.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target, "outside\n"));
    const QString fifo = outside.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(name, "previous\n"));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, name));
    else if (kind == QLatin1String("linkfifo"))
        QVERIFY(QFile::link(fifo, name));
    else if (kind == QLatin1String("linkdevice"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(name));
    else if (kind == QLatin1String("large"))
        QVERIFY(writeFile(name, "previous\n") && ::truncate(QFile::encodeName(name).constData(), (1 << 20) + 1) == 0);
    const QString read = kind == QLatin1String("endless") ? QStringLiteral("/proc/self/pagemap") : name;

    const OpenWatch watch(outside.path());
    QVERIFY(watch.isValid());
    QByteArray content = "stale";
    OutputFile::Found result = OutputFile::Regular;
    QString text;
    QCOMPARE(OutputFile::readExisting(read, 1 << 20, content, &result, &text), found == OutputFile::Regular);
    QCOMPARE(int(result), found);
    QVERIFY2(reason.isEmpty() ? text.isEmpty() : text.startsWith(reason), qPrintable(text));
    QCOMPARE(content, kind == QLatin1String("file") ? QByteArray("previous\n") : QByteArray());
    QVERIFY(!watch.seen());
    QCOMPARE(readFile(target), QByteArray("outside\n"));
}

// The new file is hidden, named after its target and this process, and
// locked while it is written; it is gone once the target has its text.
void tst_OutputFile::temporaryHasOwnName()
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("pump.eds"));
    OutputFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("new\n");
    const QStringList during = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(during.size(), 1);
    const QRegularExpression own(QStringLiteral("^\\.pump\\.eds\\.zvx%1-[0-9a-f]{8}\\.tmp$").arg(::getpid()));
    QVERIFY2(own.match(during.first()).hasMatch(), qPrintable(during.first()));
    QVERIFY(OutputFile::isTemporaryName(QFile::encodeName(during.first())));

    // Another program (here: another descriptor) cannot take the lock.
    const int fd = ::open(QFile::encodeName(folder.filePath(during.first())).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
    ::close(fd);

    QVERIFY(file.commit());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pump.eds")});

    // A name too long for a suffix still gets a new file of that kind.
    const QString longName = folder.filePath(QString(240, QLatin1Char('x')) + QStringLiteral(".c"));
    OutputFile longFile(longName);
    QVERIFY2(longFile.open(QIODevice::WriteOnly), qPrintable(longFile.errorString()));
    QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("pump.eds"));
    QCOMPARE(names.size(), 1);
    QVERIFY(OutputFile::isTemporaryName(QFile::encodeName(names.first())));
    QVERIFY(longFile.commit());
}

// Only a regular file whose name is a new file's name exactly, of a program
// that has ended and holds no lock on it, is removed; links are not
// followed, FIFOs not waited on.
void tst_OutputFile::leftoversOfKilledProgramsRemoved()
{
    const qint64 ended = endedProcess();
    QVERIFY(ended > 0);
    QTemporaryDir folder;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target, "outside\n"));
    auto own = [](const char *base, qint64 pid) {
        return QStringLiteral(".%1.zvx%2-0123abcd.tmp").arg(QLatin1String(base)).arg(pid);
    };

    const QStringList removed{own("gen_define.h", ended), own("pump.eds", ended)};
    const QStringList kept{
        own("gen_objdict.c", ::getpid()),          // this program's own
        own("gen_mp.c", ::getppid()),              // a program that still runs
        QStringLiteral("gen_define.h.a1b2c3"),     // other programs' temporaries
        QStringLiteral(".gen_define.h.zvx%1-0123ABCD.tmp").arg(ended),
        QStringLiteral(".gen_define.h.zvx%1-0123abc.tmp").arg(ended),
        QStringLiteral(".gen_define.h.zvx%1-0123abcd.tmp.bak").arg(ended),
        QStringLiteral("gen_define.h.zvx%1-0123abcd.tmp").arg(ended),
        QStringLiteral(".gen_define.h.zvx0-0123abcd.tmp"),
        own("x", ended) + QLatin1Char('\n'),          // a user's file: the name goes on
        QStringLiteral("notes.txt")};
    for (const QString &name : removed + kept)
        QVERIFY(writeFile(folder.filePath(name), "left\n"));
    // Names of the pattern that are no regular files, or a file still locked.
    const QString link = own("gen_sdg.c", ended);
    QVERIFY(QFile::link(target, folder.filePath(link)));
    const QString fifo = own("gen_pgn.c", ended);
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(fifo)).constData(), 0600), 0);
    const QString locked = own("pump.xdd", ended);
    QVERIFY(writeFile(folder.filePath(locked), "left\n"));
    const int lock = ::open(QFile::encodeName(folder.filePath(locked)).constData(), O_RDONLY);
    QVERIFY(lock >= 0);
    QCOMPARE(::flock(lock, LOCK_EX), 0);

    const OpenWatch watch(outside.path());
    QVERIFY(watch.isValid());
    QCOMPARE(OutputFile::removeLeftovers(folder.path()), removed.size());
    ::close(lock);
    QVERIFY(!watch.seen());

    QStringList expected = kept + QStringList{link, fifo, locked};
    expected.sort();
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name),
             expected);
    QCOMPARE(readFile(target), QByteArray("outside\n"));
    QVERIFY(QFileInfo(folder.filePath(link)).isSymLink());

    // Unlocked now, the last one goes too.
    QCOMPARE(OutputFile::removeLeftovers(folder.path()), 1);
    QVERIFY(!QFile::exists(folder.filePath(locked)));
}

// A copy that must not replace what has the name meanwhile keeps it.
void tst_OutputFile::keepExistingLeavesFile()
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("__qvxerrorlog.txt.bak"));
    OutputFile first(name);
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.write("first\n");
    OutputFile second(name);
    QVERIFY(second.open(QIODevice::WriteOnly));
    second.write("second\n");
    QVERIFY(first.commit(OutputFile::KeepExisting));
    QVERIFY(!second.commit(OutputFile::KeepExisting));
    QCOMPARE(readFile(name), QByteArray("first\n"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(name).fileName()});
}

QTEST_APPLESS_MAIN(tst_OutputFile)
#include "tst_outputfile.moc"
