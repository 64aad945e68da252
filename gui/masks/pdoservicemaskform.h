#ifndef PDOSERVICEMASKFORM_H
#define PDOSERVICEMASKFORM_H

#include "baseobjectmask.h"

#include <QPointer>

class QTimer;

namespace Ui {
class PDOServiceMaskForm;
}

// The service "PDO" of the segment form: creates one or more PDOs or
// MPDOs with consecutive numbers, each as its communication and mapping
// object copied from the template database "objects.data", with the
// COB-ID, transmission type, inhibit time, event timer, SYNC start value
// and mapping mode the user chose.
class PDOServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit PDOServiceMaskForm(QWidget *parent = nullptr);
    ~PDOServiceMaskForm() override;

    // Fills the transmission types (the synchronous ones only when the
    // line has a SYNC object, 0x1005) and the initial states.
    bool updateData() override;
    // Creates the requested PDOs. False, creating nothing, for a first or
    // last PDO number outside 1 to 512 and when the template database does
    // not open (with a warning); false too when the user declines to
    // overwrite an object, keeping the PDOs created before.
    bool saveData() override;

    // Sets the communication parameters of the PDO with communication
    // object communicationIndex and its mapping mode in line 0 of database.
    bool configurePDO(ObjectDataBase *database, quint16 communicationIndex, const QString &mappingMode,
                      quint8 entryCount, bool inhibit, bool event, bool sync);

    // The default COB-ID of a PDO's communication object.
    static QString defaultCobId(quint16 communicationIndex);

public slots:
    void on_cbInhibit_clicked();
    void on_cbEvent_clicked();
    void on_chSyncCounter_clicked();
    void on_cbMapping_activated(const QString &text);
    void on_cbType_activated(const QString &text);
    void on_cbType_currentIndexChanged(int index);

private:
    bool isEnergyBusEdition() const;

    Ui::PDOServiceMaskForm *ui;
    // Keeps the mapping controls disabled for a moment after a type switch.
    // Owned by the mask, so it goes with it.
    QPointer<QTimer> mMappingPause;
};

#endif // PDOSERVICEMASKFORM_H
