// The index editor: what it shows of an object, how it saves (with the
// upkeep of sub-indices and PDO mappings), "Add SubIndex", the expert
// in-table editing, and the shared form helpers it relies on.

#include "cohelper.h"
#include "importedobject.h"
#include "indexform.h"
#include "pdomappingmaskform.h"
#include "odfixture.h"
#include "screenshot.h"
#include "scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

using namespace odfixture;
// QList<int> is a column type of the addSubIndex table, and QTest passes its cells through the
// meta-type system. The macro specialises a Qt template, so it has to stand outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// An editor opened on one object, with shortcuts to its widgets. It hands the editor the address
// of the database, so the database has to outlive it; the tests declare db before the Form. The
// constructor binds the object first and fills the widgets afterwards, because updateData refuses
// to run on an unbound editor (see refusedWrite).
struct Form
{
    IndexForm form;
    explicit Form(ObjectDataBase &db, quint16 index, bool editable = true, ObjectDataBase *reference = nullptr)
    {
        form.setMember(0, index, &db, editable, reference);
        form.resize(1000, 700);
        form.updateData();
    }
    // Searches the form's children by type and object name and gives null when nothing matches. A
    // widget renamed in the form therefore has to be renamed in these tests too.
    template<typename T> T *w(const char *name) const { return form.findChild<T *>(name); }
    QTableWidget *overview() const { return w<QTableWidget>("tblOverview"); }
    QTabWidget *tabs() const { return w<QTabWidget>("tabWidget"); }
    // The box is no named child but the widget set into the third row of the attributes table, so
    // it is reached through its cell.
    QComboBox *dataTypes() const
    {
        return qobject_cast<QComboBox *>(w<QTableWidget>("tblAttributes_2")->cellWidget(2, 0));
    }
    // Selects by the code stored as item data, not by the text. A code the box does not offer
    // gives index -1 and clears the selection. The tests call saveData afterwards to get the
    // chosen type written.
    void chooseDataType(int code) const { dataTypes()->setCurrentIndex(dataTypes()->findData(code)); }
    QStringList tabTitles() const
    {
        QStringList titles;
        for (int i = 0; i < tabs()->count(); ++i)
            titles << tabs()->tabText(i);
        return titles;
    }
    // click() does nothing on a disabled button, so the tests check the cells afterwards to see
    // that the mode really changed.
    void expertEditing() const { w<QPushButton>("btnExpertEditing")->click(); }
    // Setting the text emits the same change signal as an edit by the user, and it does so even
    // for a cell whose flags forbid editing. A text equal to the present one emits nothing. The
    // row is the position in the table, which differs from the sub-index when the numbers have
    // gaps.
    void setCell(int row, int column, const QString &text) const { overview()->item(row, column)->setText(text); }
};

// Reads the record afresh from the database, so that a check sees what was written and not what
// the form shows.
Sub stored(ObjectDataBase &db, quint16 index, quint8 subIndex)
{
    Sub record;
    db.getSubIndexData(0, index, subIndex, record);
    return record;
}

// Replaces the description as typing does (the text box marks it edited).
void typeDescription(QTextEdit *edit, const QString &text)
{
    // textCursor returns a copy, but an edit through it changes the document itself. setPlainText
    // would not do here, because it clears the document's modified flag.
    QTextCursor cursor = edit->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

} // namespace

// QtTest calls the private slots itself. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row, and init runs before every run. The databases
// are local to the tests, so only the edition and the settings could carry over from one to the
// next.
class TestIndexForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void attributesAndMask();
    void overviewColours();
    void addSubIndexButton_data();
    void addSubIndexButton();
    void openingTab_data();
    void openingTab();
    void metaDataTab_data();
    void metaDataTab();
    void expertEditing();
    void overviewNamesShown();
    void dataTypeChangeOfAMappedVariable();
    void dataTypeChangeOfArrayAndRecord();
    void unchangedSaveWritesNothing();
    void maskSavedOnlyWhenEdited();
    void nameCellSavesAtOnce();
    void unofferedDataTypeAndFormattedDescriptionStay();
    void refusedWrite();
    void addSubIndex_data();
    void addSubIndex();
    void referenceCopy();
    void dataTypeBox_data();
    void dataTypeBox();
    void mappingLengths();
    void indicesWithAMask();
};

// dataTypeBox switches the edition and openingTab stores settings, so both are put back before
// each run; otherwise the results would depend on the order of the tests.
void TestIndexForm::init()
{
    useEdition();
    clearSettings();
}

