// What a viewer's day brings to the page mid-demo: the page frozen, hidden behind another tab, its
// sound suspended. Picture and music stop together and go on together: no frame is drawn while away,
// the minute counts no time spent away (it ends that much later), and after the return the demo clock
// and the music heard are within 10 ms again within a second. The offsets are printed for the record.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { engine, openPage, waitForPage, withWebBuild } = require('./harness.js');
const { startDemo, recordFrames, framesBetween, offsetStatistics, pause } = require('./demo_clock.js');

// When the interruption starts (seconds of demo time) and how far after the return the offset is
// held to its limit.
const startAt = 10;
const settled = { from: 1000, to: 3000 };
const mostSettledOffset = 10;

// Each interruption: how it is made and undone in the page, how long it lasts, and the engines that
// can make it (Firefox is driven over WebDriver BiDi, which cannot freeze a page).
const interruptions = [
    {
        name: 'the page frozen and hidden for 20 s',
        seconds: 20,
        engines: ['chromium'],
        begin: async (page) => {
            const session = await page.createCDPSession();
            await session.send('Page.setWebLifecycleState', { state: 'frozen' });
            return session;
        },
        end: async (page, session) => {
            await session.send('Page.setWebLifecycleState', { state: 'active' });
            await session.send('Emulation.setFocusEmulationEnabled', { enabled: true });
        },
    },
    {
        name: 'the page hidden behind another tab for 20 s',
        seconds: 20,
        engines: ['firefox'],
        begin: async (page) => {
            const other = await page.browser().newPage();
            await other.bringToFront();
            await waitForPage(page, () => document.visibilityState === 'hidden', { what: 'the page hidden', timeout: 10000 });
            return other;
        },
        end: async (page, other) => {
            await page.bringToFront();
            await other.close();
        },
    },
    {
        name: 'the sound suspended for 5 s',
        seconds: 5,
        engines: ['chromium', 'firefox'],
        begin: async (page) => {
            await page.evaluate(() => Module.audioContext.suspend());
            return null;
        },
        during: async (page) => {
            // The viewer is told why the picture stands still, and how to go on.
            await waitForPage(page, () => document.getElementById('status').textContent.startsWith('Paused'),
                              { what: 'the word "Paused"', timeout: 4000 });
        },
        end: async (page) => {
            await page.evaluate(() => Module.audioContext.resume());
        },
    },
];

describe('interruptions mid-demo', { concurrency: true }, () => {
    for (const interruption of interruptions) {
        const skip = interruption.engines.includes(engine) ? false
            : `${engine} cannot make it: ${engine === 'firefox' ? 'WebDriver BiDi cannot freeze a page' : 'headless Chromium keeps a tab in the background visible'}`;
        it(interruption.name, { skip, timeout: 400000 }, () => withWebBuild(async ({ browser, server }) => {
            const { page, problems } = await openPage(browser, server.url, { width: 800, height: 600 });
            await recordFrames(page);
            const clicked = await startDemo(page, { width: 640, height: 480 });
            await waitForPage(page, (at) => Module._demo_web_demo_time() >= at,
                              { what: `${startAt} s of demo time`, timeout: 90000, polling: 50 }, startAt);
            const reached = await page.evaluate(() => performance.now());

            const state = await interruption.begin(page);
            await pause(interruption.seconds * 1000 / 2);
            if (interruption.during) {
                await interruption.during(page);
            }
            await pause(interruption.seconds * 1000 / 2);
            await interruption.end(page, state);

            await waitForPage(page, () => !document.getElementById('ended').hidden,
                              { what: 'the minute\'s end', timeout: 150000, polling: 500 });
            const { frames, absences, endedAt } = await page.evaluate((from) => ({
                frames: window.demoFrames,
                absences: window.demoAbsences.filter((absence) => absence.from >= from),
                endedAt: window.demoEndedAt,
            }), reached);
            assert.equal(await page.evaluate(() => document.getElementById('ended-text').textContent),
                         'The demo has ended.');
            const firstFrame = frames[0].at;
            // From the interruption on, the page knew it was away once, for about as long as it was.
            assert.equal(absences.length, 1, JSON.stringify(absences));
            const [{ from: began, to: back }] = absences;
            const seconds = (back - began) / 1000;
            assert.ok(Math.abs(seconds - interruption.seconds) < 3, `away for ${seconds} s`);

            // Nothing drawn while away but the frame already under way; the clock stood still.
            const away = framesBetween(frames, began, back);
            assert.ok(away.length <= 1, `${away.length} frames drawn while away`);
            const before = frames.filter((frame) => frame.at < began).at(-1);
            const after = framesBetween(frames, back, Infinity)[0];
            assert.ok(after.demoTime - before.demoTime < 0.5,
                      `the demo time went from ${before.demoTime} to ${after.demoTime} across the interruption`);
            // The minute is whole, and no longer than the minute and the time away.
            const played = (endedAt - firstFrame - (back - began)) / 1000;
            console.log(`${engine}, ${interruption.name}: ended ${((endedAt - clicked) / 1000).toFixed(1)} s after ` +
                        `"Demo", ${played.toFixed(1)} s of it in view from the first frame`);
            assert.ok(played >= 59.5 && played <= 63, `${played} s played`);

            const start = offsetStatistics(framesBetween(frames, firstFrame + 3000, began));
            const resumed = offsetStatistics(framesBetween(frames, back + settled.from, back + settled.to));
            console.log(`${engine}, ${interruption.name}: offset after the start mean ${start.mean.toFixed(2)} ms, ` +
                        `largest ${start.largest.toFixed(2)} ms; after the return mean ${resumed.mean.toFixed(2)} ms, ` +
                        `largest ${resumed.largest.toFixed(2)} ms (${resumed.count} frames)`);
            assert.ok(resumed.count > 0, 'no music heard after the return');
            assert.ok(resumed.mean <= mostSettledOffset, `${resumed.mean} ms apart after the return`);
            assert.deepEqual(problems, []);
        }));
    }
});

