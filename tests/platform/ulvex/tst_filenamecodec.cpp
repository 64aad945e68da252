// File names that are not UTF-8 survive the way through QString: decoded
// and encoded again they are the same bytes, and a file of such a name is
// found and written through Qt.

#include "filenamecodec.h"

#include <QtTest>
#include <QTextCodec>

#include <sys/stat.h>

class tst_FileNameCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bytesRoundTrip_data();
    void bytesRoundTrip();
    void sequenceCutBetweenChunks();
    void fileOfSuchANameIsFound();
};

void tst_FileNameCodec::initTestCase()
{
    // The test runs in a UTF-8 or C locale, where Qt decodes names as UTF-8.
    if (QTextCodec::codecForLocale()->mibEnum() != 106)
        QSKIP("the locale's encoding is not UTF-8");
    FileNameCodec::install();
    QVERIFY(QTextCodec::codecForLocale()->mibEnum() != 106);
}

void tst_FileNameCodec::bytesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // empty: not compared

    QTest::newRow("ASCII") << QByteArray("/tmp/pump.qvxt") << QStringLiteral("/tmp/pump.qvxt");
    QTest::newRow("UTF-8") << QByteArray("/tmp/Pr\xc3\xbc" "fstand") << QStringLiteral("/tmp/Prüfstand");
    QTest::newRow("beyond the basic plane") << QByteArray("\xf0\x9f\x94\xa7") << QString::fromUcs4(U"\U0001F527");
    QTest::newRow("Latin-1 byte") << QByteArray("/tmp/Pr\xfc" "fstand") << QString();
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << QString();
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QString();
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QString();
    QTest::newRow("cut at the end") << QByteArray("name\xe2\x80") << QString();
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QString();
    QTest::newRow("all high bytes") << [] {
        QByteArray all;
        for (int b = 0x80; b <= 0xFF; ++b)
            all += char(b);
        return all;
    }() << QString();
}

void tst_FileNameCodec::bytesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const QString decoded = QFile::decodeName(bytes);
    if (!text.isEmpty())
        QCOMPARE(decoded, text);
    else
        QVERIFY(!decoded.contains(QChar(QChar::ReplacementCharacter)));
    QCOMPARE(QFile::encodeName(decoded), bytes);
    QCOMPARE(QString::fromLocal8Bit(bytes).toLocal8Bit(), bytes);
}

void tst_FileNameCodec::sequenceCutBetweenChunks()
{
    const QByteArray bytes("a\xc3\xbc" "b\xf0\x9f\x94\xa7" "c\xff" "d");
    for (int cut = 0; cut <= bytes.size(); ++cut) {
        QTextDecoder decoder(QTextCodec::codecForLocale());
        QString text = decoder.toUnicode(bytes.left(cut));
        text += decoder.toUnicode(bytes.mid(cut));
        QCOMPARE(text, QFile::decodeName(bytes));
    }
}

void tst_FileNameCodec::fileOfSuchANameIsFound()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/Pr\xfc" "fstand";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    const QString path = QFile::decodeName(folder) + QStringLiteral("/pump.qvxt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QDir(QFile::decodeName(folder)).entryList(QDir::Files), QStringList{QStringLiteral("pump.qvxt")});
    // The folder is listed under the name that finds it again.
    const QStringList listed = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(QFile::encodeName(dir.filePath(listed.first())), folder);
}

QTEST_APPLESS_MAIN(tst_FileNameCodec)
#include "tst_filenamecodec.moc"
