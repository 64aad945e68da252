#ifndef DEVICETYPE410FORM_H
#define DEVICETYPE410FORM_H

#include "devicetypeforms.h"

namespace Ui {
class DeviceType410Form;
}

// The sub-form of the device type mask for CiA 410, inclinometers: the
// class in bits 16 to 23 (shown by bits 16 to 18, written as the chosen
// item's index), the PDO mapping in bits 24 to 26 and the SRDO mapping in
// bits 27 to 29; bits 30 and 31 keep their stored value.
class DeviceType410Form : public DeviceTypeProfileForm
{
    Q_OBJECT

public:
    explicit DeviceType410Form(QWidget *parent = nullptr);
    ~DeviceType410Form() override;

    // Takes the stored value when it names profile 410, else 0x0000019A.
    bool updateData() override;

    // Shows the working value in the three combo boxes and edtObjValue.
    void updateAllMask();

public slots:
    void on_cbClass_currentIndexChanged(int index);
    void on_cbPDO_currentIndexChanged(int index);
    void on_cbSRDO_currentIndexChanged(int index);

private:
    void bindFields() override;
    // A newly picked profile writes the value as shown in edtObjValue.
    bool writeWhole() override;

    Ui::DeviceType410Form *ui;
    quint32 mValue = 0;
};

#endif // DEVICETYPE410FORM_H
