// The catalogue of the program's pictures: every file the art generator draws, the numbers the program finds
// them by, their sizes and what they show. The generator, the loader, the tests and the build's list of
// generated files all read it from here (the build reads the rows of kCatalogue below as text: keep one row a
// line, in the form they have).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace art {

enum class Kind {
    RockTile, // opaque, repeats without seams; found by name, "back1" to "back6"
    Hold, // a hold's icon, clear around it
    Chalk, // a white chalk smudge, clear around it
    Icon, // the saver's icon
    LargeIcon, // the saver's icon for large displays
    Gauge, // a strip of gauge frames side by side
};

// A run of pictures of one kind numbered first to first + count - 1, in files "<stem><number>.png". The number
// is the resource number the program asks for; a rock tile's is its place in its name, the large icon's its size.
struct Series {
    Kind kind;
    std::string_view stem;
    int32_t first;
    int32_t count;
    int32_t width;
    int32_t height;

    constexpr bool holds(int32_t number) const { return number >= first && number < first + count; }
};

// One series a row, as the table is read best.
// clang-format off
inline constexpr Series kCatalogue[] = {
    {Kind::RockTile, "back", 1, 6, 256, 256},
    {Kind::Hold, "hold", 1000, 10, 32, 32},
    {Kind::Chalk, "chalk", 118, 7, 32, 32},
    {Kind::Icon, "icon", 100, 1, 32, 32},
    {Kind::LargeIcon, "icon", 256, 1, 256, 256},
    {Kind::Gauge, "gauge", 125, 1, 165, 45},
};
// clang-format on

// The series of a kind; every kind has exactly one.
constexpr const Series& series(Kind kind)
{
    for (const Series& s : kCatalogue) {
        if (s.kind == kind)
            return s;
    }
    throw "no series of that kind";
}

// The eleven frames of the gauge strip: 0 to 10 segments lit.
inline constexpr int32_t kGaugeFrames = 11;

// One picture of the catalogue, as the build and the loaders name it.
struct Entry {
    Kind kind;
    int32_t number;
    int32_t index; // its place in its series, from 0
    int32_t width;
    int32_t height;
    std::string name; // "hold1000"
    std::string file; // "hold1000.png"
};

// The name of a picture of the series, "<stem><number>", and the file it is drawn to.
inline std::string pictureName(const Series& s, int32_t number)
{
    return std::string(s.stem) + std::to_string(number);
}

inline std::string fileName(const Series& s, int32_t number)
{
    return pictureName(s, number) + ".png";
}

// Every picture, series by series in the catalogue's order.
inline std::vector<Entry> entries()
{
    std::vector<Entry> all;
    for (const Series& s : kCatalogue) {
        for (int32_t i = 0; i < s.count; ++i)
            all.push_back(
                {s.kind, s.first + i, i, s.width, s.height, pictureName(s, s.first + i), fileName(s, s.first + i)});
    }
    return all;
}

} // namespace art
