// What the page's tests share: the page's server, a ranking service, Debian's Chromium started
// headless (by us, so a test can kill it), and reading the game through its probe.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.GOLAZOR_WEB_SITE || path.join(root, 'build-web/site');
const rankdBin = process.env.GOLAZOR_RANKD || path.join(root, 'build/server/golazor_rankd');
const chromiumBin = process.env.GOLAZOR_CHROMIUM || '/usr/bin/chromium';

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `golazor-${name}-`));
}

// Whatever a test started ends with the test's process, even when a test throws before its
// clean-up: a browser left behind would hold a core of a shared machine.
const started = new Set();
process.on('exit', () => { for (const child of started) child.kill('SIGKILL'); });

// Starts a program and resolves with the first match of `pattern` in its output.
function startProgram(bin, args, pattern) {
  const child = spawn(bin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  started.add(child);
  child.on('exit', () => started.delete(child));
  return new Promise((resolve, reject) => {
    let text = '';
    const look = (chunk) => {
      text += chunk;
      const m = text.match(pattern);
      if (m) resolve({ child, match: m });
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', (code) => reject(new Error(`${path.basename(bin)} ended (${code}) before starting:\n${text}`)));
  });
}

export async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGKILL');
  await ended;
}

/// The page's own server; `ranking` is the service it passes /api/ on to.
export async function startSite({ ranking = '', port = 0 } = {}) {
  const args = [path.join(root, 'tools/web/serve.mjs'), '--site', site, '--port', String(port)];
  if (ranking) args.push('--ranking', ranking);
  const { child, match } = await startProgram(process.execPath, args, /listening on (http:\S+)/);
  return { child, url: match[1] };
}

/// The ranking service on loopback; `port` 0 picks a free one.
export async function startRankd({ db, port = 0, clockFile }) {
  const args = ['--db', db, '--port', String(port)];
  if (clockFile) args.push('--clock-file', clockFile);
  const { child, match } = await startProgram(rankdBin, args, /listening on [\d.]+:(\d+)/);
  return { child, port: Number(match[1]), url: `http://127.0.0.1:${match[1]}` };
}

/// Debian's Chromium, headless with software WebGL, on a profile folder of its own (or `profile`
/// to start again on one a killed browser left).
export async function launchBrowser({ profile = tempDir('chromium'), extraArgs = [] } = {}) {
  const args = ['--headless', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', `--user-data-dir=${profile}`, '--remote-debugging-port=0', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', ...extraArgs, 'about:blank'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const { child, match } = await startProgram(chromiumBin, args, /DevTools listening on (ws:\/\/\S+)/);
  const browser = await chromium.connectOverCDP(match[1]);
  return {
    browser, child, profile,
    context: browser.contexts()[0],
    kill: () => stop(child),
    close: async () => { await browser.close().catch(() => {}); await stop(child); },
  };
}

/// A page of `context` at 960 x 540 with the game's log kept in `page.log`.
export async function openPage(context, url) {
  const page = await context.newPage();
  await page.setViewportSize({ width: 960, height: 540 });
  page.log = [];
  page.on('console', (m) => page.log.push(m.text()));
  page.on('pageerror', (e) => page.log.push(`page error: ${e.message}`));
  await page.goto(url);
  return page;
}

/// The game's state (see golazor_probe in app/web_main.cpp); {ready: false} before it runs.
export async function probe(page) {
  return page.evaluate(() => {
    if (typeof Module === 'undefined' || !Module.calledRun || !Module._golazor_probe) return { ready: false };
    const text = Module._golazor_probe();
    const state = JSON.parse(UTF8ToString(text));
    Module._free(text);
    return state;
  });
}

/// Waits until `test(state)` holds, probing every 200 ms; fails with the last state and the log.
export async function waitFor(page, test, what, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  let state = {};
  while (Date.now() < until) {
    state = await probe(page);
    if (state.ready && test(state)) return state;
    await page.waitForTimeout(200);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(state).slice(0, 2000)}\n` +
                  `log:\n${page.log.slice(-30).join('\n')}`);
}

/// Colours [r, g, b] of the page's picture at points given as shares of its width and height.
export async function coloursAt(page, points) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async ({ png, points }) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    return points.map(([fx, fy]) =>
      Array.from(g.getImageData(Math.round(fx * image.width), Math.round(fy * image.height), 1, 1).data.slice(0, 3)));
  }, { png, points });
}

/// A page address with the game's start parameters (scene, bot, seed, prefs).
export function gameUrl(base, params = {}) {
  const url = new URL(base);
  for (const [k, v] of Object.entries(params)) url.searchParams.set(k, typeof v === 'string' ? v : JSON.stringify(v));
  return url.href;
}
