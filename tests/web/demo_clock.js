// What the tests of the demo's timing in the page share: the demo started from the dialog, every
// presented frame recorded with its demo time and how far the demo clock is from the music heard,
// and figures drawn from those records.
'use strict';

const { waitForPage } = require('./harness.js');

function pause(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// From now on window.demoFrames lists every presented frame as { at (performance.now()), demoTime,
// offset (ms, NaN while no music is heard) }, window.demoAbsences every time away as { from, to }
// (to: null while away), and window.demoEndedAt is when the demo ended.
async function recordFrames(page) {
    await waitForPage(page, () => typeof window.Module === 'object', { what: 'the module\'s object', timeout: 60000 });
    await page.evaluate(() => {
        window.demoFrames = [];
        window.demoEndedAt = null;
        window.demoAbsences = [];
        const changed = Module.onPresenceChanged;
        Module.onPresenceChanged = (reasons) => {
            const away = reasons.hidden || reasons.frozen || reasons.sound;
            const last = window.demoAbsences.at(-1);
            if (away && (!last || last.to !== null)) {
                window.demoAbsences.push({ from: performance.now(), to: null });
            } else if (!away && last && last.to === null) {
                last.to = performance.now();
            }
            changed(reasons);
        };
        const presented = Module.onFramePresented;
        Module.onFramePresented = () => {
            presented();
            window.demoFrames.push({
                at: performance.now(),
                demoTime: Module._demo_web_demo_time(),
                offset: Module._demo_web_audible_offset() * 1000,
            });
        };
        const ended = Module.onDemoEnded;
        Module.onDemoEnded = (code) => {
            window.demoEndedAt = performance.now();
            ended(code);
        };
    });
}

// Answers the dialog with "Demo" at `size` (the screen's own size when not given), with "Fullscreen"
// and "Vertical Sync" as given; resolves to the page's performance.now() at the click.
async function startDemo(page, size = null, { fullscreen = false, vsync = true } = {}) {
    await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
    const missing = await page.evaluate((wanted, full, sync) => {
        const list = document.getElementById('config-resolution');
        if (wanted) {
            const entry = `${wanted.width}x${wanted.height} @ 60.00Hz`;
            const index = [...list.options].findIndex((option) => option.textContent === entry);
            if (index < 0) {
                return `${entry} is not among ${[...list.options].map((option) => option.textContent).join(', ')}`;
            }
            list.selectedIndex = index;
        }
        document.getElementById('config-fullscreen').checked = full;
        document.getElementById('config-vsync').checked = sync;
        return null;
    }, size, fullscreen, vsync);
    if (missing) {
        // Nothing selected would start the demo at its default size, not the one the test wants.
        throw new Error(missing);
    }
    const clicked = await page.evaluate(() => performance.now());
    await page.click('#config-demo');
    return clicked;
}

// The recorded frames presented from `from` to `to` (performance.now()).
function framesBetween(frames, from, to) {
    return frames.filter((frame) => frame.at >= from && frame.at < to);
}

// The mean and largest distance, in ms, of the demo clock from the music heard over `frames`.
function offsetStatistics(frames) {
    const offsets = frames.map((frame) => Math.abs(frame.offset)).filter(Number.isFinite);
    return {
        count: offsets.length,
        mean: offsets.reduce((sum, offset) => sum + offset, 0) / Math.max(offsets.length, 1),
        largest: offsets.reduce((largest, offset) => Math.max(largest, offset), 0),
    };
}

module.exports = { pause, recordFrames, startDemo, framesBetween, offsetStatistics };
