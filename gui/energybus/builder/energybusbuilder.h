#ifndef ENERGYBUSBUILDER_H
#define ENERGYBUSBUILDER_H

// The object builders of the EnergyBus (CiA 454) assistant. Apply copies
// the objects of a node from the template database (the resource
// ":/databases/data/p454_database.data") into a working database and adapts
// the copies per configured device: communication objects, one virtual
// device network entry per device, the transmit PDOs of every device
// instance, receive PDOs for the devices that the controller listens to,
// and the objects of the security extension.
//
// Every builder takes the working database first and the template second;
// everything lives on line 0. The builders write only to the working
// database (looking a text up in the template's string pool may add it
// there) and report nothing: a template object that is missing makes its
// copy do nothing, a value that is no number reads as 0.
//
// One builder serves one Apply run at a time. It keeps the run's state: the
// number of devices built per kind key, the position of the security
// extension in the sorted device list and the device entries by virtual
// device number. startRun() resets them.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class ObjectDataBase;

class EnergyBusBuilder
{
public:
    EnergyBusBuilder();

    // ----- state of one Apply run -----

    // Sets the count of every device kind ("bat", "ebc", "vc", "lmd",
    // "sec", "mcu", "hmi", "manup", "manua", "tool") to 0, the security
    // extension position to -1 and empties the device entries.
    void startRun();
    // Devices built so far by kind key; an absent kind counts 0.
    quint8 componentCount(const QString &kind) const { return mComponentCount.value(kind, 0); }
    const QMap<QString, quint8> &componentCounts() const { return mComponentCount; }
    void setComponentCount(const QString &kind, quint8 count) { mComponentCount[kind] = count; }
    // 1-based place in the sorted device list of the security device that
    // serves as the controller's security extension; -1 (or 0) for none.
    qint8 securityExtensionPosition() const { return mSecurityExtensionPosition; }
    void setSecurityExtensionPosition(qint8 position) { mSecurityExtensionPosition = position; }
    // The device entry ("%1 %2": number, blank, kind) of each virtual device
    // number; index 0 and numbers without a device hold an empty text.
    const QStringList &virtualDevicePositions() const { return mVirtualDevicePositions; }
    void setVirtualDevicePositions(const QStringList &entries) { mVirtualDevicePositions = entries; }

    // ----- template lookups -----

    // The template's line-0 objects of a device class, ascending.
    static QList<quint16> classList(ObjectDataBase *templateDb, const QString &deviceClass);

    // ----- builders -----

    // Copies the template's objects of the empty class up to 0x1FFF.
    void addBasicCommunicationObjects(ObjectDataBase *working, ObjectDataBase *templateDb);
    // Copies the profile objects of class "sec" (0x5FFF upward); each
    // per-device one gets sub-indices 2 ... entryCount - 1 as copies of its
    // sub-index 1.
    void addSecExtension(ObjectDataBase *working, ObjectDataBase *templateDb, quint8 entryCount);
    // Moves the transmit PDOs of kind key `kind`, copied under their
    // template numbers, to the numbers of instance `instance` and points
    // their mapping entries at virtual device `virtualDevice`.
    void handleTPDOs(ObjectDataBase *working, ObjectDataBase *templateDb, quint8 virtualDevice, quint8 instance,
                     const QString &kind);
    // One receive PDO per transmit PDO of kind key `kind`, `count` times.
    void addRpdos(ObjectDataBase *working, ObjectDataBase *templateDb, quint8 count, QString kind);
    // The receive PDO 0x1400 + rpdoOffset / 0x1600 + rpdoOffset for the
    // transmit PDO 0x1800 + tpdoOffset with `entryCount` mapping entries.
    // Offsets above 0x1FF write nothing.
    void createDynamicRPDO(ObjectDataBase *working, ObjectDataBase *templateDb, quint16 rpdoOffset,
                           quint8 entryCount, quint16 tpdoOffset);
    // Builds one configured device of kind name `kindName` ("Battery", ...)
    // as virtual device `virtualDevice` (1, 2, ...).
    void addVDNObjects(ObjectDataBase *working, ObjectDataBase *templateDb, const QString &kindName,
                       quint8 virtualDevice);
    // The controller's own objects, sized by the network's maximum device
    // count: heartbeat and emergency consumers, SDO clients, writable PDO
    // mappings; then addEBCExternalDevices. The stack settings a controller
    // needs are collected (pendingGeneralSettings, pendingDescriptionSettings)
    // from the values of the project database given with
    // setProjectDatabase, not written.
    void addNewEBCSettings(ObjectDataBase *working, ObjectDataBase *templateDb);
    // The controller's entries for the devices of the network beyond the
    // device list (sub-indices from 0x80), their kind objects, the security
    // entries and the receive PDOs of their transmit PDOs.
    void addEBCExternalDevices(ObjectDataBase *working, ObjectDataBase *templateDb);
    // An earlier one-pass builder of the controller's objects; external
    // entries follow directly after the internal ones. Nothing calls it.
    void addEBCSettings(ObjectDataBase *working, ObjectDataBase *templateDb);

