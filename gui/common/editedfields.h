#ifndef EDITEDFIELDS_H
#define EDITEDFIELDS_H

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

// What each field of an editor of one stored item showed when the editor
// last filled it from the project. A save writes exactly the fields whose
// value differs from their fill (the user changed them), each over the row
// as the project holds it at that moment; a refresh refills only the fields
// the user left alone, so a value typed and not left survives it.
class EditedFields
{
public:
    // The field was filled with value (or the value was written).
    void fill(const QString &field, const QVariant &value) { mFilled.insert(field, value); }
    bool isFilled(const QString &field) const { return mFilled.contains(field); }
    QVariant filled(const QString &field) const { return mFilled.value(field); }
    // Whether the user changed the field: it shows another value than its
    // fill. A field never filled counts as unchanged.
    bool changed(const QString &field, const QVariant &shown) const
    {
        const auto it = mFilled.constFind(field);
        return it != mFilled.constEnd() && it.value() != shown;
    }
    bool isEmpty() const { return mFilled.isEmpty(); }
    void clear() { mFilled.clear(); }

private:
    QHash<QString, QVariant> mFilled;
};

// The editors' lines for the message output of the window (the "Generator
// Output" page): what an editor could not do with the user's edit.
namespace EditorOutput {

// Where the lines go; the main window sets it. Without one they go to the
// debug output.
void setSink(std::function<void(const QString &)> sink);
void print(const QString &line);
// The line for an edit dropped because its item (as "0x2f10" or
// "0x2f10 sub-index 1") was removed from the project elsewhere.
QString goneMessage(const QString &item);
QString itemName(quint16 index);
QString itemName(quint16 index, quint8 subIndex);

} // namespace EditorOutput

#endif // EDITEDFIELDS_H
