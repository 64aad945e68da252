/*
 * Decides for each form field whether the user changed it, by comparing what it shows with the
 * base kept at the widget or in the cell's item. EditField hides the kinds of widgets behind three
 * matching operations: value reads the field, show sets it, and shownAs predicts what it will read
 * after being set. StoredEdits holds the fields by key and hands the work to them. Whenever it
 * changes bases or bindings it recomputes the pending variable names, and ShownNames passes the
 * differences on to the project. A field needs a fill, load or markStored before it can count as
 * changed.
 */
#include "storededits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace {

// The widget property under which a widget keeps its base: a list of one
// value once it was filled (the base itself may be invalid).
const char kBaseProperty[] = "_storedEditsBase";

QComboBox *comboIn(QWidget *widget)
{
    if (!widget)
        return nullptr;
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box;
    // The search goes through all descendants, so a selector inside a cell's container widget is
    // found as well.
    return widget->findChild<QComboBox *>();
}

QAbstractButton *buttonIn(QWidget *widget)
{
    if (!widget)
        return nullptr;
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button;
    return widget->findChild<QAbstractButton *>();
}

QVariant comboValue(const QComboBox *box, EditField::Combo by)
{
    switch (by) {
    case EditField::Combo::Data:
        // Without a current entry the value is invalid, which same() keeps apart from an entry
        // whose data is 0 or an empty text.
        return box->currentIndex() >= 0 ? box->currentData() : QVariant();
    case EditField::Combo::Text:
        return box->currentText();
    case EditField::Combo::Index:
        return box->currentIndex();
    }
    return QVariant();
}

int comboIndex(const QComboBox *box, EditField::Combo by, const QVariant &value)
{
    // An invalid value means no entry. It is answered here, before findData could match it with an
    // entry that carries no data.
    if (!value.isValid())
        return -1;
    switch (by) {
    case EditField::Combo::Data:
        return box->findData(value);
    case EditField::Combo::Text:
        return box->findText(value.toString());
    case EditField::Combo::Index: {
        const int index = value.toInt();
        // With three entries 0 to 2 are accepted; 3 or -1 gives -1, which is no entry.
        return index >= 0 && index < box->count() ? index : -1;
    }
    }
    return -1;
}

// Predicts what comboValue returns once setCombo has set the same value. The three functions must
// stay in step, or fill would take a box that already shows the value for a different one and set
// it again.
QVariant comboShown(const QComboBox *box, EditField::Combo by, const QVariant &value)
{
    // An editable box takes a text that is not in its list, so the text itself is what it will
    // show.
    if (by == EditField::Combo::Text && box->isEditable())
        return value.toString();
    const int index = comboIndex(box, by, value);
    if (by == EditField::Combo::Text)
        return index >= 0 ? box->itemText(index) : QString();
    if (by == EditField::Combo::Index)
        return index;
    return index >= 0 ? box->itemData(index) : QVariant();
}

void setCombo(QComboBox *box, EditField::Combo by, const QVariant &value)
{
    if (by == EditField::Combo::Text && box->isEditable()) {
        box->setCurrentText(value.toString());
        return;
    }
    // An index of -1 clears the selection, so an unknown value does not leave the previous entry
    // standing.
    box->setCurrentIndex(comboIndex(box, by, value));
}

// The text a text field shows for a stored text: setText takes a text that
// looks like rich text as HTML.
QString richShown(const QString &text)
{
    // A scratch document stands in for the widget, so the result can be computed without touching
    // it: "<b>A</b>" comes out as "A".
    QTextDocument document;
    if (Qt::mightBeRichText(text))
        document.setHtml(text);
    else
        document.setPlainText(text);
    return document.toPlainText();
}

QString plainShown(const QString &text)
{
    // The round trip through a document applies the same line-end handling as the widget: "a\r\nb"
    // becomes "a\nb" and is then no difference from what the widget returns.
    QTextDocument document;
    document.setPlainText(text);
    return document.toPlainText();
}

// Rounds as the spin box does for its number of decimals: 2.346 with 2 decimals becomes 234.6,
// then 235, then 2.35.
double roundedTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::function<void(const QString &)> &messageSink()
{
    // One sink serves the whole process; as a local static it is constructed at the first call,
    // whatever the order in which other statics are initialised.
    static std::function<void(const QString &)> sink;
    return sink;
}

} // namespace

// ---------------------------------------------------------------------------
// EditField
// ---------------------------------------------------------------------------

