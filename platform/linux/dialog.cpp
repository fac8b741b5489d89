/*
 * Builds the configuration dialog, fills it from the settings store and writes the values back on
 * OK. The controls themselves hold the edited values: loading sets the sliders and swatches, and
 * saving reads them again, with no other copy in between. One table ties each swatch to its body
 * colour, so building, loading and saving must walk it with the same index. The constructor
 * creates the controls first, then lays them out, and only then links the tab order and loads the
 * settings. The colour chooser and link opener are replaceable functions, looked up at each click.
 */
#include "platform/linux/dialog.h"

#include "platform/linux/dialogunits.h"
#include "platform/linux/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#ifndef VELLOMAR_ABOUT_VERSION
#error "VELLOMAR_ABOUT_VERSION must give the version shown in the about box (major.minor)"
#endif

namespace {

// The swatches in the dialog's order (also the tab order), each with its colour, its label and its place in the
// three columns of the colour box.
struct SwatchPlace {
    // Becomes the swatch's object name, in decimal.
    int id;
    BodyColour colour;
    // The ampersand marks the shortcut letter, which moves the focus to the swatch through the
    // label's buddy.
    const char* label;
    // A column of the box from 0 to 2, not of the grid: each takes three grid columns (label,
    // swatch, gap), so column 1 has its label in grid column 3 and its swatch in 4.
    int column;
    int row;
};
// An entry's index is also its index in swatches_. Reordering entries changes the tab order, which
// breaks after the sixth, but not which setting a swatch stores, since that goes by the colour
// field.
constexpr SwatchPlace kSwatches[9] = {
    {1005, BodyColour::Head, "&Head", 0, 0},          {1006, BodyColour::UpperArm, "U&pper Arm", 0, 1},
    {1004, BodyColour::LowerArm, "Lower &Arm", 0, 2}, {1001, BodyColour::Torso, "&Torso", 1, 0},
    {1002, BodyColour::UpperLeg, "&Upper Leg", 1, 1}, {1003, BodyColour::LowerLeg, "&Lower Leg", 1, 2},
    {1008, BodyColour::Rope, "&Rope", 2, 0},          {1009, BodyColour::ChalkBag, "&Chalk Bag", 2, 1},
    {1010, BodyColour::Boots, "&Boots", 2, 2},
};

// These ids serve as object names, by which a control can be found in the dialog, so they must
// stay distinct from each other and from the swatch ids.
constexpr int kSizeSliderId = 1000;
constexpr int kDifficultySliderId = 1011;
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr int kContactId = 1007;

QString idName(int id)
{
    return QString::number(id);
}

// A slider's id and range.
struct SliderRange {
    int id;
    int minimum;
    int maximum;
};

// A slider box: the captions at its two ends above the slider, which it makes and hands back in `slider`.
QGroupBox* sliderBox(const QString& title, const QString& low, const QString& high, SliderRange range,
                     const QFontMetrics& metrics, QSlider*& slider)
{
    // The box, labels and slider start without a parent; the grid gives its widgets to the box,
    // and the dialog's layout later takes the box.
    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(low), 0, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel(high), 0, 1, Qt::AlignRight);
    slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(idName(range.id));
    // A shortcut mark belongs to the visible title only and would be noise in the accessible name.
    slider->setAccessibleName(QString(title).remove(QLatin1Char('&')));
    slider->setRange(range.minimum, range.maximum);
    slider->setSingleStep(1);
    // Page keys move one step, like the arrow keys, instead of Qt's default of ten.
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksAbove);
    slider->setTickInterval(1);
    slider->setMinimumWidth(unitsAcross(metrics, 83));
    grid->addWidget(slider, 1, 0, 1, 2);
    return box;
}

