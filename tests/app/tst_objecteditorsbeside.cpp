// The object dictionary's editors beside the windows that write the project
// while an editor shows it: Project Diff imports or deletes the shown item,
// the object import window replaces its object. Afterwards an editor that
// was only looked at writes nothing; one whose field the user edits writes
// that field alone, over what the other window wrote; and an item deleted
// elsewhere is never brought back by an edit: the editor says the item is
// gone and a message goes to the output. A description typed into the
// index editor and not left survives the refresh another object's import
// causes, and is stored when the object is left. A field typed and not
// left before the other window writes is kept through the refresh and
// stored over what that window wrote; the bit fields of the masks write
// only the bits the user changed; a refresh keeps the user's tab and
// focus.

#include "besidefixture.h"
#include "basetreeform.h"

#include "devicetypemaskform.h"
#include "heartbeatproducermaskform.h"
#include "indexform.h"
#include "nmt_1f80_maskform.h"
#include "pdomappingmaskform.h"
#include "safetyconfigurationsignatureform.h"
#include "subindexform.h"
#include "syncmaskforms.h"
#include "timecobidmaskform.h"

#include <QBrush>
#include <QCheckBox>
#include <QTabWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

using namespace besidefixture;

enum Editor { SubIndexEditor, IndexEditor, HeartbeatMask, SyncMask, MappingMask, DeviceTypeMask, TimeStampMask };

constexpr quint16 Block = 0x2F10;
constexpr quint16 Next = 0x2F11;

// The object of the editor.
quint16 indexOf(int editor)
{
    switch (editor) {
    case HeartbeatMask:
        return 0x1017;
    case SyncMask:
        return 0x1006;
    case MappingMask:
        return 0x1A00;
    case DeviceTypeMask:
        return 0x1000;
    case TimeStampMask:
        return 0x1012;
    default:
        return Block;
    }
}

// The objects the editors show, with this project's values (mine) or with
// the other project's.
void putObjects(ObjectDataBase &db, bool mine)
{
    Index block = object(QStringLiteral("Block"), 9, 5, mine ? QStringLiteral("io") : QStringLiteral("hmi"));
    block.description = mine ? QStringLiteral("About") : QStringLiteral("Other about");
    putObject(db, Block, block,
            {entry(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("1"), QStringLiteral("const")),
             entry(QStringLiteral("Value"), 5, mine ? QStringLiteral("5") : QStringLiteral("7"),
                   mine ? QStringLiteral("rw") : QStringLiteral("ro"),
                   mine ? QStringLiteral("old") : QStringLiteral("new"))});
    Index next = object(QStringLiteral("Next"), 7, 5);
    next.description = mine ? QStringLiteral("x") : QStringLiteral("y");
    putObject(db, Next, next, {entry(QStringLiteral("Next"), 5, mine ? QStringLiteral("1") : QStringLiteral("2"),
                                   QStringLiteral("rw"))});
    putObject(db, 0x1017, object(QStringLiteral("Producer heartbeat time"), 7, 6),
            {entry(QStringLiteral("Producer heartbeat time"), 6, mine ? QStringLiteral("100") : QStringLiteral("300"),
                   QStringLiteral("rw"))});
    putObject(db, 0x1006, object(QStringLiteral("Communication cycle period"), 7, 7),
            {entry(QStringLiteral("Communication cycle period"), 7, mine ? QStringLiteral("1000") : QStringLiteral("3000"),
                   QStringLiteral("rw"))});
    QList<Sub> mapping{entry(QStringLiteral("Number of mapped objects"), 5, mine ? QStringLiteral("2") : QStringLiteral("1"),
                             QStringLiteral("const"))};
    for (const QString &value : mine ? QStringList{"0x20000108", "0x20000208"} : QStringList{"0x20010110"})
        mapping << entry(QStringLiteral("Mapping %1").arg(mapping.size()), 7, value, QStringLiteral("const"));
    putObject(db, 0x1A00, object(QStringLiteral("TPDO mapping parameter"), 9), mapping);
    // A time stamp consumer of 0x100, or neither consumer nor producer of
    // 0x180.
    putObject(db, 0x1012, object(QStringLiteral("COB-ID time stamp object"), 7, 7),
              {entry(QStringLiteral("COB-ID time stamp object"), 7,
                     mine ? QStringLiteral("0x80000100") : QStringLiteral("0x00000180"), QStringLiteral("rw"))});
    // CiA 401 with bit 16, or with bit 17.
    putObject(db, 0x1000, object(QStringLiteral("Device type"), 7, 7),
            {entry(QStringLiteral("Device type"), 7, mine ? QStringLiteral("0x10191") : QStringLiteral("0x20191"),
                   QStringLiteral("ro"))});
}

// A field the other project holds otherwise, and its value there.
QString importedField(int editor)
{
    switch (editor) {
    case SubIndexEditor:
        return QStringLiteral("1 defaultvalue");
    case IndexEditor:
        return QStringLiteral("object description");
    default:
        return QStringLiteral("0 defaultvalue");
    }
}

QString importedValue(int editor)
{
    switch (editor) {
    case SubIndexEditor:
        return QStringLiteral("7");
    case IndexEditor:
        return QStringLiteral("Other about");
    case HeartbeatMask:
        return QStringLiteral("300");
    case SyncMask:
        return QStringLiteral("3000");
    case MappingMask:
        return QStringLiteral("1");
    case TimeStampMask:
        return QStringLiteral("0x00000180");
    default:
        return QStringLiteral("0x20191");
    }
}

