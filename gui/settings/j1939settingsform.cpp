#include "j1939settingsform.h"

#include "settingspagecycle.h"
#include "settingsvalues.h"
#include "ui_j1939settingsform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>

namespace {

using ChangeSet = ObjectDataBase::ChangeSet;

// The per-line keys of the NAME table, by row.
const char *const NameKeys[] = {"startaddress",   "identitynumber", "manufacturercode",
                                "ecuinstance",    "functioninstance", "function",
                                "vehiclesystem",  "vehicleinstance", "industrygroup"};
constexpr int NameRows = 9;
constexpr int DiagnosticMessages = 32;
constexpr int DeviceDm9Row = 8;

// A switch: an unsigned number in C notation other than 0.
bool switchOn(const QString &text)
{
    return SettingsValue::readUnsigned(text) != 0;
}

// A DM switch: a decimal number other than 0 (so "0x1" is off).
bool dmSwitchOn(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    return ok && value != 0;
}

// A buffer size shows "200" where nothing is stored.
QString bufferSize(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("200") : text;
}

} // namespace

J1939SettingsForm::J1939SettingsForm(QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui::J1939SettingsForm)
{
    qDebug() << "J1939SettingsForm::J1939SettingsForm(QWidget*)";
    ui->setupUi(this);

    // Rows 0 to 7 of the NAME table are edited but not selected; row 8
    // keeps the item of the form.
    for (int row = 0; row < 8; ++row) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
        ui->tableWidget->setItem(row, 0, item);
    }
    ui->tableWidget->setMaximumHeight((ui->tableWidget->rowCount() + 2) * ui->tableWidget->rowHeight(0)
                                      + ui->tableWidget->horizontalHeader()->height() + 20);
    ui->tabWidget->setCurrentIndex(0);

    for (QTableWidget *table : {ui->tblDiagnostic, ui->tblDiagnosticTool}) {
        table->setColumnWidth(0, 70);
        table->setColumnWidth(1, 50);
    }
    // The device serves no DM9: its row is hidden and has no check box.
    for (QTableWidget *table : {ui->tblDiagnostic, ui->tblDiagnosticTool}) {
        for (int row = 0; row < DiagnosticMessages; ++row) {
            if (table == ui->tblDiagnostic && row == DeviceDm9Row) {
                table->hideRow(row);
                continue;
            }
            for (int column : {1, 2}) {
                if (QTableWidgetItem *item = table->item(row, column))
                    item->setFlags(Qt::ItemIsEnabled);
            }
            auto *cell = new QWidget;
            auto *layout = new QHBoxLayout(cell);
            layout->addWidget(new QCheckBox(cell));
            layout->setSpacing(0);
            layout->setAlignment(Qt::AlignHCenter);
            layout->setContentsMargins(5, 2, 5, 2);
            table->setCellWidget(row, 0, cell);
        }
    }
    for (QWidget *widget : {static_cast<QWidget *>(ui->tblDiagnostic),
                            static_cast<QWidget *>(ui->leReceiveSize),
                            static_cast<QWidget *>(ui->leTransmitSize),
                            static_cast<QWidget *>(ui->tblDiagnosticTool),
                            static_cast<QWidget *>(ui->leReceiveSizeTool),
                            static_cast<QWidget *>(ui->leTransmitSizeTool)})
        widget->setEnabled(false);
    ui->cbBitwiseMapping->hide();
}

J1939SettingsForm::~J1939SettingsForm()
{
    delete ui;
}

QCheckBox *J1939SettingsForm::supportedBox(QTableWidget *table, int row)
{
    QWidget *cell = table->cellWidget(row, 0);
    return cell ? cell->findChild<QCheckBox *>() : nullptr;
}

bool J1939SettingsForm::lineIsJ1939() const
{
    bool ok = false;
    const int type = mProjectDatabase->getGeneralSettingsValue(QStringLiteral("line%1type").arg(mCurrentLine))
                         .toInt(&ok, 10);
    return ok && (type == 2 || type == 5);
}

