#ifndef SETTINGSPAGECYCLE_H
#define SETTINGSPAGECYCLE_H

// The cycle that the settings pages share. A page keeps the line it shows
// and a saving flag as its own fields and uses these pieces for them:
//
//   void Page::lineHandle(quint8 line)
//   {
//       SettingsPage::changeLine(this, mCurrentLine, line, <kind>);
//   }
//   void Page::updateData(ObjectDataBase::ChangeSet change)
//   {
//       if (!SettingsPage::followNotice(change, mCurrentLine)) return;
//       if (!mProjectDatabase || mSaving) return;
//       ... the kinds the page reloads for, then the reload:
//       mShown.beforeFill(this, mCurrentLine, <not a whole-project notice>);
//       ... widgets from the project ...
//       mShown.take([this] { <the save's texts> });
//       mShown.afterFill(this);
//   }
//   void Page::saveData()
//   {
//       SettingsPage::takeQueuedNotices(this);
//       if (!SettingsPage::lineExists(mProjectDatabase, mCurrentLine)) return;
//       SettingsPage::SavingScope saving(mSaving, this, &mShown);
//       ... every value shown, through the page's ShownTexts ...
//   }
//   void Page::on_btnResetChanges_clicked()
//   {
//       updateData(SettingsPage::notice(<kind>, mCurrentLine));
//   }

#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class BaseMainForm;
class QWidget;

namespace SettingsPage {

// A notice that a page builds for itself: a kind and a line, 0 elsewhere.
inline ObjectDataBase::ChangeSet notice(qint32 kind, quint8 line)
{
    return ObjectDataBase::ChangeSet(kind, line);
}

// The notice filter. A deleted line (kind 7) sends the page back to line 0
// when it is the line shown. Every notice is acted on, whatever line it
// names: a write of a project-wide item names line 0 (a settings import, a
// take-over from another project, a modifier file), and a page on another
// line that let it pass would keep showing the old value and its next save
// would measure the user's text against that stale picture. The refresh
// for a notice of another line is the one for the line shown: the page
// shows the project's values again.
inline bool followNotice(const ObjectDataBase::ChangeSet &change, quint8 &currentLine)
{
    if (change.kind == ObjectDataBase::ChangeSet::NodeDeleted && change.line == currentLine)
        currentLine = 0;
    return true;
}

// Takes in the change notices still queued for the page and refreshes for
// them, before the page saves: a write elsewhere in this turn of the event
// loop (a modifier file applied just before a save, a value set just before
// a line change) then is in the picture the save compares with, and the
// save does not write the old content over it.
void takeQueuedNotices(BaseMainForm *page);

// Whether there is a database and the line still exists in it. A page
// saves its values only for a line that exists: after the last line was
// deleted, the page still shows it until the line change reaches it, and a
// save in between (the line change itself, or the window flushing the page
// while it rebuilds the tool box) would bring back the line's items and
// per-line elements for a later line of that number to inherit.
inline bool lineExists(const ObjectDataBase *database, quint8 line)
{
    return database && database->existNode(line);
}

// Writes one line's element of a per-line general setting, unless the
// item exists and the line already reads the text: writing an unchanged
// element of a shorter list would pad the lines in between with blanks,
// and so change the project though every line reads as before.
inline bool storeLineElement(ObjectDataBase *database, const QString &item, const QString &text, quint8 line)
{
    if (database->existGeneralSettingsValue(item) && database->getGeneralSettingsValueLine(item, line) == text)
        return true;
    return database->setGeneralSettingsValueLine(item, text, line);
}

// The line change: the values shown are saved for the line they belong to
// (saveData itself skips a line that no longer exists), then the page
// takes the new line and refreshes at once, not through the debounce, with
// a notice of refreshKind for it.
void changeLine(BaseMainForm *page, quint8 &currentLine, quint8 newLine, qint32 refreshKind);

// What a page shows, as its last refresh and its saves since left it.
//
// The texts its save would write, by item (an element of a per-line list by
// item and line: lineKey). The refresh takes them from the project's
// values, so they are what the project holds now: a save writes a text only
// where it differs from them. Looking at a page writes nothing, not even a
// default it shows for an item the project lacks, while an edit is written,
// and so is a value set back after a save or typed over a value another
// window wrote.
//
// The values of the page's widgets (table cells, check boxes, choices,
// numbers, text fields), as the last refresh filled them or the last save
// wrote them. A widget whose value differs is one the user changed and has
// not saved: a refresh for a notice keeps it as the user left it, and only
// the untouched widgets take the project's new values. A refresh for
// another line or another project, and a reset, replace every value.
//
//   refresh:  mShown.beforeFill(this, line, keepTyped);
//             ... widgets from the project ...;
//             mShown.take([this] { storeValues(); });
//             mShown.afterFill(this);
//   save:     every value goes through mShown.put(key, text, <write>),
//             inside a SavingScope given mShown
class ShownTexts
{
public:
    // Runs the page's save to take the texts it would write; nothing is
    // written meanwhile.
    template<class Save>
    void take(Save &&save)
    {
        mTexts.clear();
        mTaking = true;
        save();
        mTaking = false;
    }

