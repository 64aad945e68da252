// The reading layer for files named by users and projects: only a regular
// file is opened for reading, whatever stands at the name when it is
// opened, and what is read stops one byte past its bound, whatever size
// the file reports.

#include "regularfile.h"

#include "openwatch.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString sSwapName;
QString sSwapTarget;

// Puts a link to the FIFO in place of the file right before the open.
void swapForFifo(const QString &path)
{
    if (path != sSwapName)
        return;
    QFile::remove(path);
    QFile::link(sSwapTarget, path);
}

} // namespace

class tst_RegularFile : public QObject
{
    Q_OBJECT

private slots:
    void namesThatAreNoRegularFile_data();
    void namesThatAreNoRegularFile();
    void readsStopPastTheBound_data();
    void readsStopPastTheBound();
};

void tst_RegularFile::namesThatAreNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("refuseLinks");
    QTest::newRow("FIFO") << "fifo" << "is a FIFO, not a regular file." << false;
    QTest::newRow("link to a FIFO") << "link" << "is a FIFO, not a regular file." << false;
    // A regular file when it was named, a FIFO when it is opened.
    QTest::newRow("file swapped for a FIFO") << "swapped" << "is a FIFO, not a regular file." << false;
    QTest::newRow("folder") << "folder" << "is a folder, not a regular file." << false;
    // A reader that refuses links follows none, to a FIFO or a file.
    QTest::newRow("link to a FIFO, links refused") << "link" << "is a symbolic link, not a regular file." << true;
    QTest::newRow("link to a file, links refused")
        << "link to file" << "is a symbolic link, not a regular file." << true;
    QTest::newRow("file swapped for a link, links refused")
        << "swapped" << "is a symbolic link, not a regular file." << true;
}

// Refused at once with the name and what it is, and nothing that stands at
// the name is opened (a device would act on an open, a FIFO's writer would
// go on): the watch of the FIFO's folder sees no open. check() refuses the
// same with the same words.
void tst_RegularFile::namesThatAreNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(bool, refuseLinks);

    QTemporaryDir dir;
    QTemporaryDir fifoDir;
    const QString fifo = fifoDir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString path = dir.filePath(QStringLiteral("input.qvxp"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == QLatin1String("link to file")) {
        const QString target = dir.filePath(QStringLiteral("target.qvxp"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("text\n");
        QVERIFY(QFile::link(target, path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("text\n");
    }
    const OpenWatch watch(fifoDir.path());
    QVERIFY(watch.isValid());

    for (bool checkOnly : {false, true}) {
        // check() follows links.
        if (checkOnly && refuseLinks)
            continue;
        if (kind == QLatin1String("swapped")) {
            QFile::remove(path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            sSwapName = path;
            sSwapTarget = fifo;
            RegularFile::setOpenHook(swapForFifo);
        }
        QFile file;
        QString error;
        const RegularFile::Links links = refuseLinks ? RegularFile::RefuseLinks : RegularFile::FollowLinks;
        const bool opened = checkOnly ? RegularFile::check(path, 1 << 20, error)
                                      : RegularFile::open(path, 1 << 20, file, error, links);
        RegularFile::setOpenHook(nullptr);
        QVERIFY(!opened);
        QCOMPARE(error, path + QLatin1Char(' ') + reason);
        QVERIFY(!file.isOpen());
    }
    QVERIFY(!watch.seen());
}

void tst_RegularFile::readsStopPastTheBound_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("at the bound") << "bound" << true;
    QTest::newRow("a byte past the bound") << "past" << false;
    // Its size says 0; it reads without end.
    QTest::newRow("size 0, endless") << "endless" << false;
}

// What a file reports of its size bounds nothing: the read stops one byte
// past the bound and refuses the file with its name.
void tst_RegularFile::readsStopPastTheBound()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    constexpr qint64 bound = 1 << 20;

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("input.qvxt"));
    if (kind == QLatin1String("endless")) {
        path = QStringLiteral("/proc/self/pagemap");
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kind == QLatin1String("bound") ? bound : bound + 1));
    }
    // Opened without a bound of its size, so that the read meets it.
    QFile file;
    QString error;
    QVERIFY2(RegularFile::open(path, std::numeric_limits<qint64>::max(), file, error), qPrintable(error));
    QByteArray bytes = "stale";
    bool pastBound = true;
    QCOMPARE(RegularFile::readAll(file, path, bound, bytes, error, &pastBound), read);
    QCOMPARE(pastBound, !read);
    QCOMPARE(bytes.size(), read ? int(bound) : 0);
    if (!read)
        QCOMPARE(error, path + QStringLiteral(" is too large (more than 1048576 bytes)."));

    // A part of it: the bound of bytes at most, and whether it goes on.
    file.close();
    QVERIFY2(RegularFile::open(path, std::numeric_limits<qint64>::max(), file, error), qPrintable(error));
    bool more = read;
    QVERIFY(RegularFile::readPart(file, bound, bytes, more, error));
    QCOMPARE(bytes.size(), int(bound));
    QCOMPARE(more, !read);
}

QTEST_MAIN(tst_RegularFile)
#include "tst_regularfile.moc"
