// The colours of the configuration dialog: the swatches that show them, and the colour chooser a swatch opens.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <cstdint>
#include <functional>

// Colours are COLORREF values, 0x00BBGGRR: red in the lowest byte. The top byte is ignored.
QColor colourFromColorref(uint32_t colorref);
uint32_t colorrefFromColour(const QColor& colour);

// A colour swatch. Its colour lives in its text only, as the COLORREF written as an unsigned decimal number
// ("65535" is yellow). It paints a filled box with a black border, and a dotted frame 3 pixels inside its edge
// while it has the keyboard focus.
class ColourSwatch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    // The colour of the text; a text that is not an unsigned 32-bit decimal number reads as 0, black.
    uint32_t colour() const;
    void setColour(uint32_t colorref);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One run of a colour chooser: whether the user confirmed, and the colour chosen (a COLORREF) if so.
struct ColourChoice {
    bool confirmed = false;
    uint32_t colour = 0;
};

// Runs a colour chooser that starts at `initial`, offers the sixteen custom colours and leaves the user's
// custom colours in the array afterwards, confirmed or not.
using ColourChooser = std::function<ColourChoice(QWidget* parent, uint32_t initial, uint32_t (&customColours)[16])>;

// The stock chooser: Qt's colour dialog (never the desktop's, which keeps custom colours of its own). The custom
// colours come from the array and go back to it, and nothing of them is written to disk.
ColourChoice chooseColourWithQt(QWidget* parent, uint32_t initial, uint32_t (&customColours)[16]);
