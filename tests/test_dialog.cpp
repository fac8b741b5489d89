// The configuration dialog: what it shows, what OK stores and what closing without OK leaves alone, the swatches
// and their colour chooser, custom colours that live for one process, and a save that fails in plain sight.
#include "platform/linux/dialog.h"
#include "platform/linux/inireader.h"
#include "platform/linux/settingsstore.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The swatches in the dialog's order, with the value each one carries.
const int kSwatchIds[9] = {1005, 1006, 1004, 1001, 1002, 1003, 1008, 1009, 1010};
const char* const kSwatchSettings[9] = {"head",     "upperarm", "lowerarm", "torso", "upperleg",
                                        "lowerleg", "rope",     "chalkbag", "boots"};

// A store in which every colour differs from every other, so a swatch wired to the wrong value shows.
const QByteArray kDistinctColours = "[General]\nsize=5\nholdspacing=6\nhead=11\nupperarm=12\nlowerarm=13\n"
                                    "torso=14\nupperleg=15\nlowerleg=16\nrope=17\nchalkbag=18\nboots=19\n";

const char* const kChildOption = "--custom-colours-child";

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QFile::WriteOnly | QFile::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A stored value as the saver reads it, or the marker when it is missing.
int64_t stored(const QString& path, const char* name)
{
    QSettings store(path, QSettings::IniFormat);
    if (!store.contains(QLatin1String(name)))
        return -9999999999;
    return int64_t(uint32_t(readSetting(&store, name, 0)));
}

QAbstractButton* control(QWidget& dialog, int id)
{
    return dialog.findChild<QAbstractButton*>(QString::number(id));
}

QSlider* slider(QWidget& dialog, int id)
{
    return dialog.findChild<QSlider*>(QString::number(id));
}

uint32_t swatchColour(QWidget& dialog, int id)
{
    auto* swatch = qobject_cast<ColourSwatch*>(control(dialog, id));
    return swatch ? swatch->colour() : 0xDEADBEEF;
}

// Acts on the first modal window of type T once it is open (from inside the loop that shows it). When none
// opens within the deadline, whatever modal window is open then is closed, so a failing test cannot hang.
template <class T>
std::unique_ptr<QTimer> whenModal(std::function<void(T*)> act, int deadlineMs = 5000)
{
    auto timer = std::make_unique<QTimer>();
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, [raw, act, deadline = QDeadlineTimer(deadlineMs)] {
        if (T* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            raw->stop();
            act(window);
        } else if (deadline.hasExpired()) {
            raw->stop();
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    raw->start(10);
    return timer;
}

// Answers every message box as it opens and keeps its text, so that a message nobody expected shows up as a
// failure instead of a test that never ends.
struct MessageWatch {
    QStringList messages;
    QTimer timer;

    MessageWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->accept();
            }
        });
        timer.start(10);
    }
};

// A colour chooser that answers at once and remembers what it was asked.
struct FakeChooser {
    bool confirm = true;
    uint32_t answer = 0;
    int calls = 0;
    uint32_t initial = 0;

    ColourChooser function()
    {
        return [this](QWidget*, uint32_t start, uint32_t(&)[16]) {
            ++calls;
            initial = start;
            return ColourChoice{confirm, answer};
        };
    }
};

// A dialog on a settings file, shown, with a fake colour chooser and a watch on message boxes.
struct OpenDialog {
    uint32_t customColours[16] = {};
    FakeChooser chooser;
    MessageWatch messages;
    std::unique_ptr<ScreenSaverConfigureDialog> dialog;

    explicit OpenDialog(const QString& settingsFile) : OpenDialog(settingsFile.toStdString()) {}
    // The settings file's path as bytes, whatever their encoding.
    explicit OpenDialog(const std::string& settingsFile)
    {
        dialog = std::make_unique<ScreenSaverConfigureDialog>(settingsFile, customColours);
        dialog->setColourChooser(chooser.function());
        dialog->setUrlOpener([](const QUrl&) { QFAIL("an unexpected link was opened"); });
        dialog->show();
        dialog->activateWindow();
    }
};

// The child process: what Qt's colour dialog gets from disk in a new process, and what the stock chooser offers
// as custom colours in a new process. One line each, sixteen COLORREF values.
int customColoursChild()
{
    QStringList reloaded;
    for (int i = 0; i < 16; ++i)
        reloaded << QString::number(colorrefFromColour(QColorDialog::customColor(i)));
    uint32_t customColours[16] = {};
    QStringList offered;
    const auto watcher = whenModal<QColorDialog>([&](QColorDialog* chooser) {
        for (int i = 0; i < 16; ++i)
            offered << QString::number(colorrefFromColour(QColorDialog::customColor(i)));
        chooser->reject();
    });
    chooseColourWithQt(nullptr, 0, customColours);
    std::printf("reloaded %s\noffered %s\n", qPrintable(reloaded.join(' ')), qPrintable(offered.join(' ')));
    return 0;
}

} // namespace

class ConfigureDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsAndStores_data();
    void showsAndStores();
    void closingWithoutOkWritesNothing_data();
    void closingWithoutOkWritesNothing();
    void slidersStopAtTheirEnds_data();
    void slidersStopAtTheirEnds();
    void swatchOpensTheChooser_data();
    void swatchOpensTheChooser();
    void labelKeysOpenTheirSwatch_data();
    void labelKeysOpenTheirSwatch();
    void swatchTextThatIsNotANumber_data();
    void swatchTextThatIsNotANumber();
    void focusFrame_data();
    void focusFrame();
    void customColoursLiveForOneProcess();
    void failedSaveKeepsTheDialogOpen_data();
    void failedSaveKeepsTheDialogOpen();
    void unreadableSettingsShowTheDefaults_data();
    void unreadableSettingsShowTheDefaults();
    void saveKeepsWhatSurroundsTheFile();
    void aboutBoxAndContactLink();
    void tabOrderAndNames();
    void arrangement_data();
    void arrangement();

private:
    QTemporaryDir dir_;
};

QtMessageHandler forwardedMessages = nullptr;

// The offscreen platform cannot fix a window's size and says so for every dialog; the rest goes to the test log.
void dropSizeHintNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        forwardedMessages(type, context, message);
}

void ConfigureDialogTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    forwardedMessages = qInstallMessageHandler(dropSizeHintNotice);
}

// Without a file the dialog offers size 4 (the saver alone would draw 5); stored sizes outside the sliders'
// ranges are shown held to them; OK stores exactly what is shown, where the saver reads it.
void ConfigureDialogTest::showsAndStores_data()
{
    QTest::addColumn<bool>("perUser");
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QByteArray>("editedWhileOpen"); // null: left alone
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QList<uint>>("colours"); // in the dialog's swatch order

    const QList<uint> defaults = {0, 65535, 4227200, 65535, 8388608, 8388608, 255, 128, 128};
    const QByteArray none;
    QTest::newRow("no settings file") << false << none << none << 4 << 5 << defaults;
    QTest::newRow("no per-user settings") << true << none << none << 4 << 5 << defaults;
    QTest::newRow("empty file") << false << QByteArray("") << none << 4 << 5 << defaults;
    QTest::newRow("sizes above the ranges")
        << false << QByteArray("[General]\nsize=9\nholdspacing=8\n") << none << 6 << 7 << defaults;
    QTest::newRow("sizes below the ranges")
        << false << QByteArray("[General]\nsize=1\nholdspacing=2\n") << none << 3 << 4 << defaults;
    QTest::newRow("sizes far outside") << false << QByteArray("[General]\nsize=-5\nholdspacing=0x7fffffff\n") << none
                                       << 3 << 7 << defaults;
    QTest::newRow("sizes at the other ends")
        << false << QByteArray("[General]\nsize=6\nholdspacing=4\n") << none << 6 << 4 << defaults;
    QTest::newRow("each swatch its own value")
        << false << kDistinctColours << none << 5 << 6 << QList<uint>{11, 12, 13, 14, 15, 16, 17, 18, 19};
    QList<uint> odd = defaults;
    odd[0] = 255; // head stored in hex
    odd[3] = 4294967295; // torso stored as -1: the same 32 bits, shown unsigned
    QTest::newRow("hex and negative colours")
        << false << QByteArray("[General]\nhead=0xFF\ntorso=-1\nsize=3\n") << none << 3 << 5 << odd;
    QTest::newRow("values that are not numbers")
        << false << QByteArray("[General]\nsize=big\nholdspacing=6.5\nrope=red\n") << none << 4 << 5 << defaults;
    QList<uint> headRead = defaults;
    headRead[0] = 99;
    const QByteArray unreadableLine = "size=6\nhead=99\n\"x=1\n";
    QTest::newRow("a line the store cannot read") << false << unreadableLine << none << 6 << 5 << headRead;
    QTest::newRow("a line the store cannot read, added while open")
        << false << QByteArray("size=6\nhead=99\n") << unreadableLine << 6 << 5 << headRead;
}

