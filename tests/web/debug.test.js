// demo-debug in the page (?debug): its overlay's files load beside the module, and the picture with
// the overlay matches demo-capture's with the overlay (--hud) far better than demo-capture's without,
// so the text is drawn, where it belongs. Its log can be kept once it has ended.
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
const moment = 3;
const size = { width: 640, height: 480 };

function psnr(a, b) {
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

test('demo-debug shows its overlay and keeps its log', { timeout: 600000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-debug-'));
        try {
            const { page, problems } = await openPage(browser, `${server.url}?debug&stepped=${fps}`, size);
            await page.waitForSelector('#config-dialog', { timeout: 0 });
            await page.evaluate((wanted, rate) => {
                Module.onSteppedFrame = (demoTime) => {
                    if (Math.abs(demoTime - wanted) < 0.5 / rate && !window.capturedFrame) {
                        window.capturedFrame = Module.canvas.toDataURL('image/png');
                    }
                };
            }, moment, fps);
            const value = await page.evaluate((text) => {
                const option = [...document.getElementById('config-resolution').options]
                    .find((o) => o.textContent === text);
                return option ? option.value : '';
            }, `${size.width}x${size.height} @ 60.00Hz`);
            await page.select('#config-resolution', value);
            await page.evaluate(() => {
                document.getElementById('config-fullscreen').checked = false;
                document.getElementById('config-vsync').checked = false;
            });
            await page.click('#config-demo');
            await page.waitForFunction(() => window.capturedFrame, { timeout: 0, polling: 500 });
            const picture = await page.evaluate(() => window.capturedFrame);
            await page.keyboard.press('Escape');
            await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 60000 });
            assert.equal(await page.evaluate(() => document.getElementById('save-log').hidden), false,
                'the log written by the scenes can be saved');

            const web = path.join(folder, 'web.png');
            fs.writeFileSync(web, Buffer.from(picture.split(',')[1], 'base64'));
            const capture = (name, extra) => {
                const file = path.join(folder, name);
                // demo-capture reads the overlay's files from the working directory, as demo-debug does.
                execFileSync(path.join(hostBuild, 'demo-capture'), ['--snapshot', String(moment), '--fps', String(fps),
                    '--size', `${size.width}x${size.height}`, '-o', file, ...extra],
                { stdio: 'ignore', cwd: path.join(hostBuild, 'run') });
                return file;
            };
            const withOverlay = psnr(web, capture('native_hud.png', ['--hud']));
            const withoutOverlay = psnr(web, capture('native.png', []));
            console.log(`against demo-capture with the overlay ${withOverlay.toFixed(1)} dB, without ${withoutOverlay.toFixed(1)} dB`);
            assert.ok(withOverlay >= withoutOverlay + 3, `${withOverlay} dB with, ${withoutOverlay} dB without`);
            assert.deepEqual(problems, []);
        } finally {
            fs.rmSync(folder, { recursive: true, force: true });
        }
    }));
