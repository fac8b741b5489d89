/*
 * Turns each picture of a headless run into a numbered PNG file. The two drawing callbacks share
 * one FrameWriter, which owns the surface, the art and the frame counter. They draw into the
 * surface and then call write(), which encodes it and stores it under the next number. The first
 * error stays in the writer, and later pictures are then drawn but not stored.
 */
#include "shell/frames.h"

#include "render/animation.h"
#include "render/art.h"
#include "render/fps.h"
#include "shell/framerate.h"
#include "shell/message.h"
#include "render/qtsurface.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes the bytes to a new file at path; 0, or the error that stopped it.
int writeWholeFile(const std::string& path, const QByteArray& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped. An interrupted call is repeated, and a write of nothing counts as a full disk,
    // since repeating it could loop forever.
    qsizetype written = 0;
    int error = 0;
    while (written < bytes.size() && error == 0) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n > 0)
            written += n;
        else if (n == 0 || errno != EINTR)
            error = n == 0 ? ENOSPC : errno;
    }
    // Closing can report a write error that came late; an earlier error is kept, as it is nearer
    // the cause.
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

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
        // Numbers start at 0, so the first picture is frame-000000.png; six digits keep the names
        // in order when sorted, up to frame 999999.
        const std::string name = QString::asprintf("frame-%06lld.png", static_cast<long long>(written++)).toStdString();
        const std::string path = folder + "/" + name;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // PNG is lossless, so 80 affects only compression, not the look of the picture.
        if (!screen.image().convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG", 80)) {
            failure = "cannot make the picture of frame " + quotedText(path);
            return;
        }
        // The temporary file lies in the same folder because a rename cannot cross file systems.
        const std::string partial = folder + "/." + name + ".part";
        const int error = writeWholeFile(partial, png);
        if (error == 0 && std::rename(partial.c_str(), path.c_str()) == 0)
            return;
        failure = "cannot write frame " + quotedText(path) + ": " + std::strerror(error ? error : errno);
        // Removed after the message is built, because unlink can itself change errno.
        unlink(partial.c_str());
    }
};

} // namespace

std::unique_ptr<FrameDrawing> makeFrameWriter(const std::string& folder, int32_t width, int32_t height,
                                              bool showFrameRate, std::string& reason)
{
    const QString dir = QString::fromStdString(folder);
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isWritable()) {
        reason = "cannot make or write the folder";
        return nullptr;
    }
    // Shared ownership, because std::function needs copyable callables and the writer must live as
    // long as any callback that uses it.
    auto writer = std::make_shared<FrameWriter>(folder, width, height, showFrameRate);
    // QImage reports a failed allocation as a null image, so this is checked before anything is
    // drawn.
    if (writer->screen.image().isNull()) {
        reason = "not enough memory for a picture of " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    auto drawing = std::make_unique<FrameDrawing>();
    drawing->paintFull = [writer](World& world) {
        paintFull(world, writer->screen, writer->art);
        writer->write();
    };
    drawing->animateTurn = [writer](World& world, TurnMove& move, TurnResult& result) {
        return animateTurn(world, writer->art, writer->screen, move, result, [&] { writer->write(); });
    };
    drawing->failure = [writer] { return writer->failure; };
    return drawing;
}
