// Pictures sent to one X11 window on the toolkit's own X connection, by the program's own requests rather than
// through the toolkit's backing store: the saver paints into its own image as always, and the rectangles that
// changed go to the window when the event loop is about to wait. Where the server shares memory (MIT-SHM) the
// image lies in memory shared with it and each rectangle is one ShmPutImage, with no copy; else plain PutImage
// requests, split so that no request exceeds the server's limit. What no saver covers is black.
//
// Used for another program's window (platform/linux/x11window.h) and for the program's own windows on X11
// (platform/linux/saverwindow.h), where the toolkit's backing store would copy each frame once more and wait for
// the server after each flush.
#pragma once

#include "platform/linux/saver.h"

#include <QObject>
#include <QRegion>
#include <QSize>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

// How a window takes pixels: 32-bit ZPixmap words holding 8-bit red, green and blue.
struct PixelLayout {
    uint8_t depth = 0;
    bool swapBytes = false; // the server wants the other byte order than this machine's
    uint32_t opaqueBits = 0; // set in every pixel: the alpha byte of a 32-bit visual
};

// Whether the saver can draw on a window of this visual and depth, and how; else false with a reason.
bool pixelLayoutOf(xcb_connection_t* connection, xcb_window_t window, xcb_visualid_t visual, uint8_t depth,
                   PixelLayout& layout, std::string& reason);

class X11Output : public QObject {
public:
    X11Output(xcb_connection_t* connection, xcb_window_t window, const PixelLayout& layout, QSize size,
              double pixelRatio);
    ~X11Output() override;

    // The toolkit's X connection; null where the program does not run on X11.
    static xcb_connection_t* toolkitConnection();

    xcb_window_t window() const { return window_; }
    xcb_gcontext_t gc() const { return gc_; }
    double pixelRatio() const { return ratio_; }

    // The saver shows in `area` of the window (device pixels); a part the window does not cover stays unseen.
    // Its later screens are made in memory shared with the server where it can be.
    void addPart(Saver& saver, const QRect& area);
    // The saver's part moves or changes size; what it covered is sent again.
    void movePart(Saver& saver, const QRect& area);
    // The saver's part goes black.
    void removePart(Saver& saver);
    // The savers shown, in the order their parts were added.
    std::vector<Saver*> savers() const;
    // The window's size in device pixels, and its pixel ratio. What a larger size adds is sent.
    void setSize(QSize size);
    void setPixelRatio(double ratio) { ratio_ = ratio; }
    // A rectangle of the window (device pixels) to be sent again: exposure, or a part that moved.
    void addDeviceArea(const QRect& area);
    // Nothing more is sent: the window is going.
    void stop() { stopped_ = true; }

private:
    // A saver and the part of the window it shows in, device pixels.
    struct Part {
        Saver* saver;
        QRect area;
        QMetaObject::Connection changed;
    };
    class SharedImages;

    Part* partOf(const Saver& saver);
    void addClientArea(const Saver& saver, const QRect& area);
    void flush();
    void fill(const QRect& area);
    void convertRow(const uint32_t* in, uint32_t* out, int width) const;
    void put(const QImage& image, const QRect& area, QPoint to);
    void putInBands(const QImage& image, const QRect& area, QPoint to);

    xcb_connection_t* connection_;
    xcb_window_t window_;
    PixelLayout layout_;
    QSize size_;
    double ratio_;
    xcb_gcontext_t gc_ = 0;
    uint64_t maxRequestBytes_ = 0;
    std::vector<Part> parts_;
    QRegion pending_;
    bool stopped_ = false;
    std::vector<uint32_t> band_;
    std::unique_ptr<SharedImages> shared_;
    bool sharing_ = false;
};
