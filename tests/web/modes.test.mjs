// The three modes in a real browser: a Classic match played by the scripted player runs to "Time's
// up" and stores its statistics; Endless and Inferno start and the player steers with a finger on
// the on-screen joystick.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startSite, launchBrowser, openPage, waitFor, probe, gameUrl, stop } from './support.mjs';

let site, chrome;
before(async () => {
  site = await startSite();
  chrome = await launchBrowser();
});
after(async () => {
  await chrome.close();
  await stop(site.child);
});

test('a Classic match of the scripted player runs to "Time\'s up" and stores its statistics', { timeout: 300000 }, async () => {
  // One minute of match clock, as the desktop's match tests shorten theirs through the same key.
  const page = await openPage(chrome.context, gameUrl(site.url, {
    scene: 'Classic', bot: 'classic', seed: '2', prefs: { ints: { Time_length: 1, Tutorial_Classic: 1 } },
  }));
  const over = await waitFor(page, (s) => (s.labels['Shell/Gameover/Info/TextResult'] || '').startsWith("Time's up\n"),
    '"Time\'s up"', 280000);
  assert.equal(over.time_scale, 0, 'the match stops the game');
  const ints = over.prefs.ints;
  assert.equal(ints.end_classic, 1);
  assert.ok(ints.Shoots > 0, `shots stored: ${JSON.stringify(ints)}`);
  assert.equal(over.labels['Shell/Gameover/Info/TextResult'],
    `Time's up\n${ints.Goals} ${ints.Goals === 1 ? 'goal' : 'goals'}`);
  assert.ok((over.prefs.strings.tweet || '').startsWith(`${ints.Goals}/`), over.prefs.strings.tweet);
  assert.deepEqual(page.log.filter((l) => /page error|not found/.test(l)), []);
  await page.close();
});

// A finger put down on the joystick's side of the screen and drawn to the right, held, moves the
// player to the right; the same finger drawn to the left moves it back.
for (const mode of ['Endless', 'Inferno']) {
  test(`${mode} starts and the player steers with a finger on the joystick`, async () => {
    const context = await chrome.browser.newContext({ hasTouch: true, viewport: { width: 960, height: 540 } });
    try {
      const page = await openPage(context, gameUrl(site.url, { scene: mode, prefs: { ints: { [`Tutorial_${mode}`]: 1 } } }));
      const start = await waitFor(page, (s) => s.scene === mode && s.time_scale > 0 && s.time > 1 && s.player, `${mode} running`);
      const touch = await context.newCDPSession(page);
      const drag = async (dx) => {
        const from = { x: 200, y: 380 };
        await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
        for (let step = 1; step <= 5; step++) {
          await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: from.x + (dx * step) / 5, y: from.y }] });
          await page.waitForTimeout(30);
        }
        await page.waitForTimeout(700);
        await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        return (await probe(page)).player[0];
      };
      const right = await drag(120);
      assert.ok(right > start.player[0] + 0.5, `to the right: x ${start.player[0]} -> ${right}`);
      const left = await drag(-120);
      assert.ok(left < right - 0.5, `back to the left: x ${right} -> ${left}`);
      assert.deepEqual(page.log.filter((l) => /page error|not found/.test(l)), []);
    } finally {
      await context.close();
    }
  });
}

test('two fingers at once: the joystick steers while the other finger presses jump', async () => {
  const context = await chrome.browser.newContext({ hasTouch: true, viewport: { width: 960, height: 540 } });
  try {
    const page = await openPage(context, gameUrl(site.url, { scene: 'Endless', prefs: { ints: { Tutorial_Endless: 1 } } }));
    const start = await waitFor(page, (s) => s.time_scale > 0 && s.time > 1 && s.player, 'Endless running');
    const touch = await context.newCDPSession(page);
    const stick = { x: 200, y: 380, id: 1 }, jump = { x: 765, y: 475, id: 2 };
    const send = (type, touchPoints) => touch.send('Input.dispatchTouchEvent', { type, touchPoints });
    await send('touchStart', [stick]);
    await send('touchMove', [{ ...stick, x: stick.x + 120 }]);
    await send('touchStart', [{ ...stick, x: stick.x + 120 }, jump]);
    await page.waitForTimeout(50);
    // The points of a touchEnd are those that lift.
    await send('touchEnd', [jump]);
    // A jump takes the player's actions away for 0.4 s (its animation, not the body, leaves the
    // ground), so the player's is_active going false is the jump.
    let jumped = false;
    for (let i = 0; i < 6 && !jumped; i++) {
      const state = await probe(page);
      jumped = state.player_controllers.find((c) => c.type === 'PlayerController').values.is_active === false;
      await page.waitForTimeout(40);
    }
    await page.waitForTimeout(400);
    const moved = (await probe(page)).player[0];
    await send('touchEnd', []);
    assert.ok(jumped, 'the second finger pressed jump');
    assert.ok(moved > start.player[0] + 0.5, `steered meanwhile: x ${start.player[0]} -> ${moved}`);
  } finally {
    await context.close();
  }
});

test('keys steer too: D held moves the player to the right, A back to the left', async () => {
  const page = await openPage(chrome.context, gameUrl(site.url, { scene: 'Endless', prefs: { ints: { Tutorial_Endless: 1 } } }));
  try {
    const start = await waitFor(page, (s) => s.time_scale > 0 && s.time > 1 && s.player, 'Endless running');
    const hold = async (key) => {
      await page.keyboard.down(key);
      await page.waitForTimeout(700);
      await page.keyboard.up(key);
      return (await probe(page)).player[0];
    };
    const right = await hold('d');
    assert.ok(right > start.player[0] + 0.5, `to the right: x ${start.player[0]} -> ${right}`);
    const left = await hold('a');
    assert.ok(left < right - 0.5, `back to the left: x ${right} -> ${left}`);
  } finally {
    await page.close();
  }
});