    // One text of a save: write() runs when the text differs from the one
    // shown or last written (or there is none); the text is kept once
    // write() reports success, so a refused write is tried again next time.
    template<class Write>
    void put(const QString &key, const QString &text, Write &&write)
    {
        if (mTaking) {
            mTexts.insert(key, text);
            return;
        }
        const auto shown = mTexts.constFind(key);
        if (shown != mTexts.constEnd() && *shown == text)
            return;
        if (write())
            mTexts.insert(key, text);
    }

    // Whether the save runs to take the texts (and so writes nothing).
    bool taking() const { return mTaking; }

    static QString lineKey(const QString &key, quint8 line)
    {
        return key + QLatin1Char('#') + QString::number(line);
    }

    // Before a refresh fills the page's widgets: notes the values the user
    // changed since the last fill or save, when keepTyped is set and the
    // refresh is for the line of that fill.
    void beforeFill(const QWidget *page, quint8 line, bool keepTyped);
    // After the fill (and the take of the texts, which so describe the
    // project's values): the filled values are recorded, and the noted
    // values the user typed are put back into their widgets.
    void afterFill(const QWidget *page);
    // After a save: every value shown is what the project holds.
    void saved(const QWidget *page);
    // A value the page itself set, not the user: the next refresh replaces
    // it like an untouched one.
    void takeAsFilled(QWidget *widget);
    // The next refresh replaces every value, typed or not.
    void dropTyped()
    {
        mFilled.clear();
        mFilledNamed.clear();
        mNamedFilled = false;
    }

    // Values the page names itself, by a key that outlives their widgets:
    // the pages of widgets that every refresh builds anew (the tabs of the
    // further hardware targets) are remembered by target and item, since
    // the pointer of such a widget does not outlive the refresh. read gives
    // what the widgets show now; putBack gets, after the fill, the values
    // the user changed since the last fill or save (or that a page the user
    // added holds) and puts them into the widgets the refresh built.
    using NamedValues = QMap<QString, QString>;
    void keepByName(std::function<NamedValues()> read, std::function<void(const NamedValues &)> putBack)
    {
        mReadNamed = std::move(read);
        mPutBackNamed = std::move(putBack);
    }

    // One widget value: the widget, the cell of a table (row and column,
    // -1 for a widget of its own) and the value it shows.
    struct WidgetValue
    {
        QPointer<QObject> widget;
        int row = -1;
        int column = -1;
        QVariant value;
    };

private:
    QHash<QString, QString> mTexts;
    bool mTaking = false;
    QList<WidgetValue> mFilled;
    QList<WidgetValue> mTyped;
    std::function<NamedValues()> mReadNamed;
    std::function<void(const NamedValues &)> mPutBackNamed;
    NamedValues mFilledNamed;
    NamedValues mTypedNamed;
    bool mNamedFilled = false;
    int mFilledLine = -1;
    int mFillLine = -1;
};

// Sets the page's saving flag for the length of a save; while it is set the
// page's updateData returns at once, so that a notice processed inside a
// database call of the save cannot reload the widgets half-way. Given the
// page, the scope ends by taking in the notices of the save's own writes
// while the flag is still set: they describe what the page shows already,
// and a refresh for them later would replace an edit made after the save.
// Given the page's ShownTexts too, the values the save leaves shown count as
// the project's from then on (not while the save runs to take the texts).
class SavingScope
{
public:
    explicit SavingScope(bool &flag, BaseMainForm *page = nullptr, ShownTexts *shown = nullptr)
        : mFlag(flag)
        , mPage(page)
        , mShown(shown)
    {
        mFlag = true;
    }
    ~SavingScope();
    SavingScope(const SavingScope &) = delete;
    SavingScope &operator=(const SavingScope &) = delete;

private:
    bool &mFlag;
    BaseMainForm *mPage;
    ShownTexts *mShown;
};

} // namespace SettingsPage

#endif // SETTINGSPAGECYCLE_H