void TestIndexForm::attributesAndMask()
{
    ObjectDataBase db;
    build(db);
    Form f(db, 0x1A00);
    QCOMPARE(f.tabTitles(), (QStringList{"Attributes", "Description", "Overview", "Mask"}));
    QCOMPARE(f.form.getActiveTab(), QStringLiteral("Attributes"));
    QCOMPARE(f.w<QTableWidget>("tblAttributes_2")->item(0, 0)->text(), QStringLiteral("TPDO mapping parameter"));
    QCOMPARE(f.w<QTableWidget>("tblAttributes_2")->item(1, 0)->text(), QStringLiteral("RECORD"));
    // The type of this mapping object is shown but cannot be changed: the box is disabled, yet it
    // still holds code 7, UNSIGNED32.
    QVERIFY(!f.dataTypes()->isEnabled());
    QCOMPARE(f.dataTypes()->currentData().toInt(), 7);
    QVERIFY(!f.w<QPushButton>("btnResetDefaults_2")->isEnabled());
    QVERIFY(!f.w<QPushButton>("btnReset")->isEnabled());
    QCOMPARE(qobject_cast<QComboBox *>(f.w<QTableWidget>("tableWidget")->cellWidget(2, 0))->currentText(),
             QStringLiteral("Optional"));
    // The transmit PDO mapping mask, filled from the object.
    auto *mask = qobject_cast<PdoMappingMaskForm *>(f.tabs()->widget(3));
    // QVERIFY leaves the test on null, so the lines below have a mask to work on.
    QVERIFY(mask);
    QCOMPARE(mask->findChild<QComboBox *>("cbPdoType")->currentText(), QStringLiteral("TPDO"));
    QCOMPARE(mask->findChild<QLineEdit *>("edtPdoNum")->text(), QStringLiteral("1"));
    // The first mapping value of the fixture is 0x20000108: index 0x2000, sub-index 1, 8 bits. The
    // mask resolves it to the names of the object and its sub-index.
    QCOMPARE(mask->findChild<QTableWidget *>("tblMappedObjects")->item(0, 3)->text(),
             QStringLiteral("Outputs:Output 1"));
    f.form.show();
    saveScreenshot(&f.form, QStringLiteral("indexform-attributes"));
    f.tabs()->setCurrentIndex(3);
    saveScreenshot(&f.form, QStringLiteral("indexform-mask"));

    // 0x1000 gets its mask unless the project supports CAN FD; 0x6000 only in CiA 454.
    QCOMPARE(Form(db, 0x1000).tabTitles().size(), 4);
    QCOMPARE(Form(db, 0x6000).tabTitles().size(), 3);
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    QCOMPARE(Form(db, 0x1000).tabTitles().size(), 3);
    // 0x1C6 is 454 in decimal; the low 16 bits of the device type in 0x1000 hold the number of the
    // device profile. CAN FD is still switched on here, so it does not keep 0x6000 from getting
    // its mask.
    QVERIFY(db.setSubIndexValue(0, 0x1000, 0, QStringLiteral("0x000001C6")));
    QCOMPARE(Form(db, 0x6000).tabTitles().size(), 4);

    // An object the line lacks shows the record defaults; a category the
    // box does not offer shows no selection.
    Form missing(db, 0x2999);
    QCOMPARE(missing.w<QTableWidget>("tblAttributes_2")->item(0, 0)->text(), QStringLiteral("unnamed object"));
    Index odd = object(QStringLiteral("odd"), 7);
    odd.category = 3;
    QVERIFY(db.addIndex(0, 0x2998, odd));
    QCOMPARE(qobject_cast<QComboBox *>(Form(db, 0x2998).w<QTableWidget>("tableWidget")->cellWidget(2, 0))->currentIndex(), -1);
}

// The colours mark runs of equal values going down a column. Types 7, 7, 7, 5, 5, 7 give black for
// rows 1 and 2, dark green from row 3 where the type changes, and dark blue at row 5. Going back
// to type 7 does not bring black back: the next colour is taken at each change.
void TestIndexForm::overviewColours()
{
    ObjectDataBase db;
    build(db);
    QList<Sub> subs;
    for (quint16 type : {7, 7, 7, 5, 5, 7})
        subs.append(sub(QStringLiteral("$NODEID+0x180 entry"), type));
    // Only row 4 differs in access, so column 4 turns green there and blue at row 5, where the
    // former value returns. In column 2 the first change comes a row earlier, at row 3, so each
    // column counts its own runs.
    subs[4].accesstype = QStringLiteral("rw");
    subs[3].varname = QStringLiteral("var_$s");
    add(db, 0x2010, object(QStringLiteral("Runs"), 9), subs);

    Form f(db, 0x2010);
    QTableWidget *table = f.overview();
    QCOMPARE(table->rowCount(), 6);
    const QList<QColor> expected{Qt::black, Qt::black, Qt::darkGreen, Qt::darkGreen, Qt::darkBlue};
    for (int row = 1; row < 6; ++row)
        QCOMPARE(table->item(row, 2)->foreground().color(), expected.at(row - 1));
    QCOMPARE(table->item(4, 4)->foreground().color(), QColor(Qt::darkGreen));
    QCOMPARE(table->item(5, 4)->foreground().color(), QColor(Qt::darkBlue));
    // Only the row of sub-index 0 carries the highlight; row 1 stands for the ordinary rows, which
    // have no background brush at all.
    for (int column = 0; column < 10; ++column) {
        QCOMPARE(table->item(0, column)->background().color(), QColor(240, 255, 255));
        QCOMPARE(table->item(1, column)->background().style(), Qt::NoBrush);
    }
    // The overview drops the leading "$NODEID+" from the name and puts the number of the sub-index
    // in place of "$s" in the variable name, so "var_$s" in row 3 reads "var_3".
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("0x180 entry"));
    QCOMPARE(table->item(3, 9)->text(), QStringLiteral("var_3"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("UNSIGNED32"));
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("Forbidden"));
    QCOMPARE(table->item(1, 8)->text(), QStringLiteral("1"));
    // Enabled alone means neither editable nor selectable, which is the state of a cell outside
    // expert editing.
    QCOMPARE(table->item(1, 2)->flags(), Qt::ItemIsEnabled);

    // A VAR object's only row is not highlighted.
    Form var(db, 0x1000);
    QCOMPARE(var.overview()->rowCount(), 1);
    QCOMPARE(var.overview()->item(0, 0)->background().style(), Qt::NoBrush);
}

