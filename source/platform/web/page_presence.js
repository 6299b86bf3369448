// Whether the page's viewer can see and hear the demo, and how long they could not. The demo is away
// while the page is hidden (another tab, a minimised browser), frozen by the browser, or while its
// sound is held back (the music output reports why: WebAudioOutput). Whoever cares is told of every
// change (PagePresence.watch); the program waits while away (page_presence.cpp) and its clock leaves
// the time away out.
mergeInto(LibraryManager.library, {
  $PagePresence: {
    reasons: {hidden: false, frozen: false, sound: false},
    // performance.now() when the current absence began, null while present.
    awaySince: null,
    // Milliseconds away before the current absence.
    awayBefore: 0,
    // The playing music's clock (its seconds on the output's timeline; null while none plays), and
    // where it stood when the current absence began: what it went on playing while the picture stood
    // still (the output stops a little after the page is hidden, and starts a little before the page
    // hears of it) is no time away.
    soundClock: function() { return null; },
    soundAtAway: null,
    // Resolved when the demo is back.
    waiters: [],
    // Told of every change: function(reasons).
    watchers: [],
    // performance.now() of the browser's last frame callback: it runs just before a paint.
    lastPaint: 0,
    // The frame loop that keeps lastPaint runs only while the program's frames ask for it (until
    // framesWantedUntil), so that a page in its dialog or past its end lets the browser idle.
    framesWantedUntil: 0,
    frameLoopRunning: false,
    // When the loop last started, and whether the browser has given it no frame for
    // kFramesStalledAfter although the page is in view (the page then says so).
    frameLoopSince: 0,
    framesStalled: false,
    kFramesWantedFor: 1000,
    kFramesStalledAfter: 5000,

    isAway: function() {
      var reasons = PagePresence.reasons;
      return reasons.hidden || reasons.frozen || reasons.sound;
    },

    set: function(reason, value) {
      var presence = PagePresence;
      if (presence.reasons[reason] === !!value) return;
      var wasAway = presence.isAway();
      presence.reasons[reason] = !!value;
      var away = presence.isAway();
      if (away && !wasAway) {
        presence.awaySince = performance.now();
        presence.soundAtAway = presence.soundClock();
      } else if (!away && wasAway) {
        var sound = presence.soundClock();
        var played = presence.soundAtAway !== null && sound !== null ? (sound - presence.soundAtAway) * 1000 : 0;
        presence.awayBefore += Math.max(0, performance.now() - presence.awaySince - played);
        presence.awaySince = null;
      }
      var reasons = {hidden: presence.reasons.hidden, frozen: presence.reasons.frozen, sound: presence.reasons.sound};
      presence.watchers.forEach(function(watcher) { watcher(reasons); });
      if (typeof Module.onPresenceChanged == 'function') Module.onPresenceChanged(reasons);
      if (!away) presence.wake();
    },

    // Ends the waits for the return now: the program has something to handle even while away (a
    // key: Escape ends the demo whether or not its sound is held back).
    wake: function() {
      var waiters = PagePresence.waiters;
      PagePresence.waiters = [];
      waiters.forEach(function(resolve) { resolve(); });
    },

    watch: function(watcher) {
      PagePresence.watchers.push(watcher);
      return function() {
        PagePresence.watchers = PagePresence.watchers.filter(function(other) { return other !== watcher; });
      };
    },

    millisecondsAway: function() {
      var presence = PagePresence;
      return presence.awayBefore + (presence.awaySince === null ? 0 : performance.now() - presence.awaySince);
    },

    whenBack: function() {
      if (!PagePresence.isAway()) return Promise.resolve();
      return new Promise(function(resolve) { PagePresence.waiters.push(resolve); });
    },

    // A turn of the browser's that lasts until it has painted: a frame callback runs just before a
    // paint, a message posted from it runs after that paint. A page that paints nothing (hidden)
    // ends the turn after a short while all the same.
    paintTurn: function() {
      PagePresence.wantFrames();
      return new Promise(function(resolve) {
        var done = false;
        var finish = function() {
          if (!done) {
            done = true;
            resolve();
          }
        };
        requestAnimationFrame(function() {
          var channel = new MessageChannel();
          channel.port1.onmessage = finish;
          channel.port2.postMessage(0);
        });
        setTimeout(finish, PagePresence.frameWaitMilliseconds());
      });
    },

    // Until the browser's next frame callback, or `most` milliseconds at most: a browser that gives
    // the page no frames (it may stop them for a page it thinks unseen) leaves it running on the
    // timer.
    frameTurn: function(most) {
      PagePresence.wantFrames();
      return new Promise(function(resolve) {
        var timer = setTimeout(resolve, most);
        requestAnimationFrame(function() {
          clearTimeout(timer);
          resolve();
        });
      });
    },

    // Whether the browser has stopped giving the page frame callbacks for now: the frames are then
    // paced by a timer.
    pacedByTimer: function() {
      return performance.now() - PagePresence.lastPaint > 250;
    },

    // How long a frame waits for the browser's frame callback before it goes on without: long
    // enough for a frame of a slow screen while callbacks come, a 60 Hz timer once they stopped.
    frameWaitMilliseconds: function() {
      return PagePresence.pacedByTimer() ? 1000 / 60 : 100;
    },

    // Frames that do not wait for the screen's refresh hand the browser only short turns, in which
    // it runs its events but need not paint; after this long without a paint, a frame waits for
    // one, so that the page goes on showing its frames and answering within two refreshes of a
    // 60 Hz screen. Not while the browser gives no frames at all: waiting would not bring one.
    paintOverdue: function() {
      PagePresence.wantFrames();
      return performance.now() - PagePresence.lastPaint > 33 && !PagePresence.pacedByTimer();
    },

    // The program's frames ask for the frame loop: it runs while they go on, and a while after.
    wantFrames: function() {
      var presence = PagePresence;
      var now = performance.now();
      presence.framesWantedUntil = now + presence.kFramesWantedFor;
      if (!presence.frameLoopRunning) {
        presence.frameLoopRunning = true;
        presence.frameLoopSince = now;
        requestAnimationFrame(presence.onFrame);
      }
      var stalled = !presence.reasons.hidden && !presence.reasons.frozen &&
                    now - Math.max(presence.lastPaint, presence.frameLoopSince) > presence.kFramesStalledAfter;
      presence.setFramesStalled(stalled);
    },

    onFrame: function() {
      var presence = PagePresence;
      var now = performance.now();
      presence.lastPaint = now;
      presence.setFramesStalled(false);
      if (now < presence.framesWantedUntil) {
        requestAnimationFrame(presence.onFrame);
      } else {
        presence.frameLoopRunning = false;
      }
    },

    setFramesStalled: function(stalled) {
      if (PagePresence.framesStalled === stalled) return;
      PagePresence.framesStalled = stalled;
      if (typeof Module.onFramesStalled == 'function') Module.onFramesStalled(stalled);
    },

    listen: function() {
      if (typeof document == 'undefined') return;
      var presence = PagePresence;
      presence.reasons.hidden = document.visibilityState === 'hidden';
      if (presence.reasons.hidden) presence.awaySince = performance.now();
      document.addEventListener('visibilitychange', function() {
        // A page out of view has no frames: the wait for them counts from its return.
        presence.frameLoopSince = performance.now();
        presence.set('hidden', document.visibilityState === 'hidden');
      });
      // A frozen page runs nothing at all until it is resumed; a page coming back from the
      // back-forward cache was frozen too.
      document.addEventListener('freeze', function() { presence.set('frozen', true); });
      document.addEventListener('resume', function() { presence.set('frozen', false); });
      window.addEventListener('pageshow', function() { presence.set('frozen', false); });
      Module.pagePresence = presence;
    },
  },
  $PagePresence__postset: 'PagePresence.listen();',

  web_presence_is_away__deps: ['$PagePresence'],
  web_presence_is_away: function() {
    return PagePresence.isAway() ? 1 : 0;
  },

  web_presence_wake__deps: ['$PagePresence'],
  web_presence_wake: function() {
    PagePresence.wake();
  },

  web_presence_milliseconds_away__deps: ['$PagePresence'],
  web_presence_milliseconds_away: function() {
    return PagePresence.millisecondsAway();
  },

  web_presence_frame_wait_milliseconds__deps: ['$PagePresence'],
  web_presence_frame_wait_milliseconds: function() {
    return PagePresence.frameWaitMilliseconds();
  },

  web_presence_paint_overdue__deps: ['$PagePresence'],
  web_presence_paint_overdue: function() {
    return PagePresence.paintOverdue() ? 1 : 0;
  },
});
