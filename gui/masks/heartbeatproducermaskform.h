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

    // Shows the stored time; the spin box ends at 65355 ms.
    bool updateData() override;
    // Writes the shown time when it differs from the one loaded: true when
    // nothing needed writing, else the answer of the write.
    bool saveData() override;

private:
    Ui::HeartbeatProducerMaskForm *ui;
    quint16 mLoaded = 0;
};

#endif // HEARTBEATPRODUCERMASKFORM_H
