/*
 * Lists the parameter groups of two reference databases and copies the chosen one into a line of
 * the project. setDatabase has to run first: it merges both sets into mReferenceDatabase, from
 * which buildList makes the rows. The rows live in mListModel but are shown through mFilterModel,
 * so an index of the view is mapped back before a row is read. On acceptance the number comes from
 * the row's text and the direction to read from its item data, while the radio buttons set the
 * direction to store.
 */
#include "pgnimportdialog.h"
#include "ui_pgnimportdialog.h"

#include "objectdatabase.h"
#include "pgnfiltermodel.h"
#include "prompt.h"

#include <QBrush>
#include <QColor>
#include <QDebug>

namespace {

constexpr uchar Transmit = 0x55;
constexpr uchar Receive = 0x77;
// Both reference sets keep their groups on line 0.
constexpr quint8 ReferenceLine = 0;
// The numbers a group of the NMEA 2000 set may carry to be merged.
constexpr quint32 LastMergedPgn = 0x3FFFF;

} // namespace

const QString PGNImportDialog::DefaultJ1939Source = QStringLiteral(":/databases/data/j1939.qvxp");
const QString PGNImportDialog::DefaultNmea2000Source = QStringLiteral(":/databases/data/nmea2000.qvxp");

PGNImportDialog::PGNImportDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_PGNImportDialog)
    , mJ1939Source(DefaultJ1939Source)
    , mNmea2000Source(DefaultNmea2000Source)
{
    ui->setupUi(this);
    mListModel.setColumnCount(1);
    // Created without a parent, so the destructor has to delete it.
    mFilterModel = new PgnFilterModel;
    mFilterModel->setSourceModel(&mListModel);
    ui->listView->setModel(mFilterModel);
}

PGNImportDialog::~PGNImportDialog()
{
    // The view lets go of the filter model before it is deleted, and the filter model goes before
    // its source mListModel, a member that is destroyed only after this body.
    ui->listView->setModel(nullptr);
    delete mFilterModel;
    delete ui;
}

void PGNImportDialog::setSourceFiles(const QString &j1939, const QString &nmea2000)
{
    mJ1939Source = j1939;
    mNmea2000Source = nmea2000;
}

void PGNImportDialog::setDatabase(ObjectDataBase *database)
{
    mProjectDatabase = database;

    // Null on the first call, where delete does nothing; a later call replaces the earlier
    // reference database.
    delete mReferenceDatabase;
    mReferenceDatabase = new ObjectDataBase(this);
    // A set that does not open is only logged; the merge and the list are still made.
    if (!mReferenceDatabase->openDataBase(mJ1939Source, true))
        qWarning().noquote() << "reference set" << mJ1939Source << mReferenceDatabase->getLastErrorString();

    // The NMEA 2000 set serves only the merge.
    auto *nmea2000 = new ObjectDataBase(this);
    if (!nmea2000->openDataBase(mNmea2000Source, true))
        qWarning().noquote() << "reference set" << mNmea2000Source << nmea2000->getLastErrorString();
    mReferenceDatabase->copyPGNsFromDatabase(nmea2000, ReferenceLine, ReferenceLine, 0, LastMergedPgn,
                                             Transmit);
    delete nmea2000;

    buildList();
}

void PGNImportDialog::buildList()
{
    mListModel.clear();
    mListModel.setColumnCount(1);

    ObjectDataBase &reference = *mReferenceDatabase;
    // Paired with clearAllCachedSpnData after the loops; a return added in between would skip that
    // call.
    reference.cacheAllSpnDataForLine(ReferenceLine);
    for (const uchar direction : {Receive, Transmit}) {
        const QList<quint32> numbers = reference.getPGNs(ReferenceLine, direction, false);
        for (const quint32 number : numbers) {
            ObjectDataBase::PGN pgn;
            reference.getPGNData(ReferenceLine, number, direction, pgn);
            const QList<quint32> spns = reference.getSPNs(ReferenceLine, number, direction);
            // A group with an SPN of no data type cannot be used as it is.
            bool typed = true;
            // A group without SPNs passes this test and is listed with count 0.
            for (const quint32 spn : spns) {
                ObjectDataBase::SPN record;
                reference.getSPNData(ReferenceLine, number, direction, spn, record);
                if (record.datatype == 0) {
                    typed = false;
                    break;
                }
            }
            if (!typed)
                continue;

            // Number 61444 with 3 SPNs gives the fields 61444, 0xf004, name and 3. The decimal
            // number must stay first, since getPgn parses it back from the text.
            const QString text = QString::number(number) + QStringLiteral("\t0x")
                + QString::number(number, 16) + QLatin1Char('\t') + pgn.name + QLatin1Char('\t')
                + QString::number(spns.size());
            auto *item = new QStandardItem(text);
            // Not editable, so the user cannot change the text that getPgn reads.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setData(direction, DirectionRole);
            // Numbers that need more than 16 bits are shown in blue, such as 126992 (0x1F010).
            if (number > 0xFFFF)
                item->setForeground(QBrush(QColor(25, 25, 250)));
            mListModel.appendRow(item);
        }
    }
    reference.clearAllCachedSpnData();
}

