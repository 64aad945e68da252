#ifndef BASEOBJECTMASK_H
#define BASEOBJECTMASK_H

#include "basetreeform.h"
#include "storedentries.h"

#include <functional>

class QComboBox;

// The fields of a mask, each bound to one sub-index of an object the mask
// shows and to the part of that sub-index it shows (its value, a bit field
// of its number). Each sub-index's fields are one RecordEdits: a fill keeps
// what the user changed, a store writes exactly the changed fields over the
// sub-index as the project holds it at that moment.
class SubIndexEdits
{
public:
    using Record = ObjectDataBase::SUBINDEX_DATA_T;
    using Get = RecordEdits<Record>::Get;
    using Put = RecordEdits<Record>::Put;
    // How a number is written into the sub-index.
    using Text = std::function<QString(quint32)>;

    // "0x" and at least digits hexadecimal digits; the decimal number.
    static Text hexText(int digits);
    static Text decimalText();

    void bind(quint16 index, quint8 sub, const QString &key, const EditField &field, Get get, Put put);
    // A field showing the bits of the sub-index's number (read as a C
    // number, 0 for no number): a check box (bits holds one bit) is
    // checked for a set bit, any other field shows the bits' value shifted
    // down to bit 0. A store sets only these bits in the number the project
    // holds then.
    void bindBits(quint16 index, quint8 sub, const QString &key, const EditField &field, quint32 bits, Text text);
    void clear();
    bool isEmpty() const { return mGroups.isEmpty(); }

    // A new item: every field shows the project's value (a sub-index the
    // project lacks reads as an empty one).
    void load(const ObjectDataBase *db, quint8 line);
    // The project changed: the fields the user did not change show the
    // project's value.
    void fill(const ObjectDataBase *db, quint8 line);
    bool hasChanges() const;
    bool isChanged(const QString &key) const;
    QVariant value(const QString &key) const;

    // Writes the changed fields of each sub-index over the row as the
    // project holds it. A sub-index removed elsewhere is not brought back:
    // its edits are dropped (the fields show their base again) and gone is
    // called with it. Written when anything was written; the worst answer
    // otherwise (Failed before RowGone before Unchanged).
    ObjectDataBase::RowWrite store(ObjectDataBase *db, quint8 line,
                                   const std::function<void(quint16 index, quint8 sub)> &gone);
    // The sub-index's record with every field of it put in as shown.
    Record composed(quint16 index, quint8 sub, Record record) const;
    // The objects the fields show, each once.
    QList<quint16> objects() const;

private:
    struct Group
    {
        quint16 index;
        quint8 sub;
        RecordEdits<Record> edits;
    };
    Group &group(quint16 index, quint8 sub);
    const Group *groupOf(const QString &key) const;

    QList<Group> mGroups;
};

// Base of the object masks: editors for objects with a fixed meaning, shown
// as the "Mask" tab of the index editor, and creators of the standard
// communication services of the segment form.
class BaseObjectMask : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit BaseObjectMask(QWidget *parent = nullptr);

    bool setNode(quint8 line);
    // False for null; else the mask reads and writes this database.
    bool setProjectDatabase(ObjectDataBase *database);
    // Marks the mask as one that creates a new service.
    void setCreateServiceFlag(bool create);

    quint16 objectIndex() const { return mIndex; }
    void setObjectIndex(quint16 index) { mIndex = index; }

    // Whether the user changed something in the mask since it was last
    // filled (updateData) or saved. The index editor saves a mask only
    // then, so that looking at an object never rewrites it in the mask's
    // own notation.
    bool isModified() const { return mModified || mEdits.hasChanges(); }

    // A notice for an object the mask shows (shownObjects): the mask's
    // pending edits are stored first, each over what the project holds
    // now, then the fields the user did not change show the project. The
    // index editor calls it for every notice after the mask's first fill
    // (updateData). The default does so for the fields bound in mEdits
    // (storeEdits, then fillEdits); a mask without bound fields saves when
    // modified and fills again.
    virtual bool refresh();
    // The objects whose notices refresh the mask: its own and every object
    // a bound field shows.
    virtual QList<quint16> shownObjects() const;

    // Makes the first item whose user-role data, as an integer, equals
    // value current and stores its position through position (when not
    // null). False, leaving box and position as they were, for a null box
    // or when no item carries the value.
    bool setComboboxValue(QComboBox *box, int value, int *position = nullptr);
    // Asks before an existing object of the line is overwritten: true
    // without a question when the line has no object index, else the
    // user's OK. False without a project database.
    bool checkForExistingIndex(quint8 line, quint16 index);
    // The same question for any form that writes an object over the one
    // the line holds.
    static bool confirmOverwrite(const ObjectDataBase *database, quint8 line, quint16 index);

    // The path of the template database file beside the program (folder
    // "data"), or in the folder given to setTemplateFolder.
    static QString templatePath(const QString &file);
    // Another folder for the template databases (tests); empty restores the
    // folder beside the program.
    static void setTemplateFolder(const QString &folder);

public slots:
    void setExpertFlag(bool flag);

protected:
    // Called by the handlers of user edits with true, by fills and saves
    // with false.
    void setModified(bool modified) { mModified = modified; }

    // Binds the list of entries of a list mask to the mask's object (at
    // every fill: the line and database may have changed).
    void bindEntries(StoredEntries &entries) const;
    // The save of a list mask: what the user did to the list (an open
    // cell editor's text included), written over the entries as the
    // project holds them now; without an edit of the user, the entries as
    // the project holds them are filled in and written renumbered in the
    // mask's notation. False, writing nothing, when the object is gone
    // (reported when the user had edited it) and without a database; false
    // too when the project refused a write (reported).
    bool saveEntries(StoredEntries &entries, const StoredEntries::Rules &rules);
    // Writes the changed fields of mEdits. A sub-index removed elsewhere is
    // not brought back: its edits are dropped and the output says so; when
    // the mask's object is gone the mask shows that it is gone. False when
    // a write failed or an edit was dropped.
    bool storeEdits();
    // The fields of mEdits show the project: every field (loadEdits, a new
    // object) or those the user did not change (fillEdits, a notice).
    void loadEdits();
    void fillEdits();
    // Writes text as the value of the sub-index, over the row as the
    // project holds it (a whole value the mask composed, such as that of a
    // newly chosen profile); an object removed elsewhere is not brought
    // back: the mask shows that it is gone. False then and when the write
    // failed.
    bool writeValue(quint16 index, quint8 sub, const QString &text);

    SubIndexEdits mEdits;

    quint16 mIndex = 0;
    bool mCreateService = false;

private:
    bool mModified = false;
};

#endif // BASEOBJECTMASK_H