// Whether the page shows the editor of that kind.
bool editorShown(Window &win, int editor)
{
    switch (editor) {
    case SubIndexEditor:
        return qobject_cast<SubIndexForm *>(win.form());
    case IndexEditor:
        return qobject_cast<IndexForm *>(win.form());
    case HeartbeatMask:
        return win.w<HeartbeatProducerMaskForm>("HeartbeatProducerMaskForm");
    case SyncMask:
        return win.w<SyncIntervalMaskForm>("SyncIntervalMaskForm");
    case MappingMask:
        return win.w<PdoMappingMaskForm>("PdoMappingMaskForm");
    case TimeStampMask:
        return win.w<TimeCobIdMaskForm>("TimeCobIdMaskForm");
    default:
        return win.w<DeviceTypeMaskForm>("DeviceTypeMaskForm");
    }
}

// What the editor shows of the field importedField names.
QString shownValue(Window &win, int editor)
{
    switch (editor) {
    case SubIndexEditor:
        return win.w<QTableWidget>("tblAttributes")->item(5, 0)->text();
    case IndexEditor:
        return win.w<QTextEdit>("textEdit")->toPlainText();
    case HeartbeatMask:
    case SyncMask:
        return QString::number(win.w<QSpinBox>("spValue")->value());
    case MappingMask:
        return QString::number(win.w<QTableWidget>("tblMappedObjects")->rowCount());
    case TimeStampMask: {
        quint32 value = win.w<QLineEdit>("edtCID")->text().toUInt(nullptr, 0);
        if (win.w<QCheckBox>("cbConsumer")->isChecked())
            value |= 0x80000000;
        if (win.w<QCheckBox>("cbProducer")->isChecked())
            value |= 0x40000000;
        return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
    }
    default: {
        // CiA 401 with bit 17.
        const bool bit16 = win.w<QCheckBox>("cbBit16")->isChecked();
        const bool bit17 = win.w<QCheckBox>("cbBit17")->isChecked();
        return bit17 && !bit16 ? QStringLiteral("0x20191") : QStringLiteral("other");
    }
    }
}

void typeText(QTextEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

} // namespace

class TestObjectEditorsBeside : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void editorBesideWriter_data();
    void editorBesideWriter();
    void typedDescriptionKept_data();
    void typedDescriptionKept();
    void typedBeforeWriter_data();
    void typedBeforeWriter();
    void bitFieldsBeside_data();
    void bitFieldsBeside();
    void overviewCellOfDeletedSubIndex();
    void refreshKeepsTabAndFocus_data();
    void refreshKeepsTabAndFocus();
    void signatureApplyBeside_data();
    void signatureApplyBeside();
    void inhibitTimeCreatorBeside_data();
    void inhibitTimeCreatorBeside();
    void segmentAddBesideImport_data();
    void segmentAddBesideImport();

private:
    // The project with this project's objects, saved; other.qvxp holds the
    // other project's, shorter.qvxp the same with 0x2F10 without sub-index
    // 1, bare.qvxp the same without the edited objects.
    void prepare(Window &win);
    // The project prepared and the writer's window beside the page, with
    // the other project read (bare.qvxp for a delete, else other.qvxp,
    // unless the source names another file).
    // The editor of the kind is shown then.
    bool openWriter(Window &win, int editor, int writer, OtherWindow &beside, const QString &source = QString());
    // Shows the editor of the kind; null when it is not shown.
    QWidget *showEditor(Window &win, int editor);
    // The user's edit of one field: the field in the dump and its value.
    QPair<QString, QString> edit(Window &win, int editor);
    // The bit field objects, saved as mine.qvxp and, with the other
    // project's values, as other.qvxp.
    void prepareBits(Window &win, quint16 profile);

    QTemporaryDir mFolder;
};

namespace {

// The field typed for the editor before the other window writes (Return
// in a cell, no object left): the field in the dump and its value.
QPair<QString, QString> typeBefore(Window &win, int editor)
{
    switch (editor) {
    case SubIndexEditor:
        typeCell(win.w<QTableWidget>("tblAttributes"), 5, QStringLiteral("8"));
        return {QStringLiteral("1 defaultvalue"), QStringLiteral("8")};
    case IndexEditor:
        qobject_cast<IndexForm *>(win.form())->setActiveTab(QStringLiteral("Description"));
        typeText(win.w<QTextEdit>("textEdit"), QStringLiteral("Typed"));
        return {QStringLiteral("object description"), QStringLiteral("Typed")};
    case TimeStampMask:
        // The producer bit, over the identifier the project holds.
        win.w<QCheckBox>("cbProducer")->click();
        return {QStringLiteral("0 defaultvalue"), QStringLiteral("0x40000180")};
    default:
        win.w<QSpinBox>("spValue")->setValue(250);
        return {QStringLiteral("0 defaultvalue"), QStringLiteral("250")};
    }
}

// The objects of the bit field masks, with this project's values (mine) or
// with the other project's: NMT start-up 0x00 or 0x0C; the device type of
// the given profile (CiA 401 with bit 16 or bit 17, or CiA 447) and, for
// CiA 447, its virtual devices 0x6000 (classes 0 and 1, or 0 to 2).
void putBitObjects(ObjectDataBase &db, bool mine, quint16 profile)
{
    putObject(db, 0x1F80, object(QStringLiteral("NMT startup"), 7, 7),
            {entry(QStringLiteral("NMT startup"), 7, mine ? QStringLiteral("0x00") : QStringLiteral("0x0C"),
                   QStringLiteral("rw"))});
    const QString type = profile == 447 ? QStringLiteral("0x000001bf")
                                        : (mine ? QStringLiteral("0x10191") : QStringLiteral("0x20191"));
    putObject(db, 0x1000, object(QStringLiteral("Device type"), 7, 7),
            {entry(QStringLiteral("Device type"), 7, type, QStringLiteral("ro"))});
    if (profile == 447)
        putObject(db, 0x6000, object(QStringLiteral("Virtual devices"), 9, 7),
                {entry(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("2"), QStringLiteral("const")),
                 entry(QStringLiteral("Classes 0 to 31"), 7, mine ? QStringLiteral("3") : QStringLiteral("7"),
                       QStringLiteral("rw")),
                 entry(QStringLiteral("Classes 32 to 63"), 7, QStringLiteral("0"), QStringLiteral("rw"))});
    else
        db.delIndex(0, 0x6000, false);
}

} // namespace

