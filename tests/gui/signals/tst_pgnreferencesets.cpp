// The reference PGN sets that ship with the program: each compiled-in
// project holds the groups of its text source (written back by the PGN/SPN
// text documentation writer, it gives that source again), transmit groups
// on line 0 only; the import dialog merges both and lists every group.

#include "guiresources.h"
#include "j1939textdocgenerator.h"
#include "objectdatabase.h"
#include "pgnimportdialog.h"
#include "screenshot.h"
#include "scriptedprompt.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr quint8 TX = 0x55;
constexpr quint8 RX = 0x77;

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("cannot read ") + path};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The text source without its comment lines.
QStringList sourceRecords(const QString &name)
{
    QStringList records;
    for (const QString &line : fileLines(QStringLiteral(ZVX_SOURCE_DIR "/resources/databases/") + name)) {
        if (!line.startsWith(QLatin1Char('#')))
            records << line;
    }
    return records;
}

// The documentation of line 0 without its heading line.
QStringList writtenRecords(ObjectDataBase &db, const QString &folder)
{
    J1939TextDocGenerator writer;
    writer.setOutputDirectory(folder);
    writer.setDataBase(&db);
    writer.setProjectName(QStringLiteral("Ref"));
    writer.setActiveLine(0);
    if (!writer.checkWritability() || writer.startGeneration() != AbstractGenerator::Done)
        return {QStringLiteral("writer did not start")};
    writer.wait();
    if (QThread *thread = writer.getWorkerThread())
        thread->wait();
    QStringList lines = fileLines(folder + QStringLiteral("/Ref_doc.txt"));
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

// The list row of a group as the dialog builds it.
QString rowText(ObjectDataBase &db, quint32 number)
{
    return QStringLiteral("%1\t0x%2\t").arg(number).arg(number, 0, 16) + db.getPGNName(0, number, TX)
        + QLatin1Char('\t') + QString::number(db.getSPNs(0, number, TX).size());
}

} // namespace

class tst_PgnReferenceSets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shippedSet_data();
    void shippedSet();
    void dialogMergesAndLists();
};

void tst_PgnReferenceSets::initTestCase()
{
    initGuiResources();
}

void tst_PgnReferenceSets::shippedSet_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("aboveFFFF");

    QTest::newRow("J1939") << PGNImportDialog::DefaultJ1939Source << "j1939_doc.txt" << false;
    QTest::newRow("NMEA 2000") << PGNImportDialog::DefaultNmea2000Source << "nmea2000_doc.txt" << true;
}

void tst_PgnReferenceSets::shippedSet()
{
    QFETCH(QString, resource);
    QFETCH(QString, source);
    QFETCH(bool, aboveFFFF);

    ObjectDataBase db;
    QVERIFY2(db.openDataBase(resource, true), qPrintable(db.getLastErrorString()));
    QCOMPARE(db.getNodes(), QList<quint8>{0});
    QCOMPARE(db.getPGNs(0, RX, false), QList<quint32>());
    const QList<quint32> numbers = db.getPGNs(0, TX, false);
    QVERIFY(numbers.size() >= 5);
    for (const quint32 number : numbers) {
        QCOMPARE(number > 0xFFFF, aboveFFFF);
        QVERIFY(number <= 0x3FFFF);
        ObjectDataBase::PGN pgn;
        QVERIFY(db.getPGNData(0, number, TX, pgn));
        const QList<quint32> spns = db.getSPNs(0, number, TX);
        QVERIFY(!spns.isEmpty());
        QCOMPARE(int(pgn.mappingcount), spns.size());
        // Every SPN has a type and a variable, so every group is listed and
        // can be generated as it is.
        for (const quint32 spn : spns) {
            ObjectDataBase::SPN record;
            QVERIFY(db.getSPNData(0, number, TX, spn, record));
            QVERIFY(record.datatype != 0);
            QCOMPARE(int(record.implementation), 2);
            QVERIFY(!record.varname.isEmpty());
        }
    }

    QTemporaryDir out;
    QCOMPARE(writtenRecords(db, out.path()), sourceRecords(source));
}

void tst_PgnReferenceSets::dialogMergesAndLists()
{
    ObjectDataBase j1939, nmea2000;
    QVERIFY(j1939.openDataBase(PGNImportDialog::DefaultJ1939Source, true));
    QVERIFY(nmea2000.openDataBase(PGNImportDialog::DefaultNmea2000Source, true));
    QMap<quint32, QString> expected;
    for (const quint32 number : j1939.getPGNs(0, TX, false))
        expected.insert(number, rowText(j1939, number));
    for (const quint32 number : nmea2000.getPGNs(0, TX, false))
        expected.insert(number, rowText(nmea2000, number));

    ObjectDataBase project;
    QVERIFY(project.createNewDataBase());
    PGNImportDialog dialog;
    dialog.setDatabase(&project);
    auto *view = dialog.findChild<QListView *>("listView");
    QStringList rows;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        rows << view->model()->index(row, 0).data().toString();
    QCOMPARE(rows, expected.values());
    QCOMPARE(rows.size(), j1939.getPGNs(0, TX, false).size() + nmea2000.getPGNs(0, TX, false).size());

    dialog.show();
    saveScreenshot(&dialog, QStringLiteral("pgn_import_dialog"));
    QTest::keyClicks(dialog.findChild<QLineEdit *>("edtFilter"), QStringLiteral("engine"));
    QVERIFY(view->model()->rowCount() > 0);
    QVERIFY(view->model()->rowCount() < rows.size());
    view->setCurrentIndex(view->model()->index(0, 0));
    saveScreenshot(&dialog, QStringLiteral("pgn_import_dialog_filtered"));

    // A shipped group comes into the project with all its SPNs.
    ScriptedPrompt prompt;
    const quint32 first = view->currentIndex().data().toString().split(QLatin1Char('\t')).first().toUInt();
    dialog.setDirection(false);
    dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    ObjectDataBase &source = first > 0xFFFF ? nmea2000 : j1939;
    QCOMPARE(project.getSPNs(0, first, RX), source.getSPNs(0, first, TX));
    QCOMPARE(project.getPGNName(0, first, RX), source.getPGNName(0, first, TX));
}

QTEST_MAIN(tst_PgnReferenceSets)
#include "tst_pgnreferencesets.moc"
