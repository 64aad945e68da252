// EnergyBus Apply on the largest device list (13 entries) with the largest
// controller maxima that Apply accepts: the time from Apply to the review
// dialog (the build, the variable names and the comparison run). The
// review is answered "reject", so the project stays as it was.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTextStream>

#include "energybusbuilder.h"
#include "guiresources.h"
#include "objectdatabase.h"
#include "pavrost.h"
#include "prompt.h"

namespace {

// Measures one Apply click without a user by standing in for the program's prompts. main first
// looks for the highest device maxima that pass the bounds check, then fills a project with them,
// installs this prompt, starts the timer and triggers Apply. A dialog reaching exec() stores the
// elapsed time and is rejected; a message box only leaves its text in refused. An elapsed value
// still at -1 therefore tells main that the review was not reached. The timer is held by reference
// and must outlive the prompt.
class StopAtReview : public Prompt
{
public:
    explicit StopAtReview(QElapsedTimer &timer)
        : mTimer(timer)
    {
    }
    int exec(QDialog *) override
    {
        elapsed = mTimer.elapsed();
        return QDialog::Rejected;
    }
    int message(const Message &box) override
    {
        refused = box.text;
        return QMessageBox::Ok;
    }
    qint64 elapsed = -1;
    QString refused;

private:
    QElapsedTimer &mTimer;
};

const QStringList Entries = {"EnergyBus Controller", "Battery", "Battery", "Battery", "Motor Controller Unit",
                             "Motor Controller Unit", "Display", "Display", "Load Monitoring Device",
                             "Security Device/Extension", "Voltage Converter",
                             "Manufacturer specific device (passive)", "Manufacturer specific device (active)"};
const QStringList Kinds = {"bat", "mcu", "hmi", "lmd", "sec", "vc", "manup", "manua"};

void setMaxima(ObjectDataBase &db, int extra)
{
    db.setEnergyBusSettingsValue(QStringLiteral("ebc_max_dev_number"), QStringLiteral("126"));
    // These counts must match Entries, which holds three batteries, two motor controllers, two
    // displays and one each of the other kinds. Each maximum is the local count plus extra: with
    // extra at 120, "bat" gets 123 and "mcu" 122.
    QMap<QString, int> local = {{"bat", 3}, {"mcu", 2}, {"hmi", 2}, {"lmd", 1},
                                {"sec", 1}, {"vc", 1},  {"manup", 1}, {"manua", 1}};
    for (const QString &kind : Kinds)
        db.setEnergyBusSettingsValue(QStringLiteral("ebc_max_%1_number").arg(kind),
                                     QString::number(local.value(kind) + extra));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, which is when Qt picks its platform
    // plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Brelvant"));
    initGuiResources();
    QTextStream out(stdout);

    ObjectDataBase templateDb;
    if (!templateDb.openDataBase(QStringLiteral(":/databases/data/p454_database.data"), true))
        return 1;
    // The largest common number of external devices per kind that fits.
    int extra = 120;
    // Counting down makes the first value without a violation the largest one. Each step uses a
    // new probe database, so the measured project is not touched by the search.
    for (; extra > 0; --extra) {
        ObjectDataBase probe;
        probe.createNewDataBase();
        setMaxima(probe, extra);
        EnergyBusBuilder builder;
        builder.setComponentCount(QStringLiteral("ebc"), 1);
        // Subtracting extra gives back the local count, for example 123 - 120 = 3 batteries.
        for (const QString &kind : Kinds)
            builder.setComponentCount(kind, quint8(probe.getEnergyBusSettingsValue(
                                                      QStringLiteral("ebc_max_%1_number").arg(kind)).toInt() - extra));
        if (builder.boundsViolation(&probe, &templateDb).isEmpty())
            break;
    }

    ObjectDataBase project;
    if (!project.createNewDataBase())
        return 1;
    project.setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QString::number(Entries.size()));
    // Keys and the number in front of each name count from 1: the first entry is stored under
    // device_1 as "1 EnergyBus Controller".
    for (int i = 0; i < Entries.size(); ++i)
        project.setEnergyBusSettingsValue(QStringLiteral("device_%1").arg(i + 1),
                                          QStringLiteral("%1 %2").arg(i + 1).arg(Entries.at(i)));
    // The 10 is the position of the security device in Entries, so it has to follow when the list
    // is reordered.
    project.setEnergyBusSettingsValue(QStringLiteral("sec_10_kind"), QStringLiteral("1"));
    setMaxima(project, extra);

    Pavrost page;
    page.setProjectDatabase(&project);
    page.saveData();
    QElapsedTimer timer;
    StopAtReview prompt(timer);
    Prompt::install(&prompt);
    // Started only after the page is set up and saved, so that work stays out of the figure.
    timer.start();
    page.on_btnApply_clicked();
    Prompt::install(nullptr);

    if (prompt.elapsed < 0) {
        out << "Apply refused: " << prompt.refused << "\n";
        return 1;
    }
    // The 126 in this text repeats the ebc_max_dev_number set in setMaxima; change both together.
    out << "EnergyBus Apply, " << Entries.size() << " entries, 126 devices, " << extra
        << " external devices per kind: " << prompt.elapsed << " ms up to the review\n";
    return 0;
}
