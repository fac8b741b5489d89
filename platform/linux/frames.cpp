#include "platform/linux/frames.h"

#include "render/animation.h"
#include "runner/fileops.h"
#include "render/art.h"
#include "render/fps.h"
#include "runner/framerate.h"
#include "runner/message.h"
#include "platform/linux/qtsurface.h"
#include "platform/linux/wholefile.h"

#include <csetjmp>
#include <png.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A frame of an earlier run, or a temporary of one that was cut short: ours to replace.
bool isOwnFrameFile(const std::string& name)
{
    const auto digitsFrom = [&](size_t at) {
        size_t end = at;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9')
            ++end;
        return end - at >= 6 ? end : std::string::npos;
    };
    const bool hidden = name.rfind(".frame-", 0) == 0;
    if (!hidden && name.rfind("frame-", 0) != 0)
        return false;
    const size_t end = digitsFrom(hidden ? 7 : 6);
    if (end == std::string::npos || name.compare(end, 4, ".png") != 0)
        return false;
    const std::string rest = name.substr(end + 4);
    return hidden ? rest == ".part" || (rest.size() == 7 && rest[0] == '.') : rest.empty();
}

// Makes the folder and those above it that are missing; empty, or why it cannot be made.
std::string readyFolder(const std::string& folder)
{
    if (const int error = makeFolders(folder))
        return std::strerror(error);
    return access(folder.c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

// The folder takes this run's frames: its own frames from an earlier run are removed, so that none stays mixed
// with the new ones; anything else in it (except the trace, keep) refuses the folder. Empty, or why not.
std::string clearOwnFrames(const std::string& folder, const std::string& keep)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return std::strerror(errno);
    struct stat kept {};
    const bool keeping = !keep.empty() && stat(keep.c_str(), &kept) == 0;
    std::vector<std::string> ownFrames;
    std::string stranger;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (name == "." || name == "..")
            continue;
        if (isOwnFrameFile(name))
            ownFrames.push_back(name);
        else if (!(keeping && fstatat(dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                   info.st_dev == kept.st_dev && info.st_ino == kept.st_ino))
            stranger = name;
    }
    closedir(listing);
    if (!stranger.empty())
        return "it holds other files than frames, such as " + quotedText(stranger) + "; give an empty or new folder";
    for (const std::string& name : ownFrames)
        if (unlink((folder + "/" + name).c_str()) != 0 && errno != ENOENT)
            return "cannot remove the earlier frame " + quotedText(name) + ": " + std::strerror(errno);
    return "";
}

} // namespace

std::string prepareFramesFolder(const std::string& folder, const std::string& traceFile)
{
    std::string reason = readyFolder(folder);
    return reason.empty() ? clearOwnFrames(folder, traceFile) : reason;
}

namespace {

void appendToPng(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void flushNothing(png_structp)
{
}

// The picture as a PNG file's bytes, every pixel as it is, red, green and blue. Its rows go unfiltered at the
// fastest compression: twice as fast as the toolkit's writer, which tries every filter on every row, for files
// of about the same size. False when the picture cannot be made (libpng's errors come back here, before any
// object of this function needs ending).
bool encodePng(const QImage& rgb, std::string& png)
{
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info || setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return false;
    }
    png_set_write_fn(writer, &png, appendToPng, flushNothing);
    png_set_IHDR(writer, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(writer, 1);
    png_write_info(writer, info);
    for (int y = 0; y < rgb.height(); ++y)
        png_write_row(writer, rgb.constScanLine(y));
    png_write_end(writer, info);
    png_destroy_write_struct(&writer, &info);
    return true;
}

// The frames folder: each picture a PNG file of its own, numbered from 0.
class FramesFolder : public PictureSink {
public:
    explicit FramesFolder(std::string folder) : folder_(std::move(folder)) {}

    // The picture goes to a hidden temporary file and takes the frame's name only when it is complete: no
    // frame's name ever holds part of a picture.
    std::string take(const QImage& picture) override
    {
        const std::string name =
            QString::asprintf("frame-%06lld.png", static_cast<long long>(written_++)).toStdString();
        const std::string path = folder_ + "/" + name;
        png_.clear();
        if (!encodePng(picture.convertToFormat(QImage::Format_RGB888), png_))
            return "cannot make the picture of frame " + quotedText(path);
        // A frame takes its name only when it is whole; a link planted under that name is replaced.
        const int error = placeWholeFile(path, png_, {});
        return error == 0 ? "" : "cannot write frame " + quotedText(path) + ": " + std::strerror(error);
    }

private:
    std::string folder_;
    int64_t written_ = 0;
    std::string png_;
};

// Draws the run's pictures on a screen of the client's size and hands each to the sink. The first failure ends
// the writing.
struct PictureWriter {
    std::unique_ptr<PictureSink> sink;
    Art art = loadArt();
    QtSurface screen;
    std::string failure;
    std::unique_ptr<FrameRateMeter> frameRate;
    FrameRate lastRate;

    PictureWriter(std::unique_ptr<PictureSink> output, int32_t width, int32_t height, bool showFrameRate)
        : sink(std::move(output)), screen({0, 0, width, height})
    {
        if (showFrameRate)
            frameRate = std::make_unique<FrameRateMeter>();
    }

    void startShot(PictureSink::Shot shot)
    {
        if (failure.empty())
            sink->startShot(shot);
    }

    void write()
    {
        if (!failure.empty())
            return;
        if (frameRate) {
            frameRate->countFrame();
            if (frameRate->due())
                lastRate = frameRate->read();
            drawFrameRate(screen, screen.area(), lastRate);
        }
        failure = sink->take(screen.image());
    }
};

} // namespace

std::unique_ptr<FrameDrawing> makePictureDrawing(std::unique_ptr<PictureSink> sink, int32_t width, int32_t height,
                                                 bool showFrameRate, std::string& reason)
{
    auto writer = std::make_shared<PictureWriter>(std::move(sink), width, height, showFrameRate);
    if (writer->screen.image().isNull()) {
        reason = "not enough memory for a picture of " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    auto drawing = std::make_unique<FrameDrawing>();
    drawing->paintFull = [writer](const World& world) {
        writer->startShot(PictureSink::Shot::NewWall);
        paintFull(world, writer->screen, writer->art);
        writer->write();
    };
    drawing->drawTurn = [writer](const World& world, const Turn& turn) {
        writer->startShot(PictureSink::Shot::Turn);
        drawTurn(world, turn, writer->art, writer->screen, [&] { writer->write(); });
    };
    drawing->failure = [writer] { return writer->failure; };
    drawing->finish = [writer] {
        if (writer->failure.empty())
            writer->failure = writer->sink->finish();
        return writer->failure;
    };
    return drawing;
}

std::unique_ptr<FrameDrawing> makeFrameWriter(const std::string& folder, int32_t width, int32_t height,
                                              bool showFrameRate, std::string& reason)
{
    return makePictureDrawing(std::make_unique<FramesFolder>(folder), width, height, showFrameRate, reason);
}
