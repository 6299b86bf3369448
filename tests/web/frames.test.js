// The page shows the same minute as the native build: with the demo clock stepped by exactly one
// frame per frame (?stepped=N, as demo-capture steps it), the pictures at several demo times are
// compared with demo-capture's pictures of the same times, size and frame rate, by their PSNR.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { hideExtension, openPage, waitForPage, withWebBuild } = require('./harness.js');
const { psnr, keepFramesAt, startDemoAt, keptFramesThenEscape, capturePicture } = require('./stepped_pictures.js');

const fps = 30;
const size = { width: 640, height: 480 };
// The planet rising, the moon beside it, the first ship passing close, two ships crossing.
const moments = [8, 12, 27, 40];
// Below this the two pictures differ in more than rounding and sampling: matching pictures measured
// 46 to 56 dB here (SwiftShader against Mesa's llvmpipe); a missing moon or ship, or a sky turned by
// a frame, gives less.
const minimumPsnr = 40;

// Records in window.textureFormats the internal format of every texture storage the page makes.
function recordTextureFormats(tab) {
    return tab.evaluateOnNewDocument(() => {
        window.textureFormats = [];
        const prototype = WebGL2RenderingContext.prototype;
        for (const name of ['texStorage2D', 'texStorage3D']) {
            const make = prototype[name];
            prototype[name] = function recorded(target, levels, format, ...rest) {
                window.textureFormats.push(format);
                return make.call(this, target, levels, format, ...rest);
            };
        }
    });
}

// BPTC's two formats (RGBA and sRGB): the sky's cube is BC7.
const bptcFormats = [0x8E8C, 0x8E8D];

// The browser's own BC7 sampling, and our decoder where the browser offers none.
const offers = [
    { name: 'BC7 offered', hide: null, moments, uploadsBc7: true },
    { name: 'BC7 not offered', hide: 'EXT_texture_compression_bptc', moments: [8, 27], uploadsBc7: false },
];

for (const offer of offers) {
    test(`stepped pictures match demo-capture's at the same demo times, ${offer.name}`, { timeout: 900000 }, () =>
        withWebBuild(async ({ browser, server }) => {
            const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-frames-'));
            try {
                const { page, problems } = await openPage(browser, `${server.url}?stepped=${fps}`, {
                    ...size,
                    prepare: async (tab) => {
                        await recordTextureFormats(tab);
                        if (offer.hide) {
                            await hideExtension(offer.hide)(tab);
                        }
                    },
                });
                await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
                await keepFramesAt(page, offer.moments, fps);
                await startDemoAt(page, size);
                const web = await keptFramesThenEscape(page, offer.moments, folder);
                const formats = await page.evaluate(() => window.textureFormats);
                assert.equal(formats.some((format) => bptcFormats.includes(format)), offer.uploadsBc7,
                             `texture formats ${formats.map((format) => format.toString(16)).join(' ')}`);

                const results = offer.moments.map((moment) => ({
                    moment,
                    psnr: psnr(web[moment], capturePicture(path.join(folder, `native_${moment}.png`), moment, fps, size)),
                }));
                console.log(`${offer.name}: ` + results.map((r) => `${r.moment} s: ${r.psnr.toFixed(1)} dB`).join(', '));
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
}