// The table's index column is int because the literals are int and a column must match the type
// streamed into it; the test narrows it to quint16. The rows separate three reasons for a disabled
// button: a VAR object, an object managed by its mask, and an editor opened read-only.
void TestIndexForm::addSubIndexButton_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("VAR") << 0x1000 << true << false;
    QTest::newRow("masked RECORD") << 0x1A00 << true << false;
    QTest::newRow("ARRAY") << 0x2000 << true << true;
    QTest::newRow("RECORD") << 0x2001 << true << true;
    QTest::newRow("read-only") << 0x2001 << false << false;
}

void TestIndexForm::addSubIndexButton()
{
    QFETCH(int, index);
    QFETCH(bool, editable);
    QFETCH(bool, enabled);
    ObjectDataBase db;
    build(db);
    Form f(db, quint16(index), editable);
    QCOMPARE(f.w<QPushButton>("btnAddSubIndex")->isEnabled(), enabled);
}

// "opened" is the tab right after opening, "afterSetActiveTab" the one after "Description" is
// asked for. With mask focus on a masked object the request is overruled, and the overview wins if
// it has the focus as well. On 0x2000, which has no mask, overview focus decides only the opening
// tab, and mask focus has no effect.
void TestIndexForm::openingTab_data()
{
    QTest::addColumn<int>("focusmask");
    QTest::addColumn<int>("focusoverview");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("afterSetActiveTab");
    QTest::newRow("defaults") << 0 << 0 << 0x1A00 << "Attributes" << "Description";
    QTest::newRow("mask focus") << 1 << 0 << 0x1A00 << "Mask" << "Mask";
    QTest::newRow("mask and overview focus") << 1 << 1 << 0x1A00 << "Overview" << "Overview";
    QTest::newRow("overview focus") << 0 << 1 << 0x2000 << "Overview" << "Description";
    QTest::newRow("mask focus without a mask") << 1 << 0 << 0x2000 << "Attributes" << "Description";
}

void TestIndexForm::openingTab()
{
    QFETCH(int, focusmask);
    QFETCH(int, focusoverview);
    QFETCH(int, index);
    QFETCH(QString, opened);
    QFETCH(QString, afterSetActiveTab);
    // The settings have to be stored before the Form is built, because the opening tab is chosen
    // while its constructor runs.
    setGeneral(QStringLiteral("focusmask"), focusmask);
    setGeneral(QStringLiteral("focusoverview"), focusoverview);
    ObjectDataBase db;
    build(db);
    Form f(db, quint16(index));
    QCOMPARE(f.form.getActiveTab(), opened);
    QCOMPARE(f.w<QCheckBox>("cbFocusOverview")->isChecked(), focusoverview == 1);
    f.form.setActiveTab(QStringLiteral("Description"));
    QCOMPARE(f.form.getActiveTab(), afterSetActiveTab);

    // The check box stores the setting for the next editor.
    f.tabs()->setCurrentIndex(2);
    f.form.show();
    f.w<QCheckBox>("cbFocusOverview")->click();
    // Opened with the names of the running application, this reads the place where the check box
    // has stored its state. The click toggles it, so the value expected is the opposite of the
    // row's.
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    QCOMPARE(settings.value(QStringLiteral("General/focusoverview")).toInt(), focusoverview == 1 ? 0 : 1);
}

void TestIndexForm::metaDataTab_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("metadata on") << true;
    QTest::newRow("metadata off") << false;
}

