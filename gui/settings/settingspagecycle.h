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
//       ... the kinds the page reloads for, then the reload ...
//   }
//   void Page::saveData()
//   {
//       SettingsPage::takeQueuedNotices(this);
//       if (!SettingsPage::lineExists(mProjectDatabase, mCurrentLine)) return;
//       SettingsPage::SavingScope saving(mSaving, this);
//       ... every value shown, through the page's ShownTexts ...
//   }
//   void Page::on_btnResetChanges_clicked()
//   {
//       updateData(SettingsPage::notice(<kind>, mCurrentLine));
//   }

#include "objectdatabase.h"

#include <QHash>
#include <QString>

class BaseMainForm;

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

// Sets the page's saving flag for the length of a save; while it is set the
// page's updateData returns at once, so that a notice processed inside a
// database call of the save cannot reload the widgets half-way. Given the
// page, the scope ends by taking in the notices of the save's own writes
// while the flag is still set: they describe what the page shows already,
// and a refresh for them later would replace an edit made after the save.
class SavingScope
{
public:
    explicit SavingScope(bool &flag, BaseMainForm *page = nullptr)
        : mFlag(flag)
        , mPage(page)
    {
        mFlag = true;
    }
    ~SavingScope()
    {
        if (mPage)
            takeQueuedNotices(mPage);
        mFlag = false;
    }
    SavingScope(const SavingScope &) = delete;
    SavingScope &operator=(const SavingScope &) = delete;

private:
    bool &mFlag;
    BaseMainForm *mPage;
};

// The texts a page's save would write, as the page showed them after its
// last refresh, and as its saves have written them since, by item (an
// element of a per-line list by item and line: lineKey). A save writes a
// text only where it differs from them: looking at a page writes nothing,
// not even a default it shows for an item the project lacks, while an edit
// is written, and so is a value set back after a save.
//
//   refresh:  ... widgets from the project ...; mShown.take([this] { storeValues(); });
//   save:     every value goes through mShown.put(key, text, <write>)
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

private:
    QHash<QString, QString> mTexts;
    bool mTaking = false;
};

} // namespace SettingsPage

#endif // SETTINGSPAGECYCLE_H
