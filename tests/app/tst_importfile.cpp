// Import File on a CANopen line: the object import dialog opened from the
// main window, a file read and some of its objects imported, and the objects
// shown by the object dictionary page; the dialog is made once and made anew
// after it was closed.

#include "appfixture.h"

#include "fileimportdialog.h"
#include "objectdictionaryform.h"
#include "tavrintreewidget.h"

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

const QString Fixture = QStringLiteral(ZVX_SOURCE_DIR "/tests/import/dialog/data/three.eds");

template <typename T> T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

QStringList treeTexts(QTreeWidget *tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

} // namespace

class TestImportFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void objectImport();
    void dialogsByLineType_data();
    void dialogsByLineType();
};

void TestImportFile::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

void TestImportFile::objectImport()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    ObjectDataBase::INDEX_DATA_T existing;
    existing.name = QStringLiteral("Speed in project");
    QVERIFY(db->addIndex(0, 0x2000, existing));
    auto *page = desktop.window()->findChild<ObjectDictionaryForm *>();
    QVERIFY(page);
    desktop.toolBox()->setCurrentWidget(page);

    desktop.action("action_Import_File")->trigger();
    auto *dialog = desktop.window()->findChild<FileImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), desktop.window());
    desktop.action("action_Import_File")->trigger();
    QCOMPARE(desktop.window()->findChildren<FileImportDialog *>().size(), 1);
    QVERIFY(dialog->isVisible());

    prompt.file(QStringLiteral("Select file"), Fixture);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSelectFile"), Qt::LeftButton);
    QCOMPARE(userSettings().value(QStringLiteral("General/importpath")).toString(), Fixture);
    child<QLineEdit>(dialog, "edtLow")->setText(QStringLiteral("0x1000"));
    QTest::mouseClick(child<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    auto *list = child<QListWidget>(dialog, "lbObjects");
    QTRY_COMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("0x2000 - Speed"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("0x6000 - Digital Inputs"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("0x6001 - Device Name"));
    QCOMPARE(list->item(0)->foreground().color(), QColor(255, 25, 25));
    QCOMPARE(list->item(1)->foreground().style(), Qt::NoBrush);
    auto *label = child<QLabel>(dialog, "lblObjCount");
    QCOMPARE(label->text(),
             QStringLiteral("3 objects read. (1 red objects already exist in project. Import overwrites them.)"));
    saveScreenshot(dialog, QStringLiteral("fileimport-read"));

    child<QLineEdit>(dialog, "edtOffset")->setText(QStringLiteral("0x1000"));
    child<QSpinBox>(dialog, "spMaxSub")->setValue(3);
    child<QComboBox>(dialog, "cbImplementation")->setCurrentText(QStringLiteral("Managed Variables"));
    list->selectAll();
    QTest::mouseClick(child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("3 objects imported as managed variables."));
    saveScreenshot(dialog, QStringLiteral("fileimport-imported"));

    QCOMPARE(db->getIndices(0, 0x2000, 0xFFFF), (QList<quint16>{0x2000, 0x3000, 0x7000, 0x7001}));
    QCOMPARE(db->getIndexName(0, 0x2000), QStringLiteral("Speed in project"));
    QCOMPARE(db->getSubIndices(0, 0x7000, 0), (QList<quint8>{0, 1, 2, 3}));
    QTest::qWait(400);
    const QStringList tree = treeTexts(page->findChild<TavrinTreeWidget *>(QStringLiteral("treeWidget")));
    for (const QString &entry : QStringList{"0x3000 - Speed", "0x7000 - Digital Inputs", "0x7001 - Device Name"})
        QVERIFY2(tree.contains(entry), qPrintable(tree.join(QLatin1Char('|'))));

    // Closing deletes the dialog; the next Import File makes a new one.
    QPointer<FileImportDialog> closed = dialog;
    QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    QTRY_VERIFY(!closed);
    desktop.action("action_Import_File")->trigger();
    dialog = desktop.window()->findChild<FileImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(child<QLineEdit>(dialog, "edtFilePath")->text(), Fixture);
    QCOMPARE(prompt.pending(), 0);
}

// The object import dialog on CANopen lines and on J1939 lines that serve
// CANopen objects; the other import dialogs are not part of the program yet.
void TestImportFile::dialogsByLineType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cia510");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("other");
    QTest::newRow("CANopen") << "1" << "" << true << false;
    QTest::newRow("J1939") << "2" << "0" << false << true;
    QTest::newRow("J1939 with CANopen objects") << "2" << "1" << true << true;
    QTest::newRow("raw CAN") << "4" << "" << false << true;
    QTest::newRow("no known type") << "7" << "" << false << false;
}

void TestImportFile::dialogsByLineType()
{
    QFETCH(QString, type);
    QFETCH(QString, cia510);
    QFETCH(bool, objects);
    QFETCH(bool, other);

    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line0type"), type);
    desktop.db()->setJ1939SettingsValue(QStringLiteral("cia510serversupport"), cia510);
    if (other)
        prompt.message(ScriptedPrompt::box(QMessageBox::Information, QStringLiteral("This function is not available yet."),
                                           QString(), QMessageBox::Ok),
                       QMessageBox::Ok);
    desktop.action("action_Import_File")->trigger();
    QCOMPARE(prompt.pending(), 0);
    auto *dialog = desktop.window()->findChild<FileImportDialog *>();
    QCOMPARE(dialog != nullptr, objects);
}

QTEST_MAIN(TestImportFile)
#include "tst_importfile.moc"
