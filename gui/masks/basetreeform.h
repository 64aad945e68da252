#ifndef BASETREEFORM_H
#define BASETREEFORM_H

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "objectdatabase.h"
#include "storededits.h"

class QAbstractItemView;
class MetaDataForm;
class QComboBox;
class QTabWidget;

// Base of every editor form shown beside the object tree (index editor,
// sub-index editor, segment form, empty form) and of the object masks. It
// holds the databases and the line the form works on, the expert flag, the
// data type the form showed when it last read its object, and the
// meta-data tab; the page drives a form through updateData and saveData.
class BaseTreeForm : public QWidget
{
public:
    explicit BaseTreeForm(QWidget *parent = nullptr);
    ~BaseTreeForm() override;

    // Writes the form's edits to the project database; true on success.
    virtual bool saveData() = 0;
    // Fills the form from the project database; true on success.
    virtual bool updateData() = 0;

    // Makes the first item whose item data equals value current; the
    // current item stays when no item carries the value.
    void setValueInCombobox(QComboBox *box, QVariant value);
    void enableMetaData(bool on);
    // Whether the object has a mask of its own.
    static bool hasIndexMask(quint16 index);
    // Appends "-" and the data types a user may choose to box.
    void fillDataTypesInCombobox(QComboBox *box);
    // Selects the data type value (a code as int) in a box that
    // fillDataTypesInCombobox filled, adding a stored type it does not offer.
    void showDataTypeInCombobox(QComboBox *box, const QVariant &value);
    // Gives every PDO mapping entry of the form's line that maps (index,
    // subIndex) the new length, keeping object and sub-index.
    void updatePDOMapping(quint16 index, quint8 subIndex, quint8 length);
    // Copies the shared sub-index (line, index, subIndex) into every other
    // project line. Where a target line maps the sub-index in a PDO and the
    // data type differs from the one the form loaded, that line's mapping
    // entries get the new length first.
    void updateSharedSub(quint8 line, quint16 index, quint8 subIndex);

    // Whether the form also shows the object beside the one it edits (a
    // mask that shows more than one object): its notices refresh the form.
    virtual bool showsObject(quint16 index) const
    {
        Q_UNUSED(index)
        return false;
    }
    // Whether the form holds an edit of the user that is not saved yet.
    virtual bool hasUserEdits() const { return false; }
    // The page removes the form because its object was deleted elsewhere:
    // an edit not saved yet is dropped, and the output says so.
    void objectRemoved(quint16 index);
    // Set once the form found the item it edits removed from the project.
    bool isItemGone() const { return mItemGone; }
    // The item the form edits was removed from the project elsewhere: the
    // form is disabled and, from then on, writes nothing; with editDropped
    // the output says that the user's edit is not saved. Each form says it
    // once.
    void showItemGone(const QString &item, bool editDropped);
    // How the output names an object ("Object 0x2F10") and a sub-index
    // ("Object 0x2F10 sub-index 1").
    static QString itemName(quint16 index);
    static QString itemName(quint16 index, quint8 subIndex);

protected:

    // A refresh rebuilds the form's cells from the project: an editor the
    // user has open on a cell puts its text into the cell's item and closes,
    // so that the project's value becomes the cell's base and the typed text
    // is kept as the user's edit (an open editor would otherwise be taken
    // for the project's value). The caller blocks the view's signals.
    static void closeOpenEditor(QAbstractItemView *view);

    // Appends the meta-data tab to tabs when the switch is on and the form
    // has none yet, bound to the project database.
    void addMetaDataTab(QTabWidget *tabs, const QString &title);

    QPointer<ObjectDataBase> mProjectDatabase;
    QPointer<ObjectDataBase> mAdditionalDatabase;
    quint8 mLine = 0;
    bool mExpertFlag = true;
    quint16 mLoadedDataType = 0;
    // The meta-data tab; null while the switch is off, and then a save
    // keeps the stored metadata.
    QPointer<MetaDataForm> mMetaDataForm;
    bool mMetaDataEnabled = false;

private:
    bool mItemGone = false;
    bool mGoneReported = false;
};

#endif // BASETREEFORM_H
