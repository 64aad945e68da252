#ifndef EMERGENCYSERVICEMASKFORM_H
#define EMERGENCYSERVICEMASKFORM_H

#include "baseobjectmask.h"

namespace Ui {
class EmergenyServiceMaskForm;
}

// The service "Emergency": creates the producer objects 0x1014 (and on
// request the inhibit time 0x1015) or the consumer array 0x1028 with one
// entry per watched node, from the template database "objects.data".
class EmergenyServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit EmergenyServiceMaskForm(QWidget *parent = nullptr);
    ~EmergenyServiceMaskForm() override;

    bool updateData() override;
    // True when done or with neither side chosen; false when the user
    // declines a question (objects made before it stay) or the template
    // database does not open (with a warning; nothing is created).
    bool saveData() override;

public slots:
    void on_rbConsumer_clicked();
    void on_rbProducer_clicked();
    void on_cbInhibit_clicked(bool checked);

private:
    Ui::EmergenyServiceMaskForm *ui;
};

#endif // EMERGENCYSERVICEMASKFORM_H
