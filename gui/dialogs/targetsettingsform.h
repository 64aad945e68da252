#ifndef TARGETSETTINGSFORM_H
#define TARGETSETTINGSFORM_H

#include <QMap>
#include <QPointer>
#include <QWidget>

class AnsiCHighlighter;

namespace Ui {
class TargetSettingsForm;
}

// One additional hardware target of the generated stack configuration: the
// CPU timer interval, the byte order, the two CAN filter switches, the
// target define and a text of target-specific C defines. The form keeps
// nothing of its own; its owner pushes the values in and takes them out
// and decides where they are stored. Nothing is checked.
class TargetSettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit TargetSettingsForm(QWidget *parent = nullptr);
    ~TargetSettingsForm() override;

    // Timer interval (µs), byte order (0 little, 1 big endian), CAN filter,
    // group filter, defines, target define. An index without entry leaves
    // the byte-order box empty.
    void setValues(unsigned int timer, unsigned char endian, unsigned char filter,
                   unsigned char groupFilter, const QString &defines, const QString &targetId);
    // The same six values. The timer text reads in C notation (0 when it is
    // no unsigned 32-bit number); an empty byte-order box gives 255. A
    // value whose widget is missing keeps what the caller passed.
    void getValues(unsigned int &timer, unsigned char &endian, unsigned char &filter,
                   unsigned char &groupFilter, QString &defines, QString &targetId);

    // What the form shows, by the item names of the stored target
    // ("timer", "endianess", "fullcan", "groupfilter", "defines",
    // "targetid"), as texts: the cells as typed, the byte-order index, "1"
    // or "0" for a switch.
    QMap<QString, QString> shownTexts() const;
    // Shows one of these texts again; an unknown name changes nothing.
    void showText(const QString &name, const QString &text);

private:
    Ui::TargetSettingsForm *ui;
    QPointer<AnsiCHighlighter> mHighlighter;
};

#endif // TARGETSETTINGSFORM_H
