// demo-debug's editor in the page (?debug): the sky shader edited in its text area is drawn from the
// next frames, a broken edit keeps the last good shader and shows its error with its line, the
// shipped text comes back with a button, and a file dropped onto the page named like the archive's
// sky cube takes its place (a damaged one is refused, in words). The release page has no editor.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { openPage, waitForPage, withWebBuild } = require('./harness.js');
const { startDemo } = require('./demo_clock.js');

const size = { width: 640, height: 480 };
// The stepped clock (a frame of 1/30 s each) counts the frames presented and hands each picture over.
const fps = 30;
const sample = 'SkyboxTexture.Sample(SkyboxSampler, input.TexCoord)';
const green = 'float4(0.0f, 1.0f, 0.0f, 1.0f)';

// A cube map of 4 x 4 faces of one colour: the DX10 form of an uncompressed RGBA8 DDS file.
function oneColourCube([red, greenChannel, blue]) {
    const header = Buffer.alloc(148);
    header.write('DDS ', 0, 'latin1');
    for (const [offset, value] of [[4, 124], [8, 0x1007], [12, 4], [16, 4], [28, 1], [76, 32], [80, 0x4],
        [108, 0x1000], [112, 0xfe00], [128, 28], [132, 3], [136, 4], [140, 1]]) {
        header.writeUInt32LE(value, offset);
    }
    header.write('DX10', 84, 'latin1');
    const texels = Buffer.alloc(6 * 4 * 4 * 4);
    for (let at = 0; at < texels.length; at += 4) {
        texels.set([red, greenChannel, blue, 255], at);
    }
    return Buffer.concat([header, texels]);
}

// The mean colour of a band at the left of the picture, half-way down, where the sky shows.
function skyColour(pngFile) {
    const band = `${Math.round(size.width * 0.1)}x${Math.round(size.height * 0.1)}+${Math.round(size.width * 0.02)}+` +
        `${Math.round(size.height * 0.45)}`;
    const text = execFileSync('convert', [pngFile, '-crop', band, '-resize', '1x1!', '-format',
        '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]', 'info:']).toString();
    return text.trim().split(' ').map(Number);
}

function isGreen([red, greenChannel, blue]) {
    return greenChannel > 150 && red < 80 && blue < 80;
}

// The picture of the next frame the page presents, as a PNG file in `folder`.
async function nextPicture(page, folder, name) {
    await page.evaluate(() => { window.grabbed = null; window.grabNext = true; });
    await page.waitForFunction(() => window.grabbed !== null, { timeout: 30000, polling: 50 });
    const file = path.join(folder, `${name}.png`);
    fs.writeFileSync(file, Buffer.from((await page.evaluate(() => window.grabbed)).split(',')[1], 'base64'));
    return file;
}

// Waits until `done` holds in the page (or 30 s pass), then for two more frames, so that what was
// handed to the demo has been drawn.
async function settle(page, done, ...args) {
    await page.waitForFunction(done, { timeout: 30000, polling: 50 }, ...args);
    const presented = await page.evaluate(() => Module.presentedFrames);
    await page.waitForFunction((count) => Module.presentedFrames >= count + 2, { timeout: 30000, polling: 20 },
        presented);
}

