#include "basemainform.h"
#include "sharedsubindex.h"

#include "prompt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

namespace {
constexpr int RefreshDelayMs = 50;

// Ctrl+Tab and Ctrl+Shift+Tab move the focus on to the next or previous
// widget, as Qt means them for widgets that take Tab themselves: out of a
// table that moves between its cells with Tab (from its cells' editors and
// widgets too) and out of a multi-line text field that inserts a tab
// character. In the main window, whose pages are read by keyboard with
// these keys, they move on from every widget, so that from anywhere the
// focus reaches each page's buttons, the page list and the tool bar. One
// filter of the application sees the keys before the widget does.
class FocusExit : public QObject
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

        auto *widget = static_cast<QWidget *>(watched);
        QWidget *taker = tabTaker(widget);
        if (!taker && !inWindowOfPages(widget))
            return false;
        QWidget *from = taker ? taker : widget;
        QWidget *to = neighbour(from, next, taker != nullptr);
        if (!to)
            return true;
        // A cell being edited is left first, keeping what was typed.
        if (taker && QApplication::focusWidget() != taker && taker->isAncestorOf(QApplication::focusWidget()))
            taker->setFocus(Qt::OtherFocusReason);
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        for (QWidget *w = to->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w))
                area->ensureWidgetVisible(to);
        }
        return true;
    }

private:
    // The widget that takes Tab for itself and is the widget or holds it:
    // a table with Tab navigation (the widget may be its viewport, a cell
    // editor or a cell's widget), or an editable multi-line text field
    // whose Tab inserts a tab character. None for any other widget.
    static QWidget *tabTaker(QWidget *widget)
    {
        for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (auto *view = qobject_cast<QAbstractItemView *>(w))
                return view->tabKeyNavigation() ? view : nullptr;
            if (auto *text = qobject_cast<QPlainTextEdit *>(w))
                return !text->tabChangesFocus() && !text->isReadOnly() ? text : nullptr;
            if (auto *text = qobject_cast<QTextEdit *>(w))
                return !text->tabChangesFocus() && !text->isReadOnly() ? text : nullptr;
        }
        return nullptr;
    }

    static bool inWindowOfPages(const QWidget *widget)
    {
        for (const QWidget *w = widget; w; w = w->parentWidget()) {
            if (qobject_cast<const BaseMainForm *>(w))
                return true;
        }
        return widget->window()->findChild<BaseMainForm *>() != nullptr;
    }

    // Whether the widget lies in the cells of a table (an editor or a
    // cell's widget): it belongs to its table, which the focus enters and
    // leaves as a whole.
    static bool inCells(const QWidget *widget)
    {
        for (const QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            if (auto *view = qobject_cast<const QAbstractItemView *>(w->parentWidget())) {
                if (view->viewport() == w)
                    return true;
            }
        }
        return false;
    }

    // The next (or previous) widget of the window's focus chain that Tab
    // would give the focus to, leaving out those in the cells of a table
    // and, when `from` takes Tab itself, the widgets within it. None when
    // there is no other one.
    static QWidget *neighbour(QWidget *from, bool next, bool leaveFrom)
    {
        QWidget *window = from->window();
        QWidget *w = from;
        for (;;) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == from)
                return nullptr;
            if ((leaveFrom && from->isAncestorOf(w)) || w->window() != window || w->focusProxy())
                continue;
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window))
                continue;
            if (inCells(w))
                continue;
            return w;
        }
    }
};

// Installs the filter once for the application.
void installFocusExit()
{
    static QPointer<FocusExit> filter;
    QCoreApplication *application = QCoreApplication::instance();
    if (filter || !application)
        return;
    filter = new FocusExit(application);
    application->installEventFilter(filter);
}

} // namespace

BaseMainForm::BaseMainForm(QWidget *parent)
    : QWidget(parent)
{
    installFocusExit();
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
    // A pending whole-project notice waits for the notices after it: the
    // page is built again once, for all of them (an open announces the new
    // project, then writes settings and may announce it again).
    if (mPending.kind == ObjectDataBase::ChangeSet::ProjectChanged) {
        if (modification != mPending)
            mAfterProjectChange.append(modification);
        mRefreshTimer.start(RefreshDelayMs);
        return;
    }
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
    const QList<ObjectDataBase::ChangeSet> after = mAfterProjectChange;
    mAfterProjectChange.clear();
    for (const ObjectDataBase::ChangeSet &later : after)
        updateData(later);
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
