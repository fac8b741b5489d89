// The calls from the program into the page's script (platform/web/page/library.js, linked in as Emscripten's
// JavaScript library): the canvases and images the page keeps by number, and the canvas it shows. Colours are
// 0x00BBGGRR as everywhere in the program; coordinates are client pixels; a pen width of 0 draws no line and a
// fill colour of -1 fills nothing.
#pragma once

#include <cstdint>

extern "C" {

// Called by CanvasSurface::make: a black canvas for the client rectangle (left, top)-(right, bottom) at ratio
// device pixels per client pixel, drawn on in client coordinates and clipped to its area; its number, or -1 when
// the browser cannot make one that large.
int32_t vellomar_canvas_make(int32_t left, int32_t top, int32_t right, int32_t bottom, double ratio);
// Called when a surface goes: the canvas is forgotten and its memory given back.
void vellomar_canvas_free(int32_t canvas);
// Called by setClip: later drawing on the canvas is clipped to the rectangle.
void vellomar_canvas_clip(int32_t canvas, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The shapes, each in a pen (colour and width) and, where it has an inside, a fill.
void vellomar_canvas_ellipse(int32_t canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             int32_t penColour, int32_t penWidth, int32_t fillColour);
void vellomar_canvas_rectangle(int32_t canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t penColour, int32_t penWidth, int32_t fillColour);
void vellomar_canvas_polygon(int32_t canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t x3, int32_t y3, int32_t penColour, int32_t penWidth, int32_t fillColour);
void vellomar_canvas_bezier(int32_t canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t x3, int32_t y3, int32_t penColour, int32_t penWidth);
void vellomar_canvas_line(int32_t canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t penColour,
                          int32_t penWidth);
// The part (sourceX, sourceY, width, height) of an image, at its own size, to (x, y).
void vellomar_canvas_picture(int32_t canvas, int32_t image, int32_t sourceX, int32_t sourceY, int32_t width,
                             int32_t height, int32_t x, int32_t y);
// The part (x, y, width, height) of another canvas, in client coordinates, to (toX, toY): pixel for pixel.
void vellomar_canvas_copy(int32_t canvas, int32_t from, int32_t x, int32_t y, int32_t width, int32_t height,
                          int32_t toX, int32_t toY);
// The part (x, y, width, height) of the canvas becomes that part of `from` (factor times as large) reduced.
void vellomar_canvas_reduce(int32_t canvas, int32_t from, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t factor);
// A line of UTF-8 text with its top-left corner at (x, y), pixelSize client pixels high (0: the page's size).
void vellomar_canvas_text(int32_t canvas, int32_t x, int32_t y, const char* line, int32_t colour, int32_t pixelSize);

// Called by loadArt: the number of the image the page loaded from this file of the art, or -1 when it has none.
int32_t vellomar_image_find(const char* file);

// Called by the session's host to show a screen: the canvas on the page takes that canvas's size (clientWidth by
// clientHeight client pixels) and the part (x, y, width, height) of it; a canvas of -1 shows black.
void vellomar_page_show(int32_t canvas, int32_t clientWidth, int32_t clientHeight, int32_t x, int32_t y, int32_t width,
                        int32_t height);
// Called when the climb has ended on a failure it reported (vellomar_ended says which).
void vellomar_page_stopped();

// Called at a route start and when the settings form opens: the value the browser's storage keeps under the name,
// or null when it keeps none or cannot be read.
// The text is the program's to free.
char* vellomar_storage_read(const char* name);
// Called when the settings are saved: the value stored under the name; false when the browser refused it (no
// storage, or full).
bool vellomar_storage_write(const char* name, const char* value);

} // extern "C"
