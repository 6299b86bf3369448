// How the page paces itself: it asks the browser for frames only while the demo draws them, goes on
// by a timer where the browser gives it none (and says so), and asks the sound system for its
// latency only a few times a second, believing what it answers.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { engine, openPage, waitForPage, withWebBuild } = require('./harness.js');
const { startDemo, recordFrames, framesBetween, offsetStatistics, pause } = require('./demo_clock.js');

// Installed before the page's scripts: window.frameRequests lists the performance.now() of every
// requestAnimationFrame, and with `none` the browser never calls them back.
function watchFrameRequests(none) {
    window.frameRequests = [];
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => {
        window.frameRequests.push(performance.now());
        return none ? 0 : request(callback);
    };
}

// Installed before the page's scripts: window.latencyReads lists the performance.now() of every
// read of AudioContext.outputLatency; with `seconds` every read answers that.
function watchLatencyReads(seconds) {
    window.latencyReads = [];
    const getter = Object.getOwnPropertyDescriptor(AudioContext.prototype, 'outputLatency').get;
    Object.defineProperty(AudioContext.prototype, 'outputLatency', {
        configurable: true,
        get() {
            window.latencyReads.push(performance.now());
            return seconds === null ? getter.call(this) : seconds;
        },
    });
}

// The requests for frames made over the next `milliseconds`, and the frames presented meanwhile
// (counted only once recordFrames has been installed).
async function frameRequestsOver(page, milliseconds) {
    const from = await page.evaluate(() => performance.now());
    await pause(milliseconds);
    return page.evaluate((since) => ({
        requests: window.frameRequests.filter((at) => at >= since).length,
        presented: (window.demoFrames || []).filter((frame) => frame.at >= since).length,
    }), from);
}

async function waitForDemoTime(page, seconds, timeout = 60000) {
    await waitForPage(page, (at) => window.Module._demo_web_demo_time() >= at,
                      { what: `${seconds} s of demo time`, timeout, polling: 100 }, seconds);
}

async function endDemo(page) {
    await page.keyboard.press('Escape');
    await waitForPage(page, () => !document.getElementById('ended').hidden,
                      { what: 'the end panel', timeout: 30000, polling: 200 });
}

test('the page asks for no frames while its dialog waits, and none once the demo has ended', { timeout: 180000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, {
            prepare: (tab) => tab.evaluateOnNewDocument(watchFrameRequests, false),
        });
        await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
        await recordFrames(page);
        await pause(500);
        const inDialog = (await frameRequestsOver(page, 2000)).requests;
        await startDemo(page);
        await waitForDemoTime(page, 1);
        const playing = await frameRequestsOver(page, 2000);
        await endDemo(page);
        await pause(1500);
        const afterEnd = (await frameRequestsOver(page, 2000)).requests;
        console.log(`${engine}: frame requests a second in the dialog ${inDialog / 2}, ` +
                    `playing ${playing.requests / 2} for ${playing.presented / 2} frames presented, after the end ${afterEnd / 2}`);
        assert.ok(inDialog <= 4, `${inDialog} frame requests in 2 s of the dialog`);
        // Every frame drawn while playing is one the page asked the browser for, however slowly this
        // machine draws (Firefox's WebGL on a busy processor has managed 9 a second): a page gone over
        // to its timer would present frames without asking.
        assert.ok(playing.presented >= 4, `only ${playing.presented} frames presented in 2 s of the demo`);
        assert.ok(playing.requests >= playing.presented - 1,
                  `${playing.requests} frame requests for ${playing.presented} frames presented in 2 s of the demo`);
        assert.equal(afterEnd, 0, `${afterEnd} frame requests in 2 s after the end`);
        assert.deepEqual(problems, []);
    }));

test('a browser that gives no frame callbacks: the demo starts and runs on a timer, and the page says so', { timeout: 180000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, {
            prepare: (tab) => tab.evaluateOnNewDocument(watchFrameRequests, true),
        });
        await recordFrames(page);
        await startDemo(page, null, { vsync: true });
        await waitForDemoTime(page, 1);
        const status = () => page.evaluate(() => document.getElementById('status').textContent);
        // Polled by a timer: the page's frame callbacks, which the wait polls by otherwise, never come.
        await waitForPage(page, () => /not giving this page its frames/.test(document.getElementById('status').textContent),
                          { what: 'the word that no frames come', timeout: 15000, polling: 200 });
        const { from, to, frames } = await page.evaluate(async () => {
            const start = window.Module._demo_web_demo_time();
            const counted = window.demoFrames.length;
            await new Promise((resolve) => setTimeout(resolve, 2000));
            return { from: start, to: window.Module._demo_web_demo_time(), frames: window.demoFrames.length - counted };
        });
        console.log(`${engine}: without frame callbacks ${frames / 2} frames a second, demo time ${from.toFixed(2)} to ${to.toFixed(2)} s in 2 s`);
        assert.ok(to - from > 1.5, `the demo time went from ${from} to ${to} in 2 s`);
        // On a timer of the screen's pace, as fast as each engine draws here (Firefox's WebGL on the
        // processor manages some 15 frames a second with its callbacks on a busy machine).
        const least = engine === 'firefox' ? 10 : 40;
        assert.ok(frames >= least, `${frames} frames in 2 s, fewer than ${least}`);
        await endDemo(page);
        assert.doesNotMatch(await status(), /frames/, 'the word stays after the end');
        assert.deepEqual(problems, []);
    }));

test('the sound system is asked for its latency a few times a second at most', { timeout: 180000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, {
            prepare: (tab) => tab.evaluateOnNewDocument(watchLatencyReads, null),
        });
        await startDemo(page);
        await waitForDemoTime(page, 1);
        const from = await page.evaluate(() => performance.now());
        await pause(3000);
        const reads = await page.evaluate((since) => window.latencyReads.filter((at) => at >= since).length, from);
        console.log(`${engine}: outputLatency read ${(reads / 3).toFixed(1)} times a second while the demo plays`);
        // Firefox's getter may freeze the page for good: it is never read there.
        assert.ok(reads <= (engine === 'firefox' ? 0 : 9), `${reads} reads in 3 s`);
        await endDemo(page);
        assert.deepEqual(problems, []);
    }));

test('an output latency of 0.6 s is believed: the demo clock stays with the music heard', {
    timeout: 180000,
    skip: engine === 'firefox' ? 'Firefox\'s output latency is never read (its getter may freeze the page)' : false,
}, () => withWebBuild(async ({ browser, server }) => {
    const { page, problems } = await openPage(browser, server.url, {
        prepare: (tab) => tab.evaluateOnNewDocument(watchLatencyReads, 0.6),
    });
    await recordFrames(page);
    await startDemo(page);
    await waitForDemoTime(page, 7, 90000);
    const frames = await page.evaluate(() => window.demoFrames);
    const firstFrame = frames[0].at;
    // The start waits for what the output holds, not for the latency after it: the clock leans to
    // the music over the first seconds (some 0.15 s to lean over with 0.6 s of latency).
    const settled = offsetStatistics(framesBetween(frames, firstFrame + 4000, Infinity));
    console.log(`${engine}: with 0.6 s of output latency, offset mean ${settled.mean.toFixed(2)} ms, ` +
                `largest ${settled.largest.toFixed(2)} ms (${settled.count} frames)`);
    assert.ok(settled.count > 0, 'the music heard was not believed');
    assert.ok(settled.mean <= 10, `${settled.mean} ms apart`);
    await endDemo(page);
    assert.deepEqual(problems, []);
}));