void J1939SettingsForm::lineHandle(quint8 currentLine)
{
    SettingsPage::changeLine(this, mCurrentLine, currentLine, ChangeSet::GeneralSettingsChanged);
}

void J1939SettingsForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!mProjectDatabase || mSaving)
        return;
    // The settings are the project's, not a line's: a notice of any line
    // counts. Only settings, a deleted line and a new project reload; a
    // notice about objects or PGNs leaves the user's edits alone.
    switch (modification.kind) {
    case ChangeSet::NodeDeleted:
        if (modification.line == mCurrentLine)
            mCurrentLine = 0;
        break;
    case ChangeSet::GeneralSettingsChanged:
    case ChangeSet::J1939SettingsChanged:
    case ChangeSet::ProjectChanged:
        break;
    default:
        return;
    }

    // A write elsewhere leaves the values the user typed as they are;
    // another project replaces them all.
    mShown.beforeFill(this, mCurrentLine, modification.kind != ChangeSet::ProjectChanged);
    ObjectDataBase *db = mProjectDatabase;
    auto value = [db](const char *key) { return db->getJ1939SettingsValue(QLatin1String(key)); };

    for (int row = 0; row < NameRows; ++row) {
        if (QTableWidgetItem *item = ui->tableWidget->item(row, 0))
            item->setText(db->getJ1939SettingsValueLine(QLatin1String(NameKeys[row]), mCurrentLine));
    }

    auto setSwitch = [&value](QCheckBox *box, const char *key) { box->setChecked(switchOn(value(key))); };
    auto setCount = [&value](QSpinBox *spin, const char *key) {
        spin->setValue(int(qBound<qlonglong>(INT_MIN, SettingsValue::readSigned(value(key)), INT_MAX)));
    };
    ui->cbAddressClaiming->setChecked(SettingsValue::isNotZero(value("addresscapable")));
    setSwitch(ui->cbBam, "bamsupport");
    const quint8 cycle = SettingsValue::readLow8(value("bamcycletime"));
    ui->spBamCycleTime->setValue(cycle == 0 ? 50 : cycle);
    setSwitch(ui->cbCMDT, "cmdtsupport");
    setCount(ui->spCMDTMax, "cmdtpackets");
    setSwitch(ui->cbJ1939Safety, "safetysupport");
    ui->edtSDGLoopCounter->setText(value("sdm_loop_counter"));
    ui->edtSDGTimer->setText(value("sdm_timer_interval"));
    setSwitch(ui->cbNmea2000, "nmea2000support");
    setSwitch(ui->cbDiag, "diagsupport");
    setSwitch(ui->cbDiagTool, "diagtoolsupport");
    setSwitch(ui->cbRequest, "requestsupport");
    setSwitch(ui->cbCiA510Server, "cia510serversupport");
    setSwitch(ui->cbCiA510Client, "cia510clientsupport");
    setSwitch(ui->cbProp, "propsupport");
    setSwitch(ui->cbDyn, "dynsupport");
    setSwitch(ui->cbBitwiseMapping, "bitwisemapping");
    setSwitch(ui->cbRecAllAddrClaims, "recalladdrclaims");
    setCount(ui->spTxInd, "txindication_cnt");
    setCount(ui->spRxInd, "rxindication_cnt");
    setCount(ui->spCheckRxInd_2, "rxcheckindication_cnt");
    setCount(ui->spCanInd, "canindication_cnt");
    setCount(ui->spReqInd, "requestindication_cnt");
    setCount(ui->spAckInd, "acknowledgeindication_cnt");
    setCount(ui->spNmeaGroupInd, "nmea2000groupindication_cnt");

    // A box that keeps its state sends no signal; its group follows it here.
    on_cbNmea2000_stateChanged(0);
    on_cbJ1939Safety_stateChanged(0);

    for (int n = 1; n <= DiagnosticMessages; ++n) {
        if (n != 9) {
            if (QCheckBox *box = supportedBox(ui->tblDiagnostic, n - 1))
                box->setChecked(dmSwitchOn(db->getJ1939SettingsValue(QStringLiteral("diagsupport_dm%1").arg(n))));
        }
    }
    for (int n = 1; n <= DiagnosticMessages; ++n) {
        if (QCheckBox *box = supportedBox(ui->tblDiagnosticTool, n - 1))
            box->setChecked(dmSwitchOn(db->getJ1939SettingsValue(QStringLiteral("diagsupport_dmtool%1").arg(n))));
    }

    ui->leReceiveSize->setText(bufferSize(value("dm_receivesize")));
    ui->leTransmitSize->setText(bufferSize(value("dm_transmitsize")));
    ui->leReceiveSizeTool->setText(bufferSize(value("dmtool_receivesize")));
    ui->leTransmitSizeTool->setText(bufferSize(value("dmtool_transmitsize")));

    // The FD widgets always show what is stored, so that a save with CAN FD
    // off writes back the stored list; only their enabled state follows
    // CAN FD.
    const bool canFd = SettingsValue::isDecimalOne(db->getGeneralSettingsValue(QStringLiteral("canfd_supported")));
    ui->edtMPGBuffer->setText(value("j1939fd_multipgbuffer"));
    bool ok = false;
    const qulonglong multiPg = value("j1939fd_11bitmultipg").trimmed().toULongLong(&ok, 10);
    ui->cbFD11bitMulti->setChecked(ok && (multiPg & 0xFF) == 1);
    for (QWidget *widget : {static_cast<QWidget *>(ui->cbFD11bitMulti), static_cast<QWidget *>(ui->lblFD),
                            static_cast<QWidget *>(ui->edtMPGBuffer)})
        widget->setEnabled(canFd);

    ui->cbBitwiseMapping->hide();
    setEnabled(lineIsJ1939());

    // What the page shows now is what its save leaves alone; then the
    // values the user typed come back.
    mShown.take([this] { storeShown(); });
    mShown.afterFill(this);
}

