// The page around the climb: loads the program (vellomar.js and vellomar.wasm) and the art, starts the climb on
// the canvas with the address's query, and passes on the window's size, the page's visibility, the full screen's
// input and the settings form (platform/web/main.cpp). Whatever stops the climb from starting is said in one line
// on the page.
// It keeps to itself: the program's script sees window.Module only, and the page's tests window.vellomar.
(() => {
  'use strict';

  const wall = document.getElementById('wall');
  const message = document.getElementById('message');

  function say(line) {
    message.textContent = line;
    message.hidden = false;
  }

  // The program's calls, by their names in platform/web/main.cpp.
  function call(name, returns, ...args) {
    return Module.ccall(name, returns, args.map(a => (typeof a === 'string' ? 'string' : 'number')), args);
  }

  // The browser's colour '#rrggbb' as the program's 0x00BBGGRR, and back.
  function storedColour(css) {
    const rgb = parseInt(css.slice(1), 16);
    return ((rgb & 255) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 255);
  }
  function cssColour(stored) {
    const rgb = ((stored & 255) << 16) | (stored & 0xff00) | ((stored >> 16) & 255);
    return '#' + rgb.toString(16).padStart(6, '0');
  }

  function loadImage(file) {
    const image = new Image();
    image.src = 'art/' + file;
    return image.decode().then(() => [file, image], () => [file, null]);
  }

  // Each picture the page could not load is left out, as a build without it would leave it out.
  async function loadArt() {
    const files = JSON.parse(call('vellomar_art_files', 'string'));
    Module.artImages = {};
    for (const [file, image] of await Promise.all(files.map(loadImage))) {
      if (image)
        Module.artImages[file] = image;
    }
  }

  function windowSize() {
    return [Math.max(window.innerWidth, 1), Math.max(window.innerHeight, 1), window.devicePixelRatio || 1];
  }

  // A change of the pixel ratio (the page zoomed, the window on another screen) comes as a change of resolution.
  function followPixelRatio() {
    const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', () => {
      call('vellomar_size_changed', null, ...windowSize());
      followPixelRatio();
    }, {once: true});
  }

  async function start() {
    await loadArt();
    const refusal = call('vellomar_start', 'string', window.location.search, ...windowSize());
    if (refusal) {
      say(refusal);
      return;
    }
    window.addEventListener('resize', () => call('vellomar_size_changed', null, ...windowSize()));
    followPixelRatio();
    document.addEventListener('visibilitychange', () => call('vellomar_hidden', null, document.hidden ? 1 : 0));
    if (document.hidden)
      call('vellomar_hidden', null, 1);
    setUpFullScreen();
    setUpSettings();
    document.documentElement.dataset.climbing = 'yes';
  }

  // Full screen: any key, button, the wheel, a move of more than a few pixels or losing the focus leaves it, as a
  // saver ends (runner/inputrule.h's rule, asked through vellomar_input).
  const InputKind = {Key: 0, Button: 1, Wheel: 2, PointerAt: 3, Activated: 4, Deactivated: 5};

  function setUpFullScreen() {
    const button = document.getElementById('fullscreen');
    if (!document.fullscreenEnabled) {
      button.hidden = true;
      return;
    }
    button.addEventListener('click', () => {
      document.documentElement.requestFullscreen().catch(() => say('The browser did not go full screen.'));
    });
    const input = (kind, event) => {
      if (!document.fullscreenElement)
        return;
      const x = event && event.screenX !== undefined ? Math.round(event.screenX) : 0;
      const y = event && event.screenY !== undefined ? Math.round(event.screenY) : 0;
      if (call('vellomar_input', 'number', kind, x, y))
        document.exitFullscreen().catch(() => {});
    };
    document.addEventListener('fullscreenchange', () => {
      if (document.fullscreenElement)
        call('vellomar_full_screen_began', null);
    });
    window.addEventListener('keydown', e => input(InputKind.Key, e), true);
    window.addEventListener('mousedown', e => input(InputKind.Button, e), true);
    window.addEventListener('wheel', e => input(InputKind.Wheel, e), {capture: true, passive: true});
    window.addEventListener('mousemove', e => input(InputKind.PointerAt, e), true);
    window.addEventListener('blur', () => input(InputKind.Deactivated, null));
  }

  function setUpSettings() {
    const dialog = document.getElementById('settings');
    const form = dialog.querySelector('form');
    const problem = document.getElementById('settings-message');
    const fill = defaults => {
      const shown = JSON.parse(call('vellomar_settings', 'string', defaults ? 1 : 0));
      for (const name of ['size', 'holdspacing']) {
        form.elements[name].min = shown.ranges[name][0];
        form.elements[name].max = shown.ranges[name][1];
        form.elements[name].value = shown[name];
      }
      for (const input of form.querySelectorAll('input[type=color]'))
        input.value = cssColour(shown[input.name]);
    };
    document.getElementById('configure').addEventListener('click', () => {
      fill(false);
      problem.hidden = true;
      dialog.showModal();
    });
    document.getElementById('defaults').addEventListener('click', () => fill(true));
    form.addEventListener('submit', event => {
      if (event.submitter && event.submitter.value !== 'ok')
        return;
      const colour = name => storedColour(form.elements[name].value);
      const refusal = call('vellomar_save_settings', 'string', Number(form.elements.size.value),
                           Number(form.elements.holdspacing.value), colour('head'), colour('torso'),
                           colour('upperarm'), colour('lowerarm'), colour('upperleg'), colour('lowerleg'),
                           colour('rope'), colour('chalkbag'), colour('boots'));
      if (refusal) {
        event.preventDefault();
        problem.textContent = refusal;
        problem.hidden = false;
      }
    });
  }

  // For whoever checks the page (its tests): a headless run's trace, as the Linux program writes it, and the
  // page's own climb's with "trace" in the address.
  window.vellomar = {
    trace(turns, width, height) {
      const status = call('vellomar_trace', 'number', turns, width, height);
      return {status, text: call('vellomar_trace_text', 'string')};
    },
    pageTrace() {
      return call('vellomar_page_trace', 'string');
    },
  };

  window.Module = {
    canvas: wall,
    onRuntimeInitialized() {
      start().catch(error => say('The climb could not start: ' + error + '.'));
    },
    onAbort() {
      say('The climb could not start: its program (vellomar.wasm) could not be loaded.');
    },
    onStopped() {
      say(call('vellomar_ended', 'string'));
    },
    print() {},
    printErr(line) {
      console.warn(line);
    },
  };

  if (typeof WebAssembly !== 'object') {
    say('This page needs WebAssembly, which this browser does not run.');
  } else {
    const program = document.createElement('script');
    program.src = 'vellomar.js';
    program.onerror = () => say('The climb could not start: its program (vellomar.js) could not be loaded.');
    document.body.appendChild(program);
  }
})();
