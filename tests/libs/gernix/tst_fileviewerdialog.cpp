// File viewer: title, highlighter by suffix, plain-text loading, reload
// after the file changes on disk (also when replaced by rename, and once
// for a file another program writes in many parts, the window answering
// throughout), font steps, search bar and search, deletion on close (also
// while a load is shown in parts or read); what is no regular file is
// refused, and a large, endless, long-lined or many-lined file is shown in
// part.
#include "fileviewerdialog.h"

#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestFileViewerDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        for (const QPointer<FileViewerDialog> &dialog : qAsConst(dialogs))
            delete dialog.data();
        dialogs.clear();
    }
    void titleAndHighlighter_data();
    void titleAndHighlighter();
    void unreadableFile();
    void showsPlainText();
    void reloadsAfterWrite();
    void reloadsAfterReplaceByRename();
    void reloadKeepsTextAfterNul();
    void fileWrittenInPartsByAnotherProgram();
    void fontSteps();
    void setTextSize();
    void searchBarAndSearch();
    void deletedWhenClosed_data();
    void deletedWhenClosed();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void showsBoundedPart_data();
    void showsBoundedPart();
    void showsBoundedLines_data();
    void showsBoundedLines();

private:
    // Opens a viewer and waits until the view holds the whole first load.
    FileViewerDialog *open(const QString &path)
    {
        FileViewerDialog *dialog = openNoWait(path);
        [dialog]() { QTRY_VERIFY_WITH_TIMEOUT(!dialog->isLoading(), 20000); }();
        return dialog;
    }
    FileViewerDialog *openNoWait(const QString &path)
    {
        auto *dialog = new FileViewerDialog(path);
        dialogs << dialog;
        return dialog;
    }
    QTextEdit *viewer(FileViewerDialog *dialog) { return dialog->findChild<QTextEdit *>("txtViewer"); }
    // Reloads now and waits until the text of the reload is shown.
    void reload(FileViewerDialog *dialog)
    {
        QSignalSpy shown(dialog, &FileViewerDialog::fileShown);
        dialog->timerElapsed();
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 20000);
    }

    std::unique_ptr<QTemporaryDir> dir;
    QList<QPointer<FileViewerDialog>> dialogs;
};

void TestFileViewerDialog::titleAndHighlighter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("highlighter");
    QTest::newRow("c") << "objdict.c" << "AnsiCHighlighter";
    QTest::newRow("h") << "objdict.h" << "AnsiCHighlighter";
    QTest::newRow("upper C") << "objdict.C" << "";
    QTest::newRow("tar.c") << "archive.tar.c" << "";
    QTest::newRow("eds") << "device.eds" << "EdsHighlighter";
    QTest::newRow("dcf") << "device.dcf" << "EdsHighlighter";
    QTest::newRow("txt") << "list.txt" << "PlcHighlighter";
    QTest::newRow("xml") << "data.xml" << "XMLHighlighter";
    QTest::newRow("dbc") << "net.dbc" << "DBCHighlighter";
    QTest::newRow("other") << "notes.md" << "";
}

void TestFileViewerDialog::titleAndHighlighter()
{
    QFETCH(QString, name);
    QFETCH(QString, highlighter);
    const QString path = dir->filePath(name);
    writeFile(path, "int main(void);\n");
    FileViewerDialog *dialog = open(path);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("File Viewer - ") + path);
    QCOMPARE(viewer(dialog)->toPlainText(), QStringLiteral("int main(void);\n"));
    auto *attached = viewer(dialog)->document()->findChild<QSyntaxHighlighter *>();
    QCOMPARE(attached ? QString::fromLatin1(attached->metaObject()->className()) : QString(), highlighter);
}

void TestFileViewerDialog::unreadableFile()
{
    const QString path = dir->filePath("missing.c");
    FileViewerDialog *dialog = open(path);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("File Viewer - ") + path);
    QCOMPARE(viewer(dialog)->toPlainText(), QStringLiteral("Error %1 is not readable.").arg(path));
    QVERIFY(viewer(dialog)->document()->findChild<QSyntaxHighlighter *>());

    // Resource paths are named by their base name.
    QCOMPARE(open(":/txt/ChangeLog.txt")->windowTitle(), QStringLiteral("File Viewer - ChangeLog"));
    QCOMPARE(open(":/doc/a.b.html")->windowTitle(), QStringLiteral("File Viewer - a"));
}

void TestFileViewerDialog::showsPlainText()
{
    const QString path = dir->filePath("page.txt");
    writeFile(path, "<b>bold</b> &amp; \xc3\xa4\n");
    FileViewerDialog *dialog = open(path);
    QCOMPARE(viewer(dialog)->toPlainText(), QStringLiteral("<b>bold</b> &amp; \u00e4\n"));
}

