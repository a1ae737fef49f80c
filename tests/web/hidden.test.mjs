// A hidden page (another tab or app, a locked phone) stops the run and silences it; back on the
// page the player finds the run paused.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startSite, launchBrowser, openPage, waitFor, probe, gameUrl, stop } from './support.mjs';

let site;
before(async () => { site = await startSite(); });
after(async () => { await stop(site.child); });

// Headless Chromium never hides a page of its own accord, so the test makes the page believe it
// is hidden and tells it, as the browser would.
async function setHidden(page, hidden) {
  await page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

const audioState = (page) => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);

test('a hidden page stops the run and its sound, and the run is paused when the page comes back', async () => {
  const chrome = await launchBrowser({ extraArgs: ['--autoplay-policy=no-user-gesture-required'] });
  try {
    const page = await openPage(chrome.context, gameUrl(site.url, {
      scene: 'Classic', bot: 'classic', seed: '2', prefs: { ints: { Time_length: 4, Tutorial_Classic: 1 } },
    }));
    await waitFor(page, (s) => s.time > 2 && s.time_scale > 0, 'the match running');
    assert.equal(await audioState(page), 'running');

    await setHidden(page, true);
    const hidden = await probe(page);
    await page.waitForTimeout(1500);
    const later = await probe(page);
    assert.equal(later.hidden, true);
    assert.equal(later.time, hidden.time, 'no game time passes while hidden');
    assert.equal(await audioState(page), 'suspended');

    await setHidden(page, false);
    const back = await waitFor(page, (s) => s.paused, 'the pause panel');
    assert.equal(back.time_scale, 0);
    assert.ok(back.time - hidden.time < 0.5, `the time away does not count: ${hidden.time} -> ${back.time}`);
    assert.equal(await audioState(page), 'running');
  } finally {
    await chrome.close();
  }
});
