#ifndef EB_6000_MASKFORM_H
#define EB_6000_MASKFORM_H

#include "baseobjectmask.h"

class QComboBox;

namespace Ui {
class EB_6000_MaskForm;
}

// The mask of the EnergyBus object 0x6000 "Supported virtual device": one
// table row per entry with its device class, instance offset, instance
// number and virtual device function. It edits the existing entries only
// and writes back the fields the user changed, each over the entry as the
// project holds it.
class EB_6000_MaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    // The mask considers at most the first 127 entries.
    static constexpr int MaxEntries = 127;

    explicit EB_6000_MaskForm(QWidget *parent = nullptr);
    ~EB_6000_MaskForm() override;

    bool saveData() override;
    bool updateData() override;
    bool refresh() override;

    // The box of a row's virtual device function, with the function codes
    // as item data.
    QComboBox *functionBox(int row) const;

private:
    // The number of entries the mask considers: the low byte of
    // sub-index 0, at most MaxEntries.
    int entryCount() const;
    // The entries shown: those from sub-index 1 on up to the first one the
    // project lacks, at most entryCount().
    int shownEntries() const;

    Ui::EB_6000_MaskForm *ui;
};

#endif // EB_6000_MASKFORM_H