void TestObjectEditorsBeside::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

void TestObjectEditorsBeside::prepare(Window &win)
{
    ObjectDataBase &db = win.db();
    putObjects(db, false);
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("other.qvxp")));
    QVERIFY(db.delSubIndex(0, Block, 1, false));
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("shorter.qvxp")));
    for (quint16 index : {Block, quint16(0x1017), quint16(0x1006), quint16(0x1A00), quint16(0x1000), quint16(0x1012)})
        QVERIFY(db.delIndex(0, index, false));
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("bare.qvxp")));
    putObjects(db, true);
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("mine.qvxp")));
}

bool TestObjectEditorsBeside::openWriter(Window &win, int editor, int writer, OtherWindow &beside,
                                         const QString &source)
{
    prepare(win);
    if (QTest::currentTestFailed())
        return false;
    const QString other = mFolder.filePath(
        !source.isEmpty() ? source : writer == DiffDelete ? QStringLiteral("bare.qvxp") : QStringLiteral("other.qvxp"));
    return beside.open(win, writer, other) && showEditor(win, editor);
}

QWidget *TestObjectEditorsBeside::showEditor(Window &win, int editor)
{
    if (editor == SubIndexEditor) {
        win.click(QStringLiteral("0x2f10"));
        QTreeWidgetItem *object = win.item(QStringLiteral("0x2f10"));
        object->setExpanded(true);
        QTreeWidgetItem *item = object->child(1);
        win.tree()->scrollToItem(item);
        QCoreApplication::processEvents();
        QTest::mouseClick(win.tree()->viewport(), Qt::LeftButton, {}, win.tree()->visualItemRect(item).center());
        return qobject_cast<SubIndexForm *>(win.form());
    }
    const QString prefix = QStringLiteral("0x%1").arg(indexOf(editor), 4, 16, QLatin1Char('0'));
    switch (editor) {
    case IndexEditor:
        win.click(prefix);
        return qobject_cast<IndexForm *>(win.form());
    case HeartbeatMask:
        return win.openMask<HeartbeatProducerMaskForm>(prefix);
    case SyncMask:
        return win.openMask<SyncIntervalMaskForm>(prefix);
    case MappingMask:
        return win.openMask<PdoMappingMaskForm>(prefix);
    case TimeStampMask:
        return win.openMask<TimeCobIdMaskForm>(prefix);
    default:
        return win.openMask<DeviceTypeMaskForm>(prefix);
    }
}

QPair<QString, QString> TestObjectEditorsBeside::edit(Window &win, int editor)
{
    switch (editor) {
    case SubIndexEditor:
        // The name is saved as soon as it is typed.
        typeCell(win.w<QTableWidget>("tblAttributes"), 0, QStringLiteral("Renamed"));
        return {QStringLiteral("1 name"), QStringLiteral("Renamed")};
    case IndexEditor:
        qobject_cast<IndexForm *>(win.form())->setActiveTab(QStringLiteral("Description"));
        typeText(win.w<QTextEdit>("textEdit"), QStringLiteral("Typed"));
        return {QStringLiteral("object description"), QStringLiteral("Typed")};
    case HeartbeatMask:
    case SyncMask:
        win.w<QSpinBox>("spValue")->setValue(700);
        return {QStringLiteral("0 defaultvalue"), QStringLiteral("700")};
    case MappingMask:
        Window::choose(win.w<QComboBox>("comboBox"), QStringLiteral("dynamic"));
        // The mode is the access type of every entry.
        return {QStringLiteral("accesstype"), QStringLiteral("rw")};
    case TimeStampMask:
        // Unchecked in both projects: the bit goes over the identifier the
        // project holds.
        win.w<QCheckBox>("cbProducer")->click();
        return {QStringLiteral("0 defaultvalue"), QStringLiteral("0x40000180")};
    default:
        // Bits 24 to 31 of CiA 401.
        win.w<QSpinBox>("spMSB")->setValue(5);
        return {QStringLiteral("0 defaultvalue"), QStringLiteral("0x5020191")};
    }
}

void TestObjectEditorsBeside::editorBesideWriter_data()
{
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("edited");
    // The page takes in the other window's notices before the user goes
    // on (else the user edits or clicks at once).
    QTest::addColumn<bool>("noticed");
    const QPair<int, const char *> editors[] = {{SubIndexEditor, "sub-index editor"},
                                                {IndexEditor, "index editor"},
                                                {HeartbeatMask, "heartbeat producer mask"},
                                                {SyncMask, "SYNC interval mask"},
                                                {MappingMask, "TPDO mapping mask"},
                                                {DeviceTypeMask, "device type mask"},
                                                {TimeStampMask, "time stamp mask"}};
    const QPair<int, const char *> writers[] = {
        {DiffImport, "Project Diff import"}, {ImportWindow, "import window"}, {DiffDelete, "Project Diff delete"}};
    for (const auto &editor : editors) {
        for (const auto &writer : writers) {
            for (bool edited : {false, true}) {
                for (bool noticed : {false, true}) {
                    // An object deleted elsewhere takes its editor with it
                    // once the page hears of it; a sub-index editor stays.
                    // A gone sub-index's editor takes no edit.
                    if (noticed && writer.first == DiffDelete && (editor.first != SubIndexEditor || edited))
                        continue;
                    QTest::addRow("%s, %s, %s, %s", editor.second, writer.second,
                                  edited ? "field edited" : "only a click elsewhere",
                                  noticed ? "after the notices" : "at once")
                        << editor.first << writer.first << edited << noticed;
                }
            }
        }
    }
}

