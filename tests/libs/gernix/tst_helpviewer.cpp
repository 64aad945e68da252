// The help dialog on the shipped HTML manual page, the help collection viewer
// on the help collection built beside the programs, and the manuals menu.

#include "helpviewer.h"
#include "helpviewerdialog.h"
#include "manualhandler.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

// Stands in for the desktop's default application.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order they were opened. One object serves the whole run, so a test clears
    // the list before it counts.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it has to stay a
    // slot that takes a single QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

class TestHelpViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void dialogScrollsToTopic_data();
    void dialogScrollsToTopic();
    void dialogFileAndButton();
    void manualTopicOpensGermanPdf();

    void collectionLoads();

    void manualsMenu();

private:
    QString docFile(const QString& pattern) const;
    QString manualNumber() const;

    UrlCatcher mUrls;
};

// Resolves a wildcard in the doc directory beside the executable. Only a single match gives a
// path; none or several give an empty string, so two manuals side by side fail just like a missing
// one.
QString TestHelpViewer::docFile(const QString& pattern) const
{
    const QDir doc(QCoreApplication::applicationDirPath() + "/doc");
    const QStringList files = doc.entryList({pattern}, QDir::Files);
    return files.size() == 1 ? doc.filePath(files.first()) : QString();
}

QString TestHelpViewer::manualNumber() const
{
    // For a key such as "manual_12345_en" the size is 15: 7 characters of prefix and 3 of suffix
    // come off, and mid(7, 5) leaves "12345". An empty string means that no key has this form.
    for (const QString& key : ManualHandler::mFileNameToDisplayName.keys())
        if (key.startsWith("manual_") && key.endsWith("_en"))
            return key.mid(7, key.size() - 10);
    return QString();
}

void TestHelpViewer::initTestCase()
{
    // From here on file addresses go to mUrls instead of starting a program, and the tests can
    // read back what would have been opened.
    QDesktopServices::setUrlHandler("file", &mUrls, "open");
    QVERIFY2(!docFile("manual_*_en.html").isEmpty(), "the HTML manual is missing from bin/doc");
    // Later tests build file names and the help namespace from this number, so an empty or odd one
    // stops the run here and not in the middle of a test.
    QCOMPARE(manualNumber().size(), 5);
}

void TestHelpViewer::cleanupTestCase()
{
    // The handler registration is global and points at a member of this test object, so it must go
    // before the object does.
    QDesktopServices::unsetUrlHandler("file");
}

void TestHelpViewer::dialogScrollsToTopic_data()
{
    QTest::addColumn<QString>("topic");
    // The heading is the visible text of the section, while the topic is the name handed to
    // setTopic; the two can differ, as for GeneralSettings.
    QTest::addColumn<QString>("heading"); // empty: the view must not move
    QTest::newRow("GeneralSettings") << "GeneralSettings" << "Common Settings";
    QTest::newRow("ObjectDictionary") << "ObjectDictionary" << "CANopen Object Dictionary";
    QTest::newRow("DeviceDescription") << "DeviceDescription" << "CANopen Device Description";
    QTest::newRow("GeneratorOutput") << "GeneratorOutput" << "Generator Output";
    QTest::newRow("EnergyBus") << "EnergyBus" << "EnergyBus Device Settings";
    QTest::newRow("unknown topic") << "NoSuchTopic" << QString();
}

