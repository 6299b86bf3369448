// What the picture tests share: the stepped demo started at a chosen size from the dialog, the
// canvas kept at chosen demo times, demo-capture's picture of the same moment, and their PSNR.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startDemo } = require('./demo_clock.js');
const { waitForPage } = require('./harness.js');

// The finished Linux build whose demo-capture gives the reference pictures (CTest passes it).
const hostBuild = process.env.DEMO_HOST_BUILD_DIR || path.resolve(__dirname, '../../build');

// The PSNR of two pictures in dB (Infinity when equal). ImageMagick prints it on standard error and
// exits with 1 when the pictures differ.
function psnr(a, b, region = null) {
    // ImageMagick reads only the region of each picture (WIDTHxHEIGHT+X+Y) when it follows the name.
    const part = (file) => (region ? `${file}[${region}]` : file);
    try {
        execFileSync('compare', ['-metric', 'PSNR', part(a), part(b), 'null:'], { stdio: ['ignore', 'ignore', 'pipe'] });
        return Infinity;
    } catch (error) {
        const text = String(error.stderr).trim();
        const value = text === 'inf' ? Infinity : Number.parseFloat(text);
        if (Number.isNaN(value)) {
            throw new Error(`compare: ${text}`);
        }
        return value;
    }
}

// Keeps the canvas of the frame nearest to each of `moments` (seconds of demo time) in
// window.capturedFrames while it is still there (after the present, before the browser clears it).
async function keepFramesAt(page, moments, fps) {
    await page.evaluate((wanted, rate) => {
        window.capturedFrames = {};
        Module.onSteppedFrame = (demoTime) => {
            for (const moment of wanted) {
                if (Math.abs(demoTime - moment) < 0.5 / rate && !(moment in window.capturedFrames)) {
                    window.capturedFrames[moment] = Module.canvas.toDataURL('image/png');
                }
            }
        };
    }, moments, fps);
}

// Answers the dialog with "Demo" at `size`, in the page and without vertical sync.
function startDemoAt(page, size) {
    return startDemo(page, size, { vsync: false });
}

// Waits for every kept frame, then ends the demo with Escape; resolves to the frames' PNG files,
// written into `folder` as web_<moment>.png.
async function keptFramesThenEscape(page, moments, folder) {
    await waitForPage(page, (count) => Object.keys(window.capturedFrames).length === count,
        { what: `the frames at ${moments.join(', ')} s`, timeout: 170000, polling: 500 }, moments.length);
    const pictures = await page.evaluate(() => window.capturedFrames);
    await page.keyboard.press('Escape');
    await waitForPage(page, () => !document.getElementById('ended').hidden, { what: 'the end panel', timeout: 60000 });
    const files = {};
    for (const moment of moments) {
        files[moment] = path.join(folder, `web_${moment}.png`);
        fs.writeFileSync(files[moment], Buffer.from(pictures[moment].split(',')[1], 'base64'));
    }
    return files;
}

// demo-capture's picture at `moment` into `file`, run from build/run where it finds the overlay's
// files as demo-debug does.
function capturePicture(file, moment, fps, size, extra = []) {
    const run = path.join(hostBuild, 'run');
    if (!fs.existsSync(run)) {
        throw new Error(`${run} is missing: scripts/stage.sh makes it (the test command runs it first)`);
    }
    execFileSync(path.join(hostBuild, 'demo-capture'), ['--snapshot', String(moment), '--fps', String(fps),
        '--size', `${size.width}x${size.height}`, '-o', file, ...extra],
    { stdio: 'ignore', cwd: run });
    return file;
}

module.exports = { psnr, keepFramesAt, startDemoAt, keptFramesThenEscape, capturePicture };