void TestObjectEditorsBeside::editorBesideWriter()
{
    QFETCH(int, editor);
    QFETCH(int, writer);
    QFETCH(bool, edited);
    QFETCH(bool, noticed);

    Window win;
    OtherWindow beside;
    QVERIFY(openWriter(win, editor, writer, beside));
    const quint16 index = indexOf(editor);

    const QString logBefore = outputLog(win);

    beside.write(win, index, editor == SubIndexEditor ? 1 : -1);
    // What the other window wrote.
    QMap<QString, QString> expected = dump(win.db(), index);
    if (writer == DiffDelete)
        QVERIFY(editor == SubIndexEditor ? !win.db().existSubIndex(0, index, 1) : !win.db().existIndex(0, index));
    else
        QCOMPARE(expected.value(importedField(editor)), importedValue(editor));
    if (noticed) {
        Desktop::settle();
        // The editor stays, showing what the project holds now, or that its
        // sub-index is gone.
        QVERIFY(editorShown(win, editor));
        if (writer == DiffDelete) {
            QVERIFY(!win.form()->isEnabled());
        } else {
            QCOMPARE(shownValue(win, editor), importedValue(editor));
        }
    }

    if (edited) {
        const QPair<QString, QString> field = edit(win, editor);
        if (writer != DiffDelete) {
            if (field.first == QLatin1String("accesstype")) {
                for (auto it = expected.begin(); it != expected.end(); ++it) {
                    if (it.key().endsWith(QLatin1String(" accesstype")))
                        it.value() = field.second;
                    else if (it.key().endsWith(QLatin1String(" implementation")))
                        it.value() = QStringLiteral("0");
                }
            } else {
                QVERIFY2(expected.contains(field.first), qPrintable(field.first));
                expected[field.first] = field.second;
            }
            // The sub-index editor marks what it writes as changed by the
            // user.
            if (editor == SubIndexEditor)
                expected[QStringLiteral("1 changedbyuser")] = QStringLiteral("1");
        } else if (editor == SubIndexEditor) {
            // The name's save found the sub-index gone: the editor says so.
            auto *form = qobject_cast<SubIndexForm *>(win.form());
            QVERIFY(form);
            QVERIFY(!form->isEnabled());
        }
    }

    // Another object is clicked: the editor saves and goes.
    win.click(QStringLiteral("0x2f11"));
    Desktop::settle();
    const QMap<QString, QString> stored = dump(win.db(), index);
    QVERIFY2(stored == expected, qPrintable(difference(stored, expected)));
    if (writer == DiffDelete && editor == SubIndexEditor)
        QVERIFY(!win.db().existSubIndex(0, index, 1));

    // An edit dropped because its item is gone is reported in the output.
    const QString added = outputLog(win).mid(logBefore.size());
    if (writer == DiffDelete && edited)
        QVERIFY2(added.contains(QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0')), Qt::CaseInsensitive),
                 qPrintable(added));
    else
        QVERIFY2(added.isEmpty(), qPrintable(added));

    beside.close(win);
}

void TestObjectEditorsBeside::typedDescriptionKept_data()
{
    // Which object the other window writes, and which window; the text
    // typed into the index editor of 0x2F10 before (or after, when the
    // editor shows the other window's values) the page hears of it.
    QTest::addColumn<int>("writer");
    QTest::addColumn<quint16>("written");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("typedFirst");
    QTest::newRow("another object imported in Project Diff") << int(DiffImport) << Next << "Typed" << true;
    QTest::newRow("another object replaced by the import window") << int(ImportWindow) << Next << "Typed" << true;
    QTest::newRow("the object itself imported in Project Diff") << int(DiffImport) << Block << "Typed" << true;
    QTest::newRow("the old text typed back over the imported one")
        << int(DiffImport) << Block << "About" << false;
}

// Expert mode; the index editor shows 0x2F10 described "About". The user
// selects the description and types; the other window writes; the page
// takes in its notices, which refresh the editor; the text stays as typed
// and is stored when the object is left.
void TestObjectEditorsBeside::typedDescriptionKept()
{
    QFETCH(int, writer);
    QFETCH(quint16, written);
    QFETCH(QString, typed);
    QFETCH(bool, typedFirst);

    Window win;
    OtherWindow beside;
    QVERIFY(openWriter(win, IndexEditor, writer, beside));
    qobject_cast<IndexForm *>(win.form())->setActiveTab(QStringLiteral("Description"));
    auto *description = win.w<QTextEdit>("textEdit");
    QCOMPARE(description->toPlainText(), QStringLiteral("About"));
    if (typedFirst)
        typeText(description, typed);
    beside.write(win, written, -1);
    Desktop::settle();
    QVERIFY(qobject_cast<IndexForm *>(win.form()));
    description = win.w<QTextEdit>("textEdit");
    if (typedFirst) {
        QCOMPARE(description->toPlainText(), typed);
    } else {
        QCOMPARE(description->toPlainText(), QStringLiteral("Other about"));
        typeText(description, typed);
    }
    // What the user did not touch shows what the project holds now.
    if (written == Block)
        QCOMPARE(win.w<QTableWidget>("tableWidget")->item(0, 0)->text(), QStringLiteral("hmi"));

    win.click(QStringLiteral("0x1017"));
    Desktop::settle();
    Index stored;
    QVERIFY(win.db().getIndexData(0, Block, stored));
    QCOMPARE(stored.description, typed);
    QCOMPARE(stored.device_class, written == Block ? QStringLiteral("hmi") : QStringLiteral("io"));
    QVERIFY(win.db().getIndexData(0, Next, stored));
    QCOMPARE(stored.description, written == Next ? QStringLiteral("y") : QStringLiteral("x"));

    beside.close(win);
}

void TestObjectEditorsBeside::typedBeforeWriter_data()
{
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("writer");
    // The import window imports 0x2F10 without sub-index 1.
    QTest::addColumn<bool>("shorter");
    const QPair<int, const char *> editors[] = {
        {SubIndexEditor, "sub-index editor"},
        {IndexEditor, "index editor"},
        {HeartbeatMask, "heartbeat producer mask"},
        {SyncMask, "SYNC interval mask"},
        {TimeStampMask, "time stamp mask"}};
    const QPair<int, const char *> writers[] = {
        {DiffImport, "Project Diff import"}, {ImportWindow, "import window"}, {DiffDelete, "Project Diff delete"}};
    for (const auto &editor : editors) {
        for (const auto &writer : writers)
            QTest::addRow("%s, %s", editor.second, writer.second) << editor.first << writer.first << false;
    }
    QTest::newRow("sub-index editor, import window of the object without the sub-index")
        << int(SubIndexEditor) << int(ImportWindow) << true;
}

// The user types one field and does not leave it; the other window writes
// the shown item and the page takes in its notices; the editor still shows
// what the user typed. After a click elsewhere the project holds what the
// other window wrote with the typed field over it; an item the other window
// deleted (or an import left out) stays deleted and the output names it.
void TestObjectEditorsBeside::typedBeforeWriter()
{
    QFETCH(int, editor);
    QFETCH(int, writer);
    QFETCH(bool, shorter);
    const bool removed = writer == DiffDelete || shorter;

    Window win;
    OtherWindow beside;
    QVERIFY(openWriter(win, editor, writer, beside, shorter ? QStringLiteral("shorter.qvxp") : QString()));
    const quint16 index = indexOf(editor);
    const QString logBefore = outputLog(win);

    const QPair<QString, QString> typed = typeBefore(win, editor);
    beside.write(win, index, editor == SubIndexEditor ? 1 : -1);
    QMap<QString, QString> expected = dump(win.db(), index);
    Desktop::settle();
    if (editor == SubIndexEditor)
        QCOMPARE(win.db().existSubIndex(0, Block, 1), !removed);
    if (!removed) {
        QCOMPARE(expected.value(importedField(editor)), importedValue(editor));
        QVERIFY(editorShown(win, editor));
        QCOMPARE(shownValue(win, editor), typed.second);
        expected[typed.first] = typed.second;
        if (editor == SubIndexEditor)
            expected[QStringLiteral("1 changedbyuser")] = QStringLiteral("1");
    }

    win.click(QStringLiteral("0x2f11"));
    Desktop::settle();
    const QMap<QString, QString> stored = dump(win.db(), index);
    QVERIFY2(stored == expected, qPrintable(difference(stored, expected)));
    // The saved file holds a typed value as the project does.
    if (typed.first.endsWith(QLatin1String(" defaultvalue"))) {
        const QString saved = mFolder.filePath(QStringLiteral("saved.qvxp"));
        saveAs(win, saved);
        QCOMPARE(savedValue(saved, index, quint8(typed.first.section(QLatin1Char(' '), 0, 0).toUInt())).toString(),
                 expected.value(typed.first));
    }
    const QString added = outputLog(win).mid(logBefore.size());
    if (removed) {
        const QString item =
            editor == SubIndexEditor ? BaseTreeForm::itemName(index, 1) : BaseTreeForm::itemName(index);
        QVERIFY2(added.contains(StoredEdits::goneText(item)), qPrintable(added));
    } else {
        QVERIFY2(added.isEmpty(), qPrintable(added));
    }

    beside.close(win);
}

void TestObjectEditorsBeside::prepareBits(Window &win, quint16 profile)
{
    ObjectDataBase &db = win.db();
    putBitObjects(db, false, profile);
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("other.qvxp")));
    putBitObjects(db, true, profile);
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("mine.qvxp")));
}

