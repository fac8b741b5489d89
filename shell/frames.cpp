#include "shell/frames.h"

#include "render/animation.h"
#include "render/art.h"
#include "render/qtsurface.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

struct FrameWriter {
    QString folder;
    Art art = loadArt();
    QtSurface screen;
    int64_t written = 0;
    bool failed = false;

    FrameWriter(const QString& dir, int32_t width, int32_t height) : folder(dir), screen({0, 0, width, height}) {}

    void write()
    {
        if (failed)
            return;
        const QString path = folder + QString::asprintf("/frame-%06lld.png", static_cast<long long>(written++));
        if (!screen.image().convertToFormat(QImage::Format_RGB32).save(path, "PNG", 80)) {
            std::fprintf(stderr, "vellomar: cannot write %s; no more frames are written\n", qPrintable(path));
            failed = true;
        }
    }
};

} // namespace

std::unique_ptr<FrameDrawing> makeFrameWriter(const std::string& folder, int32_t width, int32_t height,
                                              std::string& reason)
{
    const QString dir = QString::fromStdString(folder);
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isWritable()) {
        reason = "cannot make or write the folder";
        return nullptr;
    }
    auto writer = std::make_shared<FrameWriter>(dir, width, height);
    auto drawing = std::make_unique<FrameDrawing>();
    drawing->paintFull = [writer](World& world) {
        paintFull(world, writer->screen, writer->art);
        writer->write();
    };
    drawing->animateTurn = [writer](World& world, TurnMove& move, TurnResult& result) {
        return animateTurn(world, writer->art, writer->screen, move, result, [&] { writer->write(); });
    };
    return drawing;
}
