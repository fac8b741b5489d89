// The climb in a browser: the page built into SITE, served on 127.0.0.1 and opened in a headless Chromium,
// checked group by group against the Linux program PROGRAM (its traces are the reference).
//   node tests/web/page_test.mjs SITE PROGRAM [GROUP...]
import {Browser, serve} from './browser.mjs';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

const [site, program, ...only] = process.argv.slice(2);
if (!site || !program) {
  console.error('usage: node page_test.mjs SITE PROGRAM [GROUP...]');
  process.exit(2);
}

class Failure extends Error {}
function check(condition, what) {
  if (!condition)
    throw new Failure(what);
}

// The Linux program's trace of a headless run, with a settings folder of its own (nothing stored).
const settingsHome = mkdtempSync(join(tmpdir(), 'vellomar-web-settings-'));
function linuxTrace(args) {
  const run = spawnSync(program, ['--headless', '--trace', '-', ...args],
                        {env: {...process.env, XDG_CONFIG_HOME: settingsHome}, encoding: 'utf8',
                         maxBuffer: 256 << 20});
  check(run.status === 0, 'the Linux program failed: ' + run.stderr);
  return run.stdout.split('\n').filter(line => line.startsWith('{')).join('\n') + '\n';
}

const sameValues = (a, b) => JSON.stringify(Object.entries(a).sort()) === JSON.stringify(Object.entries(b).sort());
const records = text => text.split('\n').filter(Boolean).map(line => JSON.parse(line));
const routes = text => records(text).filter(r => r.event === 'route');
const turns = text => records(text).filter(r => r.event === 'turn');

// The pixels of a colour in a screenshot, with the box around them.
function pixelsOf(shot, [red, green, blue]) {
  let count = 0, top = shot.height, bottom = -1;
  for (let i = 0; i < shot.width * shot.height; ++i) {
    const p = shot.pixels.subarray(i * 4, i * 4 + 3);
    if (p[0] === red && p[1] === green && p[2] === blue) {
      ++count;
      top = Math.min(top, Math.floor(i / shot.width));
      bottom = Math.max(bottom, Math.floor(i / shot.width));
    }
  }
  return {count, top, bottom};
}

// Rock: nearly every pixel lit, in many shades (a black or flat screen has few).
function showsRock(shot) {
  const shades = new Set();
  let lit = 0;
  for (let i = 0; i < shot.width * shot.height; i += 7) {
    const [r, g, b] = shot.pixels.subarray(i * 4, i * 4 + 3);
    if (r + g + b > 60)
      ++lit;
    shades.add((r << 16) | (g << 8) | b);
  }
  return lit > 0.9 * (shot.width * shot.height / 7) && shades.size > 500;
}

// The torso's colour by default (0x00FFFF, yellow): the climbers stand at the foot of the wall.
const kTorso = [255, 255, 0];
function climberAtTheBottom(shot) {
  const torso = pixelsOf(shot, kTorso);
  return torso.count > 100 && torso.top > shot.height / 2;
}

let server, url;
const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

// A tab on the page with this query, climbing.
async function openClimb(browser, query, {width = 1024, height = 768, ratio = 1} = {}) {
  const page = await browser.newPage();
  await page.setViewport(width, height, ratio);
  await page.goto(url + query);
  check(await page.waitFor("document.documentElement.dataset.climbing === 'yes'"),
        'the climb did not start: ' + (await page.evaluate("document.getElementById('message').textContent")));
  return page;
}

async function pageTrace(page) {
  return page.evaluate('vellomar.pageTrace()');
}

// Waits until the page's own trace holds `count` turns; its text.
async function untilTurns(page, count) {
  check(await page.waitFor(`vellomar.pageTrace().split('"event":"turn"').length > ${count}`),
        `fewer than ${count} turns came`);
  return pageTrace(page);
}

