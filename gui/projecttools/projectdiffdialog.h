#ifndef PROJECTDIFFDIALOG_H
#define PROJECTDIFFDIALOG_H

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>

#include "objectdatabase.h"

class QAction;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class ProjectDiffDialog;
}
namespace ImportedObject {
struct Renamed;
}

// Compares the open project with another project, one CAN line at a time:
// CANopen objects and sub-indices, J1939 parameter groups, raw CAN
// identifiers, general and J1939 settings, each on its own page, with the
// properties of both sides next to each other. The other project is read
// into the additional database; the dialog writes to neither database
// unless the user chooses a merge action.
//
// The EnergyBus assistant uses the same dialog modally in a review mode
// (setEBWizardMode): the other side is the configuration it built, and the
// result tells whether the user accepts it.
class ProjectDiffDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectDiffDialog(QWidget *parent = nullptr);
    ~ProjectDiffDialog() override;

    // The open project; runs a comparison. False (nothing changed) for null.
    bool setProjectDatabase(ObjectDataBase *database);
    // The database the other project is read into; no comparison runs.
    // False (nothing changed) for null.
    bool setAdditionalDatabase(ObjectDataBase *database);
    // The other side of the comparison: in review mode the configuration
    // that the assistant built.
    ObjectDataBase *additionalDatabase() const { return mAdditionalDatabase; }
    // The line selector is shown and works only while the flag is set.
    void setMultiFlag(bool multiLine);
    void hideCANopen();
    void hideJ1939();
    void hideCANRAW();
    // The protocols whose pages an edition offers. The pages of another
    // protocol stay out of the dialog as long as the open project has no
    // line of that protocol and no comparison run lists a difference on
    // them: every edition edits every line a project holds, so the pages of
    // its lines come in, and whatever the difference count holds is listed
    // on a page shown. The pages removed by the hide operations or by the
    // review mode never come back.
    enum class Protocol { CANopen, J1939, RawCAN };
    void setEditionProtocols(const QList<Protocol> &offered);
    void setEBWizardMode(bool on);
    // Review mode: a passive or active manufacturer-specific device was
    // built, so the transmit PDO objects of no "tpdo" class are left out.
    void setManufacturerDevices(bool on);
    bool expertMode() const { return mExpertMode; }
    // Reads the file as the other project and compares it on every line of
    // the open project; the count is the whole project's and the dialog
    // shows the first line that differs (else the first line). False when
    // either database is missing, for a never-saved project's path, or when
    // the file cannot be read; the difference count is then 0.
    bool openSpecificProject(QString path);
    // The number of differences the last comparison listed.
    int differenceCount() const { return mDifferenceCount; }
    quint8 currentLine() const { return mCurrentLine; }
    void disableAllTableElements(QTableWidget *table);

    // The pages' comparisons, each for the current line of both projects.
    void checkForCANopenDifferences();
    void checkForJ1939Differences();
    void checkJ1939Settings();
    void checkForGeneralSettingsDifferences();
    void checkForCANIDDifferences();
    bool checkObjectsForEquality(quint16 index) const;
    void updateIndexData(quint8 line, quint16 index);
    void updateSubIndexData(quint8 line, quint16 index, quint8 subIndex);

    // Parameter groups and their suspect parameters of one direction.
    void comparePGNs(QTreeWidgetItem *parent, quint8 direction);
    bool checkPGNsForEquality(quint32 pgn, quint8 direction) const;
    void updatePGNData(quint8 line, quint32 pgn, quint8 direction);
    void updateSPNData(quint8 line, quint32 pgn, quint32 spn, quint8 direction);

    // Raw CAN identifiers and their data elements of one direction.
    void compareCANIDs(QTreeWidgetItem *parent, quint8 direction);
    bool checkCANIDsForEquality(quint32 id, quint8 direction) const;
    void updateCANIDData(quint8 line, quint32 id, quint8 direction);
    void updateDataElementData(quint8 line, quint32 id, quint32 number, quint8 direction);

