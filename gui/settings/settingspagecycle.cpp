/*
 * Keeps values the user typed when a settings page is filled again. A page calls beforeFill,
 * writes its widgets, then calls afterFill: the first notes what differs from the snapshot of the
 * last fill, the second takes a new snapshot and puts the noted values back. Once a save ends,
 * SavingScope renews the snapshot through saved, so stored values no longer count as typed. Values
 * of widgets that are rebuilt travel by name through the mReadNamed and mPutBackNamed callbacks
 * instead.
 */
#include "settingspagecycle.h"

#include "basemainform.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>

#include <tuple>

namespace SettingsPage {

namespace {

using WidgetValue = ShownTexts::WidgetValue;
using WidgetKey = std::tuple<const QObject *, int, int>;

// Row and column are -1 for a plain widget, so its key can't collide with that of a table cell.
WidgetKey keyOf(const WidgetValue &value)
{
    return WidgetKey(value.widget.data(), value.row, value.column);
}

// The line edit of a spin box or a combo box is part of that widget.
bool partOfAnother(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent);
}

// The value a widget shows; none for a widget that shows no value of the
// page.
QVariant valueOf(QWidget *widget)
{
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return group->isCheckable() ? QVariant(group->isChecked()) : QVariant();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->isCheckable() ? QVariant(button->isChecked()) : QVariant();
    // Index and text are both kept, because an editable box can show text that matches none of its
    // items.
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return QVariantList{box->currentIndex(), box->currentText()};
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return spin->value();
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
        return spin->value();
    // The modified flag is part of the value: J1939SettingsForm stores its SDG fields only when
    // isModified() holds, so a refill must not lose it.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return partOfAnother(edit) ? QVariant() : QVariant(QVariantList{edit->text(), edit->isModified()});
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
        return text->toPlainText();
    if (auto *text = qobject_cast<QTextEdit *>(widget))
        return text->toPlainText();
    return QVariant();
}

QVariant currentValue(const WidgetValue &shown)
{
    if (shown.row < 0)
        return valueOf(static_cast<QWidget *>(shown.widget.data()));
    auto *table = static_cast<QTableWidget *>(shown.widget.data());
    const QTableWidgetItem *item = table->item(shown.row, shown.column);
    return item ? item->text() : QString();
}

// Puts a noted value back; the widget's own signals run as for the user's
// change, so that what depends on it (open cells, enabled parts) follows.
void putBack(const WidgetValue &typed)
{
    QObject *object = typed.widget.data();
    if (typed.row >= 0) {
        auto *table = static_cast<QTableWidget *>(object);
        QTableWidgetItem *item = table->item(typed.row, typed.column);
        if (!item) {
            item = new QTableWidgetItem;
            table->setItem(typed.row, typed.column, item);
        }
        // Only the text is set, so the flags of an existing item stay as the page made them.
        item->setText(typed.value.toString());
        return;
    }
    const QVariantList pair = typed.value.toList();
    if (auto *group = qobject_cast<QGroupBox *>(object))
        group->setChecked(typed.value.toBool());
    else if (auto *button = qobject_cast<QAbstractButton *>(object))
        button->setChecked(typed.value.toBool());
    else if (auto *box = qobject_cast<QComboBox *>(object)) {
        // The index goes first, since selecting an item replaces the edit text.
        box->setCurrentIndex(pair.value(0).toInt());
        if (box->isEditable())
            box->setEditText(pair.value(1).toString());
    } else if (auto *spin = qobject_cast<QSpinBox *>(object))
        spin->setValue(typed.value.toInt());
    else if (auto *spin = qobject_cast<QDoubleSpinBox *>(object))
        spin->setValue(typed.value.toDouble());
    else if (auto *edit = qobject_cast<QLineEdit *>(object)) {
        edit->setText(pair.value(0).toString());
        // Must follow setText(), which clears the modified flag.
        edit->setModified(pair.value(1).toBool());
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(object))
        text->setPlainText(typed.value.toString());
    else if (auto *text = qobject_cast<QTextEdit *>(object))
        text->setPlainText(typed.value.toString());
}

// The values of the page's widgets and of every cell of its tables.
QList<WidgetValue> valuesOf(const QWidget *page)
{
    QList<WidgetValue> values;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (auto *table = qobject_cast<QTableWidget *>(widget)) {
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    // A cell without an item gives no entry. The check boxes and combo boxes
                    // placed in cells are children of the page too and get their own entries from
                    // the outer loop.
                    if (const QTableWidgetItem *item = table->item(row, column))
                        values.append({table, row, column, item->text()});
                }
            }
            continue;
        }
        const QVariant value = valueOf(widget);
        if (value.isValid())
            values.append({widget, -1, -1, value});
    }
    return values;
}

} // namespace