EditField::EditField(QLineEdit *edit)
    : mKind(edit ? Kind::Line : Kind::None), mWidget(edit)
{
}

EditField::EditField(QTextEdit *edit)
    : mKind(edit ? Kind::Text : Kind::None), mWidget(edit)
{
}

EditField::EditField(QPlainTextEdit *edit)
    : mKind(edit ? Kind::Plain : Kind::None), mWidget(edit)
{
}

// A null box gives a field of kind None, as a null widget does in the other constructors; such a
// field ignores writes and reads as an invalid value.
EditField::EditField(QComboBox *box, Combo by)
    : mKind(box ? Kind::Box : Kind::None), mWidget(box), mBy(by)
{
}

EditField::EditField(QAbstractButton *button)
    : mKind(button ? Kind::Button : Kind::None), mWidget(button)
{
}

EditField::EditField(QSpinBox *box)
    : mKind(box ? Kind::Spin : Kind::None), mWidget(box)
{
}

EditField::EditField(QDoubleSpinBox *box)
    : mKind(box ? Kind::Double : Kind::None), mWidget(box)
{
}

// The field stands for a position, not for an item: after rows were moved it works with the item
// now at that row and column, and with the base that item brought along.
EditField::EditField(QTableWidget *table, int row, int column, Combo by)
    : mKind(table ? Kind::Cell : Kind::None), mWidget(table), mRow(row), mColumn(column), mBy(by)
{
}

// Both read and write are required, else the field is null; shown may be empty. mKind is declared
// before mRead and mWrite, so the parameters are tested before they are moved from. Keep that
// order of the members.
EditField::EditField(QWidget *widget, Reader read, Writer write, Shown shown)
    : mKind(widget && read && write ? Kind::Custom : Kind::None), mWidget(widget), mRead(std::move(read)),
      mWrite(std::move(write)), mShown(std::move(shown))
{
}

EditField::EditField(QTableWidget *table, int row, int column, Reader read, Writer write, Shown shown)
    : mKind(table && read && write ? Kind::CustomCell : Kind::None), mWidget(table), mRow(row), mColumn(column),
      mRead(std::move(read)), mWrite(std::move(write)), mShown(std::move(shown))
{
}

bool EditField::isNull() const
{
    // The QPointer turns null when the widget is destroyed, so a field that outlives its widget
    // becomes a null field instead of reaching into freed memory.
    return mKind == Kind::None || !mWidget;
}

// The cell's widget: a selector or check box the form put there, or the
// editor open on the cell.
QWidget *EditField::cellWidget() const
{
    auto *table = qobject_cast<QTableWidget *>(mWidget.data());
    return table ? table->cellWidget(mRow, mColumn) : nullptr;
}

QVariant EditField::value() const
{
    if (isNull())
        return QVariant();
    switch (mKind) {
    case Kind::Line:
        return static_cast<QLineEdit *>(mWidget.data())->text();
    case Kind::Text:
        return static_cast<QTextEdit *>(mWidget.data())->toPlainText();
    case Kind::Plain:
        return static_cast<QPlainTextEdit *>(mWidget.data())->toPlainText();
    case Kind::Box:
        return comboValue(static_cast<QComboBox *>(mWidget.data()), mBy);
    case Kind::Button:
        return static_cast<QAbstractButton *>(mWidget.data())->isChecked();
    case Kind::Spin:
        return static_cast<QSpinBox *>(mWidget.data())->value();
    case Kind::Double:
        return static_cast<QDoubleSpinBox *>(mWidget.data())->value();
    case Kind::Cell: {
        QWidget *cell = cellWidget();
        // The order selector, button, plain cell is the same in value, shownAs and show. It has to
        // be, since a cell read as a flag but predicted as a text would not compare as intended.
        if (QComboBox *box = comboIn(cell))
            return comboValue(box, mBy);
        if (QAbstractButton *button = buttonIn(cell))
            return button->isChecked();
        // The view lends the cell's open editor as its widget: while the
        // cell is being edited, its value is the editor's text.
        if (cell) {
            // The user property is the one item delegates use to exchange data with an editor; for
            // a QLineEdit it is the text.
            const QMetaProperty user = cell->metaObject()->userProperty();
            if (user.isValid())
                return user.read(cell).toString();
        }
        QTableWidgetItem *item = static_cast<QTableWidget *>(mWidget.data())->item(mRow, mColumn);
        // A cell without an item reads as an empty text, not as an invalid value.
        return item ? item->text() : QString();
    }
    case Kind::Custom:
    case Kind::CustomCell:
        return mRead();
    case Kind::None:
        break;
    }
    return QVariant();
}

