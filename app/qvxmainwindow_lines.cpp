// The main window's lines: the lines box, the protocol of a line, line
// selection and the line operations (add, duplicate, delete, change type).

#include "qvxmainwindow.h"

#include "ui_qvxmainwindow.h"

#include "basemainform.h"
#include "prompt.h"
#include "qvxmainwindow_shared.h"
#include "selectprotocoldialog.h"

#include <QComboBox>
#include <QToolBox>

#include <algorithm>

using namespace MainWindowShared;

namespace {

// Milliseconds to wait before the lines box is refilled. The line operations run inside
// handleLineChanged, so the refill comes after that handler has returned.
constexpr int LineOperationRefillMs = 200;

} // namespace

quint8 QvxMainWindow::lineType(quint8 line) const
{
    if (!mProjectDatabase)
        return 0;
    return quint8(mProjectDatabase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(line))
                      .toUInt(nullptr, 10));
}

// An empty result marks an unknown type. New and open test for it before they switch pages on or
// off or set the line type button, so a name added here also changes what they do.
QString QvxMainWindow::lineTypeName(quint8 type) const
{
    switch (type) {
    case 1: return tr("CANopen");
    case 2: return tr("J1939");
    case 4: return tr("raw CAN");
    case 5: return tr("both");
    default: return QString();
    }
}

QString QvxMainWindow::lineProtocolName(quint8 line) const
{
    // A line is named by its own protocol, so that a project with lines of
    // several protocols reads right in every edition. The EnergyBus
    // edition's CANopen lines are its EnergyBus lines. A line of no known
    // protocol has the edition's name (none in the CAN edition).
    const quint8 type = lineType(line);
    // Must come before the switch, which would name type 1 CANopen in every edition.
    if (type == 1 && edition() == EnergyBusEdition)
        return QStringLiteral("EnergyBus");
    switch (type) {
    case 1: return QStringLiteral("CANopen");
    case 2: return QStringLiteral("J1939");
    case 4: return QStringLiteral("raw CAN");
    case 5: return QStringLiteral("both");
    default: break;
    }
    if (mIsCANEdition)
        return QString();
    if (mIsJ1939Edition)
        return QStringLiteral("J1939");
    if (edition() == CANopenEdition)
        return QStringLiteral("CANopen");
    if (edition() == EnergyBusEdition)
        return QStringLiteral("EnergyBus");
    return QString();
}

// Rebuilds the box from the database's nodes. Each line entry carries its node number as item
// data, the operations carry their own codes, and handleLineChanged tells them apart by that data,
// not by position.
void QvxMainWindow::updateLinesComboBox()
{
    // Clearing and refilling move the current index. With signals blocked, none of these steps is
    // announced as a choice of the user's.
    mLinesCombo->blockSignals(true);
    mLinesCombo->clear();
    if (mProjectDatabase) {
        for (quint8 node : mProjectDatabase->getNodes()) {
            // Nodes from FirstNonLine up are kept in the same database but are not lines.
            if (node < FirstNonLine)
                mLinesCombo->addItem(QIcon(),
                                     QStringLiteral("Line %1 - %2").arg(node).arg(lineProtocolName(node)),
                                     node);
        }
    }
    mLinesCombo->addItem(QIcon(), QStringLiteral("Add empty line"), AddLineEntry);
    mLinesCombo->addItem(QIcon(), QStringLiteral("Duplicate last line"), DuplicateLineEntry);
    mLinesCombo->addItem(QIcon(), QStringLiteral("Delete last line"), DeleteLineEntry);
    if (mIsCANEdition)
        mLinesCombo->addItem(QIcon(), QStringLiteral("Change Line Type"), ChangeLineTypeEntry);
    // mCurrentLine must already hold the line to show. If it has no entry, findData gives -1 and
    // nothing is selected.
    mLinesCombo->setCurrentIndex(mLinesCombo->findData(mCurrentLine));
    mLinesCombo->blockSignals(false);
}

quint8 QvxMainWindow::highestLine() const
{
    quint8 maxLine = 0;
    if (mProjectDatabase) {
        for (quint8 node : mProjectDatabase->getNodes()) {
            if (node < FirstNonLine)
                maxLine = std::max(maxLine, node);
        }
    }
    return maxLine;
}

void QvxMainWindow::setLinePageTitles(quint8 line)
{
    setPageTitle(mObjectDictionaryForm, tr("CANopen Object Dictionary - line %1").arg(line));
    setPageTitle(mDeviceDescriptionForm, tr("CANopen Device Description - line %1").arg(line));
    setPageTitle(mJ1939SignalForm, tr("J1939 Signal Definition - line %1").arg(line));
}

void QvxMainWindow::handleLineChanged(int)
{
    // The visible page still belongs to the line being left, so its pending refresh and its data
    // are taken in before mCurrentLine moves on.
    if (auto *page = qobject_cast<BaseMainForm *>(ui->tbMain->widget(mCurrentPageIndex))) {
        page->updateTimerSlot();
        page->saveData();
    }
    mLeftLine = mCurrentLine;
    const quint8 maxLine = highestLine();
    const int code = mLinesCombo->currentData(Qt::UserRole).toInt();
    // The operation codes have to be sorted out before the cast to quint8 below, which is meant
    // for line numbers only.
    switch (code) {
    case AddLineEntry:
        addEmptyLine(maxLine);
        return;
    case DuplicateLineEntry:
        duplicateLastLine(maxLine);
        return;
    case DeleteLineEntry:
        deleteLastLine(maxLine);
        return;
    case ChangeLineTypeEntry:
        changeLineType();
        return;
    default:
        break;
    }
    const quint8 line = quint8(code);
    setLinePageTitles(line);
    mCurrentLine = line;
    updateLineForms(line, false);
    emit lineChanged(line);
}

