// The web app's figures beside the desktop game's, from one run on one machine: the size of what a
// first visit downloads (compressed and not), the time from the page's load to its first drawn menu
// frame in headless Chromium with software WebGL next to the desktop game's first menu frame, the
// CPU time per frame of a Classic match the scripted player plays in each, and the tab's memory.
// Run under a display for the desktop game, on the cores to measure, after both builds:
//   xvfb-run -a -s '-screen 0 1280x720x24' taskset -c 0,1 node bench/web_figures.mjs [runs] [match seconds]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startSite, launchBrowser, openPage, waitFor, probe, gameUrl, tempDir, stop, site as siteDir } from '../tests/web/support.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const game = path.join(root, 'build/golazor');
const runs = Number(process.argv[2] || 5);
const matchSeconds = Number(process.argv[3] || 20);
const matchPrefs = { ints: { Time_length: 4, Tutorial_Classic: 1 } };
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;

function shippedSize() {
  const files = ['index.html', 'golazor.js', 'golazor.wasm', 'golazor.data', 'manifest.webmanifest', 'sw.js', 'icon.svg'];
  let raw = 0, gz = 0;
  for (const f of files) {
    const size = fs.statSync(path.join(siteDir, f)).size;
    const packed = fs.statSync(path.join(siteDir, `${f}.gz`)).size;
    raw += size;
    gz += packed;
    console.log(`  ${f.padEnd(22)} ${kib(size).padStart(10)} ${kib(packed).padStart(10)} gzip`);
  }
  console.log(`shipped: ${(raw / 1048576).toFixed(2)} MiB, ${(gz / 1048576).toFixed(2)} MiB transferred (gzip)`);
}

// Every process under `pid`, the process itself included.
function tree(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone */ }
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) || []));
  return all;
}

// CPU seconds (user + system) of a process tree so far.
function cpuSeconds(pid) {
  let ticks = 0;
  for (const p of tree(pid)) {
    try {
      const fields = fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* gone */ }
  }
  return ticks / 100;
}

function rendererRss(pid) {
  let kb = 0;
  for (const p of tree(pid)) {
    try {
      if (!fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      kb = Math.max(kb, Number(fs.readFileSync(`/proc/${p}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]));
    } catch { /* gone */ }
  }
  return kb * 1024;
}

async function browserFirstFrame(site) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const chrome = await launchBrowser();
    try {
      const page = await chrome.context.newPage();
      await page.setViewportSize({ width: 960, height: 540 });
      await page.goto(site.url, { waitUntil: 'commit' });
      times.push(await page.evaluate(() => new Promise((resolve) => {
        const tick = () => {
          if (typeof Module !== 'undefined' && Module.calledRun) {
            const text = Module._golazor_probe();
            const state = JSON.parse(UTF8ToString(text));
            Module._free(text);
            if (state.scene === 'Menu' && state.frame >= 1) return resolve(performance.now());
          }
          requestAnimationFrame(tick);
        };
        tick();
      })));
    } finally {
      await chrome.close();
    }
  }
  return median(times);
}

function runGame(env, quitAfter) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const data = tempDir('bench-data');
    const child = spawn(game, [], { env: { ...process.env, XDG_DATA_HOME: data, GOLAZOR_QUIT_AFTER_FRAMES: String(quitAfter), ...env },
                                    stdio: ['ignore', 'pipe', 'ignore'] });
    let shownAt = null;
    child.stdout.on('data', (chunk) => {
      if (!shownAt && String(chunk).includes('golazor: frame ')) shownAt = Number(process.hrtime.bigint() - started) / 1e6;
    });
    child.on('exit', () => resolve({ shownAt }));
    child.on('error', reject);
  });
}

async function desktopFirstFrame() {
  const times = [];
  for (let i = 0; i < runs; i++) times.push((await runGame({}, 1)).shownAt);
  return median(times);
}

// CPU seconds per frame of the desktop game's match: the process's own user and system time.
async function desktopMatch() {
  const prefs = path.join(tempDir('bench-prefs'), 'prefs.json');
  fs.writeFileSync(prefs, JSON.stringify(matchPrefs));
  const frames = matchSeconds * 60;
  const started = process.hrtime.bigint();
  const child = spawn('/usr/bin/time', ['-f', '%U %S', game], {
    env: { ...process.env, XDG_DATA_HOME: tempDir('bench-data'), GOLAZOR_FIRST_SCENE: 'Classic', GOLAZOR_BOT: 'classic',
           GOLAZOR_SEED: '2', GOLAZOR_START_PREFS: prefs, GOLAZOR_QUIT_AFTER_FRAMES: String(frames) },
    stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  child.stderr.on('data', (c) => { err += c; });
  await new Promise((resolve) => child.on('exit', resolve));
  const [user, sys] = err.trim().split('\n').pop().split(' ').map(Number);
  const wall = Number(process.hrtime.bigint() - started) / 1e9;
  return { msPerFrame: ((user + sys) * 1000) / frames, fps: frames / wall };
}

async function browserMatch(site) {
  const chrome = await launchBrowser();
  try {
    const page = await openPage(chrome.context, gameUrl(site.url, { scene: 'Classic', bot: 'classic', seed: '2', prefs: matchPrefs }));
    const first = await waitFor(page, (s) => s.time > 2 && s.time_scale > 0, 'the match');
    const cpu0 = cpuSeconds(chrome.child.pid);
    const t0 = Date.now();
    await page.waitForTimeout(matchSeconds * 1000);
    const last = await probe(page);
    const cpu = cpuSeconds(chrome.child.pid) - cpu0;
    const frames = last.frame - first.frame;
    const heap = await page.evaluate(() => Module.HEAP8.length);
    const session = await chrome.context.newCDPSession(page);
    await session.send('Performance.enable');
    const metrics = Object.fromEntries((await session.send('Performance.getMetrics').catch(() => ({ metrics: [] }))).metrics
      .map((m) => [m.name, m.value]));
    for (const line of page.log.filter((l) => l.startsWith('Render: '))) console.log(`  browser: ${line}`);
    return { msPerFrame: (cpu * 1000) / frames, fps: frames / ((Date.now() - t0) / 1000), rss: rendererRss(chrome.child.pid),
             heap, js: metrics.JSHeapUsedSize || 0 };
  } finally {
    await chrome.close();
  }
}

const site = await startSite();
try {
  shippedSize();
  console.log(`first menu frame (median of ${runs}): browser ${(await browserFirstFrame(site)).toFixed(0)} ms from the page's load, ` +
              `desktop ${(await desktopFirstFrame()).toFixed(0)} ms from the process's start`);
  const web = await browserMatch(site);
  const desk = await desktopMatch();
  console.log(`Classic match, scripted player, ${matchSeconds} s: browser ${web.msPerFrame.toFixed(2)} ms CPU per frame ` +
              `(all of Chromium's processes) at ${web.fps.toFixed(1)} fps; desktop ${desk.msPerFrame.toFixed(2)} ms at ${desk.fps.toFixed(1)} fps`);
  console.log(`tab memory in the match: renderer process ${(web.rss / 1048576).toFixed(0)} MiB resident, ` +
              `game heap ${(web.heap / 1048576).toFixed(0)} MiB, JavaScript heap ${(web.js / 1048576).toFixed(1)} MiB`);
} finally {
  await stop(site.child);
}