void TestFileViewerDialog::reloadsAfterWrite()
{
    const QString path = dir->filePath("gen.c");
    writeFile(path, "first\n");
    FileViewerDialog *dialog = open(path);
    writeFile(path, "second\n");
    QTRY_COMPARE_WITH_TIMEOUT(viewer(dialog)->toPlainText(), QStringLiteral("second\n"), 10000);
    QVERIFY(viewer(dialog)->document()->findChild<QSyntaxHighlighter *>());
}

void TestFileViewerDialog::reloadsAfterReplaceByRename()
{
    const QString path = dir->filePath("gen.h");
    writeFile(path, "one\n");
    FileViewerDialog *dialog = open(path);
    for (const QByteArray &content : {QByteArray("two\n"), QByteArray("three\n")}) {
        const QString temporary = dir->filePath("gen.h.tmp");
        writeFile(temporary, content);
        QVERIFY(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(viewer(dialog)->toPlainText(), QString::fromLatin1(content), 10000);
    }
}

void TestFileViewerDialog::reloadKeepsTextAfterNul()
{
    const QString path = dir->filePath("bin.txt");
    writeFile(path, QByteArray("ab\0cd\n", 6));
    FileViewerDialog *dialog = open(path);
    QCOMPARE(viewer(dialog)->toPlainText().size(), 6);
    reload(dialog);
    QCOMPARE(viewer(dialog)->toPlainText(), QString::fromLatin1("ab\0cd\n", 6));
}

// Another program writes the viewed file anew in 64 KiB parts, one part
// each time this process's event loop has answered it: every part needs the
// window's loop to run, the burst of changes gives few reloads (one per
// quiet interval, not one per change), and the view ends with the whole
// file.
void TestFileViewerDialog::fileWrittenInPartsByAnotherProgram()
{
    const QString path = dir->filePath("gen_objdict.c");
    const QString source = dir->filePath("source.c");
    const QByteArray line = "    { 0x2000, 0x01, CO_UNSIGNED32, 4, CO_ATTR_READ, &value }, /* x */\n";
    const QByteArray content = line.repeated((qint64(2) << 20) / line.size());
    const int parts = int((content.size() + 65535) / 65536);
    writeFile(source, content);
    writeFile(path, "old\n");
    FileViewerDialog *dialog = open(path);
    dialog->show();
    QSignalSpy shown(dialog, &FileViewerDialog::fileShown);

    QProcess writer;
    writer.setProgram(QStringLiteral("sh"));
    writer.setArguments({QStringLiteral("-c"),
                         QStringLiteral(": > \"$2\"; i=0; while [ $i -lt $3 ]; do read go || exit 1; "
                                        "dd if=\"$1\" of=\"$2\" bs=65536 count=1 skip=$i seek=$i conv=notrunc "
                                        "status=none || exit 1; i=$((i+1)); echo $i; done"),
                         QStringLiteral("sh"), source, path, QString::number(parts)});
    int answered = 0;
    connect(&writer, &QProcess::readyReadStandardOutput, &writer, [&]() {
        while (writer.canReadLine()) {
            writer.readLine();
            ++answered;
            // The next part a little later, so that the parts arrive as
            // separate changes (well within the quiet interval).
            QTimer::singleShot(50, &writer, [&writer]() { writer.write("\n"); });
        }
    });
    writer.start();
    QVERIFY(writer.waitForStarted());
    writer.write("\n");
    // Each part is answered from the event loop within a generous bound.
    for (int part = 1; part <= parts; ++part)
        QTRY_VERIFY_WITH_TIMEOUT(answered >= part, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(writer.state(), QProcess::NotRunning, 20000);
    QCOMPARE(writer.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(viewer(dialog)->toPlainText(), QString::fromLatin1(content), 30000);
    QVERIFY2(shown.count() <= parts / 4, qPrintable(QString::number(shown.count())));
}

void TestFileViewerDialog::fontSteps()
{
    const QString path = dir->filePath("a.c");
    writeFile(path, "x\n");
    FileViewerDialog *dialog = open(path);
    QTextEdit *text = viewer(dialog);
    QCOMPARE(text->font().pointSize(), 16);
    QCOMPARE(text->font().family(), QStringLiteral("Courier New"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(QMetaObject::invokeMethod(dialog, "on_actionIncreaseFontSize_triggered"));
    QCOMPARE(text->font().pointSize(), 22);
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_actionDescreaseFontSize_triggered"));
    QCOMPARE(text->font().pointSize(), 21);

    QFont one = text->font();
    one.setPointSize(1);
    text->setFont(one);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QFont::setPointSize: Point size <= 0"));
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_actionDescreaseFontSize_triggered"));
    QCOMPARE(text->font().pointSize(), 1);
}

void TestFileViewerDialog::setTextSize()
{
    const QString path = dir->filePath("a.txt");
    writeFile(path, "abc\ndef\n");
    FileViewerDialog *dialog = open(path);
    dialog->setTextSize(10);
    // A reload keeps the size, also in the parts after the first that the
    // view takes of a longer text.
    const QByteArray longer = QByteArray("ghi\n").repeated(2 * FileViewerDialog::kPartLines + 1);
    for (const QByteArray &expected : {QByteArray("abc\ndef\n"), longer}) {
        QTextCursor cursor(viewer(dialog)->document());
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left);
        QCOMPARE(cursor.charFormat().fontPointSize(), 10.0);
        QCOMPARE(viewer(dialog)->toPlainText(), QString::fromLatin1(expected));
        writeFile(path, longer);
        reload(dialog);
    }
}

void TestFileViewerDialog::searchBarAndSearch()
{
    const QString path = dir->filePath("s.txt");
    writeFile(path, "alpha beta\nALPHA gamma\n");
    FileViewerDialog *dialog = open(path);
    dialog->show();
    auto *bar = dialog->findChild<QFrame *>("frSearchAndButton");
    auto *line = dialog->findChild<QLineEdit *>("edtSearchLine");
    QVERIFY(bar->isHidden());

    QVERIFY(QMetaObject::invokeMethod(dialog, "on_actionOpenSearchDialog_triggered"));
    QVERIFY(!bar->isHidden());
    QTRY_VERIFY(line->hasFocus());

    QTextEdit *text = viewer(dialog);
    line->setText("a");
    QCOMPARE(text->textCursor().selectionStart(), 0);
    line->setText("al"); // continues after the selected "a": the next "al" is in line 2
    QCOMPARE(text->textCursor().selectionStart(), 11);
    QCOMPARE(text->textCursor().selectedText(), QStringLiteral("AL"));
    QVERIFY(QMetaObject::invokeMethod(dialog, "findNext")); // no wrap-around
    QCOMPARE(text->textCursor().selectionStart(), 11);
    QVERIFY(QMetaObject::invokeMethod(dialog, "findBackwards"));
    QCOMPARE(text->textCursor().selectionStart(), 0);

    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(bar->isHidden());
    QVERIFY(!dialog->findChild<QPushButton *>("pushButton")->isVisible());
}

void TestFileViewerDialog::deletedWhenClosed_data()
{
    QTest::addColumn<QString>("load");
    QTest::newRow("loaded") << "none";
    QTest::newRow("first load in parts") << "parts";
    QTest::newRow("reload being read") << "reading";
}

// Closed while a load is still handed to the view or read on its thread,
// the dialog goes as well, and what the load had left to do does not touch
// it afterwards.
void TestFileViewerDialog::deletedWhenClosed()
{
    QFETCH(QString, load);
    const QString path = dir->filePath("d.log");
    writeFile(path, load == QLatin1String("none") ? QByteArray("x\n") : QByteArray("int a;\n").repeated(1 << 20));
    QPointer<FileViewerDialog> dialog = load == QLatin1String("parts") ? openNoWait(path) : open(path);
    dialog->show();
    if (load == QLatin1String("reading"))
        dialog->timerElapsed();
    QCOMPARE(dialog->isLoading(), load != QLatin1String("none"));
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
    QCoreApplication::processEvents();
}

void TestFileViewerDialog::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo" << "%1 is a FIFO, not a regular file.";
    QTest::newRow("link to a regular file") << "link" << "%1 is a symbolic link, not a regular file.";
    QTest::newRow("link to a FIFO") << "link to fifo" << "%1 is a symbolic link, not a regular file.";
    QTest::newRow("endless device") << "/dev/zero" << "%1 is a device, not a regular file.";
    QTest::newRow("folder") << "folder" << "%1 is a folder, not a regular file.";
}

// Each ends the constructor at once with its reason under the error text,
// and a reload refuses it again.
void TestFileViewerDialog::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString fifo = dir->filePath("pipe.c");
    const QString target = dir->filePath("target.c");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    writeFile(target, "int a;\n");
    QString path = dir->filePath("gen.c");
    if (kind == QLatin1String("fifo"))
        path = fifo;
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, path));
    else if (kind == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(fifo, path));
    else if (kind == QLatin1String("folder"))
        path = dir->path();
    else
        path = kind;

    FileViewerDialog *dialog = open(path);
    const QString expected = QStringLiteral("Error %1 is not readable.\n").arg(path) + reason.arg(path);
    QCOMPARE(viewer(dialog)->toPlainText(), expected);
    reload(dialog);
    QCOMPARE(viewer(dialog)->toPlainText(), expected);
}

