#ifndef DEVICETYPEFORMS_H
#define DEVICETYPEFORMS_H

// The sub-forms of the device type mask: each shows the bits 16 to 31 of
// 0x1000 by its profile's layout (and the objects the profile adds) and
// binds each control to its bit field. A save writes only the bit fields
// the user changed, over the value the project holds then; an edit that
// ends where it began writes nothing. A newly picked profile (the project
// holds another profile number in bits 0 to 15) writes the form's whole
// value, bits that no control owns as 0.

#include "baseobjectmask.h"

class DeviceTypeProfileForm : public BaseObjectMask
{
    Q_OBJECT

public:
    // digits: the least number of hexadecimal digits the value is written
    // with.
    DeviceTypeProfileForm(quint16 profile, QWidget *parent = nullptr, int digits = 4);

    // Binds the controls on the first fill; every control shows the
    // project's value.
    bool updateData() override;
    bool saveData() override;

protected:
    // Binds each control to its bit field (bindBits for those of 0x1000).
    virtual void bindFields() = 0;
    // The form's whole value of 0x1000: its profile number and every bound
    // bit field as shown.
    quint32 composed() const;
    // Writes the whole value of a newly picked profile; the default writes
    // composed() into 0x1000.
    virtual bool writeWhole();
    // A control of a bit field of 0x1000.
    void bindBits(const QString &key, const EditField &field, quint32 bits);
    // The device type as the project holds it (0 for no number).
    quint32 storedValue() const;

    const quint16 mProfile;
    const int mDigits;
};

namespace Ui {
class DeviceType401Form;
class DeviceType402Form;
class DeviceType406Form;
class DeviceType454Form;
}

// CiA 401, generic I/O modules.
class DeviceType401Form : public DeviceTypeProfileForm
{
    Q_OBJECT

public:
    explicit DeviceType401Form(QWidget *parent = nullptr);
    ~DeviceType401Form() override;

private:
    void bindFields() override;

    Ui::DeviceType401Form *ui;
};

// CiA 402, drives and motion control.
class DeviceType402Form : public DeviceTypeProfileForm
{
    Q_OBJECT

public:
    explicit DeviceType402Form(QWidget *parent = nullptr);
    ~DeviceType402Form() override;

private:
    void bindFields() override;

    Ui::DeviceType402Form *ui;
};

// CiA 406, encoders.
class DeviceType406Form : public DeviceTypeProfileForm
{
    Q_OBJECT

public:
    explicit DeviceType406Form(QWidget *parent = nullptr);
    ~DeviceType406Form() override;

private:
    void bindFields() override;

    Ui::DeviceType406Form *ui;
};

// CiA 454, energy management systems.
class DeviceType454Form : public DeviceTypeProfileForm
{
    Q_OBJECT

public:
    explicit DeviceType454Form(QWidget *parent = nullptr);
    ~DeviceType454Form() override;

private:
    void bindFields() override;

    Ui::DeviceType454Form *ui;
};

#endif // DEVICETYPEFORMS_H
