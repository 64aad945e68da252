// What every mask shares: the factory's choice of mask per index, the
// combo-box selection by item data, the question before an object is
// overwritten, the template folder, and the modified flag that decides
// whether the index editor saves the mask.

#include "baseobjectmask.h"
#include "objectclassfactory.h"
#include "odfixture.h"
#include "pdomappingmaskform.h"
#include "scriptedprompt.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

using namespace odfixture;

namespace {

// A mask to reach the base's protected parts.
class PlainMask : public BaseObjectMask
{
public:
    // Both overrides return true without touching anything, so whatever a test observes on this
    // mask comes from the base class alone.
    bool saveData() override { return true; }
    bool updateData() override { return true; }
};

// Shows the real box the program would show and presses Escape on it.
class EscapePrompt : public Prompt
{
public:
    // The prompt is installed for exactly the lifetime of the object, so the scope that declares
    // it bounds which questions it answers. The destructor installs nullptr rather than restoring
    // whatever was installed before, so these objects must not be nested.
    EscapePrompt() { Prompt::install(this); }
    ~EscapePrompt() override { Prompt::install(nullptr); }
    int message(const Message &shown) override
    {
        // The box is shown with show() rather than exec(), so no nested event loop blocks the
        // test. The key click is delivered before the next statement runs, so clickedButton() is
        // already set when it is read. The scoped pointer deletes the box on return.
        QScopedPointer<QMessageBox> box(Prompt::createBox(shown));
        box->show();
        QTest::keyClick(box.data(), Qt::Key_Escape);
        ++asked;
        // Translates the button that Escape triggered into its standard value, the form in which a
        // prompt reports its answer. For a box with Ok and Cancel, Qt takes Cancel as the escape
        // button.
        return box->standardButton(box->clickedButton());
    }
    int asked = 0;
};

// The index goes in as finished text, so the caller states the padding and letter case it expects.
// The title is set separately, after box() has filled in the other fields.
Prompt::Message overwriteBox(const QString &hex)
{
    Prompt::Message box = ScriptedPrompt::box(QMessageBox::Warning,
                                              QStringLiteral("The existing index 0x%1 must be overwritten. Proceed?").arg(hex),
                                              QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    box.title = QCoreApplication::applicationName();
    return box;
}

} // namespace

class TestBaseObjectMask : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before every data row, not just once per test function, so each row starts
    // from the same edition setting.
    void init() { useEdition(); }
    void factory_data();
    void factory();
    void comboboxValue_data();
    void comboboxValue();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void templateFolder();
    void modifiedFlag_data();
    void modifiedFlag();
};

