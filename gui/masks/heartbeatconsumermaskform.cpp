#include "heartbeatconsumermaskform.h"

#include "ui_heartbeatconsumermaskform.h"

#include "cnumber.h"
#include "tablerowmenu.h"

#include <QAction>
#include <QSpinBox>

namespace {
constexpr int ColNode = 0;
constexpr int ColTime = 1;
constexpr int RowHeight = 25;
constexpr int SpinHeight = 22;
} // namespace

HeartbeatConsumerMaskForm::HeartbeatConsumerMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::HeartbeatConsumerMaskForm)
{
    ui->setupUi(this);
    // Bits 24 to 31 are reserved and written 0.
    mEntries = std::make_unique<StoredEntries>(ui->tblConsumer, 4, 0x00FFFFFFu);
    mEntries->bindSpinField(ColNode, 16, 0xFF, 127);
    mEntries->bindSpinField(ColTime, 0, 0xFFFF, 65535);
    mAddAction = new QAction(tr("Add entry"), this);
    mDeleteAction = new QAction(tr("Delete entry"), this);
    connect(mAddAction.data(), &QAction::triggered, this, &HeartbeatConsumerMaskForm::addEntry);
    connect(mDeleteAction.data(), &QAction::triggered, this, &HeartbeatConsumerMaskForm::deleteEntry);
    connect(ui->tblConsumer, &QWidget::customContextMenuRequested, this,
            &HeartbeatConsumerMaskForm::displayContextMenu);
}

HeartbeatConsumerMaskForm::~HeartbeatConsumerMaskForm()
{
    delete ui;
}

QString HeartbeatConsumerMaskForm::entryText(quint32 value)
{
    return tr("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

bool HeartbeatConsumerMaskForm::createEntry(ObjectDataBase *db, quint8 line, quint16 index, quint8 sub)
{
    if (!db)
        return false;
    // Sub-index 1 is the model of every entry; without it the lowest
    // entry stands in, so that no row is lost.
    quint8 model = 1;
    if (!db->existSubIndex(line, index, 1)) {
        const QList<quint8> entries = db->getSubIndices(line, index, 1);
        if (entries.isEmpty())
            return false;
        model = entries.first();
    }
    return db->copySubIndex(line, index, model, sub);
}

QSpinBox *HeartbeatConsumerMaskForm::spinBox(int row, int column) const
{
    return qobject_cast<QSpinBox *>(ui->tblConsumer->cellWidget(row, column));
}

void HeartbeatConsumerMaskForm::insertRow(int row, int node, int time)
{
    QTableWidget *table = ui->tblConsumer;
    table->insertRow(row);
    table->setRowHeight(row, RowHeight);

    auto *nodeBox = new QSpinBox(this);
    nodeBox->setRange(0, 127);
    nodeBox->setValue(node);
    auto *timeBox = new QSpinBox(this);
    timeBox->setRange(0, 65535);
    timeBox->setSingleStep(100);
    timeBox->setSuffix(tr(" ms"));
    timeBox->setValue(time);
    for (QSpinBox *box : {nodeBox, timeBox}) {
        box->setMaximumHeight(SpinHeight);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, &HeartbeatConsumerMaskForm::displayContextMenu);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { setModified(true); });
        box->installEventFilter(this);
    }
    table->setCellWidget(row, ColNode, nodeBox);
    table->setCellWidget(row, ColTime, timeBox);
}

bool HeartbeatConsumerMaskForm::updateData()
{
    bindEntries(*mEntries);
    // Sub-index 0 is not read: every entry present gets its row.
    mEntries->fill([this](int row, const StoredEntries::Record &) { insertRow(row, 0, 0); });
    setModified(false);
    return true;
}

bool HeartbeatConsumerMaskForm::saveData()
{
    // New entries are copies of sub-index 1 (or of the lowest entry).
    saveEntries(*mEntries, StoredEntries::Rules());
    return true;
}

void HeartbeatConsumerMaskForm::addEntry()
{
    QTableWidget *table = ui->tblConsumer;
    const int current = table->currentRow();
    if (current < 0 || table->rowCount() >= MaxEntries)
        return;
    // The new row's number counted from 1, as far as node-IDs go.
    insertRow(current + 1, qMin(current + 2, 127), 1000);
    setModified(true);
}

void HeartbeatConsumerMaskForm::deleteEntry()
{
    // The first row becomes sub-index 1, the model of every entry.
    const int current = ui->tblConsumer->currentRow();
    if (current <= 0)
        return;
    ui->tblConsumer->removeRow(current);
    setModified(true);
}

void HeartbeatConsumerMaskForm::displayContextMenu(const QPoint &point)
{
    TableRowMenu::show(this, ui->tblConsumer, sender(), point, mAddAction, mDeleteAction);
}

bool HeartbeatConsumerMaskForm::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over a spin box of the table scrolls instead of changing
    // the value.
    if (event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(this, event);
        return true;
    }
    return BaseObjectMask::eventFilter(watched, event);
}
