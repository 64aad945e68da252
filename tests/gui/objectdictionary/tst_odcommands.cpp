// The object dictionary page's commands as the user reaches them: through
// the tree's context menus, the Edit menu and the Delete key, with every
// question answered by the script. Each case compares what the project
// database holds afterwards with what it held before.

#include "guiresources.h"
#include "objectdictionaryform.h"
#include "odfixture.h"
#include "odmenus.h"
#include "screenshot.h"
#include "scriptedprompt.h"
#include "tavrintreewidget.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTemporaryDir>

using namespace odfixture;

namespace {

// "0-3", "0,1,3", "0-2,5": runs of three or more written as a range.
QString runs(const QList<int> &numbers)
{
    // The numbers must be ascending. 0, 1, 2, 5 becomes "0-2,5", while 0, 1, 3 becomes "0,1,3",
    // since two neighbours are still written singly. An empty list gives an empty text.
    QStringList parts;
    for (int i = 0; i < numbers.size();) {
        int j = i;
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        // i and j are the first and last position of a run, so a difference of 2 means three
        // numbers.
        if (j - i >= 2) {
            parts << QStringLiteral("%1-%2").arg(numbers.at(i)).arg(numbers.at(j));
        } else {
            for (int k = i; k <= j; ++k)
                parts << QString::number(numbers.at(k));
        }
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

QList<int> parseRuns(const QString &text)
{
    // The inverse of runs(). A part without "-" splits into one piece that is both first and last,
    // so "5" runs from 5 to 5 and yields one number.
    QList<int> numbers;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        for (int n = range.first().toInt(); n <= range.last().toInt(); ++n)
            numbers << n;
    }
    return numbers;
}

// "2100 Table[0-3]=3": index, name, sub-indices and sub-index 0's value.
QString describe(ObjectDataBase &db, quint8 line, quint16 index)
{
    QList<int> subs;
    for (quint8 sub : db.getSubIndices(line, index, 0))
        subs << sub;
    // The index becomes four lower-case hex digits without "0x". The name, the runs and the value
    // are filled in by one arg() call, so a "%" in an object's name is not taken for a place
    // marker. The value is the stored text, which keeps "0x10" and "16" apart.
    return QStringLiteral("%1 %2[%3]=%4")
        .arg(index, 4, 16, QLatin1Char('0'))
        .arg(db.getIndexName(line, index), runs(subs), db.getSubIndexValue(line, index, 0));
}

// Covers 0x1000 to 0xBFFF, so a change to an object outside that range does not show up in a
// comparison of two snapshots.
QMap<quint16, QString> snapshot(ObjectDataBase &db, quint8 line)
{
    QMap<quint16, QString> objects;
    for (quint16 index : db.getIndices(line, 0x1000, 0xBFFF))
        objects.insert(index, describe(db, line, index));
    return objects;
}

// "+2003 ..." added, "-2000" gone, "~2001 ..." changed; by index.
QString changes(const QMap<quint16, QString> &before, const QMap<quint16, QString> &after)
{
    // The union of both snapshots, used for its keys. Since a QMap is sorted, the entries come out
    // by index and not by kind of change: deleting 0x1018 and 0x2000 reads "-1018 -2000". Equal
    // snapshots give an empty text.
    QMap<quint16, QString> all = before;
    for (auto it = after.begin(); it != after.end(); ++it)
        all.insert(it.key(), it.value());
    QStringList out;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (!after.contains(it.key()))
            out << QStringLiteral("-%1").arg(it.key(), 4, 16, QLatin1Char('0'));
        else if (!before.contains(it.key()))
            out << QLatin1Char('+') + after.value(it.key());
        else if (before.value(it.key()) != after.value(it.key()))
            out << QLatin1Char('~') + after.value(it.key());
    }
    return out.join(QLatin1Char(' '));
}

// The clipboard meant here is the one object saved in the project database, not the system's
// clipboard. "-" stands for none saved.
QString clipboardName(ObjectDataBase &db)
{
    ObjectDataBase::INDEX_DATA_T saved;
    return db.getSavedIndex(saved) ? saved.name : QStringLiteral("-");
}

// Line 0 of the part-1 fixture, with 0x2002 VAR "Third" and 0x2100 RECORD
// "Table" whose sub-indices follow layout ("0-3", "0,1,3=0x10": sub-index
// 0's value after "=", else the highest sub-index).
struct Page
{
    // The database comes first so that it outlives the page, which keeps its address.
    ObjectDataBase db;
    ObjectDictionaryForm page;

