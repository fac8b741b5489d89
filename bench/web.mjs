// What the page costs: the bytes it loads (as the server sends them, and compressed with gzip -9 as a server
// would), the time from navigation to its first picture, and the browser's processor time per second of
// climbing beside the same browser showing an empty page. In a headless Chromium, as the page's tests run it.
//
//   node bench/web.mjs SITE [SECONDS] [WIDTHxHEIGHT]   (default 30 s, 1920x1080)
import {Browser, serve} from '../tests/web/browser.mjs';
import {readFileSync, readdirSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

const [site, secondsText = '30', geometry = '1920x1080'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web.mjs SITE [SECONDS] [WIDTHxHEIGHT]');
  process.exit(2);
}
const seconds = Number(secondsText);
const [width, height] = geometry.split('x').map(Number);
const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

// Processor time of the browser and every process it started, in seconds, from /proc.
function processTreeSeconds(root) {
  const parents = new Map();
  const times = new Map();
  for (const name of readdirSync('/proc').filter(n => /^\d+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      times.set(Number(name), (Number(fields[11]) + Number(fields[12])) / 100);
    } catch {
      // A process that ended meanwhile.
    }
  }
  const inTree = pid => pid === root || (parents.has(pid) && pid > 1 && inTree(parents.get(pid)));
  let total = 0;
  for (const [pid, time] of times)
    if (inTree(pid))
      total += time;
  return total;
}

async function cpuWhileShowing(url) {
  const browser = await Browser.launch({width, height});
  try {
    const page = await browser.newPage();
    await page.setViewport(width, height);
    await page.goto(url);
    await pause(3000);
    const before = processTreeSeconds(browser.child.pid);
    await pause(seconds * 1000);
    return (processTreeSeconds(browser.child.pid) - before) / seconds;
  } finally {
    await browser.close();
  }
}

const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/`;
try {
  // What the page loads, and the first picture, five times (the median).
  const browser = await Browser.launch({width, height});
  const firstPictures = [];
  const loaded = new Set();
  try {
    const page = await browser.newPage();
    await page.send('Network.enable');
    browser.listeners.push(m => {
      if (m.method === 'Network.responseReceived' && m.params.response.status === 200)
        loaded.add(new URL(m.params.response.url).pathname);
    });
    await page.setViewport(width, height);
    for (let run = 0; run < 5; ++run) {
      await page.send('Network.clearBrowserCache');
      await page.goto(url + '?seed=' + (run + 1));
      await page.waitFor("performance.getEntriesByName('vellomar-first-picture').length > 0");
      firstPictures.push(await page.evaluate("performance.getEntriesByName('vellomar-first-picture')[0].startTime"));
    }
  } finally {
    await browser.close();
  }
  let bytes = 0, compressed = 0;
  for (const path of loaded) {
    const file = readFileSync(join(site, path.endsWith('/') ? path + 'index.html' : path));
    bytes += file.length;
    compressed += gzipSync(file, {level: 9}).length;
  }
  firstPictures.sort((a, b) => a - b);
  console.log(`loaded: ${loaded.size} files, ${(bytes / 1024).toFixed(0)} KiB, ${(compressed / 1024).toFixed(0)} KiB with gzip -9`);
  console.log(`first picture: ${firstPictures[2].toFixed(0)} ms after navigation (median of 5; ` +
              `${firstPictures[0].toFixed(0)} to ${firstPictures[4].toFixed(0)})`);
  const climbing = await cpuWhileShowing(url + '?seed=1');
  const empty = await cpuWhileShowing('about:blank');
  console.log(`processor at ${width}x${height}: ${(climbing * 100).toFixed(1)} % of a core climbing, ` +
              `${(empty * 100).toFixed(1)} % showing an empty page: the climb's share ${((climbing - empty) * 100).toFixed(1)} %`);
} finally {
  server.close();
}