    // The EnergyBus setting of working that makes the external device
    // layout leave the 8-bit sub-index range or the receive PDO range
    // 0x1400-0x15FF, or whose receive PDOs overlap another kind's; empty
    // when the controller's settings fit. Uses the counts of this run.
    QString boundsViolation(ObjectDataBase *working, ObjectDataBase *templateDb) const;

    // Project whose general settings addNewEBCSettings reads.
    void setProjectDatabase(ObjectDataBase *project) { mProject = project; }
    // Virtual device number of the charger (-1: none), for the controller.
    void setChargerPosition(int position) { mChargerPosition = position; }
    // Device entries of the list in list order (for addEBCSettings).
    void setDeviceEntries(const QStringList &entries) { mDeviceEntries = entries; }
    // The stack settings the last addNewEBCSettings asked for, in order
    // (key, value); general settings whole, description settings of line 0.
    const QList<QPair<QString, QString>> &pendingGeneralSettings() const { return mPendingGeneral; }
    const QList<QPair<QString, QString>> &pendingDescriptionSettings() const { return mPendingDescription; }

    // The maximum device count M of the network: "ebc_max_dev_number"
    // with C-style prefixes, low eight bits; 0 when it is no number.
    static quint8 maxDeviceNumber(ObjectDataBase *db);
    // The sum of all kind counts, modulo 256.
    quint8 internalDeviceCount() const;

    // ----- helpers -----

    // Turns "[1]" and "[0]" in the sub-index's variable name into
    // "[arrayIndex]"; nothing when the sub-index does not exist.
    static void setArrayIndexValue(ObjectDataBase *db, quint8 line, quint16 index, quint8 sub, quint8 arrayIndex);
    // `sub` for an object without the per-device flag; otherwise choiceA
    // for the classes empty, "act" and "sec" and choiceB for the others.
    static quint8 correctMappedTPDOSubValue(ObjectDataBase *db, quint8 line, quint16 index, quint8 sub,
                                            quint8 choiceA, quint8 choiceB);
    // The label of the external device at virtual device number
    // `virtualDevice` (128 upward, grouped by kind), "unknown - external"
    // outside every range.
    QString getExternalTypeName(ObjectDataBase *db, quint8 virtualDevice) const;
    // The first virtual device number of the external devices of a kind;
    // records it as "ext_start_pos_" + kind in db. 250 for a key that is
    // not one of the eight external kinds.
    quint8 getExternalStartPos(ObjectDataBase *db, const QString &kind) const;
    // The number of external devices of a kind: its maximum
    // ("ebc_max_<kind>_number", low eight bits) minus the devices built, or
    // 0 when the maximum is smaller.
    quint8 externalCount(ObjectDataBase *db, const QString &kind) const;

private:
    QMap<QString, quint8> mComponentCount;
    qint8 mSecurityExtensionPosition = -1;
    QStringList mVirtualDevicePositions;
    QStringList mDeviceEntries;
    ObjectDataBase *mProject = nullptr;
    int mChargerPosition = -1;
    QList<QPair<QString, QString>> mPendingGeneral;
    QList<QPair<QString, QString>> mPendingDescription;
};

#endif // ENERGYBUSBUILDER_H
