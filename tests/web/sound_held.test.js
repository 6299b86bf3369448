// The sound held back by the browser while the page is in view: the picture waits with it, the
// page says so, and whatever a viewer does to go on (a click, a tap, a key) lets the sound go on.
'use strict';

const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { engine, openPage, waitForPage, withWebBuild } = require('./harness.js');
const { startDemo } = require('./demo_clock.js');

const goOn = [
    { name: 'a click', act: (page) => page.mouse.click(20, 20) },
    { name: 'a tap', touch: true, act: (page) => page.touchscreen.tap(20, 20) },
    { name: 'a key', act: (page) => page.keyboard.press('Enter') },
];

describe('the sound held back goes on with', { concurrency: false }, () => {
    for (const { name, touch = false, act } of goOn) {
        it(name, { timeout: 180000 }, () => withWebBuild(async ({ browser, server }) => {
            const { page, problems } = await openPage(browser, server.url, {
                width: 800, height: 600,
                prepare: touch ? (tab) => tab.setViewport({ width: 800, height: 600, hasTouch: true }) : null,
            });
            await startDemo(page, { width: 640, height: 480 });
            await waitForPage(page, () => Module._demo_web_demo_time() >= 1, { what: '1 s of demo time', timeout: 60000, polling: 50 });
            await page.evaluate(() => Module.audioContext.suspend());
            await waitForPage(page, () => document.getElementById('status').textContent ===
                              'Paused: the browser has stopped the sound. Click to go on.', { what: 'the word "Paused"', timeout: 10000 });
            const held = await page.evaluate(() => Module._demo_web_demo_time());
            await act(page);
            await waitForPage(page, () => Module.audioContext.state === 'running' &&
                              document.getElementById('status').textContent === '', { what: 'the sound going on', timeout: 10000 });
            await waitForPage(page, (from) => Module._demo_web_demo_time() > from + 0.5,
                              { what: 'the demo time going on', timeout: 10000 }, held);
            console.log(`${engine}: the sound went on with ${name}`);
            await page.keyboard.press('Escape');
            await waitForPage(page, () => !document.getElementById('ended').hidden, { what: 'the end panel', timeout: 30000 });
            assert.deepEqual(problems, []);
        }));
    }
});

// The picture waits with the sound: a pointer moving over the page (browsers send moves to a page
// whatever its state) draws no frame; a key still reaches the demo.
it('the pointer moving over the page while the sound is held back draws no frame', { timeout: 180000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, { width: 800, height: 600 });
        await startDemo(page, { width: 640, height: 480 });
        await waitForPage(page, () => Module._demo_web_demo_time() >= 1, { what: '1 s of demo time', timeout: 60000, polling: 50 });
        await page.evaluate(() => Module.audioContext.suspend());
        await waitForPage(page, () => document.getElementById('status').textContent.startsWith('Paused'),
                          { what: 'the page saying the sound is held', timeout: 10000 });
        const { before, after } = await page.evaluate(async () => {
            const counted = Module.presentedFrames;
            for (let i = 0; i < 20; ++i) {
                document.dispatchEvent(new MouseEvent('mousemove', { clientX: 100 + i, clientY: 100, bubbles: true }));
                await new Promise((resolve) => setTimeout(resolve, 25));
            }
            await new Promise((resolve) => setTimeout(resolve, 300));
            return { before: counted, after: Module.presentedFrames };
        });
        assert.equal(after - before, 0, `${after - before} frames drawn while away`);
        await page.keyboard.press('Escape');
        await waitForPage(page, () => !document.getElementById('ended').hidden, { what: 'the end panel', timeout: 30000 });
        assert.deepEqual(problems, []);
    }));
