// The Generator Output page on its own: time stamps, indentation of the
// model check, links to objects and settings and where clicks on them
// lead, the jump entry of the context menu, Control+key copying, and the
// batches in which the run's sink hands its lines over.

#include "generatoroutputform.h"
#include "guioutputhandler.h"
#include "screenshot.h"
#include "scriptedprompt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTextBlock>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QThread>
#include <QtTest>
#include <QBuffer>

namespace {

using Anchor = QPair<QString, QString>; // href, text

const QString Banner = QStringLiteral(
    "<strong>________________________________________ Checking line %1 ________________________________________</strong>");
// One message that yields two links of different kinds, an object with its sub-index and a setting
// name, so the link and click tests can both start from it.
const QString LimitCheck = QStringLiteral(
    "Warning: Object 0x1000-0x01: Limit Check is activated, but it is deactivated in the global settings.");

// Looks the view up by its object name, so the widget must keep the name tbLogging for the helpers
// and tests here to work.
QTextBrowser *browser(GeneratorOutputForm &form)
{
    return form.findChild<QTextBrowser *>(QStringLiteral("tbLogging"));
}

// This is the paragraph of the newest message. A message that starts with a line feed makes two
// paragraphs, and this returns the second one, which holds the text.
QTextBlock lastBlock(GeneratorOutputForm &form)
{
    return browser(form)->document()->lastBlock();
}

// Lists the links of a paragraph in text order. A fragment is a run of characters with one format,
// so two links with different hrefs, or with plain text between them, come out as separate
// entries.
QList<Anchor> anchors(const QTextBlock &block)
{
    QList<Anchor> found;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().isAnchor())
            found << Anchor(fragment.charFormat().anchorHref(), fragment.text());
    }
    return found;
}

// Clicks the anchor with that text in the last paragraph, as the user does.
void clickAnchor(GeneratorOutputForm &form, const QString &text)
{
    QTextBrowser *view = browser(form);
    const QTextBlock block = lastBlock(form);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().isAnchor() && fragment.text() == text) {
            QTextCursor cursor(view->document());
            // One character past the start puts the cursor inside the link. At the start itself
            // the rectangle would sit on the link's left edge, where a click could miss it.
            cursor.setPosition(fragment.position() + 1);
            // cursorRect gives viewport coordinates, which is why the click goes to the viewport
            // and not to the browser itself.
            const QPoint at = view->cursorRect(cursor).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return;
        }
    }
    // QFAIL marks the test as failed and returns from this helper only. The calling test goes on,
    // and its count of emitted signals then finds none.
    QFAIL(qPrintable(QStringLiteral("no anchor \"%1\"").arg(text)));
}

} // namespace

// QTest runs the private slots in the order they are declared. A slot with the suffix _data fills
// the table for the test of the same name, which then runs once for each row. Every test makes its
// own form, so the line number, indentation and key handling a form has picked up never pass from
// one test to the next.
class TestGeneratorOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timeStampAndParagraphs();
    void links_data();
    void links();
    void clicks_data();
    void clicks();
    void indentation();
    void contextMenu_data();
    void contextMenu();
    void controlKeyCopies();
    void handlerReadsOneRun();
    void batchesKeepEveryLine();
};

// Runs once before the first test, so all forms are created under this application name and
// version.
void TestGeneratorOutput::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
}

