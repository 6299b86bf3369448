// The music output of the web build: Web Audio fed by the program's fill function
// (output_device.cpp). A pump keeps about 0.2 s of sound scheduled ahead of what is heard, as
// AudioBufferSourceNodes of one device period each, back to back on the context's timeline.
// It runs from a timer and from every frame the browser draws, so neither the demo's own 60 frames
// a second nor a main thread that stalls for 100 ms leave a gap.
// Picture and music stop together: while the page is hidden or frozen the context is suspended (its
// timeline, with what is scheduled on it, stands still), and while the music plays but the context
// does not run (suspended or interrupted by the browser or the system) the page's presence says the
// sound is held back, so that the program waits for it (page_presence.js).
mergeInto(LibraryManager.library, {
  $WebAudioOutput__deps: ['$PagePresence'],
  $WebAudioOutput__postset: 'Module.unlockSound = WebAudioOutput.unlock;',
  $WebAudioOutput: {
    // The rate the music output opens at: the context made in the click must have it, since one made
    // later, outside a user gesture, stays silent in a browser strict about gestures.
    musicRate: 44100,
    // How long a started output waits for its context to run at first before the music is given up
    // (a browser without an output device never runs it): the picture waits that long at most.
    firstRunGrace: 3000,
    // Seconds of sound kept scheduled ahead of the playhead.
    ahead: 0.2,
    // How often the timer pumps, in milliseconds.
    interval: 10,
    context: null,
    ownsContext: false,
    rate: 0,
    buffer: 0,
    frames: 0,
    // Where on the context's timeline, in frames, the next period starts.
    nextFrame: 0,
    timer: 0,
    animationFrame: 0,
    started: false,
    // Whether the context has run since the music started, and whether the sound was given up.
    hasRun: false,
    gaveUp: false,
    // Whether the context was suspended because the page was hidden or frozen.
    suspendedWhileAway: false,
    graceTimer: 0,
    stopWatching: null,
    playing: null,
    recording: null,
    // Frames filled so far, and for the periods still scheduled or just played: where each starts
    // on the context's timeline, how many frames were filled before it and how many it holds.
    filled: 0,
    periods: [],
    // The latency of the output after the context (seconds), as last read, and when (context time):
    // the getter is read at most twice a second, where it is safe to read at all (readsLatency).
    latency: 0,
    latencyReadAt: null,
    latencyInterval: 0.5,
    readsLatency: false,

    pump: function() {
      var output = WebAudioOutput;
      if (!output.started || output.context.state !== 'running') return;
      var playhead = Math.floor(output.context.currentTime * output.rate);
      // Late (the start, or a stall longer than what was scheduled): start again one period
      // ahead of the playhead, since a period scheduled in the past would play over its successor.
      // Every time this happens after the start, a gap was heard: Module.audioGaps counts them. The
      // picture's clock went on meanwhile, so the music goes on where it would be had it played:
      // what was not played in time is skipped, not played late (a picture ahead of its music by
      // every gap, for good).
      if (output.nextFrame < playhead + output.frames) {
        if (output.nextFrame > 0) {
          Module.audioGaps = (Module.audioGaps || 0) + 1;
          output.skip(playhead + output.frames - output.nextFrame);
        }
        output.nextFrame = playhead + output.frames;
      }
      var until = playhead + Math.ceil(output.ahead * output.rate);
      while (output.nextFrame < until) output.schedule();
    },

    // Fills `count` frames and drops them, a period at a time. The recording keeps them: it is the
    // music as decoded, in order, whether it was played or skipped.
    skip: function(count) {
      var output = WebAudioOutput;
      // The skipped frames pass by unheard where they would have played, as a period of their own:
      // the count of frames heard goes on through them with the playhead, as through music.
      output.periods.push({at: output.nextFrame, filledBefore: output.filled, frames: count});
      while (count > 0) {
        var frames = Math.min(count, output.frames);
        _web_audio_fill(output.buffer, frames);
        if (output.recording) {
          var samples = HEAP16.subarray(output.buffer >> 1, (output.buffer >> 1) + frames * 2);
          for (var i = 0; i < samples.length; ++i) output.recording.push(samples[i]);
        }
        output.filled += frames;
        count -= frames;
      }
    },

    // Drops the periods heard more than a second ago. The count of frames heard looks up the period
    // playing at the playhead less the output's latency, which may be well over a second (a
    // wireless or networked output): the periods are forgotten by time, not by number, with a
    // second to spare for a latency that grows.
    forgetHeardPeriods: function() {
      var output = WebAudioOutput;
      var heard = (output.context.currentTime - output.outputLatency() - 1) * output.rate;
      var periods = output.periods;
      var gone = 0;
      while (gone + 1 < periods.length && periods[gone + 1].at <= heard) ++gone;
      if (gone > 0) periods.splice(0, gone);
    },

    // Fills one period and schedules it at nextFrame.
    schedule: function() {
      var output = WebAudioOutput;
      var frames = output.frames;
      _web_audio_fill(output.buffer, frames);
      // The fill may have grown the memory: HEAP16 is read afterwards.
      var samples = HEAP16.subarray(output.buffer >> 1, (output.buffer >> 1) + frames * 2);
      var buffer = output.context.createBuffer(2, frames, output.rate);
      var left = buffer.getChannelData(0);
      var right = buffer.getChannelData(1);
      for (var i = 0; i < frames; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
      if (output.recording) {
        for (var j = 0; j < samples.length; ++j) output.recording.push(samples[j]);
      }
      var source = output.context.createBufferSource();
      source.buffer = buffer;
      source.connect(output.context.destination);
      source.onended = function() { output.playing.delete(source); };
      output.playing.add(source);
      source.start(output.nextFrame / output.rate);
      output.periods.push({at: output.nextFrame, filledBefore: output.filled, frames: frames});
      output.forgetHeardPeriods();
      output.filled += frames;
      output.nextFrame += frames;
    },

    // Stops the pump and what is scheduled, and closes the context: the program's close, and the
    // page's when the program is gone (Module.stopSound), so that nothing plays on after it.
    stop: function() {
      var output = WebAudioOutput;
      output.started = false;
      clearInterval(output.timer);
      clearTimeout(output.graceTimer);
      if (output.stopWatching) output.stopWatching();
      output.stopWatching = null;
      if (PagePresence.soundClock === output.soundClock) PagePresence.soundClock = function() { return null; };
      PagePresence.set('sound', false);
      if (typeof cancelAnimationFrame != 'undefined') cancelAnimationFrame(output.animationFrame);
      if (output.playing) {
        output.playing.forEach(function(source) {
          source.onended = null;
          source.stop();
        });
        output.playing.clear();
      }
      if (output.context) {
        output.context.removeEventListener('statechange', output.onStateChange);
        if (output.context.state !== 'closed') output.context.close().catch(function() {});
        if (Module.audioContext === output.context) Module.audioContext = null;
      }
      output.context = null;
      output.recording = null;
    },

    // Where the playing music stands on the context's timeline, in seconds; null once it was given up.
    soundClock: function() {
      var output = WebAudioOutput;
      return output.started && !output.gaveUp && output.context ? output.context.currentTime : null;
    },

    // The latency of the output after the context: outputLatency where it can be read safely (as
    // seldom as `latency` says), else baseLatency, else none.
    outputLatency: function() {
      var output = WebAudioOutput;
      var context = output.context;
      var now = context.currentTime;
      if (output.readsLatency && (output.latencyReadAt === null || now - output.latencyReadAt >= output.latencyInterval)) {
        output.latencyReadAt = now;
        var latency = context.outputLatency;
        output.latency = typeof latency == 'number' && latency > 0 ? latency : 0;
      }
      return output.latency || context.baseLatency || 0;
    },

    // Firefox answers outputLatency, until it has a value, by asking its sound server and waiting
    // for the answer on the page's main thread with the audio graph locked. While the server is
    // in turn waiting for that graph to render the next sound, as it keeps doing while the music
    // plays, neither answers again: the page freezes for good (on a busy machine, one start in 25
    // when read from the music's start, one in four when first read a second into it). There the
    // output latency stays unknown: the picture leads the sound by it (some 40 ms on PulseAudio).
    latencyIsSafeToRead: function() {
      return typeof navigator == 'undefined' || !/\bFirefox\//.test(navigator.userAgent);
    },

    // The sound is held back while the started music's context does not run; at first only for the
    // grace period, after which the demo goes on without sound.
    onStateChange: function() {
      var output = WebAudioOutput;
      if (!output.started) return;
      if (output.context.state === 'running') {
        output.hasRun = true;
        clearTimeout(output.graceTimer);
        PagePresence.set('sound', false);
        output.pump();
      } else if (output.hasRun || !output.gaveUp) {
        PagePresence.set('sound', output.context.state !== 'closed');
      }
    },

    // The page hidden or frozen: the context stands still until it is back, so that nothing plays
    // to a viewer who cannot see the picture (and nothing the picture did not show is heard).
    onPresence: function(reasons) {
      var output = WebAudioOutput;
      if (!output.started || !output.context) return;
      if (reasons.hidden || reasons.frozen) {
        if (output.context.state === 'running' && !output.suspendedWhileAway) {
          output.suspendedWhileAway = true;
          output.context.suspend().catch(function() {});
        }
      } else if (output.suspendedWhileAway) {
        // Only what the page suspended itself goes on by itself; a context that the browser or the
        // system suspended goes on when they let it (or with the viewer's click, page.js).
        output.suspendedWhileAway = false;
        output.resume();
      }
    },

    resume: function() {
      var output = WebAudioOutput;
      if (output.context && output.context.state !== 'closed') {
        output.context.resume().catch(function(error) { console.warn('the sound cannot go on yet: ' + error); });
      }
    },

    // Browsers play sound only from an AudioContext created or resumed in a user gesture: the page's
    // click on "Demo" makes the one the music output opens with (Module.audioContext), at its rate.
    unlock: function() {
      var Context = typeof AudioContext != 'undefined' ? AudioContext
                  : typeof webkitAudioContext != 'undefined' ? webkitAudioContext : null;
      if (!Context) return;
      try {
        if (!Module.audioContext || Module.audioContext.state === 'closed') {
          Module.audioContext = new Context({sampleRate: WebAudioOutput.musicRate});
        }
        Module.audioContext.resume().catch(function(error) { console.warn('sound stays off: ' + error); });
      } catch (error) {
        console.warn('sound stays off: ' + error);
      }
    },

    onAnimationFrame: function() {
      WebAudioOutput.pump();
      WebAudioOutput.animationFrame = requestAnimationFrame(WebAudioOutput.onAnimationFrame);
    },
  },

  // Takes the page's AudioContext (Module.audioContext, made in the dialog's click) when it runs at
  // `frequency`, else makes one that does: the page has had its user gesture by then, so browsers let
  // it play. `buffer` holds `frames` interleaved 16-bit stereo frames for the fill. 0 without Web Audio.
  web_audio_open__deps: ['$WebAudioOutput'],
  web_audio_open: function(frequency, buffer, frames) {
    var Context = typeof AudioContext != 'undefined' ? AudioContext
                : typeof webkitAudioContext != 'undefined' ? webkitAudioContext : null;
    if (!Context) return 0;
    var output = WebAudioOutput;
    var context = Module.audioContext;
    output.ownsContext = false;
    if (!context || context.state === 'closed' || context.sampleRate !== frequency) {
      try {
        context = new Context({sampleRate: frequency});
      } catch (error) {
        console.warn('no Web Audio output at ' + frequency + ' Hz: ' + error);
        return 0;
      }
      if (Module.audioContext && Module.audioContext.state !== 'closed') {
        Module.audioContext.close().catch(function() {});
      }
      Module.audioContext = context;
    }
    output.context = context;
    context.addEventListener('statechange', output.onStateChange);
    Module.stopSound = output.stop;
    Module.resumeSound = output.resume;
    output.rate = frequency;
    output.buffer = buffer;
    output.frames = frames;
    output.nextFrame = 0;
    output.started = false;
    output.hasRun = false;
    output.gaveUp = false;
    output.suspendedWhileAway = false;
    output.playing = new Set();
    output.recording = null;
    output.filled = 0;
    output.periods = [];
    output.latency = 0;
    output.latencyReadAt = null;
    output.readsLatency = output.latencyIsSafeToRead() && 'outputLatency' in context;
    if (Module.recordAudio) {
      if (!Module.recordedAudio) Module.recordedAudio = [];
      output.recording = Module.recordedAudio;
    }
    return 1;
  },

  web_audio_start__deps: ['$WebAudioOutput'],
  web_audio_start: function() {
    var output = WebAudioOutput;
    if (output.started) return;
    output.started = true;
    output.stopWatching = PagePresence.watch(output.onPresence);
    PagePresence.soundClock = output.soundClock;
    output.context.resume().catch(function(error) { console.warn('sound stays off: ' + error); });
    if (output.context.state === 'running') {
      output.hasRun = true;
    } else {
      // The picture waits for the sound to start, for a while.
      PagePresence.set('sound', true);
      output.graceTimer = setTimeout(function() {
        if (output.hasRun || !output.started) return;
        output.gaveUp = true;
        console.warn('sound stays off: the browser did not start its audio output');
        PagePresence.set('sound', false);
      }, output.firstRunGrace);
    }
    output.onPresence(PagePresence.reasons);
    output.timer = setInterval(output.pump, output.interval);
    if (typeof requestAnimationFrame != 'undefined') {
      output.animationFrame = requestAnimationFrame(output.onAnimationFrame);
    }
  },

  // How many of the filled frames have been heard: the context's playhead, less the latency of the
  // output after it, placed among the scheduled periods. A period scheduled late starts after a
  // gap, heard as silence.
  web_audio_frames_heard__deps: ['$WebAudioOutput'],
  web_audio_frames_heard: function() {
    var output = WebAudioOutput;
    if (!output.context || output.periods.length == 0) return 0;
    var context = output.context;
    var heardTime = context.currentTime - output.outputLatency();
    var playhead = heardTime * output.rate;
    var periods = output.periods;
    for (var i = periods.length - 1; i >= 0; --i) {
      if (periods[i].at <= playhead) {
        return periods[i].filledBefore + Math.min(playhead - periods[i].at, periods[i].frames);
      }
    }
    return periods[0].filledBefore;
  },

  // The most frames the output holds filled but not yet heard: what is scheduled ahead of the
  // playhead (up to a period past `ahead`), and the output latency after it.
  web_audio_frames_held_at_most__deps: ['$WebAudioOutput'],
  web_audio_frames_held_at_most: function() {
    var output = WebAudioOutput;
    if (!output.context) return 0;
    return Math.ceil((output.ahead + output.outputLatency()) * output.rate) + 2 * output.frames;
  },

  web_audio_close__deps: ['$WebAudioOutput'],
  web_audio_close: function() {
    WebAudioOutput.stop();
  },
});
