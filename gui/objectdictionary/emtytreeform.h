#ifndef EMTYTREEFORM_H
#define EMTYTREEFORM_H

#include "basetreeform.h"

namespace Ui {
class EmtyTreeForm;
}

// The form beside the object tree while nothing is selected.
class EmtyTreeForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit EmtyTreeForm(QWidget *parent = nullptr);
    ~EmtyTreeForm() override;

    bool saveData() override;
    bool updateData() override;

private:
    Ui::EmtyTreeForm *ui;
};

#endif // EMTYTREEFORM_H