void TestObjectEditorsBeside::bitFieldsBeside_data()
{
    // The mask's object, the object the other window imports, the profile
    // of the device type, the box the user clicks (twice: checked and
    // unchecked again), the window, whether the user clicks before the
    // window writes, and the sub-index and value the project holds after
    // the user leaves.
    QTest::addColumn<quint16>("shown");
    QTest::addColumn<quint16>("imported");
    QTest::addColumn<quint16>("profile");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("twice");
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("before");
    QTest::addColumn<quint8>("sub");
    QTest::addColumn<quint32>("value");
    for (int writer : {int(DiffImport), int(ImportWindow)}) {
        const char *by = writer == DiffImport ? "Project Diff" : "import window";
        for (bool before : {true, false}) {
            const char *when = before ? "checked before" : "checked after";
            QTest::addRow("NMT start-up, bit 0 %s the %s import", when, by)
                << quint16(0x1F80) << quint16(0x1F80) << quint16(401) << "cb0" << false << writer << before
                << quint8(0) << quint32(0x0D);
            QTest::addRow("CiA 447, class 4 %s the %s import of 0x6000", when, by)
                << quint16(0x1000) << quint16(0x6000) << quint16(447) << "checkBox4" << false << writer << before
                << quint8(1) << quint32(0x17);
        }
        QTest::addRow("CiA 401, bit 18 checked and unchecked before the %s import", by)
            << quint16(0x1000) << quint16(0x1000) << quint16(401) << "cbBit18" << true << writer << true
            << quint8(0) << quint32(0x20191);
    }
}

