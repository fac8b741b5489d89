// The walls of a saver on several monitors follow the monitors: a wall ends with its monitor, saver and all, so
// that no number of monitors unplugged and plugged in again leaves one behind.
#include "platform/linux/walls.h"
#include "printers.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the event loop until the condition holds, for at most 20 seconds (a generous limit: a loaded machine
// still lays out a change of screens within a second).
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 20000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

// What the toolkit does when a monitor is plugged in or unplugged: it tells of a screen whose geometry changed.
void screensChange()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    emit screen->geometryChanged(screen->geometry());
}

TEST(Walls, NoWallOutlivesItsMonitor)
{
    const QTemporaryDir dir;
    Options options;
    options.seed = 5;
    options.settingsFile = dir.filePath("none.conf").toStdString();
    const std::vector<Rect> one{{0, 0, 320, 240}};
    const std::vector<Rect> two{{0, 0, 320, 240}, {320, 0, 576, 200}};
    std::vector<Rect> monitors = two;

    // Every saver made, counted until it is destroyed.
    int alive = 0;
    const auto started = [&alive](Wall& wall) {
        ++alive;
        QObject::connect(wall.saver.get(), &QObject::destroyed, [&alive] { --alive; });
        wall.saver->create(wall.area.right - wall.area.left, wall.area.bottom - wall.area.top, 1.0);
    };
    Walls walls(options, nullptr, {started, [](Wall&) {}, [](Wall&) {}});
    ASSERT_TRUE(walls.start([&monitors] { return monitors; }));
    ASSERT_EQ(alive, 2);

    for (int i = 0; i < 5; ++i) {
        monitors = one;
        screensChange();
        ASSERT_TRUE(waitFor([&] { return walls.walls().size() == 1; })) << "unplugged, time " << i + 1;
        EXPECT_EQ(alive, 1) << "unplugged, time " << i + 1;
        monitors = two;
        screensChange();
        ASSERT_TRUE(waitFor([&] { return walls.walls().size() == 2; })) << "plugged in, time " << i + 1;
        EXPECT_EQ(alive, 2) << "plugged in, time " << i + 1;
    }
    // The first wall went on throughout; the second is a new one each time.
    EXPECT_EQ(walls.walls()[0]->area, one[0]);
    walls.endAll();
    EXPECT_EQ(alive, 0);
}

} // namespace
