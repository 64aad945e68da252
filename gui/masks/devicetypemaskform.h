#ifndef DEVICETYPEMASKFORM_H
#define DEVICETYPEMASKFORM_H

#include "baseobjectmask.h"

#include <QPointer>

namespace Ui {
class DeviceTypeMaskForm;
class OtherDeviceTypeForm;
}

// The mask of 0x1000 Device Type: the CiA device profile picked from a
// list, and below it a sub-form that edits the additional information
// (bits 16 to 31) by that profile's layout, or the whole value as text for
// a profile without a form of its own.
class DeviceTypeMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit DeviceTypeMaskForm(QWidget *parent = nullptr);
    ~DeviceTypeMaskForm() override;

    // Selects the stored profile and builds its sub-form anew; clears the
    // modified flag.
    bool updateData() override;
    // Saves through the shown sub-form; without one ("0 - none") writes
    // "0". True whatever the write answered.
    bool saveData() override;
    // Stores the pending edits, then refills the shown sub-form, or builds
    // the sub-form of the profile the project holds now.
    bool refresh() override;
    // The mask's object and those of the shown sub-form.
    QList<quint16> shownObjects() const override;

    // The sub-form shown, null for "0 - none".
    BaseObjectMask *subForm() const { return mSubForm; }

public slots:
    // Shows the sub-form of the profile in that row, built from the stored
    // value; the sub-form shown so far is destroyed.
    void on_comboBox_activated(int row);

private:
    // Marks the mask modified on every later change the user makes in the
    // sub-form's controls.
    void watchUserEdits(QWidget *form);
    // The row of the profile the project holds ("other" for a number
    // without a row).
    int storedRow() const;

    Ui::DeviceTypeMaskForm *ui;
    QPointer<BaseObjectMask> mSubForm;
    // The row whose sub-form is shown, -1 before the first fill.
    int mShownRow = -1;
    // Whether the user picked another profile than the shown one since the
    // last fill or save.
    bool mProfilePicked = false;
    bool mFilling = false;
};

// The sub-form of the profiles without a form of their own: the stored
// text as it is, written back as entered.
class OtherDeviceTypeForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit OtherDeviceTypeForm(QWidget *parent = nullptr);
    ~OtherDeviceTypeForm() override;

    bool updateData() override;
    bool saveData() override;

private:
    Ui::OtherDeviceTypeForm *ui;
};

#endif // DEVICETYPEMASKFORM_H
