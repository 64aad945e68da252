#ifndef STOREDEDITS_H
#define STOREDEDITS_H

// How every editor of stored items writes only what the user changed.
//
// Each widget or table cell of a form is an EditField that remembers the
// value it showed after its last fill from the project (its base). A field
// whose value differs from its base is changed: the user edited it and it
// has not been stored yet.
//
//   bind   RecordEdits<Record> ties each field to a key and to the record
//          member it shows:  mEdits.bind("name", EditField(ui->edtName),
//          &ObjectDataBase::PGN::name);  (or with a reader and a writer of
//          the member for converted values).
//   load   A new item is shown: mEdits.load(record) sets every field.
//   fill   The project changed: mEdits.fill(record) sets only the fields
//          the user did not change (also the one being edited now keeps
//          what the user typed) and takes the project's value as every
//          field's base, so that a value typed back to what the form showed
//          before is a change again.
//   save   mEdits.store([&](const auto &change) { return db->modifyPGN(line,
//          pgn, direction, change); }) writes exactly the changed fields
//          over the row as the project holds it at that moment, in one
//          read-modify-write of the database (ObjectDataBase::modify...).
//   gone   store() answers RowGone when the project no longer holds the row:
//          nothing is written (a row removed elsewhere is never brought
//          back); the form shows that its item is gone, drops the edit
//          (load the next item or clear) and calls StoredEdits::reportGone.
//   notice A notice for the shown item: store() the pending edits first,
//          then fill() from the project (skip both while showsProject()).
//
//   names  A field that shows a variable name is bound as one as well
//          (StoredEdits::bindName, StoredRows::bindNames): while it shows
//          another name than it was filled with, the project's register of
//          names counts that name for its holder (ShownNames), so that an
//          import beside the form takes none the form is about to store.
//          The calls that set a field's base tell the names themselves; the
//          form calls tellNames() after the user's edit of such a field.
//
// Forms with rows (a table of signals) keep one RecordEdits per row or use
// EditField directly: a cell's base lives in the cell's item, so it moves
// with the item when rows are moved.

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <type_traits>

#include "objectdatabase.h"

class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QTextEdit;
class QWidget;

// One widget or table cell and the value it was filled with.
class EditField
{
public:
    // What a selector's value is: the current entry's data, its text or
    // its index. A value the selector has no entry for shows no entry.
    enum class Combo { Data, Text, Index };
    using Reader = std::function<QVariant()>;
    using Writer = std::function<void(const QVariant &)>;
    using Shown = std::function<QVariant(const QVariant &)>;

    // The item data role under which a cell keeps its base.
    static constexpr int BaseRole = Qt::UserRole + 0x100;

    EditField() = default;
    EditField(QLineEdit *edit);
    // Plain text; a stored text that looks like rich text is shown as such
    // (setText), so the field's value is the text it shows.
    EditField(QTextEdit *edit);
    EditField(QPlainTextEdit *edit);
    EditField(QComboBox *box, Combo by = Combo::Data);
    // A checkable button (check box, radio button): checked or not.
    EditField(QAbstractButton *button);
    EditField(QSpinBox *box);
    EditField(QDoubleSpinBox *box);
    // A table cell: the cell widget's value when the cell holds a selector
    // or a check box (also inside a container widget), else the item's text
    // (the open editor's text while the cell is being edited).
    EditField(QTableWidget *table, int row, int column, Combo by = Combo::Data);
    // Any other widget: how it is read, how it is set, and the value it
    // shows for a value (null: the value itself).
    EditField(QWidget *widget, Reader read, Writer write, Shown shown = Shown());
    // A table cell read and set in a way of its own; its base lives in the
    // cell's item like that of any cell.
    EditField(QTableWidget *table, int row, int column, Reader read, Writer write, Shown shown = Shown());

