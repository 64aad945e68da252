// The pages "General Settings" and "J1939 Settings": the open project's
// settings keys with the value of each project, equal keys hidden; and the
// take-over of a differing general setting from the other project.

#include "projectdiffdialog.h"

#include "ui_projectdiffdialog.h"

#include "cohelper.h"
#include "prompt.h"
#include "projectdiffitem.h"

#include <QDebug>
#include <QMenu>

namespace {

// "0" stands for an unset value.
QString normalisedSetting(const QString &value)
{
    return value == QLatin1String("0") ? QString() : value;
}

QTableWidgetItem *settingCell(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return cell;
}

} // namespace

int ProjectDiffDialog::fillSettingsTable(QTableWidget *table, SettingsKind kind)
{
    table->setRowCount(0);
    if (!bothDatabases())
        return 0;
    ObjectDataBase *open = mProjectDatabase.data();
    ObjectDataBase *other = mAdditionalDatabase.data();
    const bool general = kind == SettingsKind::General;
    auto valueOf = [general](ObjectDataBase *db, const QString &key) {
        return general ? db->getGeneralSettingsValue(key) : db->getJ1939SettingsValue(key);
    };

    // Keys that only the other project has are not listed.
    const QStringList keys = general ? open->getGeneralSettingsKeys() : open->getJ1939SettingsKeys();
    const QBrush red(ProjectDiff::DifferentColour);
    int differing = 0;
    int row = 0;
    for (const QString &key : keys) {
        const QString mine = valueOf(open, key);
        const QString theirs = valueOf(other, key);
        table->insertRow(row);
        QTableWidgetItem *cells[] = {settingCell(COHelper::convertDbNames(key)), settingCell(mine),
                                     settingCell(theirs)};
        cells[0]->setData(Qt::UserRole, key);
        const bool differs = normalisedSetting(mine) != normalisedSetting(theirs);
        if (differs) {
            for (QTableWidgetItem *cell : cells)
                cell->setForeground(red);
            cells[1]->setData(Qt::UserRole, ProjectDiff::DifferingSettingMarker);
            ++differing;
        }
        for (int column = 0; column < 3; ++column)
            table->setItem(row, column, cells[column]);
        table->setRowHidden(row, !differs);
        ++row;
    }
    // One empty row stays below the keys.
    table->insertRow(row);
    table->setRowHidden(row, false);
    mDifferenceCount += differing;
    return differing;
}

void ProjectDiffDialog::checkForGeneralSettingsDifferences()
{
    const int differing = fillSettingsTable(ui->tblGeneralSettings, SettingsKind::General);
    if (!bothDatabases())
        return;
    if (differing == 0) {
        ui->lblTempStatus->setText(QStringLiteral("No differences found."));
        ui->lblTempStatus->show();
    } else {
        ui->lblTempStatus->hide();
    }
}

void ProjectDiffDialog::checkJ1939Settings()
{
    fillSettingsTable(ui->tblJ1939Settings, SettingsKind::J1939);
}

void ProjectDiffDialog::on_tblGeneralSettings_customContextMenuRequested(const QPoint &position)
{
    // While the assistant's configuration is reviewed, settings are taken
    // over only in expert mode, like the tree's merge actions.
    if (mEBWizardMode && !mExpertMode)
        return;
    QTableWidget *table = ui->tblGeneralSettings;
    QTableWidgetItem *cell = table->itemAt(position);
    if (!cell)
        return;
    // The menu acts on the row under the pointer.
    const int row = cell->row();
    table->setCurrentCell(row, cell->column());
    qDebug() << "currentRow : " << row;
    QTableWidgetItem *marker = table->item(row, 1);
    if (!marker || marker->data(Qt::UserRole).toInt() != ProjectDiff::DifferingSettingMarker)
        return;
    QMenu menu(this);
    menu.addAction(mTakeOverSettingAction);
    Prompt::current().exec(&menu, table->viewport()->mapToGlobal(position));
}

void ProjectDiffDialog::takeOverSetting()
{
    QTableWidget *table = ui->tblGeneralSettings;
    const int row = table->currentRow();
    QTableWidgetItem *name = row >= 0 ? table->item(row, 0) : nullptr;
    if (!name || !bothDatabases())
        return;
    const QString key = name->data(Qt::UserRole).toString();
    if (key.isEmpty())
        return;
    // The value as the other project stores it, not as the cell shows it.
    mProjectDatabase->setGeneralSettingsValue(key, mAdditionalDatabase->getGeneralSettingsValue(key));

    mDifferenceCount = 0;
    checkForCANopenDifferences();
    checkForJ1939Differences();
    checkForGeneralSettingsDifferences();
    checkForCANIDDifferences();
}
