#include "platform/linux/frames.h"

#include "render/animation.h"
#include "runner/fileops.h"
#include "render/art.h"
#include "render/fps.h"
#include "runner/framerate.h"
#include "runner/message.h"
#include "platform/linux/qtsurface.h"
#include "platform/linux/wholefile.h"

#include <QBuffer>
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

struct FrameWriter {
    std::string folder;
    Art art = loadArt();
    QtSurface screen;
    int64_t written = 0;
    std::string failure;
    std::unique_ptr<FrameRateMeter> frameRate;
    FrameRate lastRate;

    FrameWriter(const std::string& dir, int32_t width, int32_t height, bool showFrameRate)
        : folder(dir), screen({0, 0, width, height})
    {
        if (showFrameRate)
            frameRate = std::make_unique<FrameRateMeter>();
    }

    // The picture goes to a hidden temporary file and takes the frame's name only when it is complete: no
    // frame's name ever holds part of a picture. The first failure ends the writing.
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
        const std::string name = QString::asprintf("frame-%06lld.png", static_cast<long long>(written++)).toStdString();
        const std::string path = folder + "/" + name;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!screen.image().convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG", 80)) {
            failure = "cannot make the picture of frame " + quotedText(path);
            return;
        }
        // A frame takes its name only when it is whole; a link planted under that name is replaced.
        const int error = placeWholeFile(path, std::string_view(png.constData(), static_cast<size_t>(png.size())), {});
        if (error != 0)
            failure = "cannot write frame " + quotedText(path) + ": " + std::strerror(error);
    }
};

} // namespace

std::unique_ptr<FrameDrawing> makeFrameWriter(const std::string& folder, int32_t width, int32_t height,
                                              bool showFrameRate, std::string& reason)
{
    auto writer = std::make_shared<FrameWriter>(folder, width, height, showFrameRate);
    if (writer->screen.image().isNull()) {
        reason = "not enough memory for a picture of " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    auto drawing = std::make_unique<FrameDrawing>();
    drawing->paintFull = [writer](const World& world) {
        paintFull(world, writer->screen, writer->art);
        writer->write();
    };
    drawing->drawTurn = [writer](const World& world, const Turn& turn) {
        drawTurn(world, turn, writer->art, writer->screen, [&] { writer->write(); });
    };
    drawing->failure = [writer] { return writer->failure; };
    return drawing;
}
