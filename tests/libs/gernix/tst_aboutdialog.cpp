// The about box: its fixed texts, the caller's line, and its Close button.

#include "aboutdialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

// Reaches the child widgets through their object names, so renaming a widget in the dialog breaks
// these tests even if it looks the same.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void texts();
    void closeHidesAndDeletes();
};

void TestAboutDialog::texts()
{
    AboutDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("AboutDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    auto* label = dialog.findChild<QLabel*>("label");
    auto* mainText = dialog.findChild<QTextEdit*>("mainText");
    auto* qtText = dialog.findChild<QTextEdit*>("QtText");
    auto* button = dialog.findChild<QPushButton*>("pushButton");
    // All four pointers are checked before use, as findChild returns null for an unknown name or a
    // different widget type.
    QVERIFY(label && mainText && qtText && button);
    QCOMPARE(label->text(), QStringLiteral("About ..."));
    QCOMPARE(button->text(), QStringLiteral("Close"));
    QVERIFY(mainText->isReadOnly());
    QVERIFY(qtText->isReadOnly());
    // The font reports the family that was requested, so the check does not need that font to be
    // installed.
    QCOMPARE(qtText->font().family(), QStringLiteral("DejaVu Sans Mono"));

    const QString notice = qtText->toPlainText();
    QVERIFY(notice.startsWith(
        "This programm uses the Qt Framework SDK which is licenced under GNU LGPL 3. The complete "
        "licence can be found in the folder LICENCE in the installed programm folder."));
    QVERIFY(notice.trimmed().endsWith("For more Information about Qt please see \"About Qt\"."));
    // Three centred paragraphs: name, web address, e-mail address.
    QCOMPARE(mainText->document()->blockCount(), 3);
    QVERIFY(mainText->toHtml().contains("href=\"mailto:"));

    dialog.setAboutText("J1939 Corvane - 3.11.1");
    QCOMPARE(label->text(), QStringLiteral("J1939 Corvane - 3.11.1"));
}

void TestAboutDialog::closeHidesAndDeletes()
{
    // The dialog is on the heap because closing it deletes it; QPointer turns null once that has
    // happened.
    QPointer<AboutDialog> dialog = new AboutDialog;
    dialog->show();
    QTest::mouseClick(dialog->findChild<QPushButton*>("pushButton"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // No event loop runs here, so the pending deletion has to be delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
}

// Widgets need a full application object, which this macro creates.
QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