void TestIndexForm::metaDataTab()
{
    QFETCH(bool, enabled);
    ObjectDataBase db;
    build(db);
    Index withMeta = object(QStringLiteral("Meta"), 7);
    withMeta.metadata.insert(QStringLiteral("unit"), QStringLiteral("bar"));
    QVERIFY(db.addIndex(0, 0x2020, withMeta));
    // Form is not used here: its constructor already calls updateData, and enableMetaData has to
    // be set before the first fill.
    IndexForm form;
    form.setMember(0, 0x2020, &db, true, nullptr);
    form.enableMetaData(enabled);
    form.updateData();
    form.updateData();
    auto *tabs = form.findChild<QTabWidget *>("tabWidget");
    QCOMPARE(tabs->count(), enabled ? 4 : 3);
    auto *metaData = form.findChild<QTableWidget *>("tblMetaData");
    QCOMPARE(metaData != nullptr, enabled);
    if (enabled) {
        QCOMPARE(tabs->tabText(3), QStringLiteral("Meta data"));
        // One tab however often the form refreshes, showing the stored map.
        QCOMPARE(metaData->rowCount(), 1);
        QCOMPARE(metaData->item(0, 1)->text(), QStringLiteral("bar"));
        // This edit is picked up by the save that the name cell sets off below, which shows that
        // one save gathers the whole form.
        metaData->item(0, 1)->setText(QStringLiteral("mbar"));
    }
    // Editing a cell saves the object; its metadata comes from the tab, or
    // stays as stored without it.
    form.findChild<QTableWidget *>("tblAttributes_2")->item(0, 0)->setText(QStringLiteral("Meta renamed"));
    Index saved;
    QVERIFY(db.getIndexData(0, 0x2020, saved));
    QCOMPARE(saved.name, QStringLiteral("Meta renamed"));
    QCOMPARE(saved.metadata.value(QStringLiteral("unit")), QLatin1String(enabled ? "mbar" : "bar"));
    // Still a single entry: the edited value replaced the stored one under the same key.
    QCOMPARE(saved.metadata.size(), 1);
}