// The colour box's labels share one width, and the space between its three columns grows with the dialog.
void spaceColourColumns(QGridLayout* grid, QLabel* const (&labels)[9], const QFontMetrics& metrics)
{
    // The widest of the nine labels sets the width for all three label columns, so the swatches
    // line up at equal distances.
    int labelWidth = 0;
    for (QLabel* label : labels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (int column = 0; column < 3; ++column) {
        grid->setColumnMinimumWidth(column * 3, labelWidth + unitsAcross(metrics, 4));
        if (column < 2) {
            // Only the gaps between columns, grid columns 2 and 5, stretch; the last column has no
            // gap after it. They take up the spare width when another row makes the dialog wider.
            grid->setColumnMinimumWidth(column * 3 + 2, unitsAcross(metrics, 6));
            grid->setColumnStretch(column * 3 + 2, 1);
        }
    }
}

// Decodes the path's bytes as a file name in the system's encoding, for display only.
QString shownPath(const std::string& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

} // namespace

// The custom colour array is held by reference, so it must outlive the dialog. The stock chooser
// and opener are set here and can be replaced before the first click.
ScreenSaverConfigureDialog::ScreenSaverConfigureDialog(const std::string& settingsFile, uint32_t (&customColours)[16],
                                                       QWidget* parent)
    : QDialog(parent), settingsFile_(settingsFile), customColours_(customColours), chooser_(chooseColourWithQt),
      urlOpener_(openUrlOnDesktop)
{
    setWindowTitle(QStringLiteral("Configure"));
    const QIcon icon = saverIcon();
    setWindowIcon(icon);
    const QFontMetrics metrics = fontMetrics();
    const int margin = unitsAcross(metrics, 7);
    const int gap = unitsDown(metrics, 4);

    QLayout* sliderRow = buildSliders(metrics, margin);
    QGroupBox* colourBox = buildColours(metrics);
    QGroupBox* aboutBox = buildAboutBox(icon, metrics, margin, gap);
    QLayout* buttonRow = buildButtons(metrics);
    // Adding the parts to this layout makes their widgets children of the dialog.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(gap);
    layout->addLayout(sliderRow);
    layout->addWidget(colourBox);
    layout->addWidget(aboutBox);
    layout->addLayout(buttonRow);
    // Keeps the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Needs the widgets in one window, since setTabOrder refuses widgets of different windows; it
    // therefore follows the layout. Loading needs the sliders with their ranges already set.
    orderTabs();
    loadStore();
}

// Size and difficulty side by side at the top.
QLayout* ScreenSaverConfigureDialog::buildSliders(const QFontMetrics& metrics, int margin)
{
    auto* sizeBox = sliderBox(QStringLiteral("Climber Size"), QStringLiteral("Small"), QStringLiteral("Large"),
                              {kSizeSliderId, kMinSize, kMaxSize}, metrics, sizeSlider_);
    auto* difficultyBox =
        sliderBox(QStringLiteral("Difficulty"), QStringLiteral("Easier"), QStringLiteral("Harder"),
                  {kDifficultySliderId, kMinHoldSpacing, kMaxHoldSpacing}, metrics, difficultySlider_);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(margin);
    // Equal stretch keeps both slider boxes growing alike.
    sliderRow->addWidget(sizeBox, 1);
    sliderRow->addWidget(difficultyBox, 1);
    return sliderRow;
}

// The colour box: three columns of label and swatch, each swatch opening the colour chooser.
QGroupBox* ScreenSaverConfigureDialog::buildColours(const QFontMetrics& metrics)
{
    auto* colourBox = new QGroupBox(QStringLiteral("&Colours"));
    auto* colourGrid = new QGridLayout(colourBox);
    colourGrid->setHorizontalSpacing(unitsAcross(metrics, 4));
    colourGrid->setVerticalSpacing(unitsDown(metrics, 4));
    QLabel* colourLabels[9] = {};
    for (int i = 0; i < 9; ++i) {
        const SwatchPlace& place = kSwatches[i];
        auto* label = new QLabel(QString::fromLatin1(place.label));
        auto* swatch = new ColourSwatch;
        swatch->setObjectName(idName(place.id));
        // The label's text still has its shortcut mark here: "Lower &Arm" becomes "Lower Arm
        // colour".
        swatch->setAccessibleName(QString(label->text()).remove(QLatin1Char('&')) + QStringLiteral(" colour"));
        label->setBuddy(swatch);
        const int column = place.column * 3;
        colourGrid->addWidget(label, place.row, column);
        colourGrid->addWidget(swatch, place.row, column + 1);
        // The lambda captures this swatch's own pointer, so one handler serves all nine.
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] { chooseColour(swatch); });
        swatches_[i] = swatch;
        colourLabels[i] = label;
    }
    spaceColourColumns(colourGrid, colourLabels, metrics);
    return colourBox;
}