void TestHelpViewer::dialogScrollsToTopic()
{
    QFETCH(QString, topic);
    QFETCH(QString, heading);

    HelpViewerDialog dialog;
    QVERIFY(dialog.setFile(docFile("manual_*_en.html")));
    dialog.resize(420, 260); // small enough that every section needs scrolling
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Showing the dialog once gives the page its real layout. Hiding it again makes the later
    // visibility check meaningful: setTopic has to bring the dialog up by itself.
    dialog.hide();
    auto* browser = dialog.findChild<QTextBrowser*>("textBrowser");
    QVERIFY(browser);
    QScrollBar* bar = browser->verticalScrollBar();
    // If the whole page fitted the view, the bar could not move and the checks below would prove
    // nothing.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(0);

    dialog.setTopic(topic);
    QVERIFY(dialog.isVisible());
    // An unknown topic still opens the dialog but leaves the page at the top.
    if (heading.isEmpty()) {
        QCOMPARE(bar->value(), 0);
        return;
    }
    QVERIFY(bar->value() > 0);
    // The heading of the topic is on show.
    QTextBlock block = browser->document()->begin();
    // The level is compared as well as the text, so the same words in a paragraph or in a heading
    // of another level are passed over. Without a match the loop ends on an invalid block.
    while (block.isValid() && (block.text() != heading || block.blockFormat().headingLevel() != 2))
        block = block.next();
    QVERIFY(block.isValid());
    const QRectF rect = browser->document()->documentLayout()->blockBoundingRect(block);
    // The layout gives document coordinates, and taking off the scroll value turns them into
    // viewport coordinates: a heading at 1200 with the bar at 1190 sits at 10. Up to two pixels
    // above the edge are tolerated.
    const int top = int(rect.top()) - bar->value();
    QVERIFY2(top >= -2 && top < browser->viewport()->height(), qPrintable(QString::number(top)));
}

