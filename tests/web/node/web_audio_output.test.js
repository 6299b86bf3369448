// The web build's music output, run in node against a stand-in for Web Audio: how many of the filled
// frames it says were heard, for outputs of any latency. The browser tests cannot hold the latency
// still or the playhead exact; here both are set.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const vm = require('node:vm');

const kLibrary = path.join(__dirname, '../../../source/audio/web/web_audio_output.js');

// A context whose playhead and output latency the test sets; its buffers and sources do nothing.
function standInContext(latency) {
    return {
        currentTime: 0,
        outputLatency: latency,
        baseLatency: 0,
        state: 'running',
        destination: {},
        createBuffer: (channels, frames) => ({ getChannelData: () => new Float32Array(frames) }),
        createBufferSource: () => ({ connect() {}, start() {} }),
    };
}

// The library as the web build links it, in a sandbox of its own, with its output opened on
// `context` at 44,100 frames a second, 1024 frames a period.
function openOutput(context) {
    const sandbox = {
        LibraryManager: { library: {} },
        mergeInto: (library, entries) => Object.assign(library, entries),
        Module: {},
        HEAP16: new Int16Array(2048),
        _web_audio_fill: () => {},
    };
    vm.createContext(sandbox);
    vm.runInContext(fs.readFileSync(kLibrary, 'utf8'), sandbox, { filename: kLibrary });
    vm.runInContext('var WebAudioOutput = LibraryManager.library.$WebAudioOutput;', sandbox);
    const output = sandbox.WebAudioOutput;
    Object.assign(output, {
        context, rate: 44100, frames: 1024, buffer: 0, nextFrame: 0, started: true, playing: new Set(),
        filled: 0, periods: [], latency: 0, latencyReadAt: null, readsLatency: true,
    });
    return { output, framesHeard: sandbox.LibraryManager.library.web_audio_frames_heard };
}

test('the frames heard are the playhead less the output latency, however long the latency', () => {
    for (const latency of [0, 0.3, 1.5, 4]) {
        const context = standInContext(latency);
        const { output, framesHeard } = openOutput(context);
        // The first period is scheduled a period after the playhead at the start.
        const firstPeriodAt = 1024;
        for (let tick = 0; tick <= 1000; ++tick) {
            context.currentTime = tick / 100;
            output.pump();
            const expected = Math.max(0, Math.floor(context.currentTime * 44100) - latency * 44100 - firstPeriodAt);
            const heard = framesHeard();
            assert.ok(Math.abs(heard - expected) <= 1,
                      `${latency} s of latency, at ${context.currentTime.toFixed(2)} s: ${heard} frames heard, not ${expected}`);
        }
        // What it remembers stays bounded: a second and a half past the latency, and what is ahead.
        assert.ok(output.periods.length <= Math.ceil((latency + 1.5) * 44100 / 1024) + 16,
                  `${output.periods.length} periods remembered with ${latency} s of latency`);
    }
});
