#ifndef TABLEFIXTURE_H
#define TABLEFIXTURE_H

// What the tests of the table masks share: a list object whose entries
// carry descriptions and PDO mapping flags, the table read back as text,
// and a cell edited through its editor as the user types.

#include "servicefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

namespace tablefixture {

using namespace servicefixture;

// An array with sub-index 0 holding count and the entries under the given
// numbers (1, 2, ... by default), named prefix and their number, each with
// a description of its own.
inline void addList(ObjectDataBase &db, quint16 index, const QString &count, const QStringList &entries,
                    QList<quint8> numbers = {}, const QString &prefix = QStringLiteral("Entry"),
                    quint16 type = 7)
{
    QList<Sub> subs{sub(QStringLiteral("Number of entries"), 5, count)};
    if (numbers.isEmpty()) {
        for (int i = 1; i <= entries.size(); ++i)
            numbers << quint8(i);
    }
    for (int i = 0; i < entries.size(); ++i) {
        Sub entry = sub(QStringLiteral("%1 %2").arg(prefix).arg(numbers.at(i)), type, entries.at(i));
        entry.accesstype = QStringLiteral("rw");
        entry.description = QStringLiteral("note %1").arg(numbers.at(i));
        entry.pdomapping = PDOMapping(PDOMapping::TPDO_ONLY);
        subs << entry;
    }
    numbers.prepend(0);
    add(db, index, object(QStringLiteral("List"), 8, type), subs, numbers);
}

inline QString cellText(const QTableWidget *table, int row, int column)
{
    if (auto *box = qobject_cast<QSpinBox *>(table->cellWidget(row, column)))
        return QString::number(box->value());
    if (auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, column)))
        return box->currentText();
    if (QWidget *container = table->cellWidget(row, column)) {
        if (auto *box = container->findChild<QCheckBox *>())
            return box->isChecked() ? QStringLiteral("x") : QStringLiteral("-");
    }
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("?");
}

// Each row as its cells joined by "|".
inline QStringList rows(const QTableWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << cellText(table, row, column);
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}

// Opens the cell's editor, replaces its text by typing and commits with
// Return; the text the editor held before Return.
inline QString edit(QTableWidget *table, int row, int column, const QString &typed)
{
    table->setCurrentCell(row, column);
    table->editItem(table->item(row, column));
    // The editor of this cell: those closed before await their deletion.
    auto *editor = qobject_cast<QLineEdit *>(table->cellWidget(row, column));
    if (!editor)
        return QStringLiteral("no editor");
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    const QString text = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text from the event loop.
    QCoreApplication::processEvents();
    return text;
}

// Picks the item of the box as the keyboard does, which the user's choice
// is.
inline void pick(QComboBox *box, const QString &text)
{
    const int target = box->findText(text);
    QVERIFY(target >= 0);
    while (box->currentIndex() < target)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > target)
        QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->currentIndex(), target);
}

// Every record of the object: its sub-index, name, value, type, access,
// description and mapping flag.
inline QStringList records(const ObjectDataBase &db, quint16 index)
{
    QStringList texts;
    for (const quint8 number : db.getSubIndices(0, index, 0)) {
        Sub record;
        db.getSubIndexData(0, index, number, record);
        texts << QStringLiteral("%1 %2=%3 t%4 %5 %6 m%7")
                     .arg(number)
                     .arg(record.name, record.defaultvalue)
                     .arg(record.datatype)
                     .arg(record.accesstype, record.description)
                     .arg(record.pdomapping.toUInt());
    }
    return texts;
}

} // namespace tablefixture

#endif // TABLEFIXTURE_H
