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
    // Writes the fields the user changed over the value the project holds
    // (a typed identifier: the value as shown). In service mode it writes
    // the composed value after creating the object; false there when the user declines the question or the template
    // database does not open (with a warning); then nothing changes.
    bool saveData() override;

private:
    // The value as the mask shows it: the typed number with the boxes' bits.
    quint32 shownValue() const;

    Ui::TimeCobIdMaskForm *ui;
};

#endif // TIMECOBIDMASKFORM_H
