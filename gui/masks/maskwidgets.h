#ifndef MASKWIDGETS_H
#define MASKWIDGETS_H

// Small builders for the forms of the service and single-value masks,
// which name their controls so that handlers bind to them by name.

#include <QFont>
#include <QLabel>
#include <QSpinBox>

namespace maskwidgets {

template<class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum, int step,
                         const QString &suffix, int value)
{
    auto *box = named(new QSpinBox(parent), name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    box->setValue(value);
    return box;
}

// The 12-point bold, italic, underlined title of a single-object mask.
inline QLabel *title(QWidget *parent, const char *name, const QString &text)
{
    auto *label = named(new QLabel(text, parent), name);
    QFont font = label->font();
    font.setPointSize(12);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

} // namespace maskwidgets

#endif // MASKWIDGETS_H