void ConfigureDialogTest::showsAndStores()
{
    QFETCH(bool, perUser);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, editedWhileOpen);
    QFETCH(int, size);
    QFETCH(int, difficulty);
    QFETCH(QList<uint>, colours);

    const QString file = perUser ? QString() : dir_.filePath(QStringLiteral("shown.conf"));
    const QString path = settingsStoreLocation(file.toStdString());
    QFile::remove(path);
    if (!content.isNull())
        writeBytes(path, content);

    OpenDialog open(file);
    ScreenSaverConfigureDialog& dialog = *open.dialog;
    QCOMPARE(slider(dialog, 1000)->value(), size);
    QCOMPARE(slider(dialog, 1011)->value(), difficulty);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(control(dialog, kSwatchIds[i])->text(), QString::number(colours[i]));
    if (!editedWhileOpen.isNull())
        writeBytes(path, editedWhileOpen);

    QTest::mouseClick(control(dialog, 1), Qt::LeftButton);
    QCOMPARE(open.messages.messages, QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(stored(path, "size"), size);
    QCOMPARE(stored(path, "holdspacing"), difficulty);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(stored(path, kSwatchSettings[i]), colours[i]);

    // The saver, reading its store, now draws what the dialog showed.
    const StoredSettings saver = readStoredSettings(file.toStdString());
    QCOMPARE(saver.size, size);
    QCOMPARE(saver.holdSpacing, difficulty);
    QCOMPARE(saver.colours[0], colours[0]); // head
    QCOMPARE(saver.colours[6], colours[6]); // rope
}

// Cancel (clicked, or Return while it has the focus), Esc and the close box end the dialog with 0 and leave the
// store as it was, to the byte (or absent, folder and all); OK (clicked, or Return elsewhere) ends it with 1 and
// stores the changes.
void ConfigureDialogTest::closingWithoutOkWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("content"); // null: no file, and no folder either
    QTest::addColumn<int>("result");

    const QByteArray handWritten = "; kept as written\n[General]\nsize = 9\nrope=0x00ff00\n\n[Other]\nkey=value\n";
    for (const char* how : {"cancel", "escape", "close"}) {
        QTest::addRow("%s, no file", how) << QString::fromLatin1(how) << QByteArray() << 0;
        QTest::addRow("%s, hand-written file", how) << QString::fromLatin1(how) << handWritten << 0;
    }
    QTest::newRow("return on cancel") << QStringLiteral("return on cancel") << handWritten << 0;
    QTest::newRow("ok, no file") << QStringLiteral("ok") << QByteArray() << 1;
    QTest::newRow("ok, hand-written file") << QStringLiteral("ok") << handWritten << 1;
    QTest::newRow("return on a slider") << QStringLiteral("return on a slider") << handWritten << 1;
}

void ConfigureDialogTest::closingWithoutOkWritesNothing()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, content);
    QFETCH(int, result);

    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("folder"));
    const QString path = folder + QStringLiteral("/Vellomar.conf");
    if (!content.isNull()) {
        QVERIFY(QDir().mkpath(folder));
        writeBytes(path, content);
    }

    bool changed = false;
    const auto driver = whenModal<ScreenSaverConfigureDialog>([&](ScreenSaverConfigureDialog* dialog) {
        slider(*dialog, 1000)->setValue(5);
        slider(*dialog, 1011)->setValue(7);
        qobject_cast<ColourSwatch*>(control(*dialog, 1009))->setColour(0x00FF00);
        changed = true;
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(control(*dialog, 2), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            dialog->close();
        else if (how == QLatin1String("return on cancel"))
            QTest::keyClick(control(*dialog, 2), Qt::Key_Return);
        else if (how == QLatin1String("return on a slider"))
            QTest::keyClick(slider(*dialog, 1000), Qt::Key_Return);
        else
            QTest::mouseClick(control(*dialog, 1), Qt::LeftButton);
    });
    MessageWatch messages;
    QCOMPARE(runConfigureDialog(path.toStdString()), result);
    QVERIFY(changed);
    QCOMPARE(messages.messages, QStringList());

    if (result == 1) {
        QCOMPARE(stored(path, "size"), 5);
        QCOMPARE(stored(path, "holdspacing"), 7);
        QCOMPARE(stored(path, "chalkbag"), 0x00FF00);
        QCOMPARE(stored(path, "rope"), content.isNull() ? 255 : 0x00FF00); // unchanged, and written all the same
    } else if (content.isNull()) {
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        QCOMPARE(readBytes(path), content);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("Vellomar.conf")});
    }
}

// The sliders go no further than their ranges, whatever the keyboard asks.
void ConfigureDialogTest::slidersStopAtTheirEnds_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("expected");

    QTest::newRow("size, far right") << 1000 << "size" << int(Qt::Key_Right) << 9 << 6;
    QTest::newRow("size, far left") << 1000 << "size" << int(Qt::Key_Left) << 9 << 3;
    QTest::newRow("size, one step") << 1000 << "size" << int(Qt::Key_Right) << 1 << 5;
    QTest::newRow("difficulty, far right") << 1011 << "holdspacing" << int(Qt::Key_Right) << 9 << 7;
    QTest::newRow("difficulty, far left") << 1011 << "holdspacing" << int(Qt::Key_Left) << 9 << 4;
    QTest::newRow("difficulty, page down") << 1011 << "holdspacing" << int(Qt::Key_PageDown) << 1 << 4;
}

