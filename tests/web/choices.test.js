// The dialog's choices as the page plays them: "Fullscreen" (its default) granted and refused,
// "Vertical Sync" unticked, and the click on "Demo" as the gesture that the sound needs.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { engine, openPage, waitForPage, withWebBuild } = require('./harness.js');
const { startDemo, recordFrames, framesBetween, pause } = require('./demo_clock.js');

const size = { width: 640, height: 480 };

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

async function demoRuns(page, seconds) {
    await waitForPage(page, (at) => Module._demo_web_demo_time() >= at,
                      { what: `${seconds} s of demo time`, timeout: 90000, polling: 50 }, seconds);
}

async function escapeEnds(page) {
    await page.keyboard.press('Escape');
    await waitForPage(page, () => !document.getElementById('ended').hidden, { what: 'the end panel', timeout: 30000 });
    assert.equal(await page.evaluate(() => document.getElementById('ended-text').textContent), 'The demo has ended.');
}

// Full screen as the browser answers the click's request: granted, or refused by a page whose
// requestFullscreen always says no (as an embedding frame without the permission does).
const fullscreenAnswers = [
    { name: 'granted', prepare: null, granted: true },
    {
        name: 'refused',
        prepare: () => {
            Element.prototype.requestFullscreen = function refuse() {
                return Promise.reject(new TypeError('Full screen is not allowed here'));
            };
        },
        granted: false,
    },
];

for (const answer of fullscreenAnswers) {
    test(`"Fullscreen" ${answer.name}: the demo plays ${answer.granted ? 'full screen' : 'in the page'} ` +
         'and Escape ends it', () => withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, {
            prepare: async (tab) => {
                // What the page asks of the Keyboard Lock API, where the browser has it.
                await tab.evaluateOnNewDocument(() => {
                    if (navigator.keyboard && navigator.keyboard.lock) {
                        const lock = navigator.keyboard.lock.bind(navigator.keyboard);
                        navigator.keyboard.lock = (keys) => {
                            window.lockedKeys = keys;
                            return lock(keys);
                        };
                    }
                });
                if (answer.prepare) {
                    await tab.evaluateOnNewDocument(answer.prepare);
                }
            },
        });
        await startDemo(page, null, { fullscreen: true });
        await demoRuns(page, 1);
        const state = await page.evaluate(() => ({
            fullscreen: document.fullscreenElement !== null,
            canvas: document.getElementById('canvas').style.visibility,
            keyboardLock: Boolean(navigator.keyboard && navigator.keyboard.lock),
            lockedKeys: window.lockedKeys || null,
        }));
        assert.equal(state.fullscreen, answer.granted);
        assert.equal(state.canvas, 'visible');
        // Locked only where the browser offers the lock (Chromium), and only in full screen.
        assert.deepEqual(state.lockedKeys, answer.granted && state.keyboardLock ? ['Escape'] : null);
        console.log(`${engine}: full screen ${answer.name}, Keyboard Lock ${state.keyboardLock ? '' : 'not '}offered`);
        if (answer.granted && !state.keyboardLock) {
            // Without the lock the browser keeps the first Escape to leave full screen (the viewer's
            // guide says so); the demo plays on in the page until the next.
            await page.keyboard.press('Escape');
            await waitForPage(page, () => document.fullscreenElement === null,
                              { what: 'the page to leave full screen', timeout: 10000 });
            const left = await page.evaluate(() => Module._demo_web_demo_time());
            await demoRuns(page, left + 0.5);
            assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), true);
        }
        await escapeEnds(page);
        assert.equal(await page.evaluate(() => document.fullscreenElement), null);
        assert.deepEqual(problems, []);
    }));
}

test('"Vertical Sync" unticked: the page goes on painting and answers within a frame or two', () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url);
        await recordFrames(page);
        await startDemo(page, size, { vsync: false });
        await demoRuns(page, 3);
        const from = await page.evaluate(() => {
            window.paints = 0;
            const count = () => {
                window.paints += 1;
                requestAnimationFrame(count);
            };
            requestAnimationFrame(count);
            return performance.now();
        });
        const answers = [];
        for (let i = 0; i < 20; ++i) {
            const asked = Date.now();
            await page.evaluate(() => 0);
            answers.push(Date.now() - asked);
            await pause(50);
        }
        const shot = Date.now();
        await page.screenshot();
        const screenshot = Date.now() - shot;
        const { frames, paints, to } = await page.evaluate(() => ({
            frames: window.demoFrames, paints: window.paints, to: performance.now(),
        }));
        const drawn = framesBetween(frames, from, to);
        const intervals = drawn.slice(1).map((frame, i) => frame.at - drawn[i].at);
        const frame = median(intervals);
        console.log(`${engine}: frames every ${frame.toFixed(1)} ms (median), ${paints} paints for ${drawn.length} ` +
                    `frames; answers median ${median(answers)} ms, largest ${Math.max(...answers)} ms; ` +
                    `a screenshot ${screenshot} ms`);
        // The browser paints at least every other frame it could show (no more than its 60 a second
        // when the demo draws faster), and a script waits a frame or two at most.
        const showable = Math.min(drawn.length, (to - from) * 60 / 1000);
        assert.ok(paints >= showable / 2, `${paints} paints for ${drawn.length} frames in ${(to - from).toFixed(0)} ms`);
        assert.ok(median(answers) <= 2 * frame + 20, `answers after ${median(answers)} ms, a frame every ${frame} ms`);
        // Before frames were held to the GPU's pace, a screenshot waited tens of seconds.
        assert.ok(screenshot < 5000, `a screenshot took ${screenshot} ms`);
        await escapeEnds(page);
        assert.deepEqual(problems, []);
    }));

test('the click on "Demo" makes the AudioContext the music plays on, at the music\'s 44100 Hz', () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, {
            prepare: (tab) => tab.evaluateOnNewDocument(() => {
                window.madeContexts = [];
                const Original = window.AudioContext;
                window.AudioContext = class extends Original {
                    constructor(...options) {
                        super(...options);
                        window.madeContexts.push({ context: this, inGesture: navigator.userActivation.isActive });
                    }
                };
            }),
        });
        await startDemo(page, size);
        await demoRuns(page, 2);
        const made = await page.evaluate(() => ({
            count: window.madeContexts.length,
            rate: window.madeContexts[0].context.sampleRate,
            inGesture: window.madeContexts[0].inGesture,
            playsOn: Module.audioContext === window.madeContexts[0].context,
            state: Module.audioContext.state,
        }));
        assert.deepEqual(made, { count: 1, rate: 44100, inGesture: true, playsOn: true, state: 'running' });
        await escapeEnds(page);
        assert.deepEqual(problems, []);
    }));
