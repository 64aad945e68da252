/*
 * Fills a checkable, editable table with the services of one line, reading the project database
 * for each cell and writing edits straight back to it. The row picks a service from a list fixed
 * at construction, while the column decides whether the cell is a switch, a session code or text.
 * An edit enters through setData, which compares it with what data shows now and passes session
 * edits to a setter. Both session setters read the stored text again, change the list of codes and
 * end in storeSessions, so the database, the line and the stored text are the only state they
 * share.
 */
#include "udsservicesmodel.h"

#include "settingsvalues.h"

#include <algorithm>

namespace {

// These values index the view's columns and match the plain numbers in headerData, so a change of
// order has to be made in both.
enum Column {
    ActiveColumn = 0,
    SidColumn = 1,
    NameColumn = 2,
    FirstSessionColumn = 3, // codes 1 to 4 in columns 3 to 6
    LastSessionColumn = 6,
    ManufacturerColumn = 7,
    LevelsColumn = 8,
    ColumnCount = 9
};

constexpr quint8 FirstManufacturerSession = 0x40;

// One item of a sessions text; blanks around it are ignored and anything
// that is no unsigned number reads as 0.
qulonglong sessionNumber(const QString &item)
{
    return SettingsValue::readUnsigned(item);
}

// The codes of a sessions text in text order: the low 8 bits of every item
// that does not read as 0.
QList<quint8> sessionCodes(const QString &sessions)
{
    // Order and duplicates are kept here. An empty text splits into one empty item, which reads as
    // 0 and is dropped, so the list comes back empty.
    QList<quint8> codes;
    for (const QString &item : sessions.split(QLatin1Char(','))) {
        // The cut to 8 bits comes before the test for 0, so 257 yields code 1 while 256 yields
        // nothing.
        const quint8 code = quint8(sessionNumber(item) & 0xFF);
        if (code != 0)
            codes.append(code);
    }
    return codes;
}

QString canonicalSessions(const QList<quint8> &codes)
{
    QString text;
    for (quint8 code : codes)
        text += QStringLiteral(",0x%1").arg(code, 0, 16);
    // Codes 1, 3 and 0x40 build ",0x1,0x3,0x40", and the cut at position 1 removes the leading
    // comma. An empty list gives an empty text.
    return text.mid(1);
}

} // namespace

UDSServicesModel::UDSServicesModel(QObject *parent)
    : QAbstractTableModel(parent)
    , mNames(UDSSIDDefinitions::getSIDNames())
{
    // The map hands out its keys in ascending order, so rows are sorted by service id, and a row
    // number stays a valid index into this list for the model's lifetime.
    mServices = mNames.keys();
    mRowCount = mServices.size();
}

void UDSServicesModel::setDatabase(ObjectDataBase *database)
{
    beginResetModel();
    mDatabase = database;
    endResetModel();
}

void UDSServicesModel::setCurrentLine(unsigned char line)
{
    // The reset happens even for an unchanged line and closes an open cell editor, which is why
    // the form compares lines before it calls this for a refresh.
    beginResetModel();
    mCurrentLine = line;
    endResetModel();
}

// A table: a cell has no rows or columns below it.
int UDSServicesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRowCount;
}

int UDSServicesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

bool UDSServicesModel::validCell(const QModelIndex &index) const
{
    // A valid index has no negative row or column, so only the upper bounds need testing.
    return index.isValid() && index.row() < mRowCount && index.column() < ColumnCount;
}

QVariant UDSServicesModel::displayRole(const QModelIndex &index) const
{
    if (!mDatabase || !validCell(index))
        return QVariant();
    const UDS::SID sid = mServices.at(index.row());
    switch (index.column()) {
    case SidColumn:
        // The id appears in hexadecimal, padded to two digits, and then in decimal: 0x22 reads
        // "0x22/34".
        return tr("0x%1/%2").arg(int(sid), 2, 16, QLatin1Char('0')).arg(int(sid));
    case NameColumn:
        return UDSSIDDefinitions::getSIDNames().value(sid);
    case ManufacturerColumn: {
        // The manufacturer codes as they are written in the text.
        QStringList shown;
        // Items are filtered by their full number but joined unaltered: "1, 0x40,0x5e" shows "
        // 0x40,0x5e", with the blank still in it.
        for (const QString &item : mDatabase->getUDSServiceSessions(mCurrentLine, sid)
                                       .split(QLatin1Char(','))) {
            if (sessionNumber(item) >= FirstManufacturerSession)
                shown << item;
        }
        return shown.join(QLatin1Char(','));
    }
    case LevelsColumn:
        return mDatabase->getUDSServiceUserLevels(mCurrentLine, sid);
    default:
        return QVariant();
    }
}

QVariant UDSServicesModel::data(const QModelIndex &index, int role) const
{
    if (!mDatabase || !validCell(index))
        return QVariant();
    switch (role) {
    // The editor starts with the same text the cell shows, which lets setData recognise an edit
    // that changed nothing.
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayRole(index);
    case Qt::CheckStateRole:
        break;
    default:
        return QVariant();
    }
    const UDS::SID sid = mServices.at(index.row());
    const int column = index.column();
    bool checked = false;
    // Column 3 stands for code 1 and column 6 for code 4, hence the column less 3 plus 1.
    if (column == ActiveColumn)
        checked = mDatabase->isUDSServiceActive(mCurrentLine, sid);
    else if (column >= FirstSessionColumn && column <= LastSessionColumn)
        checked = isSpecificSession(sid, quint8(column - FirstSessionColumn + 1));
    else
        return QVariant();
    return int(checked ? Qt::Checked : Qt::Unchecked);
}