void ConfigureDialogTest::slidersStopAtTheirEnds()
{
    QFETCH(int, id);
    QFETCH(QString, setting);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(int, expected);

    const QString path = dir_.filePath(QStringLiteral("sliders.conf"));
    QFile::remove(path);
    OpenDialog open(path);
    QSlider* target = slider(*open.dialog, id);
    target->setFocus();
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(target, Qt::Key(key));
    QTest::mouseClick(control(*open.dialog, 1), Qt::LeftButton);
    QCOMPARE(stored(path, setting.toLatin1().constData()), expected);
}

// Each swatch opens the chooser on its own colour; a confirmed colour lands in that swatch and, at OK, in that
// swatch's value and no other; a cancelled chooser changes nothing.
void ConfigureDialogTest::swatchOpensTheChooser_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("confirm");

    for (int i = 0; i < 9; ++i)
        QTest::addRow("%s, confirmed", kSwatchSettings[i]) << i << true;
    QTest::newRow("head, cancelled") << 0 << false;
    QTest::newRow("rope, cancelled") << 6 << false;
}

void ConfigureDialogTest::swatchOpensTheChooser()
{
    QFETCH(int, index);
    QFETCH(bool, confirm);

    const QString path = dir_.filePath(QStringLiteral("swatch.conf"));
    writeBytes(path, kDistinctColours);
    OpenDialog open(path);
    open.chooser.confirm = confirm;
    open.chooser.answer = 0x00A0B0C0;

    QTest::mouseClick(control(*open.dialog, kSwatchIds[index]), Qt::LeftButton);
    QCOMPARE(open.chooser.calls, 1);
    QCOMPARE(open.chooser.initial, uint32_t(11 + index));
    QVERIFY(open.dialog->isVisible());

    QTest::mouseClick(control(*open.dialog, 1), Qt::LeftButton);
    for (int i = 0; i < 9; ++i) {
        const int64_t expected = (i == index && confirm) ? 0x00A0B0C0 : 11 + i;
        QCOMPARE(stored(path, kSwatchSettings[i]), expected);
    }
}

// A label's key moves to its swatch and presses it.
void ConfigureDialogTest::labelKeysOpenTheirSwatch_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("index");

    QTest::newRow("Alt+H, head") << int(Qt::Key_H) << 0;
    QTest::newRow("Alt+P, upper arm") << int(Qt::Key_P) << 1;
    QTest::newRow("Alt+A, lower arm") << int(Qt::Key_A) << 2;
    QTest::newRow("Alt+T, torso") << int(Qt::Key_T) << 3;
    QTest::newRow("Alt+U, upper leg") << int(Qt::Key_U) << 4;
    QTest::newRow("Alt+L, lower leg") << int(Qt::Key_L) << 5;
    QTest::newRow("Alt+R, rope") << int(Qt::Key_R) << 6;
    QTest::newRow("Alt+B, boots") << int(Qt::Key_B) << 8;
}

void ConfigureDialogTest::labelKeysOpenTheirSwatch()
{
    QFETCH(int, key);
    QFETCH(int, index);

    const QString path = dir_.filePath(QStringLiteral("keys.conf"));
    writeBytes(path, kDistinctColours);
    OpenDialog open(path);
    QVERIFY(QTest::qWaitForWindowActive(open.dialog.get()));
    open.chooser.confirm = false;
    QTest::keyClick(open.dialog.get(), Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(open.chooser.calls, 1);
    QCOMPARE(open.chooser.initial, uint32_t(11 + index));
    QCOMPARE(QApplication::focusWidget(), control(*open.dialog, kSwatchIds[index]));
}

// A swatch whose text is not an unsigned 32-bit number is black, and OK stores 0 for it.
void ConfigureDialogTest::swatchTextThatIsNotANumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QColor>("painted");

    QTest::newRow("the template's text") << "000000" << 0u << QColor(0, 0, 0);
    QTest::newRow("words") << "abc" << 0u << QColor(0, 0, 0);
    QTest::newRow("empty") << "" << 0u << QColor(0, 0, 0);
    QTest::newRow("negative") << "-5" << 0u << QColor(0, 0, 0);
    QTest::newRow("trailing letters") << "255abc" << 0u << QColor(0, 0, 0);
    QTest::newRow("beyond 32 bits") << "4294967296" << 0u << QColor(0, 0, 0);
    QTest::newRow("hex is not decimal") << "0xFF" << 0u << QColor(0, 0, 0);
    QTest::newRow("red is the low byte") << "255" << 255u << QColor(255, 0, 0);
    QTest::newRow("yellow") << "65535" << 65535u << QColor(255, 255, 0);
    QTest::newRow("blue is the third byte") << "16711680" << 16711680u << QColor(0, 0, 255);
    QTest::newRow("all 32 bits, the top byte unseen") << "4294967295" << 4294967295u << QColor(255, 255, 255);
}

