// A program that links the art library and uses nothing from it but the pictures: they must be there
// without any call to Q_INIT_RESOURCE.
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(ArtLink, PicturesAreThereWithoutInitialisation)
{
    for (const char* path : {":/art/back1.png", ":/art/hold1000.png", ":/art/chalk118.png", ":/art/icon100.png", ":/art/gauge125.png"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(path)));
        EXPECT_FALSE(QImage(QString::fromLatin1(path)).isNull());
    }
    const QImage back(QStringLiteral(":/art/back1.png"));
    EXPECT_EQ(back.size(), QSize(256, 256));
}

}  // namespace
