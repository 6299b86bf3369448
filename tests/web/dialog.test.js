// The configuration dialog as a form in the page: its caption, labels and order as in the native
// dialogs, the entry selected at first, and both answers by mouse and by keyboard. "Demo" starts the
// demo on a canvas of the selected size; "Die" ends the program before anything else starts.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { openPage, waitForPage, withWebBuild } = require('./harness.js');

async function openDialog(browser, server) {
    const opened = await openPage(browser, server.url);
    await waitForPage(opened.page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
    return opened;
}

async function dialogState(page) {
    return page.evaluate(() => {
        const dialog = document.getElementById('config-dialog');
        const list = document.getElementById('config-resolution');
        return {
            caption: document.getElementById('config-dialog-caption').textContent,
            label: dialog.querySelector('label[for="config-resolution"]').textContent,
            entries: [...list.options].map((option) => option.textContent),
            selected: list.selectedIndex,
            boxes: [...dialog.querySelectorAll('input[type="checkbox"]')].map((box) => ({
                label: box.parentElement.textContent,
                ticked: box.checked,
            })),
            buttons: [...document.getElementById('config-demo').parentElement.children].map((b) => b.textContent),
            focus: document.activeElement.id,
            screen: [Math.round(screen.width * devicePixelRatio), Math.round(screen.height * devicePixelRatio)],
        };
    });
}

test('the dialog shows what the native dialogs show, the screen\'s own size selected', () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openDialog(browser, server);
        const state = await dialogState(page);
        assert.equal(state.caption, 'Configuration');
        assert.equal(state.label, 'Resolution:');
        assert.deepEqual(state.boxes, [
            { label: 'Fullscreen', ticked: true },
            { label: 'Vertical Sync', ticked: true },
        ]);
        assert.deepEqual(state.buttons, ['Demo', 'Die']);
        assert.equal(state.focus, 'config-demo');
        // Every entry fits on the screen; the screen's own size is among them, selected.
        const [screenWidth, screenHeight] = state.screen;
        for (const entry of state.entries) {
            const [, width, height] = /^(\d+)x(\d+) @ 60\.00Hz$/.exec(entry) ?? [];
            assert.ok(width && Number(width) <= screenWidth && Number(height) <= screenHeight, entry);
        }
        assert.equal(state.entries[state.selected], `${screenWidth}x${screenHeight} @ 60.00Hz`);
        assert.deepEqual(problems, []);
    }));

// How each answer is given, and whether it starts the demo.
const answers = [
    { name: 'a click on "Demo"', give: (page) => page.click('#config-demo'), demo: true },
    { name: 'Return', give: (page) => page.keyboard.press('Enter'), demo: true },
    { name: 'a click on "Die"', give: (page) => page.click('#config-die'), demo: false },
    { name: 'Escape', give: (page) => page.keyboard.press('Escape'), demo: false },
];

for (const answer of answers) {
    test(`${answer.name} ${answer.demo ? 'starts the demo' : 'ends the program'}`, () =>
        withWebBuild(async ({ browser, server }) => {
            const { page, problems } = await openDialog(browser, server);
            // A smaller size than the screen's, unticked full screen: the canvas must take exactly it.
            const chosen = await page.evaluate(() => {
                const list = document.getElementById('config-resolution');
                list.selectedIndex = 0;
                document.getElementById('config-fullscreen').checked = false;
                return list.options[0].textContent;
            });
            await answer.give(page);
            await waitForPage(page, () => !document.getElementById('config-dialog'),
                              { what: 'the dialog to close', timeout: 10000 });
            if (answer.demo) {
                // Shown by the demo's window (an inline style): the start-up hands the page turns
                // before then, when the canvas still has the page's own size.
                await waitForPage(page,
                    () => document.getElementById('canvas').style.visibility === 'visible',
                    { what: 'the demo\'s window', timeout: 60000 });
                const canvas = await page.evaluate(() => {
                    const element = document.getElementById('canvas');
                    return `${element.width}x${element.height}`;
                });
                assert.equal(canvas, chosen.split(' ')[0]);
            } else {
                await waitForPage(page, () => !document.getElementById('ended').hidden,
                                  { what: 'the end panel', timeout: 10000 });
                assert.equal(await page.evaluate(() => document.getElementById('ended').textContent.includes(
                    'The demo has ended.')), true);
            }
            assert.deepEqual(problems, []);
        }));
}
