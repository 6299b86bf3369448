// demo-debug in the page reaches any moment with its exact state: `?debug&at=SECONDS` starts there
// (the picture is that moment's, not the one a second earlier), and the overlay's timeline is
// scrubbed with the mouse: the picture follows the pointer while the button is held (the clock
// holds), and the demo plays on from where it is let go.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { openPage, withWebBuild, waitForPage } = require('./harness.js');
const { psnr, keepFramesAt, startDemoAt, capturePicture } = require('./stepped_pictures.js');

const fps = 30;
const moment = 28.5;
const size = { width: 640, height: 480 };

// The timeline's column for `seconds` and its row, in the page's coordinates: the bar runs from 20
// canvas pixels in from the left to 20 in from the right, 7 pixels above the bottom.
// How near the moment of a point on the bar lands: one of the bar's columns (the page reports the
// pointer in whole CSS pixels, so a canvas shown scaled may land a column off) and one frame.
async function timelineResolution(page) {
    return page.evaluate(() => 60 / (document.querySelector('#canvas').width - 40) + 1 / 60);
}

async function timelinePoint(page, seconds) {
    return page.evaluate((at) => {
        const canvas = document.querySelector('#canvas');
        const box = canvas.getBoundingClientRect();
        const column = 20 + (at / 60) * (canvas.width - 40);
        return {
            x: box.left + (column + 0.5) * box.width / canvas.width,
            y: box.top + (canvas.height - 7) * box.height / canvas.height,
        };
    }, seconds);
}

// The mouse as the page's own events: the button on the canvas, moves and the release on the
// document, as a viewer's mouse sends them (the engines' automation differs in how it holds a button).
function mouse(page, type, point) {
    return page.evaluate((kind, at) => {
        const target = kind === 'mousedown' ? document.querySelector('#canvas') : document;
        target.dispatchEvent(new MouseEvent(kind, {
            clientX: at.x, clientY: at.y, button: 0, buttons: kind === 'mouseup' ? 0 : 1, bubbles: true,
        }));
    }, type, point);
}

// One move a frame the browser paints, from `from` to `to` in `steps` moves.
function drag(page, from, to, steps) {
    return page.evaluate(async (a, b, count) => {
        for (let i = 1; i <= count; ++i) {
            await new Promise((resolve) => requestAnimationFrame(resolve));
            document.dispatchEvent(new MouseEvent('mousemove', {
                clientX: a.x + (b.x - a.x) * i / count, clientY: a.y + (b.y - a.y) * i / count, buttons: 1, bubbles: true,
            }));
        }
    }, from, to, steps);
}

function demoTime(page) {
    return page.evaluate(() => Module._demo_web_demo_time());
}

test('demo-debug starts at a moment and its timeline is scrubbed with the mouse', { timeout: 600000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-moments-'));
        try {
            const { page, problems } = await openPage(browser, `${server.url}?debug&stepped=${fps}&at=${moment}`, size);
            await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 120000 });
            await keepFramesAt(page, [moment], fps);
            await startDemoAt(page, size);
            await waitForPage(page, () => Object.keys(window.capturedFrames).length === 1,
                              { what: 'the picture at the moment started at', timeout: 150000, polling: 200 });
            const web = path.join(folder, 'web.png');
            const kept = await page.evaluate(() => Object.values(window.capturedFrames)[0]);
            fs.writeFileSync(web, Buffer.from(kept.split(',')[1], 'base64'));

            // A press on the bar at 10 s, a drag to 40 s: the picture goes along, the clock holds.
            const at10 = await timelinePoint(page, 10);
            await mouse(page, 'mousemove', at10);
            await mouse(page, 'mousedown', at10);
            const near = await timelineResolution(page);
            await page.waitForFunction((within) => Math.abs(Module._demo_web_demo_time() - 10) < within, { timeout: 30000 }, near);
            // The frames a second while dragging: every frame a new moment.
            const at40 = await timelinePoint(page, 40);
            const before = await page.evaluate(() => ({ frames: Module.presentedFrames, at: performance.now() }));
            await drag(page, at10, at40, 40);
            const during = await page.evaluate((start) => ({
                frames: Module.presentedFrames - start.frames,
                seconds: (performance.now() - start.at) / 1000,
            }), before);
            console.log(`dragging the timeline: ${(during.frames / during.seconds).toFixed(1)} frames/s`);
            await page.waitForFunction((within) => Math.abs(Module._demo_web_demo_time() - 40) < within, { timeout: 30000 }, near);
            const held = await demoTime(page);
            await new Promise((resolve) => setTimeout(resolve, 300));
            assert.equal(await demoTime(page), held, 'the clock holds while the button is down');
            // Let go at 20 s: on from there.
            const at20 = await timelinePoint(page, 20);
            await mouse(page, 'mousemove', at20);
            await mouse(page, 'mouseup', at20);
            await page.waitForFunction(() => Module._demo_web_demo_time() < 39, { timeout: 30000 });
            await page.waitForFunction(() => Module._demo_web_demo_time() > 20.2, { timeout: 60000 });
            const after = await demoTime(page);
            assert.ok(after > 20.2 && after < 39, `${after} s after letting go at 20 s`);

            await page.keyboard.press('Escape');
            await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 60000 });

            // Both with the overlay's five lines, so that the scene is what differs.
            const same = psnr(web, capturePicture(path.join(folder, 'native.png'), moment, 60, size, ['--hud']));
            const earlier = psnr(web, capturePicture(path.join(folder, 'earlier.png'), moment - 1, 60, size, ['--hud']));
            console.log(`against demo-capture at ${moment} s ${same.toFixed(1)} dB, a second earlier ${earlier.toFixed(1)} dB`);
            assert.ok(same >= earlier + 3, `${same} dB at the moment, ${earlier} dB a second earlier`);
            assert.deepEqual(problems, []);
        } finally {
            fs.rmSync(folder, { recursive: true, force: true });
        }
    }));
