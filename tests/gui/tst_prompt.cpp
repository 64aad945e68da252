// The prompt of a program started hidden: every question takes its default
// answer without showing anything.

#include "prompt.h"

#include <QDialog>
#include <QMenu>
#include <QtTest>

// Checks the answers that hidden mode gives without a user: a message box answers a button, a file
// or folder choice an empty name, a dialog Rejected and a menu a null action. The hidden flag is
// state shared by the whole process, so init sets it before a test function or data row runs and
// cleanup takes it back afterwards, also when a check has failed.
class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void init() { Prompt::setHidden(true); }
    void cleanup() { Prompt::setHidden(false); }
    void hiddenMessages_data();
    void hiddenMessages();
    void hiddenChoices();
};

void TestPrompt::hiddenMessages_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("answer");
    QTest::newRow("default button") << int(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)
                                    << int(QMessageBox::Save) << int(QMessageBox::Save);
    // NoButton means that the caller named no default, so the answer has to come from the set
    // itself: Yes out of Yes | No.
    QTest::newRow("first button without a default")
        << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::NoButton) << int(QMessageBox::Yes);
    QTest::newRow("only Ok") << int(QMessageBox::Ok) << int(QMessageBox::NoButton) << int(QMessageBox::Ok);
}

void TestPrompt::hiddenMessages()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, answer);
    Prompt::Message box;
    box.icon = QMessageBox::Question;
    box.title = QStringLiteral("J1939 Corvane  3.11.1");
    box.text = QStringLiteral("Do you want to add a new line?");
    box.buttons = QMessageBox::StandardButtons(buttons);
    box.defaultButton = QMessageBox::StandardButton(defaultButton);
    box.actionButtons = QStringList{QStringLiteral("Show Details")};
    QCOMPARE(Prompt::current().message(box), answer);
}

void TestPrompt::hiddenChoices()
{
    QCOMPARE(Prompt::current().openFileName(nullptr, "Open Project", "~", "*.qvxp"), QString());
    QCOMPARE(Prompt::current().saveFileName(nullptr, "Save Project", "~/a", "*.qvxp"), QString());
    QCOMPARE(Prompt::current().existingFolder(nullptr, "Folder", "~"), QString());
    QDialog dialog;
    QCOMPARE(Prompt::current().exec(&dialog), int(QDialog::Rejected));
    // Rejected alone would also fit a dialog that was shown and then closed, so the visibility is
    // checked too.
    QVERIFY(!dialog.isVisible());
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    QCOMPARE(Prompt::current().exec(&menu, QPoint(0, 0)), static_cast<QAction *>(nullptr));
}

QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