QVariant EditField::shownAs(const QVariant &value) const
{
    if (isNull())
        return QVariant();
    switch (mKind) {
    case Kind::Line: {
        const auto *edit = static_cast<QLineEdit *>(mWidget.data());
        // The line edit cuts a longer text: with a maximum length of 4, "ABCDEF" is shown as
        // "ABCD". Comparing with the uncut text would report a difference at each fill.
        return value.toString().left(edit->maxLength());
    }
    case Kind::Text:
        return richShown(value.toString());
    case Kind::Plain:
        return plainShown(value.toString());
    case Kind::Box:
        return comboShown(static_cast<QComboBox *>(mWidget.data()), mBy, value);
    case Kind::Button:
        return value.toBool();
    case Kind::Spin: {
        const auto *box = static_cast<QSpinBox *>(mWidget.data());
        // The bounds are applied in 64 bits before narrowing to int: in a range of 0 to 255, 300
        // becomes 255, and so does 5000000000.
        return int(qBound(qlonglong(box->minimum()), value.toLongLong(), qlonglong(box->maximum())));
    }
    case Kind::Double: {
        const auto *box = static_cast<QDoubleSpinBox *>(mWidget.data());
        return roundedTo(qBound(box->minimum(), value.toDouble(), box->maximum()), box->decimals());
    }
    case Kind::Cell: {
        QWidget *cell = cellWidget();
        if (QComboBox *box = comboIn(cell))
            return comboShown(box, mBy, value);
        if (buttonIn(cell))
            return value.toBool();
        return value.toString();
    }
    case Kind::Custom:
    case Kind::CustomCell:
        // Without a shown function the widget is taken to return exactly the value it was given.
        return mShown ? mShown(value) : value;
    case Kind::None:
        break;
    }
    return QVariant();
}

// Uses the widgets' own setters, so their change signals reach the form; fill avoids the call when
// nothing would look different.
void EditField::show(const QVariant &value)
{
    if (isNull())
        return;
    switch (mKind) {
    case Kind::Line:
        static_cast<QLineEdit *>(mWidget.data())->setText(value.toString());
        break;
    case Kind::Text:
        static_cast<QTextEdit *>(mWidget.data())->setText(value.toString());
        break;
    case Kind::Plain:
        static_cast<QPlainTextEdit *>(mWidget.data())->setPlainText(value.toString());
        break;
    case Kind::Box:
        setCombo(static_cast<QComboBox *>(mWidget.data()), mBy, value);
        break;
    case Kind::Button:
        static_cast<QAbstractButton *>(mWidget.data())->setChecked(value.toBool());
        break;
    case Kind::Spin:
        static_cast<QSpinBox *>(mWidget.data())->setValue(int(value.toLongLong()));
        break;
    case Kind::Double:
        static_cast<QDoubleSpinBox *>(mWidget.data())->setValue(value.toDouble());
        break;
    case Kind::Cell: {
        QWidget *cell = cellWidget();
        if (QComboBox *box = comboIn(cell)) {
            setCombo(box, mBy, value);
        } else if (QAbstractButton *button = buttonIn(cell)) {
            button->setChecked(value.toBool());
        } else {
            auto *table = static_cast<QTableWidget *>(mWidget.data());
            QTableWidgetItem *item = table->item(mRow, mColumn);
            // The table has no item for a cell that was never set. The new item belongs to the
            // table from setItem on.
            if (!item) {
                item = new QTableWidgetItem();
                table->setItem(mRow, mColumn, item);
            }
            item->setText(value.toString());
            // An editor open on the cell shows the text too (the item tells
            // the view only when its text changes).
            if (cell) {
                const QMetaProperty user = cell->metaObject()->userProperty();
                if (user.isValid())
                    user.write(cell, value.toString());
            }
        }
        break;
    }
    case Kind::Custom:
    case Kind::CustomCell:
        mWrite(value);
        break;
    case Kind::None:
        break;
    }
}

bool EditField::isFilled() const
{
    if (isNull())
        return false;
    if (inCell()) {
        QTableWidgetItem *item = static_cast<QTableWidget *>(mWidget.data())->item(mRow, mColumn);
        return item && item->data(BaseRole).isValid();
    }
    // The property holds a list, which is valid even when the base inside it is not, so a field
    // filled with "no entry" still counts as filled.
    return mWidget->property(kBaseProperty).isValid();
}