void TestIndexForm::expertEditing()
{
    ScriptedPrompt prompt;
    ObjectDataBase db;
    build(db);
    // 0x2001 has the sub-indices 0, 1, 2 and 5, so sub-index 5 stands in row 3. Writing the
    // changed record back under the same number replaces the entry, and its two unusual codes must
    // survive the expert save below.
    Sub fifth = stored(db, 0x2001, 5);
    fifth.writedefaulttoeds = 2;
    fifth.pdomapping = PDOMapping(PDOMapping::RPDO_ONLY);
    QVERIFY(db.addSubIndex(0, 0x2001, 5, fifth));

    Form f(db, 0x2001);
    f.form.show();
    f.tabs()->setCurrentIndex(2);
    QTableWidget *table = f.overview();
    QVERIFY(table->item(1, 2)->flags() == Qt::ItemIsEnabled);
    f.expertEditing();
    QVERIFY(f.w<QPushButton>("btnReset")->isEnabled());
    QCOMPARE(f.w<QLabel>("lblChanges")->text(), QString());
    // Expert editing shows raw codes where the normal view has words such as "Forbidden": 3 for
    // RPDO_ONLY here, and 2 for writedefaulttoeds in column 8.
    QCOMPARE(table->item(3, 5)->text(), QStringLiteral("3"));
    QCOMPARE(table->item(3, 8)->text(), QStringLiteral("2"));
    // The sub-index number stays locked, since it identifies the row. The name can be edited but
    // not selected, and column 4 is selectable as well because copying between rows works on a
    // selection.
    QCOMPARE(table->item(1, 0)->flags(), Qt::ItemIsEnabled);
    QCOMPARE(table->item(1, 1)->flags(), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    QCOMPARE(table->item(1, 4)->flags(), Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    QVERIFY(table->item(1, 2)->toolTip().startsWith(QStringLiteral("2 .. INTEGER8\n")));

    // A single row opens no menu; rows 1 to 3 copy row 1 into the others.
    table->setRangeSelected(QTableWidgetSelectionRange(1, 4, 1, 4), true);
    emit table->customContextMenuRequested(QPoint(5, 5));
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(1, 2, 3, 4), true);
    QStringList offered;
    // The answer is queued now and used when the menu opens during the emit below; pending() at 0
    // then proves that a menu really came up. The list is captured by reference, so it has to live
    // until then.
    prompt.menu([&offered](QMenu *menu) -> QAction * {
        for (QAction *action : menu->actions())
            offered << action->text();
        // As a real menu does, the choice triggers its action.
        QAction *chosen = menu->actions().value(0);
        chosen->trigger();
        return chosen;
    });
    // The value is changed after the rows were selected, so the copy must take the current text of
    // row 1 and not the one stored.
    f.setCell(1, 4, QStringLiteral("rw"));
    emit table->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(offered, QStringList{"Copy values from 1st row to other rows"});
    QCOMPARE(table->item(3, 4)->text(), QStringLiteral("rw"));
    QCOMPARE(f.w<QLabel>("lblChanges")->text(), QStringLiteral("modified"));
    f.tabs()->setCurrentIndex(2);
    saveScreenshot(&f.form, QStringLiteral("indexform-overview-expert"));

    f.setCell(2, 5, QStringLiteral("4"));
    // Text that is no number must not reach the record: the data type of sub-index 2 is still 7
    // after the save.
    f.setCell(2, 2, QStringLiteral("abc"));
    f.setCell(2, 8, QStringLiteral("0"));
    f.setCell(3, 1, QStringLiteral("Renamed fifth"));
    QVERIFY(f.form.saveData());
    const Sub second = stored(db, 0x2001, 2);
    QCOMPARE(second.pdomapping.toUInt(), 4u);
    QCOMPARE(second.datatype, quint16(7));
    QCOMPARE(second.writedefaulttoeds, quint8(0));
    QCOMPARE(second.accesstype, QStringLiteral("rw"));
    const Sub five = stored(db, 0x2001, 5);
    QCOMPARE(five.name, QStringLiteral("Renamed fifth"));
    QCOMPARE(five.pdomapping.toUInt(), 3u);
    QCOMPARE(five.writedefaulttoeds, quint8(2));

    // "Reset Changes" leaves expert editing and drops unsaved cell edits.
    f.setCell(1, 1, QStringLiteral("dropped"));
    f.w<QPushButton>("btnReset")->click();
    QVERIFY(!f.w<QPushButton>("btnReset")->isEnabled());
    // The save after the reset shows that the dropped text is really gone and not just hidden: the
    // stored name is still "First".
    QVERIFY(f.form.saveData());
    QCOMPARE(stored(db, 0x2001, 1).name, QStringLiteral("First"));
}

// A variable name typed into the overview counts in the project's names
// for its sub-index until it is written or the edit is dropped.
void TestIndexForm::overviewNamesShown()
{
    constexpr int variable = 9;
    ObjectDataBase db;
    build(db);
    Form f(db, 0x2001);
    f.form.show();
    f.tabs()->setCurrentIndex(2);
    // The key under which the database keeps a name shown for sub-index 1 of 0x2001. Row 1 is that
    // sub-index.
    const QString holder = ImportedObject::VariableNames::subIndexHolder(0, 0x2001, 1);
    // Outside expert editing the cells are not written and tell nothing.
    f.setCell(1, variable, QStringLiteral("ignored"));
    QCOMPARE(db.shownVariableNames(), (QHash<QString, QString>{}));

    f.expertEditing();
    f.setCell(1, variable, QStringLiteral("typed"));
    QCOMPARE(db.shownVariableNames(), (QHash<QString, QString>{{holder, QStringLiteral("typed")}}));
    // Typed back to what the project holds: nothing to count.
    f.setCell(1, variable, stored(db, 0x2001, 1).varname);
    QCOMPARE(db.shownVariableNames(), (QHash<QString, QString>{}));
    f.setCell(1, variable, QStringLiteral("typed"));
    QVERIFY(f.form.saveData());
    QCOMPARE(stored(db, 0x2001, 1).varname, QStringLiteral("typed"));
    QCOMPARE(db.shownVariableNames(), (QHash<QString, QString>{}));

    // "Reset Changes" drops the edit and what it told.
    f.setCell(1, variable, QStringLiteral("dropped"));
    QCOMPARE(db.shownVariableNames().value(holder), QStringLiteral("dropped"));
    f.w<QPushButton>("btnReset")->click();
    QCOMPARE(db.shownVariableNames(), (QHash<QString, QString>{}));
}

void TestIndexForm::dataTypeChangeOfAMappedVariable()
{
    ObjectDataBase db;
    build(db);
    add(db, 0x2100, object(QStringLiteral("Speed"), 7, 5), {sub(QStringLiteral("Speed"), 5)});
    // 0x21000008 maps index 0x2100, sub-index 0, with 8 bits. Type 6 is UNSIGNED16, so after the
    // change the last byte must read 0x10, that is 16, while the entry for 0x2000 keeps its 0x08.
    QVERIFY(db.addSubIndex(0, 0x1A00, 2, sub(QStringLiteral("Mapping 2"), 7, QStringLiteral("0x21000008"))));
    Form f(db, 0x2100);
    f.chooseDataType(6);
    // A change of the name cell saves at once (see nameCellSavesAtOnce). With the signals blocked
    // the new name waits, so that the one explicit save carries both the type and the name.
    f.w<QTableWidget>("tblAttributes_2")->blockSignals(true);
    f.w<QTableWidget>("tblAttributes_2")->item(0, 0)->setText(QStringLiteral("Speed 16"));
    f.w<QTableWidget>("tblAttributes_2")->blockSignals(false);
    QVERIFY(f.form.saveData());
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 2), QStringLiteral("0x21000010"));
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("0x20000108"));
    const Sub zero = stored(db, 0x2100, 0);
    QCOMPARE(zero.datatype, quint16(6));
    QCOMPARE(zero.uplimit, QStringLiteral("65535"));
    QCOMPARE(zero.name, QStringLiteral("Speed 16"));
    QVERIFY(zero.changedbyuser);

    // A rename alone keeps the limits.
    Sub limited = zero;
    limited.uplimit = QStringLiteral("1000");
    limited.changedbyuser = false;
    QVERIFY(db.addSubIndex(0, 0x2100, 0, limited));
    Form again(db, 0x2100);
    again.w<QTableWidget>("tblAttributes_2")->item(0, 0)->setText(QStringLiteral("Velocity"));
    QCOMPARE(stored(db, 0x2100, 0).uplimit, QStringLiteral("1000"));
    QVERIFY(stored(db, 0x2100, 0).changedbyuser);
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 2), QStringLiteral("0x21000010"));
}