bool UDSServicesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !mDatabase || index.row() >= mRowCount)
        return false;
    // Closing an editor without a change ends here, so the stored text is not rewritten in
    // canonical form just because a cell was opened.
    if (data(index, role) == value)
        return false;
    const UDS::SID sid = mServices.at(index.row());
    const int column = index.column();
    bool stored = false;
    if (column == ActiveColumn) {
        if (role != Qt::CheckStateRole)
            return true;
        // The check state arrives as a number: Qt::Checked is 2 and converts to true,
        // Qt::Unchecked is 0 and converts to false.
        stored = mDatabase->setUDSServiceActive(mCurrentLine, sid, value.toBool());
    } else if (column >= FirstSessionColumn && column <= LastSessionColumn) {
        if (role != Qt::CheckStateRole)
            return true;
        stored = setSpecificSession(sid, quint8(column - FirstSessionColumn + 1), value.toBool());
    } else if (column == ManufacturerColumn) {
        stored = setManufacturerSessions(sid, value.toString());
    } else if (column == LevelsColumn) {
        stored = mDatabase->setUDSServiceUserLevels(mCurrentLine, sid, value.toString());
    } else {
        return false;
    }
    // A refused write emits no signal, and the cell goes on showing what the database holds.
    if (!stored)
        return false;
    // A sessions write can change every session cell of the row: the text
    // is rewritten in canonical form.
    const bool sessions = column >= FirstSessionColumn && column <= ManufacturerColumn;
    const QModelIndex first = sessions ? this->index(index.row(), FirstSessionColumn) : index;
    const QModelIndex last = sessions ? this->index(index.row(), ManufacturerColumn) : index;
    emit dataChanged(first, last);
    return true;
}

bool UDSServicesModel::isSpecificSession(UDS::SID sid, unsigned char session) const
{
    if (!mDatabase)
        return false;
    for (const QString &item : mDatabase->getUDSServiceSessions(mCurrentLine, sid)
                                   .split(QLatin1Char(','))) {
        // An empty or non-numeric item reads as 0 and so would match session 0; data asks only for
        // 1 to 4.
        if (quint8(sessionNumber(item) & 0xFF) == session)
            return true;
    }
    return false;
}

bool UDSServicesModel::storeSessions(UDS::SID sid, QList<quint8> codes)
{
    // The list is passed by value, so sorting leaves the caller's copy alone. Callers must have
    // checked the database pointer first.
    std::sort(codes.begin(), codes.end());
    return mDatabase->setUDSServiceSessions(mCurrentLine, sid, canonicalSessions(codes));
}

bool UDSServicesModel::setSpecificSession(UDS::SID sid, unsigned char session, bool on)
{
    if (!mDatabase)
        return false;
    // Switching code 2 on in "0x40,3,1" stores "0x1,0x2,0x3,0x40".
    QList<quint8> codes = sessionCodes(mDatabase->getUDSServiceSessions(mCurrentLine, sid));
    if (on) {
        if (!codes.contains(session))
            codes.append(session);
    } else {
        // Every copy goes, since a stored text may name a code twice and one left over would keep
        // the box ticked.
        codes.removeAll(session);
    }
    // Stored also when nothing changed: the text takes the canonical form.
    return storeSessions(sid, codes);
}

bool UDSServicesModel::setManufacturerSessions(UDS::SID sid, const QString &entered)
{
    // The codes below 0x40 stay; the entered codes from 0x40 up (by their
    // low 8 bits, so 0x140 is 0x40) replace the manufacturer codes, each
    // once. Other entries are dropped without a message.
    QList<quint8> codes;
    // The database pointer is used unchecked here because setData has tested it already.
    for (quint8 code : sessionCodes(mDatabase->getUDSServiceSessions(mCurrentLine, sid))) {
        if (code < FirstManufacturerSession)
            codes.append(code);
    }
    // With "1,0x10,0x50" stored, entering "0x60,0x41,0x41,7" gives "0x1,0x10,0x41,0x60". An empty
    // entry removes every manufacturer code.
    for (const QString &item : entered.split(QLatin1Char(','))) {
        const quint8 code = quint8(sessionNumber(item) & 0xFF);
        if (code >= FirstManufacturerSession && !codes.contains(code))
            codes.append(code);
    }
    return storeSessions(sid, codes);
}

QVariant UDSServicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (section) {
        case 0: return tr("active");
        case 1: return tr("SID");
        case 2: return tr("Name");
        case 3: return tr("DS");
        case 4: return tr("PRGS");
        case 5: return tr("EXTDS");
        case 6: return tr("SSDS");
        case 7: return tr("Manufacturer Sessions");
        case 8: return tr("Security Levels");
        default: return QVariant();
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case 3: return tr("DefaultSession");
        case 4: return tr("ProgrammingSession");
        case 5: return tr("ExtendedDiagnosticDession");
        case 6: return tr("SafetySystemDiagnosticSession");
        case 7: return tr("e.g 0x40, 0x41, 0x5e");
        case 8: return tr("e.g. 2,4,6, .... ");
        default: return QVariant();
        }
    }
    return QVariant();
}

bool UDSServicesModel::setHeaderData(int, Qt::Orientation, const QVariant &, int)
{
    return false;
}

Qt::ItemFlags UDSServicesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= ColumnCount)
        return Qt::NoItemFlags;
    const int column = index.column();
    // Switch cells are not editable, so a view opens no text editor over the check box.
    if (column == ActiveColumn || (column >= FirstSessionColumn && column <= LastSessionColumn))
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    if (column == ManufacturerColumn || column == LevelsColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}