QVariant EditField::base() const
{
    if (isNull())
        return QVariant();
    QVariant stored;
    if (inCell()) {
        QTableWidgetItem *item = static_cast<QTableWidget *>(mWidget.data())->item(mRow, mColumn);
        stored = item ? item->data(BaseRole) : QVariant();
    } else {
        stored = mWidget->property(kBaseProperty);
    }
    const QVariantList list = stored.toList();
    // The empty list of an unfilled field gives an invalid value, the same as a stored invalid
    // base; isFilled tells the two apart.
    return list.isEmpty() ? QVariant() : list.first();
}

void EditField::setBase(const QVariant &base)
{
    if (isNull())
        return;
    const QVariant stored = QVariantList{base};
    if (inCell()) {
        auto *table = static_cast<QTableWidget *>(mWidget.data());
        QTableWidgetItem *item = table->item(mRow, mColumn);
        if (!item) {
            item = new QTableWidgetItem();
            table->setItem(mRow, mColumn, item);
        }
        // The base is the form's bookkeeping, no change of the cell: the
        // view is not told, so that an editor open on the cell keeps what
        // the user typed and no itemChanged reaches the form.
        const QSignalBlocker quiet(table->model());
        item->setData(BaseRole, stored);
    } else {
        // The base lives at the widget and not in this object, so copies of a field share it, and
        // two fields on one widget do too.
        mWidget->setProperty(kBaseProperty, stored);
    }
}

void EditField::forget()
{
    if (isNull())
        return;
    if (inCell()) {
        auto *table = static_cast<QTableWidget *>(mWidget.data());
        if (QTableWidgetItem *item = table->item(mRow, mColumn)) {
            // Blocked for the same reason as in setBase: dropping the base is no edit of the cell.
            const QSignalBlocker quiet(table->model());
            item->setData(BaseRole, QVariant());
        }
    } else {
        // Setting an invalid value removes a dynamic property, which makes isFilled false again.
        mWidget->setProperty(kBaseProperty, QVariant());
    }
}

bool EditField::isChanged() const
{
    // An edit typed back to the base is no change any more, and a field never filled has none.
    return isFilled() && !same(value(), base());
}

// Traced for base "A" and a user's text "B": if the project now holds "C", the field keeps "B",
// the base becomes "C" and the field stays changed. If the project now holds "B", the base becomes
// "B" and the change is gone, as there is nothing left to store.
bool EditField::fill(const QVariant &value)
{
    if (isNull())
        return false;
    if (isChanged()) {
        // The user's value stays; the project's value is what it is
        // compared with from now on.
        setBase(shownAs(value));
        return false;
    }
    // Set only when it shows something else, so that a field shown as it is
    // keeps its cursor and sends no change signals.
    const bool differs = !same(this->value(), shownAs(value));
    if (differs)
        show(value);
    // The base is read back from the widget instead of taken from shownAs, so that a small gap
    // between prediction and display never looks like an edit by the user.
    setBase(this->value());
    return differs;
}

void EditField::load(const QVariant &value)
{
    if (isNull())
        return;
    show(value);
    setBase(this->value());
}

void EditField::markStored()
{
    // Works on a field that was not filled before, too: it then counts as filled with what it
    // shows.
    if (!isNull())
        setBase(value());
}

void EditField::revert()
{
    if (isFilled())
        show(base());
}