void ConfigureDialogTest::swatchTextThatIsNotANumber()
{
    QFETCH(QString, text);
    QFETCH(uint, colour);
    QFETCH(QColor, painted);

    const QString path = dir_.filePath(QStringLiteral("text.conf"));
    QFile::remove(path);
    OpenDialog open(path);
    QAbstractButton* rope = control(*open.dialog, 1008);
    rope->setText(text);
    QCOMPARE(swatchColour(*open.dialog, 1008), colour);
    const QImage image = rope->grab().toImage();
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), painted);

    QTest::mouseClick(control(*open.dialog, 1), Qt::LeftButton);
    QCOMPARE(stored(path, "rope"), colour);
}

// The swatch with the keyboard focus shows a dotted frame 3 pixels inside its black border, in a colour that
// stands out from its fill; without the focus that line is plain fill.
void ConfigureDialogTest::focusFrame_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QColor>("fill");

    QTest::newRow("black") << 0u << QColor(0, 0, 0);
    QTest::newRow("white") << 0xFFFFFFu << QColor(255, 255, 255);
    QTest::newRow("yellow") << 0x00FFFFu << QColor(255, 255, 0);
    QTest::newRow("navy") << 0x800000u << QColor(0, 0, 128);
}

void ConfigureDialogTest::focusFrame()
{
    QFETCH(uint, colour);
    QFETCH(QColor, fill);

    OpenDialog open(dir_.filePath(QStringLiteral("focus.conf")));
    QVERIFY(QTest::qWaitForWindowActive(open.dialog.get()));
    auto* swatch = qobject_cast<ColourSwatch*>(control(*open.dialog, 1001));
    swatch->setColour(colour);

    // Counts the pixels of the frame line 3 pixels in that are not fill, and checks the rest of the box.
    auto inspect = [&](const QImage& image, int& dots) {
        const int w = image.width(), h = image.height();
        QVERIFY(w > 12 && h > 12);
        dots = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const int inset = std::min({x, y, w - 1 - x, h - 1 - y});
                if (inset == 0)
                    QCOMPARE(pixel, QColor(Qt::black));
                else if (inset == 3)
                    dots += pixel != fill;
                else
                    QCOMPARE(pixel, fill);
            }
        }
    };

    int dots = 0;
    swatch->setFocus();
    QVERIFY(swatch->hasFocus());
    const QImage focused = swatch->grab().toImage();
    inspect(focused, dots);
    const int frameLength = 2 * (focused.width() - 6) + 2 * (focused.height() - 6) - 4;
    QVERIFY2(dots >= frameLength / 2 - 2 && dots <= frameLength / 2 + 2,
             qPrintable(QStringLiteral("%1 dots on a frame of %2 pixels").arg(dots).arg(frameLength)));
    const QColor dot = focused.pixelColor(3, 3);
    QCOMPARE(focused.pixelColor(4, 3), fill); // dotted: a dot, then a gap
    QVERIFY(std::abs(qGray(dot.rgb()) - qGray(fill.rgb())) > 100);

    control(*open.dialog, 1)->setFocus();
    QVERIFY(!swatch->hasFocus());
    inspect(swatch->grab().toImage(), dots);
    QCOMPARE(dots, 0);
}