    bool isNull() const;
    // What the field shows now.
    QVariant value() const;
    // The value the field shows for value (a number kept in its range, a
    // text as the widget renders it, no entry for an unknown choice).
    QVariant shownAs(const QVariant &value) const;
    bool isFilled() const;
    // What the field showed after its last fill or store.
    QVariant base() const;
    // Filled, and the user changed its value since.
    bool isChanged() const;

    // Shows value unless the user changed the field; value becomes the
    // base either way. True when the field was set.
    bool fill(const QVariant &value);
    // Shows value whatever the field holds (a new item) and makes it the
    // base.
    void load(const QVariant &value);
    // The field's value was written: it is the new base.
    void markStored();
    // Shows the base again (the edit is dropped).
    void revert();
    // Forgets the base: the field counts as not filled.
    void forget();

    // Equal values; two invalid values are equal.
    static bool same(const QVariant &a, const QVariant &b);

private:
    enum class Kind { None, Line, Text, Plain, Box, Button, Spin, Double, Cell, Custom, CustomCell };

    bool inCell() const { return mKind == Kind::Cell || mKind == Kind::CustomCell; }

    void show(const QVariant &value);
    void setBase(const QVariant &base);
    QWidget *cellWidget() const;

    Kind mKind = Kind::None;
    QPointer<QWidget> mWidget;
    int mRow = -1;
    int mColumn = -1;
    Combo mBy = Combo::Data;
    Reader mRead;
    Writer mWrite;
    Shown mShown;
};

// The variable names that a form's fields show and the project does not
// hold yet, told to the project (ObjectDataBase::setShownVariableName) by
// holder. Each tell names every such name the form shows now: what it told
// before and no longer shows is withdrawn, and all of it when the form
// goes. A copy has told nothing (it is a form's bookkeeping built anew).
class ShownNames
{
public:
    ShownNames() = default;
    ShownNames(const ShownNames &) {}
    ShownNames &operator=(const ShownNames &)
    {
        tell(nullptr, {});
        return *this;
    }
    ~ShownNames() { tell(nullptr, {}); }

    // The names shown now in project, by holder.
    void tell(ObjectDataBase *project, const QHash<QString, QString> &shown);

private:
    QPointer<ObjectDataBase> mProject;
    QHash<QString, QString> mTold;
};

// The fields of a form by key, in the order they were bound.
class StoredEdits
{
public:
    void bind(const QString &key, const EditField &field);
    void unbind(const QString &key);
    void clear();
    bool contains(const QString &key) const { return mFields.contains(key); }
    EditField field(const QString &key) const { return mFields.value(key); }
    const QStringList &keys() const { return mOrder; }

    void load(const QString &key, const QVariant &value);
    bool fill(const QString &key, const QVariant &value);
    bool isChanged(const QString &key) const;
    QVariant value(const QString &key) const;
    QStringList changedKeys() const;
    bool hasChanges() const;
    void markStored();
    void revert();

    // The field of key shows the variable name of the holder that holder
    // gives (an empty text: none) in the project that project gives; see
    // ShownNames. load, fill, markStored, revert, unbind and clear tell the
    // names; the form calls tellNames after the user edited the field.
    void bindName(const QString &key, std::function<ObjectDataBase *()> project, std::function<QString()> holder);
    void tellNames();

    // Where the editors' messages go (the desktop program's output page);
    // without a sink they go to the debug output.
    static void setMessageSink(std::function<void(const QString &)> sink);
    // The message of an item removed elsewhere while a form showed it with
    // unstored edits, which were dropped.
    static QString goneText(const QString &item);
    static void reportGone(const QString &item);
    // The message of a write of the item the project refused (write
    // protection, a failed statement): the edits were not stored.
    static QString failedText(const QString &item);
    static void reportFailed(const QString &item);

private:
    QHash<QString, EditField> mFields;
    QStringList mOrder;
    std::function<ObjectDataBase *()> mNameProject;
    QHash<QString, std::function<QString()>> mNameHolders; // field key -> holder
    ShownNames mShownNames;
};