// The ranges are probed at both ends and just outside: 0x1381 and 0x13BF give an SRDO mask, while
// 0x1380 and 0x13C0 give none. An empty mask name means the factory must return null, and an empty
// type skips the check of the PDO type box.
void TestBaseObjectMask::factory_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("mask"); // class name, empty for none
    QTest::addColumn<QString>("type"); // PDO type a mapping mask shows
    QTest::addColumn<bool>("hasMask");

    QTest::newRow("0x1381 first SRDO") << 0x1381 << 0 << "PdoMappingMaskForm" << "SRDO" << true;
    QTest::newRow("0x13BF last SRDO") << 0x13BF << 0 << "PdoMappingMaskForm" << "SRDO" << true;
    QTest::newRow("0x1380 below") << 0x1380 << 0 << "" << "" << false;
    QTest::newRow("0x13C0 SRDO 64") << 0x13C0 << 0 << "" << "" << false;
    QTest::newRow("0x13C1 above") << 0x13C1 << 0 << "" << "" << false;
    QTest::newRow("0x1600 first RPDO") << 0x1600 << 0 << "PdoMappingMaskForm" << "RPDO" << true;
    QTest::newRow("0x17FF last RPDO") << 0x17FF << 0 << "PdoMappingMaskForm" << "RPDO" << true;
    QTest::newRow("0x1A00 first TPDO") << 0x1A00 << 0 << "PdoMappingMaskForm" << "TPDO" << true;
    QTest::newRow("0x1BFF last TPDO") << 0x1BFF << 0 << "PdoMappingMaskForm" << "TPDO" << true;
    QTest::newRow("0x1800 communication") << 0x1800 << 0 << "" << "" << false;
    QTest::newRow("0x1C00 above") << 0x1C00 << 0 << "" << "" << false;
    QTest::newRow("0x6000 CiA 454") << 0x6000 << 454 << "EB_6000_MaskForm" << "" << true;
    // The one row where the two answers differ: hasIndexMask sees only the index and says true,
    // while the factory also weighs the profile and makes no mask for 401.
    QTest::newRow("0x6000 CiA 401") << 0x6000 << 401 << "" << "" << true;
    QTest::newRow("0x1016 heartbeat consumer") << 0x1016 << 0 << "HeartbeatConsumerMaskForm" << "" << true;
    QTest::newRow("0x1017 heartbeat producer") << 0x1017 << 0 << "HeartbeatProducerMaskForm" << "" << true;
    QTest::newRow("0x13FF signature") << 0x13FF << 0 << "SafetyConfigurationSignatureForm" << "" << true;
    QTest::newRow("0x1006 SYNC interval") << 0x1006 << 0 << "SyncIntervalMaskForm" << "" << true;
    QTest::newRow("0x1012 time stamp") << 0x1012 << 0 << "TimeCobIdMaskForm" << "" << true;
    QTest::newRow("0x1000 device type") << 0x1000 << 401 << "DeviceTypeMaskForm" << "" << true;
    QTest::newRow("0x13FE configuration valid") << 0x13FE << 0 << "" << "" << false;
    QTest::newRow("0x1FD0 dispatcher") << 0x1FD0 << 0 << "MPDO_DispachterForm" << "" << true;
    QTest::newRow("0x1FFF last dispatcher") << 0x1FFF << 0 << "MPDO_DispachterForm" << "" << true;
    QTest::newRow("0x1FA0 scanner") << 0x1FA0 << 0 << "MPDO_ScannerMaskForm" << "" << true;
    QTest::newRow("0x1FCF last scanner") << 0x1FCF << 0 << "MPDO_ScannerMaskForm" << "" << true;
    QTest::newRow("0x1F80 NMT start-up") << 0x1F80 << 0 << "NMT_1F80_MaskForm" << "" << true;
    QTest::newRow("0x1F81 NMT slaves") << 0x1F81 << 0 << "NMT_1F81_MaskForm" << "" << true;
    QTest::newRow("0x1F82 request NMT") << 0x1F82 << 0 << "" << "" << false;
}

void TestBaseObjectMask::factory()
{
    QFETCH(int, index);
    QFETCH(int, profile);
    QFETCH(QString, mask);
    QFETCH(QString, type);
    QFETCH(bool, hasMask);

    QCOMPARE(BaseTreeForm::hasIndexMask(quint16(index)), hasMask);
    QWidget parent;
    // The mask becomes a child of the parent widget on the stack, which deletes it when the
    // function ends, also when a failed check returns early.
    BaseObjectMask *made = ObjectClassFactory::getObjectMask(0, quint16(index), quint16(profile), &parent);
    if (mask.isEmpty()) {
        QVERIFY(!made);
        return;
    }
    QVERIFY(made);
    // The class name is compared exactly, so a mask of a derived class would not pass for its
    // base.
    QCOMPARE(QString::fromLatin1(made->metaObject()->className()), mask);
    QCOMPARE(made->parent(), &parent);
    QCOMPARE(made->objectIndex(), quint16(index));
    // Only mapping masks name a type. The box is read after updateData has filled the mask from a
    // database.
    if (!type.isEmpty()) {
        ObjectDataBase db;
        build(db);
        made->setNode(0);
        made->setProjectDatabase(&db);
        QVERIFY(made->updateData());
        QCOMPARE(made->findChild<QComboBox *>("cbPdoType")->currentText(), type);
    }
}

// A position of -7 means the variable was never written, since the test presets it to that value.
// For 20, items 1 and 2 both match and the first wins, so current and position are both 1. For 99
// nothing matches, so the selection stays at 3 and the position at -7.
void TestBaseObjectMask::comboboxValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("withPosition");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("position");

    // Items: data 10, 20, 20, none; item 3 is current before.
    QTest::newRow("first of two matches") << 20 << true << true << 1 << 1;
    QTest::newRow("without position") << 10 << false << true << 0 << -7;
    QTest::newRow("no item carries it") << 99 << true << false << 3 << -7;
    // An item without data holds an invalid QVariant, which converts to 0. Item 3 is already
    // current here, so it is the return value and the written position that tell this match from a
    // miss.
    QTest::newRow("an item without data reads 0") << 0 << true << true << 3 << 3;
}

