#ifndef NMT_1F80_MASKFORM_H
#define NMT_1F80_MASKFORM_H

#include "baseobjectmask.h"

class QCheckBox;

namespace Ui {
class NMT_1F80_MaskForm;
}

// The mask of object 0x1F80 "NMT start-up": one check box for each of the
// bits 0 to 6. A save writes the boxes (the other bits as 0) when they
// differ from the value last read.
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
    quint32 mLoaded = 0;
};

#endif // NMT_1F80_MASKFORM_H
