// How long a new viewer waits for the first frame: the page opened in headless Chromium with a
// fresh profile and its cache off, the line throttled through the DevTools protocol, "Demo" clicked
// the moment the dialog is there, and the times from opening the page to the dialog, to the
// archive's arrival and to the first frame presented.
//
//   NODE_PATH=build/web/test-node/node_modules node bench/web/first_frame_wait.js [desktop|phone|both] [runs] [plain]
//
// desktop: 1280 x 720, a 20 Mbit/s line. phone: 390 x 844 at 3 device pixels per pixel, touch, the
// processor 4 times slower, a 10 Mbit/s line, no BC7 textures (the extension hidden, as phones lack
// it). Both lines 20 ms each way, 5 and 2.5 Mbit/s up. Defaults: both, 3 runs each (the median is
// printed too), the page served compressed as the viewer's guide says (`plain`: served as is).
// Run it on a quiet machine: the browser draws and compiles on the processor.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { hideExtension, launchBrowser, serveFolder, webDir } = require('../../tests/web/harness.js');

const megabit = 1e6 / 8;
const profiles = {
    desktop: {
        viewport: { width: 1280, height: 720 },
        network: { latency: 20, downloadThroughput: 20 * megabit, uploadThroughput: 5 * megabit },
        cpuSlowdown: 1,
        mobile: false,
        hide: null,
    },
    phone: {
        viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
        network: { latency: 20, downloadThroughput: 10 * megabit, uploadThroughput: 2.5 * megabit },
        cpuSlowdown: 4,
        mobile: true,
        hide: 'EXT_texture_compression_bptc',
    },
};

const [which = 'both', runsText = '3', serving = 'compressed'] = process.argv.slice(2);
const runs = Number(runsText);

// One visit; resolves to the seconds from opening the page to each step, and the bytes received.
async function visit(server, profile) {
    const browser = await launchBrowser();
    try {
        let session;
        let received = 0;
        const page = await browser.newPage();
        const problems = [];
        page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
        page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
        const prepare = async (tab) => {
            await tab.setViewport(profile.viewport);
            session = await tab.createCDPSession();
            await session.send('Network.enable');
            await session.send('Network.setCacheDisabled', { cacheDisabled: true });
            await session.send('Network.emulateNetworkConditions', { offline: false, ...profile.network });
            await session.send('Emulation.setCPUThrottlingRate', { rate: profile.cpuSlowdown });
            session.on('Network.loadingFinished', (event) => { received += event.encodedDataLength; });
            if (profile.hide) {
                await hideExtension(profile.hide)(tab);
            }
            // The moment the dialog is put in the page, on the page's own clock (zero: opened).
            await tab.evaluateOnNewDocument(() => {
                new MutationObserver((changes, observer) => {
                    if (document.getElementById('config-dialog')) {
                        window.dialogAt = performance.now();
                        observer.disconnect();
                    }
                }).observe(document, { childList: true, subtree: true });
            });
        };
        await prepare(page);
        // Not waiting for the page's load event: the dialog may come before it, and is clicked then.
        const opening = page.goto(server.url, { waitUntil: 'domcontentloaded', timeout: 300000 });
        await page.waitForSelector('#config-dialog', { timeout: 300000 });
        const dialogAt = await page.evaluate(() => window.dialogAt);
        await page.evaluate(() => { document.getElementById('config-fullscreen').checked = false; });
        if (profile.mobile) {
            await page.tap('#config-demo');
        } else {
            await page.click('#config-demo');
        }
        const clickedAt = await page.evaluate(() => performance.now());
        // The first frame, stamped on the page's own clock (zero: the page opened) by a check every
        // 20 ms of the demo's clock, which runs from the first frame on.
        await page.waitForFunction(() => {
            if (window.firstFrameAt === undefined && window.Module && window.Module._demo_web_demo_time &&
                window.Module._demo_web_demo_time() >= 0) {
                window.firstFrameAt = performance.now();
            }
            return window.firstFrameAt !== undefined;
        }, { timeout: 300000, polling: 20 });
        const { frameAt, archiveAt } = await page.evaluate(() => ({
            frameAt: window.firstFrameAt,
            archiveAt: performance.getEntriesByType('resource')
                .filter((entry) => entry.name.endsWith('/orvane-alpha.zip'))
                .map((entry) => entry.responseEnd)[0],
        }));
        await opening;
        if (problems.length) {
            console.log(`  problems: ${problems.join('; ')}`);
        }
        return { dialog: dialogAt / 1000, clicked: clickedAt / 1000, archive: archiveAt / 1000, frame: frameAt / 1000, received };
    } finally {
        await browser.close();
    }
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
    const archive = fs.statSync(path.join(webDir, 'orvane-alpha.zip')).size;
    console.log(`orvane-alpha.zip: ${(archive / 1e6).toFixed(2)} MB; page served ${serving}`);
    const server = await serveFolder(webDir, { compress: serving !== 'plain' });
    try {
        for (const name of which === 'both' ? Object.keys(profiles) : [which]) {
            const results = [];
            for (let run = 0; run < runs; ++run) {
                const r = await visit(server, profiles[name]);
                results.push(r);
                console.log(`${name} run ${run + 1}: dialog ${r.dialog.toFixed(1)} s, "Demo" clicked ${r.clicked.toFixed(1)} s, ` +
                            `archive in ${r.archive.toFixed(1)} s, first frame ${r.frame.toFixed(1)} s after opening; ` +
                            `${(r.received / 1e6).toFixed(2)} MB received`);
            }
            const pick = (key) => median(results.map((r) => r[key])).toFixed(1);
            console.log(`${name} median of ${runs}: dialog ${pick('dialog')} s, archive in ${pick('archive')} s, ` +
                        `first frame ${pick('frame')} s after opening`);
        }
    } finally {
        await server.close();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
