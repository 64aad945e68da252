#ifndef TARGETTABS_H
#define TARGETTABS_H

// The hardware target tabs of the settings pages: the active target is the
// tab whose caption ends with the marker "- active" (the caption is stored
// with it).

#include <QString>
#include <QTabWidget>

namespace TargetTabs {

inline const QString &activeMarker()
{
    static const QString marker = QStringLiteral("- active");
    return marker;
}

// The index of the marked tab; -1 when none is marked.
inline int activeTab(const QTabWidget *tabs)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).endsWith(activeMarker()))
            return i;
    }
    return -1;
}

// Moves the marker to the tab of that index (-1: no tab); an index past the
// last tab changes nothing.
inline void markActiveTab(QTabWidget *tabs, int index)
{
    if (index >= tabs->count())
        return;
    const int active = activeTab(tabs);
    if (active >= 0)
        tabs->setTabText(active, tabs->tabText(active).remove(activeMarker()));
    if (index >= 0)
        tabs->setTabText(index, tabs->tabText(index) + activeMarker());
}

} // namespace TargetTabs

#endif // TARGETTABS_H
