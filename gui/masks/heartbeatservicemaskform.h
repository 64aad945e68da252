#ifndef HEARTBEATSERVICEMASKFORM_H
#define HEARTBEATSERVICEMASKFORM_H

#include "baseobjectmask.h"

namespace Ui {
class HeartbeatServiceMaskForm;
}

// The service "Heartbeat" of the segment form: creates either the
// producer time 0x1017 (template "mt.data") or the consumer array 0x1016
// (template "objects.data") with one entry per monitored node 1 to N.
class HeartbeatServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit HeartbeatServiceMaskForm(QWidget *parent = nullptr);
    ~HeartbeatServiceMaskForm() override;

    bool updateData() override;
    // Creates the chosen object, replacing an existing one once the user
    // agrees; true with neither choice made. False when the user declines
    // and when the template database does not open (with a warning); then
    // nothing is created.
    bool saveData() override;

public slots:
    void on_rbProd_clicked(bool checked);
    void on_rbCon_clicked(bool checked);

private:
    Ui::HeartbeatServiceMaskForm *ui;
};

#endif // HEARTBEATSERVICEMASKFORM_H