test('the page\'s editor compiles edits, shows errors, brings back the shipped text and takes dropped files',
    { timeout: 600000 }, () => withWebBuild(async ({ browser, server }) => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-live-'));
        try {
            const { page, problems } = await openPage(browser, `${server.url}?debug&stepped=${fps}`, size);
            await startDemo(page, size, { vsync: false });
            await waitForPage(page, 'textarea[data-path="source/render/skybox.ps"]',
                              { what: 'the editor of the sky shader', timeout: 120000 });
            await page.evaluate(() => {
                // The picture while it is still in the canvas, after its present.
                Module.onSteppedFrame = () => {
                    if (window.grabNext) {
                        window.grabNext = false;
                        window.grabbed = Module.canvas.toDataURL('image/png');
                    }
                };
                window.outcomes = [];
                const taken = Module.onFileOutcome;
                Module.onFileOutcome = (file, errors) => {
                    taken(file, errors);
                    window.outcomes.push({ file, errors, at: performance.now(), frames: Module.presentedFrames });
                };
            });
            const shaderText = await page.$eval('textarea[data-path="source/render/skybox.ps"]', (area) => area.value);
            assert.ok(shaderText.includes(sample), 'the text area holds the text the demo compiled');

            // Edits typed into a text area, as the page hands them over: the fade's first, so that the
            // sky shows at once instead of after the fade-in.
            async function edit(file, text) {
                const count = await page.evaluate(() => window.outcomes.length);
                await page.evaluate((where, value) => {
                    const area = document.querySelector(`textarea[data-path="${where}"]`);
                    area.value = value;
                    area.dispatchEvent(new Event('input'));
                    window.editedAt = performance.now();
                }, file, text);
                await settle(page, (before) => window.outcomes.length > before, count);
                // The outcome comes in the frame that first draws with the new text.
                return page.evaluate((before) => window.outcomes[before].at - window.editedAt, count);
            }
            const fadeText = await page.$eval('textarea[data-path="source/render/fade.ps"]', (area) => area.value);
            await edit('source/render/fade.ps', fadeText.replace('float4(0.0f, 0.0f, 0.0f, alpha)', 'float4(0.0f, 0.0f, 0.0f, alpha * 0.0f)'));
            assert.equal(await page.$eval('pre[data-path="source/render/fade.ps"]', (element) => element.textContent), '');

            const greenText = shaderText.replace(sample, green);
            const cases = [
                {
                    what: 'an edit',
                    act: async () => {
                        const took = await edit('source/render/skybox.ps', greenText);
                        console.log(`from the edit to the frame drawn with it: ${took.toFixed(0)} ms (0.3 s of it the pause for typing)`);
                    },
                    errors: '', green: true,
                },
                {
                    what: 'a broken edit',
                    act: () => edit('source/render/skybox.ps', greenText.replace(green, 'float4(0.0f, 1.0f, 0.0f)')),
                    errors: /skybox\.ps\(\d+/, green: true,
                },
                {
                    what: 'the shipped text',
                    act: async () => {
                        const count = await page.evaluate(() => window.outcomes.length);
                        await page.click('button[data-path="source/render/skybox.ps"]');
                        await settle(page, (before) => window.outcomes.length > before, count);
                    },
                    errors: '', green: false, text: shaderText,
                },
                { what: 'a dropped sky cube', drop: oneColourCube([0, 255, 0]), note: 'skybox03.dds: in use', green: true },
                { what: 'a damaged dropped sky cube', drop: Buffer.from('DDS not really'), note: /^dat\/skybox03\.dds: not a DDS/, green: true },
            ];
            for (const c of cases) {
                if (c.drop) {
                    const count = await page.evaluate(() => window.outcomes.length);
                    await page.evaluate((bytes) => {
                        const transfer = new DataTransfer();
                        transfer.items.add(new File([Uint8Array.from(atob(bytes), (ch) => ch.charCodeAt(0))], 'skybox03.dds'));
                        document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
                    }, c.drop.toString('base64'));
                    await settle(page, (before) => window.outcomes.length > before, count);
                    const note = await page.$eval('#debug-drop-note', (element) => element.textContent);
                    if (c.note instanceof RegExp) {
                        assert.match(note, c.note, c.what);
                    } else {
                        assert.equal(note, c.note, c.what);
                    }
                } else {
                    await c.act();
                    const errors = await page.$eval('pre[data-path="source/render/skybox.ps"]', (element) => element.textContent);
                    if (c.errors instanceof RegExp) {
                        assert.match(errors, c.errors, c.what);
                    } else {
                        assert.equal(errors, c.errors, c.what);
                    }
                    if (c.text) {
                        assert.equal(await page.$eval('textarea[data-path="source/render/skybox.ps"]', (area) => area.value),
                            c.text, c.what);
                    }
                }
                const colour = skyColour(await nextPicture(page, folder, c.what.replace(/ /g, '_')));
                assert.equal(isGreen(colour), c.green, `${c.what}: the sky is ${colour.join(', ')}`);
            }
            assert.deepEqual(problems, []);
        } finally {
            fs.rmSync(folder, { recursive: true, force: true });
        }
    }));

test('the release page has no editor', () => withWebBuild(async ({ browser, server }) => {
    const requested = [];
    const { page, problems } = await openPage(browser, server.url, {
        ...size,
        prepare: (tab) => tab.on('request', (request) => requested.push(request.url())),
    });
    await startDemo(page, size, { vsync: false });
    await waitForPage(page, () => document.getElementById('canvas').style.visibility === 'visible',
                      { what: 'the canvas shown', timeout: 120000 });
    assert.equal(await page.$('#debug-editor'), null);
    assert.equal(await page.$('textarea'), null);
    assert.ok(!requested.some((url) => url.includes('page_debug_editor')), 'the editor is not even fetched');
    assert.deepEqual(problems, []);
}));
