#ifndef SETTINGSFIXTURE_H
#define SETTINGSFIXTURE_H

// The main-window harness of the settings pages: a desktop session of an
// edition (default "CAN Corvane", which hands every settings page its
// data), a project of several lines built through ObjectDataBase and saved
// as a file, so that it starts unmodified, the lines box and the tool-box
// pages by title, and a counter of the project's change notices.
//
//   SettingsDesktop d;            // CAN Corvane, lines 0 to 2 CANopen
//   d.start({5, 2, 1});           // or line types of one's own
//   d.showLine(2);
//   auto *page = d.showPage<DeviceDescriptionForm>("CANopen Device Description");
//   ... edit the page's widgets ...
//   d.showLine(0);                // the line change saves the page
//   d.notices.count(ObjectDataBase::ChangeSet::GeneralSettingsChanged);

#include "appfixture.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

// Counts the notices of a project database as they are sent.
class NoticeCounter
{
public:
    static constexpr int AnyLine = -1;

    void watch(ObjectDataBase *database)
    {
        QObject::connect(database, &ObjectDataBase::updateNotify, database,
                         [this](ObjectDataBase::ChangeSet change) { mSeen.append(change); });
    }
    // The notices of that kind (0: of any kind) and line since the last
    // clear.
    int count(qint32 kind = 0, int line = AnyLine) const
    {
        int n = 0;
        for (const ObjectDataBase::ChangeSet &change : mSeen) {
            if ((kind == 0 || change.kind == kind) && (line == AnyLine || change.line == line))
                ++n;
        }
        return n;
    }
    void clear() { mSeen.clear(); }

private:
    QList<ObjectDataBase::ChangeSet> mSeen;
};

class SettingsDesktop
{
public:
    explicit SettingsDesktop(const QString &edition = QStringLiteral("CAN Corvane"))
    {
        useEdition(edition);
        clearUserSettings();
    }

    ScriptedPrompt prompt;
    std::unique_ptr<Desktop> desktop;
    NoticeCounter notices;
    QTemporaryDir folder;

    // Starts the session (answering the protocol question of a new project
    // with CANopen), makes the lines of the given types and saves the
    // project as settings.qvxp.
    void start(const QList<quint8> &lineTypes = {1, 1, 1})
    {
        if (QCoreApplication::applicationName() == QLatin1String("CAN Corvane"))
            prompt.dialog(QStringLiteral("SelectProtocolDialog"),
                          QStringLiteral("Select CAN protocol for line 0:"), protocol("btnCANopen"));
        desktop = std::make_unique<Desktop>();
        desktop->session.start();
        Desktop::settle();
        ObjectDataBase *database = db();
        for (int line = 0; line < lineTypes.size(); ++line) {
            if (line > 0)
                database->addNode(quint8(line), ObjectDataBase::NODE_DATA_T());
            database->setGeneralSettingsValue(QStringLiteral("line%1type").arg(line),
                                              QString::number(lineTypes.at(line)));
        }
        window()->updateLinesComboBox();
        Desktop::settle();
        showLine(0);
        saveAs();
        notices.watch(database);
    }
    // Saves the project under the fixture's folder; afterwards it counts as
    // unmodified.
    void saveAs(const QString &name = QStringLiteral("settings.qvxp"))
    {
        prompt.file(QStringLiteral("Save Project"), path(name));
        desktop->action("actionSave_Project_as")->trigger();
        Desktop::settle();
    }
    QString path(const QString &name = QStringLiteral("settings.qvxp")) const
    {
        return folder.filePath(name);
    }
    // Opens a project file through File > Open.
    void open(const QString &file)
    {
        prompt.file(QStringLiteral("Open Project"), file);
        desktop->action("actionOpen_Project")->trigger();
        Desktop::settle();
    }

    ObjectDataBase *db() const { return desktop->db(); }
    QvxMainWindow *window() const { return desktop->window(); }

    void showLine(quint8 line)
    {
        desktop->choose(line);
        Desktop::settle();
    }
    // The tool-box item whose title begins with the text (titles of line
    // pages end with " - line N"); -1 when the line's page set lacks it.
    int pageIndex(const QString &title) const
    {
        const QStringList titles = desktop->pages();
        for (int i = 0; i < titles.size(); ++i) {
            if (titles.at(i).startsWith(title))
                return i;
        }
        return -1;
    }
    // Opens the page as the user does (its tool-box item) and returns it.
    template <class Page> Page *showPage(const QString &title)
    {
        const int index = pageIndex(title);
        if (index < 0)
            return nullptr;
        desktop->toolBox()->setCurrentIndex(index);
        Desktop::settle();
        return window()->findChild<Page *>();
    }
    // Leaves the page shown for another one, which saves it.
    void leavePage(const QString &other = QStringLiteral("Generator Output"))
    {
        desktop->toolBox()->setCurrentIndex(pageIndex(other));
        Desktop::settle();
    }

    // The description item of a line, read as the pages address it.
    QString description(quint8 line, const QString &key) const
    {
        db()->setDescriptionSettingsLine(line);
        return db()->getDescriptionSettingsValue(key);
    }
    bool hasDescription(quint8 line, const QString &key) const
    {
        db()->setDescriptionSettingsLine(line);
        return db()->existDescriptionSettingsValue(key);
    }

    // A choice in the protocol dialog of a new line or project.
    static std::function<int(QDialog *)> protocol(const char *button)
    {
        return [button](QDialog *dialog) {
            dialog->findChild<QPushButton *>(button)->click();
            return dialog->result();
        };
    }
    static Prompt::Message question(const QString &text)
    {
        return ScriptedPrompt::box(QMessageBox::Question, text, QString(),
                                   QMessageBox::Yes | QMessageBox::No);
    }
    // The question names the differences the comparison lists and then
    // offers "Show Details"; a change it does not list counts as one.
    static Prompt::Message unsavedQuestion(int listed = 0)
    {
        return ScriptedPrompt::box(QMessageBox::Question,
                                   QStringLiteral("The current project contains %1 unsaved modifications.")
                                       .arg(listed ? listed : 1),
                                   QStringLiteral("Do you want to save your changes?"),
                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                   QMessageBox::Save,
                                   listed ? QStringList{QStringLiteral("Show Details")} : QStringList());
    }
    // File > New, expecting the unsaved-changes question (answered Cancel)
    // or none; true when what was expected happened.
    bool newAsks(bool expected, int listed = 0)
    {
        if (expected)
            prompt.message(unsavedQuestion(listed), QMessageBox::Cancel);
        else if (QCoreApplication::applicationName() == QLatin1String("CAN Corvane"))
            prompt.dialog(QStringLiteral("SelectProtocolDialog"),
                          QStringLiteral("Select CAN protocol for line 0:"), protocol("btnCANopen"));
        desktop->action("actionNew_Project")->trigger();
        Desktop::settle();
        return prompt.pending() == 0;
    }
};

#endif // SETTINGSFIXTURE_H
