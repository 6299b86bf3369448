// demo-debug in the page (?debug): its overlay's files load beside the module, and the picture with
// the overlay matches demo-capture's with the overlay (--hud) far better than demo-capture's without,
// so the text is drawn, where it belongs. Its log can be kept once it has ended.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { openPage, waitForPage, withWebBuild } = require('./harness.js');
const { psnr, keepFramesAt, startDemoAt, keptFramesThenEscape, capturePicture } = require('./stepped_pictures.js');

const fps = 30;
const moment = 3;
const size = { width: 640, height: 480 };

test('demo-debug shows its overlay and keeps its log', { timeout: 600000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-debug-'));
        try {
            const { page, problems } = await openPage(browser, `${server.url}?debug&stepped=${fps}`, size);
            await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
            await keepFramesAt(page, [moment], fps);
            await startDemoAt(page, size);
            const web = (await keptFramesThenEscape(page, [moment], folder))[moment];
            assert.equal(await page.evaluate(() => document.getElementById('save-log').hidden), false,
                'the log written by the scenes can be saved');

            const nativeWith = capturePicture(path.join(folder, 'native_hud.png'), moment, fps, size, ['--hud']);
            const nativeWithout = capturePicture(path.join(folder, 'native.png'), moment, fps, size);
            // Compared where the overlay writes: the scene's name along the top (not the frame rate
            // beside it, which differs between the two), the light, the pause and the clock along the
            // bottom. Over the whole frame the sky's differences between the two renderers weigh as
            // much as the text.
            for (const [where, region] of [['top', '160x40+210+18'], ['bottom', '640x95+0+385']]) {
                const withOverlay = psnr(web, nativeWith, region);
                const withoutOverlay = psnr(web, nativeWithout, region);
                console.log(`${where} rows against demo-capture with the overlay ${withOverlay.toFixed(1)} dB, without ${withoutOverlay.toFixed(1)} dB`);
                assert.ok(withOverlay >= withoutOverlay + 3, `${where}: ${withOverlay} dB with, ${withoutOverlay} dB without`);
            }
            assert.deepEqual(problems, []);
        } finally {
            fs.rmSync(folder, { recursive: true, force: true });
        }
    }));