// Only No stops the operation; any other answer lets it go ahead.
bool QvxMainWindow::confirmLineOperation(const QString &question)
{
    return ask(question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::NoButton)
        != QMessageBox::No;
}

void QvxMainWindow::lineOperationCompleted()
{
    runLater(LineOperationRefillMs, [this] { updateLinesComboBox(); });
}

// Puts the box back from the operation entry to the line still shown. Signals are not blocked
// here, unlike in updateLinesComboBox.
void QvxMainWindow::lineOperationCancelled()
{
    mLinesCombo->setCurrentIndex(mLinesCombo->findData(mCurrentLine));
}

void QvxMainWindow::addEmptyLine(quint8 maxLine)
{
    if (!confirmLineOperation(tr("Do you want to add a new line?")))
        return lineOperationCancelled();
    // Checked before the addition, so that maxLine + 1 stays within the line range.
    if (maxLine >= LastLine) {
        ask(tr("No further line can be added: the last line is 239."), QMessageBox::Warning,
            QMessageBox::Ok, QMessageBox::Ok);
        return lineOperationCancelled();
    }
    const quint8 newLine = maxLine + 1;
    quint8 protocol = 0;
    if (mIsCANEdition) {
        SelectProtocolDialog dialog;
        dialog.setTopTitle(tr("Select CAN protocol for line %1:").arg(newLine));
        Prompt::current().exec(&dialog);
        protocol = dialog.getSelectedProtocol();
        // 0 means no protocol was selected. Nothing has been written yet, so the project stays as
        // it was.
        if (protocol == 0)
            return lineOperationCancelled();
    } else if (edition() == CANopenEdition) {
        protocol = 1;
    } else if (mIsJ1939Edition) {
        protocol = 2;
    }
    mProjectDatabase->setGeneralSettingsValue(QStringLiteral("line%1type").arg(newLine),
                                              QString::number(protocol));
    if (!mProjectDatabase->existNode(newLine)) {
        mProjectDatabase->addNode(newLine, ObjectDataBase::NODE_DATA_T());
        if (protocol == 1 || protocol == 5) {
            const bool fromLine0 = mProjectDatabase->existIndex(0, 0x1001);
            for (quint16 index : StandardObjects) {
                if (fromLine0)
                    mProjectDatabase->copyIndex(0, index, newLine, index);
                else
                    mProjectDatabase->copyIndexFromDatabase(mAdditionalDatabase, 255, index, newLine,
                                                            index, true);
            }
            for (quint16 index : mProjectDatabase->getIndices(0, 0x2000, 0xFFFF)) {
                ObjectDataBase::SUBINDEX_DATA_T sub;
                mProjectDatabase->getSubIndexData(0, index, 0, sub);
                if (sub.sharedlines)
                    mProjectDatabase->copyIndex(0, index, newLine, index);
            }
        }
    }
    setLinePageTitles(newLine);
    // Set before the forms update and the signal, and needed by the delayed refill to select the
    // new line.
    mCurrentLine = newLine;
    updateLineForms(newLine, false);
    emit lineChanged(newLine);
    lineOperationCompleted();
}

void QvxMainWindow::duplicateLastLine(quint8 maxLine)
{
    if (!confirmLineOperation(tr("Do you want to duplicate the last line?")))
        return lineOperationCancelled();
    if (maxLine >= LastLine) {
        ask(tr("No further line can be added: the last line is 239."), QMessageBox::Warning,
            QMessageBox::Ok, QMessageBox::Ok);
        return lineOperationCancelled();
    }
    const quint8 newLine = maxLine + 1;
    mProjectDatabase->setGeneralSettingsValue(
        QStringLiteral("line%1type").arg(newLine),
        mProjectDatabase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(maxLine)));
    if (mProjectDatabase->existNode(newLine))
        return;
    mProjectDatabase->addNode(newLine, ObjectDataBase::NODE_DATA_T());
    // Source and target are the same database; only objects from 0x1000 up are copied.
    mProjectDatabase->copyLineFromDatabase(mProjectDatabase, maxLine, newLine, 0x1000, 0xFFFF);
    setLinePageTitles(newLine);
    mCurrentLine = newLine;
    updateLineForms(newLine, false);
    emit lineChanged(newLine);
    lineOperationCompleted();
}

void QvxMainWindow::deleteLastLine(quint8 maxLine)
{
    if (maxLine == 0) {
        mLinesCombo->setCurrentIndex(0);
        return;
    }
    if (!confirmLineOperation(tr("Do you want to delete this line?")))
        return lineOperationCancelled();
    if (!mProjectDatabase->delNode(maxLine))
        return lineOperationCancelled();
    const quint8 shown = maxLine - 1;
    setLinePageTitles(shown);
    mCurrentLine = shown;
    updateLineForms(shown, false);
    emit lineChanged(shown);
    lineOperationCompleted();
}

// Acts on mCurrentLine, which choosing the operation entry has not altered. Only the type setting
// is written here; the forms then follow it.
void QvxMainWindow::changeLineType()
{
    if (!confirmLineOperation(tr("Do you want to add change the type of line %1?").arg(mCurrentLine)))
        return lineOperationCancelled();
    SelectProtocolDialog dialog;
    dialog.setTopTitle(tr("Select CAN protocol for line %1:").arg(mCurrentLine));
    Prompt::current().exec(&dialog);
    const quint8 protocol = dialog.getSelectedProtocol();
    if (protocol == 0)
        return lineOperationCancelled();
    mProjectDatabase->setGeneralSettingsValue(QStringLiteral("line%1type").arg(mCurrentLine),
                                              QString::number(protocol));
    updateLineForms(mCurrentLine, false);
    emit lineChanged(mCurrentLine);
    lineOperationCompleted();
}