// A bit field mask writes only the bits whose box the user changed, over
// the value the project holds when the user leaves; a box checked and
// unchecked again writes nothing. The mask of 0x1000 refreshes when the
// other window writes 0x6000, which it shows too.
void TestObjectEditorsBeside::bitFieldsBeside()
{
    QFETCH(quint16, shown);
    QFETCH(quint16, imported);
    QFETCH(quint16, profile);
    QFETCH(QString, box);
    QFETCH(bool, twice);
    QFETCH(int, writer);
    QFETCH(bool, before);
    QFETCH(quint8, sub);
    QFETCH(quint32, value);

    Window win;
    prepareBits(win, profile);
    if (QTest::currentTestFailed())
        return;
    OtherWindow beside;
    QVERIFY(beside.open(win, writer, mFolder.filePath(QStringLiteral("other.qvxp"))));
    const QString prefix = QStringLiteral("0x%1").arg(shown, 4, 16, QLatin1Char('0'));
    QVERIFY(shown == 0x1F80 ? static_cast<QWidget *>(win.openMask<NMT_1F80_MaskForm>(prefix))
                            : static_cast<QWidget *>(win.openMask<DeviceTypeMaskForm>(prefix)));
    const QString logBefore = outputLog(win);
    const auto clickBox = [&] {
        auto *check = win.w<QCheckBox>(qPrintable(box));
        QVERIFY(check && check->isEnabled());
        check->click();
        if (twice)
            check->click();
    };
    if (before)
        clickBox();
    beside.write(win, imported, -1);
    Desktop::settle();
    if (imported == 0x6000 && !before) {
        // The mask shows the classes the other window wrote.
        QTRY_VERIFY(win.w<QCheckBox>("checkBox2")->isChecked());
    }
    if (!before)
        clickBox();

    win.click(QStringLiteral("0x1017"));
    Desktop::settle();
    const quint16 index = imported == 0x6000 ? 0x6000 : shown;
    bool ok = false;
    QCOMPARE(win.db().getSubIndexValue(0, index, sub).toUInt(&ok, 0), value);
    QVERIFY(ok);
    QCOMPARE(outputLog(win).mid(logBefore.size()), QString());

    beside.close(win);
}

// Expert editing of the index editor's overview: a default typed for a
// sub-index that Project Diff then deletes is not stored, the sub-index is
// not brought back, and the output says so in the sub-index editor's words.
void TestObjectEditorsBeside::overviewCellOfDeletedSubIndex()
{
    Window win;
    OtherWindow beside;
    QVERIFY(openWriter(win, IndexEditor, DiffDelete, beside));
    QTest::mouseClick(win.w<QPushButton>("btnExpertEditing"), Qt::LeftButton);
    auto *editor = qobject_cast<IndexForm *>(win.form());
    editor->setActiveTab(QStringLiteral("Overview"));
    const QString logBefore = outputLog(win);
    auto *overview = win.w<QTableWidget>("tblOverview");
    QTRY_COMPARE(overview->rowCount(), 2);
    overview->item(1, 3)->setText(QStringLiteral("9"));

    beside.write(win, Block, 1);
    QVERIFY(!win.db().existSubIndex(0, Block, 1));
    win.click(QStringLiteral("0x2f11"));
    Desktop::settle();
    QVERIFY(!win.db().existSubIndex(0, Block, 1));
    const QString added = outputLog(win).mid(logBefore.size());
    QVERIFY2(added.contains(StoredEdits::goneText(BaseTreeForm::itemName(Block, 1))), qPrintable(added));
    beside.close(win);
}

void TestObjectEditorsBeside::refreshKeepsTabAndFocus_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<quint16>("written");
    QTest::addColumn<QString>("tab");
    QTest::newRow("the object imported in Project Diff, description")
        << int(DiffImport) << Block << "Description";
    QTest::newRow("the object replaced by the import window, description")
        << int(ImportWindow) << Block << "Description";
    QTest::newRow("another object imported in Project Diff, overview") << int(DiffImport) << Next << "Overview";
    QTest::newRow("the object replaced by the import window, overview") << int(ImportWindow) << Block << "Overview";
}

// The index editor of 0x2F10 on a tab other than the first, the focus in a
// field of that tab; the other window writes and the page takes in its
// notices: the tab and the focus stay where the user left them.
void TestObjectEditorsBeside::refreshKeepsTabAndFocus()
{
    QFETCH(int, writer);
    QFETCH(quint16, written);
    QFETCH(QString, tab);

    Window win;
    OtherWindow beside;
    QVERIFY(openWriter(win, IndexEditor, writer, beside));
    auto *editor = qobject_cast<IndexForm *>(win.form());
    editor->setActiveTab(tab);
    QWidget *field = tab == QLatin1String("Description") ? static_cast<QWidget *>(win.w<QTextEdit>("textEdit"))
                                                         : static_cast<QWidget *>(win.w<QTableWidget>("tblOverview"));
    // The main window is the active one, the field holds its focus.
    win.desktop.window()->activateWindow();
    QApplication::setActiveWindow(win.desktop.window());
    QVERIFY(QTest::qWaitForWindowActive(win.desktop.window()));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    beside.write(win, written, -1);
    Desktop::settle();
    QCOMPARE(win.form(), static_cast<QWidget *>(editor));
    // The editor shows what the other window wrote.
    if (written == Block)
        QTRY_COMPARE(win.w<QTextEdit>("textEdit")->toPlainText(), QStringLiteral("Other about"));
    QCOMPARE(editor->getActiveTab(), tab);
    // The main window's focus is where the user left it.
    QCOMPARE(win.desktop.window()->focusWidget(), field);

    beside.close(win);
}

