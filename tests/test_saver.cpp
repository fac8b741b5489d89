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

} // namespace
