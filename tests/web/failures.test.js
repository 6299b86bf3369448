// What a viewer's bad day brings, each set up as it would happen to them: a browser without WebGL 2,
// downloads that fail or are cut short, an archive that arrived whole but damaged, graphics taken
// away mid-demo. Every case must end in words on the page that say what happened, with a way on
// (try again, play again), and with nothing left playing.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { engine, openPage, waitForPage, webDir, withWebBuild } = require('./harness.js');
const { startDemo } = require('./demo_clock.js');

// The page's last word: the text of its panel and which buttons it offers; null while none shows.
function panel(page) {
    return page.evaluate(() => {
        const ended = document.getElementById('ended');
        if (ended.hidden) {
            return null;
        }
        return {
            text: document.getElementById('ended-text').textContent,
            tryAgain: !document.getElementById('try-again').hidden,
            playAgain: !document.getElementById('play-again').hidden,
        };
    });
}

async function waitForPanel(page, timeout = 60000) {
    await waitForPage(page, () => !document.getElementById('ended').hidden, { what: 'the end panel', timeout });
    return panel(page);
}

async function waitForDialog(page) {
    await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
}

// Waits until the demo's clock has run `seconds` of demo time.
async function waitForDemoTime(page, seconds) {
    await waitForPage(page, (at) => window.Module._demo_web_demo_time() >= at,
                      { what: `${seconds} s of demo time`, timeout: 120000, polling: 100 }, seconds);
}

// How many listeners for a lost context the canvas has, where the browser tells (Chromium's
// DevTools protocol); null elsewhere.
async function contextLossListeners(page) {
    if (engine !== 'chromium') {
        return null;
    }
    const session = await page.createCDPSession();
    const { result } = await session.send('Runtime.evaluate', { expression: 'document.getElementById("canvas")' });
    const { listeners } = await session.send('DOMDebugger.getEventListeners', { objectId: result.objectId });
    await session.detach();
    return listeners.filter((listener) => listener.type === 'webglcontextlost').length;
}

// The archive with one entry's name changed in place (its local header and its directory entry),
// so that it is a whole, valid ZIP that lacks that file.
function archiveWithout(entry) {
    const bytes = fs.readFileSync(path.join(webDir, 'orvane-alpha.zip'));
    const from = Buffer.from(entry);
    const to = Buffer.from(entry.slice(0, -1) + '_');
    let found = 0;
    for (let at = bytes.indexOf(from); at >= 0; at = bytes.indexOf(from, at + 1)) {
        to.copy(bytes, at);
        ++found;
    }
    assert.equal(found, 2, `${entry} should be named twice in the archive`);
    return bytes;
}