void TestIndexForm::dataTypeChangeOfArrayAndRecord()
{
    ObjectDataBase db;
    build(db);
    // In an ARRAY the type of the object is that of its elements: sub-indices 1 to 3 follow it,
    // limits and mapping length included, while sub-index 0, the count, stays at type 5.
    Form array(db, 0x2000);
    array.chooseDataType(6);
    QVERIFY(array.form.saveData());
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("0x20000110"));
    for (quint8 s : {1, 2, 3}) {
        QCOMPARE(stored(db, 0x2000, s).datatype, quint16(6));
        QCOMPARE(stored(db, 0x2000, s).uplimit, QStringLiteral("65535"));
        QVERIFY(stored(db, 0x2000, s).changedbyuser);
    }
    QCOMPARE(stored(db, 0x2000, 0).datatype, quint16(5));

    // In a RECORD each sub-index has its own type, so only the type of the object itself changes
    // and the entries are not marked as edited.
    Form record(db, 0x2001);
    record.chooseDataType(6);
    QVERIFY(record.form.saveData());
    Index saved;
    QVERIFY(db.getIndexData(0, 0x2001, saved));
    QCOMPARE(saved.datatype, quint16(6));
    QCOMPARE(stored(db, 0x2001, 1).datatype, quint16(7));
    QVERIFY(!stored(db, 0x2001, 1).changedbyuser);
}

void TestIndexForm::unchangedSaveWritesNothing()
{
    ObjectDataBase db;
    build(db);
    Form f(db, 0x2000);
    // The spy starts after the form has been filled, so it counts only what the save writes.
    QSignalSpy changes(&db, &ObjectDataBase::updateNotify);
    QVERIFY(f.form.saveData());
    QCOMPARE(changes.count(), 0);

    // The description alone: one object write, no sub-index touched.
    typeDescription(f.w<QTextEdit>("textEdit"), QStringLiteral("Digital outputs"));
    QVERIFY(f.form.saveData());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().value<ObjectDataBase::ChangeSet>().kind, 1);
}

void TestIndexForm::maskSavedOnlyWhenEdited()
{
    ObjectDataBase db;
    build(db);
    QVERIFY(db.addSubIndex(0, 0x1A00, 2, sub(QStringLiteral("Mapping 2"), 7, QStringLiteral("$NODEID+1"))));
    Form f(db, 0x1A00);
    auto *mask = qobject_cast<PdoMappingMaskForm *>(f.tabs()->widget(3));
    QVERIFY(mask);

    // Shown only: the mask would write the formula as 0x0000 and every
    // access type as "const".
    QSignalSpy changes(&db, &ObjectDataBase::updateNotify);
    QVERIFY(f.form.saveData());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 2), QStringLiteral("$NODEID+1"));
    QCOMPARE(stored(db, 0x1A00, 0).accesstype, QStringLiteral("ro"));

    // Edited: the save writes the mask's list; the entry moved up keeps
    // its stored value.
    mask->findChild<QTableWidget *>("tblMappedObjects")->selectRow(0);
    mask->deleteMappedObject();
    QVERIFY(f.form.saveData());
    QCOMPARE(db.getSubIndices(0, 0x1A00, 0), (QList<quint8>{0, 1}));
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("$NODEID+1"));
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 0), QStringLiteral("1"));
    // "const" is the trace of the mask's own write; before the edit it was still "ro".
    QCOMPARE(stored(db, 0x1A00, 0).accesstype, QStringLiteral("const"));
    QVERIFY(!mask->isModified());
}

void TestIndexForm::nameCellSavesAtOnce()
{
    ObjectDataBase db;
    build(db);
    Form f(db, 0x2001);
    // The device class waits in its cell: changing it writes nothing, and the save set off by the
    // name cell takes it along.
    f.w<QTableWidget>("tableWidget")->item(0, 0)->setText(QStringLiteral("hmi"));
    Index saved;
    QVERIFY(db.getIndexData(0, 0x2001, saved));
    QCOMPARE(saved.device_class, QString());
    f.w<QTableWidget>("tblAttributes_2")->item(0, 0)->setText(QStringLiteral("Renamed"));
    QVERIFY(db.getIndexData(0, 0x2001, saved));
    QCOMPARE(saved.name, QStringLiteral("Renamed"));
    QCOMPARE(saved.device_class, QStringLiteral("hmi"));
}

void TestIndexForm::unofferedDataTypeAndFormattedDescriptionStay()
{
    ObjectDataBase db;
    build(db);
    Index odd = object(QStringLiteral("Text"), 7, 124);
    // The text would not survive a trip through the text box unchanged, so finding it intact shows
    // that an untouched description is not read back from the widget. Type 124 is not among the
    // codes dataTypeBox expects, yet the save keeps it too.
    odd.description = QStringLiteral("<b>bold</b> text");
    QVERIFY(db.addIndex(0, 0x2030, odd));
    Form f(db, 0x2030);
    // The box shows the stored type, although it does not offer it.
    QCOMPARE(f.dataTypes()->currentText(), QStringLiteral("UTF8_STRING"));
    QCOMPARE(f.dataTypes()->currentData().toInt(), 124);
    f.w<QTableWidget>("tblAttributes_2")->item(0, 0)->setText(QStringLiteral("Text renamed"));
    Index saved;
    QVERIFY(db.getIndexData(0, 0x2030, saved));
    QCOMPARE(saved.name, QStringLiteral("Text renamed"));
    QCOMPARE(saved.datatype, quint16(124));
    QCOMPARE(saved.description, odd.description);
}

