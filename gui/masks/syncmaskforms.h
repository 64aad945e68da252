#ifndef SYNCMASKFORMS_H
#define SYNCMASKFORMS_H

#include "baseobjectmask.h"

namespace Ui {
class SyncIntervalMaskForm;
class SyncServiceMaskForm;
}

// The mask of 0x1006 Communication Cycle Period: the SYNC interval in µs.
class SyncIntervalMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit SyncIntervalMaskForm(QWidget *parent = nullptr);
    ~SyncIntervalMaskForm() override;

    bool updateData() override;
    // Writes the period when the user changed it, over the sub-index as
    // the project holds it; the answer of the write, true when nothing
    // needed writing.
    bool saveData() override;

private:
    Ui::SyncIntervalMaskForm *ui;
};

// The service "SYNC": makes the line a SYNC producer or consumer by
// creating 0x1005 and, as chosen, 0x1006, 0x1007 and 0x1019 from the
// template database "objects.data".
class SyncServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit SyncServiceMaskForm(QWidget *parent = nullptr);
    ~SyncServiceMaskForm() override;

    bool updateData() override;
    // True when done or with neither side chosen; false when the user
    // declines a question (objects made before it stay) or the template
    // database does not open (with a warning; nothing is created).
    bool saveData() override;

public slots:
    void on_rbProd_clicked(bool checked);
    void on_rbCon_clicked(bool checked);
    void on_cbSyncWindow_clicked(bool checked);
    void on_cbSyncCounter_clicked(bool checked);
    void on_cbSyncInterval_clicked(bool checked);
    void on_cbSyncInterval_toggled(bool checked);

private:
    Ui::SyncServiceMaskForm *ui;
};

#endif // SYNCMASKFORMS_H