void TestFileViewerDialog::showsBoundedPart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("part");
    QTest::addColumn<bool>("cut");
    QTest::newRow("3 GiB, lines at its start") << "sparse" << true << false;
    // Binary: whether a line of it is long depends on the process.
    QTest::newRow("endless file of the system") << "/proc/self/pagemap" << true << false;
    QTest::newRow("one line past the bound") << "one line" << true << true;
    QTest::newRow("one long line within the bound") << "long line" << false << true;
}

// No file is read whole: at most the bound of bytes, cut at its last line
// end, lines cut to the longest shown, and a word of what was left out.
void TestFileViewerDialog::showsBoundedPart()
{
    QFETCH(QString, kind);
    QFETCH(bool, part);
    QFETCH(bool, cut);
    const qint64 bound = FileViewerDialog::kMaxShownBytes;
    const int longest = FileViewerDialog::kMaxLineLength;
    const QByteArray lines = QByteArray("int a;\n").repeated(1 << 16);
    QString path = dir->filePath("big.c");
    QByteArray start;
    if (kind == QLatin1String("sparse")) {
        writeFile(path, lines);
        QVERIFY(QFile(path).resize(qint64(3) << 30));
        start = lines;
    } else if (kind == QLatin1String("one line")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray piece(1 << 20, 'x');
        while (file.size() <= bound)
            QVERIFY(file.write(piece) == piece.size());
        start = QByteArray(longest, 'x') + " ...";
    } else if (kind == QLatin1String("long line")) {
        writeFile(path, "first\n" + QByteArray(longest + 1, 'y') + "\nlast\n");
        start = "first\n" + QByteArray(longest, 'y') + " ...\nlast\n";
    } else {
        path = kind;
        if (!QFileInfo(path).isReadable())
            QSKIP("no such file of the system here");
    }

    FileViewerDialog *dialog = open(path);
    const QString text = viewer(dialog)->toPlainText();
    QStringList notes;
    if (part)
        notes << QStringLiteral("[%1 goes on past %2 bytes: only the lines within its first %2 bytes are shown.]")
                     .arg(path)
                     .arg(bound);
    const QString cutNote =
        QStringLiteral("[Lines longer than %1 characters are shown cut off, ending in \" ...\".]").arg(longest);
    if (cut || (kind.startsWith(QLatin1String("/proc/")) && text.contains(cutNote)))
        notes << cutNote;
    const QString head = notes.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    QVERIFY2(text.startsWith(head), qPrintable(text.left(200)));
    QVERIFY(text.size() <= head.size() + bound);
    if (!start.isEmpty())
        QCOMPARE(text.mid(head.size()), QString::fromLatin1(start));
    for (const QStringRef &line : text.splitRef(QLatin1Char('\n')))
        QVERIFY(line.size() <= longest + 4);
    QCOMPARE(viewer(dialog)->document()->findChild<QSyntaxHighlighter *>() != nullptr, kind != QLatin1String("/proc/self/pagemap"));
}

