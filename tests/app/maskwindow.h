// The main window on the "CANopen Object Dictionary" page in expert mode,
// with the steps the mask flows share: click an object, open its mask,
// choose and add a segment service, type into a control; and the objects
// of line 0 that more than one mask flow needs.
#pragma once

#include "appfixture.h"
#include "../gui/objectdictionary/odfixture.h"

#include "indexform.h"
#include "manufacturersegmentform.h"
#include "objectdictionaryform.h"
#include "tavrintreewidget.h"

#include <QComboBox>
#include <QCommandLinkButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QtTest>

struct Window
{
    ScriptedPrompt prompt;
    Desktop desktop;
    ObjectDictionaryForm *page = nullptr;

    Window()
    {
        desktop.session.start();
        Desktop::settle();
        page = desktop.window()->findChild<ObjectDictionaryForm *>();
        QVERIFY(page);
        desktop.toolBox()->setCurrentWidget(page);
        desktop.action("actionEnable_Expert_Mode")->setChecked(true);
        desktop.window()->resize(1300, 900);
        // A display without a window manager makes the window active only
        // when asked to.
        desktop.window()->activateWindow();
        QApplication::setActiveWindow(desktop.window());
        QVERIFY(QTest::qWaitForWindowActive(desktop.window()));
    }
    ObjectDataBase &db() const { return *desktop.db(); }
    TavrinTreeWidget *tree() const { return page->findChild<TavrinTreeWidget *>("treeWidget"); }
    QWidget *form() const { return page->findChild<QSplitter *>("splitter")->widget(1); }
    template<class T> T *w(const char *name) const { return form()->findChild<T *>(QLatin1String(name)); }
    // A control of the service mask shown; the masks shown before stay
    // children of the form.
    template<class T> T *service(const char *name) const
    {
        return w<QStackedWidget>("stackedWidget")->currentWidget()->findChild<T *>(QLatin1String(name));
    }
    QTreeWidgetItem *item(const QString &prefix) const
    {
        const auto hits = tree()->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        return hits.isEmpty() ? nullptr : hits.first();
    }
    void click(const QString &prefix) const
    {
        QTreeWidgetItem *target = item(prefix);
        QVERIFY(target);
        for (QTreeWidgetItem *parent = target->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tree()->scrollToItem(target);
        QCoreApplication::processEvents();
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(target).center());
    }
    // Opens the object's editor on its "Mask" tab.
    template<class T> T *openMask(const QString &prefix) const
    {
        click(prefix);
        auto *editor = qobject_cast<IndexForm *>(form());
        if (!editor)
            return nullptr;
        editor->setActiveTab(QStringLiteral("Mask"));
        return editor->findChild<T *>();
    }
    void chooseService(const QString &text) const
    {
        click(QStringLiteral("Communication Segment"));
        QVERIFY(qobject_cast<ManufacturerSegmentForm *>(form()));
        choose(w<QComboBox>("cbCoService"), text);
    }
    void addService() const
    {
        QTest::mouseClick(w<QCommandLinkButton>("btnAddService"), Qt::LeftButton);
        Desktop::settle();
    }
    static void choose(QComboBox *box, const QString &text)
    {
        const int row = box->findText(text);
        QVERIFY(row >= 0);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        while (box->currentIndex() < row)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), row);
    }
    // A click on the button's mark; the button is wider than its text.
    static void check(QRadioButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        QVERIFY(button->isChecked());
    }
    static void type(QWidget *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QString dump(quint16 index) const
    {
        QStringList parts{QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'))};
        for (const quint8 number : db().getSubIndices(0, index, 0))
            parts << QStringLiteral("%1=%2").arg(number).arg(db().getSubIndexValue(0, index, number));
        return parts.join(QLatin1Char(' '));
    }
};

// SRDO n: its communication parameter 0x1300 + n with six sub-indices and
// its mapping parameter 0x1380 + n, whose first value is the entry count.
inline void addSrdo(ObjectDataBase &db, quint8 n, const QStringList &communication, const QStringList &mapping)
{
    using odfixture::sub;
    QList<odfixture::Sub> subs{sub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("6"))};
    for (int i = 0; i < 6; ++i)
        subs << sub(QStringLiteral("Parameter %1").arg(i + 1), 7, communication.at(i));
    odfixture::add(db, quint16(0x1300 + n), odfixture::object(QStringLiteral("SRDO communication parameter"), 9), subs);
    QList<odfixture::Sub> entries{sub(QStringLiteral("Highest sub-index supported"), 5, mapping.first())};
    for (int i = 1; i < mapping.size(); ++i)
        entries << sub(QStringLiteral("Entry %1").arg(i), 7, mapping.at(i));
    odfixture::add(db, quint16(0x1380 + n), odfixture::object(QStringLiteral("SRDO mapping parameter"), 8), entries);
}
