// The music output of the web build: Web Audio fed by the program's fill function
// (output_device.cpp). A pump keeps about 0.2 s of sound scheduled ahead of what is heard, as
// AudioBufferSourceNodes of one device period each, back to back on the context's timeline.
// It runs from a timer and from every frame the browser draws, so neither the demo's own 60 frames
// a second nor a main thread that stalls for 100 ms leave a gap.
mergeInto(LibraryManager.library, {
  $WebAudioOutput: {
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
    playing: null,
    recording: null,
    // Frames filled so far, and for the periods still scheduled or just played: where each starts
    // on the context's timeline and how many frames were filled before it.
    filled: 0,
    periods: [],

    pump: function() {
      var output = WebAudioOutput;
      if (!output.started) return;
      var playhead = Math.floor(output.context.currentTime * output.rate);
      // Late (the start, or a stall longer than what was scheduled): start again one period
      // ahead of the playhead, since a period scheduled in the past would play over its successor.
      // Every time this happens after the start, a gap was heard: Module.audioGaps counts them.
      if (output.nextFrame < playhead + output.frames) {
        if (output.nextFrame > 0) Module.audioGaps = (Module.audioGaps || 0) + 1;
        output.nextFrame = playhead + output.frames;
      }
      var until = playhead + Math.ceil(output.ahead * output.rate);
      while (output.nextFrame < until) output.schedule();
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
      output.periods.push({at: output.nextFrame, filledBefore: output.filled});
      // Enough to cover what is scheduled ahead and the output latency of any device.
      if (output.periods.length > 64) output.periods.shift();
      output.filled += frames;
      output.nextFrame += frames;
    },

    // Stops the pump and what is scheduled, and closes the context: the program's close, and the
    // page's when the program is gone (Module.stopSound), so that nothing plays on after it.
    stop: function() {
      var output = WebAudioOutput;
      output.started = false;
      clearInterval(output.timer);
      if (typeof cancelAnimationFrame != 'undefined') cancelAnimationFrame(output.animationFrame);
      if (output.playing) {
        output.playing.forEach(function(source) {
          source.onended = null;
          source.stop();
        });
        output.playing.clear();
      }
      if (output.context) {
        if (output.context.state !== 'closed') output.context.close().catch(function() {});
        if (Module.audioContext === output.context) Module.audioContext = null;
      }
      output.context = null;
      output.recording = null;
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
    Module.stopSound = output.stop;
    output.rate = frequency;
    output.buffer = buffer;
    output.frames = frames;
    output.nextFrame = 0;
    output.started = false;
    output.playing = new Set();
    output.recording = null;
    output.filled = 0;
    output.periods = [];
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
    output.context.resume().catch(function(error) { console.warn('sound stays off: ' + error); });
    output.timer = setInterval(output.pump, output.interval);
    if (typeof requestAnimationFrame != 'undefined') {
      output.animationFrame = requestAnimationFrame(output.onAnimationFrame);
    }
  },

  // How many of the filled frames have been heard: the context's playhead, less the latency of the
  // output after it (outputLatency where the browser gives it, else baseLatency, else none), placed
  // among the scheduled periods. A period scheduled late starts after a gap, heard as silence.
  web_audio_frames_heard__deps: ['$WebAudioOutput'],
  web_audio_frames_heard: function() {
    var output = WebAudioOutput;
    if (!output.context || output.periods.length == 0) return 0;
    var latency = output.context.outputLatency || output.context.baseLatency || 0;
    var playhead = (output.context.currentTime - latency) * output.rate;
    var periods = output.periods;
    for (var i = periods.length - 1; i >= 0; --i) {
      if (periods[i].at <= playhead) {
        return periods[i].filledBefore + Math.min(playhead - periods[i].at, output.frames);
      }
    }
    return periods[0].filledBefore;
  },

  web_audio_close__deps: ['$WebAudioOutput'],
  web_audio_close: function() {
    WebAudioOutput.stop();
  },
});