    explicit Page(const QString &layout = QStringLiteral("0-3"))
    {
        build(db);
        add(db, 0x2002, object(QStringLiteral("Third"), 7), {sub(QStringLiteral("Third"))});
        // The layout needs at least one number, because numbers.last() supplies the entry count
        // when no "=" is given: "0,1,3" counts 3, "0,1,3=0x10" counts 0x10.
        const QList<int> numbers = parseRuns(layout.section(QLatin1Char('='), 0, 0));
        const QString count =
            layout.contains(QLatin1Char('=')) ? layout.section(QLatin1Char('='), 1) : QString::number(numbers.last());
        // QVERIFY returns from the constructor. If adding fails, the page is left without its
        // database and the case goes on to its own checks, so the first failure reported is the
        // one to look at.
        QVERIFY(db.addIndex(0, 0x2100, object(QStringLiteral("Table"), 9)));
        for (int n : numbers)
            QVERIFY(db.addSubIndex(0, 0x2100, quint8(n), sub(QStringLiteral("Sub %1").arg(n), 7, n ? QString() : count)));
        page.setProjectDatabase(&db);
        page.handleExpertMode(false);
        page.resize(900, 700);
        page.lineHandle(0);
        settle();
    }
    TavrinTreeWidget *tree() const { return page.findChild<TavrinTreeWidget *>("treeWidget"); }
    QLineEdit *filter() const { return page.findChild<QLineEdit *>("leFilter"); }
    // "0x2000" an object item, "0x2000/3" its sub-index 3, else a segment.
    QTreeWidgetItem *at(const QString &path) const
    {
        // The " - " added to both parts makes the numbers match whole: "0x2100/1" finds "1 - " but
        // not "10 - ". Any other path is taken as the start of a segment's name. A path that is
        // not in the tree gives null.
        const QString object = path.section(QLatin1Char('/'), 0, 0);
        QList<QTreeWidgetItem *> hits = tree()->findItems(
            object.startsWith(QLatin1String("0x")) ? object + QStringLiteral(" - ") : object,
            Qt::MatchStartsWith | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        if (hits.isEmpty())
            return nullptr;
        if (!path.contains(QLatin1Char('/')))
            return hits.first();
        const QString prefix = path.section(QLatin1Char('/'), 1) + QStringLiteral(" - ");
        for (int i = 0; i < hits.first()->childCount(); ++i) {
            if (hits.first()->child(i)->text(0).startsWith(prefix))
                return hits.first()->child(i);
        }
        return nullptr;
    }
    // The first path becomes the current item, the others join the selection.
    void select(const QStringList &paths)
    {
        // Order matters: setCurrentItem() replaces the earlier selection, so it has to come before
        // the others are added. The first path is also the item that commands for a single object
        // act on, such as Cut.
        for (int i = 0; i < paths.size(); ++i) {
            QTreeWidgetItem *item = at(paths.at(i));
            QVERIFY2(item, qPrintable(paths.at(i)));
            if (i == 0)
                tree()->setCurrentItem(item);
            else
                item->setSelected(true);
        }
    }
    // The position has no meaning for the cases; the menu is built for the current item.
    void contextMenu() { emit tree()->customContextMenuRequested(QPoint(5, 5)); }
    // Every object of the line's segments has its item with the sub-index
    // items the database holds.
    void treeFollowsDatabase()
    {
        // Both sides are written as "0x2001:0,1,2,5" and compared as lists, so a wrong order in
        // the tree fails just like a missing or surplus item.
        QStringList inTree;
        QStringList inDatabase;
        for (int s = 0; s < tree()->topLevelItemCount(); ++s) {
            QTreeWidgetItem *segment = tree()->topLevelItem(s);
            for (int i = 0; i < segment->childCount(); ++i) {
                QStringList subs;
                for (int c = 0; c < segment->child(i)->childCount(); ++c)
                    subs << segment->child(i)->child(c)->text(0).section(QLatin1Char(' '), 0, 0);
                inTree << segment->child(i)->text(0).left(6) + QLatin1Char(':') + subs.join(QLatin1Char(','));
            }
        }
        // The range ends at 0xAFFF, below the gateway segment at 0xB000. A case that adds an
        // object there cannot use this check, because the tree side would list it and this side
        // would not.
        for (quint16 index : db.getIndices(0, 0x1000, 0xAFFF)) {
            QStringList subs;
            for (quint8 sub : db.getSubIndices(0, index, 0))
                subs << QString::number(sub);
            inDatabase << QStringLiteral("0x%1:").arg(index, 4, 16, QLatin1Char('0')) + subs.join(QLatin1Char(','));
        }
        QCOMPARE(inTree, inDatabase);
    }
};

// Steps have to spell these names exactly: value() answers an unknown name with a zero enum value
// instead of an error.
const QMap<QString, BaseMainForm::MenuActionType> EditCommands{
    {QStringLiteral("Copy"), BaseMainForm::Copy},       {QStringLiteral("Cut"), BaseMainForm::Cut},
    {QStringLiteral("Paste"), BaseMainForm::Paste},     {QStringLiteral("Delete"), BaseMainForm::Delete},
    {QStringLiteral("Duplicate"), BaseMainForm::Duplicate},
};

// One answer of the script: "ask:N:ok|cancel" the deletion question for N
// items; "dest:<index>|<name>" or "dest:cancel" the paste destination;
// "subs:<offered>:<typed>|cancel" the sub-index choice.
void scriptAnswer(ScriptedPrompt &prompt, const QString &answer)
{
    // Only queues the answer. The question itself comes later, while the command runs, so this has
    // to be called before the command is started. Everything behind the first colon stays together
    // in "rest" and is split by kind.
    const QString kind = answer.section(QLatin1Char(':'), 0, 0);
    const QString rest = answer.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("ask")) {
        // The script is given the whole expected question: the text with its count, both buttons
        // and the default. A row's N therefore states how many items the command has to ask about.
        Prompt::Message box;
        box.text = QStringLiteral("Do you really want to delete %1 items?").arg(rest.section(QLatin1Char(':'), 0, 0));
        box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        box.defaultButton = QMessageBox::Ok;
        prompt.message(box, rest.endsWith(QLatin1String("ok")) ? QMessageBox::Ok : QMessageBox::Cancel);
    } else if (kind == QLatin1String("dest")) {
        // The handler runs when the dialog opens, long after this function has returned. That is
        // why "rest" is captured by value; a reference would dangle.
        prompt.dialog(QStringLiteral("IndexDestinationDialog"), QStringLiteral("Select Paste destination ..."),
                      [rest](QDialog *dialog) {
                          auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
                          if (rest == QLatin1String("cancel")) {
                              buttons->button(QDialogButtonBox::Cancel)->click();
                              return int(QDialog::Rejected);
                          }
                          // "0x2001|Pasted" is typed as the index 0x2001 and the name Pasted,
                          // replacing whatever the dialog proposed.
                          dialog->findChild<QLineEdit *>("edtObject")->setText(rest.section(QLatin1Char('|'), 0, 0));
                          dialog->findChild<QLineEdit *>("edtName")->setText(rest.section(QLatin1Char('|'), 1));
                          buttons->button(QDialogButtonBox::Ok)->click();
                          return int(QDialog::Accepted);
                      });
    } else if (kind == QLatin1String("subs")) {
        prompt.dialog(QStringLiteral("SelectSubindexDialog"), QStringLiteral("Select Sub index"),
                      [rest](QDialog *dialog) {
                          auto *box = dialog->findChild<QComboBox *>("cbSubs");
                          QList<int> offered;
                          for (int i = 0; i < box->count(); ++i)
                              offered << box->itemText(i).toInt();
                          // QCOMPARE contains a plain return, which does not compile in a lambda
                          // that returns an int. The inner lambda returns nothing and makes it
                          // usable; a mismatch fails the case, yet the handler still closes the
                          // dialog.
                          [&] { QCOMPARE(runs(offered), rest.section(QLatin1Char(':'), 0, 0)); }();
                          const QString typed = rest.section(QLatin1Char(':'), 1);
                          auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
                          if (typed == QLatin1String("cancel")) {
                              buttons->button(QDialogButtonBox::Cancel)->click();
                          } else {
                              // The text is typed rather than picked from the list, so a row can
                              // enter numbers that were not offered, such as 0, 255 or 256.
                              box->setEditText(typed);
                              buttons->button(QDialogButtonBox::Ok)->click();
                          }
                          // The dialog's own result is handed back, so what an entered number
                          // leads to is decided by the dialog and the command and not by the
                          // script.
                          return dialog->result();
                      });
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown answer %1").arg(answer)));
    }
}

} // namespace

// Most commands are covered by one table, commandTable(). The other cases hold what does not fit
// into it: several lines, the move dialog, an open editor, the bulk entries and the filter. Each
// builds its own database and page.
class TestOdCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commandTable_data();
    void commandTable();
    void sharedObjectsInAllLines();
    void savedProjectEmptiesTheClipboard();
    void moveSubIndex();
    void moveSubIndexFlow_data();
    void moveSubIndexFlow();
    void commandsUnderTheShownEditor_data();
    void commandsUnderTheShownEditor();
    void contextMenuPictures();
    void bulkCommands_data();
    void bulkCommands();
    void clearSegmentAsks();
    void filterCases();
};

// Runs once before the first case, whereas init() runs before each case and each row.
void TestOdCommands::initTestCase()
{
    initGuiResources();
}

void TestOdCommands::init()
{
    useEdition();
    clearSettings();
}

