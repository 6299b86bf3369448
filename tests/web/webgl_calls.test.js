// The WebGL calls of the demo's warm frames, counted by a wrapper around every method of the WebGL 2
// context that is installed before the page's own scripts run, and held to what a frame needs. A
// frame is the calls between two presents: the present waits for the browser's next frame through
// requestAnimationFrame, so each request of one closes the frame before it.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { openPage, waitForPage, withWebBuild } = require('./harness.js');

// Frames of the first second of demo time are left out (the first use of each object, the
// uploads the start-up leaves to the first frames); the next ones are counted.
const kWarmFrom = 1.0;
const kCountedFrames = 30;

// What a warm frame may cost, from its draws: the state a draw sets (program, vertex array, its
// constant buffers' ranges and updates, textures and samplers, fixed-function states) and the draw
// itself, plus the frame's own work (clears, viewport, the present's blits). glGet* and
// isEnabled ask the GPU process for a round trip and are never needed: the context records what
// it set. Buffer updates write into the existing stores (bufferSubData), never reallocate them.
//   name        counted calls                                     per draw  per frame
const kBounds = [
    { name: 'total', calls: () => true, perDraw: 14, perFrame: 40 },
    { name: 'gets', calls: (method) => /^get[A-Z]/.test(method) || method === 'isEnabled', perDraw: 0, perFrame: 0 },
    { name: 'bufferData', calls: (method) => method === 'bufferData', perDraw: 0, perFrame: 0 },
];
const isDraw = (method) => /^draw(Arrays|Elements)/.test(method);

// Installed before the page's scripts: every WebGL 2 method counts its calls into the frame under
// way; window.webglFrames collects the finished frames' counts.
function countWebGlCalls() {
    window.webglFrames = [];
    let frame = {};
    const prototype = WebGL2RenderingContext.prototype;
    for (const method of Object.getOwnPropertyNames(prototype)) {
        const descriptor = Object.getOwnPropertyDescriptor(prototype, method);
        if (method === 'constructor' || typeof descriptor.value !== 'function') {
            continue;
        }
        const original = descriptor.value;
        prototype[method] = function counted(...args) {
            frame[method] = (frame[method] || 0) + 1;
            return original.apply(this, args);
        };
    }
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => {
        if (Object.keys(frame).length > 0) {
            const time = window.Module && window.Module._demo_web_demo_time ? window.Module._demo_web_demo_time() : -1;
            window.webglFrames.push({ time, calls: frame });
            frame = {};
        }
        return request(callback);
    };
}

function sum(frame, which) {
    return Object.entries(frame).reduce((total, [method, calls]) => total + (which(method) ? calls : 0), 0);
}

test('a warm frame of the demo makes only the WebGL calls its draws need', { timeout: 240000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, {
            width: 1280, height: 720,
            prepare: (tab) => tab.evaluateOnNewDocument(countWebGlCalls),
        });
        await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
        await page.evaluate(() => {
            document.getElementById('config-fullscreen').checked = false;
            document.getElementById('config-vsync').checked = true;
        });
        await page.click('#config-demo');
        await waitForPage(page, (from, count) => window.webglFrames.filter((f) => f.time >= from).length >= count,
            { what: `${kCountedFrames} frames from ${kWarmFrom} s of demo time`, timeout: 120000, polling: 250 },
            kWarmFrom, kCountedFrames);
        const warm = (await page.evaluate(() => window.webglFrames)).filter((f) => f.time >= kWarmFrom);
        const frames = warm.slice(0, kCountedFrames).map((f) => f.calls);

        const rows = frames.map((frame) => {
            const draws = sum(frame, isDraw);
            const row = { draws };
            for (const bound of kBounds) {
                row[bound.name] = sum(frame, bound.calls);
                row[`${bound.name} bound`] = bound.perDraw * draws + bound.perFrame;
            }
            return row;
        });
        // The figures of the warm frames, for the record: the mean and the largest of each count,
        // and every method's calls in the costliest frame.
        const costliest = frames[rows.reduce((at, row, i) => (row.total > rows[at].total ? i : at), 0)];
        const summary = {};
        for (const key of ['draws', ...kBounds.map((bound) => bound.name)]) {
            const values = rows.map((row) => row[key]);
            summary[key] = { mean: values.reduce((a, b) => a + b, 0) / values.length, max: Math.max(...values) };
        }
        console.log('warm frames:', JSON.stringify(summary));
        console.log('costliest warm frame:', JSON.stringify(Object.fromEntries(
            Object.entries(costliest).sort((a, b) => b[1] - a[1]))));

        for (const [i, row] of rows.entries()) {
            for (const bound of kBounds) {
                assert.ok(row[bound.name] <= row[`${bound.name} bound`],
                          `warm frame ${i} (demo time ${warm[i].time.toFixed(2)} s): ${row[bound.name]} ${bound.name} calls for ${row.draws} draws, ` +
                          `more than ${row[`${bound.name} bound`]} (${bound.perDraw} a draw + ${bound.perFrame})`);
            }
        }
        await page.keyboard.press('Escape');
        await waitForPage(page, () => !document.getElementById('ended').hidden, { what: 'the end panel', timeout: 60000 });
        assert.deepEqual(problems, []);
    }));
