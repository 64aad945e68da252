// Lines through the real lines box: selecting, adding, duplicating and
// deleting with their questions, the limits, and the page set of each
// protocol.

#include "appfixture.h"

#include "objectdictionaryform.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace {

Prompt::Message question(const QString &text)
{
    return ScriptedPrompt::box(QMessageBox::Question, text, QString(), QMessageBox::Yes | QMessageBox::No);
}

const QString AddQuestion = QStringLiteral("Do you want to add a new line?");
const QString DuplicateQuestion = QStringLiteral("Do you want to duplicate the last line?");
const QString DeleteQuestion = QStringLiteral("Do you want to delete this line?");
constexpr int Add = 255;
constexpr int Duplicate = 253;
constexpr int Delete = 254;

ObjectDataBase::SUBINDEX_DATA_T sharedSub(bool shared)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = QStringLiteral("value");
    sub.datatype = 7;
    sub.sharedlines = shared;
    return sub;
}

} // namespace

class TestLines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addDuplicateDelete();
    void declinedQuestionKeepsTheLine_data();
    void declinedQuestionKeepsTheLine();
    void linesWithAGap();
    void lastLineLimit_data();
    void lastLineLimit();
    void pageSets_data();
    void pageSets();
    void canEditionProtocols();
    void gatewayLineNames_data();
    void gatewayLineNames();
    void newCANopenLineObjects_data();
    void newCANopenLineObjects();
};

void TestLines::init()
{
    useEdition(QStringLiteral("J1939 Corvane"));
    clearUserSettings();
}

void TestLines::addDuplicateDelete()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    QSignalSpy lineChanged(desktop.window(), &QvxMainWindow::lineChanged);

    // Deleting with only line 0 asks nothing.
    desktop.choose(Delete);
    QCOMPARE(desktop.shownLine(), 0);

    prompt.message(question(AddQuestion), QMessageBox::Yes);
    desktop.choose(Add);
    Desktop::settle();
    QCOMPARE(desktop.db()->getNodes(), (QList<quint8>{0, 1}));
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line1type")), QStringLiteral("2"));
    QVERIFY(!desktop.db()->existIndex(1, 0x1000));
    QCOMPARE(desktop.lineEntries().mid(0, 3),
             (QStringList{"Line 0 - J1939", "Line 1 - J1939", "Add empty line"}));
    QCOMPARE(desktop.shownLine(), 1);
    QCOMPARE(lineChanged.takeLast().at(0).value<quint8>(), quint8(1));

    ObjectDataBase::PGN pgn;
    pgn.number = 0xFEF1;
    pgn.direction = 0x55;
    pgn.name = QStringLiteral("Cruise Control");
    QVERIFY(desktop.db()->addPGN(1, 0xFEF1, pgn));
    prompt.message(question(DuplicateQuestion), QMessageBox::Yes);
    desktop.choose(Duplicate);
    Desktop::settle();
    QCOMPARE(desktop.db()->getNodes(), (QList<quint8>{0, 1, 2}));
    QCOMPARE(desktop.db()->getPGNs(2, 0x55, false), QList<quint32>{0xFEF1});
    QCOMPARE(desktop.shownLine(), 2);
    QCOMPARE(desktop.pages(), (QStringList{"Common Settings", "J1939 Configuration",
                                           "J1939 Signal Definition", "Generator Output"}));

    // Line 1 shown: the last line goes, the one below it is shown.
    desktop.choose(1);
    QCOMPARE(lineChanged.takeLast().at(0).value<quint8>(), quint8(1));
    prompt.message(question(DeleteQuestion), QMessageBox::Yes);
    desktop.choose(Delete);
    // The lines box is refilled a moment later; until then the window
    // reports the refill as put-off work, which settle waits for.
    QCOMPARE(desktop.shownLine(), Delete);
    QVERIFY(desktop.window()->pendingWork() > 0);
    Desktop::settle();
    QCOMPARE(desktop.window()->pendingWork(), 0);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.db()->getNodes(), (QList<quint8>{0, 1}));
    QCOMPARE(desktop.shownLine(), 1);
    QCOMPARE(desktop.lineEntries().size(), 5);
}