// The page's main thread busy for longer than the music scheduled ahead (another script, a long
// garbage collection): the picture jumps over the stall and so does the music, which skips what it
// could not play in time instead of playing on behind the picture for good.
it('a stall of 1.5 s: the music skips what it could not play and stays with the picture', { timeout: 200000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, { width: 800, height: 600 });
        await recordFrames(page);
        await startDemo(page, { width: 640, height: 480 });
        await waitForPage(page, (at) => Module._demo_web_demo_time() >= at,
                          { what: `${startAt} s of demo time`, timeout: 90000, polling: 50 }, startAt);
        // The start-up's own late periods count as gaps too: only a gap more than before the stall is its.
        const { stalled, gapsBefore } = await page.evaluate(() => {
            const before = Module.audioGaps || 0;
            const from = performance.now();
            while (performance.now() - from < 1500) {
                // Nothing else runs on the page meanwhile.
            }
            return { stalled: performance.now(), gapsBefore: before };
        });
        await pause(settled.to + 500);
        const { frames, gaps } = await page.evaluate(() => ({ frames: window.demoFrames, gaps: Module.audioGaps || 0 }));
        const resumed = offsetStatistics(framesBetween(frames, stalled + settled.from, stalled + settled.to));
        console.log(`${engine}, a stall of 1.5 s: ${gaps - gapsBefore} gaps heard across it (${gapsBefore} before); ` +
                    `after it mean ${resumed.mean.toFixed(2)} ms, largest ${resumed.largest.toFixed(2)} ms (${resumed.count} frames)`);
        assert.ok(gaps > gapsBefore, `the stall left no gap in the sound (${gapsBefore} gaps before it, ${gaps} after)`);
        assert.ok(resumed.count > 0, 'no music heard after the stall');
        assert.ok(resumed.mean <= mostSettledOffset, `${resumed.mean} ms apart after the stall`);
        await page.keyboard.press('Escape');
        await waitForPage(page, () => !document.getElementById('ended').hidden, { what: 'the end panel', timeout: 30000 });
        assert.deepEqual(problems, []);
    }));

// Away is no trap: the loop still takes the viewer's keys.
it('Escape ends the demo while its sound is held back', { timeout: 200000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, { width: 800, height: 600 });
        await startDemo(page, { width: 640, height: 480 });
        await waitForPage(page, () => Module._demo_web_demo_time() >= 2, { what: '2 s of demo time', timeout: 90000, polling: 50 });
        await page.evaluate(() => Module.audioContext.suspend());
        await waitForPage(page, () => document.getElementById('status').textContent.startsWith('Paused'),
                          { what: 'the word "Paused"', timeout: 5000 });
        await page.keyboard.press('Escape');
        await waitForPage(page, () => !document.getElementById('ended').hidden, { what: 'the end panel', timeout: 10000 });
        assert.equal(await page.evaluate(() => document.getElementById('ended-text').textContent), 'The demo has ended.');
        assert.equal(await page.evaluate(() => document.getElementById('status').textContent), '');
        assert.deepEqual(problems, []);
    }));