void TestOdCommands::commandTable_data()
{
    QTest::addColumn<QString>("layout");       // sub-indices of 0x2100
    QTest::addColumn<bool>("expert");
    QTest::addColumn<int>("warn");             // warnbeforedeleting
    QTest::addColumn<QStringList>("selection");
    // "menu:<entry>", "edit:<command>" or "key:Delete", each followed by
    // the answers that it asks for.
    QTest::addColumn<QStringList>("steps");
    // Written as changes() gives it, an empty text meaning that the command altered nothing. The
    // clipboard column is the saved object's name, or "-" for none.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("clipboard");

    const QString d = QStringLiteral("0-3");
    // Three objects of the manufacturer segment. 0x2003 is therefore the first free index there,
    // which is where pasted and duplicated objects end up.
    const QStringList three{"0x2000", "0x2001", "0x2002"};

    // Objects.
    QTest::newRow("copy, paste: first free index") << d << false << 0 << QStringList{"0x2000"}
        << QStringList{"menu:Copy Index", "edit:Paste"} << "+2003 Outputs[0-3]=3" << "Outputs";
    // The pasted object replaces the old one entirely: Record had the sub-indices 0-2 and 5, and
    // afterwards there are 0-3 from Outputs, with no 5 left over.
    QTest::newRow("paste at onto a used index") << d << false << 0 << QStringList{"0x2000"}
        << QStringList{"menu:Copy Index", "menu:Paste Index .. ", "dest:0x2001|Pasted"}
        << "~2001 Pasted[0-3]=3" << "Outputs";
    QTest::newRow("paste at, proposal taken") << d << false << 0 << QStringList{"0x2000"}
        << QStringList{"menu:Copy Index", "menu:Paste Index .. ", "dest:0x2003|Outputs"}
        << "+2003 Outputs[0-3]=3" << "Outputs";
    QTest::newRow("paste at, cancelled") << d << false << 0 << QStringList{"0x2000"}
        << QStringList{"menu:Copy Index", "menu:Paste Index .. ", "dest:cancel"} << "" << "Outputs";
    // Without expert mode 0x6001 is no allowed destination. The dialog is answered, but nothing is
    // written and the clipboard keeps its object.
    QTest::newRow("paste at outside the segment") << d << false << 0 << QStringList{"0x2000"}
        << QStringList{"menu:Copy Index", "menu:Paste Index .. ", "dest:0x6001|Profile"} << "" << "Outputs";
    QTest::newRow("paste at, empty clipboard: no dialog") << d << false << 0 << QStringList{"0x2000"}
        << QStringList{"menu:Paste Index .. "} << "" << "-";
    QTest::newRow("paste, empty clipboard") << d << false << 0 << QStringList{"0x2000"}
        << QStringList{"edit:Paste"} << "" << "-";
    // The clipboard stays empty, so duplicating does not go through it and leaves a copied object
    // alone.
    QTest::newRow("duplicate") << d << false << 0 << QStringList{"0x2000"}
        << QStringList{"menu:Duplicate Index"} << "+2003 Outputs[0-3]=3" << "-";
    // The copies take the free places in order of their sources: 0x2000 goes to 0x2003 and 0x2001
    // to 0x2004.
    QTest::newRow("duplicate two") << d << false << 0 << QStringList{"0x2000", "0x2001"}
        << QStringList{"edit:Duplicate"} << "+2003 Outputs[0-3]=3 +2004 Record[0-2,5]=5" << "-";
    QTest::newRow("delete three, asked") << d << false << 1 << three
        << QStringList{"menu:Remove Index", "ask:3:ok"} << "-2000 -2001 -2002" << "-";
    QTest::newRow("delete three, cancelled") << d << false << 1 << three
        << QStringList{"menu:Remove Index", "ask:3:cancel"} << "" << "-";
    QTest::newRow("delete three, not asked") << d << false << 0 << three
        << QStringList{"key:Delete"} << "-2000 -2001 -2002" << "-";
    // The warning is switched on here as well, but a single object is deleted without a question.
    QTest::newRow("delete one, not asked") << d << false << 1 << QStringList{"0x2001"}
        << QStringList{"key:Delete"} << "-2001" << "-";
    // One object outside the manufacturer segment stops the whole command. The two that could be
    // removed stay as well, so no partly done deletion is left behind.
    QTest::newRow("non-expert selection refused whole") << d << false << 0
        << QStringList{"0x2000", "0x1018", "0x2001"} << QStringList{"menu:Remove Index"} << "" << "-";
    QTest::newRow("expert selection") << d << true << 0 << QStringList{"0x2000", "0x1018", "0x2001"}
        << QStringList{"menu:Remove Index"} << "-1018 -2000 -2001" << "-";
    // The current item is an object, so the command handles objects: the selected sub-index and
    // the segment are passed over, and neither blocks it.
    QTest::newRow("only objects of a mixed selection") << d << false << 0
        << QStringList{"0x2000", "0x2001/1", "Device Profile Segment"} << QStringList{"edit:Delete"} << "-2000"
        << "-";
    // The clipboard holds one object, so Cut takes only the current one. Deleting both would lose
    // the second for good.
    QTest::newRow("cut of two deletes one") << d << false << 0 << QStringList{"0x2000", "0x2001"}
        << QStringList{"menu:Cut Index"} << "-2000" << "Outputs";
    // 0x2001 is selected first and is cut, although 0x2000 is lower: the current item decides, not
    // the order of the indices.
    QTest::newRow("cut from the Edit menu") << d << false << 0 << QStringList{"0x2001", "0x2000"}
        << QStringList{"edit:Cut"} << "-2001" << "Record";
    // Three commands in a row on an object outside the segment; each is refused, and the empty
    // clipboard shows that the copy was too.
    QTest::newRow("copy outside the segment") << d << false << 0 << QStringList{"0x1018"}
        << QStringList{"edit:Copy", "edit:Duplicate", "key:Delete"} << "" << "-";
    QTest::newRow("copy in expert mode") << d << true << 0 << QStringList{"0x1018"}
        << QStringList{"edit:Copy"} << "" << "Identity Object";

    // Sub-indices of 0x2100.
    QTest::newRow("duplicate sub {0,1,2,3}") << d << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Duplicate Sub"} << "~2100 Table[0-4]=4" << "-";
    // The first free number above 1 is 2, which closes the gap. The highest sub-index is still 3,
    // so the entry count does not change.
    QTest::newRow("add sub at next free {0,1,3}") << "0,1,3" << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Add Sub at next free position"} << "~2100 Table[0-3]=3" << "-";
    // Number 255 is free here and still not used: the search for a free place ends at 254.
    // Entering 255 by hand is possible, as the row "add at 255" shows.
    QTest::newRow("duplicate sub, full run") << "0-254" << false << 0 << QStringList{"0x2100/200"}
        << QStringList{"menu:Duplicate Sub"} << "" << "-";
    // The numbers from 2 to 254 are free, but the search only goes upwards from the selected
    // sub-index, and above 255 there is nothing.
    QTest::newRow("duplicate sub, past 255") << "1,255" << false << 0 << QStringList{"0x2100/255"}
        << QStringList{"menu:Duplicate Sub"} << "" << "-";
    // The copies of 1 and 2 become 4 and 5 and raise the count to 5. The sub-index of the VAR is
    // left out without stopping the others.
    QTest::newRow("duplicate three subs, second object a VAR") << d << false << 0
        << QStringList{"0x2000/1", "0x2000/2", "0x2002/0"} << QStringList{"menu:Duplicate Sub"}
        << "~2000 Outputs[0-5]=5" << "-";
    QTest::newRow("duplicate sub outside the segment") << d << false << 0 << QStringList{"0x1018/2"}
        << QStringList{"edit:Duplicate"} << "" << "-";
    QTest::newRow("duplicate sub outside the segment, expert") << d << true << 0 << QStringList{"0x1018/2"}
        << QStringList{"edit:Duplicate"} << "~1018 Identity Object[0-5]=5" << "-";
    // Offered are the gaps below the highest number (3 and 4), the one after it (6) and 128.
    // Adding 4 stays below the highest sub-index 5, so the count remains 5.
    QTest::newRow("add at {0,1,2,5}") << d << false << 0 << QStringList{"0x2001/1"}
        << QStringList{"menu:Add Sub at defined position", "subs:3,4,6,128:4"} << "~2001 Record[0-2,4,5]=5"
        << "-";
    // 128 is listed twice: once as the number after the highest, once as the offer that is there
    // in any case.
    QTest::newRow("add at, highest 127") << "0,1,127" << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Add Sub at defined position", "subs:2-126,128,128:128"}
        << "~2100 Table[0,1,127,128]=128" << "-";
    // Here 128 is already among the gaps from 2 to 199, so no second entry for it is added after
    // 201.
    QTest::newRow("add at, highest 200") << "0,1,200" << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Add Sub at defined position", "subs:2-199,201:201"}
        << "~2100 Table[0,1,200,201]=201" << "-";
    // 255 is not in the list but is accepted when typed, and the entry count follows it.
    QTest::newRow("add at 255") << "0,1,200" << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Add Sub at defined position", "subs:2-199,201:255"}
        << "~2100 Table[0,1,200,255]=255" << "-";
    // A number in use is refused rather than overwritten. The next two rows do the same for 0 and
    // for 256, which does not fit into a byte.
    QTest::newRow("add at a used number") << d << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Add Sub at defined position", "subs:4,128:2"} << "" << "-";
    QTest::newRow("add at 0") << d << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Add Sub at defined position", "subs:4,128:0"} << "" << "-";
    QTest::newRow("add at 256") << d << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Add Sub at defined position", "subs:4,128:256"} << "" << "-";
    QTest::newRow("add at, cancelled") << d << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Add Sub at defined position", "subs:4,128:cancel"} << "" << "-";
    // The count follows the highest sub-index left, so it drops from 5 to 4. In the next row 5
    // itself stays, and so does the count, although a gap opens at 3.
    QTest::newRow("remove highest sub") << "0-5" << false << 0 << QStringList{"0x2100/5"}
        << QStringList{"menu:Remove Sub"} << "~2100 Table[0-4]=4" << "-";
    QTest::newRow("remove middle sub") << "0-5" << false << 0 << QStringList{"0x2100/3"}
        << QStringList{"menu:Remove Sub"} << "~2100 Table[0-2,4,5]=5" << "-";
    // Removing 5, 4, 3 and 2 together asks once for all four. What is left is 0 and 1, hence a
    // count of 1.
    QTest::newRow("remove four, asked") << "0-5" << false << 1
        << QStringList{"0x2100/5", "0x2100/4", "0x2100/3", "0x2100/2"}
        << QStringList{"key:Delete", "ask:4:ok"} << "~2100 Table[0,1]=1" << "-";
    QTest::newRow("remove four, cancelled") << "0-5" << false << 1
        << QStringList{"0x2100/5", "0x2100/4", "0x2100/3", "0x2100/2"}
        << QStringList{"menu:Remove Sub", "ask:4:cancel"} << "" << "-";
    // All three ways are tried on sub-index 0, since each reaches the deletion by its own path:
    // the menu entry is disabled, while the key and the Edit menu have to be refused by the
    // command.
    QTest::newRow("remove sub 0: refused") << d << false << 0 << QStringList{"0x2100/0"}
        << QStringList{"menu:Remove Sub", "key:Delete", "edit:Delete"} << "" << "-";
    QTest::newRow("delete key on a sub of the segment") << d << false << 0 << QStringList{"0x2100/3"}
        << QStringList{"key:Delete"} << "~2100 Table[0-2]=2" << "-";
    QTest::newRow("delete key outside the segment") << d << false << 0 << QStringList{"0x1018/2"}
        << QStringList{"key:Delete"} << "" << "-";
    QTest::newRow("delete key outside the segment, expert") << d << true << 0 << QStringList{"0x1018/2"}
        << QStringList{"key:Delete"} << "~1018 Identity Object[0,1,3,4]=4" << "-";
    QTest::newRow("copy, cut, paste of a sub: nothing") << d << true << 0 << QStringList{"0x2100/2"}
        << QStringList{"edit:Copy", "edit:Cut", "edit:Paste"} << "" << "-";
    // The selected sub-index and those above it move up by one: 2 becomes 3, 3 becomes 4, and the
    // count goes from 3 to 4. Number 2 is left free.
    QTest::newRow("increment {0,1,2,3} on 2") << d << false << 0 << QStringList{"0x2100/2"}
        << QStringList{"menu:Increment sub index"} << "~2100 Table[0,1,3,4]=4" << "-";
    // Existing gaps move along and are not closed: 1 becomes 2 and 3 becomes 4, with 3 free
    // between them.
    QTest::newRow("increment {0,1,3} on 1") << "0,1,3" << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Increment sub index"} << "~2100 Table[0,2,4]=4" << "-";
    // On sub-index 0 no number moves and just the count rises. 0x10 is read as 16 and written back
    // in decimal, as 17.
    QTest::newRow("increment on 0, value 0x10") << "0,1,3=0x10" << false << 0 << QStringList{"0x2100/0"}
        << QStringList{"menu:Increment sub index"} << "~2100 Table[0,1,3]=17" << "-";
    // 255 would have to become 256. The command is refused as a whole, so 1 and the count stay as
    // they are too.
    QTest::newRow("increment up to 255: refused") << "0,1,254,255" << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Increment sub index"} << "" << "-";
    // 3 moves into the gap at 2 and 4 follows to 3, so the count falls from 4 to 3.
    QTest::newRow("decrement {0,1,3,4} on 3") << "0,1,3,4" << false << 0 << QStringList{"0x2100/3"}
        << QStringList{"menu:Decrement sub index"} << "~2100 Table[0-3]=3" << "-";
    // 3 would land on 2, which is in use. Neither the numbers nor the count change, so no
    // sub-index is overwritten.
    QTest::newRow("decrement onto a used place: refused") << d << false << 0 << QStringList{"0x2100/3"}
        << QStringList{"menu:Decrement sub index"} << "" << "-";
    // 1 cannot move down onto sub-index 0, so all numbers stay and only the count goes from 3 to
    // 2.
    QTest::newRow("decrement on 1: only the count") << d << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Decrement sub index"} << "~2100 Table[0-3]=2" << "-";
    QTest::newRow("decrement never below 0") << "0,1=0" << false << 0 << QStringList{"0x2100/1"}
        << QStringList{"menu:Decrement sub index"} << "" << "-";
}

