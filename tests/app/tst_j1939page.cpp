// The J1939 signal editor page inside the main window: edits made on the
// page reach the project when the line changes, and count as unsaved
// changes for New.

#include "appfixture.h"
#include "j1939signalform.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

constexpr quint8 TX = 0x55;

Prompt::Message unsavedQuestion()
{
    return ScriptedPrompt::box(QMessageBox::Question,
                               QStringLiteral("The current project contains 1 unsaved modifications."),
                               QStringLiteral("Do you want to save your changes?"),
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                               QMessageBox::Save);
}

void fillJ1939Line(ObjectDataBase *db)
{
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("2")));
    ObjectDataBase::PGN p;
    p.name = QStringLiteral("EEC1");
    p.direction = TX;
    p.cycletime_ms = 100;
    p.srvt_ms = 40;
    p.edp_dp_key = 2;
    QVERIFY(db->addPGN(1, 61444, p));
    for (quint32 n : {899u, 512u}) {
        ObjectDataBase::SPN s;
        s.datatype = 102;
        s.name = QStringLiteral("S%1").arg(n);
        s.pos = n == 899 ? 0 : 1;
        QVERIFY(db->addSPN(1, 61444, TX, n, s));
    }
}

} // namespace

class TestJ1939Page : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useEdition(QStringLiteral("J1939 Corvane")); }

    void pageEditsAreSavedAndAsked_data()
    {
        QTest::addColumn<bool>("spnEdit");
        QTest::newRow("cycle time") << false;
        QTest::newRow("SPN bit size") << true;
    }
    void pageEditsAreSavedAndAsked()
    {
        QFETCH(bool, spnEdit);
        ScriptedPrompt prompt;
        Desktop desktop;
        desktop.session.start();
        Desktop::settle();
        fillJ1939Line(desktop.db());
        if (QTest::currentTestFailed())
            return;
        desktop.window()->updateLinesComboBox();
        QTemporaryDir folder;
        prompt.file(QStringLiteral("Save Project"), folder.filePath(QStringLiteral("J.qvxp")));
        desktop.action("actionSave_Project_as")->trigger();
        Desktop::settle();
        desktop.choose(1);
        Desktop::settle();
        QVERIFY(!desktop.modified());

        auto *page = desktop.window()->findChild<J1939SignalForm *>();
        QVERIFY(page);
        QVERIFY(desktop.pages().contains(QStringLiteral("J1939 Signal Definition")));
        auto *tree = page->findChild<QTreeWidget *>("treeWidget");
        QTreeWidgetItem *item = tree->topLevelItem(0)->child(0);
        QVERIFY(item);
        tree->setCurrentItem(item);
        QMetaObject::invokeMethod(page, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item),
                                  Q_ARG(int, 0));
        auto *spns = page->findChild<QTableWidget *>("tableSPN");
        QCOMPARE(spns->rowCount(), 2);
        if (qEnvironmentVariableIsSet("ZVX_SHOT_DIR") && !spnEdit) {
            page->resize(1068, 734);
            page->grab().save(qEnvironmentVariable("ZVX_SHOT_DIR") + QStringLiteral("/j1939page.png"));
        }
        if (spnEdit) {
            auto *selector = qobject_cast<QComboBox *>(spns->cellWidget(1, 1));
            selector->setCurrentIndex(selector->findData(121));
            spns->item(1, 4)->setText(QStringLiteral("12"));
        } else {
            page->findChild<QTableWidget *>("tableWidget")->item(0, 0)->setText(QStringLiteral("250"));
        }
        // Leaving the PGN saves it.
        QTreeWidgetItem *branch = tree->topLevelItem(0);
        tree->setCurrentItem(branch);
        QMetaObject::invokeMethod(page, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, branch),
                                  Q_ARG(int, 0));
        Desktop::settle();
        ObjectDataBase::PGN p;
        QVERIFY(desktop.db()->getPGNData(1, 61444, TX, p));
        QCOMPARE(p.srvt_ms, quint16(40));
        QCOMPARE(p.edp_dp_key, quint8(2));
        if (spnEdit) {
            ObjectDataBase::SPN s;
            QVERIFY(desktop.db()->getSPNData(1, 61444, TX, 512, s));
            QCOMPARE(s.bitsize, quint16(12));
        } else {
            QCOMPARE(p.cycletime_ms, quint16(250));
        }
        prompt.message(unsavedQuestion(), QMessageBox::Cancel);
        desktop.action("actionNew_Project")->trigger();
        Desktop::settle();
        QCOMPARE(prompt.pending(), 0);

        // A line change saves the shown PGN first.
        item = tree->topLevelItem(0)->child(0);
        tree->setCurrentItem(item);
        QMetaObject::invokeMethod(page, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item),
                                  Q_ARG(int, 0));
        page->findChild<QLineEdit *>("edtPgnName")->setText(QStringLiteral("Renamed"));
        desktop.choose(0);
        Desktop::settle();
        QCOMPARE(desktop.db()->getPGNName(1, 61444, TX), QStringLiteral("Renamed"));
    }
};

QTEST_MAIN(TestJ1939Page)
#include "tst_j1939page.moc"