// The stock chooser offers the process's custom colours, hands what the user defines back for the next swatch,
// and neither writes them anywhere nor lets Qt reload them in the next process.
void ConfigureDialogTest::customColoursLiveForOneProcess()
{
    const QString path = dir_.filePath(QStringLiteral("custom.conf"));
    writeBytes(path, "[General]\nrope=255\n");
    uint32_t customColours[16] = {};
    customColours[5] = 0x123456;
    ScreenSaverConfigureDialog dialog(path.toStdString(), customColours);
    dialog.show();

    const QColor defined(0x10, 0x20, 0x30);
    bool first = false;
    auto define = whenModal<QColorDialog>([&](QColorDialog* chooser) {
        QCOMPARE(chooser->currentColor(), QColor(255, 0, 0)); // the rope's red, 255 as a COLORREF
        QCOMPARE(QColorDialog::customColor(5), QColor(0x56, 0x34, 0x12));
        QCOMPARE(QColorDialog::customColor(0), QColor(0, 0, 0));
        chooser->setCurrentColor(defined);
        QPushButton* add = nullptr;
        for (QPushButton* button : chooser->findChildren<QPushButton*>()) {
            if (button->text().contains(QStringLiteral("Custom")))
                add = button;
        }
        QVERIFY(add);
        add->click();
        first = true;
        chooser->accept();
    });
    QTest::mouseClick(control(dialog, 1008), Qt::LeftButton);
    QVERIFY(first);
    QCOMPARE(swatchColour(dialog, 1008), 0x302010u);
    const auto& custom = customColours;
    QVERIFY(std::count(std::begin(custom), std::end(custom), 0x302010u) == 1);
    QVERIFY(std::count(std::begin(custom), std::end(custom), 0x123456u) == 1);

    bool second = false;
    auto offer = whenModal<QColorDialog>([&](QColorDialog* chooser) {
        bool found = false;
        for (int i = 0; i < 16; ++i)
            found = found || QColorDialog::customColor(i) == defined;
        QVERIFY(found);
        second = true;
        chooser->reject();
    });
    QTest::mouseClick(control(dialog, 1001), Qt::LeftButton);
    QVERIFY(second);
    QCOMPARE(swatchColour(dialog, 1001), 65535u); // the cancelled chooser left the torso as it was
    QCOMPARE(std::count(std::begin(custom), std::end(custom), 0x302010u), 1);

    // Nothing under the per-user configuration folder mentions custom colours.
    QDirIterator files(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QVERIFY2(!readBytes(file).contains("ustom"), qPrintable(file));
    }

    // A new process starts with none of them.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildOption)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList reloaded = lines[0].split(' ');
    QCOMPARE(reloaded.value(0), QStringLiteral("reloaded"));
    QVERIFY(!reloaded.contains(QString::number(0x302010)));
    QVERIFY(!reloaded.contains(QString::number(0x123456)));
    QCOMPARE(lines[1], QStringLiteral("offered") + QStringLiteral(" 0").repeated(16));
}

// When the settings cannot be saved, OK says where and why and the dialog stays open; Cancel still closes it.
void ConfigureDialogTest::failedSaveKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder is a regular file") << "folder is a file"
                                              << "the folder cannot be created";
    QTest::newRow("settings path is a directory") << "directory"
                                                  << "it is a directory";
    QTest::newRow("settings path is a device") << "device"
                                               << "it is not a regular file";
    QTest::newRow("folder that may not be written") << "read-only folder"
                                                    << "permission denied";
}

void ConfigureDialogTest::failedSaveKeepsTheDialogOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir scratch;
    QString path;
    if (kind == QLatin1String("folder is a file")) {
        writeBytes(scratch.filePath(QStringLiteral("plain")), "not a folder\n");
        path = scratch.filePath(QStringLiteral("plain/Vellomar.conf"));
    } else if (kind == QLatin1String("directory")) {
        path = scratch.filePath(QStringLiteral("Vellomar.conf"));
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/null");
    } else {
        const QString folder = scratch.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            QSKIP("this user may write anywhere, whatever the permission bits say");
        path = folder + QStringLiteral("/Vellomar.conf");
    }

    OpenDialog open(path);
    QTest::mouseClick(control(*open.dialog, 1), Qt::LeftButton);
    QCOMPARE(open.messages.messages.size(), 1);
    const QString message = open.messages.messages[0];
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(open.dialog->result(), int(QDialog::Rejected)); // not closed, nothing set
    QVERIFY(!QFileInfo(path).isFile() || path == QLatin1String("/dev/null"));

    QTest::mouseClick(control(*open.dialog, 2), Qt::LeftButton);
    QVERIFY(!open.dialog->isVisible());
    QCOMPARE(open.dialog->result(), int(QDialog::Rejected));
}

// A settings file the saver would not read (a FIFO nobody writes, a device, a file of gigabytes) is not read by
// the dialog either: it opens at once with the defaults, and OK says why it cannot save there.
void ConfigureDialogTest::unreadableSettingsShowTheDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo") << "fifo"
                          << "it is not a regular file";
    QTest::newRow("per-user fifo") << "per-user fifo"
                                   << "it is not a regular file";
    QTest::newRow("endless device") << "/dev/zero"
                                    << "it is not a regular file";
    QTest::newRow("three gigabytes") << "huge"
                                     << "it is larger than 1048576 bytes";
}