void TestOdCommands::commandTable()
{
    QFETCH(QString, layout);
    QFETCH(bool, expert);
    QFETCH(int, warn);
    QFETCH(QStringList, selection);
    QFETCH(QStringList, steps);
    QFETCH(QString, changes);
    QFETCH(QString, clipboard);

    // The setting is written before the page is built, so it holds for everything the page does in
    // this row.
    setGeneral(QStringLiteral("warnbeforedeleting"), warn);
    ScriptedPrompt prompt;
    Page p(layout);
    p.page.handleExpertMode(expert);
    p.select(selection);
    // Taken after the selection and before the first step; the comparison at the end covers all
    // steps of the row together.
    const QMap<quint16, QString> before = snapshot(p.db, 0);

    for (int i = 0; i < steps.size(); ++i) {
        const QString kind = steps.at(i).section(QLatin1Char(':'), 0, 0);
        const QString what = steps.at(i).section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("menu"))
            prompt.menu(chooseEntry(what));
        // Takes over all steps up to the next command as answers to this one. They are queued
        // behind the menu choice and before the command starts, because its dialogs open while it
        // runs and find their answers in that order.
        while (i + 1 < steps.size() && !steps.at(i + 1).startsWith(QLatin1String("menu:"))
               && !steps.at(i + 1).startsWith(QLatin1String("edit:"))
               && !steps.at(i + 1).startsWith(QLatin1String("key:")))
            scriptAnswer(prompt, steps.at(++i));
        if (kind == QLatin1String("menu"))
            p.contextMenu();
        else if (kind == QLatin1String("edit"))
            p.page.menuActionRequest(EditCommands.value(what));
        else
            QTest::keyClick(p.tree(), Qt::Key_Delete);
        // Checked after each step, so a question that did not come fails at its own command
        // instead of being answered by a later one.
        QCOMPARE(prompt.pending(), 0);
        settle();
    }

    // The fetched column "changes" hides the function of the same name; the leading "::" reaches
    // the function.
    QCOMPARE(::changes(before, snapshot(p.db, 0)), changes);
    QCOMPARE(clipboardName(p.db), clipboard);
    p.treeFollowsDatabase();
}