void TestBaseObjectMask::comboboxValue()
{
    QFETCH(int, value);
    QFETCH(bool, withPosition);
    QFETCH(bool, found);
    QFETCH(int, current);
    QFETCH(int, position);

    PlainMask mask;
    QComboBox box;
    box.addItem(QStringLiteral("ten"), 10);
    box.addItem(QStringLiteral("twenty"), 20);
    box.addItem(QStringLiteral("twenty again"), 20);
    box.addItem(QStringLiteral("none"));
    // A combo box selects its first item by itself once items are added. Moving to item 3 makes an
    // unchanged selection distinguishable from a jump to item 0.
    box.setCurrentIndex(3);
    int stored = -7;
    QCOMPARE(mask.setComboboxValue(&box, value, withPosition ? &stored : nullptr), found);
    QCOMPARE(box.currentIndex(), current);
    QCOMPARE(stored, position);
    // A null box must be reported as not found rather than dereferenced.
    QVERIFY(!mask.setComboboxValue(nullptr, 10, &stored));
}

void TestBaseObjectMask::overwriteQuestion_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown"); // the index as the question shows it, empty for no question
    QTest::addColumn<QString>("answer"); // Ok, Cancel or Escape
    QTest::addColumn<bool>("result");

    QTest::newRow("0x1012 OK") << 0x1012 << "1012" << "Ok" << true;
    // The index is shown with at least four digits in lower case, so 0x6A must appear as 006a.
    QTest::newRow("0x6a Cancel") << 0x6A << "006a" << "Cancel" << false;
    QTest::newRow("0x1012 Escape") << 0x1012 << "1012" << "Escape" << false;
    // With nothing to overwrite, the answer is true straight away and no question is queued.
    QTest::newRow("absent index") << 0x2999 << "" << "" << true;
}

void TestBaseObjectMask::overwriteQuestion()
{
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(QString, answer);
    QFETCH(bool, result);

    ObjectDataBase db;
    build(db);
    add(db, 0x1012, object(QStringLiteral("COB ID Time Stamp"), 7), {sub(QStringLiteral("COB ID Time Stamp"))});
    add(db, 0x006A, object(QStringLiteral("Low"), 7), {sub(QStringLiteral("Low"))});
    PlainMask mask;
    QVERIFY(!mask.checkForExistingIndex(0, 0x1012)); // no database yet
    mask.setProjectDatabase(&db);
    // Created after the objects are added, so the count covers only what checkForExistingIndex
    // does and not the setup.
    QSignalSpy writes(&db, &ObjectDataBase::updateNotify);

    // Escape needs a real message box to turn the key into a button. The other rows hand over a
    // ready answer through the scripted prompt.
    if (answer == QLatin1String("Escape")) {
        EscapePrompt prompt;
        QCOMPARE(mask.checkForExistingIndex(0, quint16(index)), result);
        QCOMPARE(prompt.asked, 1);
    } else {
        ScriptedPrompt prompt;
        if (!shown.isEmpty())
            prompt.message(overwriteBox(shown), answer == QLatin1String("Ok") ? QMessageBox::Ok : QMessageBox::Cancel);
        QCOMPARE(mask.checkForExistingIndex(0, quint16(index)), result);
        // Nothing may be left in the queue, which shows that the expected question was really put.
        QCOMPARE(prompt.pending(), 0);
    }
    // The check only asks: even after OK it writes nothing and the object is still there, so the
    // overwriting itself is up to the caller.
    QCOMPARE(writes.count(), 0);
    QVERIFY(db.existIndex(0, 0x1012));
}

