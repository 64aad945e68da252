#ifndef DEVICETYPE447FORM_H
#define DEVICETYPE447FORM_H

#include "devicetypeforms.h"

namespace Ui {
class DeviceType447Form;
}

// The sub-form of the device type mask for CiA 447, car add-on devices:
// the profile version in bits 16 to 31 of 0x1000 and one check box per
// virtual device in 0x6000 sub-indices 1 and 2.
class DeviceType447Form : public DeviceTypeProfileForm
{
    Q_OBJECT

public:
    explicit DeviceType447Form(QWidget *parent = nullptr);
    ~DeviceType447Form() override;

    // The boxes of a 0x6000 sub-index the line lacks are disabled.
    bool updateData() override;
    bool refresh() override;

private:
    void bindFields() override;
    void showPresentDevices();
    // A newly picked profile writes the version's device type and both
    // sets of virtual devices; bits 2 to 31 of sub-index 2 have no box and
    // are written as 0.
    bool writeWhole() override;

    Ui::DeviceType447Form *ui;
};

#endif // DEVICETYPE447FORM_H
