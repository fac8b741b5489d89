// The running saver's frame-rate display: over the picture in its corner only, and updated every second.
#include "render/fps.h"
#include "route_fixture.h"
#include "platform/linux/saver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kWidth = 320, kHeight = 240;

QImage regionOf(const QImage& image, const Rect& r)
{
    return image.copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The picture with the display's box painted out.
QImage withoutBox(QImage image)
{
    const Rect box = frameRateArea({0, 0, kWidth, kHeight});
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            image.setPixel(x, y, 0);
    return image;
}

TEST(SaverFrameRate, DrawnOverThePictureAndUpdatedEverySecond)
{
    TestRouteSource source;
    source.seed = 7;
    Saver plain({&source, nullptr, false});
    Saver shown({&source, nullptr, true});
    const Rect box = frameRateArea({0, 0, kWidth, kHeight});
    int boxUpdates = 0;
    QObject::connect(&shown, &Saver::screenChanged, [&](const QRect& area) {
        boxUpdates += area == QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    });
    ASSERT_TRUE(plain.create(kWidth, kHeight, 1.0));
    ASSERT_TRUE(shown.create(kWidth, kHeight, 1.0));

    // The first picture: the same wall, the box over its corner from the start.
    EXPECT_EQ(withoutBox(shown.screen()), withoutBox(plain.screen()));
    const QImage firstBox = regionOf(shown.screen(), box);
    EXPECT_NE(firstBox, regionOf(plain.screen(), box));
    EXPECT_EQ(shown.world().routeSize, plain.world().routeSize);

    // Within a few seconds the first reading replaces the dash; the turns run on meanwhile.
    QElapsedTimer clock;
    clock.start();
    while (boxUpdates == 0 && clock.elapsed() < 5000) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_GE(boxUpdates, 1);
    EXPECT_NE(regionOf(shown.screen(), box), firstBox) << "the reading shows";
    shown.destroy();
    plain.destroy();
}

// A preview pane's miniature: the box is drawn at the pane's own size over the reduced picture, and every turn's
// frames leave it whole.
TEST(SaverFrameRate, StaysWholeOverAMiniature)
{
    TestRouteSource source;
    source.seed = 3;
    Saver pane({&source, nullptr, true, true});
    ASSERT_TRUE(pane.create(152, 112, 1.0));
    const Rect box = frameRateArea({0, 0, 152, 112});
    int frames = 0;
    int brokenFrames = 0;
    QObject::connect(&pane, &Saver::screenChanged, [&](const QRect&) {
        ++frames;
        // The box's top row lies above its text: black from end to end.
        const QImage row = regionOf(pane.screen(), {box.left, box.top, box.right, box.top + 1});
        for (int x = 0; x < row.width(); ++x)
            if ((row.pixel(x, 0) & 0xFFFFFF) != 0) {
                ++brokenFrames;
                return;
            }
    });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 4000) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_GE(frames, 20);
    EXPECT_EQ(brokenFrames, 0);
    pane.destroy();
}

} // namespace