void TestGeneratorOutput::timeStampAndParagraphs()
{
    GeneratorOutputForm form;
    QCOMPARE(form.objectName(), QStringLiteral("GeneratorOutputForm"));
    form.appendLoggingPassTime(QStringLiteral("before"));
    form.appendLogging(QStringLiteral("\nCheck of model consistency started"));
    form.appendLogging(QStringLiteral("<strong>Error: </strong>bad"));
    form.appendLoggingPassTime(QStringLiteral("raw output"));

    QStringList lines = form.getLogging().split(QLatin1Char('\n'));
    // Four calls give five lines, because the line feed in front of the second message opens an
    // empty paragraph of its own.
    QCOMPARE(lines.size(), 5);
    // The empty paragraph has no time stamp: the stamp is put after the leading line feed,
    // directly in front of the text.
    QCOMPARE(lines.at(1), QString());
    lines.removeFirst();
    // With "before" removed, entry 0 is the empty paragraph, entries 1 and 2 are the two stamped
    // messages and entry 3 is the raw line.
    for (int i : {1, 2}) {
        // A stamp such as "Mon Jan 1 12:00:00 2024" has at least 23 characters, so a search from
        // position 20 finds the separator behind it and not a later ": " such as the one after
        // "Error".
        const int colon = lines.at(i).indexOf(QStringLiteral(": "), 20);
        QVERIFY(QDateTime::fromString(lines.at(i).left(colon), Qt::TextDate).isValid());
    }
    QVERIFY(lines.at(1).endsWith(QStringLiteral(": Check of model consistency started")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral(": Error: bad")));
    QCOMPARE(lines.at(3), QStringLiteral("raw output"));
}

void TestGeneratorOutput::links_data()
{
    // The value -1 stands for a banner whose line is not a number; values from 0 up go into the
    // normal banner.
    QTest::addColumn<int>("line"); // -2: no banner before the message
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QList<Anchor>>("expected");

    // Rendered as rich text, the two blanks after the inserted line text show
    // as one.
    QTest::newRow("Limit Check on line 2")
        << 2 << LimitCheck
        << QStringLiteral("Warning: Line 2 - Object 0x1000-0x01: Limit Check is activated, but it is "
                          "deactivated in the global settings.")
        << QList<Anchor>{{"2 - 0x1000-0x01", "0x1000-0x01"}, {"Limit Check", "Limit Check"}};
    QTest::newRow("Limit Check on line 0")
        << -2 << LimitCheck << LimitCheck
        << QList<Anchor>{{"0 - 0x1000-0x01", "0x1000-0x01"}, {"Limit Check", "Limit Check"}};
    QTest::newRow("line 200")
        << 200 << QStringLiteral("Error: Object 0x2000 has no name")
        << QStringLiteral("Error: Line 200 - Object 0x2000 has no name")
        << QList<Anchor>{{"200 - 0x2000", "0x2000"}};
    // A banner that names no number leaves -1 in the href, and the text again gets no line
    // inserted.
    QTest::newRow("banner without number")
        << -1 << QStringLiteral("Error: Object 0x2000 has no name")
        << QStringLiteral("Error: Object 0x2000 has no name") << QList<Anchor>{{"-1 - 0x2000", "0x2000"}};
    QTest::newRow("number at the end")
        << -2 << QStringLiteral("Missing Object 0x1A00") << QStringLiteral("Missing Object 0x1A00")
        << QList<Anchor>{{"0 - 0x1A00", "0x1A00"}};
    // 0xZZ gets no link because it is not a hexadecimal number, yet the setting name later in the
    // same message is still found.
    QTest::newRow("not hexadecimal")
        << -2 << QStringLiteral("Object 0xZZ: bitwise mapping not allowed")
        << QStringLiteral("Object 0xZZ: bitwise mapping not allowed")
        << QList<Anchor>{{"bitwise mapping", "bitwise mapping"}};
    // Here the href differs from the link text: the words "The manufacturer ID" lead to the
    // setting "Manufacturer Code".
    QTest::newRow("Manufacturer ID")
        << -2 << QStringLiteral("The manufacturer ID is 0.") << QStringLiteral("The manufacturer ID is 0.")
        << QList<Anchor>{{"Manufacturer Code", "The manufacturer ID"}};
    // Each occurrence gets a link of its own, so a replacement that stopped after the first would
    // fail this row.
    QTest::newRow("Node-Id twice")
        << -2 << QStringLiteral("Node-Id 0 is no Node-Id") << QStringLiteral("Node-Id 0 is no Node-Id")
        << QList<Anchor>{{"Node-Id", "Node-Id"}, {"Node-Id", "Node-Id"}};
}

