// The demo's keys in the page: the keys it uses are kept from the browser (F1 would open help, Space
// scroll), Alt combinations and F10 stay the browser's and the system's, and Escape ends the demo.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { openPage, waitForPage, withWebBuild } = require('./harness.js');

async function startDemo(browser, server) {
    const opened = await openPage(browser, server.url);
    await waitForPage(opened.page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
    await opened.page.evaluate(() => { document.getElementById('config-fullscreen').checked = false; });
    await opened.page.click('#config-demo');
    // Shown by the demo's window (an inline style), once its keys are listened to.
    await waitForPage(opened.page, () => document.getElementById('canvas').style.visibility === 'visible',
                      { what: 'the demo\'s window', timeout: 60000 });
    // What the browser is left to do with each key: seen last, on the window, after the demo's own
    // handler on the document.
    await opened.page.evaluate(() => {
        window.keptFromBrowser = {};
        window.addEventListener('keydown', (event) => {
            window.keptFromBrowser[(event.altKey ? 'Alt+' : '') + event.code] = event.defaultPrevented;
        });
    });
    return opened;
}

// Each key (its code, and the name puppeteer presses it by: WebDriver BiDi knows printable keys by
// their character only), pressed alone or with Alt, and whether the demo takes it from the browser.
const keys = [
    { code: 'F1', kept: true },
    { code: 'F2', kept: true },
    { code: 'F3', kept: true },
    { code: 'Space', press: ' ', kept: true },
    { code: 'KeyR', press: 'r', kept: true },
    { code: 'Digit5', press: '5', kept: true },
    { code: 'F10', kept: false },
    { code: 'KeyX', press: 'x', alt: true, kept: false },
];

test('the demo keeps its keys from the browser and leaves it the system keys', () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await startDemo(browser, server);
        for (const key of keys) {
            if (key.alt) {
                await page.keyboard.down('Alt');
            }
            await page.keyboard.press(key.press || key.code);
            if (key.alt) {
                await page.keyboard.up('Alt');
            }
        }
        const kept = await page.evaluate(() => window.keptFromBrowser);
        for (const key of keys) {
            const name = (key.alt ? 'Alt+' : '') + key.code;
            assert.equal(kept[name], key.kept, name);
        }
        assert.deepEqual(problems, []);
    }));

test('Escape ends the demo and the page says so', () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await startDemo(browser, server);
        await page.keyboard.press('Escape');
        await waitForPage(page, () => !document.getElementById('ended').hidden, { what: 'the end panel', timeout: 30000 });
        assert.equal(await page.evaluate(
            () => getComputedStyle(document.getElementById('canvas')).visibility), 'hidden');
        assert.deepEqual(problems, []);
    }));
