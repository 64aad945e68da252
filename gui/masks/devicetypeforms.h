#ifndef DEVICETYPEFORMS_H
#define DEVICETYPEFORMS_H

// The sub-forms of the device type mask for the profiles CiA 401, 402, 406
// and 454: each shows bits 16 to 31 of 0x1000 by its profile's layout and
// writes the whole value with its own profile number in bits 0 to 15.
// Bits that no control owns are written as 0.

#include "baseobjectmask.h"

namespace Ui {
class DeviceType401Form;
class DeviceType402Form;
class DeviceType406Form;
class DeviceType454Form;
}

// CiA 401, generic I/O modules.
class DeviceType401Form : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit DeviceType401Form(QWidget *parent = nullptr);
    ~DeviceType401Form() override;

    bool updateData() override;
    bool saveData() override;

private:
    Ui::DeviceType401Form *ui;
};

// CiA 402, drives and motion control.
class DeviceType402Form : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit DeviceType402Form(QWidget *parent = nullptr);
    ~DeviceType402Form() override;

    bool updateData() override;
    bool saveData() override;

private:
    Ui::DeviceType402Form *ui;
};

// CiA 406, encoders.
class DeviceType406Form : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit DeviceType406Form(QWidget *parent = nullptr);
    ~DeviceType406Form() override;

    bool updateData() override;
    bool saveData() override;

private:
    Ui::DeviceType406Form *ui;
};

// CiA 454, energy management systems.
class DeviceType454Form : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit DeviceType454Form(QWidget *parent = nullptr);
    ~DeviceType454Form() override;

    bool updateData() override;
    bool saveData() override;

private:
    Ui::DeviceType454Form *ui;
};

#endif // DEVICETYPEFORMS_H
