// The page shows the same minute as the native build: with the demo clock stepped by exactly one
// frame per frame (?stepped=N, as demo-capture steps it), the pictures at several demo times are
// compared with demo-capture's pictures of the same times, size and frame rate, by their PSNR.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { openPage, withWebBuild } = require('./harness.js');
const { psnr, keepFramesAt, startDemoAt, keptFramesThenEscape, capturePicture } = require('./stepped_pictures.js');

const fps = 30;
const size = { width: 640, height: 480 };
// The planet rising, the moon beside it, the first ship passing close, two ships crossing.
const moments = [8, 12, 27, 40];
// Below this the two pictures differ in more than rounding and sampling: matching pictures measured
// 46 to 56 dB here (SwiftShader against Mesa's llvmpipe); a missing moon or ship, or a sky turned by
// a frame, gives less.
const minimumPsnr = 40;

test('stepped pictures match demo-capture\'s at the same demo times', { timeout: 900000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-frames-'));
        try {
            const { page, problems } = await openPage(browser, `${server.url}?stepped=${fps}`, size);
            await page.waitForSelector('#config-dialog', { timeout: 0 });
            await keepFramesAt(page, moments, fps);
            await startDemoAt(page, size);
            const web = await keptFramesThenEscape(page, moments, folder);

            const results = moments.map((moment) => ({
                moment,
                psnr: psnr(web[moment], capturePicture(path.join(folder, `native_${moment}.png`), moment, fps, size)),
            }));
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