void TestIndexForm::refusedWrite()
{
    ObjectDataBase db;
    build(db);
    Form f(db, 0x2000);
    typeDescription(f.w<QTextEdit>("textEdit"), QStringLiteral("locked out"));
    // The lock is set after the edit, so there is something to write and saveData has to report
    // the refusal with false. It is lifted again before the stored object is read.
    db.setLockWriteAccess(true);
    QVERIFY(!f.form.saveData());
    db.setLockWriteAccess(false);
    Index saved;
    QVERIFY(db.getIndexData(0, 0x2000, saved));
    QCOMPARE(saved.description, QString());
    // Without a database the editor refuses the binding, and later calls return false instead of
    // using the null pointer.
    IndexForm unbound;
    QVERIFY(!unbound.setMember(0, 0x2000, nullptr, true, nullptr));
    QVERIFY(!unbound.saveData());
    QVERIFY(!unbound.updateData());
}

// The new number follows the highest one and fills no gap: after 0 and 4 comes 5. The name comes
// from the last entry, with every run of digits equal to its number raised, so "Ch 1 of 1" becomes
// "Ch 2 of 2"; without digits it is "Subindex" and the number. An "added" of -1 means that nothing
// may be added, as 254 is the last number allowed.
void TestIndexForm::addSubIndex_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("name");
    QTest::newRow("digits at the end") << QList<int>{0, 1, 2, 3} << "Output 3" << 8 << 4 << "Output 4";
    QTest::newRow("every run of the last digits") << QList<int>{0, 1} << "Ch 1 of 1" << 9 << 2 << "Ch 2 of 2";
    QTest::newRow("no digit") << QList<int>{0, 4} << "Status" << 9 << 5 << "Subindex 5";
    QTest::newRow("highest 254") << QList<int>{0, 254} << "Last 254" << 9 << -1 << "";
    QTest::newRow("empty object") << QList<int>{} << "" << 9 << 0 << "Subindex 0";
}

void TestIndexForm::addSubIndex()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QString, lastName);
    QFETCH(int, code);
    QFETCH(int, added);
    QFETCH(QString, name);
    ObjectDataBase db;
    build(db);
    // The object has type 6 and its entries type 5, so the type of the new entry tells which of
    // the two it was taken from.
    QVERIFY(db.addIndex(0, 0x2040, object(QStringLiteral("Grow"), code, 6)));
    for (int n : numbers)
        QVERIFY(db.addSubIndex(0, 0x2040, quint8(n), sub(n ? lastName : QStringLiteral("Count"), 5, QStringLiteral("1"))));
    Form f(db, 0x2040);
    QSignalSpy changes(&db, &ObjectDataBase::updateNotify);
    f.w<QPushButton>("btnAddSubIndex")->click();
    if (added < 0) {
        QCOMPARE(changes.count(), 0);
        return;
    }
    const Sub made = stored(db, 0x2040, quint8(added));
    QCOMPARE(made.name, name);
    // An ARRAY (code 8) passes on its own type 6; in the RECORD rows the new entry has type 5.
    // Sub-index 0 must then hold the new highest number, for which its starting value of 1 is too
    // low.
    QCOMPARE(made.datatype, quint16(code == 8 ? 6 : 5));
    QCOMPARE(db.getSubIndexValue(0, 0x2040, 0), QString::number(added));
}

