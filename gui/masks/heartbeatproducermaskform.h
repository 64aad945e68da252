#ifndef HEARTBEATPRODUCERMASKFORM_H
#define HEARTBEATPRODUCERMASKFORM_H

#include "baseobjectmask.h"

namespace Ui {
class HeartbeatProducerMaskForm;
}

// The mask of object 0x1017 "Producer Heartbeat Time": one time in
// milliseconds, 0 switching the heartbeat off.
class HeartbeatProducerMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit HeartbeatProducerMaskForm(QWidget *parent = nullptr);
    ~HeartbeatProducerMaskForm() override;

    // Shows the stored time, unless the user changed it; the spin box ends
    // at 65355 ms.
    bool updateData() override;
    // Writes the time when the user changed it: true when nothing needed
    // writing, else the answer of the write; false, writing nothing, when
    // the object is gone.
    bool saveData() override;

private:
    Ui::HeartbeatProducerMaskForm *ui;
    quint16 mLoaded = 0;
};

#endif // HEARTBEATPRODUCERMASKFORM_H
