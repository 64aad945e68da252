#ifndef TIMECOBIDMASKFORM_H
#define TIMECOBIDMASKFORM_H

#include "baseobjectmask.h"

namespace Ui {
class TimeCobIdMaskForm;
}

// The mask of 0x1012 COB-ID TIME: consumer and producer bits and the 11-bit
// identifier. In service mode ("Time Stamp" of the segment form) its save
// first creates 0x1012 from the template database "objects.data".
class TimeCobIdMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit TimeCobIdMaskForm(QWidget *parent = nullptr);
    ~TimeCobIdMaskForm() override;

    bool updateData() override;
    // Writes the composed value when it differs from the loaded one. False
    // in service mode when the user declines the question or the template
    // database does not open (with a warning); then nothing changes.
    bool saveData() override;

private:
    Ui::TimeCobIdMaskForm *ui;
    quint32 mLoaded = 0;
};

#endif // TIMECOBIDMASKFORM_H
