// A headless Chromium for the page's tests, driven over the DevTools protocol on a pipe (--remote-debugging-pipe):
// no package beyond Node.js and the browser. Also a static server for the site and a PNG reader for screenshots.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync, readFileSync, existsSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {join, extname, normalize} from 'node:path';
import {inflateSync} from 'node:zlib';

const kBrowsers = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'];

export class Browser {
  // Starts the browser with a profile of its own, its window width by height; extra flags as given.
  static async launch({width = 1024, height = 768, flags = []} = {}) {
    const program = process.env.VELLOMAR_CHROMIUM || kBrowsers.find(existsSync);
    if (!program)
      throw new Error('no Chromium found (Debian: chromium)');
    const profile = mkdtempSync(join(tmpdir(), 'vellomar-chromium-'));
    const args = ['--headless=new', '--remote-debugging-pipe', '--user-data-dir=' + profile, '--no-first-run',
                  '--no-default-browser-check', '--disable-gpu', '--disable-extensions', '--mute-audio',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--window-size=' + width + ',' + height, '--hide-scrollbars', ...flags];
    // As root (CI) the browser refuses its sandbox.
    if (process.getuid && process.getuid() === 0)
      args.push('--no-sandbox');
    const child = spawn(program, [...args, 'about:blank'], {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    const browser = new Browser(child, profile);
    await browser.send('Target.setDiscoverTargets', {discover: true});
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.log = '';
    this.exited = new Promise(resolve => child.on('exit', resolve));
    child.stderr.on('data', data => { this.log += data; });
    let pending = Buffer.alloc(0);
    child.stdio[4].on('data', data => {
      pending = Buffer.concat([pending, data]);
      for (let end = pending.indexOf(0); end >= 0; end = pending.indexOf(0)) {
        this.receive(JSON.parse(pending.subarray(0, end).toString('utf8')));
        pending = pending.subarray(end + 1);
      }
    });
    child.on('exit', () => {
      for (const {reject, method} of this.waiting.values())
        reject(new Error(method + ': the browser ended\n' + this.log));
      this.waiting.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error)
        call.reject(new Error(call.method + ': ' + message.error.message));
      else
        call.resolve(message.result);
      return;
    }
    for (const listener of [...this.listeners])
      listener(message);
  }

  // A protocol command, to the browser or (with a session) to one page.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId)
      message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {resolve, reject, method});
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // The next event of that name (of that session) for which `accept` holds, or an error after timeoutMs.
  waitForEvent(method, sessionId, accept = () => true, timeoutMs = 30000) {
    return new Promise((resolve, reject) => {
      const listener = message => {
        if (message.method === method && message.sessionId === sessionId && accept(message.params)) {
          this.listeners.splice(this.listeners.indexOf(listener), 1);
          clearTimeout(timer);
          resolve(message.params);
        }
      };
      const timer = setTimeout(() => {
        this.listeners.splice(this.listeners.indexOf(listener), 1);
        reject(new Error('no ' + method + ' within ' + timeoutMs + ' ms'));
      }, timeoutMs);
      this.listeners.push(listener);
    });
  }

  // A new tab, attached.
  async newPage() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, targetId, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    if (this.child.exitCode === null) {
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 10000);
      await this.exited;
      clearTimeout(timer);
    }
    rmSync(this.profile, {recursive: true, force: true});
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async goto(url) {
    const loaded = this.browser.waitForEvent('Page.loadEventFired', this.sessionId);
    await this.send('Page.navigate', {url});
    await loaded;
  }

  async reload() {
    const loaded = this.browser.waitForEvent('Page.loadEventFired', this.sessionId);
    await this.send('Page.reload');
    await loaded;
  }

  // The value of a script expression in the page (a promise awaited); an exception in it is thrown here.
  async evaluate(expression) {
    const {result, exceptionDetails} = await this.send('Runtime.evaluate',
                                                       {expression, awaitPromise: true, returnByValue: true});
    if (exceptionDetails)
      throw new Error(expression + ': ' + (exceptionDetails.exception?.description || exceptionDetails.text));
    return result.value;
  }

  // Waits until the expression is true in the page, looking every 100 ms; false when timeoutMs passed first.
  async waitFor(expression, timeoutMs = 30000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      if (await this.evaluate(expression))
        return true;
      if (Date.now() > end)
        return false;
      await new Promise(resolve => setTimeout(resolve, 100));
    }
  }

  // The page as the screen shows it: {width, height, pixels} with four bytes (RGBA) a pixel.
  async screenshot() {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
    return readPng(Buffer.from(data, 'base64'));
  }

  // The window's inner size in CSS pixels and its device pixel ratio, as a resized window would have them.
  setViewport(width, height, deviceScaleFactor = 1) {
    return this.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor, mobile: false});
  }

  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', {type, x, y, button: 'left', clickCount: 1});
  }

  mouseTo(x, y) {
    return this.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y});
  }

  async press(key) {
    for (const type of ['keyDown', 'keyUp'])
      await this.send('Input.dispatchKeyEvent', {type, key, text: type === 'keyDown' ? key : undefined});
  }

  close() {
    return this.browser.send('Target.closeTarget', {targetId: this.targetId});
  }
}

// Serves the folder on 127.0.0.1 at a port of the system's choosing, leaving out the files `missing` names.
export function serve(folder, {missing = []} = {}) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                 '.png': 'image/png'};
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(folder, path.endsWith('/') ? path + 'index.html' : path);
    if (path.includes('..') || missing.some(name => file.endsWith('/' + name)) || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream'});
    response.end(readFileSync(file));
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// An 8-bit RGB or RGBA PNG, not interlaced, as {width, height, pixels} (RGBA).
export function readPng(bytes) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const compressed = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0)
        throw new Error('a PNG of a kind these tests do not read');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (raw[y * (stride + 1) + 1 + x] + predictor) & 255;
    }
  }
  const pixels = Buffer.alloc(width * height * 4, 255);
  for (let i = 0; i < width * height; ++i)
    rows.copy(pixels, i * 4, i * channels, i * channels + channels);
  return {width, height, pixels};
}
