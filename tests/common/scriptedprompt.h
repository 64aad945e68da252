#ifndef SCRIPTEDPROMPT_H
#define SCRIPTEDPROMPT_H

// A prompt for GUI tests: every question the program asks must have been
// scripted, in order. A message box is checked (icon, title, texts,
// buttons) and answered; a file choice answers a path; a dialog is filled
// and closed by the script without a modal loop; a menu answers an action.
// An unscripted or unexpected question fails the running test.

#include "prompt.h"
#include "screenshot.h"

#include <QDialog>
#include <QMenu>
#include <QQueue>
#include <QtTest>

#include <functional>

class ScriptedPrompt : public Prompt
{
public:
    // An expected informative text that matches any.
    static inline const QString AnyText = QStringLiteral("\x01any");

    ScriptedPrompt() { Prompt::install(this); }
    ~ScriptedPrompt() override { Prompt::install(nullptr); }

    // A box of the program's usual form: no parent check, the application
    // title unless another is given.
    static Message box(QMessageBox::Icon icon, const QString &text, const QString &informative,
                       QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                       const QStringList &actionButtons = {})
    {
        Message m;
        m.icon = icon;
        m.title = Prompt::applicationTitle();
        m.text = text;
        m.informativeText = informative;
        m.buttons = buttons;
        m.defaultButton = defaultButton;
        m.actionButtons = actionButtons;
        return m;
    }

    // With a screenshot name the box is also drawn and saved as a picture.
    ScriptedPrompt &message(const Message &expected, int answer, const QString &screenshot = QString())
    {
        Step step;
        step.screenshot = screenshot;
        step.kind = Step::Box;
        step.box = expected;
        step.answer = answer;
        mSteps.enqueue(step);
        return *this;
    }
    // A file choice (open, save or folder): the caption is checked.
    ScriptedPrompt &file(const QString &caption, const QString &answer)
    {
        Step step;
        step.kind = Step::File;
        step.caption = caption;
        step.path = answer;
        mSteps.enqueue(step);
        return *this;
    }
    // A dialog of the given object name and title; run fills it and returns
    // the result code (and may click its buttons).
    ScriptedPrompt &dialog(const QString &objectName, const QString &title,
                           std::function<int(QDialog *)> run)
    {
        Step step;
        step.kind = Step::Dialog;
        step.caption = objectName;
        step.box.title = title;
        step.run = run;
        mSteps.enqueue(step);
        return *this;
    }
    ScriptedPrompt &menu(std::function<QAction *(QMenu *)> choose)
    {
        Step step;
        step.kind = Step::Menu;
        step.choose = choose;
        mSteps.enqueue(step);
        return *this;
    }

    int pending() const { return mSteps.size(); }
    // The start folder or proposed file of the last file choice, and its
    // filter.
    QString lastFolder;
    QString lastFilter;

    int message(const Message &shown) override
    {
        if (!next(Step::Box, QStringLiteral("message box \"%1\"").arg(shown.text)))
            return QMessageBox::Cancel;
        const Step step = mSteps.dequeue();
        if (!step.screenshot.isEmpty()) {
            QScopedPointer<QMessageBox> drawn(Prompt::createBox(shown));
            drawn->show();
            saveScreenshot(drawn.data(), step.screenshot);
        }
        const Message &e = step.box;
        check(shown.icon == e.icon, shown.text, QStringLiteral("icon %1, expected %2").arg(shown.icon).arg(e.icon));
        check(shown.title == e.title, shown.text, QStringLiteral("title \"%1\", expected \"%2\"").arg(shown.title, e.title));
        check(shown.text == e.text, shown.text, QStringLiteral("expected text \"%1\"").arg(e.text));
        check(e.informativeText == AnyText || shown.informativeText == e.informativeText, shown.text,
              QStringLiteral("informative text \"%1\", expected \"%2\"").arg(shown.informativeText, e.informativeText));
        check(shown.buttons == e.buttons, shown.text,
              QStringLiteral("buttons 0x%1, expected 0x%2").arg(int(shown.buttons), 0, 16).arg(int(e.buttons), 0, 16));
        check(shown.defaultButton == e.defaultButton, shown.text, QStringLiteral("default button differs"));
        check(shown.actionButtons == e.actionButtons, shown.text,
              QStringLiteral("action buttons \"%1\", expected \"%2\"").arg(shown.actionButtons.join(','), e.actionButtons.join(',')));
        return step.answer;
    }
    QString openFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        return answerFile(caption, folder, filter);
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &proposed, const QString &filter) override
    {
        return answerFile(caption, proposed, filter);
    }
    QString existingFolder(QWidget *, const QString &caption, const QString &folder) override
    {
        return answerFile(caption, folder, QString());
    }
    int exec(QDialog *shown) override
    {
        if (!next(Step::Dialog, QStringLiteral("dialog %1").arg(shown->objectName())))
            return QDialog::Rejected;
        const Step step = mSteps.dequeue();
        check(shown->objectName() == step.caption, shown->objectName(), QStringLiteral("expected dialog %1").arg(step.caption));
        check(shown->windowTitle() == step.box.title, shown->objectName(),
              QStringLiteral("title \"%1\", expected \"%2\"").arg(shown->windowTitle(), step.box.title));
        return step.run(shown);
    }
    QAction *exec(QMenu *shown, const QPoint &) override
    {
        if (!next(Step::Menu, QStringLiteral("menu")))
            return nullptr;
        return mSteps.dequeue().choose(shown);
    }

private:
    struct Step
    {
        enum Kind { Box, File, Dialog, Menu } kind = Box;
        Message box;
        int answer = 0;
        QString caption;
        QString path;
        QString screenshot;
        std::function<int(QDialog *)> run;
        std::function<QAction *(QMenu *)> choose;
    };

    bool next(Step::Kind kind, const QString &what)
    {
        if (mSteps.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("unscripted %1").arg(what)), __FILE__, __LINE__);
            return false;
        }
        if (mSteps.head().kind != kind) {
            QTest::qFail(qPrintable(QStringLiteral("%1 where the script expects another kind of question").arg(what)),
                         __FILE__, __LINE__);
            mSteps.dequeue();
            return false;
        }
        return true;
    }
    void check(bool ok, const QString &where, const QString &what)
    {
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("\"%1\": %2").arg(where, what)), __FILE__, __LINE__);
    }
    QString answerFile(const QString &caption, const QString &folder, const QString &filter)
    {
        lastFolder = folder;
        lastFilter = filter;
        if (!next(Step::File, QStringLiteral("file choice \"%1\"").arg(caption)))
            return QString();
        const Step step = mSteps.dequeue();
        check(caption == step.caption, caption, QStringLiteral("expected caption \"%1\"").arg(step.caption));
        return step.path;
    }

    QQueue<Step> mSteps;
};

#endif // SCRIPTEDPROMPT_H
