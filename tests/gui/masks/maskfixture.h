#ifndef MASKFIXTURE_H
#define MASKFIXTURE_H

// A mapping mask on one mapping object of line 0, with what the tests read
// of its tables, and the sub-objects they offer to it.

#include "objectclassfactory.h"
#include "odfixture.h"
#include "pdomappingmaskform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

namespace maskfixture {

using namespace odfixture;

// A variable whose sub-index 0 may be mapped.
inline void addMappable(ObjectDataBase &db, quint16 index, const QString &name, PDOMapping::PDOMappingType kind,
                        quint16 dataType = 5, const QString &access = QStringLiteral("ro"))
{
    Sub record = sub(name, dataType);
    record.pdomapping = PDOMapping(kind);
    record.accesstype = access;
    add(db, index, object(name, 7, dataType), {record});
}

// A mapping object: sub-index 0 with its value and access type, entries
// under the given numbers.
inline void addMapping(ObjectDataBase &db, quint16 index, const QString &count, const QString &access,
                       const QStringList &entries, QList<quint8> numbers = {})
{
    Sub zero = sub(QStringLiteral("Number of mapped objects"), 5, count);
    zero.accesstype = access;
    QList<Sub> subs{zero};
    for (int i = 0; i < entries.size(); ++i)
        subs.append(sub(QStringLiteral("Mapping %1").arg(i + 1), 7, entries.at(i)));
    if (!numbers.isEmpty())
        numbers.prepend(0);
    QVERIFY(db.delIndex(0, index, false));
    add(db, index, object(QStringLiteral("Mapping parameter"), 9), subs, numbers);
}

struct Mask
{
    QScopedPointer<BaseObjectMask> base;
    PdoMappingMaskForm *mask = nullptr;

    Mask(ObjectDataBase &db, quint16 index)
        : base(ObjectClassFactory::getObjectMask(0, index, 0, nullptr))
    {
        mask = qobject_cast<PdoMappingMaskForm *>(base.data());
        mask->setNode(0);
        mask->setProjectDatabase(&db);
        mask->resize(900, 500);
        mask->updateData();
    }
    template<typename T> T *w(const char *name) const { return mask->findChild<T *>(name); }
    QTableWidget *mapped() const { return w<QTableWidget>("tblMappedObjects"); }
    QTableWidget *mappable() const { return w<QTableWidget>("tblMappableObjects"); }
    QComboBox *mode() const { return w<QComboBox>("comboBox"); }
    QSpinBox *count() const { return w<QSpinBox>("spActiveMapping"); }

    // Each row as "index sub size name".
    static QStringList rows(const QTableWidget *table)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << (table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("?"));
            texts << cells.join(QLatin1Char(' '));
        }
        return texts;
    }
    // The first cell of each row.
    static QStringList indices(const QTableWidget *table)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, 0)->text() + QLatin1Char(':') + table->item(row, 1)->text();
        return texts;
    }
    QStringList modeItems() const
    {
        QStringList texts;
        for (int i = 0; i < mode()->count(); ++i)
            texts << mode()->itemText(i);
        return texts;
    }
    // Selects the rows, one after the other, as Ctrl-clicks do.
    static void select(QTableWidget *table, const QList<int> &rows)
    {
        table->clearSelection();
        for (const int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.isEmpty())
            table->selectionModel()->setCurrentIndex(table->model()->index(rows.first(), 0),
                                                     QItemSelectionModel::NoUpdate);
    }
};

} // namespace maskfixture

#endif // MASKFIXTURE_H
