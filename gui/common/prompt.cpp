#include "prompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QScopedPointer>

#include <cstdio>

namespace {
Prompt defaultPrompt;
Prompt *installedPrompt = nullptr;
bool startedHidden = false;
} // namespace

Prompt::~Prompt() = default;

Prompt &Prompt::current()
{
    return installedPrompt ? *installedPrompt : defaultPrompt;
}

void Prompt::install(Prompt *prompt)
{
    installedPrompt = prompt;
}

void Prompt::setHidden(bool hidden)
{
    startedHidden = hidden;
}

bool Prompt::hidden()
{
    return startedHidden;
}

QString Prompt::applicationTitle()
{
    return QCoreApplication::applicationName() + QStringLiteral("  ")
        + QCoreApplication::applicationVersion();
}

int Prompt::defaultAnswer(const Message &box)
{
    if (box.defaultButton != QMessageBox::NoButton)
        return box.defaultButton;
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (box.buttons & bit)
            return bit;
    }
    return QMessageBox::NoButton;
}

int Prompt::message(const Message &box)
{
    if (startedHidden) {
        QString line = box.title + QStringLiteral(": ") + box.text;
        if (!box.informativeText.isEmpty())
            line += QLatin1Char(' ') + box.informativeText;
        std::fprintf(stderr, "%s\n", qPrintable(line));
        return defaultAnswer(box);
    }
    QList<QPushButton *> actions;
    QScopedPointer<QMessageBox> dialog(createBox(box, &actions));
    const int result = dialog->exec();
    const int action = actions.indexOf(qobject_cast<QPushButton *>(dialog->clickedButton()));
    return action >= 0 ? ActionButton + action : result;
}

QMessageBox *Prompt::createBox(const Message &box, QList<QPushButton *> *actionButtons)
{
    auto *dialog = new QMessageBox(box.icon, box.title, box.text, box.buttons, box.parent);
    dialog->setInformativeText(box.informativeText);
    if (box.defaultButton != QMessageBox::NoButton)
        dialog->setDefaultButton(box.defaultButton);
    for (const QString &text : box.actionButtons) {
        QPushButton *button = dialog->addButton(text, QMessageBox::ActionRole);
        if (actionButtons)
            actionButtons->append(button);
    }
    return dialog;
}

QString Prompt::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                             const QString &filter)
{
    if (startedHidden)
        return QString();
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString Prompt::saveFileName(QWidget *parent, const QString &caption, const QString &proposed,
                             const QString &filter)
{
    if (startedHidden)
        return QString();
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString Prompt::existingFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    if (startedHidden)
        return QString();
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

int Prompt::exec(QDialog *dialog)
{
    if (startedHidden)
        return QDialog::Rejected;
    return dialog->exec();
}

QAction *Prompt::exec(QMenu *menu, const QPoint &position)
{
    if (startedHidden)
        return nullptr;
    return menu->exec(position);
}
