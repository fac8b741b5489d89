// The saver in a window of its own: an ordinary resizable window, or full screen, closing on any input.
#pragma once

#include "platform/linux/saver.h"

#include <QPoint>
#include <QRasterWindow>
#include <QTimer>

class SaverWindow : public QRasterWindow {
    Q_OBJECT
public:
    enum class Closing { OnEscape, OnAnyInput };
    SaverWindow(Saver& saver, Closing closing);

    // Shows the window covering every screen, on top, with no cursor.
    void showCoveringAllScreens();

protected:
    void paintEvent(QPaintEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void closeSaver(int status = 0);
    // Input as the session's rule sees it: a saver that closes on any input ends when the rule says so.
    void input(const InputEvent& event);
    // Ends the saver with a message when its window is not full screen.
    void endUnlessFullScreen();

    Saver& saver_;
    Closing closing_;
    bool created_ = false;
    bool closed_ = false;
    bool fullScreenAnswered_ = false;
};
