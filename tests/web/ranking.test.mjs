// The ranking from the browser: the page logs in to a real service on loopback through its own
// server, and a score that could not be sent (the service down) goes once the service is back.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startSite, startRankd, launchBrowser, openPage, waitFor, gameUrl, tempDir, stop } from './support.mjs';

let work, clockFile, rankd, site;
const startOfMonth = 1767225600;  // 2026-01-01, the service's clock
before(async () => {
  work = tempDir('ranking');
  clockFile = path.join(work, 'clock');
  fs.writeFileSync(clockFile, String(startOfMonth));
  rankd = await startRankd({ db: path.join(work, 'rank.sqlite3'), clockFile });
  site = await startSite({ ranking: rankd.url });
});
after(async () => {
  await stop(site.child);
  await stop(rankd.child);
});

test('the page logs in, keeps a score while the service is down and sends it once it is back', { timeout: 120000 }, async () => {
  const chrome = await launchBrowser();
  try {
    const menu = await openPage(chrome.context, site.url);
    const login = await waitFor(menu, (s) => (s.labels.TextID || '').startsWith('ID: ') && s.prefs.strings.CloudRankId,
      'the login on the menu');
    const id = login.prefs.strings.CloudRankId;
    assert.equal(login.labels.TextID, `ID: ${id}`);
    await menu.close();

    // An hour of play later the service is down: the score stays pending.
    fs.writeFileSync(clockFile, String(startOfMonth + 3600));
    await stop(rankd.child);
    const pending = { ints: { Score: 3 }, strings: { Mode: 'Classic', CloudRankUsername: 'Ana' } };
    const down = await openPage(chrome.context, gameUrl(site.url, { scene: 'Ranking', prefs: pending }));
    await waitFor(down, () => down.log.some((l) => l.startsWith('Ranking service failure')), 'the failure');
    const kept = await waitFor(down, (s) => s.prefs.ints.Score === 3, 'the pending score');
    assert.equal(kept.prefs.ints.Score, 3);
    await down.waitForTimeout(1500);
    await down.close();

    rankd = await startRankd({ db: path.join(work, 'rank.sqlite3'), port: rankd.port, clockFile });
    const back = await openPage(chrome.context, gameUrl(site.url, { scene: 'Ranking' }));
    await waitFor(back, (s) => s.prefs.ints.Score === 0, 'the score sent');
    const board = await (await fetch(`${rankd.url}/v1/leaderboard?game=golazor&stat=Classic_month&start=0&max=10`)).json();
    assert.deepEqual(board.entries, [{ position: 0, player_id: id, value: 3 }]);
  } finally {
    await chrome.close();
  }
});
