// The saver in a window of its own: an ordinary resizable window, or full screen on one monitor, closing on any
// input that the saver's one input rule says ends it.
#pragma once

#include "platform/linux/saver.h"
#include "runner/inputrule.h"

#include <QPoint>
#include <QRasterWindow>
#include <QTimer>
#include <functional>
#include <memory>

class X11Output;

class SaverWindow : public QRasterWindow {
    Q_OBJECT
public:
    enum class Closing { OnEscape, OnAnyInput };
    SaverWindow(Saver& saver, Closing closing, InputRule& rule);
    ~SaverWindow() override;

    // Shows the window over `area` (the toolkit's coordinates), on top, with no cursor: full screen on the
    // monitor whose rectangle it is, else (monitors that overlap) a frameless window over it. `grabKeyboard`
    // for the one window of the saver that grabs the keyboard.
    void showOver(const QRect& area, bool grabKeyboard);
    // Activates the window and grabs the keyboard for it.
    void takeKeyboard();
    bool holdsTheKeyboard() const { return holdsKeyboard_; }
    // Input as the rule sees it: a saver that closes on any input ends when the rule says so.
    void input(const InputEvent& event);
    // Called before a move of the pointer that the rule would count: it may tell the rule that the monitors are
    // changing under the pointer, so that the move is not the user's.
    void setPointerCheck(std::function<void()> check) { pointerCheck_ = std::move(check); }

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
    // On X11 the pictures go to the window by the program's own requests, not through the toolkit's backing store.
    void startX11Output();
    void followDeviceSize();
    QSize deviceSize() const;
    void closeSaver(int status = 0);
    // Ends the saver with a message when its window is not full screen.
    void endUnlessFullScreen();

    Saver& saver_;
    Closing closing_;
    InputRule& rule_;
    bool created_ = false;
    bool closed_ = false;
    bool fullScreenAnswered_ = false;
    bool holdsKeyboard_ = false;
    std::unique_ptr<X11Output> output_;
    std::function<void()> pointerCheck_;
};
