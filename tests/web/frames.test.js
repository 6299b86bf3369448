// The page shows the same minute as the native build: with the demo clock stepped by exactly one
// frame per frame (?stepped=N, as demo-capture steps it), the pictures at several demo times are
// compared with demo-capture's pictures of the same times, size and frame rate, by their PSNR.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { openPage, withWebBuild } = require('./harness.js');

const hostBuild = process.env.DEMO_HOST_BUILD_DIR || path.resolve(__dirname, '../../build');
const fps = 30;
const size = { width: 640, height: 480 };
// The planet rising, the moon beside it, the first ship passing close, two ships crossing.
const moments = [8, 12, 27, 40];
// Below this the two pictures differ in more than rounding and sampling: matching pictures measured
// 46 to 56 dB here (SwiftShader against Mesa's llvmpipe); a missing moon or ship, or a sky turned by
// a frame, gives less.
const minimumPsnr = 40;

function psnr(a, b) {
    // ImageMagick prints the PSNR in dB on standard error and exits with 1 when the pictures differ.
    try {
        execFileSync('compare', ['-metric', 'PSNR', a, b, 'null:'], { stdio: ['ignore', 'ignore', 'pipe'] });
        return Infinity;
    } catch (error) {
        const text = String(error.stderr).trim();
        const value = text === 'inf' ? Infinity : Number.parseFloat(text);
        if (Number.isNaN(value)) {
            throw new Error(`compare: ${text}`);
        }
        return value;
    }
}

test('stepped pictures match demo-capture\'s at the same demo times', { timeout: 900000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-frames-'));
        try {
            const { page, problems } = await openPage(browser, `${server.url}?stepped=${fps}`, size);
            await page.waitForSelector('#config-dialog', { timeout: 0 });
            // The page keeps the picture of the frame nearest to each moment while it is still in
            // the canvas (after the present, before the browser clears it).
            await page.evaluate((wanted, rate) => {
                window.capturedFrames = {};
                Module.onSteppedFrame = (demoTime) => {
                    for (const moment of wanted) {
                        if (Math.abs(demoTime - moment) < 0.5 / rate && !(moment in window.capturedFrames)) {
                            window.capturedFrames[moment] = Module.canvas.toDataURL('image/png');
                        }
                    }
                };
            }, moments, fps);
            const entry = `${size.width}x${size.height} @ 60.00Hz`;
            await page.select('#config-resolution', await page.evaluate((text) => {
                const option = [...document.getElementById('config-resolution').options]
                    .find((o) => o.textContent === text);
                return option ? option.value : '';
            }, entry));
            await page.evaluate(() => {
                document.getElementById('config-fullscreen').checked = false;
                document.getElementById('config-vsync').checked = false;
            });
            await page.click('#config-demo');
            await page.waitForFunction((count) => Object.keys(window.capturedFrames).length === count,
                { timeout: 0, polling: 500 }, moments.length);
            const pictures = await page.evaluate(() => window.capturedFrames);
            await page.keyboard.press('Escape');
            await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 60000 });

            const results = [];
            for (const moment of moments) {
                const web = path.join(folder, `web_${moment}.png`);
                fs.writeFileSync(web, Buffer.from(pictures[moment].split(',')[1], 'base64'));
                const native = path.join(folder, `native_${moment}.png`);
                execFileSync(path.join(hostBuild, 'demo-capture'), ['--snapshot', String(moment), '--fps', String(fps),
                    '--size', `${size.width}x${size.height}`, '-o', native], { stdio: 'ignore' });
                results.push({ moment, psnr: psnr(web, native) });
            }
            console.log(results.map((r) => `${r.moment} s: ${r.psnr.toFixed(1)} dB`).join(', '));
            for (const { moment, psnr: value } of results) {
                assert.ok(value >= minimumPsnr, `${moment} s: ${value} dB`);
            }
            assert.deepEqual(problems, []);
        } finally {
            if (process.env.DEMO_KEEP_FRAMES) {
                console.log(`pictures kept in ${folder}`);
            } else {
                fs.rmSync(folder, { recursive: true, force: true });
            }
        }
    }));