void TestLines::declinedQuestionKeepsTheLine_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::newRow("add") << Add << AddQuestion;
    QTest::newRow("duplicate") << Duplicate << DuplicateQuestion;
    QTest::newRow("delete") << Delete << DeleteQuestion;
}

void TestLines::declinedQuestionKeepsTheLine()
{
    QFETCH(int, entry);
    QFETCH(QString, text);
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    desktop.db()->addNode(1, ObjectDataBase::NODE_DATA_T());
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("2"));
    desktop.window()->updateLinesComboBox();
    desktop.choose(1);
    Desktop::settle();

    prompt.message(question(text), QMessageBox::No);
    desktop.choose(entry);
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.db()->getNodes(), (QList<quint8>{0, 1}));
    QCOMPARE(desktop.shownLine(), 1);
    QCOMPARE(desktop.lines()->currentText(), QStringLiteral("Line 1 - J1939"));
}

void TestLines::linesWithAGap()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    desktop.db()->addNode(40, ObjectDataBase::NODE_DATA_T());
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line40type"), QStringLiteral("4"));
    desktop.db()->addNode(255, ObjectDataBase::NODE_DATA_T());
    desktop.window()->updateLinesComboBox();
    QCOMPARE(desktop.lineEntries().mid(0, 3),
             (QStringList{"Line 0 - J1939", "Line 40 - raw CAN", "Add empty line"}));

    desktop.choose(40);
    QCOMPARE(desktop.shownLine(), 40);
    QCOMPARE(desktop.pages(), (QStringList{"Common Settings", "CAN ID Database", "Generator Output"}));
    QCOMPARE(desktop.lineType()->text(), QStringLiteral("raw CAN"));

    prompt.message(question(AddQuestion), QMessageBox::Yes);
    desktop.choose(Add);
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.db()->getNodes(), (QList<quint8>{0, 40, 41, 255}));
    QCOMPARE(desktop.shownLine(), 41);
    QCOMPARE(desktop.lines()->currentText(), QStringLiteral("Line 41 - J1939"));
}

void TestLines::lastLineLimit_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::newRow("add") << Add << AddQuestion;
    QTest::newRow("duplicate") << Duplicate << DuplicateQuestion;
}

void TestLines::lastLineLimit()
{
    QFETCH(int, entry);
    QFETCH(QString, text);
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    desktop.db()->addNode(239, ObjectDataBase::NODE_DATA_T());
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line239type"), QStringLiteral("2"));
    desktop.window()->updateLinesComboBox();

    prompt.message(question(text), QMessageBox::Yes);
    prompt.message(ScriptedPrompt::box(QMessageBox::Warning,
                                       QStringLiteral("No further line can be added: the last line is 239."),
                                       QString(), QMessageBox::Ok, QMessageBox::Ok),
                   QMessageBox::Ok);
    desktop.choose(entry);
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.db()->getNodes(), (QList<quint8>{0, 239}));
    QVERIFY(desktop.db()->getGeneralSettingsValue(QStringLiteral("line240type")).isEmpty());
    QCOMPARE(desktop.shownLine(), 0);
}

void TestLines::pageSets_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cia510");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("button");
    QTest::newRow("CANopen") << "1" << "0"
                             << QStringList{"Common Settings", "CANopen Stack Settings",
                                            "CANopen Device Description", "CANopen Object Dictionary",
                                            "Generator Output"}
                             << "CANopen";
    QTest::newRow("J1939") << "2" << "0"
                           << QStringList{"Common Settings", "J1939 Configuration",
                                          "J1939 Signal Definition", "Generator Output"}
                           << "J1939";
    QTest::newRow("J1939 with CiA 510") << "2" << "1"
                                        << QStringList{"Common Settings", "J1939 Configuration",
                                                       "J1939 Signal Definition",
                                                       "CANopen Object Dictionary", "Generator Output"}
                                        << "J1939";
    QTest::newRow("raw CAN") << "4" << "0"
                             << QStringList{"Common Settings", "CAN ID Database", "Generator Output"}
                             << "raw CAN";
    QTest::newRow("both") << "5" << "0"
                          << QStringList{"Common Settings", "CANopen Stack Settings",
                                         "CANopen Device Description", "CANopen Object Dictionary",
                                         "J1939 Configuration", "J1939 Signal Definition",
                                         "Generator Output"}
                          << "both";
    // An unknown type leaves the pages of the line shown before; only the
    // line number in the title is new.
    QTest::newRow("unknown") << "7" << "0"
                             << QStringList{"Common Settings", "J1939 Configuration",
                                            "J1939 Signal Definition - line 0", "Generator Output"}
                             << "J1939";
}