void TestGeneratorOutput::links()
{
    QFETCH(int, line);
    QFETCH(QString, message);
    QFETCH(QString, plain);
    QFETCH(QList<Anchor>, expected);

    GeneratorOutputForm form;
    if (line == -1)
        form.appendLogging(QStringLiteral("Checking line xyz"));
    else if (line >= 0)
        form.appendLogging(Banner.arg(line));
    form.appendLogging(message);
    const QString text = lastBlock(form).text();
    QCOMPARE(text.mid(text.indexOf(QStringLiteral(": "), 20) + 2), plain);
    QCOMPARE(anchors(lastBlock(form)), expected);
}

void TestGeneratorOutput::clicks_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("signal");
    // These are the expected signal arguments in order: line, index and sub-index for goToSubobj,
    // line and index for gotoObject, and the search text alone for searchRequest.
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("sub-object") << 2 << LimitCheck << "0x1000-0x01" << "goToSubobj"
                                << QVariantList{2, 0x1000, 1};
    QTest::newRow("setting") << 2 << LimitCheck << "Limit Check" << "searchRequest"
                             << QVariantList{"Limit Check"};
    QTest::newRow("object on line 200") << 200 << QStringLiteral("Error: Object 0x2000 has no name") << "0x2000"
                                        << "gotoObject" << QVariantList{200, 0x2000};
    QTest::newRow("Node-Id") << 0 << QStringLiteral("The Node-Id is 0") << "Node-Id" << "searchRequest"
                             << QVariantList{"Node-Id"};
    QTest::newRow("Manufacturer ID") << 0 << QStringLiteral("The manufacturer ID is 0") << "The manufacturer ID"
                                     << "searchRequest" << QVariantList{"Manufacturer Code"};
}

void TestGeneratorOutput::clicks()
{
    QFETCH(int, line);
    QFETCH(QString, message);
    QFETCH(QString, anchor);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);

    GeneratorOutputForm form;
    form.resize(900, 300);
    form.show();
    // The click position comes from the laid-out text, so the window has to be on screen before
    // the messages are appended and the link is located.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy object(&form, &GeneratorOutputForm::gotoObject);
    QSignalSpy sub(&form, &GeneratorOutputForm::goToSubobj);
    QSignalSpy search(&form, &GeneratorOutputForm::searchRequest);
    form.appendLogging(Banner.arg(line));
    form.appendLogging(message);
    clickAnchor(form, anchor);

    QSignalSpy *spy = signal == QLatin1String("gotoObject") ? &object
                      : signal == QLatin1String("goToSubobj") ? &sub : &search;
    // The sum over all three signals shows that one click causes one action; a setting link that
    // also jumped to an object would give 2.
    QCOMPARE(object.count() + sub.count() + search.count(), 1);
    QCOMPARE(spy->count(), 1);
    const QVariantList got = spy->takeFirst();
    QCOMPARE(got.size(), arguments.size());
    for (int i = 0; i < got.size(); ++i) {
        // Texts are compared as texts and everything else as unsigned numbers, so the row's plain
        // int values match whatever integer types the signals carry.
        if (arguments.at(i).type() == QVariant::String)
            QCOMPARE(got.at(i).toString(), arguments.at(i).toString());
        else
            QCOMPARE(got.at(i).toUInt(), arguments.at(i).toUInt());
    }
    if (signal == QLatin1String("goToSubobj"))
        saveScreenshot(&form, QStringLiteral("generator_output_links"));
}