void ConfigureDialogTest::unreadableSettingsShowTheDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    QString path = kind;
    if (kind == QLatin1String("fifo")) {
        path = scratch.filePath(QStringLiteral("pipe.conf"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("huge")) {
        path = scratch.filePath(QStringLiteral("huge.conf"));
        QFile huge(path);
        QVERIFY(huge.open(QFile::WriteOnly));
        QVERIFY(huge.write("size=3\n") == 7 && huge.resize(qint64(3) << 30));
    } else if (kind == QLatin1String("per-user fifo")) {
        path = settingsStoreLocation("");
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    OpenDialog open(kind == QLatin1String("per-user fifo") ? QString() : path);
    QCOMPARE(slider(*open.dialog, 1000)->value(), 4);
    QCOMPARE(slider(*open.dialog, 1011)->value(), 5);
    QCOMPARE(swatchColour(*open.dialog, 1001), 0x00FFFFu);
    QTest::mouseClick(control(*open.dialog, 1), Qt::LeftButton);
    QCOMPARE(open.messages.messages.size(), 1);
    QVERIFY2(open.messages.messages[0].contains(reason), qPrintable(open.messages.messages[0]));
    QVERIFY(open.dialog->isVisible());
    if (kind == QLatin1String("per-user fifo"))
        QFile::remove(path);
}

// A save writes the very file named, by its bytes; through a link to the file it keeps, with the permissions
// the file had; and it clears away the temporaries of saves that were cut short, and nothing else.
void ConfigureDialogTest::saveKeepsWhatSurroundsTheFile()
{
    QTemporaryDir scratch;
    const std::string folder = QFile::encodeName(scratch.path()).toStdString();

    const std::string latin = folder + "/caf\xe9.conf";
    {
        // The toolkit's own file names are Unicode: this name is written with the system's calls.
        const int fd = ::open(latin.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "size=3\n", 7), ssize_t(7));
        ::close(fd);
    }
    {
        OpenDialog open(latin);
        QCOMPARE(slider(*open.dialog, 1000)->value(), 3);
        slider(*open.dialog, 1000)->setValue(6);
        QTest::mouseClick(control(*open.dialog, 1), Qt::LeftButton);
        QCOMPARE(open.messages.messages, QStringList());
    }
    QByteArray text;
    QVERIFY(readSettingsText(latin, text));
    QVERIFY2(text.contains("size=6"), text.constData());
    int entries = 0;
    if (DIR* listing = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(listing))
            entries += entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.');
        closedir(listing);
    }
    QCOMPARE(entries, 1); // the file, and no temporary beside it
    ::unlink(latin.c_str());

    const QString kept = scratch.filePath(QStringLiteral("kept/Vellomar.conf"));
    QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("kept"))));
    writeBytes(kept, "[Other]\nnote=stays\n");
    QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = scratch.filePath(QStringLiteral("linked.conf"));
    QVERIFY(QFile::link(kept, link));
    const QString folderOfKept = scratch.filePath(QStringLiteral("kept"));
    const QStringList others = {QStringLiteral("Vellomar.conf.backup"), QStringLiteral(".Vellomar.conf.notes"),
                                QStringLiteral(".Vellomar.conf.Fr3sh1")};
    for (const QString& name : others)
        writeBytes(folderOfKept + "/" + name, "mine\n");
    const QString stale = folderOfKept + QStringLiteral("/.Vellomar.conf.St4le9");
    writeBytes(stale, "size=");
    QFile staleFile(stale);
    QVERIFY(staleFile.open(QFile::ReadWrite));
    QVERIFY(staleFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    staleFile.close();
    {
        OpenDialog open(link);
        QTest::mouseClick(control(*open.dialog, 1), Qt::LeftButton);
        QCOMPARE(open.messages.messages, QStringList());
    }
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(stored(kept, "size"), 4);
    QVERIFY(readBytes(kept).contains("note=stays"));
    struct stat keptInfo {};
    QCOMPARE(::stat(QFile::encodeName(kept).constData(), &keptInfo), 0);
    QCOMPARE(keptInfo.st_mode & 0777, mode_t(0600));
    QVERIFY2(!QFile::exists(stale), "the stale temporary stayed");
    for (const QString& name : others)
        QCOMPARE(readBytes(folderOfKept + "/" + name), QByteArray("mine\n"));
}

