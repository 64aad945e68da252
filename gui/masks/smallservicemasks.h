#ifndef SMALLSERVICEMASKS_H
#define SMALLSERVICEMASKS_H

// The services of the segment form that create a fixed set of objects
// from the template database "objects.data" and write one or two values.

#include "baseobjectmask.h"

namespace Ui {
class NodeGuardingServiceMaskForm;
class SDOClientMaskForm;
class NMTMasterMaskForm;
}

// "Node Guarding": 0x100C Guard Time and 0x100D Life Time Factor.
class NodeGuardingServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit NodeGuardingServiceMaskForm(QWidget *parent = nullptr);
    ~NodeGuardingServiceMaskForm() override;

    bool updateData() override;
    // Asks about both objects before it copies either: false, with nothing
    // changed, when the user declines one or the template database does not
    // open (with a warning).
    bool saveData() override;

private:
    Ui::NodeGuardingServiceMaskForm *ui;
};

// "SDO Client": a run of SDO client parameter objects 0x1280 to 0x12FF,
// each a copy of the template's 0x1280.
class SDOClientMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit SDOClientMaskForm(QWidget *parent = nullptr);
    ~SDOClientMaskForm() override;

    // Proposes the start after as many positions as the line has clients.
    bool updateData() override;
    // False, with nothing changed and silently, for a run past 0x12FF;
    // false with a warning when the template database does not open; false
    // when the user declines a question about an existing object (those
    // made before it stay).
    bool saveData() override;

private:
    Ui::SDOClientMaskForm *ui;
};

// "NMT master inhibit time": 0x102A, shown in µs and stored in 100 µs.
class NMTMasterMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit NMTMasterMaskForm(QWidget *parent = nullptr);
    ~NMTMasterMaskForm() override;

    bool updateData() override;
    // Copies 0x102A from the template only when the line lacks it and
    // writes the shown time into it. An existing object is written only
    // after the overwrite question is answered Ok (false on Cancel, nothing
    // written), and gets the time only when the user changed it, unless it
    // was made after the mask was filled. False with a warning when it
    // would need the template and that does not open (nothing is written
    // then), and false when the project refused the write (reported).
    bool saveData() override;

private:
    Ui::NMTMasterMaskForm *ui;
};

#endif // SMALLSERVICEMASKS_H
