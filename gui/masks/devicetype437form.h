#ifndef DEVICETYPE437FORM_H
#define DEVICETYPE437FORM_H

#include "devicetypeforms.h"

namespace Ui {
class DeviceType437Form;
}

// The sub-form of the device type mask for CiA 437, grid-based
// photovoltaic systems: one check box per flag of bits 16 to 31, the box
// of bit n named cbBit followed by n.
class DeviceType437Form : public DeviceTypeProfileForm
{
    Q_OBJECT

public:
    explicit DeviceType437Form(QWidget *parent = nullptr);
    ~DeviceType437Form() override;

public slots:
    void on_cbBit19_clicked();

private:
    void bindFields() override;

    Ui::DeviceType437Form *ui;
};

#endif // DEVICETYPE437FORM_H
