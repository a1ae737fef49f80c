// Nothing a player has is lost in a browser: preferences and the device id live in IndexedDB
// through a reload and a killed browser, and the page starts without a network after the first
// visit.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startSite, launchBrowser, openPage, waitFor, gameUrl, stop } from './support.mjs';

let site;
before(async () => { site = await startSite(); });
after(async () => { await stop(site.child); });

// The page's start parameter stores these as a settings change would; the store's rule is that
// a write reaches the browser's storage within a second.
const written = { ints: { Music: 0, Sound: 1 }, floats: { SliderSensitivity: 1.7 }, strings: { CloudRankUsername: 'Ana' } };
const kept = (s) => s.prefs.ints.Music === 0 && Math.abs(s.prefs.floats.SliderSensitivity - 1.7) < 1e-6 &&
  s.prefs.strings.CloudRankUsername === 'Ana';
const settled = 1600;

test('a reload and a killed browser keep the preferences and the device id', async () => {
  const cases = [
    { how: 'reload', restart: async (chrome, page) => { await page.reload(); return { chrome, page }; } },
    { how: 'killed browser', restart: async (chrome) => {
      await chrome.kill();
      const again = await launchBrowser({ profile: chrome.profile });
      return { chrome: again, page: await openPage(again.context, site.url) };
    } },
  ];
  for (const c of cases) {
    let chrome = await launchBrowser();
    try {
      const first = await openPage(chrome.context, gameUrl(site.url, { prefs: written }));
      const before = await waitFor(first, kept, 'the written preferences');
      await first.waitForTimeout(settled);
      const { chrome: now, page } = await c.restart(chrome, first);
      chrome = now;
      const after = await waitFor(page, (s) => s.scene === 'Menu', `the menu after a ${c.how}`);
      assert.ok(kept(after), `${c.how}: ${JSON.stringify(after.prefs)}`);
      assert.equal(after.device_id, before.device_id, c.how);
    } finally {
      await chrome.close();
    }
  }
});

test('the page installs as an app and, after the first visit, starts without a network', async () => {
  const chrome = await launchBrowser();
  try {
    const page = await openPage(chrome.context, site.url);
    await waitFor(page, (s) => s.scene === 'Menu', 'the menu online');
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await chrome.context.newCDPSession(page);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    assert.deepEqual((await cdp.send('Page.getAppManifest')).errors, []);
    await page.waitForFunction(() => caches.open('golazor-v1').then((c) => c.keys()).then((k) => k.length >= 5));
    await stop(site.child);
    await page.reload();
    const offline = await waitFor(page, (s) => s.scene === 'Menu' && s.frame > 10, 'the menu offline');
    assert.equal(offline.scene, 'Menu');
  } finally {
    await chrome.close();
    site = await startSite();
  }
});

test('a browser store that cannot be written keeps the preferences for the visit and says so once', async () => {
  const chrome = await launchBrowser();
  try {
    // As in a private window whose storage refuses every database.
    await chrome.context.addInitScript(() => {
      IDBFactory.prototype.open = function () { throw new DOMException('refused', 'QuotaExceededError'); };
    });
    const page = await openPage(chrome.context, gameUrl(site.url, { prefs: written }));
    const state = await waitFor(page, (s) => s.scene === 'Menu' && kept(s), 'the menu on a refused store');
    await page.waitForTimeout(3000);
    const reports = page.log.filter((l) => l.includes("the browser's storage cannot be"));
    assert.equal(reports.length, 1, page.log.join('\n'));
    assert.ok(kept(await waitFor(page, (s) => s.frame > state.frame, 'later frames')), 'still in memory');
  } finally {
    await chrome.close();
  }
});
