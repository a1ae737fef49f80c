// The page draws the menu in a real browser, and says plainly, in the browser's language, when it
// cannot.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startSite, launchBrowser, openPage, waitFor, probe, coloursAt, stop } from './support.mjs';

let site;
before(async () => { site = await startSite(); });
after(async () => { await stop(site.child); });

test('the menu draws: title, mode buttons and the pitch behind them', async () => {
  const chrome = await launchBrowser();
  try {
    const page = await openPage(chrome.context, site.url);
    await waitFor(page, (s) => s.scene === 'Menu' && s.frame > 30, 'the menu');
    const probes = [
      { what: 'pitch', at: [0.03, 0.5], test: ([r, g, b]) => g > r && g > b && r + g + b < 200 },
      { what: 'yellow title', at: [0.30, 0.17], test: ([r, g, b]) => r > 200 && g > 200 && b < 90 },
      { what: 'green Classic', at: [0.40, 0.40], test: ([r, g, b]) => g > 120 && r < 90 && b < 110 },
      { what: 'orange Endless', at: [0.40, 0.525], test: ([r, g, b]) => r > 200 && g > 100 && g < 170 && b < 70 },
      { what: 'red Inferno', at: [0.40, 0.65], test: ([r, g, b]) => r > 170 && g < 80 && b < 80 },
    ];
    const colours = await coloursAt(page, probes.map((p) => p.at));
    probes.forEach((p, i) => assert.ok(p.test(colours[i]), `${p.what} at ${p.at}: ${colours[i]}`));
    assert.deepEqual(page.log.filter((l) => /page error|not found/.test(l)), []);
  } finally {
    await chrome.close();
  }
});

test('without WebGL2 the page says so in the browser\'s language and loads no game', async () => {
  const cases = [
    { lang: 'en-US', text: /^This browser cannot show Golazor: it lacks WebGL2/ },
    { lang: 'es-ES', text: /^Este navegador no puede mostrar Golazor: le falta WebGL2/ },
  ];
  for (const c of cases) {
    const chrome = await launchBrowser({ extraArgs: ['--disable-webgl', '--disable-webgl2'] });
    try {
      const page = await openPage(await chrome.browser.newContext({ locale: c.lang }), site.url);
      const message = await page.locator('#nowebgl').textContent();
      assert.match(message, c.text, c.lang);
      assert.equal(await page.evaluate(() => typeof Module.calledRun), 'undefined', 'the game is not loaded');
    } finally {
      await chrome.close();
    }
  }
});

test('the menu\'s Exit stops the game, keeps what it holds and says how to play again', async () => {
  const chrome = await launchBrowser();
  try {
    const page = await openPage(chrome.context, site.url);
    await waitFor(page, (s) => s.scene === 'Menu' && s.frame > 20, 'the menu');
    await page.mouse.click(757, 422);
    await page.waitForFunction(() => document.getElementById('status').style.display !== 'none');
    assert.equal(await page.locator('#text').textContent(), 'Golazor has closed. Reload the page to play again.');
    const frame = (await probe(page)).frame;
    await page.waitForTimeout(500);
    assert.equal((await probe(page)).frame, frame, 'no more frames');
  } finally {
    await chrome.close();
  }
});