void TestIndexForm::referenceCopy()
{
    ObjectDataBase db;
    build(db);
    add(db, 0x1010, object(QStringLiteral("Store parameters"), 8, 7),
        {sub(QStringLiteral("Highest sub-index supported"), 5, "1"), sub(QStringLiteral("Save all parameters"))});
    // The reference keeps its objects under number 255 while the project uses 0, so the editor has
    // to look them up there by index and sub-index alone.
    ObjectDataBase reference;
    QVERIFY(reference.createNewDataBase());
    QVERIFY(reference.addNode(255, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(reference.addIndex(255, 0x1010, object(QStringLiteral("Store parameters"), 8, 7)));
    Sub communication = sub(QStringLiteral("Save communication parameters"), 7, QStringLiteral("0x00000001"));
    communication.accesstype = QStringLiteral("rw");
    QVERIFY(reference.addSubIndex(255, 0x1010, 2, communication));

    Form f(db, 0x1010, true, &reference);
    f.w<QPushButton>("btnAddSubIndex")->click();
    // Without the reference this entry would be called "Subindex 2", since the name before it has
    // no digit. The name, access type and value all come from the reference.
    const Sub made = stored(db, 0x1010, 2);
    QCOMPARE(made.name, communication.name);
    QCOMPARE(made.accesstype, QStringLiteral("rw"));
    QCOMPARE(made.defaultvalue, QStringLiteral("0x00000001"));
    QCOMPARE(db.getSubIndexValue(0, 0x1010, 0), QStringLiteral("2"));
    // Without a reference entry the next one follows its predecessor.
    f.w<QPushButton>("btnAddSubIndex")->click();
    QCOMPARE(stored(db, 0x1010, 3).name, QStringLiteral("Subindex 3"));
}

void TestIndexForm::dataTypeBox_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("etherCAT");
    QTest::newRow("CANopen") << "CANopen Corvane" << false;
    QTest::newRow("EtherCAT") << "EtherCAT Corvane" << true;
}

// Checks the two form helpers on a bare box: the form is bound to no object, so neither of them
// needs a database.
void TestIndexForm::dataTypeBox()
{
    QFETCH(QString, edition);
    QFETCH(bool, etherCAT);
    useEdition(edition);
    IndexForm form;
    QComboBox box;
    form.fillDataTypesInCombobox(&box);
    QCOMPARE(box.itemText(0), QStringLiteral("-"));
    QCOMPARE(box.itemData(0).toInt(), 0);
    QList<int> codes;
    for (int i = 1; i < box.count(); ++i) {
        codes << box.itemData(i).toInt();
        QCOMPARE(box.itemText(i), COHelper::stringDataTypeIndexMap.value(quint16(codes.last())));
    }
    QVERIFY(std::is_sorted(codes.begin(), codes.end()));
    QVERIFY(codes.contains(5) && codes.contains(9));
    for (int left : {21, 52, 100, 112, 117, 121, 124, 129})
        QVERIFY2(!codes.contains(left), qPrintable(QString::number(left)));
    // Only what the object dictionary is generated with: not the types the
    // check refuses (UNICODE_STRING, INTEGER24, REAL64, INTEGER40 to
    // INTEGER64, UNSIGNED56).
    QCOMPARE(codes, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15, 22, 24, 25, 27}));
    for (int c : {50, 51, 53})
        QCOMPARE(codes.contains(c), etherCAT && COHelper::stringDataTypeIndexMap.contains(quint16(c)));
    // Filling appends and does not clear, so a caller that fills a box again has to empty it
    // first.
    const int once = box.count();
    form.fillDataTypesInCombobox(&box);
    QCOMPARE(box.count(), 2 * once);

    // Two items now carry the code 5: the first one is selected. A code that is not in the box
    // leaves the selection as it was, unlike a plain findData with setCurrentIndex, which would
    // clear it.
    box.addItem(QStringLiteral("twin"), 5);
    form.setValueInCombobox(&box, 5);
    QCOMPARE(box.currentIndex(), box.findData(5));
    form.setValueInCombobox(&box, 4711);
    QCOMPARE(box.currentIndex(), box.findData(5));
}

void TestIndexForm::mappingLengths()
{
    ObjectDataBase db;
    build(db);
    add(db, 0x1600, object(QStringLiteral("RPDO mapping"), 9),
        {sub(QStringLiteral("Count"), 5, "2"), sub(QStringLiteral("Mapping 1"), 7, "0x2A000108"),
         sub(QStringLiteral("Mapping 2"), 7, "0x60000108")});
    IndexForm form;
    form.setMember(0, 0x1600, &db, true, nullptr);
    // Only the length byte of matching entries changes: index 0x2A00, sub-index 1 and 16 bits turn
    // 0x2A000108 into 0x2a000110. The value is written anew in lower-case hex, while an entry that
    // does not match keeps its text.
    form.updatePDOMapping(0x2A00, 1, 16);
    QCOMPARE(db.getSubIndexValue(0, 0x1600, 1), QStringLiteral("0x2a000110"));
    QCOMPARE(db.getSubIndexValue(0, 0x1600, 2), QStringLiteral("0x60000108"));
    form.updatePDOMapping(0x6000, 1, 16);
    QCOMPARE(db.getSubIndexValue(0, 0x1600, 2), QStringLiteral("0x60000110"));
    // No entry maps sub-index 2 of 0x6000, so a matching index alone must change nothing.
    form.updatePDOMapping(0x6000, 2, 32);
    QCOMPARE(db.getSubIndexValue(0, 0x1600, 2), QStringLiteral("0x60000110"));
}

// The numbers sit at the edges of the ranges: 0x1381 and 0x13BF are in, 0x1380 and 0x13C0 out;
// 0x1FA0 and 0x1FFF are in, 0x1F9F and 0x2000 out. This is the rule for the index alone. Whether
// the tab appears for 0x1000 and 0x6000 also depends on the project, as attributesAndMask shows.
void TestIndexForm::indicesWithAMask()
{
    for (quint16 index : {0x1000, 0x1017, 0x13BF, 0x1381, 0x1600, 0x1BFF, 0x1FA0, 0x1FFF, 0x6000})
        QVERIFY2(BaseTreeForm::hasIndexMask(index), qPrintable(QString::number(index, 16)));
    for (quint16 index : {0x1380, 0x13C0, 0x1800, 0x1C00, 0x1F9F, 0x2000})
        QVERIFY2(!BaseTreeForm::hasIndexMask(index), qPrintable(QString::number(index, 16)));
}

// Creates the application object that widgets need before the first one is built, then runs the
// slots. The moc output is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(TestIndexForm)
#include "tst_indexform.moc"
