// The page's side of the program's drawing, pictures, storage and display (platform/web/page.h), linked into the
// program as an Emscripten JavaScript library. Canvases and images are kept in tables by number; every canvas is
// drawn on in client coordinates through a transform to its device pixels, clipped to what the program last set.

mergeInto(LibraryManager.library, {
  $Canvases: {
    list: [],
    images: [],
    // 0x00BBGGRR as the browser's colour.
    colour: function (c) {
      return 'rgb(' + (c & 255) + ',' + ((c >> 8) & 255) + ',' + ((c >> 16) & 255) + ')';
    },
    context: function (canvas) {
      return Canvases.list[canvas].context;
    },
    // A path filled and then outlined: with the pen's width, its line lies on the pixels' centres.
    paint: function (canvas, makePath, penColour, penWidth, fillColour) {
      const context = Canvases.context(canvas);
      context.beginPath();
      makePath(context);
      if (fillColour >= 0) {
        context.fillStyle = Canvases.colour(fillColour);
        context.fill();
      }
      if (penWidth > 0) {
        context.strokeStyle = Canvases.colour(penColour);
        context.lineWidth = penWidth;
        context.stroke();
      }
    },
  },

  vellomar_canvas_make__deps: ['$Canvases'],
  vellomar_canvas_make: function (left, top, right, bottom, ratio) {
    const width = Math.ceil((right - left) * ratio);
    const height = Math.ceil((bottom - top) * ratio);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', {alpha: false});
    // A browser that cannot give a canvas that large gives one of no size, or no context.
    if (!context || canvas.width !== width || canvas.height !== height || width === 0 || height === 0)
      return -1;
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    context.setTransform(ratio, 0, 0, ratio, -left * ratio, -top * ratio);
    context.lineCap = 'square';
    context.imageSmoothingEnabled = false;
    context.save();
    let number = Canvases.list.indexOf(null);
    if (number < 0)
      number = Canvases.list.length;
    Canvases.list[number] = {canvas, context, left, top, ratio};
    return number;
  },

  vellomar_canvas_free__deps: ['$Canvases'],
  vellomar_canvas_free: function (canvas) {
    // A canvas of no size gives its memory back at once, before the collector comes round.
    Canvases.list[canvas].canvas.width = 0;
    Canvases.list[canvas] = null;
  },

  vellomar_canvas_clip__deps: ['$Canvases'],
  vellomar_canvas_clip: function (canvas, left, top, right, bottom) {
    const context = Canvases.context(canvas);
    context.restore();
    context.save();
    context.beginPath();
    context.rect(left, top, right - left, bottom - top);
    context.clip();
  },

  vellomar_canvas_ellipse__deps: ['$Canvases'],
  vellomar_canvas_ellipse: function (canvas, left, top, right, bottom, penColour, penWidth, fillColour) {
    const inset = penWidth / 2;
    const radiusX = Math.max((right - left) / 2 - inset, 0), radiusY = Math.max((bottom - top) / 2 - inset, 0);
    Canvases.paint(canvas, c => c.ellipse((left + right) / 2, (top + bottom) / 2, radiusX, radiusY, 0, 0, 2 * Math.PI),
                   penColour, penWidth, fillColour);
  },

  vellomar_canvas_rectangle__deps: ['$Canvases'],
  vellomar_canvas_rectangle: function (canvas, left, top, right, bottom, penColour, penWidth, fillColour) {
    // The border lies inside the box, the fill inside the border.
    if (penWidth > 0) {
      const inset = penWidth / 2;
      Canvases.paint(canvas, c => c.rect(left + inset, top + inset, right - left - penWidth, bottom - top - penWidth),
                     penColour, penWidth, -1);
    }
    if (fillColour >= 0) {
      const context = Canvases.context(canvas);
      context.fillStyle = Canvases.colour(fillColour);
      context.fillRect(left + penWidth, top + penWidth, right - left - 2 * penWidth, bottom - top - 2 * penWidth);
    }
  },

  vellomar_canvas_polygon__deps: ['$Canvases'],
  vellomar_canvas_polygon: function (canvas, x0, y0, x1, y1, x2, y2, x3, y3, penColour, penWidth, fillColour) {
    Canvases.paint(canvas, c => {
      c.moveTo(x0 + 0.5, y0 + 0.5);
      c.lineTo(x1 + 0.5, y1 + 0.5);
      c.lineTo(x2 + 0.5, y2 + 0.5);
      c.lineTo(x3 + 0.5, y3 + 0.5);
      c.closePath();
    }, penColour, penWidth, fillColour);
  },

  vellomar_canvas_bezier__deps: ['$Canvases'],
  vellomar_canvas_bezier: function (canvas, x0, y0, x1, y1, x2, y2, x3, y3, penColour, penWidth) {
    Canvases.paint(canvas, c => {
      c.moveTo(x0 + 0.5, y0 + 0.5);
      c.bezierCurveTo(x1 + 0.5, y1 + 0.5, x2 + 0.5, y2 + 0.5, x3 + 0.5, y3 + 0.5);
    }, penColour, penWidth, -1);
  },

  vellomar_canvas_line__deps: ['$Canvases'],
  vellomar_canvas_line: function (canvas, x0, y0, x1, y1, penColour, penWidth) {
    Canvases.paint(canvas, c => {
      c.moveTo(x0 + 0.5, y0 + 0.5);
      c.lineTo(x1 + 0.5, y1 + 0.5);
    }, penColour, penWidth, -1);
  },

  vellomar_canvas_picture__deps: ['$Canvases'],
  vellomar_canvas_picture: function (canvas, image, sourceX, sourceY, width, height, x, y) {
    Canvases.context(canvas).drawImage(Canvases.images[image], sourceX, sourceY, width, height, x, y, width, height);
  },

  vellomar_canvas_copy__deps: ['$Canvases'],
  vellomar_canvas_copy: function (canvas, from, x, y, width, height, toX, toY) {
    const source = Canvases.list[from];
    const r = source.ratio;
    Canvases.context(canvas).drawImage(source.canvas, (x - source.left) * r, (y - source.top) * r, width * r,
                                       height * r, toX, toY, width, height);
  },

  vellomar_canvas_reduce__deps: ['$Canvases'],
  vellomar_canvas_reduce: function (canvas, from, x, y, width, height, factor) {
    const source = Canvases.list[from];
    const r = source.ratio;
    const context = Canvases.context(canvas);
    // Each block of factor by factor pixels becomes one: the browser's smoothing averages them.
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(source.canvas, (x * factor - source.left) * r, (y * factor - source.top) * r,
                      width * factor * r, height * factor * r, x, y, width, height);
    context.imageSmoothingEnabled = false;
  },

  vellomar_canvas_text__deps: ['$Canvases'],
  vellomar_canvas_text: function (canvas, x, y, line, colour, pixelSize) {
    const context = Canvases.context(canvas);
    context.font = (pixelSize > 0 ? pixelSize : 13) + 'px "DejaVu Sans", sans-serif';
    context.textBaseline = 'top';
    context.fillStyle = Canvases.colour(colour);
    context.fillText(UTF8ToString(line), x, y);
  },

  vellomar_image_find__deps: ['$Canvases'],
  vellomar_image_find: function (file) {
    const image = Module.artImages && Module.artImages[UTF8ToString(file)];
    if (!image)
      return -1;
    Canvases.images.push(image);
    return Canvases.images.length - 1;
  },

  vellomar_page_show__deps: ['$Canvases'],
  vellomar_page_show: function (canvas, clientWidth, clientHeight, x, y, width, height) {
    const shown = Module.canvas;
    const source = canvas >= 0 ? Canvases.list[canvas] : null;
    const deviceWidth = source ? source.canvas.width : 1, deviceHeight = source ? source.canvas.height : 1;
    const context = shown.getContext('2d', {alpha: false});
    if (shown.width !== deviceWidth || shown.height !== deviceHeight) {
      // A new size: the canvas is cleared as it takes it, and shown at its size in CSS pixels.
      shown.width = deviceWidth;
      shown.height = deviceHeight;
      shown.style.width = clientWidth + 'px';
      shown.style.height = clientHeight + 'px';
    }
    context.imageSmoothingEnabled = false;
    if (!source) {
      context.fillStyle = '#000';
      context.fillRect(0, 0, shown.width, shown.height);
      return;
    }
    if (!Module.shownOnce) {
      // When the first picture reached the page, for whoever measures it (bench/web.mjs).
      Module.shownOnce = true;
      performance.mark('vellomar-first-picture');
    }
    const r = source.ratio;
    const left = Math.floor(x * r), top = Math.floor(y * r);
    const right = Math.min(Math.ceil((x + width) * r), deviceWidth), bottom = Math.min(Math.ceil((y + height) * r), deviceHeight);
    if (right > left && bottom > top)
      context.drawImage(source.canvas, left, top, right - left, bottom - top, left, top, right - left, bottom - top);
  },

  vellomar_page_stopped: function () {
    if (Module.onStopped)
      Module.onStopped();
  },

  vellomar_storage_read: function (name) {
    let value = null;
    try {
      value = window.localStorage.getItem(UTF8ToString(name));
    } catch (e) {
      // Storage switched off for the page: nothing is stored.
    }
    if (value === null)
      return 0;
    const size = lengthBytesUTF8(value) + 1;
    const text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
  },

  vellomar_storage_write: function (name, value) {
    try {
      window.localStorage.setItem(UTF8ToString(name), UTF8ToString(value));
      return true;
    } catch (e) {
      return false;
    }
  },
});
