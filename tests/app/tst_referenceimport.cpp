// The CiA profile that the desktop program reads at start-up into node 255
// of the additional database: which profile each start reads, that it holds
// the profile's communication objects once the worker thread reports, and
// that the segment form of the object dictionary page offers them.

#include "appfixture.h"

#include "codbimporter.h"
#include "manufacturersegmentform.h"
#include "objectdictionaryform.h"
#include "tavrintreewidget.h"

#include <QCommandLinkButton>
#include <QGroupBox>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>

namespace {

// The objects a profile database defines from 0x1000 to 0x1FFF: its object
// lines with one of the three object codes.
QList<quint16> profileObjects(const QString &resource)
{
    CODBImporter::initResources();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(resource));
    static const QRegularExpression objectLine(QStringLiteral("^([0-9A-Fa-f]{4})::[^:]*:[^:]*::(VAR|ARRAY|RECORD):"));
    QList<quint16> indices;
    for (const QString &line : QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = objectLine.match(line);
        const quint16 index = quint16(m.captured(1).toUInt(nullptr, 16));
        if (m.hasMatch() && index >= 0x1000 && index <= 0x1FFF)
            indices << index;
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

ObjectDictionaryForm *objectPage(const Desktop &desktop)
{
    return desktop.window()->findChild<ObjectDictionaryForm *>();
}

// The start-up import has reported its end to the object dictionary page.
bool referenceReady(const Desktop &desktop)
{
    return objectPage(desktop)->property("referenceObjectsReady").toBool();
}

} // namespace

class TestReferenceImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void profileOfTheStart_data();
    void profileOfTheStart();
    void addImportedObject();

private:
    QTemporaryDir mDir;
};

void TestReferenceImport::init()
{
    clearUserSettings();
}

void TestReferenceImport::profileOfTheStart_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("projectArgument");
    QTest::addColumn<QString>("profile");
    QTest::newRow("CANopen") << "CANopen Corvane" << false << ":/codb/v301.codb";
    QTest::newRow("J1939") << "J1939 Corvane" << false << ":/codb/v302.codb";
    // A project named on the command line always comes with CiA 301.
    QTest::newRow("J1939, project argument") << "J1939 Corvane" << true << ":/codb/v301.codb";
}

void TestReferenceImport::profileOfTheStart()
{
    QFETCH(QString, edition);
    QFETCH(bool, projectArgument);
    QFETCH(QString, profile);

    useEdition(edition);
    clearUserSettings();
    QStringList arguments{QStringLiteral("zvx")};
    if (projectArgument) {
        const QString path = mDir.filePath(QStringLiteral("Start.qvxp"));
        ObjectDataBase project;
        QVERIFY(project.createNewDataBase());
        QVERIFY(project.addNode(0, ObjectDataBase::NODE_DATA_T()));
        project.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"));
        QVERIFY(project.saveDataBase(path));
        arguments << path << QStringLiteral("-now");
    }
    ScriptedPrompt prompt;
    Desktop desktop(arguments);
    // What an earlier import left in the staging node goes first.
    ObjectDataBase *reference = desktop.session.additionalDatabase();
    QVERIFY(reference->addNode(255, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(reference->addIndex(255, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    desktop.session.start();
    QTRY_VERIFY_WITH_TIMEOUT(referenceReady(desktop), 20000);

    const QList<quint16> expected = profileObjects(profile);
    QVERIFY(expected.contains(0x1017) && expected.contains(0x1018));
    QCOMPARE(expected.contains(0x1F80), profile.endsWith(QLatin1String("v302.codb")));
    QCOMPARE(reference->getIndices(255, 0x0000, 0xFFFF), expected);
    QCOMPARE(reference->getIndexName(255, 0x1017), QStringLiteral("Producer heartbeat time"));
    QCOMPARE(reference->getSubIndices(255, 0x1018, 0), (QList<quint8>{0, 1, 2, 3, 4}));
    QCOMPARE(reference->getSubIndexValue(255, 0x1018, 0), QStringLiteral("4"));
    // The project itself gets nothing of it.
    QVERIFY(!desktop.db()->getNodes().contains(255));
    QCOMPARE(prompt.pending(), 0);
}

// "Add imported object" of the communication segment copies an object of
// the profile into the shown line.
void TestReferenceImport::addImportedObject()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    QTRY_VERIFY_WITH_TIMEOUT(referenceReady(desktop), 20000);
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    db->delIndex(0, 0x1017, false);
    QVERIFY(!db->existIndex(0, 0x1017));

    ObjectDictionaryForm *page = objectPage(desktop);
    desktop.toolBox()->setCurrentWidget(page);
    desktop.window()->resize(1200, 900);
    Desktop::settle();
    auto *tree = page->findChild<TavrinTreeWidget *>(QStringLiteral("treeWidget"));
    const auto segment = tree->findItems(QStringLiteral("Communication Segment"), Qt::MatchExactly);
    QCOMPARE(segment.size(), 1);
    tree->scrollToItem(segment.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(segment.first()).center());
    auto *form = qobject_cast<ManufacturerSegmentForm *>(page->findChild<QSplitter *>("splitter")->widget(1));
    QVERIFY(form);

    QVERIFY(form->findChild<QGroupBox *>(QStringLiteral("groupBox_2"))->isEnabled());
    auto *objects = form->findChild<QComboBox *>(QStringLiteral("cbObjectList"));
    QCOMPARE(objects->count(), profileObjects(QStringLiteral(":/codb/v301.codb")).size());
    const int row = objects->findData(0x1017);
    QVERIFY(row >= 0);
    QCOMPARE(objects->itemText(row), QStringLiteral("0x1017 - Producer heartbeat time"));
    objects->setCurrentIndex(row);
    saveScreenshot(desktop.window(), QStringLiteral("segment-imported-objects"));
    QTest::mouseClick(form->findChild<QCommandLinkButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);

    QVERIFY(db->existIndex(0, 0x1017));
    QCOMPARE(db->getIndexName(0, 0x1017), QStringLiteral("Producer heartbeat time"));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(db->getSubIndexData(0, 0x1017, 0, sub));
    QCOMPARE(sub.datatype, quint16(CAN::UNSIGNED16));
    QCOMPARE(sub.accesstype, QStringLiteral("rw"));
    QCOMPARE(prompt.pending(), 0);
}

QTEST_MAIN(TestReferenceImport)
#include "tst_referenceimport.moc"
