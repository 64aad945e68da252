#ifndef NMT_1F80_MASKFORM_H
#define NMT_1F80_MASKFORM_H

#include "baseobjectmask.h"

class QCheckBox;

namespace Ui {
class NMT_1F80_MaskForm;
}

// The mask of object 0x1F80 "NMT start-up": one check box for each of the
// bits 0 to 6. A save writes only the bits whose box the user changed,
// over the value the project holds then.
class NMT_1F80_MaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit NMT_1F80_MaskForm(QWidget *parent = nullptr);
    ~NMT_1F80_MaskForm() override;

    bool saveData() override;
    bool updateData() override;

private:
    QCheckBox *bitBox(int bit) const;

    Ui::NMT_1F80_MaskForm *ui;
};

#endif // NMT_1F80_MASKFORM_H
