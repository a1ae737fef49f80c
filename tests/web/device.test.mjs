// The device services in a browser: the browser's language picks the game's, a share goes to the
// browser's share sheet or, without one, to the clipboard, and links open in a new tab.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startSite, launchBrowser, openPage, waitFor, stop } from './support.mjs';

let site, chrome;
before(async () => {
  site = await startSite();
  chrome = await launchBrowser();
});
after(async () => {
  await chrome.close();
  await stop(site.child);
});

// The menu's share panel at 960 x 540: the panel's button, then "Send" and "Rate" on its card at the top.
const sharePanel = [572, 422], send = [225, 87], rate = [735, 87];

// Opens the share panel and presses its "Send" once the panel is on screen.
async function pressSend(page) {
  await page.mouse.click(...sharePanel);
  await waitFor(page, (s) => 'Share/Info/Card/ButtonShareMessage' in s.labels, 'the share panel');
  await page.waitForTimeout(300);
  await page.mouse.click(...send);
}

async function menuIn(locale, initScript) {
  const context = await chrome.browser.newContext({ locale, viewport: { width: 960, height: 540 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
  if (initScript) await context.addInitScript(initScript);
  const page = await openPage(context, site.url);
  await waitFor(page, (s) => s.scene === 'Menu' && s.frame > 20, 'the menu');
  return { context, page };
}

test('the browser\'s language is the game\'s', async () => {
  const cases = [
    { locale: 'es-ES', settings: 'Ajustes', tagline: 'Fútbol arcade' },
    { locale: 'es-419', settings: 'Ajustes', tagline: 'Fútbol arcade' },
    { locale: 'en-GB', settings: 'Settings', tagline: 'Arcade football' },
    { locale: 'fr-FR', settings: 'Settings', tagline: 'Arcade football' },
  ];
  for (const c of cases) {
    const { context, page } = await menuIn(c.locale);
    const state = await waitFor(page, () => true, 'the menu');
    assert.equal(state.labels.ButtonConfig, c.settings, c.locale);
    assert.equal(state.labels.Tagline, c.tagline, c.locale);
    await context.close();
  }
});

test('a share goes to the browser\'s share sheet, or to the clipboard without one; a link opens a new tab', async () => {
  const withSheet = await menuIn('en-US', () => {
    navigator.share = (data) => { window.sharedText = data.text; return Promise.resolve(); };
    window.open = (url, target) => { window.opened = { url, target }; return null; };
  });
  await pressSend(withSheet.page);
  await withSheet.page.waitForFunction(() => window.sharedText);
  assert.match(await withSheet.page.evaluate(() => window.sharedText), /https:\/\/golazor\.app\/play/);
  await withSheet.page.mouse.click(...rate);
  const opened = await withSheet.page.waitForFunction(() => window.opened).then((h) => h.jsonValue());
  assert.equal(opened.target, '_blank');
  assert.match(opened.url, /^https:\/\/play\.google\.com\/store\/apps\//);
  await withSheet.context.close();

  const withoutSheet = await menuIn('en-US', () => { delete Navigator.prototype.share; });
  await pressSend(withoutSheet.page);
  await withoutSheet.page.waitForFunction(() => navigator.clipboard.readText().then((t) => t.length > 0));
  assert.match(await withoutSheet.page.evaluate(() => navigator.clipboard.readText()), /https:\/\/golazor\.app\/play/);
  await withoutSheet.context.close();
});

test('the first tap of a finger takes the page full screen; a mouse click leaves it as it is', async () => {
  const cases = [
    { how: 'finger', press: (page) => page.touchscreen.tap(30, 30), fullscreen: true },
    { how: 'mouse', press: (page) => page.mouse.click(30, 30), fullscreen: false },
  ];
  for (const c of cases) {
    const context = await chrome.browser.newContext({ hasTouch: true, viewport: { width: 960, height: 540 } });
    try {
      const page = await openPage(context, site.url);
      await waitFor(page, (s) => s.scene === 'Menu' && s.frame > 20, 'the menu');
      await c.press(page);
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => !!document.fullscreenElement), c.fullscreen, c.how);
    } finally {
      await context.close();
    }
  }
});

test('the canvas fills the page at the device\'s pixel ratio, and follows the page\'s size', async () => {
  const context = await chrome.browser.newContext({ viewport: { width: 800, height: 400 }, deviceScaleFactor: 2 });
  try {
    const page = await context.newPage();
    page.log = [];
    await page.goto(site.url);
    await waitFor(page, (s) => s.scene === 'Menu' && s.frame > 10, 'the menu');
    const size = () => page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    assert.deepEqual(await size(), [1600, 800]);
    await page.setViewportSize({ width: 1000, height: 500 });
    await page.waitForFunction(() => Module.canvas.width === 2000, null, { timeout: 5000 }).catch(() => {});
    assert.deepEqual(await size(), [2000, 1000]);
  } finally {
    await context.close();
  }
});
