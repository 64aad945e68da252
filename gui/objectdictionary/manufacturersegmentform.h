#ifndef MANUFACTURERSEGMENTFORM_H
#define MANUFACTURERSEGMENTFORM_H

#include "basetreeform.h"

class BaseObjectMask;

namespace Ui {
class ManufacturerSegmentForm;
}

// The form beside the tree for the communication, manufacturer and device
// profile segment: it adds a new object at a proposed index, copies an
// object of the imported reference profile (line 255 of the additional
// database) into the line, and creates a CANopen communication service
// through the service's mask.
class ManufacturerSegmentForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit ManufacturerSegmentForm(QWidget *parent = nullptr);
    ~ManufacturerSegmentForm() override;

    // Set before setMember: the reference profile import has ended, so
    // setMember offers its objects.
    void setImportFinishedFlag(bool finished);
    bool setMember(quint8 line, ObjectDataBase *projectDatabase, ObjectDataBase *additionalDatabase,
                   bool expert);
    // The index from which updateData proposes a new object.
    void setStartIndex(quint16 index);

    // Nothing to save: every command writes at once.
    bool saveData() override;
    // Proposes the next free index from the start index on.
    bool updateData() override;

    // Whether sub-index 0 of the object counts its entries at run time, so
    // that adding the imported object keeps it as imported.
    bool isSub0Changeable(quint16 index) const;

    // The imported objects it lists: their notices refresh the form, so
    // that the list marks the ones the line holds.
    bool showsObject(quint16 index) const override;

private slots:
    void on_commandLinkButton_clicked();
    void on_btnAdd_clicked();
    void on_cbCoService_activated(const QString &arg1);
    void on_btnAddService_clicked();

private:
    bool inExpertRange(quint16 index) const;
    // Marks the listed objects that the line holds: Add overwrites them.
    void markExistingObjects();
    void warn(const QString &text) const;
    BaseObjectMask *createServiceMask(const QString &service);

    Ui::ManufacturerSegmentForm *ui;
    QPointer<ObjectDataBase> mImportSource;
    quint16 mStartIndex = 0x2000;
    bool mImportFinished = false;
};

#endif // MANUFACTURERSEGMENTFORM_H
