// The art compiled into the program: every picture with its size, icons clear around their edges, rock
// tiles that repeat without seams, the gauge's frames, the saver's icon in the default colours, the lookup
// of pictures by name and number, and a generator that draws the same bytes on every run.
#include "resources/art.h"
#include "resources/catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace art {

// A picture in a test's log: its file.
void PrintTo(const Entry& p, std::ostream* out)
{
    *out << p.file;
}

} // namespace art

namespace {

using art::Entry;
using art::Kind;

// The pictures of one kind, in the catalogue's order.
std::vector<Entry> ofKind(Kind kind)
{
    std::vector<Entry> list;
    for (const Entry& p : art::entries()) {
        if (p.kind == kind)
            list.push_back(p);
    }
    return list;
}

// A test's name for a picture: its name in the catalogue, "hold1000".
std::string pictureName(const testing::TestParamInfo<Entry>& info)
{
    return info.param.name;
}

QStringList sortedNames()
{
    QStringList names;
    for (const Entry& p : art::entries())
        names << QString::fromStdString(p.file);
    names.sort();
    return names;
}

QString compiledPath(const Entry& p)
{
    return QStringLiteral(":/art/") + QString::fromStdString(p.file);
}

QImage load(const Entry& p)
{
    return QImage(compiledPath(p)).convertToFormat(QImage::Format_ARGB32);
}

double luminance(QRgb c)
{
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

double chroma(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
}

// Mean absolute difference over the three colour channels between two pixels.
double colourDifference(QRgb a, QRgb b)
{
    return (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))) / 3.0;
}

// Every pixel of the outermost ring of an icon.
std::vector<QPoint> borderPixels(const QImage& img)
{
    std::vector<QPoint> ring;
    for (int x = 0; x < img.width(); ++x) {
        ring.emplace_back(x, 0);
        ring.emplace_back(x, img.height() - 1);
    }
    for (int y = 1; y + 1 < img.height(); ++y) {
        ring.emplace_back(0, y);
        ring.emplace_back(img.width() - 1, y);
    }
    return ring;
}

// Every icon leaves its outermost ring of pixels clear.
void expectClearBorder(const QImage& img)
{
    for (const QPoint& q : borderPixels(img))
        ASSERT_EQ(qAlpha(img.pixel(q)), 0) << "at " << q.x() << "," << q.y();
}

class EachPicture : public testing::TestWithParam<Entry> {};
INSTANTIATE_TEST_SUITE_P(Art, EachPicture, testing::ValuesIn(art::entries()), pictureName);

TEST_P(EachPicture, IsCompiledInWithItsSize)
{
    const Entry& p = GetParam();
    const QString path = compiledPath(p);
    ASSERT_TRUE(QFile::exists(path));
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), p.width);
    EXPECT_EQ(img.height(), p.height);
}

TEST(Art, NothingElseIsCompiledIn)
{
    EXPECT_EQ(QDir(QStringLiteral(":/art")).entryList(QDir::Files, QDir::Name), sortedNames());
}

TEST(Art, PicturesAreFoundByNameAndNumber)
{
    struct Named {
        const char* name;
        const char* path;
    };
    const Named named[] = {
        {"BACK1", ":/art/back1.png"},
        {"back6", ":/art/back6.png"},
        {"Back3", ":/art/back3.png"},
        {"BACK7", ""},
        {"BACK0", ""},
        {"ad_logo", ""},
        {"", ""},
        {"../back1", ""},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(art::bitmapPath(QString::fromLatin1(n.name)), QString::fromLatin1(n.path));
    }
    struct Numbered {
        int id;
        const char* path;
    };
    const Numbered numbered[] = {
        {100, ":/art/icon100.png"},
        {118, ":/art/chalk118.png"},
        {124, ":/art/chalk124.png"},
        {125, ":/art/gauge125.png"},
        {1000, ":/art/hold1000.png"},
        {1009, ":/art/hold1009.png"},
        {99, ""},
        {101, ""},
        {117, ""},
        {126, ""},
        {999, ""},
        {1010, ""},
    };
    for (const Numbered& n : numbered) {
        SCOPED_TRACE(n.id);
        EXPECT_EQ(art::resourcePath(n.id), QString::fromLatin1(n.path));
    }
    EXPECT_EQ(art::largeIconPath(), QStringLiteral(":/art/icon256.png"));
}

// A hold: clear edge, solid middle, rock-grey, brighter on its upper left than on its lower right, with a
// soft shadow falling to the lower right.
class EachHold : public testing::TestWithParam<Entry> {};
INSTANTIATE_TEST_SUITE_P(Art, EachHold, testing::ValuesIn(ofKind(Kind::Hold)), pictureName);