const groups = {
  // The first picture: rock and the climbers at the foot of the wall; and the page's own climb is the Linux
  // program's, turn for turn.
  async picture(browser) {
    // The seed written as a link may write it, escaped.
    const page = await openClimb(browser, '?seed=%33&trace');
    const trace = await untilTurns(page, 3);
    const shot = await page.screenshot();
    check(shot.width === 1024 && shot.height === 768, `a screenshot of ${shot.width}x${shot.height}`);
    check(showsRock(shot), 'the screenshot shows no rock');
    check(climberAtTheBottom(shot), 'no climber at the bottom: ' + JSON.stringify(pixelsOf(shot, kTorso)));
    const reference = linuxTrace(['--seed', '3', '--turns', String(turns(trace).length), '--geometry', '1024x768']);
    check(trace === reference.slice(0, trace.length) && trace.length > 0,
          "the page's own climb is not the Linux program's");
  },

  // A window that takes another size, and keeps it, gets a new wall on its whole area; at a pixel ratio of 2 the
  // canvas has twice the pixels each way.
  async resize(browser) {
    const page = await openClimb(browser, '?seed=5&trace');
    await untilTurns(page, 1);
    for (const [width, height, ratio] of [[800, 600, 1], [700, 500, 2]]) {
      const before = routes(await pageTrace(page)).length;
      await page.setViewport(width, height, ratio);
      check(await page.waitFor(`(() => { const r = vellomar.pageTrace().split('\\n').filter(l => l.includes('"event":"route"'));
                                 return r.length > ${before} && r[r.length - 1].includes('"width":${width},"height":${height}'); })()`),
            `no new route on ${width}x${height}`);
      check(await page.waitFor(`document.getElementById('wall').width === ${width * ratio} &&
                                document.getElementById('wall').height === ${height * ratio}`),
            `the canvas did not take ${width * ratio}x${height * ratio} device pixels`);
      await untilTurns(page, turns(await pageTrace(page)).length + 1);
      const shot = await page.screenshot();
      check(shot.width === width * ratio && shot.height === height * ratio, `a screenshot of ${shot.width}x${shot.height}`);
      check(showsRock(shot), `no rock on the whole ${width}x${height} window`);
      check(climberAtTheBottom(shot), `no climber at the bottom of the ${width}x${height} window`);
    }
  },

  // For two seeds and two figure sizes (and two windows), the page's headless trace is the Linux program's,
  // byte for byte.
  async trace(browser) {
    for (const [seed, size, width, height] of [[3, 3, 1024, 768], [3, 6, 1024, 768], [4242, 3, 1280, 720],
                                               [4242, 6, 640, 480]]) {
      const page = await openClimb(browser, `?seed=${seed}&size=${size}`);
      const result = await page.evaluate(`vellomar.trace(300, ${width}, ${height})`);
      check(result.status === 0, 'the page could not trace: ' + result.text);
      const reference = linuxTrace(['--seed', String(seed), '--size', String(size), '--turns', '300', '--geometry',
                                    `${width}x${height}`]);
      check(result.text === reference, `seed ${seed}, size ${size}, ${width}x${height}: the traces differ`);
      check(turns(reference).length === 300, 'the reference has not 300 turns');
      await page.close();
    }
  },

  // Full screen from its button; a small move of the pointer keeps it, a key or a larger move leaves it.
  async fullscreen(browser) {
    const page = await openClimb(browser, '?seed=3');
    const button = await page.evaluate(`(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();
                                          return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
    for (const leave of ['key', 'move']) {
      await page.click(...button);
      check(await page.waitFor('document.fullscreenElement !== null'), 'the button did not go full screen');
      await pause(300);
      await page.mouseTo(button[0] + 2, button[1] + 2);
      await page.mouseTo(button[0] + 4, button[1] - 2);
      await pause(500);
      check(await page.evaluate('document.fullscreenElement !== null'), 'a move of a few pixels left full screen');
      if (leave === 'key')
        await page.press('a');
      else
        await page.mouseTo(button[0] - 40, button[1] + 30);
      check(await page.waitFor('document.fullscreenElement === null'), `a ${leave} did not leave full screen`);
    }
  },

  // The settings form: the stored values shown, OK keeps them (across a reload) and starts a route on them,
  // Defaults shows the defaults; a stored value that is no number takes its default and one outside its range is
  // held to it, as the program's other stores do.
  async settings(browser) {
    const page = await openClimb(browser, '?seed=9&trace');
    const shown = () => page.evaluate(`(() => { document.getElementById('configure').click();
      const f = document.querySelector('#settings form');
      const values = Object.fromEntries([...f.elements].filter(e => e.name).map(e => [e.name, e.value]));
      return values; })()`);
    const defaults = {size: '4', holdspacing: '5', head: '#000000', torso: '#ffff00', upperarm: '#ffff00',
                      lowerarm: '#808040', upperleg: '#000080', lowerleg: '#000080', rope: '#ff0000',
                      chalkbag: '#800000', boots: '#800000'};
    const first = await shown();
    check(sameValues(first, defaults), 'the form did not show the defaults: ' + JSON.stringify(first));
    const routesBefore = routes(await pageTrace(page)).length;
    await page.evaluate(`(() => { const f = document.querySelector('#settings form');
      f.elements.size.value = 3; f.elements.holdspacing.value = 7; f.elements.head.value = '#ff0000';
      document.getElementById('ok').click(); })()`);
    check(await page.evaluate("!document.getElementById('settings').open"), 'OK did not close the form');
    const stored = await page.evaluate("['size', 'holdspacing', 'head', 'torso'].map(n => localStorage.getItem(n))");
    check(JSON.stringify(stored) === JSON.stringify(['3', '7', '255', '65535']), 'stored: ' + JSON.stringify(stored));
    // The new route's record comes with its first turn.
    check(await page.waitFor(`vellomar.pageTrace().split('"event":"route"').length > ${routesBefore + 1}`),
          'OK started no route');
    const newRoute = routes(await pageTrace(page)).at(-1);
    check(newRoute.size === 3 && newRoute.holdspacing === 7, 'the new route is not on the new settings');
    await page.reload();
    check(await page.waitFor("document.documentElement.dataset.climbing === 'yes'"), 'no climb after a reload');
    const kept = await shown();
    check(kept.size === '3' && kept.holdspacing === '7' && kept.head === '#ff0000' && kept.torso === '#ffff00',
          'not kept across a reload: ' + JSON.stringify(kept));
    await page.evaluate("document.getElementById('defaults').click()");
    const offered = await page.evaluate(`Object.fromEntries([...document.querySelector('#settings form').elements]
                                           .filter(e => e.name).map(e => [e.name, e.value]))`);
    check(sameValues(offered, defaults), 'Defaults showed ' + JSON.stringify(offered));
    // Stored by hand, as anything else on the page's origin could.
    for (const [value, size] of [['99', '6'], ['-4', '3'], ['abc', '4'], ['99999999999', '4'], ['0x5', '5']]) {
      await page.evaluate(`localStorage.setItem('size', '${value}')`);
      await page.reload();
      check(await page.waitFor("document.documentElement.dataset.climbing === 'yes'"), `no climb with size ${value}`);
      const form = await shown();
      check(form.size === size, `a stored size of ${value} showed as ${form.size}, not ${size}`);
      const climbed = await page.evaluate("JSON.parse(vellomar.pageTrace().split('\\n')[0]).size");
      check(climbed >= 3 && climbed <= 6, `a stored size of ${value} climbed at size ${climbed}`);
    }
  },

  // A hidden page schedules nothing; shown again, the route goes on where it was.
  async hidden(browser) {
    const page = await openClimb(browser, '?seed=3&trace');
    await untilTurns(page, 1);
    const setHidden = hidden => page.evaluate(`Object.defineProperty(document, 'hidden', {value: ${hidden},
      configurable: true}); document.dispatchEvent(new Event('visibilitychange'))`);
    await setHidden(true);
    await pause(200);
    const atHiding = turns(await pageTrace(page)).length;
    await pause(2500);
    check(turns(await pageTrace(page)).length === atHiding, 'turns went on while the page was hidden');
    await setHidden(false);
    const trace = await untilTurns(page, atHiding + 2);
    check(routes(trace).length === 1, 'showing the page again started a new route');
    check(turns(trace).every((t, i) => t.turn === i + 1), 'the turns did not go on in order');
  },

  // What stops the climb is said in one line on the page: a value of the address refused, no WebAssembly, the
  // program's files missing.
  async refusals() {
    const cases = [
      {query: '?size=9', line: /^vellomar: .*size/, server: {}},
      {query: '?seed=abc', line: /^vellomar: .*seed/, server: {}},
      // As in a browser that runs no WebAssembly (switched off, or too old).
      {query: '', line: /^This page needs WebAssembly/, server: {}, before: 'delete window.WebAssembly'},
      {query: '', line: /vellomar\.wasm\) could not be loaded/, server: {missing: ['vellomar.wasm']}},
      {query: '', line: /vellomar\.js\) could not be loaded/, server: {missing: ['vellomar.js']}},
    ];
    for (const c of cases) {
      const own = await serve(site, c.server);
      const browser = await Browser.launch();
      try {
        const page = await browser.newPage();
        if (c.before)
          await page.send('Page.addScriptToEvaluateOnNewDocument', {source: c.before});
        await page.goto(`http://127.0.0.1:${own.address().port}/${c.query}`);
        const said = "document.getElementById('message')";
        check(await page.waitFor(`!${said}.hidden`), `nothing said for ${JSON.stringify(c)}`);
        const line = await page.evaluate(`${said}.textContent`);
        check(c.line.test(line) && !line.includes('\n'), `for ${JSON.stringify(c)} the page said: ${line}`);
      } finally {
        await browser.close();
        own.close();
      }
    }
  },
};

let failed = 0;
try {
  server = await serve(site);
  url = `http://127.0.0.1:${server.address().port}/`;
  for (const [name, run] of Object.entries(groups)) {
    if (only.length && !only.includes(name))
      continue;
    const browser = name === 'refusals' ? null : await Browser.launch();
    try {
      await run(browser);
      console.log(`ok   ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${name}: ${error instanceof Failure ? error.message : error.stack}`);
    } finally {
      if (browser)
        await browser.close();
    }
  }
} finally {
  server?.close();
  rmSync(settingsHome, {recursive: true, force: true});
}
process.exit(failed ? 1 : 0);