void TestOdCommands::sharedObjectsInAllLines()
{
    ScriptedPrompt prompt;
    Page p;
    for (quint8 line : {1, 2, 40})
        QVERIFY(p.db.addNode(line, ObjectDataBase::NODE_DATA_T()));
    Sub zero;
    // The mark is set by reading the record, changing one field and storing it again, which keeps
    // name and value. It has to happen before the copying so that all lines receive it.
    QVERIFY(p.db.getSubIndexData(0, 0x2100, 0, zero));
    zero.sharedlines = true;
    QVERIFY(p.db.addSubIndex(0, 0x2100, 0, zero));
    for (quint8 line : {1, 2, 40})
        QVERIFY(p.db.copyIndex(0, 0x2100, line, 0x2100));
    settle();

    // A duplicated sub-index, and the new entry count, reach lines 0 to 32.
    p.select({"0x2100/2"});
    prompt.menu(chooseEntry(QStringLiteral("Duplicate Sub")));
    p.contextMenu();
    Sub copied;
    // No settle() is needed here: the command writes to the database before it returns, and just
    // the tree is refreshed later. Sub-index 2 of 0-3 is copied to 4, the first free number.
    QVERIFY(p.db.getSubIndexData(0, 0x2100, 4, copied));
    QCOMPARE(copied.name, QStringLiteral("Sub 2"));
    for (quint8 line : {1, 2}) {
        Sub there;
        QVERIFY(p.db.getSubIndexData(line, 0x2100, 4, there));
        QCOMPARE(there, copied);
        QCOMPARE(p.db.getSubIndexValue(line, 0x2100, 0), QStringLiteral("4"));
    }
    QVERIFY(!p.db.existSubIndex(40, 0x2100, 4));

    // A duplicated shared object as well.
    p.select({"0x2100"});
    prompt.menu(chooseEntry(QStringLiteral("Duplicate Index")));
    p.contextMenu();
    QVERIFY(p.db.existIndex(0, 0x2101));
    QVERIFY(p.db.existIndex(1, 0x2101));
    QVERIFY(p.db.existIndex(2, 0x2101));
    QVERIFY(!p.db.existIndex(40, 0x2101));
    // The copies on the other lines are complete, not just an object entry without its
    // sub-indices.
    QCOMPARE(p.db.getSubIndices(1, 0x2101, 0), p.db.getSubIndices(0, 0x2101, 0));

    // Deleting it removes it from the same lines; the clipboard line stays.
    QVERIFY(p.db.saveIndex(0, 0x2100));
    settle();
    p.select({"0x2100"});
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    for (quint8 line : {0, 1, 2})
        QVERIFY(!p.db.existIndex(line, 0x2100));
    QVERIFY(p.db.existIndex(40, 0x2100));
    QCOMPARE(clipboardName(p.db), QStringLiteral("Table"));
    QCOMPARE(prompt.pending(), 0);
}

// Saving the project discards the copied object. Afterwards both ways to paste do nothing, and the
// one from the menu does not even open the destination dialog: no answer is scripted for it.
void TestOdCommands::savedProjectEmptiesTheClipboard()
{
    ScriptedPrompt prompt;
    Page p;
    p.select({"0x2000"});
    prompt.menu(chooseEntry(QStringLiteral("Copy Index")));
    p.contextMenu();
    QCOMPARE(clipboardName(p.db), QStringLiteral("Outputs"));
    QTemporaryDir folder;
    QVERIFY(p.db.saveDataBase(folder.filePath(QStringLiteral("project.qvxp"))));
    const QMap<quint16, QString> before = snapshot(p.db, 0);
    p.page.menuActionRequest(BaseMainForm::Paste);
    prompt.menu(chooseEntry(QStringLiteral("Paste Index .. ")));
    p.contextMenu();
    QCOMPARE(changes(before, snapshot(p.db, 0)), QString());
    QCOMPARE(prompt.pending(), 0);
}