TEST_P(EachHold, IsShadedRockOnAClearGround)
{
    const QImage img = load(GetParam());
    ASSERT_NO_FATAL_FAILURE(expectClearBorder(img));
    for (int y = 14; y <= 17; ++y)
        for (int x = 14; x <= 17; ++x)
            EXPECT_EQ(qAlpha(img.pixel(x, y)), 255) << "at " << x << "," << y;

    int solid = 0;
    double sx = 0.0;
    double sy = 0.0;
    double sumLum = 0.0;
    double sumChroma = 0.0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qAlpha(c) != 255)
                continue;
            ++solid;
            sx += x;
            sy += y;
            sumLum += luminance(c);
            sumChroma += chroma(c);
        }
    }
    EXPECT_GE(solid, 40);
    EXPECT_LE(solid, 500);
    ASSERT_GT(solid, 0);
    const double mx = sx / solid;
    const double my = sy / solid;
    EXPECT_NEAR(mx, 15.5, 3.0);
    EXPECT_NEAR(my, 15.5, 3.0);
    EXPECT_GE(sumLum / solid, 40.0);
    EXPECT_LE(sumLum / solid, 200.0);
    EXPECT_LE(sumChroma / solid, 40.0);

    double upperLeftLum = 0.0;
    double lowerRightLum = 0.0;
    int upperLeft = 0;
    int lowerRight = 0;
    double upperLeftShadow = 0.0;
    double lowerRightShadow = 0.0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const double side = (x - mx) + (y - my);
            if (qAlpha(c) == 255 && side < -2.0) {
                upperLeftLum += luminance(c);
                ++upperLeft;
            } else if (qAlpha(c) == 255 && side > 2.0) {
                lowerRightLum += luminance(c);
                ++lowerRight;
            } else if (qAlpha(c) > 0 && qAlpha(c) < 255) {
                (side < 0.0 ? upperLeftShadow : lowerRightShadow) += qAlpha(c);
            }
        }
    }
    ASSERT_GT(upperLeft, 0);
    ASSERT_GT(lowerRight, 0);
    EXPECT_GT(upperLeftLum / upperLeft, lowerRightLum / lowerRight + 10.0);
    EXPECT_GT(lowerRightShadow, 1.5 * upperLeftShadow);
}

// A chalk smudge: clear edge, a visible but see-through white middle.
class EachChalkMark : public testing::TestWithParam<Entry> {};
INSTANTIATE_TEST_SUITE_P(Art, EachChalkMark, testing::ValuesIn(ofKind(Kind::Chalk)), pictureName);

TEST_P(EachChalkMark, IsASoftWhiteSmudge)
{
    const QImage img = load(GetParam());
    ASSERT_NO_FATAL_FAILURE(expectClearBorder(img));
    double centre = 0.0;
    for (int y = 14; y <= 18; ++y)
        for (int x = 14; x <= 18; ++x)
            centre += qAlpha(img.pixel(x, y));
    EXPECT_GE(centre / 25.0, 40.0);
    int visible = 0;
    int strongest = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            strongest = std::max(strongest, qAlpha(c));
            if (qAlpha(c) >= 32)
                ++visible;
            if (qAlpha(c) > 0) {
                EXPECT_GE(std::min({qRed(c), qGreen(c), qBlue(c)}), 235) << "at " << x << "," << y;
            }
        }
    }
    EXPECT_GE(visible, 40);
    EXPECT_LE(visible, 500);
    EXPECT_LE(strongest, 240);
}

// How abruptly a tile changes across the vertical line before column k (taken modulo the width): the mean
// over the rows of the difference between the means of the `w` columns on either side.
double stepAcross(const QImage& img, int k, int w)
{
    const int n = img.width();
    double total = 0.0;
    for (int y = 0; y < img.height(); ++y) {
        double left[3] = {0, 0, 0};
        double right[3] = {0, 0, 0};
        for (int i = 0; i < w; ++i) {
            const QRgb a = img.pixel((k - 1 - i + n) % n, y);
            const QRgb b = img.pixel((k + i) % n, y);
            left[0] += qRed(a);
            left[1] += qGreen(a);
            left[2] += qBlue(a);
            right[0] += qRed(b);
            right[1] += qGreen(b);
            right[2] += qBlue(b);
        }
        total +=
            (std::abs(left[0] - right[0]) + std::abs(left[1] - right[1]) + std::abs(left[2] - right[2])) / (3.0 * w);
    }
    return total / img.height();
}

