#include "helper.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

class tst_Helper : public QObject
{
    Q_OBJECT

private slots:
    void substituteVariables_data();
    void substituteVariables();
    void utf8ArrayString_data();
    void utf8ArrayString();
    void utf8ArrayStringCompilesToTheSameBytes();
    void utf8ByteArray();
    void modifyLineEnding_data();
    void modifyLineEnding();
    void modifyLineEndingRefusals();
    void modifyLineEndingKeepsFileOnFailedWrite();

private:
    static bool writeFile(const QString& path, const QByteArray& content);
    static QByteArray readFile(const QString& path);
};

bool tst_Helper::writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray tst_Helper::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void tst_Helper::substituteVariables_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "TPDO communication parameter" << 1 << "TPDO communication parameter";
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("lone dollar") << "cost $ 5" << 2 << "cost $ 5";
    QTest::newRow("C expression") << "&(app.value[3])" << 3 << "&(app.value[3])";

    QTest::newRow("nodeid offset") << "$NODEID+0x180" << 1 << "0x180";
    QTest::newRow("nodeid lower case, blanks") << "$nodeid + 0x200" << 1 << "0x200";
    QTest::newRow("nodeid in a name") << "RPDO $NODEID+0x200 map" << 1 << "RPDO 0x200 map";
    QTest::newRow("nodeid alone") << "$NODEID" << 0 << "0x0";
    QTest::newRow("nodeid decimal terms") << "$NODEID+1536-1" << 0 << "0x5ff";
    QTest::newRow("nodeid negative kept") << "$NODEID-1" << 0 << "$NODEID-1";
    QTest::newRow("nodeid malformed term kept") << "$NODEID+12ab" << 0 << "$NODEID+12ab";
    QTest::newRow("nodeid invalid octal kept") << "$NODEID+08" << 0 << "$NODEID+08";
    QTest::newRow("nodeid too large kept") << "$NODEID+0x100000000" << 0 << "$NODEID+0x100000000";
    QTest::newRow("longer word kept") << "$NODEIDX" << 0 << "$NODEIDX";

    QTest::newRow("device number") << "VDN $s" << 3 << "VDN 3";
    QTest::newRow("zero-based index") << "ebData[$z].virtualDevice" << 3 << "ebData[2].virtualDevice";
    QTest::newRow("zero-based index of 0") << "ebData[$z]" << 0 << "ebData[0]";
    QTest::newRow("both and repeated") << "$s of $s at [$z]" << 12 << "12 of 12 at [11]";
    QTest::newRow("longer word not a placeholder") << "$size $zone" << 4 << "$size $zone";
    QTest::newRow("upper case not a placeholder") << "$S" << 4 << "$S";
}

void tst_Helper::substituteVariables()
{
    QFETCH(QString, text);
    QFETCH(int, subIndex);
    QFETCH(QString, expected);
    QCOMPARE(Helper::substituteVariables(text, 0x1800, quint8(subIndex)), expected);
}

void tst_Helper::utf8ArrayString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");

    QTest::newRow("ascii") << "abc" << "\"abc\"";
    QTest::newRow("empty") << "" << "\"\"";
    QTest::newRow("quote and backslash") << "a\"b\\c" << "\"a\\\"b\\\\c\"";
    QTest::newRow("comment closer stays inside") << "*/" << "\"*/\"";
    QTest::newRow("umlaut") << QString::fromUtf8("\xc3\xa4") << "\"\\303\\244\"";
    QTest::newRow("digit after escape") << QString::fromUtf8("\xc3\xa4" "1") << "\"\\303\\2441\"";
    QTest::newRow("control characters") << "a\nb\tc" << "\"a\\012b\\011c\"";
    QTest::newRow("trigraph") << "?\?=" << "\"\\?\\?=\"";
    QTest::newRow("every question mark") << "a?b ?" << "\"a\\?b \\?\"";
}

void tst_Helper::utf8ArrayString()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QCOMPARE(Helper::UTF8String2ArrayString(text), literal);
}

// The literal must be a valid initialiser of one array element and hold
// exactly the UTF-8 bytes of the text.
void tst_Helper::utf8ArrayStringCompilesToTheSameBytes()
{
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (gcc.isEmpty())
        QSKIP("gcc is not installed");

    const QStringList texts = {
        QStringLiteral("plain"),
        QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e 7\xe2\x82\xac ok"),
        QStringLiteral("quote \" back \\ slash"),
        QStringLiteral("?\?( ?\?) ?\?/"),
        QStringLiteral("ends in ?\?/"),
        QStringLiteral("?"),
        QStringLiteral("line\r\nend\x01\x7f"),
        QString::fromUtf8("\xf0\x9f\x98\x80" "0123"),
    };

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray source = "#include <stdio.h>\n#include <string.h>\n"
                        "typedef const char* UTF8_STRING;\n"
                        "static const UTF8_STRING od_const_utf8_string[] = {\n";
    QByteArray expected;
    for (int i = 0; i < texts.size(); ++i) {
        source += "\t" + Helper::UTF8String2ArrayString(texts.at(i)).toLatin1();
        source += i + 1 < texts.size() ? ",\n" : "\n";
        expected += Helper::UTF8String2ByteArray(texts.at(i)).toHex() + '\n';
    }
    source += "};\nint main(void) {\n"
              "  for (unsigned i = 0; i < sizeof od_const_utf8_string / sizeof *od_const_utf8_string; ++i) {\n"
              "    const unsigned char* p = (const unsigned char*)od_const_utf8_string[i];\n"
              "    for (size_t k = 0; k < strlen(od_const_utf8_string[i]); ++k) printf(\"%02x\", p[k]);\n"
              "    printf(\"\\n\");\n  }\n  return 0;\n}\n";
    const QString cFile = dir.filePath(QStringLiteral("strings.c"));
    const QString exe = dir.filePath(QStringLiteral("strings"));
    QVERIFY(writeFile(cFile, source));

    QProcess compiler;
    compiler.start(gcc, {QStringLiteral("-std=c99"), QStringLiteral("-Wall"), QStringLiteral("-Werror"),
                         QStringLiteral("-Wtrigraphs"), QStringLiteral("-o"), exe, cFile});
    QVERIFY(compiler.waitForFinished(60000));
    QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());

    QProcess program;
    program.start(exe, QStringList());
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.readAllStandardOutput(), expected);
}