void TestOdCommands::moveSubIndex()
{
    Page p;
    QVERIFY(p.db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(p.db.addIndex(1, 0x2002, object(QStringLiteral("Target"), 9)));
    QVERIFY(p.db.addSubIndex(1, 0x2002, 0, sub(QStringLiteral("Count"), 5, QStringLiteral("1"))));
    QVERIFY(p.db.addSubIndex(1, 0x2002, 1, sub(QStringLiteral("One"))));
    Sub source;
    QVERIFY(p.db.getSubIndexData(0, 0x2001, 2, source));

    // To a free place of another line: the record whole, both counts.
    QVERIFY(p.page.moveSub(0x2001, 2, 1, 0x2002, 5));
    Sub moved;
    QVERIFY(p.db.getSubIndexData(1, 0x2002, 5, moved));
    QCOMPARE(moved, source);
    QVERIFY(!p.db.existSubIndex(0, 0x2001, 2));
    QCOMPARE(p.db.getSubIndexValue(1, 0x2002, 0), QStringLiteral("5"));
    QCOMPARE(p.db.getSubIndexValue(0, 0x2001, 0), QStringLiteral("5"));
    // A move within one object: 5 goes to 3, the object now holds 0, 1 and 3, and the count drops
    // from 5 to 3.
    QVERIFY(p.page.moveSub(0x2001, 5, 0, 0x2001, 3));
    QCOMPARE(p.db.getSubIndexValue(0, 0x2001, 0), QStringLiteral("3"));
    settle();

    // Onto itself, to object 0, to sub-index 0, from sub-index 0, to a
    // missing object or outside the segment: nothing moves.
    const QMap<quint16, QString> before = snapshot(p.db, 0);
    QVERIFY(!p.page.moveSub(0x2001, 3, 0, 0x2001, 3));
    QVERIFY(!p.page.moveSub(0x2001, 3, 0, 0, 3));
    QVERIFY(!p.page.moveSub(0x2001, 3, 0, 0x2000, 0));
    QVERIFY(!p.page.moveSub(0x2001, 0, 0, 0x2000, 9));
    QVERIFY(!p.page.moveSub(0x2001, 3, 0, 0x2222, 1));
    QVERIFY(!p.page.moveSub(0x2001, 3, 0, 0x6000, 20));
    QCOMPARE(changes(before, snapshot(p.db, 0)), QString());
    // The snapshot shows numbers and counts, so this confirms once more that the source was not
    // removed by one of the refused moves.
    QVERIFY(p.db.existSubIndex(0, 0x2001, 3));
}

void TestOdCommands::moveSubIndexFlow_data()
{
    QTest::addColumn<QString>("script"); // "line/index/sub" chosen, "cancel" or "escape"
    QTest::addColumn<QString>("line0");  // 0x2000 and 0x2001 of line 0 afterwards
    QTest::addColumn<QString>("line1");  // 0x2100 of line 1 afterwards
    const QString untouched0 = QStringLiteral("2000 Bytes[0-2,5]=5 2001 Rec[0,1]=1");
    const QString untouched1 = QStringLiteral("2100 Far[0,1]=1");
    // 0x2000 holds 0, 1, 2 and 5. With 2 moved to 6 the highest number is 6, and the count
    // follows.
    QTest::newRow("free place") << "0/0x2000/6" << "2000 Bytes[0,1,5,6]=6 2001 Rec[0,1]=1" << untouched1;
    // 5 is in use and is replaced by the moved one, so the object ends with one sub-index fewer
    // and the same count.
    QTest::newRow("overwrite") << "0/0x2000/5" << "2000 Bytes[0,1,5]=5 2001 Rec[0,1]=1" << untouched1;
    QTest::newRow("into a record") << "0/0x2001/2" << "2000 Bytes[0,1,5]=5 2001 Rec[0-2]=2" << untouched1;
    // Accepting the dialog with the place the sub-index already has counts as no move; in
    // particular it must not be deleted as its own source.
    QTest::newRow("own place") << "0/0x2000/2" << untouched0 << untouched1;
    QTest::newRow("other line") << "1/0x2100/128" << "2000 Bytes[0,1,5]=5 2001 Rec[0,1]=1"
                                << "2100 Far[0,1,128]=128";
    QTest::newRow("cancel") << "cancel" << untouched0 << untouched1;
    QTest::newRow("escape") << "escape" << untouched0 << untouched1;
}

// Goes the user's way: menu entry, dialog, choice, Ok or Cancel. On the way it records what the
// dialog offers, and compares that after the dialog has closed.
void TestOdCommands::moveSubIndexFlow()
{
    QFETCH(QString, script);
    QFETCH(QString, line0);
    QFETCH(QString, line1);
    // Lines 0 and 1; 0x2000 ARRAY UNSIGNED8 with 0, 1, 2, 5; 0x2001
    // RECORD; 0x2002 VAR; 0x2003 ARRAY UNSIGNED16; on line 1 0x2100.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    add(db, 0x2000, object(QStringLiteral("Bytes"), 8, 5),
        {sub(QStringLiteral("count"), 5, "5"), sub(QStringLiteral("n1"), 5), sub(QStringLiteral("n2"), 5),
         sub(QStringLiteral("n5"), 5)},
        {0, 1, 2, 5});
    add(db, 0x2001, object(QStringLiteral("Rec"), 9, 7), {sub(QStringLiteral("count"), 5, "1"), sub("r1")});
    add(db, 0x2002, object(QStringLiteral("Var"), 7, 5), {sub(QStringLiteral("Var"), 5)});
    add(db, 0x2003, object(QStringLiteral("Words"), 8, 6), {sub(QStringLiteral("count"), 5, "1"), sub("w1", 6)});
    QVERIFY(db.addIndex(1, 0x2100, object(QStringLiteral("Far"), 9)));
    QVERIFY(db.addSubIndex(1, 0x2100, 0, sub(QStringLiteral("count"), 5, "1")));
    QVERIFY(db.addSubIndex(1, 0x2100, 1, sub(QStringLiteral("f1"))));
    ObjectDictionaryForm page;
    page.setProjectDatabase(&db);
    page.handleExpertMode(false);
    page.resize(900, 700);
    page.lineHandle(0);
    settle();
    auto *tree = page.findChild<TavrinTreeWidget *>("treeWidget");
    // Returns null when the object or the sub-index is not in the tree. The return type is spelled
    // out because the lambda returns both an item and a plain nullptr.
    const auto subItem = [tree](const QString &object, const QString &sub) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> hits =
            tree->findItems(object + QStringLiteral(" - "), Qt::MatchStartsWith | Qt::MatchRecursive);
        for (int i = 0; !hits.isEmpty() && i < hits.first()->childCount(); ++i) {
            if (hits.first()->child(i)->text(0).startsWith(sub + QStringLiteral(" - ")))
                return hits.first()->child(i);
        }
        return nullptr;
    };
    const auto state = [&db](quint8 line, QList<quint16> indices) {
        QStringList parts;
        for (quint16 index : indices)
            parts << describe(db, line, index);
        return parts.join(QLatin1Char(' '));
    };

    ScriptedPrompt prompt;
    QStringList subs;
    QStringList hints;
    QStringList objects;
    // The entry is enabled for a sub-index other than 0 only.
    tree->setCurrentItem(subItem(QStringLiteral("0x2000"), QStringLiteral("0")));
    QStringList zeroMenu;
    prompt.menu([&zeroMenu](QMenu *menu) -> QAction * {
        zeroMenu = menuEntries(menu);
        return nullptr;
    });
    emit tree->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(zeroMenu.contains(QStringLiteral("[Move sub index to ...]")));

    tree->setCurrentItem(subItem(QStringLiteral("0x2000"), QStringLiteral("2")));
    prompt.menu(chooseEntry(QStringLiteral("Move sub index to ...")));
    // The handler may capture by reference, since it runs inside the menu signal emitted below,
    // while all these locals are still alive.
    prompt.dialog(QStringLiteral("SubSelectDialog"), QStringLiteral("Move SubIndex to .."),
                  [&](QDialog *dialog) {
        auto *line = dialog->findChild<QComboBox *>("cbLine");
        auto *index = dialog->findChild<QComboBox *>("cbIndex");
        auto *position = dialog->findChild<QComboBox *>("cbSub");
        auto *hint = dialog->findChild<QLabel *>("lblHint");
        // Picks the entry by its first word, so "5" finds "5 n5". setCurrentIndex() does not emit
        // activated(), which stands for a choice by the user, so that signal is sent by hand.
        // False means that the entry is not offered.
        const auto choose = [](QComboBox *box, const QString &word) {
            for (int i = 0; i < box->count(); ++i) {
                if (box->itemText(i).section(QLatin1Char(' '), 0, 0) == word) {
                    box->setCurrentIndex(i);
                    emit box->activated(i);
                    return true;
                }
            }
            return false;
        };
        // The lists are noted before anything is chosen, as choosing another line or object fills
        // them anew.
        for (int i = 0; i < index->count(); ++i)
            objects << index->itemText(i);
        for (int i = 0; i < position->count(); ++i)
            subs << position->itemText(i);
        // 5 is in use and must give the warning about overwriting; 6 is free and must clear it
        // again, which is why they are tried in this order.
        for (const QString &word : {QStringLiteral("5"), QStringLiteral("6")}) {
            choose(position, word);
            hints << word + QLatin1Char(':') + hint->text();
        }
        // Only a real rejection turns the result to Rejected.
        dialog->setResult(QDialog::Accepted);
        if (script == QLatin1String("cancel")) {
            dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
            return dialog->result();
        }
        if (script == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return dialog->result();
        }
        const QStringList target = script.split(QLatin1Char('/'));
        if (target.at(0) == QLatin1String("1")) {
            choose(line, QStringLiteral("1"));
            objects << QStringLiteral("|") << index->itemText(0);
        }
        // Should the target not be offered, the dialog counts as rejected, nothing moves, and the
        // comparison of the tables below reports it.
        if (!choose(index, target.at(1)) || !choose(position, target.at(2)))
            return int(QDialog::Rejected);
        if (target.at(1) == QLatin1String("0x2000") && target.at(2) == QLatin1String("5"))
            saveScreenshot(dialog, QStringLiteral("objectdictionary-move-subindex"));
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return dialog->result();
    });
    emit tree->customContextMenuRequested(QPoint(5, 5));
    settle();
    QCOMPARE(prompt.pending(), 0);

    // For 0, 1, 2 and 5 the list shows the numbers in use with their names and the first free
    // number of each gap, so 3 but not 4. Then follow 6 behind the highest and 128. Sub-index 0 is
    // not offered as a target.
    QCOMPARE(subs, QStringList({"1 n1", "2 n2", "3 free sub", "5 n5", "6 free sub", "128 free sub"}));
    QCOMPARE(hints, QStringList({"5:SubIndex will be overwritten", "6:"}));
    // The VAR 0x2002 and the UNSIGNED16 array 0x2003 are not offered: the moved sub-index is an
    // UNSIGNED8, which suits the array of that type and the record.
    QStringList offered{"0x2000 Bytes", "0x2001 Rec"};
    if (script.startsWith(QLatin1String("1/")))
        offered << "|" << "0x2100 Far";
    QCOMPARE(objects, offered);
    QCOMPARE(state(0, {0x2000, 0x2001}), line0);
    QCOMPARE(state(1, {0x2100}), line1);
}

// A sub-index is renumbered while its editor is open and holds unsaved text. The rows expect the
// edits to travel with the sub-index to its new number, and no leftover under the old one.
void TestOdCommands::commandsUnderTheShownEditor_data()
{
    QTest::addColumn<QString>("layout");  // sub-indices of 0x2100
    QTest::addColumn<int>("shown");       // the sub-index whose editor is shown
    QTest::addColumn<QString>("command"); // a menu entry, or "move:<sub>"
    QTest::addColumn<bool>("locked");     // write protection during the command
    // 0x2100 afterwards: "sub name/description", "=" sub-index 0's value.
    QTest::addColumn<QString>("subs");

    // The edited 2 becomes 3 and "Sub 3" becomes 4. An editor that still wrote to 2 would bring
    // that number back.
    QTest::newRow("increment") << "0-3" << 2 << "Increment sub index" << false
                               << "0 Sub 0|1 Sub 1|3 Renamed/Described|4 Sub 3=4";
    // No number moves, but the count itself is the sub-index being edited: the edits have to be
    // kept and its value still has to rise from 3 to 4.
    QTest::newRow("increment on 0") << "0-3" << 0 << "Increment sub index" << false
                                    << "0 Renamed/Described|1 Sub 1|2 Sub 2|3 Sub 3=4";
    // Under write protection nothing is renumbered. The description still arrives, because the
    // editor is left after the protection has been lifted and saves under the unchanged number 2.
    QTest::newRow("increment, write-protected") << "0-3" << 2 << "Increment sub index" << true
                                                << "0 Sub 0|1 Sub 1|2 Renamed/Described|3 Sub 3=3";
    // The edited 3 moves into the gap at 2 and "Sub 4" to 3; the count falls to 3.
    QTest::newRow("decrement") << "0,1,3,4" << 3 << "Decrement sub index" << false
                               << "0 Sub 0|1 Sub 1|2 Renamed/Described|3 Sub 4=3";
    QTest::newRow("move") << "0-3" << 2 << "move:5" << false << "0 Sub 0|1 Sub 1|3 Sub 3|5 Renamed/Described=5";
    // The shown editor saves first and stays; leaving it keeps the new count.
    QTest::newRow("add at next free on 0") << "0-3" << 0 << "Add Sub at next free position" << false
                                           << "0 Renamed/Described|1 Sub 1|2 Sub 2|3 Sub 3|4 Renamed/Described=4";
}

