#include "platform/linux/colours.h"

#include "platform/linux/dialogunits.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QPainter>
#include <QSettings>

namespace {

// Qt's colour dialog writes the custom colours into the user's Qt settings when it is destroyed, and every
// Qt program reloads them from there. Ours live for one process only, so the dialog is destroyed while the
// per-user settings path points into /dev/null, where no folder can be created and nothing is written.
void destroyWithoutSavingCustomColours(QColorDialog* chooser)
{
    const QString userPath =
        QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QtProject")).fileName())
            .absolutePath();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    delete chooser;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userPath);
}

} // namespace

QColor colourFromColorref(uint32_t colorref)
{
    return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

uint32_t colorrefFromColour(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return uint32_t(rgb.red()) | uint32_t(rgb.green()) << 8 | uint32_t(rgb.blue()) << 16;
}

ColourChoice chooseColourWithQt(QWidget* parent, uint32_t initial, uint32_t (&customColours)[16])
{
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, colourFromColorref(customColours[i]));
    auto* chooser = new QColorDialog(colourFromColorref(initial), parent);
    chooser->setOption(QColorDialog::DontUseNativeDialog);
    ColourChoice choice;
    choice.confirmed = chooser->exec() == QDialog::Accepted;
    if (choice.confirmed)
        choice.colour = colorrefFromColour(chooser->selectedColor());
    for (int i = 0; i < 16; ++i)
        customColours[i] = colorrefFromColour(QColorDialog::customColor(i));
    destroyWithoutSavingCustomColours(chooser);
    return choice;
}

ColourSwatch::ColourSwatch(QWidget* parent) : QAbstractButton(parent)
{
    setText(QStringLiteral("000000"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

uint32_t ColourSwatch::colour() const
{
    bool ok = false;
    const uint value = text().toUInt(&ok, 10);
    return ok ? uint32_t(value) : 0;
}

void ColourSwatch::setColour(uint32_t colorref)
{
    setText(QString::number(colorref));
    setAccessibleDescription(colourFromColorref(colorref).name());
}

QSize ColourSwatch::sizeHint() const
{
    return {unitsAcross(fontMetrics(), 19), unitsDown(fontMetrics(), 14)};
}

QSize ColourSwatch::minimumSizeHint() const
{
    return sizeHint();
}

void ColourSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect();
    const QColor fill = colourFromColorref(colour());
    painter.fillRect(box, Qt::black);
    painter.fillRect(box.adjusted(1, 1, -1, -1), fill);
    if (!hasFocus())
        return;
    // Every other pixel of the frame 3 pixels inside the edge, in black or white, whichever stands out.
    const QRect frame = box.adjusted(3, 3, -3, -3);
    if (frame.isEmpty())
        return;
    const QColor dot = qGray(fill.rgb()) >= 128 ? Qt::black : Qt::white;
    auto plot = [&](int x, int y) {
        if ((x + y) % 2 == 0)
            painter.fillRect(x, y, 1, 1, dot);
    };
    for (int x = frame.left(); x <= frame.right(); ++x) {
        plot(x, frame.top());
        plot(x, frame.bottom());
    }
    for (int y = frame.top() + 1; y < frame.bottom(); ++y) {
        plot(frame.left(), y);
        plot(frame.right(), y);
    }
}
