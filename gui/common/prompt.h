#ifndef PROMPT_H
#define PROMPT_H

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QPushButton;
class QWidget;

// Every question the desktop program puts to the user passes through the
// current Prompt: message boxes, file and folder choices, context menus and
// modal dialogs. The default one shows the real widgets; a program started
// hidden gets their default answers without showing anything, and tests
// install a prompt of their own that answers from a script.
class Prompt
{
public:
    // One message box. Buttons with the action role (such as "Show
    // Details") come after the standard buttons; choosing the i-th of them
    // answers ActionButton + i.
    struct Message
    {
        QWidget *parent = nullptr;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QStringList actionButtons;
    };
    static constexpr int ActionButton = 0x40000000;

    virtual ~Prompt();

    // The answer: the chosen standard button or ActionButton + i.
    virtual int message(const Message &box);
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &proposed,
                                 const QString &filter);
    virtual QString existingFolder(QWidget *parent, const QString &caption, const QString &folder);
    // Runs the dialog modally; its result code.
    virtual int exec(QDialog *dialog);
    // Runs the menu at a global position; the chosen action or null.
    virtual QAction *exec(QMenu *menu, const QPoint &position);

    static Prompt &current();
    // Makes prompt the current one (not owned); null restores the default.
    static void install(Prompt *prompt);
    // Hidden: messages go to standard error and take their default answer;
    // file choices, dialogs and menus answer "nothing chosen".
    static void setHidden(bool hidden);
    static bool hidden();

    // The title of the program's message boxes: application name, two
    // blanks, application version.
    static QString applicationTitle();
    // The message box widget for box (owned by the caller); its action
    // buttons in order go to actionButtons when given.
    static QMessageBox *createBox(const Message &box, QList<QPushButton *> *actionButtons = nullptr);
    // The answer a box takes without the user: its default button, else its
    // first standard button.
    static int defaultAnswer(const Message &box);
};

#endif // PROMPT_H