void TestFileViewerDialog::showsBoundedLines_data()
{
    const int bound = FileViewerDialog::kMaxShownLines;
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("cut");
    QTest::newRow("8 MiB of empty lines") << QByteArray(8 << 20, '\n') << true;
    QTest::newRow("one line past the bound") << QByteArray("x\n").repeated(bound + 1) << true;
    QTest::newRow("last line without its end past the bound") << QByteArray("x\n").repeated(bound) + "y" << true;
    QTest::newRow("carriage returns") << QByteArray("x\r").repeated(bound + 10) << true;
    QTest::newRow("paragraph separators") << QByteArray("\xe2\x80\xa9").repeated(bound + 10) << true;
    QTest::newRow("as many lines as the bound") << QByteArray("x\r\n").repeated(bound) << false;
}

// The view holds at most the bound of lines, as the text view counts
// lines, and the first line names the cut.
void TestFileViewerDialog::showsBoundedLines()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, cut);
    const int bound = FileViewerDialog::kMaxShownLines;
    // No highlighter: the bound does not depend on one, and colouring
    // the lines would only make the test slower.
    const QString path = dir->filePath("lines.log");
    writeFile(path, content);
    // The window opens with the first lines; the rest follow as its event
    // loop turns.
    FileViewerDialog *dialog = openNoWait(path);
    QVERIFY(dialog->isLoading());
    QVERIFY(viewer(dialog)->document()->blockCount() < bound / 2);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isLoading(), 20000);
    for (int load = 0; load < 2; ++load) {
        const QTextDocument *document = viewer(dialog)->document();
        const QString note =
            QStringLiteral("[%1 goes on past %2 lines: only its first %2 lines are shown.]").arg(path).arg(bound);
        QCOMPARE(document->firstBlock().text(), cut ? note : QStringLiteral("x"));
        // The note and a blank line, the lines, and the empty line after the
        // last line end.
        QCOMPARE(document->blockCount(), bound + 1 + (cut ? 2 : 0));
        reload(dialog);
    }
}

QTEST_MAIN(TestFileViewerDialog)
#include "tst_fileviewerdialog.moc"
