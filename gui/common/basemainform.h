#ifndef BASEMAINFORM_H
#define BASEMAINFORM_H

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "objectdatabase.h"

// Base of every page of the main window's tool box. It receives every
// change notification of the project database, folds bursts of equal ones
// into one, and hands each resulting change to the page's updateData.
class BaseMainForm : public QWidget
{
    Q_OBJECT

public:
    enum MenuActionType { Copy = 0, Cut = 1, Paste = 2, Delete = 3, Duplicate = 4 };
    Q_ENUM(MenuActionType)

    explicit BaseMainForm(QWidget *parent = nullptr);

    // Keeps the database and listens to its changes (queued); false and
    // nothing done for null.
    virtual bool setProjectDatabase(ObjectDataBase *database);
    // The database the page reads and writes; null before it has one.
    ObjectDataBase *projectDatabase() const { return mProjectDatabase.data(); }
    // The Edit menu's commands; pages that support them override this.
    virtual void menuActionRequest(BaseMainForm::MenuActionType action);
    // Copies the shared sub-index (line, index, subIndex) into every other
    // project line, creating the object there from line 0's record first
    // where it is missing.
    void updateSharedSub(quint8 line, quint16 index, quint8 subIndex);
    // Whether the page has put off work that has not run yet: a change
    // waiting for its refresh, or a call made with runLater.
    bool hasPendingWork() const { return mRefreshTimer.isActive() || mLaterCalls > 0; }

signals:
    void newDatabase();

public slots:
    virtual void updateData(ObjectDataBase::ChangeSet modification) = 0;
    virtual void saveData() = 0;
    virtual void handleExpertMode(bool exportModeActive) = 0;
    // Every notification of the project database arrives here.
    void updateDataSlot(ObjectDataBase::ChangeSet modification);
    // Delivers the pending change at once (timer expiry or a flush).
    void updateTimerSlot();

protected:
    // Runs the call on the page after the delay; until then it counts as
    // the page's put-off work.
    void runLater(int milliseconds, std::function<void()> call);

    QPointer<ObjectDataBase> mProjectDatabase;
    // Set at construction; pages may clear it after their first refresh.
    bool mFirstRefresh = true;

private:
    ObjectDataBase::ChangeSet mPending; // kind 0: nothing pending
    // The notices that came while a whole-project notice was pending, in
    // their order: taken in after the page was built again for it.
    QList<ObjectDataBase::ChangeSet> mAfterProjectChange;
    QTimer mRefreshTimer;
    int mLaterCalls = 0;
};

#endif // BASEMAINFORM_H