void PGNImportDialog::setTargetLine(quint8 line)
{
    mTargetLine = line;
}

quint8 PGNImportDialog::targetLine() const
{
    return mTargetLine;
}

void PGNImportDialog::setDirection(bool transmit)
{
    if (transmit)
        ui->rbTx->setChecked(true);
    else
        ui->rbRx->setChecked(true);
}

uchar PGNImportDialog::getDirection() const
{
    return ui->rbRx->isChecked() ? Receive : Transmit;
}

QStandardItem *PGNImportDialog::currentItem() const
{
    // The view's index counts rows of the filtered list, while itemFromIndex needs one of
    // mListModel. Without a current row the index is invalid and the result is null.
    return mListModel.itemFromIndex(mFilterModel->mapToSource(ui->listView->currentIndex()));
}

uint PGNImportDialog::getPgn() const
{
    const QStandardItem *item = currentItem();
    qDebug() << "getPgn" << ui->listView->currentIndex() << item;
    if (!item)
        return 0;
    return item->text().split(QLatin1Char('\t')).first().toUInt();
}

// Both signals pass the text on, so a typed character filters twice.
void PGNImportDialog::on_edtFilter_textChanged(const QString &text)
{
    mFilterText = text;
    mFilterModel->setFilter(mFilterText);
}

void PGNImportDialog::on_edtFilter_textEdited(const QString &text)
{
    mFilterText = text;
    mFilterModel->setFilter(mFilterText);
}

// Reads the group in the direction of its row and stores it in the direction of the radio buttons.
// A row of direction 0x55 imported with receive checked is read with 0x55 and stored with 0x77, so
// the two values must not be mixed up.
void PGNImportDialog::on_buttonBox_accepted()
{
    const uchar direction = getDirection();
    const uint number = getPgn();
    // A number other than 0 also proves that there is a current row, which is why currentItem() is
    // used below without a null check.
    if (number == 0 || !mProjectDatabase || !mReferenceDatabase)
        return;

    // Asked for the target direction, not for that of the row.
    if (mProjectDatabase->existsPGN(mTargetLine, number, direction)) {
        Prompt::Message box;
        box.parent = this;
        box.icon = QMessageBox::Warning;
        box.title = tr("This PGN already exists in the project.");
        box.text = tr("The PGN has not been imported.");
        box.buttons = QMessageBox::Ok;
        Prompt::current().message(box);
        return;
    }

    // The row names the version it lists: a number the reference holds in
    // both directions has a row for each.
    const uchar source = uchar(currentItem()->data(DirectionRole).toUInt());
    ObjectDataBase::PGN pgn;
    // Left before the first write, so a group that cannot be read adds nothing to the project.
    if (!mReferenceDatabase->getPGNData(ReferenceLine, number, source, pgn))
        return;
    pgn.direction = direction;
    mProjectDatabase->addPGN(mTargetLine, number, pgn);

    // Counts only the SPNs that were read and stored: of 5 listed SPNs with one unreadable,
    // mappingcount becomes 4.
    quint16 added = 0;
    const QList<quint32> spns = mReferenceDatabase->getSPNs(ReferenceLine, number, source);
    for (const quint32 spn : spns) {
        ObjectDataBase::SPN record;
        if (!mReferenceDatabase->getSPNData(ReferenceLine, number, source, spn, record))
            continue;
        record.direction = direction;
        if (mProjectDatabase->addSPN(mTargetLine, number, direction, spn, record))
            ++added;
    }
    // The group's SPN count is that of the SPNs now stored with it.
    pgn.mappingcount = added;
    mProjectDatabase->addPGN(mTargetLine, number, pgn);
}
