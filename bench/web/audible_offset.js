// The demo clock against the music heard in the page, frame by frame over the whole minute, in the
// browser of DEMO_BROWSER (chromium, or firefox on the X display in DISPLAY): the mean and largest
// distance from the first second on, and, when asked for, the same after the page was away (frozen
// in Chromium, hidden behind another tab in Firefox) for some seconds from 10 s of demo time.
//
//   NODE_PATH=build/web/test-node/node_modules node bench/web/audible_offset.js [away seconds]
//
// (default 0: no interruption). Run it on a quiet machine: the browser draws on the processor, and
// a late frame shows as an offset.
'use strict';

const { engine, openPage, waitForPage, withWebBuild } = require('../../tests/web/harness.js');
const { startDemo, recordFrames, framesBetween, offsetStatistics, pause } = require('../../tests/web/demo_clock.js');

const awaySeconds = Number(process.argv[2] || 0);

// Sends the page away and brings it back, as each engine can.
async function goAway(page, seconds) {
    if (engine === 'firefox') {
        const other = await page.browser().newPage();
        await other.bringToFront();
        await pause(seconds * 1000);
        await page.bringToFront();
        await other.close();
    } else {
        const session = await page.createCDPSession();
        await session.send('Page.setWebLifecycleState', { state: 'frozen' });
        await pause(seconds * 1000);
        await session.send('Page.setWebLifecycleState', { state: 'active' });
        await session.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    }
}

function line(name, frames) {
    const { count, mean, largest } = offsetStatistics(frames);
    return `${name}: mean |offset| ${mean.toFixed(2)} ms, largest ${largest.toFixed(2)} ms over ${count} frames`;
}

withWebBuild(async ({ browser, server }) => {
    const { page } = await openPage(browser, server.url);
    await recordFrames(page);
    const clicked = await startDemo(page);
    if (awaySeconds > 0) {
        await waitForPage(page, () => Module._demo_web_demo_time() >= 10,
                          { what: '10 s of demo time', timeout: 90000, polling: 50 });
        await goAway(page, awaySeconds);
    }
    await waitForPage(page, () => !document.getElementById('ended').hidden,
                      { what: 'the minute\'s end', timeout: 150000 + awaySeconds * 1000, polling: 500 });
    const { frames, absences, endedAt } = await page.evaluate(() => ({
        frames: window.demoFrames, absences: window.demoAbsences, endedAt: window.demoEndedAt,
    }));
    const first = frames.find((frame) => Number.isFinite(frame.offset));
    console.log(`${engine}: first frame ${((frames[0].at - clicked) / 1000).toFixed(2)} s after "Demo", ` +
                `music heard from ${((first.at - frames[0].at) / 1000).toFixed(2)} s on, ended after ` +
                `${((endedAt - clicked) / 1000).toFixed(1)} s, ${frames.length} frames`);
    console.log(line('the first second', framesBetween(frames, first.at, first.at + 1000)));
    console.log(line('from 1 s after the music is heard', framesBetween(frames, first.at + 1000, Infinity)));
    const last = absences.at(-1);
    if (awaySeconds > 0 && last && last.to !== null) {
        console.log(`away ${((last.to - last.from) / 1000).toFixed(1)} s`);
        console.log(line('the first second back', framesBetween(frames, last.to, last.to + 1000)));
        console.log(line('from 1 s after the return', framesBetween(frames, last.to + 1000, Infinity)));
    }
});
