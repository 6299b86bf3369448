// The whole minute as a visitor sees it: "Demo" clicked, the demo plays on the wall clock and ends by
// itself at 60 s, the page says so, and nothing went wrong on the way. What was handed to Web Audio is
// the decoded music, sample for sample, once the music has started.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { openPage, waitForPage, withWebBuild } = require('./harness.js');

const hostBuild = process.env.DEMO_HOST_BUILD_DIR || path.resolve(__dirname, '../../build');
const rate = 44100;

// The interleaved 16-bit stereo samples of a WAVE file's data chunk.
function waveSamples(file) {
    const bytes = fs.readFileSync(file);
    let offset = 12;
    while (offset + 8 <= bytes.length) {
        const id = bytes.toString('ascii', offset, offset + 4);
        const size = bytes.readUInt32LE(offset + 4);
        if (id === 'data') {
            return new Int16Array(bytes.buffer.slice(bytes.byteOffset + offset + 8, bytes.byteOffset + offset + 8 + size));
        }
        offset += 8 + size + (size & 1);
    }
    throw new Error(`${file}: no data chunk`);
}

// The decoded music from 0 to `seconds`, as demo-capture hands it out (the music's own samples, from
// its first on; pictures at a tiny size, since only the sound is wanted).
function decodedMusic(seconds) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-music-'));
    try {
        execFileSync(path.join(hostBuild, 'demo-capture'), ['--frames', folder, '--from', '0', '--to', String(seconds),
            '--fps', '10', '--size', '64x36'], { stdio: 'ignore' });
        return waveSamples(path.join(folder, 'audio.wav'));
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// Where `piece` starts in `samples` (at a frame boundary), or -1.
function find(samples, piece) {
    for (let start = 0; start + piece.length <= samples.length; start += 2) {
        let i = 0;
        while (i < piece.length && samples[start + i] === piece[i]) {
            ++i;
        }
        if (i === piece.length) {
            return start;
        }
    }
    return -1;
}

test('the demo plays its minute with the music and ends by itself', { timeout: 400000 }, () =>
    withWebBuild(async ({ browser, server }) => {
        const { page, problems } = await openPage(browser, server.url, { width: 1280, height: 720 });
        await waitForPage(page, '#config-dialog', { what: 'the dialog', timeout: 60000 });
        await page.evaluate(() => {
            Module.recordAudio = true;
            document.getElementById('config-fullscreen').checked = false;
        });
        const clicked = Date.now();
        await page.click('#config-demo');
        await waitForPage(page, () => !document.getElementById('ended').hidden,
                          { what: 'the minute\'s end', timeout: 150000, polling: 1000 });
        const seconds = (Date.now() - clicked) / 1000;
        assert.ok(seconds >= 60, `ended after ${seconds} s`);
        assert.equal(await page.evaluate(() => document.getElementById('ended').textContent.includes('The demo has ended.')), true);

        // The first three seconds of the music, found in what was played (after the silence before
        // the first frame), and then every sample of them.
        const music = decodedMusic(3);
        const firstSound = music.findIndex((sample) => sample !== 0) & ~1;
        assert.ok(firstSound >= 0 && firstSound < rate, 'the music starts within its first second');
        const played = Int16Array.from(await page.evaluate((count) => Module.recordedAudio.slice(0, count),
            (music.length + 10 * rate * 2)));
        const start = find(played, music.subarray(firstSound, firstSound + 2048));
        assert.ok(start >= 0, 'the opening of the music is among the samples played');
        const origin = start - firstSound;
        assert.ok(origin >= 0);
        // The page decodes with the pinned libmpg123 1.33.6, demo-capture with Debian's 1.31: their
        // rounding to 16 bits may differ by one step in a rare sample, never more.
        let differing = 0;
        let largest = 0;
        for (let i = 0; i < music.length; ++i) {
            const difference = Math.abs(played[origin + i] - music[i]);
            differing += difference === 0 ? 0 : 1;
            largest = Math.max(largest, difference);
        }
        console.log(`${differing} of ${music.length} samples differ, by at most ${largest}`);
        assert.ok(largest <= 1, `a sample differs by ${largest}`);
        assert.ok(differing <= music.length / 1000, `${differing} samples differ`);
        assert.deepEqual(problems, []);
    }));
