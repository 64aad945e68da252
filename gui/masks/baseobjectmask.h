#ifndef BASEOBJECTMASK_H
#define BASEOBJECTMASK_H

#include "basetreeform.h"
#include "storedentries.h"

class QComboBox;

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
    bool isModified() const { return mModified; }

    // Makes the first item whose user-role data, as an integer, equals
    // value current and stores its position through position (when not
    // null). False, leaving box and position as they were, for a null box
    // or when no item carries the value.
    bool setComboboxValue(QComboBox *box, int value, int *position = nullptr);
    // Asks before an existing object of the line is overwritten: true
    // without a question when the line has no object index, else the
    // user's OK. False without a project database.
    bool checkForExistingIndex(quint8 line, quint16 index);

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

    quint16 mIndex = 0;
    bool mCreateService = false;

private:
    bool mModified = false;
};

#endif // BASEOBJECTMASK_H
