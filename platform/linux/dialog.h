// The configuration dialog: the figure size and the difficulty on two sliders, the nine body colours on
// swatches that open a colour chooser, OK and Cancel, and an about box with the contact address.
#pragma once

#include "platform/linux/about.h"
#include "platform/linux/colours.h"

#include <string>

#include <QDialog>
#include <cstdint>

class QGroupBox;
class QLayout;
class QPushButton;
class QSlider;

// The dialog. Its controls carry their ids as object names: "1000" size slider, "1011" difficulty slider,
// "1005" head, "1001" torso, "1006" upper arm, "1004" lower arm, "1002" upper leg, "1003" lower leg,
// "1008" rope, "1009" chalk bag, "1010" boots, "1" OK, "2" Cancel, "1007" contact button.
class ScreenSaverConfigureDialog : public QDialog {
    Q_OBJECT

public:
    // Reads the settings from the store (the given file, or the per-user store when the name is empty); the
    // colour chooser offers and keeps the custom colours in the array given, which lives for the process.
    ScreenSaverConfigureDialog(const std::string& settingsFile, uint32_t (&customColours)[16],
                               QWidget* parent = nullptr);

    void setColourChooser(ColourChooser chooser);
    void setUrlOpener(UrlOpener opener);

    // OK: stores all eleven settings and closes with result 1. When they cannot be stored, a message box
    // names the file and the reason and the dialog stays open.
    void accept() override;

private:
    // The parts of the dialog, built in this order by the constructor.
    QLayout* buildSliders(const QFontMetrics& metrics, int margin);
    QGroupBox* buildColours(const QFontMetrics& metrics);
    QGroupBox* buildAboutBox(const QIcon& icon, const QFontMetrics& metrics, int margin, int gap);
    QLayout* buildButtons(const QFontMetrics& metrics);
    void orderTabs();
    // Shows the stored settings on the sliders and swatches.
    void loadStore();

    void chooseColour(ColourSwatch* swatch);
    // Writes the settings; on failure gives the reason.
    bool saveSettings(QString& reason);

    std::string settingsFile_;
    uint32_t (&customColours_)[16];
    QSlider* sizeSlider_ = nullptr;
    QSlider* difficultySlider_ = nullptr;
    ColourSwatch* swatches_[9] = {};
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* contactButton_ = nullptr;
    ColourChooser chooser_;
    UrlOpener urlOpener_;
};

// Shows the dialog modally (a QApplication must exist); 1 when the user saved with OK, 0 for Cancel.
// The dialog as --config runs it, with the colour chooser's custom colours of this process (none at start: they
// last for the process's life, across every opening of the chooser, and are never stored).
int runConfigureDialog(const std::string& settingsFile, QWidget* parent = nullptr);