private slots:
    void on_btnCompare_clicked();
    void on_btnFileSelection_clicked();
    void on_btnSettings_clicked();
    void on_btnExpert_clicked();
    void on_btnAccept_clicked();
    void on_btnReject_clicked();
    void on_pushButton_clicked();
    void on_cbInternal_clicked(bool checked);
    void on_comboBox_currentIndexChanged(int index);
    void on_comboBox_activated(int index);
    void on_treeWidget_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_treePGN_itemActivated(QTreeWidgetItem *item, int column);
    void on_treePGN_itemClicked(QTreeWidgetItem *item, int column);
    void on_treeCANID_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeCANID_itemClicked(QTreeWidgetItem *item, int column);

    // The merge actions: context menus of the CANopen tree and of the
    // general settings table, and what their entries do.
    void on_treeWidget_customContextMenuRequested(const QPoint &position);
    void on_tblGeneralSettings_customContextMenuRequested(const QPoint &position);
    void importItem();
    void importItemDefault();
    void deleteItem();
    void takeOverSetting();

private:
    bool bothDatabases() const { return mProjectDatabase && mAdditionalDatabase; }
    // Reads path into the additional database (the text form by its
    // ending in any letter case).
    bool openOtherProject(const QString &path);
    // Lists the real lines of the open project in the line selector and
    // selects the current line, without a comparison run.
    void updateLineSelector();
    void removePage(QWidget *page);
    // The pages of a protocol, in the form's order.
    QList<QWidget *> protocolPages(Protocol protocol) const;
    // Whether the open project has a line of the protocol.
    bool hasLineOf(Protocol protocol) const;
    // Puts the pages of the protocols the edition does not offer in or out,
    // as the project's lines and the last run's differences ask.
    void placeProtocolPages();
    // Adds what the comparison of one protocol listed since `before` (a
    // value of the difference counter) to that protocol's count of the run.
    void noteListed(Protocol protocol, int before);
    // Makes current the first page that lists a difference on the line
    // shown.
    void showFirstListingPage();
    // Fills a settings table with the open project's keys of one kind;
    // the number of differing keys.
    enum class SettingsKind { General, J1939 };
    int fillSettingsTable(QTableWidget *table, SettingsKind kind);
    // Both import actions; keepOpenValues keeps the open project's name,
    // default value, description and changed-by-user mark of a replaced
    // sub-index in review mode.
    void importCurrentItem(bool keepOpenValues);
    // Tells the user, in one box, the variables of a take-over that were
    // renamed, each with its old and new name.
    void reportRenamed(const QList<ImportedObject::Renamed> &renamed);
    void showMessage(const QString &text);
    void beginRun();
    void endRun();
    // The differences of the line compared (mCurrentLine): objects,
    // parameter groups with the J1939 settings, CAN identifiers.
    int lineDifferences();

    Ui::ProjectDiffDialog *ui;
    QPointer<ObjectDataBase> mProjectDatabase;
    QPointer<ObjectDataBase> mAdditionalDatabase;
    quint8 mCurrentLine = 0;
    bool mInternalProperties = false;
    // The merge actions of the context menus.
    QAction *mImportAction = nullptr;
    QAction *mImportCompleteAction = nullptr;
    QAction *mDeleteAction = nullptr;
    QAction *mTakeOverSettingAction = nullptr;
    bool mEBWizardMode = false;
    bool mExpertMode = false;
    bool mMultiFlag = false;
    bool mManufacturerDevices = false;
    int mDifferenceCount = 0;
    // The form's pages in their order with their titles, the pages removed
    // for good, the protocols the edition offers and what the last run
    // listed for each protocol (on any line).
    QList<QPair<QWidget *, QString>> mFormPages;
    QList<QWidget *> mRemovedPages;
    QList<Protocol> mOfferedProtocols{Protocol::CANopen, Protocol::J1939, Protocol::RawCAN};
    int mListed[3] = {0, 0, 0};
};

#endif // PROJECTDIFFDIALOG_H
