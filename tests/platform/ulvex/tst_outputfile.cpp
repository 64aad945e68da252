// The writer of generated files: a target name that is no regular file is
// refused and what stands behind it is left as it was; a regular file is
// replaced as a whole, also in a folder reached through a link.

#include "outputfile.h"

#include <QtTest>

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

QTEST_APPLESS_MAIN(tst_OutputFile)
#include "tst_outputfile.moc"