void changeLine(BaseMainForm *page, quint8 &currentLine, quint8 newLine, qint32 refreshKind)
{
    page->saveData();
    currentLine = newLine;
    page->updateData(notice(refreshKind, newLine));
}

void takeQueuedNotices(BaseMainForm *page)
{
    // Delivers the queued slot calls of this page now instead of at the next pass of the event
    // loop.
    QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
    page->updateTimerSlot();
}

void ShownTexts::beforeFill(const QWidget *page, quint8 line, bool keepTyped)
{
    mTyped.clear();
    mTypedNamed.clear();
    mFillLine = line;
    // Typed values belong to the line they were typed on; a fill for another line must not carry
    // them over.
    if (!keepTyped || mFilledLine != int(line))
        return;
    if (mReadNamed && mNamedFilled) {
        // A value is typed when it differs from the one filled, or when
        // nothing of that name was filled (a page the user added).
        const NamedValues now = mReadNamed();
        for (auto value = now.constBegin(); value != now.constEnd(); ++value) {
            const auto was = mFilledNamed.constFind(value.key());
            if (was == mFilledNamed.constEnd() || *was != value.value())
                mTypedNamed.insert(value.key(), value.value());
        }
    }
    if (mFilled.isEmpty())
        return;
    QMap<WidgetKey, QVariant> filled;
    for (const WidgetValue &value : qAsConst(mFilled)) {
        // A widget destroyed since the last fill has a null pointer and is left out.
        if (value.widget)
            filled.insert(keyOf(value), value.value);
    }
    for (const WidgetValue &now : valuesOf(page)) {
        const auto was = filled.constFind(keyOf(now));
        // Unlike a new name above, a widget or cell missing from the snapshot doesn't count as
        // typed.
        if (was != filled.constEnd() && *was != now.value)
            mTyped.append(now);
    }
}

void ShownTexts::afterFill(const QWidget *page)
{
    // The snapshot is taken before typed values return, so they still differ from it at the next
    // refill. With 5 filled, 7 typed and 6 now stored, the snapshot holds 6, the widget shows 7
    // again, and the next beforeFill notes 7 once more.
    mFilled = valuesOf(page);
    mFilledLine = mFillLine;
    if (mReadNamed) {
        mFilledNamed = mReadNamed();
        mNamedFilled = true;
    }
    // Putting a value back emits signals whose slots may change mTyped, so the loop walks a copy.
    const QList<WidgetValue> typed = mTyped;
    mTyped.clear();
    for (const WidgetValue &value : typed) {
        if (value.widget && currentValue(value) != value.value)
            putBack(value);
    }
    const NamedValues typedNamed = mTypedNamed;
    mTypedNamed.clear();
    if (!typedNamed.isEmpty() && mPutBackNamed)
        mPutBackNamed(typedNamed);
}

void ShownTexts::saved(const QWidget *page)
{
    mFilled = valuesOf(page);
    if (mReadNamed) {
        mFilledNamed = mReadNamed();
        mNamedFilled = true;
    }
}

// Makes the widget's present value count as filled, so the next refill may replace it. Other
// entries keep their state, and a widget outside the snapshot isn't added.
void ShownTexts::takeAsFilled(QWidget *widget)
{
    for (WidgetValue &value : mFilled) {
        if (value.widget == widget && value.row < 0)
            value.value = valueOf(widget);
    }
}

SavingScope::~SavingScope()
{
    // Notices raised by the save itself are delivered while the flag is still set;
    // J1939SettingsForm::updateData returns at once on it, so they don't refill the page. Hence
    // the flag is cleared last.
    if (mPage)
        takeQueuedNotices(mPage);
    if (mShown && mPage && !mShown->taking())
        mShown->saved(mPage);
    mFlag = false;
}

} // namespace SettingsPage