QTEST_MAIN(TestObjectEditorsBeside)
void TestObjectEditorsBeside::signatureApplyBeside_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QStringList>("shown"); // the rows after the notices
    QTest::addColumn<QString>("stored");    // 0x13FF after "Apply CRC checksums"
    QTest::addColumn<bool>("dropped");      // the output names the typed row's signature
    QTest::newRow("Project Diff import") << int(DiffImport) << QStringList{"1:0x1111", "2:0x2222"}
                                         << "0=2 1=0x1111 2=0x2222" << false;
    QTest::newRow("import window") << int(ImportWindow) << QStringList{"1:0x1111", "2:0x2222"}
                                   << "0=2 1=0x1111 2=0x2222" << false;
    QTest::newRow("Project Diff delete") << int(DiffDelete) << QStringList{"2:0x0002"} << "0=2 2=0x2" << true;
}

// The signature mask beside another window: a typed signature stays
// through the other window's write and is applied over it; the rows the
// user did not touch show and keep what the other window wrote; a typed
// signature the other window deleted is not brought back, and the output
// says so.
void TestObjectEditorsBeside::signatureApplyBeside()
{
    QFETCH(int, writer);
    QFETCH(QStringList, shown);
    QFETCH(QString, stored);
    QFETCH(bool, dropped);

    Window win;
    ObjectDataBase &db = win.db();
    const auto putSignatures = [&db](const QString &second) {
        putObject(db, 0x13FF, object(QStringLiteral("Safety configuration signature"), 8, 6),
                {entry(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("2"), QStringLiteral("const")),
                 entry(QStringLiteral("SRDO1 Signature"), 6, QStringLiteral("0x1"), QStringLiteral("rw")),
                 entry(QStringLiteral("SRDO2 Signature"), 6, second, QStringLiteral("rw"))});
    };
    putSignatures(QStringLiteral("0x2222"));
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("other.qvxp")));
    QVERIFY(db.delSubIndex(0, 0x13FF, 1, false));
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("bare.qvxp")));
    putSignatures(QStringLiteral("0x2"));
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("mine.qvxp")));

    OtherWindow beside;
    QVERIFY(beside.open(win, writer,
                        mFolder.filePath(writer == DiffDelete ? QStringLiteral("bare.qvxp") : QStringLiteral("other.qvxp"))));
    QVERIFY(win.openMask<SafetyConfigurationSignatureForm>(QStringLiteral("0x13ff")));
    auto *table = win.w<QTableWidget>("tblCrc");
    const auto rows = [table] {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, 0)->text() + QLatin1Char(':') + table->item(row, 1)->text();
        return texts;
    };
    QCOMPARE(rows(), (QStringList{"1:0x0001", "2:0x0002"}));
    const QString logBefore = outputLog(win);

    typeCell(table, 0, QStringLiteral("0x1111"), 1);
    beside.write(win, 0x13FF, writer == DiffDelete ? 1 : -1);
    Desktop::settle();
    QTRY_COMPARE(rows(), shown);

    Prompt::Message takeOver = ScriptedPrompt::box(
        QMessageBox::NoIcon, QStringLiteral("Do you really want to take over these values into the sub indices?"),
        QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    takeOver.title.clear();
    win.prompt.message(takeOver, QMessageBox::Ok);
    QTest::mouseClick(win.w<QPushButton>("btnTakeOver"), Qt::LeftButton);
    Desktop::settle();
    QStringList parts;
    for (const quint8 number : db.getSubIndices(0, 0x13FF, 0))
        parts << QStringLiteral("%1=%2").arg(number).arg(db.getSubIndexValue(0, 0x13FF, number));
    QCOMPARE(parts.join(QLatin1Char(' ')), stored);
    const QString added = outputLog(win).mid(logBefore.size());
    if (dropped)
        QVERIFY2(added.contains(StoredEdits::goneText(BaseTreeForm::itemName(0x13FF, 1))), qPrintable(added));
    else
        QVERIFY2(added.isEmpty(), qPrintable(added));
    beside.close(win);
}

void TestObjectEditorsBeside::inhibitTimeCreatorBeside_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored"); // 0x102A in the saved file
    for (int writer : {int(DiffImport), int(ImportWindow)}) {
        const char *by = writer == DiffImport ? "Project Diff import" : "import window";
        QTest::addRow("%s, overwrite answered Ok", by) << writer << int(QMessageBox::Ok) << "0";
        QTest::addRow("%s, overwrite cancelled", by) << writer << int(QMessageBox::Cancel) << "100";
    }
}