// The about box: name and version over two more lines, the icon, and the contact button whose link is a mailto:
// of the very address it shows. The dialog stays open.
void ConfigureDialogTest::aboutBoxAndContactLink()
{
    OpenDialog open(dir_.filePath(QStringLiteral("about.conf")));
    QList<QUrl> opened;
    open.dialog->setUrlOpener([&](const QUrl& url) { opened << url; });

    const QStringList about = open.dialog->findChild<QLabel*>(QStringLiteral("aboutText"))->text().split('\n');
    QCOMPARE(about.size(), 3);
    QCOMPARE(about[0], QStringLiteral("Vellomar " VELLOMAR_ABOUT_VERSION));
    bool icon = false;
    for (QLabel* label : open.dialog->findChildren<QLabel*>())
        icon = icon || !label->pixmap().isNull();
    QVERIFY(icon);

    QAbstractButton* contact = control(*open.dialog, 1007);
    QCOMPARE(contact->text(), QStringLiteral(VELLOMAR_CONTACT));
    QTest::mouseClick(contact, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].scheme(), QStringLiteral("mailto"));
    QCOMPARE(opened[0].path(), QStringLiteral(VELLOMAR_CONTACT));
    QCOMPARE(opened[0].toString(), QStringLiteral("mailto:" VELLOMAR_CONTACT));
    QVERIFY(open.dialog->isVisible());
}

// Tab walks the controls in their order; each has a name for assistive tools.
void ConfigureDialogTest::tabOrderAndNames()
{
    OpenDialog open(dir_.filePath(QStringLiteral("tab.conf")));
    QWidget* first = slider(*open.dialog, 1000);
    QStringList order;
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(open.dialog.get())) {
            order << widget->objectName();
            QVERIFY2(!widget->accessibleName().isEmpty() || !widget->property("text").toString().isEmpty(),
                     qPrintable(widget->objectName()));
        }
        widget = widget->nextInFocusChain();
    } while (widget != first && order.size() < 40);
    QCOMPARE(order,
             QStringList({"1000", "1005", "1006", "1004", "1001", "1002", "1003", "1", "2", "1007", "1008", "1009",
                          "1010", "1011"}));
}

// Size and difficulty side by side at the top, then the colours in three columns of label and swatch, the
// about box, and OK beside Cancel at the bottom; nothing overlaps, and a larger font gives a larger dialog.
void ConfigureDialogTest::arrangement_data()
{
    QTest::addColumn<qreal>("points");
    QTest::newRow("9 points") << 9.0;
    QTest::newRow("16 points") << 16.0;
}

void ConfigureDialogTest::arrangement()
{
    QFETCH(qreal, points);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSizeF(points);
    QApplication::setFont(font);
    OpenDialog open(dir_.filePath(QStringLiteral("layout.conf")));
    QApplication::setFont(before);
    ScreenSaverConfigureDialog& dialog = *open.dialog;

    auto box = [&](int id) {
        QWidget* widget = dialog.findChild<QWidget*>(QString::number(id));
        return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    };
    QVERIFY(box(1000).right() < box(1011).left());
    QCOMPARE(box(1000).center().y(), box(1011).center().y());
    for (int row = 0; row < 3; ++row) {
        const QRect left = box(kSwatchIds[row]), middle = box(kSwatchIds[3 + row]), right = box(kSwatchIds[6 + row]);
        QVERIFY(left.right() < middle.left() && middle.right() < right.left());
        QCOMPARE(left.top(), middle.top());
        QCOMPARE(middle.top(), right.top());
        if (row > 0)
            QVERIFY(box(kSwatchIds[row - 1]).bottom() < left.top());
        QVERIFY(box(1000).bottom() < left.top());
        QVERIFY(right.bottom() < box(1007).top());
    }
    QVERIFY(box(1007).bottom() < box(1).top());
    QVERIFY(box(1).right() < box(2).left());
    QCOMPARE(box(1).top(), box(2).top());

    // Each label sits left of its own swatch, on its row.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->buddy())
            continue;
        const QRect text(label->mapTo(&dialog, QPoint(0, 0)), label->size());
        const QRect swatch = box(label->buddy()->objectName().toInt());
        QVERIFY(text.right() < swatch.left());
        QVERIFY(std::abs(text.center().y() - swatch.center().y()) <= 2);
    }

    QList<QRect> boxes;
    for (const int id : {1000, 1011, 1005, 1006, 1004, 1001, 1002, 1003, 1008, 1009, 1010, 1007, 1, 2})
        boxes << box(id);
    for (int i = 0; i < boxes.size(); ++i) {
        QVERIFY(dialog.rect().contains(boxes[i]));
        for (int j = i + 1; j < boxes.size(); ++j)
            QVERIFY(!boxes[i].intersects(boxes[j]));
    }

    // The swatches follow the font: 19 by 14 quarter characters and eighth lines.
    const QFontMetrics metrics(font);
    QVERIFY(box(1005).height() >= metrics.height());
    QVERIFY(box(1005).width() >= metrics.averageCharWidth() * 3);
}

int main(int argc, char** argv)
{
    const bool child = argc > 1 && std::strcmp(argv[1], kChildOption) == 0;
    // Whatever this run stores per user lands here (the child shares the parent's folder).
    QTemporaryDir config;
    if (!child)
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    if (child)
        return customColoursChild();
    ConfigureDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_dialog.moc"