void TestGeneratorOutput::indentation()
{
    GeneratorOutputForm form;
    const QStringList messages = {
        QStringLiteral("Generation started"),
        QStringLiteral("\nCheck of model consistency started"),
        Banner.arg(1),
        QStringLiteral("Warning: something"),
        QStringLiteral("Check of model consistency finished: ok"),
        QStringLiteral("Generation of gen_define.h completed.")};
    QList<qreal> indents;
    for (const QString &message : messages) {
        form.appendLogging(message);
        indents << lastBlock(form).blockFormat().textIndent();
        QCOMPARE(lastBlock(form).blockFormat().lineHeight(), qreal(3));
        QCOMPARE(lastBlock(form).blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
    }
    // The indent starts after the banner and still covers the "finished" message that ends the
    // check. The banner itself stays at 0, and so does the first message after the end.
    QCOMPARE(indents, (QList<qreal>{0, 0, 0, 20, 20, 0}));
    // The line feed in front of the second message is an empty paragraph.
    QCOMPARE(browser(form)->document()->blockCount(), 7);
}

void TestGeneratorOutput::contextMenu_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("entry"); // empty: no jump entry
    QTest::newRow("0x prefix") << "0x1a00" << "Go to object 0x1a00";
    QTest::newRow("four characters") << "1A00" << "Go to object 0x1a00";
    QTest::newRow("three characters") << "1A0" << "";
    // With eight characters selected, the first four alone form the object number. The entry also
    // shows it in lower case with 0x in front, however it was selected.
    QTest::newRow("eight characters") << "1A00 abc" << "Go to object 0x1a00";
    QTest::newRow("five characters") << "1A00x" << "";
}

void TestGeneratorOutput::contextMenu()
{
    QFETCH(QString, selection);
    QFETCH(QString, entry);

    ScriptedPrompt prompt;
    GeneratorOutputForm form;
    QSignalSpy object(&form, &GeneratorOutputForm::gotoObject);
    form.appendLoggingPassTime(QStringLiteral("see ") + selection + QStringLiteral(" here"));
    QTextCursor cursor = browser(form)->textCursor();
    const int at = browser(form)->toPlainText().indexOf(selection);
    cursor.setPosition(at);
    // Moving with KeepAnchor stretches the selection from the first position to this one, so
    // precisely the row's text is selected.
    cursor.setPosition(at + selection.size(), QTextCursor::KeepAnchor);
    browser(form)->setTextCursor(cursor);

    QStringList texts;
    // The answer has to be set up before the menu is requested below. It notes all entry texts and
    // takes the last entry only if that is the jump entry.
    prompt.menu([&texts](QMenu *menu) -> QAction * {
        for (QAction *action : menu->actions())
            texts << action->text();
        QAction *last = menu->actions().constLast();
        if (last->text().startsWith(QLatin1String("Go to object"))) {
            last->trigger();
            return last;
        }
        return nullptr;
    });
    // Emitting the signal directly opens the menu without a real right click, which could move the
    // cursor and lose the selection.
    emit browser(form)->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(texts.size() > 1); // the standard entries come first
    if (entry.isEmpty()) {
        QVERIFY(!texts.constLast().startsWith(QLatin1String("Go to object")));
        QCOMPARE(object.count(), 0);
    } else {
        QCOMPARE(texts.constLast(), entry);
        QCOMPARE(object.count(), 1);
        QCOMPARE(object.at(0).at(0).toInt(), 0);
        QCOMPARE(object.at(0).at(1).toInt(), 0x1A00);
    }
}