void TestLines::pageSets()
{
    QFETCH(QString, type);
    QFETCH(QString, cia510);
    QFETCH(QStringList, pages);
    QFETCH(QString, button);
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line0type"), type);
    desktop.db()->setJ1939SettingsValue(QStringLiteral("cia510serversupport"), cia510);
    desktop.lines()->setCurrentIndex(-1);
    QSignalSpy lineChanged(desktop.window(), &QvxMainWindow::lineChanged);
    desktop.choose(0);
    QCOMPARE(desktop.pages(), pages);
    QCOMPARE(desktop.lineType()->text(), button);
    QCOMPARE(lineChanged.count(), 1);
    for (int i = 1; i < desktop.toolBox()->count(); ++i)
        QVERIFY(desktop.toolBox()->isItemEnabled(i));
}

void TestLines::gatewayLineNames_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("canopen");
    for (const char *edition : {"J1939 Corvane", "CANopen Corvane", "CAN Corvane"})
        QTest::newRow(edition) << QString::fromLatin1(edition) << QStringLiteral("CANopen");
    QTest::newRow("EnergyBus Brelvant") << QStringLiteral("EnergyBus Brelvant") << QStringLiteral("EnergyBus");
}

// The gateway example's lines, CANopen, J1939 and raw CAN, each under its
// own protocol whatever the edition, also after a line is added.
void TestLines::gatewayLineNames()
{
    QFETCH(QString, edition);
    QFETCH(QString, canopen);
    useEdition(edition);
    clearUserSettings();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gateway.qvxp"));
    QVERIFY(QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/gateway.qvxp"), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);

    ScriptedPrompt prompt;
    if (edition == QLatin1String("CAN Corvane"))
        prompt.dialog(QStringLiteral("SelectProtocolDialog"), QStringLiteral("Select CAN protocol for line 0:"),
                      [](QDialog *dialog) {
                          dialog->findChild<QPushButton *>("btnCANopen")->click();
                          return dialog->result();
                      });
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    QVERIFY(desktop.window()->openProject(path));
    Desktop::settle();
    QCOMPARE(desktop.lineEntries().mid(0, 4),
             (QStringList{"Line 0 - " + canopen, "Line 1 - J1939", "Line 2 - raw CAN", "Add empty line"}));
    desktop.choose(2);
    Desktop::settle();
    QCOMPARE(desktop.lines()->currentText(), QStringLiteral("Line 2 - raw CAN"));
    QVERIFY(desktop.pages().contains(QStringLiteral("CAN ID Database")));
    QCOMPARE(prompt.pending(), 0);
}

void TestLines::canEditionProtocols()
{
    useEdition(QStringLiteral("CAN Corvane"));
    auto choose = [](const char *button) {
        return [button](QDialog *dialog) {
            if (*button)
                dialog->findChild<QPushButton *>(button)->click();
            else
                dialog->reject();
            return dialog->result();
        };
    };
    const QString dialogName = QStringLiteral("SelectProtocolDialog");
    ScriptedPrompt prompt;
    prompt.dialog(dialogName, QStringLiteral("Select CAN protocol for line 0:"), choose("btnCANopen"));
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();

    // A rejected choice adds nothing.
    prompt.message(question(AddQuestion), QMessageBox::Yes);
    prompt.dialog(dialogName, QStringLiteral("Select CAN protocol for line 1:"), choose(""));
    desktop.choose(Add);
    Desktop::settle();
    QCOMPARE(desktop.db()->getNodes(), QList<quint8>{0});
    QCOMPARE(desktop.shownLine(), 0);

    prompt.message(question(AddQuestion), QMessageBox::Yes);
    prompt.dialog(dialogName, QStringLiteral("Select CAN protocol for line 1:"), choose("btnCAN"));
    desktop.choose(Add);
    Desktop::settle();
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line1type")), QStringLiteral("4"));
    QCOMPARE(desktop.lineEntries(), (QStringList{"Line 0 - CANopen", "Line 1 - raw CAN", "Add empty line",
                                                 "Duplicate last line", "Delete last line",
                                                 "Change Line Type"}));
    QCOMPARE(desktop.pages(), (QStringList{"Common Settings", "CAN ID Database", "Generator Output"}));

    prompt.message(question(QStringLiteral("Do you want to add change the type of line 1?")), QMessageBox::Yes);
    prompt.dialog(dialogName, QStringLiteral("Select CAN protocol for line 1:"), choose("btnCANopenJ1939"));
    desktop.choose(252);
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line1type")), QStringLiteral("5"));
    QCOMPARE(desktop.lineType()->text(), QStringLiteral("both"));
    QCOMPARE(desktop.lines()->currentText(), QStringLiteral("Line 1 - both"));
}

void TestLines::newCANopenLineObjects_data()
{
    QTest::addColumn<bool>("line0HasErrorRegister");
    QTest::newRow("from line 0") << true;
    QTest::newRow("from the reference objects") << false;
}

void TestLines::newCANopenLineObjects()
{
    QFETCH(bool, line0HasErrorRegister);
    useEdition(QStringLiteral("CANopen Corvane"));
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    QVERIFY(db->existIndex(0, 0x1001));

    // The reference objects are the CiA 301 profile that the start-up reads
    // into node 255 of the additional database; here they lack 0x1200.
    auto *page = desktop.window()->findChild<ObjectDictionaryForm *>();
    QTRY_VERIFY_WITH_TIMEOUT(page->property("referenceObjectsReady").toBool(), 20000);
    ObjectDataBase *reference = desktop.session.additionalDatabase();
    QVERIFY(reference->existIndex(255, 0x1200));
    QVERIFY(reference->delIndex(255, 0x1200, false));
    // Line 0's own heartbeat object tells which source the new line took.
    db->setIndexName(0, 0x1017, QStringLiteral("Heartbeat of line 0"));
    if (!line0HasErrorRegister)
        db->delIndex(0, 0x1001, false);

    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("shared");
    object.objecttype = 7;
    object.datatype = 7;
    QVERIFY(db->addIndex(0, 0x2000, object));
    QVERIFY(db->addSubIndex(0, 0x2000, 0, sharedSub(true)));
    object.name = QStringLiteral("own");
    QVERIFY(db->addIndex(0, 0x2001, object));
    QVERIFY(db->addSubIndex(0, 0x2001, 0, sharedSub(false)));

    prompt.message(question(AddQuestion), QMessageBox::Yes);
    desktop.choose(Add);
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("line1type")), QStringLiteral("1"));
    const QList<quint16> expected = line0HasErrorRegister
        ? QList<quint16>{0x1000, 0x1001, 0x1017, 0x1018, 0x1200, 0x2000}
        : QList<quint16>{0x1000, 0x1001, 0x1017, 0x1018, 0x2000};
    QCOMPARE(db->getIndices(1, 0x1000, 0xFFFF), expected);
    QCOMPARE(db->getIndexName(1, 0x1017),
             line0HasErrorRegister ? QStringLiteral("Heartbeat of line 0") : QStringLiteral("Producer heartbeat time"));
    QCOMPARE(db->getSubIndices(1, 0x1018, 0),
             line0HasErrorRegister ? db->getSubIndices(0, 0x1018, 0) : reference->getSubIndices(255, 0x1018, 0));
    QCOMPARE(desktop.lines()->currentText(), QStringLiteral("Line 1 - CANopen"));
}

QTEST_MAIN(TestLines)
#include "tst_lines.moc"