void J1939SettingsForm::saveData()
{
    if (!mProjectDatabase)
        return;
    SettingsPage::takeQueuedNotices(this);
    storeShown();
}

void J1939SettingsForm::storeShown()
{
    if (!SettingsPage::lineExists(mProjectDatabase, mCurrentLine))
        return;
    // Nothing can be edited on a line of another protocol, and its save
    // would give that line J1939 elements.
    if (!lineIsJ1939())
        return;
    SettingsPage::SavingScope saving(mSaving, this, &mShown);
    ObjectDataBase *db = mProjectDatabase;

    // A NAME element is written only where the cell differs from what the
    // line reads: a line beyond the end of a list reads the last element,
    // and writing that back would pad the list.
    const quint8 line = mCurrentLine;
    for (int row = 0; row < NameRows; ++row) {
        const QTableWidgetItem *item = ui->tableWidget->item(row, 0);
        if (!item)
            continue;
        const QString key = QLatin1String(NameKeys[row]);
        const QString text = item->text();
        mShown.put(SettingsPage::ShownTexts::lineKey(key, line), text, [db, &key, &text, line] {
            return text == db->getJ1939SettingsValueLine(key, line) || db->setJ1939SettingsValueLine(key, text, line);
        });
    }

    auto storeItem = [this, db](const QString &key, const QString &text) {
        mShown.put(key, text, [db, &key, &text] { return db->setJ1939SettingsValue(key, text); });
    };
    auto store = [&storeItem](const char *key, const QString &text) { storeItem(QLatin1String(key), text); };
    auto storeSwitch = [&store](const char *key, const QCheckBox *box) {
        store(key, SettingsValue::switchText(box->isChecked()));
    };
    auto storeCount = [&store](const char *key, const QSpinBox *spin) { store(key, QString::number(spin->value())); };
    // The SDG fields cut a longer stored text to their limit; the stored
    // text is replaced only once the user has edited the field.
    auto storeEdited = [&store](const char *key, const QLineEdit *edit) {
        if (edit->isModified())
            store(key, edit->text());
    };

    storeSwitch("addresscapable", ui->cbAddressClaiming);
    storeSwitch("bamsupport", ui->cbBam);
    storeCount("bamcycletime", ui->spBamCycleTime);
    storeSwitch("cmdtsupport", ui->cbCMDT);
    storeCount("cmdtpackets", ui->spCMDTMax);
    storeSwitch("safetysupport", ui->cbJ1939Safety);
    storeEdited("sdm_loop_counter", ui->edtSDGLoopCounter);
    storeEdited("sdm_timer_interval", ui->edtSDGTimer);
    storeSwitch("nmea2000support", ui->cbNmea2000);
    storeSwitch("diagsupport", ui->cbDiag);
    storeSwitch("diagtoolsupport", ui->cbDiagTool);
    storeSwitch("requestsupport", ui->cbRequest);
    storeSwitch("cia510serversupport", ui->cbCiA510Server);
    storeSwitch("cia510clientsupport", ui->cbCiA510Client);
    storeSwitch("propsupport", ui->cbProp);
    storeSwitch("dynsupport", ui->cbDyn);
    storeSwitch("bitwisemapping", ui->cbBitwiseMapping);
    storeSwitch("recalladdrclaims", ui->cbRecAllAddrClaims);
    storeCount("txindication_cnt", ui->spTxInd);
    storeCount("rxindication_cnt", ui->spRxInd);
    storeCount("rxcheckindication_cnt", ui->spCheckRxInd_2);
    storeCount("canindication_cnt", ui->spCanInd);
    storeCount("requestindication_cnt", ui->spReqInd);
    storeCount("acknowledgeindication_cnt", ui->spAckInd);
    storeCount("nmea2000groupindication_cnt", ui->spNmeaGroupInd);

    for (int n = 1; n <= DiagnosticMessages; ++n) {
        if (n == 9)
            continue;
        if (const QCheckBox *box = supportedBox(ui->tblDiagnostic, n - 1))
            storeItem(QStringLiteral("diagsupport_dm%1").arg(n), SettingsValue::switchText(box->isChecked()));
    }
    for (int n = 1; n <= DiagnosticMessages; ++n) {
        if (const QCheckBox *box = supportedBox(ui->tblDiagnosticTool, n - 1))
            storeItem(QStringLiteral("diagsupport_dmtool%1").arg(n), SettingsValue::switchText(box->isChecked()));
    }

    store("dm_receivesize", ui->leReceiveSize->text());
    store("dm_transmitsize", ui->leTransmitSize->text());
    store("dmtool_receivesize", ui->leReceiveSizeTool->text());
    store("dmtool_transmitsize", ui->leTransmitSizeTool->text());
    store("j1939fd_multipgbuffer", ui->edtMPGBuffer->text());
    storeSwitch("j1939fd_11bitmultipg", ui->cbFD11bitMulti);
}