void TestGeneratorOutput::controlKeyCopies()
{
    GeneratorOutputForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.appendLoggingPassTime(QStringLiteral("copy me"));
    QTextBrowser *view = browser(form);
    view->selectAll();
    // A known text on the clipboard tells "nothing was copied" apart from "the selection was
    // copied".
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    // Before the first clearLogging the view's own keys apply.
    QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // clearLogging switches the key handling over and also empties the page, so the text is
    // appended and selected again before the same key is tried.
    form.clearLogging();
    form.appendLoggingPassTime(QStringLiteral("copy me"));
    view->selectAll();
    QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copy me"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Control together with Shift must not copy; the clipboard was set back just before so that
    // the earlier copy cannot hide a wrong result.
    QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestGeneratorOutput::handlerReadsOneRun()
{
    GeneratorOutputForm form;
    GUIOutputHandler handler;
    handler.setOutputForm(&form);
    handler.startRun();
    handler.printLine(QStringLiteral("first run"));
    handler.startRun();
    // The handler returns only what was printed since the last startRun, so the result is empty
    // here although the page still shows the first run.
    QCOMPARE(handler.getLogging(), QString());
    handler.printLine(QStringLiteral("second run"));
    // The accented letter takes two bytes in UTF-8, so writing the log in a one-byte encoding
    // would fail the comparison at the end.
    handler.printLinePassTime(QStringLiteral("raw \u00e9"));
    // The event loop has not turned since the lines were printed, so getLogging has to include
    // lines that are still waiting to be handed over.
    const QStringList lines = handler.getLogging().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(QStringLiteral(": second run")));
    QCOMPARE(lines.at(1), QStringLiteral("raw \u00e9"));
    QVERIFY(form.getLogging().contains(QStringLiteral("first run")));
    // The check log file gets the same text, in UTF-8, a part at a time.
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(handler.writeLogging(file));
    QCOMPARE(QString::fromUtf8(file.data()), handler.getLogging());
}

namespace {

struct Message
{
    QString text;
    // True selects the variant that adds no time stamp, appendLoggingPassTime on the form or
    // printLinePassTime on the handler.
    bool passTime;
};

// A long run: the check of two lines with many kinds of message, links of
// both kinds, markup, entities, runs of blanks and unchanged lines.
QVector<Message> longRun()
{
    // Each line adds a banner, 5200 messages and 520 extra ones from case 6, so 5721. Two lines
    // with the two opening and two closing messages make 11446.
    QVector<Message> run{{QStringLiteral("Generation started"), false},
                         {QStringLiteral("\nCheck of model consistency started"), false}};
    for (int line : {1, 2}) {
        run.append({Banner.arg(line), false});
        for (int i = 0; i < 5200; ++i) {
            const QString index = QString::number(0x2000 + i, 16).toUpper();
            // Gives two hexadecimal digits from 00 to 0a. As 11 and 10 share no factor, each kind
            // of message meets all eleven sub-indices in turn; i = 10 gives case 0 with 0a.
            const QString sub = QStringLiteral("%1").arg(i % 11, 2, 16, QLatin1Char('0'));
            switch (i % 10) {
            case 0: run.append({QStringLiteral("Warning: Object 0x%1-0x%2: Limit Check is activated, but it is "
                                               "deactivated in the global settings.").arg(index, sub), false}); break;
            case 1: run.append({QStringLiteral("Error: Object 0x%1: The object does not have a name.").arg(index), false}); break;
            case 2: run.append({QStringLiteral("<strong>Error: </strong>Object 0x%1-0x%2: The variable name is missing.")
                                    .arg(index, sub), false}); break;
            case 3: run.append({QStringLiteral("raw  output %1 ").arg(i), true}); break;
            case 4: run.append({QStringLiteral("Info:  the Node-Id  %1 and The manufacturer ID ").arg(i), false}); break;
            case 5: run.append({QStringLiteral("Object 0x%1 uses bitwise mapping").arg(index), false}); break;
            case 6: run.append({QStringLiteral("<b>bold raw %1</b>").arg(i), true});
                    // A plain raw line right after a bold one shows whether the bold format leaks
                    // into the next paragraph.
                    run.append({QStringLiteral("raw after bold"), true}); break;
            case 7: run.append({QStringLiteral("Values a &amp; b of Object 0x%1 differ").arg(index), false}); break;
            case 8: run.append({QStringLiteral("Warning: Object 0xZZ%1: not hexadecimal").arg(i), false}); break;
            default: run.append({QStringLiteral("Generation of gen_%1.c completed.").arg(i), false}); break;
            }
        }
    }
    run.append({QStringLiteral("Check of model consistency finished."), false});
    run.append({QStringLiteral("Generation finished."), false});
    return run;
}

// Removes a leading stamp and leaves text without one as it is. The two pages are filled at
// different times, so their stamps may differ: "Mon Jan 1 12:00:00 2024: Generation started"
// becomes "Generation started".
QString withoutStamp(QString text)
{
    static const QRegularExpression stamp(QStringLiteral("^\\w{3} \\w{3} +\\d+ \\d\\d:\\d\\d:\\d\\d \\d{4}: "));
    return text.remove(stamp);
}

} // namespace

