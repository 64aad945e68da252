#ifndef IMPORTDIALOGFIXTURE_H
#define IMPORTDIALOGFIXTURE_H

// Helpers of the parameter-group and CAN identifier import dialog tests: the
// dialog's widgets by name, a scripted file choice, a Read that waits for
// its end, the list's texts and the "File error" box of Read.

#include "basedataimporter.h"
#include "objectdatabase.h"
#include "scriptedprompt.h"
#include "stagingimport.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

namespace ImportDialogFixture {

template <typename T> T *widget(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void pick(ScriptedPrompt &prompt, QWidget *dialog, const QString &path)
{
    prompt.file(QStringLiteral("Select file"), path);
    QTest::mouseClick(widget<QPushButton>(dialog, "btnSelectFile"), Qt::LeftButton);
}

// Picks an entry of the type choice as the user does (the choice also sets
// the radio buttons).
inline void chooseType(QWidget *dialog, int index)
{
    auto *types = widget<QComboBox>(dialog, "cbTypes");
    types->setFocus();
    while (types->currentIndex() < index)
        QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > index)
        QTest::keyClick(types, Qt::Key_Up);
}

// Clicks Read: the button stays disabled until the importer's end.
inline void read(QWidget *dialog)
{
    auto *button = widget<QPushButton>(dialog, "btnRead");
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(!button->isEnabled(), "Read is enabled while its importer runs");
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 20000);
}

inline QStringList entries(QWidget *dialog)
{
    QStringList texts;
    auto *list = widget<QListWidget>(dialog, "lbObjects");
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

inline QStringList visibleEntries(QWidget *dialog)
{
    QStringList texts;
    auto *list = widget<QListWidget>(dialog, "lbObjects");
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isHidden())
            texts << list->item(i)->text();
    }
    return texts;
}

inline QStringList redEntries(QWidget *dialog)
{
    QStringList texts;
    auto *list = widget<QListWidget>(dialog, "lbObjects");
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->foreground().color() == QColor(255, 25, 25))
            texts << list->item(i)->text();
    }
    return texts;
}

// Selects the entries whose text begins with one of the numbers.
inline void select(QWidget *dialog, const QStringList &numbers)
{
    auto *list = widget<QListWidget>(dialog, "lbObjects");
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i) {
        if (numbers.contains(list->item(i)->text().section(QLatin1Char(' '), 0, 0)))
            list->item(i)->setSelected(true);
    }
}

inline QString label(QWidget *dialog)
{
    return widget<QLabel>(dialog, "lblObjCount")->text();
}

// The "File error" box of Read, titled with the application name.
inline Prompt::Message fileError(const QString &informative)
{
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = QStringLiteral("File error");
    box.informativeText = informative;
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::Ok;
    return box;
}

// A box of the dialog (information or warning), titled with the
// application name.
inline Prompt::Message dialogBox(QMessageBox::Icon icon, const QString &text)
{
    Prompt::Message box;
    box.icon = icon;
    box.title = QCoreApplication::applicationName();
    box.text = text;
    box.buttons = QMessageBox::Ok;
    return box;
}

inline StagingImport *staging(QWidget *dialog)
{
    auto *s = dialog->findChild<StagingImport *>();
    if (!s)
        qFatal("no staging import");
    return s;
}

// The working copies of open databases of this program.
inline int workingCopies()
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    int count = 0;
    for (const QString &name : folder.entryList({QStringLiteral("vrndatatemp_*")}, QDir::Files | QDir::Hidden)) {
        if (!name.endsWith(QLatin1String(".lock")))
            ++count;
    }
    return count;
}

} // namespace ImportDialogFixture

#endif // IMPORTDIALOGFIXTURE_H
