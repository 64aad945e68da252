#ifndef SRDOSERVICEMASKFORM_H
#define SRDOSERVICEMASKFORM_H

#include "baseobjectmask.h"

namespace Ui {
class SRDOServiceMaskForm;
}

// The service "SRDO" of the segment form: creates safety-relevant data
// objects with consecutive numbers, each as its communication object
// 0x1300 + n and mapping object 0x1380 + n copied from the template
// database "objects.data", with the direction, SCT, SRVT and COB-IDs the
// user chose; beside them the configuration-valid object 0x13FE, the
// signature object 0x13FF with one entry per new SRDO, and on request the
// global fail-safe command object 0x1300.
class SRDOServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit SRDOServiceMaskForm(QWidget *parent = nullptr);
    ~SRDOServiceMaskForm() override;

    // Ticks and locks "GFC" when the line has its object 0x1300.
    bool updateData() override;
    // Creates the requested objects. A request whose SRDO numbers leave 1
    // to 64 is refused silently before any change, except that with a
    // first number outside 1 to 64 and "GFC" ticked only 0x1300 is made.
    // False too when the template database does not open (with a warning)
    // and when the user declines to overwrite an object, keeping what was
    // made before.
    bool saveData() override;

private:
    Ui::SRDOServiceMaskForm *ui;
};

#endif // SRDOSERVICEMASKFORM_H
