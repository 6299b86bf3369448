// The page's shader editor (?debug): from the last keystroke of an edit of the sky's pixel shader
// to the frame the demo first draws with it (the editor's pause for typing, 0.3 s, included), over
// a number of edits, in the browser of DEMO_BROWSER (chromium, or firefox on the X display in
// DISPLAY). Each edit gives the sky another colour; the time ends at the demo's word on the edit,
// which it gives in the frame that first draws with it.
//
//   NODE_PATH=build/web/test-node/node_modules node bench/web/editor_edits.js [edits]
//
// (default 20). Run it on a quiet machine: the browser draws on the processor.
'use strict';

const { engine, withWebBuild, openPage, waitForPage } = require('../../tests/web/harness.js');
const { startDemo } = require('../../tests/web/demo_clock.js');

const edits = Number(process.argv[2] || 20);
// A size every engine offers here (headless Chromium's screen is 800 x 600).
const size = { width: 800, height: 600 };
const sample = 'SkyboxTexture.Sample(SkyboxSampler, input.TexCoord)';

withWebBuild(async ({ browser, server }) => {
    const { page } = await openPage(browser, `${server.url}?debug`, size);
    await startDemo(page, size, { vsync: true });
    await waitForPage(page, 'textarea[data-path="source/render/skybox.ps"]',
                      { what: 'the editor of the sky shader', timeout: 120000 });
    await page.evaluate(() => {
        window.outcomes = [];
        const taken = Module.onFileOutcome;
        Module.onFileOutcome = (file, errors) => {
            taken(file, errors);
            window.outcomes.push({ file, errors, at: performance.now() });
        };
    });
    const shipped = await page.$eval('textarea[data-path="source/render/skybox.ps"]', (area) => area.value);
    const times = [];
    for (let i = 0; i < edits; ++i) {
        const text = shipped.replace(sample, `float4(${(i % 10) / 10}, 1.0f, 0.0f, 1.0f)`);
        const took = await page.evaluate(async (value) => {
            const before = window.outcomes.length;
            const area = document.querySelector('textarea[data-path="source/render/skybox.ps"]');
            area.value = value;
            const typed = performance.now();
            area.dispatchEvent(new Event('input'));
            while (window.outcomes.length === before) {
                await new Promise((resolve) => setTimeout(resolve, 5));
            }
            const outcome = window.outcomes[before];
            return outcome.errors === '' ? outcome.at - typed : NaN;
        }, text);
        times.push(took);
    }
    times.sort((a, b) => a - b);
    const median = times.length % 2 ? times[(times.length - 1) / 2]
                                    : (times[times.length / 2 - 1] + times[times.length / 2]) / 2;
    console.log(`${engine}: from the last keystroke to the frame drawn with the edit, median ${median.toFixed(1)} ms ` +
                `(fastest ${times[0].toFixed(1)}, slowest ${times[times.length - 1].toFixed(1)}, ${times.length} edits; ` +
                '300 ms of it the pause for typing)');
}).catch((error) => {
    console.error(error);
    process.exit(1);
});
