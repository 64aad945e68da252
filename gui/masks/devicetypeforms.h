#ifndef DEVICETYPEFORMS_H
#define DEVICETYPEFORMS_H

// The sub-forms of the device type mask for the profiles CiA 401, 402, 406
// and 454: each shows bits 16 to 31 of 0x1000 by its profile's layout and
// writes the value with its own profile number in bits 0 to 15. A save
// after the user's edit writes only the bit fields the user changed over
// the value the project holds then; without any change (or for a new
// profile) it writes the whole value, bits that no control owns as 0.

#include "baseobjectmask.h"

// Writes value, as "0x" and at least 4 hexadecimal digits, into sub-index 0
// of the form's object. filled is the value the form composed when it was
// filled, fields the masks of its controls' bit fields: only the fields in
// which value differs from filled are taken from value, the other bits stay
// as the project holds them. When no field differs, or the project holds
// another profile number (bits 0 to 15), the whole value is written. An
// object removed elsewhere is not brought back: the form says it is gone;
// false then.
bool writeDeviceTypeFields(BaseObjectMask *form, ObjectDataBase *db, quint8 line, quint32 filled, quint32 value,
                           const QList<quint32> &fields);
// The value a profile form composes, as an edit field whose base is kept on
// the form.
EditField composedField(QWidget *form, std::function<quint32()> composed);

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
    quint32 composed() const;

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
    quint32 composed() const;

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
    quint32 composed() const;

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
    quint32 composed() const;

    Ui::DeviceType454Form *ui;
};

#endif // DEVICETYPEFORMS_H