const cases = [
    {
        name: 'a browser without WebGL 2 is told so before anything large is downloaded',
        prepare: (page) => page.evaluateOnNewDocument(() => {
            const getContext = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
                return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
            };
        }),
        async expect({ page, server }) {
            const shown = await waitForPanel(page);
            assert.match(shown.text, /cannot play the demo: it lacks WebGL 2/);
            assert.equal(await page.$('#config-dialog'), null, 'the dialog showed');
            const large = server.requests.filter((file) => /\.(wasm|zip|data)$/.test(file));
            assert.deepEqual(large, [], 'downloaded anyway');
        },
    },
    ...[{ fault: { status: 503 }, words: /demo\.wasm could not be downloaded: the server answered "503/ },
        { fault: { cut: true }, words: /demo\.wasm (stopped arriving|arrived incomplete|arrived damaged)/ }].map(
        ({ fault, words }) => ({
            name: `the code's download ${fault.cut ? 'cut short' : 'failing'} is named, and trying again loads it`,
            faults: { '/demo.wasm': fault },
            async expect({ page, server }) {
                const shown = await waitForPanel(page);
                assert.match(shown.text, words);
                assert.ok(shown.tryAgain, 'no "Try again"');
                server.faults.clear();
                await page.click('#try-again');
                await waitForDialog(page);
                assert.equal(await panel(page), null);
            },
        })),
    ...[{ fault: { status: 404 }, words: /orvane-alpha\.zip could not be downloaded: the server answered "404/ },
        { fault: { cut: true }, words: /orvane-alpha\.zip (stopped arriving|arrived incomplete)/ }].map(
        ({ fault, words }) => ({
            name: `the archive's download ${fault.cut ? 'cut short' : 'failing'} is named after "Demo", and trying again starts the demo`,
            faults: { '/orvane-alpha.zip': fault },
            async expect({ page, server }) {
                await startDemo(page);
                const shown = await waitForPanel(page);
                assert.match(shown.text, words);
                assert.ok(shown.tryAgain, 'no "Try again"');
                server.faults.clear();
                await page.click('#try-again');
                await waitForDemoTime(page, 0.5);
                assert.equal(await panel(page), null);
            },
        })),
    // A connection that stays open but sends nothing more: after 20 s the file is named, with "Try
    // again". The code is asked for at once, the archive once the dialog shows.
    ...['/demo.js', '/demo.wasm', '/orvane-alpha.zip'].map((file) => ({
        name: `${file.slice(1)} stalling is given up after 20 s, named, and trying again goes on`,
        faults: { [file]: { stall: true } },
        async expect({ page, server }) {
            const archive = file.endsWith('.zip');
            if (archive) {
                await startDemo(page);
            }
            const shown = await waitForPanel(page, 60000);
            assert.match(shown.text, new RegExp(`^${file.slice(1).replace('.', '\\.')} stopped arriving after [0-9.]+ MB: nothing came for 20 s`));
            assert.ok(shown.tryAgain, 'no "Try again"');
            server.faults.clear();
            await page.click('#try-again');
            if (archive) {
                await waitForDemoTime(page, 0.5);
            } else {
                await waitForDialog(page);
            }
            assert.equal(await panel(page), null);
        },
    })),
    // demo-debug's editor is one of the page's downloads too: given up when it stalls, named, and
    // loaded on "Try again"; the scripts that ran keep no address of their text.
    {
        name: 'demo-debug\'s editor stalling is given up after 20 s, named, and trying again loads it',
        query: '?debug',
        faults: { '/page_debug_editor.js': { stall: true } },
        async expect({ page, server }) {
            const shown = await waitForPanel(page, 60000);
            assert.match(shown.text, /^page_debug_editor\.js stopped arriving after [0-9.]+ MB: nothing came for 20 s/);
            assert.ok(shown.tryAgain, 'no "Try again"');
            server.faults.clear();
            await page.click('#try-again');
            await waitForDialog(page);
            assert.equal(await panel(page), null);
            const scripts = await page.evaluate(async () => {
                const addresses = [...document.scripts].map((script) => script.src).filter((src) => src.startsWith('blob:'));
                const kept = [];
                for (const address of addresses) {
                    if (await fetch(address).then(() => true, () => false)) {
                        kept.push(address);
                    }
                }
                return { editor: typeof PageDebugEditor, ran: addresses.length, kept };
            });
            assert.deepEqual(scripts, { editor: 'object', ran: 2, kept: [] });
        },
    },
    // A server that answers with a page of its own (a sign-in or error page sent as a success):
    // trying again brings the same, so nothing suggests it.
    ...['/demo.js', '/demo.wasm', '/orvane-alpha.zip'].map((file) => ({
        name: `${file.slice(1)} answered by an HTML page is named as something else than the file, with no retry`,
        faults: { [file]: { body: Buffer.from('<!DOCTYPE html>\n<html><body><p>Please sign in</p></body></html>\n'), type: 'text/html' } },
        async expect({ page }) {
            if (file.endsWith('.zip')) {
                await startDemo(page);
            }
            const shown = await waitForPanel(page);
            assert.match(shown.text, new RegExp(`^${file.slice(1).replace('.', '\\.')} could not be loaded: the server answered with an HTML page \\([0-9]+ bytes\\) instead of the file\\.`));
            assert.doesNotMatch(shown.text, /try again/i);
            assert.ok(!shown.tryAgain, 'offers "Try again"');
        },
    })),
    {
        name: 'an exception on the start-up path shows its message box, and the demo then ends',
        faults: { '/orvane-alpha.zip': { body: archiveWithout('dat/models/new-mars.txt') } },
        async expect({ page }) {
            await startDemo(page);
            await waitForPage(page, '#message-box', { what: 'the message box', timeout: 60000 });
            const message = await page.evaluate(() => ({
                caption: document.getElementById('message-box-caption').textContent,
                text: document.getElementById('message-box-text').textContent,
            }));
            assert.deepEqual(message, { caption: 'Error', text: 'Failed to open file: dat/models/new-mars.txt' });
            await page.click('#message-box-ok');
            const shown = await waitForPanel(page);
            assert.equal(shown.text, 'The demo has ended.');
            assert.ok(shown.playAgain);
        },
    },
    {
        name: 'graphics lost mid-demo end it cleanly: the music stops and the page says why',
        async expect({ page }) {
            await startDemo(page);
            await waitForDemoTime(page, 2);
            const listening = await contextLossListeners(page);
            await page.evaluate(() => {
                const canvas = document.getElementById('canvas');
                // Registered after the page's own listeners, so it sees what they made of the event.
                canvas.addEventListener('webglcontextlost', (event) => { window.lossKeptForRestore = event.defaultPrevented; });
                canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext();
            });
            const shown = await waitForPanel(page, 20000);
            assert.match(shown.text, /graphics were lost/);
            assert.ok(shown.playAgain, 'no "Play again"');
            assert.equal(await page.evaluate(() => window.Module.audioContext ?? null), null, 'the sound output is still open');
            // The demo ends rather than waiting for the context to come back: nothing asks the
            // browser to keep it.
            assert.equal(await page.evaluate(() => window.lossKeptForRestore), false, 'the lost context was kept for a restore');
            // The window's end removed its own listener only, the graphics layer's stays (and the test's came).
            if (listening !== null) {
                assert.equal(await contextLossListeners(page), listening, 'the window took other listeners with its own');
            }
        },
    },
    {
        name: 'a crash mid-demo says that the demo stopped because of an error, and why; the music stops',
        crashes: true,
        async expect({ page }) {
            await startDemo(page);
            await waitForDemoTime(page, 1);
            // The page's hook for presented frames runs inside the demo's frame: a fault there
            // unwinds the whole program, as any fault of its own would. Set by a script of the
            // page's own origin: browsers hide the errors of injected scripts from the page.
            await page.addScriptTag({
                content: "Module.onFramePresented = () => { throw new Error('a fault made by the test'); };",
            });
            const shown = await waitForPanel(page, 20000);
            assert.equal(shown.text, 'The demo stopped because of an error: a fault made by the test');
            assert.ok(shown.playAgain, 'no "Play again"');
            assert.equal(await page.evaluate(() => window.Module.audioContext ?? null), null, 'the sound output is still open');
        },
    },
];

for (const { name, query = '', prepare, faults = {}, crashes = false, expect } of cases) {
    test(name, () => withWebBuild(async ({ browser, server }) => {
        for (const [file, fault] of Object.entries(faults)) {
            server.faults.set(file, fault);
        }
        const { page, problems } = await openPage(browser, server.url + query, { prepare });
        await expect({ page, server });
        // The page's own script never fails, whatever the case: only the faults' requests may, and
        // the program where the case makes it crash.
        const uncaught = problems.filter((problem) => problem.startsWith('uncaught'));
        assert.equal(uncaught.length, crashes ? 1 : 0, uncaught.join('\n'));
    }));
}
