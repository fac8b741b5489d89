// A program that links the art library and uses nothing from it but the pictures: they must be there
// without any call to Q_INIT_RESOURCE.
#include "resources/catalogue.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The first picture of every kind in the catalogue, and a rock tile at its full size.
TEST(ArtLink, PicturesAreThereWithoutInitialisation)
{
    for (const art::Series& s : art::kCatalogue) {
        const QString path = QStringLiteral(":/art/") + QString::fromStdString(art::fileName(s, s.first));
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(QImage(path).isNull());
    }
    const art::Series& tiles = art::series(art::Kind::RockTile);
    const QImage back(QStringLiteral(":/art/") + QString::fromStdString(art::fileName(tiles, tiles.first)));
    EXPECT_EQ(back.size(), QSize(tiles.width, tiles.height));
}

} // namespace
