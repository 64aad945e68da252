#ifndef FIELDNUMBERDELEGATE_H
#define FIELDNUMBERDELEGATE_H

// Cell editors for the tables of packed entries: a cell holds one field
// of the entry, written with a C base prefix, and takes only numbers that
// fit the field, so that no field spills into its neighbour.

#include <QMap>
#include <QStyledItemDelegate>
#include <QValidator>

// A number from 0 to a maximum in the C notation ("0x" hexadecimal, a
// leading 0 octal, else decimal). The empty text is taken (it counts 0);
// a bare "0x" may still grow into a number.
class FieldNumberValidator : public QValidator
{
    Q_OBJECT

public:
    FieldNumberValidator(quint64 maximum, QObject *parent = nullptr);

    State validate(QString &input, int &position) const override;

private:
    quint64 mMaximum;
};

// Gives the cells of the columns it knows a line editor with a
// FieldNumberValidator of the column's maximum; other columns keep the
// default editor.
class FieldNumberDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FieldNumberDelegate(QObject *parent = nullptr);

    void setMaximum(int column, quint64 maximum);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

signals:
    // The user typed into an open editor: the cell holds an edit before it
    // is committed.
    void typed();

private:
    QMap<int, quint64> mMaximum;
};

#endif // FIELDNUMBERDELEGATE_H
