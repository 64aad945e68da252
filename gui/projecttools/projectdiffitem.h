#ifndef PROJECTDIFFITEM_H
#define PROJECTDIFFITEM_H

// What every item of the comparison trees carries besides its text: what it
// stands for (its kind), its comparison state and its numbers. The item
// handlers and the merge actions read these, never the item's text.

#include <QBrush>
#include <QColor>
#include <QTreeWidgetItem>

namespace ProjectDiff {

enum ItemRole {
    KindRole = Qt::UserRole + 1,
    StateRole,
    // Object index, parameter group number or CAN identifier.
    IndexRole,
    // Sub-index, suspect parameter or data element number.
    SubIndexRole,
    // Direction of a parameter group or CAN identifier (0x55, 0x77).
    DirectionRole,
};

enum class ItemKind {
    None = 0,
    Object,
    SubIndex,
    // A branch that only groups items (such as the transmit and receive
    // branches of the parameter groups).
    Branch,
    ParameterGroup,
    SuspectParameter,
    CanIdentifier,
    DataElement,
};

enum class ItemState {
    Equal = 0,
    // Only the open project has it.
    Current,
    // Only the other project has it.
    Other,
    // Review mode: only the open project has it.
    ToBeRemoved,
    // Review mode: only the other project has it.
    ToBeAdded,
    Different,
};

inline const QColor CurrentColour(0, 0, 255);
inline const QColor OtherColour(205, 205, 0);
inline const QColor DifferentColour(255, 0, 0);
inline const QColor EqualColour(0, 0, 0);
// Background of a differing sub-index that the user changed.
inline const QColor ChangedByUserBackground(255, 187, 187);
// Name cell of a differing default value in review mode without expert mode.
inline const QColor SoftDifferenceColour(230, 100, 110);

inline QColor stateColour(ItemState state)
{
    switch (state) {
    case ItemState::Current:
    case ItemState::ToBeRemoved:
        return CurrentColour;
    case ItemState::Other:
    case ItemState::ToBeAdded:
        return OtherColour;
    case ItemState::Different:
        return DifferentColour;
    case ItemState::Equal:
        break;
    }
    return EqualColour;
}

// Column 1 of a differing row of the settings tables carries this value
// (item data role Qt::UserRole).
constexpr int DifferingSettingMarker = 1;

// True for the states that the difference counter counts on objects and
// groups (everything but equal).
inline bool isMarked(ItemState state)
{
    return state != ItemState::Equal;
}

inline void setItemData(QTreeWidgetItem *item, ItemKind kind, ItemState state, quint32 index,
                        quint32 subIndex = 0, quint8 direction = 0)
{
    item->setData(0, KindRole, int(kind));
    item->setData(0, StateRole, int(state));
    item->setData(0, IndexRole, index);
    item->setData(0, SubIndexRole, subIndex);
    item->setData(0, DirectionRole, direction);
    item->setForeground(0, QBrush(stateColour(state)));
}

inline ItemKind itemKind(const QTreeWidgetItem *item)
{
    return item ? ItemKind(item->data(0, KindRole).toInt()) : ItemKind::None;
}

inline ItemState itemState(const QTreeWidgetItem *item)
{
    return item ? ItemState(item->data(0, StateRole).toInt()) : ItemState::Equal;
}

inline quint32 itemIndex(const QTreeWidgetItem *item)
{
    return item ? item->data(0, IndexRole).toUInt() : 0;
}

inline quint32 itemSubIndex(const QTreeWidgetItem *item)
{
    return item ? item->data(0, SubIndexRole).toUInt() : 0;
}

inline quint8 itemDirection(const QTreeWidgetItem *item)
{
    return item ? quint8(item->data(0, DirectionRole).toUInt()) : 0;
}

} // namespace ProjectDiff

#endif // PROJECTDIFFITEM_H