// The about box: the icon at the left, the text and the contact button centred.
QGroupBox* ScreenSaverConfigureDialog::buildAboutBox(const QIcon& icon, const QFontMetrics& metrics, int margin,
                                                     int gap)
{
    auto* aboutBox = new QGroupBox(QStringLiteral("About Vellomar"));
    auto* aboutGrid = new QGridLayout(aboutBox);
    // Sixteen units down are two line heights: a height of 20 gives 40, while a height of 15 gives
    // 30 and is raised to 32.
    const int iconSize = std::max(32, unitsDown(metrics, 16));
    auto* iconLabel = new QLabel;
    // Passing the device pixel ratio lets the icon supply more pixels on a dense screen while its
    // size in the layout stays the same.
    iconLabel->setPixmap(icon.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    iconLabel->setFixedSize(iconSize, iconSize);
    iconLabel->setAccessibleName(QStringLiteral("Vellomar icon"));
    // The version macro must be a string literal, because it is joined to its neighbours at
    // compile time.
    auto* aboutText = new QLabel(QStringLiteral("Vellomar " VELLOMAR_ABOUT_VERSION "\n"
                                                "A climber on a new wall every time\n"
                                                "Questions and ideas are welcome:"));
    aboutText->setAlignment(Qt::AlignCenter);
    aboutText->setObjectName(QStringLiteral("aboutText"));
    // A button reads a single ampersand as a shortcut mark, so each is doubled to show as one. The
    // change is made to a temporary copy; the link and the accessible name use the plain address.
    contactButton_ = new QPushButton(contactAddress().replace(QLatin1Char('&'), QStringLiteral("&&")));
    contactButton_->setObjectName(idName(kContactId));
    contactButton_->setAccessibleName(QStringLiteral("Write to ") + contactAddress());
    contactButton_->setMinimumWidth(unitsAcross(metrics, 111));
    // Reads urlOpener_ at the click, so an opener set after construction is used.
    connect(contactButton_, &QPushButton::clicked, this, [this] { urlOpener_(contactLink()); });
    aboutGrid->addWidget(iconLabel, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    aboutGrid->addWidget(aboutText, 0, 1);
    aboutGrid->addWidget(contactButton_, 1, 1, Qt::AlignHCenter);
    aboutGrid->setColumnMinimumWidth(0, iconSize + margin);
    aboutGrid->setColumnMinimumWidth(2, iconSize + margin); // balances the icon, so the text sits in the middle
    aboutGrid->setColumnStretch(1, 1);
    aboutGrid->setVerticalSpacing(gap);
    return aboutBox;
}

// OK and Cancel, centred at the bottom.
QLayout* ScreenSaverConfigureDialog::buildButtons(const QFontMetrics& metrics)
{
    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setObjectName(idName(kOkId));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"));
    cancelButton_->setObjectName(idName(kCancelId));
    for (QPushButton* button : {okButton_, cancelButton_})
        button->setMinimumWidth(unitsAcross(metrics, 50));
    // accept is virtual, so this reaches the override below, which saves before it closes.
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(okButton_);
    buttonRow->addSpacing(unitsAcross(metrics, 16));
    buttonRow->addWidget(cancelButton_);
    buttonRow->addStretch(1);
    return buttonRow;
}

// The tab order: the size slider, the first six swatches, OK, Cancel, the contact button, the last three
// swatches and the difficulty slider.
void ScreenSaverConfigureDialog::orderTabs()
{
    QWidget* tabOrder[] = {sizeSlider_,  swatches_[0], swatches_[1], swatches_[2],     swatches_[3],
                           swatches_[4], swatches_[5], okButton_,    cancelButton_,    contactButton_,
                           swatches_[6], swatches_[7], swatches_[8], difficultySlider_};
    // Each call places the second widget right after the first, so the pairs are linked from front
    // to back.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// The settings, read once, as the saver reads them (a plain file of bounded size, never waited on).
void ScreenSaverConfigureDialog::loadStore()
{
    const StoredSettings shown = dialogSettings(IniSettingsStore(settingsFile_).read());
    // A slider clamps what it is given to its range, so a value outside it would show as the
    // nearest end.
    sizeSlider_->setValue(shown.size);
    difficultySlider_->setValue(shown.holdSpacing);
    // colourIndex finds the place in the stored array, which need not follow the swatches' order.
    for (int i = 0; i < 9; ++i)
        swatches_[i]->setColour(shown.colours[colourIndex(kSwatches[i].colour)]);
}

// The chooser must not be empty: it is called without a check, and an empty std::function throws.
void ScreenSaverConfigureDialog::setColourChooser(ColourChooser chooser)
{
    chooser_ = std::move(chooser);
}

// As with the chooser, the opener must be callable, since the contact button calls it unchecked.
void ScreenSaverConfigureDialog::setUrlOpener(UrlOpener opener)
{
    urlOpener_ = std::move(opener);
}

// The chooser may change the custom colours even when the user cancels; the swatch changes only on
// confirmation. Nothing reaches the store until OK.
void ScreenSaverConfigureDialog::chooseColour(ColourSwatch* swatch)
{
    const ColourChoice choice = chooser_(this, swatch->colour(), customColours_);
    if (choice.confirmed)
        swatch->setColour(choice.colour);
}

// Collects the values from the controls into a fresh StoredSettings. The reason is set only on
// failure and is otherwise left as it was.
bool ScreenSaverConfigureDialog::saveSettings(QString& reason)
{
    StoredSettings shown;
    shown.size = sizeSlider_->value();
    shown.holdSpacing = difficultySlider_->value();
    for (int i = 0; i < 9; ++i)
        shown.colours[colourIndex(kSwatches[i].colour)] = swatches_[i]->colour();
    std::string cause;
    if (IniSettingsStore(settingsFile_).write(dialogWrites(shown), cause))
        return true;
    reason = QFile::decodeName(QByteArray::fromStdString(cause));
    return false;
}

// QDialog::accept is what ends exec, so it is called only after a successful write. On failure the
// controls keep their values and the user can try again or cancel.
void ScreenSaverConfigureDialog::accept()
{
    QString reason;
    if (saveSettings(reason)) {
        QDialog::accept();
        return;
    }
    // Both values go into one arg call, so a "%2" inside the path is shown as it is and not
    // replaced by the reason.
    QMessageBox message(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("The settings could not be saved to %1: %2.")
                            .arg(shownPath(settingsStorePath(settingsFile_)), reason),
                        QMessageBox::Ok, this);
    message.exec();
}

int runConfigureDialog(const std::string& settingsFile, QWidget* parent)
{
    // Static, so a second dialog in the same process starts with the custom colours the first one
    // left; at first all sixteen are 0, black.
    static uint32_t customColours[16] = {};
    ScreenSaverConfigureDialog dialog(settingsFile, customColours, parent);
    // Closing the window or pressing Escape rejects the dialog too, and so gives 0 like Cancel.
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
