// The page's frame rate in headless Chromium (SwiftShader), and the size of what it downloads: the
// demo at a chosen size, its presented frames counted over some seconds of its minute.
//
//   NODE_PATH=build/web/test-node/node_modules node bench/web/page_frames.js [WxH] [seconds] [vsync|novsync]
//
// (defaults 1280x720, 10 s, vsync). Run it on a quiet machine: the browser draws on the processor.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { launchBrowser, openPage, serveFolder, waitForPage, webDir } = require('../../tests/web/harness.js');

const [size = '1280x720', secondsText = '10', pacing = 'vsync'] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const seconds = Number(secondsText);

function sizes() {
    for (const file of ['demo.wasm', 'demo.js', 'demo-debug.wasm', 'orvane-alpha.zip']) {
        const bytes = fs.readFileSync(path.join(webDir, file));
        console.log(`${file}: ${(bytes.length / 1e6).toFixed(2)} MB, ${(zlib.gzipSync(bytes, { level: 9 }).length / 1e6).toFixed(2)} MB gzip`);
    }
}

async function main() {
    sizes();
    const server = await serveFolder(webDir);
    const browser = await launchBrowser();
    try {
        // A screen of 1920 x 1080 (headless, the screen is as small as the window), so that the
        // dialog offers the size asked for.
        const { page } = await openPage(browser, server.url, {
            width,
            height,
            prepare: async (tab) => {
                const session = await tab.createCDPSession();
                await session.send('Emulation.setDeviceMetricsOverride', {
                    width, height, deviceScaleFactor: 1, mobile: false, screenWidth: 1920, screenHeight: 1080,
                });
            },
        });
        await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 120000 });
        const entry = await page.evaluate((wanted, vsync) => {
            const list = document.getElementById('config-resolution');
            const index = [...list.options].findIndex((option) => option.textContent.startsWith(wanted + ' '));
            if (index >= 0) {
                list.selectedIndex = index;
            }
            document.getElementById('config-fullscreen').checked = false;
            document.getElementById('config-vsync').checked = vsync;
            return list.options[list.selectedIndex].textContent;
        }, size, pacing === 'vsync');
        await page.click('#config-demo');
        await waitForPage(page, () => window.Module._demo_web_demo_time() >= 3,
                          { what: '3 s of demo time', timeout: 120000, polling: 100 });
        const result = await page.evaluate((span) => new Promise((resolve) => {
            let frames = 0;
            const previous = window.Module.onFramePresented;
            window.Module.onFramePresented = () => {
                ++frames;
                if (previous) {
                    previous();
                }
            };
            const from = performance.now();
            const demoFrom = window.Module._demo_web_demo_time();
            setTimeout(() => resolve({ frames, ms: performance.now() - from,
                                       demo: window.Module._demo_web_demo_time() - demoFrom }), span * 1000);
        }), seconds);
        console.log(`${entry}, ${pacing}: ${result.frames} frames in ${(result.ms / 1000).toFixed(1)} s: ` +
                    `${(result.frames * 1000 / result.ms).toFixed(1)} frames/s, ${(result.ms / result.frames).toFixed(1)} ms a frame ` +
                    `(${result.demo.toFixed(1)} s of demo time)`);
    } finally {
        await browser.close();
        await server.close();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
