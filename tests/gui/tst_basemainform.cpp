// The page base: folding of change notifications, the flush, lending the
// database and the default answer to Edit commands.

#include "basemainform.h"
#include "scriptedprompt.h"

#include <QtTest>

using Change = ObjectDataBase::ChangeSet;
Q_DECLARE_METATYPE(QList<ObjectDataBase::ChangeSet>)

namespace {

class RecordingPage : public BaseMainForm
{
public:
    QList<Change> delivered;
    void updateData(Change modification) override { delivered.append(modification); }
    void saveData() override {}
    void handleExpertMode(bool) override {}
};

Change change(qint32 kind, quint8 line = 0, quint32 pgn = 0, quint8 direction = 0)
{
    Change c(kind, line);
    c.pgn = pgn;
    c.direction = direction;
    return c;
}

} // namespace

class TestBaseMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void folding_data();
    void folding();
    void flush();
    void lendingTheDatabase();
    void unsupportedEditCommand();
};

void TestBaseMainForm::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
}

void TestBaseMainForm::folding_data()
{
    QTest::addColumn<QList<Change>>("arriving");
    QTest::addColumn<QList<Change>>("atOnce");
    QTest::addColumn<QList<Change>>("inTheEnd");

    const Change a = change(Change::IndexChanged, 0);
    const Change b = change(Change::IndexChanged, 1);
    QTest::newRow("equal ones fold") << QList<Change>{a, a, a} << QList<Change>{} << QList<Change>{a};
    QTest::newRow("a different one delivers the pending one")
        << QList<Change>{a, b} << QList<Change>{a} << QList<Change>{a, b};
    QTest::newRow("a b a") << QList<Change>{a, b, a} << QList<Change>{a, b} << QList<Change>{a, b, a};
    const Change tx = change(Change::PGNChanged, 0, 0xFEF1, 0x55);
    const Change rx = change(Change::PGNChanged, 0, 0xFEF1, 0x77);
    QTest::newRow("direction alone differs")
        << QList<Change>{tx, rx} << QList<Change>{tx} << QList<Change>{tx, rx};
    const Change other = change(Change::PGNChanged, 0, 0xFEF2, 0x55);
    QTest::newRow("pgn alone differs")
        << QList<Change>{tx, other} << QList<Change>{tx} << QList<Change>{tx, other};
    // A whole-project notice is delivered once, after the notices that
    // follow it have stopped, and those after it in their order.
    const Change project = change(Change::ProjectChanged);
    QTest::newRow("project, others, project again")
        << QList<Change>{project, a, b, project, a} << QList<Change>{} << QList<Change>{project, a, b, a};
    QTest::newRow("a notice before the project's") << QList<Change>{a, project, b} << QList<Change>{a}
                                                   << QList<Change>{a, project, b};
}

void TestBaseMainForm::folding()
{
    QFETCH(QList<Change>, arriving);
    QFETCH(QList<Change>, atOnce);
    QFETCH(QList<Change>, inTheEnd);

    RecordingPage page;
    for (const Change &c : arriving)
        page.updateDataSlot(c);
    QCOMPARE(page.delivered, atOnce);
    QTRY_COMPARE(page.delivered, inTheEnd);
    QTest::qWait(80);
    QCOMPARE(page.delivered, inTheEnd);
}

void TestBaseMainForm::flush()
{
    RecordingPage page;
    page.updateTimerSlot();
    QVERIFY(page.delivered.isEmpty());

    const Change a = change(Change::SubIndexChanged, 2);
    page.updateDataSlot(a);
    page.updateTimerSlot();
    QCOMPARE(page.delivered, QList<Change>{a});
    page.updateTimerSlot();
    QTest::qWait(80); // the timer's expiry finds nothing pending
    QCOMPARE(page.delivered, QList<Change>{a});
}

void TestBaseMainForm::lendingTheDatabase()
{
    RecordingPage page;
    QSignalSpy newDatabase(&page, &BaseMainForm::newDatabase);
    QVERIFY(!page.setProjectDatabase(nullptr));
    QCOMPARE(newDatabase.count(), 0);

    ObjectDataBase database;
    database.createNewDataBase();
    database.addNode(0, ObjectDataBase::NODE_DATA_T());
    QVERIFY(page.setProjectDatabase(&database));
    QCOMPARE(newDatabase.count(), 1);

    page.delivered.clear();
    QVERIFY(database.setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("7")));
    QVERIFY(page.delivered.isEmpty()); // queued: only through the event loop
    QTRY_VERIFY(!page.delivered.isEmpty());
    QCOMPARE(page.delivered.last().kind, qint32(Change::GeneralSettingsChanged));
}

void TestBaseMainForm::unsupportedEditCommand()
{
    RecordingPage page;
    ScriptedPrompt prompt;
    Prompt::Message box = ScriptedPrompt::box(QMessageBox::Warning,
                                              QStringLiteral("This action is not supported in this form."),
                                              QString(), QMessageBox::Ok);
    box.title = QStringLiteral("Not supported.");
    prompt.message(box, QMessageBox::Ok);
    page.menuActionRequest(BaseMainForm::Paste);
    QCOMPARE(prompt.pending(), 0);
}

QTEST_MAIN(TestBaseMainForm)
#include "tst_basemainform.moc"
