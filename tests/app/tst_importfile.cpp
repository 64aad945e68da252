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

const QString Fixture = QStringLiteral(ZVX_SOURCE_DIR "/tests/gui/import/data/three.eds");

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
    void intoTheShownLine_data();
    void intoTheShownLine();
    void dialogsByLineType_data();
    void dialogsByLineType();
    void rangeByEdition_data();
    void rangeByEdition();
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

    // Escape closes it the same way: no hidden dialog with an old list
    // comes back on the next Import File.
    closed = dialog;
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!closed);
    QCOMPARE(prompt.pending(), 0);
}

// The lines box names lines by their number, not by their place in it:
// with lines 0 and 40, line 40 is its second entry.
void TestImportFile::intoTheShownLine_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("other");
    QTest::newRow("line 40") << 40 << 0;
    QTest::newRow("line 0") << 0 << 40;
}

void TestImportFile::intoTheShownLine()
{
    QFETCH(int, shown);
    QFETCH(int, other);

    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    QVERIFY(db->addNode(40, ObjectDataBase::NODE_DATA_T()));
    db->setGeneralSettingsValue(QStringLiteral("line40type"), QStringLiteral("1"));
    desktop.window()->updateLinesComboBox();
    desktop.choose(shown);
    QCOMPARE(desktop.shownLine(), shown);
    const QList<quint16> before = db->getIndices(quint8(shown), 0x2000, 0xFFFF);
    const QList<quint16> untouched = db->getIndices(quint8(other), 0x1000, 0xFFFF);

    desktop.action("action_Import_File")->trigger();
    auto *dialog = desktop.window()->findChild<FileImportDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    prompt.file(QStringLiteral("Select file"), Fixture);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSelectFile"), Qt::LeftButton);
    child<QLineEdit>(dialog, "edtLow")->setText(QStringLiteral("0x1000"));
    QTest::mouseClick(child<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    auto *list = child<QListWidget>(dialog, "lbObjects");
    QTRY_COMPARE(list->count(), 3);
    list->selectAll();
    QTest::mouseClick(child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);

    QList<quint16> expected = before;
    for (quint16 index : {0x2000, 0x6000, 0x6001}) {
        if (!expected.contains(index))
            expected << index;
    }
    std::sort(expected.begin(), expected.end());
    QCOMPARE(db->getIndices(quint8(shown), 0x2000, 0xFFFF), expected);
    QCOMPARE(db->getIndices(quint8(other), 0x1000, 0xFFFF), untouched);
    QCOMPARE(db->getNodes().contains(1), false);
    QCOMPARE(prompt.pending(), 0);
}

// The object import dialog on CANopen lines and on J1939 lines that serve
// CANopen objects; the other import dialogs are not part of the program yet.
void TestImportFile::dialogsByLineType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cia510");
    // The page shown when Import File is triggered; -1 leaves the first one.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("other");
    // With both: the object import dialog comes before the other one.
    QTest::addColumn<bool>("objectsFirst");
    QTest::newRow("CANopen") << "1" << "" << -1 << true << false << false;
    QTest::newRow("J1939") << "2" << "0" << -1 << false << true << false;
    QTest::newRow("J1939 without CiA 510 setting") << "2" << "" << -1 << false << true << false;
    QTest::newRow("J1939 with CANopen objects") << "2" << "1" << -1 << true << true << false;
    QTest::newRow("raw CAN") << "4" << "" << -1 << false << true << false;
    QTest::newRow("both, Common Settings") << "5" << "" << 0 << true << true << true;
    QTest::newRow("both, object dictionary") << "5" << "" << 3 << true << false << false;
    QTest::newRow("both, J1939 signals") << "5" << "" << 5 << false << true << false;
    QTest::newRow("no known type") << "7" << "" << -1 << false << false << false;
}

void TestImportFile::dialogsByLineType()
{
    QFETCH(QString, type);
    QFETCH(QString, cia510);
    QFETCH(int, page);
    QFETCH(bool, objects);
    QFETCH(bool, other);
    QFETCH(bool, objectsFirst);

    // Notes whether the object import dialog is already there when the
    // answer for the other dialog comes.
    struct OrderPrompt : ScriptedPrompt
    {
        using ScriptedPrompt::message;
        QWidget *window = nullptr;
        bool objectsFirst = false;
        int message(const Message &shown) override
        {
            objectsFirst = window && window->findChild<FileImportDialog *>();
            return ScriptedPrompt::message(shown);
        }
    } prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    prompt.window = desktop.window();
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line0type"), type);
    desktop.db()->setJ1939SettingsValue(QStringLiteral("cia510serversupport"), cia510);
    if (page >= 0) {
        // The page set of the line's type, then the page stood on.
        desktop.lines()->setCurrentIndex(-1);
        desktop.choose(0);
        desktop.toolBox()->setCurrentIndex(page);
        QCOMPARE(desktop.toolBox()->currentIndex(), page);
    }
    if (other)
        prompt.message(ScriptedPrompt::box(QMessageBox::Information, QStringLiteral("This function is not available yet."),
                                           QString(), QMessageBox::Ok),
                       QMessageBox::Ok);
    desktop.action("action_Import_File")->trigger();
    QCOMPARE(prompt.pending(), 0);
    auto *dialog = desktop.window()->findChild<FileImportDialog *>();
    QCOMPARE(dialog != nullptr, objects);
    if (objects && other)
        QCOMPARE(prompt.objectsFirst, objectsFirst);
}

// Only the EnergyBus edition outside expert mode holds the dialog to its own
// range; the window hands the dialog the state of its expert-mode action at
// every Import File.
void TestImportFile::rangeByEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<bool>("editable");
    QTest::newRow("EnergyBus") << "EnergyBus Brelvant" << false << "0x2000" << "0x5FFF" << false;
    QTest::newRow("EnergyBus expert") << "EnergyBus Brelvant" << true << "0x6000" << "0x9FFF" << true;
    QTest::newRow("CANopen") << "CANopen Corvane" << true << "0x6000" << "0x9FFF" << true;
}

void TestImportFile::rangeByEdition()
{
    QFETCH(QString, edition);
    QFETCH(bool, expert);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(bool, editable);

    useEdition(edition);
    clearUserSettings();
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"));
    QCOMPARE(desktop.action("actionEnable_Expert_Mode")->isChecked(), edition != "EnergyBus Brelvant");
    desktop.action("actionEnable_Expert_Mode")->setChecked(expert);
    desktop.action("action_Import_File")->trigger();
    auto *dialog = desktop.window()->findChild<FileImportDialog *>();
    QVERIFY(dialog);
    QCOMPARE(child<QLineEdit>(dialog, "edtLow")->text(), low);
    QCOMPARE(child<QLineEdit>(dialog, "edtHigh")->text(), high);
    QCOMPARE(child<QLineEdit>(dialog, "edtLow")->isEnabled(), editable);
    QCOMPARE(child<QLineEdit>(dialog, "edtHigh")->isEnabled(), editable);
    QCOMPARE(prompt.pending(), 0);
}

QTEST_MAIN(TestImportFile)
#include "tst_importfile.moc"