void TestOdCommands::commandsUnderTheShownEditor()
{
    QFETCH(QString, layout);
    QFETCH(int, shown);
    QFETCH(QString, command);
    QFETCH(bool, locked);
    QFETCH(QString, subs);

    ScriptedPrompt prompt;
    Page p(layout);
    const QString path = QStringLiteral("0x2100/%1").arg(shown);
    // Selecting sets the item that the menu works on; the click signal is what opens the editor.
    // Both are needed.
    p.select({path});
    emit p.tree()->itemClicked(p.at(path), 0);
    // A new name is saved as it is typed; the description waits for the
    // editor's next save.
    auto *attributes = p.page.findChild<QTableWidget *>("tblAttributes");
    QVERIFY(attributes);
    attributes->item(0, 0)->setText(QStringLiteral("Renamed"));
    p.page.findChild<QTextEdit *>("txtDescription")->setPlainText(QStringLiteral("Described"));
    settle();

    // The protection covers the command alone. The name was stored before it, and the editor is
    // left after it.
    p.db.setLockWriteAccess(locked);
    if (command.startsWith(QLatin1String("move:"))) {
        // Called directly, without the dialog, which moveSubIndexFlow() covers.
        QVERIFY(p.page.moveSub(0x2100, quint8(shown), 0, 0x2100, quint8(command.section(QLatin1Char(':'), 1).toUInt())));
    } else {
        prompt.menu(chooseEntry(command));
        p.contextMenu();
    }
    p.db.setLockWriteAccess(false);
    settle();
    // Leaving the editor must not write the sub-index back under its old
    // number.
    p.select({"0x2000"});
    emit p.tree()->itemClicked(p.at("0x2000"), 0);
    settle();

    // Reads the result back from the database as one text, the description after a "/" where there
    // is one, so a stray, lost or unsaved sub-index shows up in a single comparison.
    QStringList after;
    for (quint8 sub : p.db.getSubIndices(0, 0x2100, 0)) {
        Sub record;
        QVERIFY(p.db.getSubIndexData(0, 0x2100, sub, record));
        after << QStringLiteral("%1 %2").arg(sub).arg(record.name)
                     + (record.description.isEmpty() ? QString() : QLatin1Char('/') + record.description);
    }
    QCOMPARE(after.join(QLatin1Char('|')) + QLatin1Char('=') + p.db.getSubIndexValue(0, 0x2100, 0), subs);
    QCOMPARE(prompt.pending(), 0);
    p.treeFollowsDatabase();
}

// Takes pictures of the object menu and of the sub-index menu and checks their entries on the way,
// together with the icons for Copy, Cut and Paste.
void TestOdCommands::contextMenuPictures()
{
    ScriptedPrompt prompt;
    Page p;
    p.page.show();
    p.at("Manufacturer Segment")->setExpanded(true);
    p.at("0x2100")->setExpanded(true);
    QStringList objectMenu;
    QStringList subMenu;
    p.select({"0x2001"});
    // Notes the entries first and then passes the menu on to the handler made by chooseEntry(),
    // which returns the action to run. Copy Index is therefore really carried out, as the
    // clipboard check below shows.
    prompt.menu([&objectMenu](QMenu *menu) {
        objectMenu = menuEntries(menu);
        return chooseEntry(QStringLiteral("Copy Index"), QStringLiteral("objectdictionary-object-menu"))(menu);
    });
    p.contextMenu();
    p.select({"0x2100/0"});
    prompt.menu([&subMenu](QMenu *menu) {
        subMenu = menuEntries(menu);
        // popup() shows the menu without waiting for a choice, so the picture can be taken at
        // once. It is hidden again before the handler returns, and the null action runs no
        // command.
        menu->popup(QPoint(40, 40));
        saveScreenshot(menu, QStringLiteral("objectdictionary-subindex-menu"));
        menu->hide();
        return static_cast<QAction *>(nullptr);
    });
    p.contextMenu();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(objectMenu, (QStringList{"Copy Index", "Cut Index", "Paste Index .. ", "Duplicate Index", "-",
                                      "Remove Index"}));
    QCOMPARE(subMenu, (QStringList{"Add Sub at next free position", "Add Sub at defined position", "Duplicate Sub",
                                   "-", "[Remove Sub]", "-", "Increment sub index", "Decrement sub index",
                                   "[Move sub index to ...]"}));
    QCOMPARE(clipboardName(p.db), QStringLiteral("Record"));
    // QIcon accepts a path that does not exist; just the null pixmap reveals it. The path is given
    // as the failure text, so the log names the icon concerned.
    for (const char *icon : {":/icon/icon/copy32.png", ":/icon/icon/cut32.png", ":/icon/icon/paste32.png"})
        QVERIFY2(!QIcon(QLatin1String(icon)).pixmap(32).isNull(), icon);
}

// Each row names the menu entry and the one field it should set. Rows with and without expert mode
// differ in how far the entry reaches, not in the value.
void TestOdCommands::bulkCommands_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("expert");
    // The field the entry sets, as "<field>=<value>".
    QTest::addColumn<QString>("field");

    const char *set = "Set 'default' attribute for all objects";
    const char *clear = "Clear 'limit check' attribute for all objects";
    QTest::newRow("set default, expert") << set << true << "defaultineds=1";
    QTest::newRow("set default") << set << false << "defaultineds=1";
    QTest::newRow("clear default") << "Clear 'default' attribute for all objects" << false << "defaultineds=0";
    QTest::newRow("set limit check") << "Set 'limit check' attribute for all objects" << false << "limitineds=1";
    QTest::newRow("clear limit check, expert") << clear << true << "limitineds=0";
    QTest::newRow("clear limit check") << clear << false << "limitineds=0";
    QTest::newRow("default in EDS") << "Set 'default in EDS' attribute for all objects to 'as defaultvalue'" << false
                                    << "writedefaulttoeds=1";
    QTest::newRow("clear default EDS, expert") << "Clear 'default EDS' attribute for all objects" << true
                                               << "writedefaulttoeds=0";
    QTest::newRow("managed variables, expert") << "Implementation type 'managed variables' for all objects" << true
                                               << "implementation=0";
    QTest::newRow("managed variables") << "Implementation type 'managed variables' for all objects" << false
                                       << "implementation=0";
}