// The fields of a form that edits one record kind, each tied to the record
// member it shows.
template <class Record>
class RecordEdits
{
public:
    using Get = std::function<QVariant(const Record &)>;
    using Put = std::function<void(Record &, const QVariant &)>;
    using Change = std::function<void(Record &)>;
    using Modify = std::function<ObjectDataBase::RowWrite(const Change &)>;

    void bind(const QString &key, const EditField &field, Get get, Put put)
    {
        mFields.bind(key, field);
        mBindings.insert(key, Binding{std::move(get), std::move(put)});
    }

    // A member shown as it is (texts, flags, numbers).
    template <class T>
    void bind(const QString &key, const EditField &field, T Record::*member)
    {
        bind(
            key, field, [member](const Record &r) { return toVariant(r.*member); },
            [member](Record &r, const QVariant &v) { r.*member = v.value<T>(); });
    }

    void unbind(const QString &key)
    {
        mFields.unbind(key);
        mBindings.remove(key);
    }
    void clear()
    {
        mFields.clear();
        mBindings.clear();
    }

    void load(const Record &record)
    {
        for (const QString &key : mFields.keys())
            mFields.load(key, mBindings.value(key).get(record));
    }
    void fill(const Record &record)
    {
        for (const QString &key : mFields.keys())
            mFields.fill(key, mBindings.value(key).get(record));
    }
    // Every field's base is what it shows for the record's value: the form
    // shows the record as the project holds it (a notice of the form's own
    // write).
    bool showsProject(const Record &record) const
    {
        for (const QString &key : mFields.keys()) {
            const EditField field = mFields.field(key);
            if (!field.isFilled()
                || !EditField::same(field.base(), field.shownAs(mBindings.value(key).get(record))))
                return false;
        }
        return true;
    }

    bool hasChanges() const { return mFields.hasChanges(); }
    QStringList changedKeys() const { return mFields.changedKeys(); }
    // Puts the changed fields' values into record.
    void apply(Record &record) const
    {
        for (const QString &key : mFields.changedKeys())
            mBindings.value(key).put(record, mFields.value(key));
    }
    // Puts every field's value into record, changed or not (the whole
    // record as the form shows it).
    void applyAll(Record &record) const
    {
        for (const QString &key : mFields.keys())
            mBindings.value(key).put(record, mFields.value(key));
    }
    void markStored() { mFields.markStored(); }
    void revert() { mFields.revert(); }

    // Writes the changed fields through modify (one of the database's
    // modify calls), with what extra puts in beside them, and takes them as
    // stored unless the write failed or the row is gone. Unchanged without
    // a call when there is nothing to write.
    ObjectDataBase::RowWrite store(const Modify &modify, const Change &extra = Change())
    {
        if (!mFields.hasChanges() && !extra)
            return ObjectDataBase::RowWrite::Unchanged;
        const ObjectDataBase::RowWrite result = modify([this, &extra](Record &record) {
            apply(record);
            if (extra)
                extra(record);
        });
        if (result == ObjectDataBase::RowWrite::Written || result == ObjectDataBase::RowWrite::Unchanged)
            mFields.markStored();
        return result;
    }

    StoredEdits &fields() { return mFields; }
    const StoredEdits &fields() const { return mFields; }

private:
    struct Binding
    {
        Get get;
        Put put;
    };

    // Whole numbers travel as 64-bit numbers, so that an 8-bit member is
    // no character to a text field.
    template <class T>
    static QVariant toVariant(const T &value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return QVariant(value);
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
            return QVariant(qlonglong(value));
        else if constexpr (std::is_integral_v<T>)
            return QVariant(qulonglong(value));
        else
            return QVariant::fromValue(value);
    }

    StoredEdits mFields;
    QHash<QString, Binding> mBindings;
};

#endif // STOREDEDITS_H