void tst_Helper::utf8ByteArray()
{
    const QString text = QString::fromUtf8("a\xc3\xa4\xe2\x82\xac");
    QCOMPARE(Helper::UTF8String2ByteArray(text), QByteArray("a\xc3\xa4\xe2\x82\xac"));
    QCOMPARE(Helper::UTF8String2ByteArray(text).size(), 6);
    QVERIFY(Helper::UTF8String2ByteArray(QString()).isEmpty());
}

void tst_Helper::modifyLineEnding_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray mixed("a\r\nb\nc\rd\n");
    QTest::newRow("mixed to CRLF") << mixed << "\r\n" << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    QTest::newRow("mixed to LF") << mixed << "\n" << QByteArray("a\nb\nc\nd\n");
    QTest::newRow("mixed to CR") << mixed << "\r" << QByteArray("a\rb\rc\rd\r");
    QTest::newRow("CRLF to LF") << QByteArray("x\r\ny\r\n") << "\n" << QByteArray("x\ny\n");
    QTest::newRow("LF to CRLF") << QByteArray("x\ny\n") << "\r\n" << QByteArray("x\r\ny\r\n");
    QTest::newRow("CR to LF") << QByteArray("x\ry\r") << "\n" << QByteArray("x\ny\n");
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\n\n") << "\n" << QByteArray("\n\n\n");
    QTest::newRow("LF CR is two endings") << QByteArray("a\n\rb") << "\r\n" << QByteArray("a\r\n\r\nb");
    QTest::newRow("last line without ending") << QByteArray("a\nb") << "\r\n" << QByteArray("a\r\nb");
    QTest::newRow("already right") << QByteArray("a\r\n") << "\r\n" << QByteArray("a\r\n");
    QTest::newRow("empty file") << QByteArray() << "\r\n" << QByteArray();
    QTest::newRow("utf-8 kept") << QByteArray("/* \xc3\xa4 */\n") << "\r\n" << QByteArray("/* \xc3\xa4 */\r\n");
}

void tst_Helper::modifyLineEnding()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, ending);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gen_define.h"));
    QVERIFY(writeFile(path, content));
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                           | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(QFile::setPermissions(path, permissions));

    QVERIFY(Helper::modifyLineEnding(path, ending));
    QCOMPARE(readFile(path), expected);
    QCOMPARE(QFile::permissions(path), permissions);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"gen_define.h"});
}

void tst_Helper::modifyLineEndingRefusals()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // A file that the run did not generate is not an error and is not made.
    const QString missing = dir.filePath(QStringLiteral("gen_sdg.c"));
    QVERIFY(Helper::modifyLineEnding(missing, QStringLiteral("\r\n")));
    QVERIFY(!QFile::exists(missing));

    // An ending that is no line ending would merge or garble the lines.
    const QString path = dir.filePath(QStringLiteral("gen_pgn.c"));
    QVERIFY(writeFile(path, "a\nb\n"));
    for (const QString& ending : {QString(), QStringLiteral("x"), QStringLiteral("\n\n")}) {
        QVERIFY(!Helper::modifyLineEnding(path, ending));
        QCOMPARE(readFile(path), QByteArray("a\nb\n"));
    }

    // A folder in place of the file is an error, not a missing file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gen_objdict.c")));
    QVERIFY(!Helper::modifyLineEnding(dir.filePath(QStringLiteral("gen_objdict.c")), QStringLiteral("\n")));

    // A link is not rewritten, nor is the file it points to.
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target.c"));
    QVERIFY(writeFile(target, "a\nb\n"));
    const QString link = dir.filePath(QStringLiteral("gen_define.h"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(!Helper::modifyLineEnding(link, QStringLiteral("\r\n")));
    QCOMPARE(readFile(target), QByteArray("a\nb\n"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
}

// The rewrite goes through a new file beside the target; when that cannot be
// written, the target stays as it was. A file size limit makes the write
// fail whoever runs the test. A name at the file-system limit still gets its
// new file (under a shortened name) and is rewritten.
void tst_Helper::modifyLineEndingKeepsFileOnFailedWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gen_define.h"));
    QVERIFY(writeFile(path, "a\nb\n"));
    {
        struct rlimit saved;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 2;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool rewritten = Helper::modifyLineEnding(path, QStringLiteral("\r\n"));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, handler);
        QVERIFY(!rewritten);
    }
    QCOMPARE(readFile(path), QByteArray("a\nb\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"gen_define.h"});

    const QString longName = dir.filePath(QString(250, QLatin1Char('g')) + QStringLiteral(".c"));
    if (!writeFile(longName, "a\nb\n"))
        QSKIP("the file system does not take 252-character names");
    QVERIFY(Helper::modifyLineEnding(longName, QStringLiteral("\r\n")));
    QCOMPARE(readFile(longName), QByteArray("a\r\nb\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

QTEST_APPLESS_MAIN(tst_Helper)
#include "tst_helper.moc"