void TestOdCommands::bulkCommands()
{
    QFETCH(QString, entry);
    QFETCH(bool, expert);
    QFETCH(QString, field);

    ScriptedPrompt prompt;
    Page p;
    p.page.handleExpertMode(expert);
    const QString name = field.section(QLatin1Char('='), 0, 0);
    const int value = field.section(QLatin1Char('='), 1).toInt();
    // Every sub-index starts with the other value (2 for the
    // implementation and the EDS default).
    const int other = name == QLatin1String("implementation") || name == QLatin1String("writedefaulttoeds")
                          ? 2 : 1 - value;
    const auto get = [&name](const Sub &record) -> int {
        if (name == QLatin1String("defaultineds"))
            return record.defaultineds;
        if (name == QLatin1String("limitineds"))
            return record.limitineds;
        if (name == QLatin1String("writedefaulttoeds"))
            return record.writedefaulttoeds;
        return record.implementation;
    };
    // Collected over the whole index range, beyond the segments as well, so that a change outside
    // the allowed range is noticed too.
    QList<ObjectDataBase::SubAddress> all;
    for (quint16 index : p.db.getIndices(0, 0, 0xFFFF)) {
        for (quint8 sub : p.db.getSubIndices(0, index, 0))
            all.append(ObjectDataBase::SubAddress(index, sub));
    }
    for (const ObjectDataBase::SubAddress &address : all) {
        Sub record;
        QVERIFY(p.db.getSubIndexData(0, address.index, address.subIndex, record));
        // All four fields are set, whichever one the row is about; the check reads only the row's
        // own field.
        record.defaultineds = record.limitineds = other;
        record.writedefaulttoeds = record.implementation = quint8(other);
        QVERIFY(p.db.addSubIndex(0, address.index, address.subIndex, record));
    }
    settle();

    // Opened on one segment, it reaches every segment it may change.
    p.select({"Device Profile Segment"});
    prompt.menu(chooseEntry(entry));
    p.contextMenu();
    QCOMPARE(prompt.pending(), 0);
    int changed = 0;
    for (const ObjectDataBase::SubAddress &address : all) {
        Sub record;
        QVERIFY(p.db.getSubIndexData(0, address.index, address.subIndex, record));
        // Without expert mode the entry reaches just 0x2000 to 0x5FFF, even though it was opened
        // on the Device Profile Segment.
        const bool mayChange = expert || (address.index >= 0x2000 && address.index <= 0x5FFF);
        // Sub-index 0 of an ARRAY or RECORD keeps its implementation kind.
        const bool entryCount = name == QLatin1String("implementation") && address.subIndex == 0
                                && (address.index == 0x2000 || address.index == 0x2001 || address.index == 0x2100
                                    || address.index == 0x1018 || address.index == 0x1800
                                    || address.index == 0x1A00 || address.index == 0x6000);
        // For "managed variables" without expert mode, 0x2100 sub 1 goes from 2 to 0, its sub 0
        // stays at 2 as an entry count, and 0x6000 sub 1 stays at 2 because of its range.
        const int expected = mayChange && !entryCount ? value : other;
        QVERIFY2(get(record) == expected,
                 qPrintable(QStringLiteral("0x%1 sub %2: %3").arg(address.index, 0, 16).arg(address.subIndex).arg(get(record))));
        changed += get(record) == value;
    }
    // Guards against a list of targets on which nothing was meant to change, where the loop would
    // pass without proving anything.
    QVERIFY(changed > 0);
}

// Clearing needs a confirmation and, outside the manufacturer segment, expert mode. Cancel comes
// first, so the same objects can then be deleted with Ok.
void TestOdCommands::clearSegmentAsks()
{
    ScriptedPrompt prompt;
    Page p;
    const QString entry = QStringLiteral("Clear segment (delete all objects)");

    p.select({"Manufacturer Segment"});
    // Two steps are queued in the order in which they appear: the menu choice, then the question
    // it leads to.
    prompt.menu(chooseEntry(entry)).message(clearSegmentQuestion(QStringLiteral("Manufacturer Segment")), QMessageBox::Cancel);
    p.contextMenu();
    QVERIFY(p.db.existIndex(0, 0x2000));
    prompt.menu(chooseEntry(entry)).message(clearSegmentQuestion(QStringLiteral("Manufacturer Segment")), QMessageBox::Ok);
    p.contextMenu();
    settle();
    QVERIFY(p.db.getIndices(0, 0x2000, 0x5FFF).isEmpty());
    // The segment's own item stays in the tree, just without children.
    QVERIFY(p.at("Manufacturer Segment")->childCount() == 0);
    QVERIFY(p.db.existIndex(0, 0x1018));

    // Other segments only in expert mode.
    p.select({"Device Profile Segment"});
    // Only the menu choice is scripted: without expert mode the command must stop before it asks
    // anything.
    prompt.menu(chooseEntry(entry));
    p.contextMenu();
    QVERIFY(p.db.existIndex(0, 0x6000));
    p.page.handleExpertMode(true);
    // The segment is not selected again, so it has to stay the current item through the switch of
    // the mode.
    prompt.menu(chooseEntry(entry)).message(clearSegmentQuestion(QStringLiteral("Device Profile Segment")), QMessageBox::Ok);
    p.contextMenu();
    QVERIFY(!p.db.existIndex(0, 0x6000));
    QVERIFY(p.db.existIndex(0, 0x1018));
    QCOMPARE(prompt.pending(), 0);
}

// Filters the way a user does, key by key or by pasting. keyClicks() enters one character at a
// time, so the expansion is recorded at the first one.
void TestOdCommands::filterCases()
{
    Page p;
    p.page.show();
    QLineEdit *filter = p.filter();

    // An object's index: its segment and its sub-indices shown, the rest hidden.
    QTest::keyClicks(filter, QStringLiteral("0x1018"));
    // The iterator visits hidden items too, so the list built here shows exactly what the filter
    // left visible. The first word is enough: "Communication", the object's index, the sub-index
    // numbers.
    QTreeWidgetItemIterator it(p.tree());
    QStringList shown;
    for (; *it; ++it) {
        if (!(*it)->isHidden())
            shown << (*it)->text(0).section(QLatin1Char(' '), 0, 0);
    }
    QCOMPARE(shown, (QStringList{"Communication", "0x1018", "0", "1", "2", "3", "4"}));
    QVERIFY(p.at("Communication Segment")->isExpanded());
    QVERIFY(p.at("0x1018")->isExpanded());

    // Part of a segment's name, in another case: the segment's objects
    // shown and expanded, their sub-indices only where they match.
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("PROFILE seg"));
    QVERIFY(!p.at("Device Profile Segment")->isHidden());
    QVERIFY(!p.at("0x6000")->isHidden());
    QVERIFY(p.at("0x6000")->isExpanded());
    QVERIFY(p.at("0x6000/1")->isHidden());
    QVERIFY(p.at("Manufacturer Segment")->isHidden());

    // Typed: the expansion from before the first character comes back.
    filter->clear();
    p.at("Manufacturer Segment")->setExpanded(true);
    p.at("0x2001")->setExpanded(true);
    // "ou" fits "Outputs", so the filter expands 0x2000 itself. After clearing it has to be
    // collapsed again, as it was before, while 0x2001 and the segment come back expanded.
    QTest::keyClicks(filter, QStringLiteral("ou"));
    QVERIFY(p.at("0x2000")->isExpanded());
    filter->clear();
    QVERIFY(p.at("Manufacturer Segment")->isExpanded());
    QVERIFY(p.at("0x2001")->isExpanded());
    QVERIFY(!p.at("0x2000")->isExpanded());

    // Pasted: two characters at once record nothing, so clearing
    // collapses every item.
    QApplication::clipboard()->setText(QStringLiteral("ou"));
    // The paste shortcut is sent as a key sequence to the line edit, so the field needs the focus
    // and the clipboard its text beforehand.
    filter->setFocus();
    QTest::keySequence(filter, QKeySequence::Paste);
    // Confirms that the paste arrived. Without it the field would still be empty, and the checks
    // after clearing would say nothing about pasting.
    QCOMPARE(filter->text(), QStringLiteral("ou"));
    filter->clear();
    for (QTreeWidgetItemIterator all(p.tree()); *all; ++all) {
        QVERIFY2(!(*all)->isHidden(), qPrintable((*all)->text(0)));
        QVERIFY2(!(*all)->isExpanded(), qPrintable((*all)->text(0)));
    }
    // Clearing fades the line edit's clear button out; that animation
    // deletes itself only when it has run, so it runs before the test ends.
    QTest::qWait(400);
}

QTEST_MAIN(TestOdCommands)
#include "tst_odcommands.moc"
