#ifndef PAVROST_H
#define PAVROST_H

// The page "EnergyBus Device Settings" of the EnergyBus edition. The user
// lists the CiA 454 virtual devices of the node in the tree, edits the
// options of the selected device in the virtual configuration table and the
// three device attributes in the physical configuration table.
//
// The page keeps no copy of the device list: it lives in the project's
// EnergyBus settings ("device_cnt", "device_%1" = "%1 %2", the entry's
// number, one blank and the kind name) and the tree mirrors it. Add and
// Delete rewrite the list at once, in the order of sortByEBFWRules and
// renumbered from 1; the per-device options go with their entry to its new
// number. The options of the shown device are stored when another device is
// clicked and before Add and Delete change the list; the three attributes
// reach the project only through Apply.

#include "basemainform.h"
#include "energybusbuilder.h"

#include <QIcon>
#include <QString>

class QTableWidget;

class QTimer;
class QTreeWidgetItem;
class Ui_Pavrost;

// True when device entry a goes before b: the second blank-separated words
// in lower case, "energybus" (the controller) before every other word, the
// others in plain string order. Entries of equal words compare equal, so
// the list is sorted with a stable sort.
bool sortByEBFWRules(const QString &a, const QString &b);

class Pavrost : public BaseMainForm
{
    Q_OBJECT

public:
    explicit Pavrost(QWidget *parent = nullptr);
    ~Pavrost() override;

    // The icon of a kind name ("Battery", ..., also "Charger"); an empty
    // icon for the manufacturer-specific kinds and any other text.
    static QIcon findIcon(const QString &kindName);

    // Empties the virtual configuration table and lays out the rows of the
    // kind, filled from the settings of device number deviceNumber; an
    // empty or unknown kind leaves the table empty.
    void updateVirtualConf(quint8 deviceNumber, const QString &kindName);
    // Stores the table as laid out for that kind under device number
    // deviceNumber; every value that differs from the stored one also sets
    // "modificationWithoutApply" to "1". A table of another layout stores
    // nothing, nor does a combo box that shows no entry.
    void saveVirtualConf(quint8 deviceNumber, const QString &kindName);

    // The number of entries of the list of that kind name.
    quint8 componentAlreadyPresent(const QString &kindName) const;
    // The virtual device number of the voltage converter: its entry number,
    // one less when the security extension stands before it; -1 without a
    // voltage converter.
    int findChargerPosition() const;

    // The blinking of the Apply button around the main window's notice that
    // a project of an older version must be applied again.
    void startBlink();
    void stopBlink();

    // The object builders and the state of the last Apply run (counts per
    // kind, position of the security extension, entries by virtual number).
    EnergyBusBuilder &builder() { return mBuilder; }

    // The number and kind name of a device entry "%1 %2"; a text without
    // a number gives 0.
    static quint8 entryNumber(const QString &entry);
    static QString entryKind(const QString &entry);

    // The device type (object 0x1000) of a build: profile 454, bit 16 for a
    // controller, bit 24 for a battery, motor controller, controller or
    // active manufacturer-specific device, bits 25 and 26 for the
    // attributes "Device changeable by end-user" and
    // "Manufacturer-specific functionality".
    static quint32 deviceTypeValue(const QMap<QString, quint8> &built, bool changeable,
                                   bool manufacturerFunctionality);

public slots:
    // Reads the device tree and the attributes again (a change of kind 11).
    void saveData() override;
    // Changes of kind 11 (EnergyBus settings) and 14 (project replaced)
    // rebuild the tree and the attribute table; 14 also empties the virtual
    // configuration table.
    void updateData(ObjectDataBase::ChangeSet modification) override;
    // The page looks the same in expert and normal mode.
    void handleExpertMode(bool exportModeActive) override;
    // Builds the node's objects in a working database from the EnergyBus
    // template, lets the user review them against the project and merges
    // them when the user accepts.
    void on_btnApply_clicked();
    void on_btnAdd_clicked();
    void on_btnDelete_clicked();
    void on_trDevices_itemClicked(QTreeWidgetItem *item, int column);
    void timerBlinkTimeout();

private:
    // A modal warning titled with the application name.
    void warn(const QString &text);
    // Stores the shown device's table when the list still holds an entry of
    // that number and kind.
    void storeShownDevice();
    // Shows no device: the table is emptied.
    void showNoDevice();
    // Sorts and renumbers the tree and writes the list into the project;
    // the per-device options move with their entries. added: the last
    // entry of the tree is the one Add has just appended; removedCount: the
    // number of entries Delete took away.
    void renumber(bool added, int removedCount);

    // The steps of Apply's build, in their order:
    // copies the project's EnergyBus settings into the working database and
    // writes the device list and the three attributes there; returns the
    // device entries in tree order.
    QStringList copySettingsToWorking(ObjectDataBase *working);
    // Sorts the entries, finds the security extension and builds every
    // other device at consecutive virtual positions, then the security
    // extension's objects.
    void buildVirtualDevices(ObjectDataBase *w, ObjectDataBase *t, const QStringList &list);
    // The controller's objects and stack settings; false (with the
    // warning) when a controller setting does not fit the network.
    bool addControllerObjects(ObjectDataBase *w, ObjectDataBase *t);
    // False (with the warning) when the controller allows security devices
    // but the network has no security extension.
    bool securityCheckPasses(ObjectDataBase *w, bool controller);
    // The device type of the build and object 0x1F51 by the firmware
    // update attribute.
    // Widens the attribute column of the table to its texts.
    void fitAttributeColumn(QTableWidget *table);
    void writeDeviceTypeAndFirmware(ObjectDataBase *w, ObjectDataBase *t);

    Ui_Pavrost *ui;
    // False while Add or Delete rewrite the list: refreshes leave the tree
    // and the attribute table alone.
    bool mRefreshDeviceTree = true;
    // Number and kind name of the device whose options the table shows;
    // 255 = none.
    quint8 mShownDevice = 255;
    QString mShownKind;
    EnergyBusBuilder mBuilder;
    QTimer *mBlinkTimer = nullptr;
};

#endif // PAVROST_H