// Manufacturer segment, "NMT master inhibit time" on a project without
// 0x102A: the mask shows 0 µs. The other window brings 0x102A with 100;
// Add asks the question of every service before it overwrites the object,
// and writes the shown time only when the user agrees.
void TestObjectEditorsBeside::inhibitTimeCreatorBeside()
{
    QFETCH(int, writer);
    QFETCH(int, answer);
    QFETCH(QString, stored);

    Window win;
    ObjectDataBase &db = win.db();
    putObject(db, 0x102A, object(QStringLiteral("NMT inhibit time"), 7, 6),
              {entry(QStringLiteral("NMT inhibit time"), 6, QStringLiteral("100"), QStringLiteral("rw"))});
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("other.qvxp")));
    QVERIFY(db.delIndex(0, 0x102A, false));
    Desktop::settle();
    saveAs(win, mFolder.filePath(QStringLiteral("mine.qvxp")));

    OtherWindow beside;
    QVERIFY(beside.open(win, writer, mFolder.filePath(QStringLiteral("other.qvxp"))));
    win.chooseService(QStringLiteral("NMT master inhibit time"));
    QCOMPARE(win.service<QSpinBox>("spNmtInhibit")->value(), 0);
    const QString logBefore = outputLog(win);
    beside.write(win, 0x102A, -1);
    Desktop::settle();
    QCOMPARE(db.getSubIndexValue(0, 0x102A, 0), QStringLiteral("100"));

    win.prompt.message(odfixture::overwriteBox(0x102A), answer);
    win.addService();
    QCOMPARE(win.prompt.pending(), 0);
    const QString saved = mFolder.filePath(QStringLiteral("saved.qvxp"));
    saveAs(win, saved);
    QCOMPARE(savedValue(saved, 0x102A, 0).toString(), stored);
    QCOMPARE(outputLog(win).mid(logBefore.size()), QString());
    beside.close(win);
}

void TestObjectEditorsBeside::segmentAddBesideImport_data()
{
    QTest::addColumn<bool>("held"); // the project holds 0x2F10
    QTest::addColumn<int>("typed"); // Value 8 typed and not left: 0 no, 1 with Return, 2 its cell still open
    QTest::addColumn<int>("answer"); // 0: no question
    QTest::addColumn<QStringList>("stored"); // sub-indices 0, 1 and 3 in the saved file
    const QStringList imported{"1", "7", "<none>"};
    QTest::newRow("typed value, overwrite answered Ok") << true << 1 << int(QMessageBox::Ok) << imported;
    QTest::newRow("typed value, overwrite cancelled")
        << true << 1 << int(QMessageBox::Cancel) << QStringList{"3", "8", "33"};
    QTest::newRow("value in an open cell, overwrite cancelled")
        << true << 2 << int(QMessageBox::Cancel) << QStringList{"3", "8", "33"};
    QTest::newRow("stored object, overwrite answered Ok") << true << 0 << int(QMessageBox::Ok) << imported;
    QTest::newRow("stored object, overwrite cancelled")
        << true << 0 << int(QMessageBox::Cancel) << QStringList{"3", "5", "33"};
    QTest::newRow("object the project lacks: no question") << false << 0 << 0 << imported;
}

// The project's 0x2F10 has a sub-index 3 of its own; the sub-index editor
// of Value may hold a typed 8 not left. The import window reads the other
// project and imports nothing. The manufacturer segment's "Add imported
// object" lists 0x2F10, marked when the project holds it, and asks the
// creators' question before it replaces the object: Cancel keeps the
// project's object with what the user typed, Ok takes the other project's.
// The saved file holds what the answer chose.
void TestObjectEditorsBeside::segmentAddBesideImport()
{
    QFETCH(bool, held);
    QFETCH(int, typed);
    QFETCH(int, answer);
    QFETCH(QStringList, stored);

    Window win;
    prepare(win);
    ObjectDataBase &db = win.db();
    if (held) {
        QVERIFY(db.setSubIndexValue(0, Block, 0, QStringLiteral("3")));
        QVERIFY(db.addSubIndex(0, Block, 3, entry(QStringLiteral("Local"), 5, QStringLiteral("33"), QStringLiteral("ro"))));
    } else {
        QVERIFY(db.delIndex(0, Block, false));
    }
    Desktop::settle();
    if (typed) {
        QVERIFY(showEditor(win, SubIndexEditor));
        typeCell(win.w<QTableWidget>("tblAttributes"), 5, QStringLiteral("8"), 0, typed == 1);
    }
    OtherWindow beside;
    QVERIFY(beside.open(win, ImportWindow, mFolder.filePath(QStringLiteral("other.qvxp"))));
    const QString logBefore = outputLog(win);

    win.click(QStringLiteral("Manufacturer Segment"));
    QVERIFY(qobject_cast<ManufacturerSegmentForm *>(win.form()));
    auto *list = win.w<QComboBox>("cbObjectList");
    const int row = list->findData(int(Block));
    QVERIFY(row >= 0);
    QCOMPARE(list->itemText(row), QStringLiteral("0x2f10 - Block"));
    const QVariant mark = list->itemData(row, Qt::ForegroundRole);
    QCOMPARE(mark.isValid() && mark.value<QBrush>().color() == QColor(255, 25, 25), held);
    Window::choose(list, list->itemText(row));

    if (answer)
        win.prompt.message(odfixture::overwriteBox(Block), answer);
    QTest::mouseClick(win.w<QCommandLinkButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(win.prompt.pending(), 0);
    Desktop::settle();
    // The list marks the object the project holds now.
    QCOMPARE(list->itemData(row, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 25, 25));

    const QString saved = mFolder.filePath(QStringLiteral("saved.qvxp"));
    saveAs(win, saved);
    QStringList inFile;
    for (quint8 sub : {0, 1, 3}) {
        const QVariant value = savedValue(saved, Block, sub);
        inFile << (value.isNull() ? QStringLiteral("<none>") : value.toString());
    }
    QCOMPARE(inFile, stored);
    Index object;
    QVERIFY(db.getIndexData(0, Block, object));
    QCOMPARE(object.description, answer == QMessageBox::Cancel ? QStringLiteral("About") : QStringLiteral("Other about"));
    QCOMPARE(outputLog(win).mid(logBefore.size()), QString());
    beside.close(win);
}

#include "tst_objecteditorsbeside.moc"
