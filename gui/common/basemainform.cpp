#include "basemainform.h"
#include "sharedsubindex.h"

#include "prompt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace {
constexpr int RefreshDelayMs = 50;

// Ctrl+Tab and Ctrl+Shift+Tab move the focus out of a table of a page that
// takes Tab and Shift+Tab for its cells, as Qt does for widgets that take
// Tab themselves. One filter of the application sees the keys before the
// table, its viewport or a cell editor (whose delegate would take them as
// Tab) does.
class TableFocusExit : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!(modifiers & Qt::ControlModifier) || (modifiers & (Qt::AltModifier | Qt::MetaModifier)))
            return false;
        bool next = false;
        if (key->key() == Qt::Key_Tab)
            next = !(modifiers & Qt::ShiftModifier);
        else if (key->key() != Qt::Key_Backtab)
            return false;

        QAbstractItemView *table = tableOf(static_cast<QWidget *>(watched));
        if (!table || !table->tabKeyNavigation() || !onPage(table))
            return false;
        // A cell being edited is left first, keeping what was typed, so
        // that the focus moves on from the table itself.
        if (QApplication::focusWidget() != table)
            table->setFocus(Qt::OtherFocusReason);
        // Without its Tab navigation the table hands Tab to the window's
        // focus chain, as every other widget does.
        table->setTabKeyNavigation(false);
        QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                      next ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(table, &tab);
        table->setTabKeyNavigation(true);
        return true;
    }

private:
    // The item view that is the widget or holds it (its viewport, a cell
    // editor) within the widget's window.
    static QAbstractItemView *tableOf(QWidget *widget)
    {
        for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (auto *view = qobject_cast<QAbstractItemView *>(w))
                return view;
        }
        return nullptr;
    }

    static bool onPage(QWidget *widget)
    {
        for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
            if (qobject_cast<BaseMainForm *>(w))
                return true;
        }
        return false;
    }
};

// Installs the filter once for the application.
void installTableFocusExit()
{
    static QPointer<TableFocusExit> filter;
    QCoreApplication *application = QCoreApplication::instance();
    if (filter || !application)
        return;
    filter = new TableFocusExit(application);
    application->installEventFilter(filter);
}

} // namespace

BaseMainForm::BaseMainForm(QWidget *parent)
    : QWidget(parent)
{
    installTableFocusExit();
    mRefreshTimer.setSingleShot(true);
    connect(&mRefreshTimer, &QTimer::timeout, this, &BaseMainForm::updateTimerSlot,
            Qt::UniqueConnection);
}

bool BaseMainForm::setProjectDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    connect(database, &ObjectDataBase::updateNotify, this, &BaseMainForm::updateDataSlot,
            Qt::QueuedConnection);
    emit newDatabase();
    return true;
}

void BaseMainForm::menuActionRequest(BaseMainForm::MenuActionType)
{
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Warning;
    box.title = tr("Not supported.");
    box.text = tr("This action is not supported in this form.");
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}

void BaseMainForm::updateDataSlot(ObjectDataBase::ChangeSet modification)
{
    if (mPending.kind != 0 && modification == mPending) {
        mRefreshTimer.start(RefreshDelayMs);
        return;
    }
    if (mPending.kind != 0)
        updateData(mPending);
    mPending = modification;
    mRefreshTimer.start(RefreshDelayMs);
}

void BaseMainForm::updateTimerSlot()
{
    if (mPending.kind == 0)
        return;
    const ObjectDataBase::ChangeSet change = mPending;
    mPending.kind = 0;
    updateData(change);
}

void BaseMainForm::runLater(int milliseconds, std::function<void()> call)
{
    ++mLaterCalls;
    QTimer::singleShot(milliseconds, this, [this, call] {
        --mLaterCalls;
        call();
    });
}

void BaseMainForm::updateSharedSub(quint8 line, quint16 index, quint8 subIndex)
{
    if (!mProjectDatabase)
        return;
    SharedSubIndex::Options options;
    options.createMissingObject = true;
    SharedSubIndex::propagate(*mProjectDatabase, line, index, subIndex, options);
}
