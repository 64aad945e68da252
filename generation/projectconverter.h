#ifndef PROJECTCONVERTER_H
#define PROJECTCONVERTER_H

#include <QObject>
#include <QPointer>
#include <QString>

class ObjectDataBase;

// Brings a project saved by an older version of the program up to the
// conventions of the current one. It runs right after every open, before
// any page, check or generator reads the model, and changes only settings
// and J1939 parameter groups of the open project. Every correction can run
// any number of times: a second run changes nothing the first has left.
class ProjectConverter : public QObject
{
    Q_OBJECT

public:
    explicit ProjectConverter(QObject *parent = nullptr);

    // Keeps a guarded pointer to the database to correct (not owned).
    bool setDatabase(ObjectDataBase *database);

    // Each correction returns true; a write the database refuses leaves the
    // old value in place.
    bool doGenericCorrection();
    bool doCANopenCorrection();
    bool do1939Correction();
    bool doMPCorrection();
    bool doEnergyBusCorrection();

    // The corrections of one open in their fixed order: generic, CANopen,
    // then the one of the edition named by the application name (EnergyBus,
    // J1939, CAN or none for the CANopen edition).
    static void correctOpenedProject(ObjectDataBase *database, const QString &applicationName);

private:
    QPointer<ObjectDataBase> mDataBase;
};

#endif // PROJECTCONVERTER_H