void J1939SettingsForm::handleExpertMode(bool)
{
    // Nothing on this page depends on the expert mode.
}

void J1939SettingsForm::on_cbDiag_stateChanged(int)
{
    const bool on = ui->cbDiag->isChecked();
    ui->tblDiagnostic->setEnabled(on);
    ui->leReceiveSize->setEnabled(on);
    ui->leTransmitSize->setEnabled(on);
}

void J1939SettingsForm::on_cbDiagTool_stateChanged(int)
{
    const bool on = ui->cbDiagTool->isChecked();
    ui->tblDiagnosticTool->setEnabled(on);
    ui->leReceiveSizeTool->setEnabled(on);
    ui->leTransmitSizeTool->setEnabled(on);
}

void J1939SettingsForm::on_cbNmea2000_stateChanged(int)
{
    const bool on = ui->cbNmea2000->isChecked();
    ui->lblNmeaGroupInd->setEnabled(on);
    ui->spNmeaGroupInd->setEnabled(on);
}

void J1939SettingsForm::on_cbJ1939Safety_stateChanged(int)
{
    const bool on = ui->cbJ1939Safety->isChecked();
    ui->edtSDGLoopCounter->setEnabled(on);
    ui->edtSDGTimer->setEnabled(on);
}

void J1939SettingsForm::on_cbCiA510Server_stateChanged(int)
{
    // The main window reads the stored switch when it builds a line's
    // pages; the page itself changes nothing.
}
