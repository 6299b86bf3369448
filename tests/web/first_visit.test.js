// A first visit on a line of 20 Mbit/s (DevTools throttling): the dialog comes with the code alone,
// and the archive follows while the viewer looks at it. The figures are printed for the record
// (seconds and bytes to the dialog; seconds from "Demo" to the first frame with the archive already
// in); only what does not depend on the machine's speed, the bytes, is held to limits.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { engine, openPage, waitForPage, withWebBuild } = require('./harness.js');

const megabit = 1e6 / 8;
// The line's throttling and the byte counts come from the DevTools protocol's network domain, which
// WebDriver BiDi (how Firefox is driven) does not have.
const throttling = engine === 'chromium' ? {} : { skip: 'no network throttling or byte counts in WebDriver BiDi' };
// Counts the bytes received on the line (compressed, where they are), and tells when a file has
// arrived whole. A finished request counts what the network stack says it took; one still arriving,
// what has come so far (the chunks' own reports count a streamed module's bytes twice, once for the
// compiler and once for the page's progress).
async function watchNetwork(page, conditions) {
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    if (conditions) {
        await session.send('Network.emulateNetworkConditions', { offline: false, ...conditions });
    }
    const received = new Map();
    const watch = {
        arrived: new Set(),
        urls: new Map(),
        get bytes() {
            return [...received.values()].reduce((sum, count) => sum + count, 0);
        },
    };
    session.on('Network.requestWillBeSent', (event) => watch.urls.set(event.requestId, event.request.url));
    session.on('Network.dataReceived', (event) => {
        if (!watch.arrived.has(new URL(watch.urls.get(event.requestId)).pathname)) {
            received.set(event.requestId, (received.get(event.requestId) || 0) + event.encodedDataLength);
        }
    });
    session.on('Network.loadingFinished', (event) => {
        received.set(event.requestId, event.encodedDataLength);
        watch.arrived.add(new URL(watch.urls.get(event.requestId)).pathname);
    });
    return watch;
}

function archiveArrived(page, timeout) {
    return waitForPage(page, () => performance.getEntriesByType('resource')
        .some((entry) => entry.name.endsWith('/orvane-alpha.zip') && entry.responseEnd > 0),
    { what: 'the archive', timeout });
}

// Served plainly (Python's server, scripts/serve-web.sh) and compressed as the viewer's guide says;
// either way the dialog comes within 6 MB.
const mostBytesBeforeTheDialog = 6e6;
const servings = [
    { name: 'served plainly', compress: false },
    { name: 'served compressed', compress: true },
];

for (const { name, compress } of servings) {
    test(`${name}, on a 20 Mbit/s line the dialog comes with the code alone, and the archive follows`, throttling, () =>
        withWebBuild(async ({ browser, server }) => {
            let watch;
            const opened = Date.now();
            const { page, problems } = await openPage(browser, server.url, {
                prepare: async (tab) => {
                    watch = await watchNetwork(tab, { latency: 20, downloadThroughput: 20 * megabit, uploadThroughput: 5 * megabit });
                },
            });
            await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 120000 });
            const seconds = (Date.now() - opened) / 1000;
            const bytes = watch.bytes;
            console.log(`${name}: dialog after ${seconds.toFixed(1)} s and ${(bytes / 1e6).toFixed(2)} MB received`);
            // The dialog never waits for the archive, which is still on its way.
            assert.ok(!watch.arrived.has('/orvane-alpha.zip'), 'the archive was in before the dialog');
            assert.ok(bytes <= mostBytesBeforeTheDialog, `${bytes} bytes before the dialog`);
            // The archive arrives while the dialog waits, whole: the demo starts from it.
            await archiveArrived(page, 120000);
            console.log(`${name}: archive in after ${((Date.now() - opened) / 1000).toFixed(1)} s`);
            await page.evaluate(() => { document.getElementById('config-fullscreen').checked = false; });
            await page.click('#config-demo');
            await waitForPage(page, () => window.Module._demo_web_demo_time() >= 0,
                              { what: 'the first frame', timeout: 60000, polling: 50 });
            assert.deepEqual(problems, []);
        }, { compress }));
}

test('from "Demo" to the first frame, the archive already in', () => withWebBuild(async ({ browser, server }) => {
    const { page, problems } = await openPage(browser, server.url);
    await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
    await archiveArrived(page, 60000);
    // Every text the status line shows from the click on: the start-up may be quicker than a look.
    await page.evaluate(() => {
        document.getElementById('config-fullscreen').checked = false;
        const status = document.getElementById('status');
        window.statusTexts = [];
        new MutationObserver(() => window.statusTexts.push(status.textContent))
            .observe(status, { childList: true, characterData: true, subtree: true });
    });
    const clicked = Date.now();
    await page.click('#config-demo');
    await waitForPage(page, () => window.Module._demo_web_demo_time() >= 0,
                      { what: 'the first frame', timeout: 60000, polling: 20 });
    console.log(`${engine}: first frame ${((Date.now() - clicked) / 1000).toFixed(2)} s after "Demo"`);
    // The page says the demo is starting until the first frame is on the canvas.
    const texts = await page.evaluate(() => window.statusTexts);
    assert.ok(texts.includes('Starting the demo…'), `the status line showed ${JSON.stringify(texts)}`);
    assert.equal(await page.evaluate(() => document.getElementById('status').textContent), '');
    assert.deepEqual(problems, []);
}));