bool EditField::same(const QVariant &a, const QVariant &b)
{
    // Validity is settled first, so "no entry" never equals an empty text or 0 through a
    // conversion inside QVariant.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

// ---------------------------------------------------------------------------
// ShownNames
// ---------------------------------------------------------------------------

void ShownNames::tell(ObjectDataBase *project, const QHash<QString, QString> &shown)
{
    // Withdraws what is no longer shown; a holder that stays in the same project is simply set
    // again below. With A told for h1 and B for h2, a call with C for h1 withdraws h2 and then
    // sets h1 to C. A change of project withdraws everything from the old one, unless it has been
    // destroyed and the pointer is null.
    if (mProject) {
        for (auto it = mTold.cbegin(); it != mTold.cend(); ++it)
            if (mProject != project || !shown.contains(it.key()))
                mProject->withdrawShownVariableName(it.key());
    }
    // Cleared before the early return, so that after a call without a project nothing is left to
    // withdraw a second time.
    mTold.clear();
    mProject = project;
    if (!project)
        return;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        project->setShownVariableName(it.key(), it.value());
    mTold = shown;
}

// ---------------------------------------------------------------------------
// StoredEdits
// ---------------------------------------------------------------------------

void StoredEdits::bind(const QString &key, const EditField &field)
{
    // Binding a known key again replaces its field but keeps its place in the order, without a
    // second entry.
    if (!mFields.contains(key))
        mOrder.append(key);
    mFields.insert(key, field);
}

void StoredEdits::unbind(const QString &key)
{
    mFields.remove(key);
    mOrder.removeAll(key);
    mNameHolders.remove(key);
    // The holder is gone by now, so a name told for it is withdrawn here.
    tellNames();
}

// Drops the ties and the told names but leaves the bases at the widgets: a field bound again to
// the same widget still counts as filled until load or fill gives it a new base.
void StoredEdits::clear()
{
    mFields.clear();
    mOrder.clear();
    mNameHolders.clear();
    tellNames();
}

void StoredEdits::load(const QString &key, const QVariant &value)
{
    mFields[key].load(value);
    tellNames();
}

bool StoredEdits::fill(const QString &key, const QVariant &value)
{
    const bool set = mFields[key].fill(value);
    tellNames();
    return set;
}

void StoredEdits::bindName(const QString &key, std::function<ObjectDataBase *()> project,
                           std::function<QString()> holder)
{
    // There is one project for all names of a form: the function given last is used for the
    // earlier keys as well.
    mNameProject = std::move(project);
    mNameHolders.insert(key, std::move(holder));
    tellNames();
}

// Builds the full set of pending names anew each time and leaves the comparison with the previous
// set to ShownNames. The holder functions are asked on each call, so a holder may change while its
// field stays bound.
void StoredEdits::tellNames()
{
    QHash<QString, QString> shown;
    for (auto it = mNameHolders.cbegin(); it != mNameHolders.cend(); ++it) {
        const EditField field = mFields.value(it.key());
        const QString holder = it.value()();
        // A field that shows its base adds no name, so storing or reverting an edit takes its name
        // out of the set.
        if (!holder.isEmpty() && field.isChanged())
            shown.insert(holder, field.value().toString());
    }
    // Without a project the null pointer makes ShownNames withdraw what it told before.
    mShownNames.tell(mNameProject ? mNameProject() : nullptr, shown);
}

bool StoredEdits::isChanged(const QString &key) const
{
    // value() returns a copy, which is enough because the base is kept at the widget. An unknown
    // key gives a null field, which is never changed.
    return mFields.value(key).isChanged();
}

QVariant StoredEdits::value(const QString &key) const
{
    return mFields.value(key).value();
}

QStringList StoredEdits::changedKeys() const
{
    QStringList changed;
    // Walks mOrder and not the hash, so the keys come in the order of binding, and
    // RecordEdits::apply puts the members in that order.
    for (const QString &key : mOrder)
        if (mFields.value(key).isChanged())
            changed << key;
    return changed;
}

bool StoredEdits::hasChanges() const
{
    for (const QString &key : mOrder)
        if (mFields.value(key).isChanged())
            return true;
    return false;
}

void StoredEdits::markStored()
{
    for (const QString &key : mOrder)
        mFields[key].markStored();
    // Told after all bases are set: the names just stored are no longer pending and are withdrawn
    // from the register.
    tellNames();
}

void StoredEdits::revert()
{
    for (const QString &key : mOrder)
        mFields[key].revert();
    // The fields show their bases again by now, so the names of the dropped edits are withdrawn.
    tellNames();
}

void StoredEdits::setMessageSink(std::function<void(const QString &)> sink)
{
    // Replaces the sink for all forms at once; an empty function brings back the debug output.
    messageSink() = std::move(sink);
}

QString StoredEdits::goneText(const QString &item)
{
    return QStringLiteral("%1 was removed from the project elsewhere; the changes made to it in this editor were "
                          "not stored.")
        .arg(item);
}

namespace {

void report(const QString &text)
{
    // An empty std::function tests as false, and calling it would throw, so the test must come
    // first.
    if (messageSink())
        messageSink()(text);
    else
        qInfo().noquote() << text;
}

} // namespace

void StoredEdits::reportGone(const QString &item)
{
    report(goneText(item));
}

QString StoredEdits::failedText(const QString &item)
{
    return QStringLiteral("%1 could not be written to the project; the changes made to it in this editor were not "
                          "stored.")
        .arg(item);
}

void StoredEdits::reportFailed(const QString &item)
{
    report(failedText(item));
}