// Through the sink, in batches of every size (the event loop turning after
// a varying number of lines, and a stretch in which it does not turn for
// longer than the batch age), a run of more than 10,000 lines ends on the
// page exactly as when each line is appended on its own: the same
// paragraphs in the same order, with their texts, links, character and
// paragraph formats.
void TestGeneratorOutput::batchesKeepEveryLine()
{
    const QVector<Message> run = longRun();
    QVERIFY(run.size() > 10000);

    // This page is the reference: it gets every line directly and in order, with no handler in
    // between.
    GeneratorOutputForm single;
    for (const Message &message : run) {
        if (message.passTime)
            single.appendLoggingPassTime(message.text);
        else
            single.appendLogging(message.text);
    }

    GeneratorOutputForm batched;
    batched.show();
    GUIOutputHandler handler;
    handler.setOutputForm(&batched);
    handler.startRun();
    for (int i = 0; i < run.size(); ++i) {
        if (run.at(i).passTime)
            handler.printLinePassTime(run.at(i).text);
        else
            handler.printLine(run.at(i).text);
        // Elsewhere the loop turns at irregular distances: at i = 37 the divisor is 1 and at i =
        // 38 it is 2, so both turn it, while at i = 36 the divisor is 37 and nothing happens. From
        // 4000 to 6000 it never turns.
        if (i == 5000)
            QThread::msleep(60);
        else if (i % (1 + i % 37) == 0 && (i < 4000 || i > 6000))
            QCoreApplication::processEvents();
    }
    // Gives the lines still waiting after the loop a last chance to reach the page before the
    // documents are read.
    QCoreApplication::processEvents();

    QTextDocument *expected = browser(single)->document();
    QTextDocument *shown = browser(batched)->document();
    QCOMPARE(shown->blockCount(), expected->blockCount());
    QTextBlock e = expected->begin();
    // Both documents are walked in step. The equal paragraph counts checked above keep e valid for
    // as long as b is.
    for (QTextBlock b = shown->begin(); b.isValid(); b = b.next(), e = e.next()) {
        const QString where = QStringLiteral("paragraph %1: %2").arg(b.blockNumber()).arg(e.text());
        QVERIFY2(withoutStamp(b.text()) == withoutStamp(e.text()), qPrintable(where));
        QVERIFY2(b.blockFormat() == e.blockFormat(), qPrintable(where));
        QVERIFY2(b.charFormat() == e.charFormat(), qPrintable(where));
        // Collecting text and format pairs also compares where fragments begin and end, so a link
        // or bold stretch shifted by one character is noticed.
        QList<QPair<QString, QTextCharFormat>> got;
        QList<QPair<QString, QTextCharFormat>> want;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            got.append({withoutStamp(it.fragment().text()), it.fragment().charFormat()});
        for (auto it = e.begin(); !it.atEnd(); ++it)
            want.append({withoutStamp(it.fragment().text()), it.fragment().charFormat()});
        QVERIFY2(got == want, qPrintable(where));
    }
    QCOMPARE(withoutStamp(handler.getLogging().section(QLatin1Char('\n'), -1)), QStringLiteral("Generation finished."));
    // Paragraph 4 is the first message of the check: 0 is the start message, 1 the empty
    // paragraph, 2 the check's start and 3 the banner.
    QCOMPARE(anchors(shown->findBlockByNumber(4)), anchors(expected->findBlockByNumber(4)));
    // Makes sure that the comparison above was not between two empty lists.
    QVERIFY(!anchors(shown->findBlockByNumber(4)).isEmpty());
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included below.
QTEST_MAIN(TestGeneratorOutput)
#include "tst_generatoroutput.moc"