QImage transposed(const QImage& img)
{
    QImage t(img.height(), img.width(), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            t.setPixel(y, x, img.pixel(x, y));
    return t;
}

// Laid side by side, a tile's last columns run into its first ones, and its last rows into its first ones,
// no more abruptly than neighbouring columns and rows inside it do: pixel by pixel, and over strips of four
// so that fine grain does not hide a jump in the larger shapes.
class EachTile : public testing::TestWithParam<Entry> {};
INSTANTIATE_TEST_SUITE_P(Art, EachTile, testing::ValuesIn(ofKind(Kind::RockTile)), pictureName);

TEST_P(EachTile, IsOpaqueAndRepeatsWithoutSeams)
{
    const QImage img = load(GetParam());
    const int n = img.width();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            ASSERT_EQ(qAlpha(img.pixel(x, y)), 255) << "at " << x << "," << y;
    for (const bool rows : {false, true}) {
        const QImage oriented = rows ? transposed(img) : img;
        for (const int w : {1, 4}) {
            SCOPED_TRACE(rows ? "rows" : "columns");
            SCOPED_TRACE(w);
            double inner = 0.0;
            for (int k = w; k <= n - w; ++k)
                inner += stepAcross(oriented, k, w);
            inner /= n - 2 * w + 1;
            EXPECT_LE(stepAcross(oriented, 0, w), 1.5 * inner + 2.0 / w) << "inside " << inner;
        }
    }
}

// Grey, mid-dark rock with some structure, so that the climber and the holds read on it.
TEST_P(EachTile, IsCalmMidGreyRock)
{
    const QImage img = load(GetParam());
    double sum = 0.0;
    double squares = 0.0;
    double sumChroma = 0.0;
    const int count = img.width() * img.height();
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const double l = luminance(img.pixel(x, y));
            sum += l;
            squares += l * l;
            sumChroma += chroma(img.pixel(x, y));
        }
    }
    const double mean = sum / count;
    const double spread = std::sqrt(squares / count - mean * mean);
    EXPECT_GE(mean, 80.0);
    EXPECT_LE(mean, 150.0);
    EXPECT_GE(spread, 4.0);
    EXPECT_LE(spread, 30.0);
    EXPECT_LE(sumChroma / count, 25.0);
}

double alphaDifference(QRgb a, QRgb b)
{
    return std::abs(qAlpha(a) - qAlpha(b));
}

// No two pictures of a kind look alike: the rock tiles differ in colour, the chalk smudges in their shape. The
// difference is the mean over the pixels.
struct Distinct {
    Kind kind;
    double (*difference)(QRgb, QRgb);
    double least;
};

void PrintTo(const Distinct& d, std::ostream* out)
{
    *out << art::series(d.kind).stem << " at least " << d.least << " apart";
}

class PicturesOfAKind : public testing::TestWithParam<Distinct> {};
INSTANTIATE_TEST_SUITE_P(Art, PicturesOfAKind,
                         testing::Values(Distinct{Kind::RockTile, colourDifference, 8.0},
                                         Distinct{Kind::Chalk, alphaDifference, 3.0}),
                         [](const testing::TestParamInfo<Distinct>& info) {
                             return std::string(art::series(info.param.kind).stem);
                         });

TEST_P(PicturesOfAKind, Differ)
{
    const std::vector<Entry> pictures = ofKind(GetParam().kind);
    ASSERT_GE(pictures.size(), 2u);
    std::vector<QImage> images;
    for (const Entry& p : pictures)
        images.push_back(load(p));
    for (size_t i = 0; i < images.size(); ++i) {
        for (size_t j = i + 1; j < images.size(); ++j) {
            ASSERT_EQ(images[i].size(), images[j].size());
            double diff = 0.0;
            for (int y = 0; y < images[i].height(); ++y)
                for (int x = 0; x < images[i].width(); ++x)
                    diff += GetParam().difference(images[i].pixel(x, y), images[j].pixel(x, y));
            EXPECT_GE(diff / (images[i].width() * images[i].height()), GetParam().least)
                << pictures[i].name << " and " << pictures[j].name;
        }
    }
}