void TestHelpViewer::dialogFileAndButton()
{
    HelpViewerDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Merivon - Help"));
    dialog.setTitle("J1939 Corvane");
    QCOMPARE(dialog.windowTitle(), QStringLiteral("J1939 Corvane"));

    auto* browser = dialog.findChild<QTextBrowser*>("textBrowser");
    // The missing file is tried first, while the browser has no source yet; after a successful
    // load an empty source could no longer show that the failed call changed nothing.
    QVERIFY(!dialog.setFile(QDir::tempPath() + "/no-such-help.html"));
    QVERIFY(browser->source().isEmpty());
    const QString page = docFile("manual_*_en.html");
    QVERIFY(dialog.setFile(page));
    QCOMPARE(browser->source().toLocalFile(), page);
    QVERIFY(browser->toPlainText().contains("Generator Output"));

    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestHelpViewer::manualTopicOpensGermanPdf()
{
    mUrls.urls.clear();
    HelpViewerDialog dialog;
    // This topic takes another path than the section topics: the dialog stays hidden and the
    // German PDF goes to the desktop handler, here mUrls.
    dialog.setTopic("Manual");
    QVERIFY(!dialog.isVisible());
    QCOMPARE(mUrls.urls.size(), 1);
    QCOMPARE(mUrls.urls.at(0).toLocalFile(), QCoreApplication::applicationDirPath() + "/doc/manual_"
                                                 + manualNumber() + "_de.pdf");

    // The path need not exist, because the handler only records it. The list is not cleared in
    // between, so the second address is found at index 1.
    dialog.setManualFile("/opt/manuals/guide.pdf");
    dialog.showManual();
    QCOMPARE(mUrls.urls.size(), 2);
    QCOMPARE(mUrls.urls.at(1).toLocalFile(), QStringLiteral("/opt/manuals/guide.pdf"));
}

void TestHelpViewer::collectionLoads()
{
    // The engine writes into the collection and beside it: work on a copy.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString qhc = docFile("manual_*_en.qhc");
    const QString qch = docFile("manual_*_en.qch");
    QVERIFY2(!qhc.isEmpty() && !qch.isEmpty(), "the help collection is missing from bin/doc");
    // Both copies keep their names and lie side by side, since a collection refers to its .qch
    // file by path.
    const QString collection = dir.filePath(QFileInfo(qhc).fileName());
    QVERIFY(QFile::copy(qhc, collection));
    QVERIFY(QFile::copy(qch, dir.filePath(QFileInfo(qch).fileName())));
    // QFile::copy carries the permissions over, so a read-only original would give a collection
    // that the engine cannot write to.
    QFile::setPermissions(collection, QFile::ReadOwner | QFile::WriteOwner);

    HelpViewer viewer;
    viewer.setHelpFile(collection);
    auto* engine = viewer.findChild<QHelpEngine*>();
    QVERIFY(engine);
    // Indexing runs in its own thread and reports through queued signals.
    QSignalSpy indexed(engine->searchEngine(), &QHelpSearchEngine::indexingFinished);
    // The namespace carries the same number as the file names; changing it in just one of the two
    // places fails here.
    const QString ns = "com.tavrin.zvx.manual" + manualNumber();
    QVERIFY(engine->registeredDocumentations().contains(ns));

    auto* tabs = viewer.findChild<QTabWidget*>("tabWidget");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Content"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Search"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Index"));

    // The index lists the manual page's topics.
    QHelpIndexModel* index = engine->indexModel();
    // The index model is filled in the background, so its row count is 0 at first and has to be
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(index->rowCount() > 0, 10000);
    QStringList keywords;
    for (int row = 0; row < index->rowCount(); ++row)
        keywords << index->data(index->index(row, 0), Qt::DisplayRole).toString();
    QVERIFY2(keywords.contains("Generator Output"), qPrintable(keywords.join(", ")));
    const QList<QHelpLink> docs = engine->documentsForKeyword("Generator Output");
    QCOMPARE(docs.size(), 1);
    const QUrl page = docs.first().url;
    QCOMPARE(page.scheme(), QStringLiteral("qthelp"));
    QVERIFY(page.path().endsWith("_en.html"));
    // The fragment is the same name that the dialog takes as a topic, so the dialog and the
    // collection depend on the same anchors in the page.
    QCOMPARE(page.fragment(), QStringLiteral("GeneratorOutput"));

    // The browser takes qthelp pages from the collection and file pages from disk.
    auto* browser = viewer.findChild<QTextBrowser*>();
    QVERIFY(browser);
    browser->setSource(page);
    QVERIFY(browser->toPlainText().contains("Object references in the messages are links"));
    QFile local(dir.filePath("local.html"));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("<html><body><p>Page read from disk</p></body></html>");
    local.close();
    browser->setSource(QUrl::fromLocalFile(local.fileName()));
    QCOMPARE(browser->toPlainText().trimmed(), QStringLiteral("Page read from disk"));

    // The search index is built when the viewer opens.
    QHelpSearchEngine* search = engine->searchEngine();
    // The signal may already have arrived during the wait for the index model. That is fine, as
    // the spy keeps what it has seen and the check asks for more than zero.
    QTRY_VERIFY_WITH_TIMEOUT(indexed.count() > 0, 20000);
    QSignalSpy searched(search, &QHelpSearchEngine::searchingFinished);
    // With OR a page needs just one of the two words to be a hit.
    search->search("commissioning OR dictionary");
    QTRY_COMPARE_WITH_TIMEOUT(searched.count(), 1, 20000);
    QVERIFY(search->searchResultCount() > 0);
    // Asks for the first hit only; the count checked above makes sure that first() has an element
    // to return.
    QVERIFY(search->searchResults(0, 1).first().url().path().endsWith("_en.html"));
}

void TestHelpViewer::manualsMenu()
{
    QTemporaryDir dir;
    const QString n = manualNumber();
    // The files stay empty because only their names matter. They cover a name from the handler's
    // table, a PDF unknown to it and a file that is no PDF.
    for (const QString& name : QStringList{"notes.pdf", "manual_" + n + "_en.pdf", "readme.txt"}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    ManualHandler handler;
    handler.setManualsPath(dir.path());
    QMenu* menu = handler.getManualsMenu();
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Manuals"));
    // Reads the actions anew at each call, so the same lambda serves before and after the rebuild.
    auto texts = [menu] {
        QStringList t;
        for (QAction* a : menu->actions())
            t << a->text();
        return t;
    };
    // The known manual shows its display name and the other PDF its base name. The text file is
    // left out, and the order is not that of creation.
    QCOMPARE(texts(), (QStringList{"Manual (en)", "notes"}));
    // A rebuild replaces the entries.
    QCOMPARE(handler.getManualsMenu(), menu);
    QCOMPARE(texts(), (QStringList{"Manual (en)", "notes"}));

    mUrls.urls.clear();
    // Entry 1 is "notes"; its action has to open the full path, although the text holds neither
    // directory nor suffix.
    menu->actions().at(1)->trigger();
    QCOMPARE(mUrls.urls.size(), 1);
    QCOMPARE(mUrls.urls.at(0).toLocalFile(), QDir(dir.path()).filePath("notes.pdf"));

    QTemporaryDir empty;
    ManualHandler none;
    none.setManualsPath(empty.path());
    // A directory without manuals gives a null pointer, not an empty menu, so callers have to
    // check before they use it.
    QVERIFY(none.getManualsMenu() == nullptr);
    delete menu;
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