void TestBaseObjectMask::templateFolder()
{
    QCOMPARE(BaseObjectMask::templatePath(QStringLiteral("objects.data")),
             QCoreApplication::applicationDirPath() + QStringLiteral("/data/objects.data"));
    // The path is put together without looking at the disk, so the folder need not exist.
    BaseObjectMask::setTemplateFolder(QStringLiteral("/tmp/elsewhere"));
    QCOMPARE(BaseObjectMask::templatePath(QStringLiteral("mt.data")), QStringLiteral("/tmp/elsewhere/mt.data"));
    // An empty folder name brings back the default. The setting is static and would otherwise
    // carry over into the tests that run later in this process.
    BaseObjectMask::setTemplateFolder(QString());
    // With the default folder back, both template files must really lie in the data folder beside
    // the test program.
    QVERIFY(QFile::exists(BaseObjectMask::templatePath(QStringLiteral("objects.data"))));
    QVERIFY(QFile::exists(BaseObjectMask::templatePath(QStringLiteral("mt.data"))));
}

// The words are matched in doEdit of the test, where anything other than the first four falls
// through to the count edit.
void TestBaseObjectMask::modifiedFlag_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("add an object") << "add";
    QTest::newRow("remove an entry") << "remove";
    QTest::newRow("move an entry") << "down";
    QTest::newRow("choose the mode") << "mode";
    QTest::newRow("set the count") << "count";
}

void TestBaseObjectMask::modifiedFlag()
{
    QFETCH(QString, edit);

    ObjectDataBase db;
    build(db);
    // A dynamic mapping of two entries, so that the fill itself switches
    // the mode and sets the count.
    Sub count = sub(QStringLiteral("Number of mapped objects"), 5, QStringLiteral("2"));
    count.accesstype = QStringLiteral("rw");
    QVERIFY(db.addSubIndex(0, 0x1A00, 0, count));
    QVERIFY(db.addSubIndex(0, 0x1A00, 2, sub(QStringLiteral("Mapping 2"), 7, QStringLiteral("0x20000208"))));

    PdoMappingMaskForm mask(PdoMappingMaskForm::TPDO);
    mask.setObjectIndex(0x1A00);
    mask.setNode(0);
    mask.setProjectDatabase(&db);
    auto *mapped = mask.findChild<QTableWidget *>("tblMappedObjects");
    auto *mappable = mask.findChild<QTableWidget *>("tblMappableObjects");
    auto *mode = mask.findChild<QComboBox *>("comboBox");
    auto *spin = mask.findChild<QSpinBox *>("spActiveMapping");
    // Runs twice per row, so each edit must start from the freshly filled state to change
    // anything: the mode goes from 1 to 0 and the count from 2 to 1. Setting a value the widget
    // already has would emit no change signal.
    auto doEdit = [&] {
        if (edit == QLatin1String("add")) {
            mappable->selectRow(0);
            mask.addMappableObject();
        } else if (edit == QLatin1String("remove")) {
            mapped->selectRow(1);
            mask.deleteMappedObject();
        } else if (edit == QLatin1String("down")) {
            // Row 0 can move down because the object has a second entry below it.
            mapped->selectRow(0);
            mask.downMappedObject();
        } else if (edit == QLatin1String("mode")) {
            mode->setCurrentIndex(0);
        } else {
            spin->setValue(1);
        }
    };

    // Filling the mask changes the same widgets a user would, yet must not count as an edit. The
    // two comparisons confirm that the fill really reached mode 1 and count 2, without which the
    // flag check would prove little.
    QVERIFY(mask.updateData());
    QCOMPARE(mode->currentIndex(), 1);
    QCOMPARE(spin->value(), 2);
    QVERIFY(!mask.isModified());

    // Nothing to move or remove without a selection: no edit.
    mapped->clearSelection();
    mask.upMappedObject();
    mask.deleteMappedObject();
    QVERIFY(!mask.isModified());

    doEdit();
    QVERIFY(mask.isModified());
    // Reloading drops the unsaved edit and clears the flag. It also restores the starting values,
    // so the second doEdit is a real change again.
    QVERIFY(mask.updateData());
    QVERIFY(!mask.isModified());
    doEdit();
    QVERIFY(mask.isModified());
    // Saving is the other way to clear the flag, checked on a fresh edit.
    QVERIFY(mask.saveData());
    QVERIFY(!mask.isModified());
}

// Provides a main with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestBaseObjectMask)
#include "tst_baseobjectmask.moc"