// The gauge strip: frame k is 15 pixels wide at x = 15k; segment s (0 the lowest) is centred on
// row 40 - 4s; frame k lights exactly its lowest k segments.
TEST(Art, GaugeFrameKLightsItsLowestKSegments)
{
    const QImage img = load(ofKind(Kind::Gauge).at(0));
    ASSERT_EQ(img.size(), QSize(165, 45));
    auto lit = [](QRgb c) { return qGreen(c) >= 200 && qRed(c) <= 140 && qBlue(c) <= 140; };
    auto unlit = [](QRgb c) { return qGreen(c) >= 40 && qGreen(c) <= 140 && qRed(c) <= 30 && qBlue(c) <= 30; };
    auto black = [](QRgb c) { return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0; };
    auto frameGrey = [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= 96; };
    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const int x0 = 15 * k;
        int count = 0;
        for (int s = 0; s < 10; ++s) {
            const QRgb c = img.pixel(x0 + 7, 40 - 4 * s);
            EXPECT_TRUE(lit(c) || unlit(c)) << "segment " << s;
            if (lit(c)) {
                ++count;
                EXPECT_LT(s, k) << "segment " << s << " lit";
            }
            if (s < 9) {
                EXPECT_TRUE(black(img.pixel(x0 + 7, 38 - 4 * s))) << "gap above segment " << s;
            }
        }
        EXPECT_EQ(count, k);
        for (int y = 0; y < 45; ++y) {
            EXPECT_TRUE(frameGrey(img.pixel(x0, y))) << "left edge, row " << y;
            EXPECT_TRUE(frameGrey(img.pixel(x0 + 14, y))) << "right edge, row " << y;
        }
        for (int x = x0; x < x0 + 15; ++x) {
            EXPECT_TRUE(frameGrey(img.pixel(x, 0))) << "top edge, column " << x;
            EXPECT_TRUE(frameGrey(img.pixel(x, 44))) << "bottom edge, column " << x;
        }
        EXPECT_TRUE(black(img.pixel(x0 + 7, 42))) << "below the lowest segment";
        EXPECT_TRUE(black(img.pixel(x0 + 7, 2))) << "above the highest segment";
    }
}

// The saver's icon, small and large: clear corners, a solid middle, and the climber in the program's default
// colours.
class EachSaverIcon : public testing::TestWithParam<Entry> {};
INSTANTIATE_TEST_SUITE_P(Art, EachSaverIcon, testing::ValuesIn([] {
                             std::vector<Entry> icons = ofKind(Kind::Icon);
                             icons.push_back(ofKind(Kind::LargeIcon).at(0));
                             return icons;
                         }()),
                         pictureName);

TEST_P(EachSaverIcon, ShowsTheClimberInTheDefaultColours)
{
    struct Colour {
        const char* part;
        QRgb rgb;
    };
    const Colour colours[] = {
        {"head", qRgb(0, 0, 0)},   {"torso and upper arms", qRgb(255, 255, 0)}, {"forearms", qRgb(128, 128, 64)},
        {"legs", qRgb(0, 0, 128)}, {"boots and chalk bag", qRgb(128, 0, 0)},    {"rope", qRgb(255, 0, 0)},
    };
    const QImage img = load(GetParam());
    const int n = img.width();
    // One pixel of an area in the 32-pixel icon covers (n / 32)^2 pixels here; ask for 4 of them.
    const int least = 4 * (n / 32) * (n / 32);
    for (const QPoint& q : {QPoint(0, 0), QPoint(n - 1, 0), QPoint(0, n - 1), QPoint(n - 1, n - 1)})
        EXPECT_EQ(qAlpha(img.pixel(q)), 0) << "corner " << q.x() << "," << q.y();
    EXPECT_EQ(qAlpha(img.pixel(n / 2, n / 2)), 255);
    for (const Colour& c : colours) {
        int count = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (img.pixel(x, y) == (c.rgb | 0xFF000000u))
                    ++count;
        EXPECT_GE(count, least) << c.part;
    }
}

// Runs the generator into `folder`; returns its exit code.
int runGenerator(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELLOMAR_ARTGEN), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(ArtGenerator, DrawsTheSameBytesOnEveryRun)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    const QString a = first.filePath(QStringLiteral("art"));
    const QString b = second.filePath(QStringLiteral("art"));
    ASSERT_EQ(runGenerator({a}), 0);
    ASSERT_EQ(runGenerator({b}), 0);
    EXPECT_EQ(QDir(a).entryList(QDir::Files, QDir::Name), sortedNames());
    EXPECT_EQ(QDir(b).entryList(QDir::Files, QDir::Name), sortedNames());
    for (const QString& name : sortedNames()) {
        SCOPED_TRACE(name.toStdString());
        QFile fa(QDir(a).filePath(name));
        QFile fb(QDir(b).filePath(name));
        QFile built(QStringLiteral(":/art/") + name);
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
        ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
        ASSERT_TRUE(built.open(QIODevice::ReadOnly));
        const QByteArray bytes = fa.readAll();
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(bytes == fb.readAll());
        // And the program carries exactly what the generator draws.
        EXPECT_TRUE(bytes == built.readAll());
    }
}

TEST(ArtGenerator, RefusesToRunWithoutAnOutputFolder)
{
    EXPECT_NE(runGenerator({}), 0);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
