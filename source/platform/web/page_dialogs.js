// The configuration dialog and the message box of the web build: forms in the page, over the canvas,
// in the page's <div id="overlay"> (else the body). Showing one returns at once; the program then
// awaits PageDialogs.closed (page_dialogs.cpp), which settles when the form is answered.
mergeInto(LibraryManager.library, {
  $PageDialogs: {
    // Settles when the form on the page has been answered.
    closed: null,

    element: function(tag, attributes, text) {
      var element = document.createElement(tag);
      for (var name in attributes) element.setAttribute(name, attributes[name]);
      if (text !== undefined) element.textContent = text;
      return element;
    },

    // A modal box with a caption bar, centred over a dimmed page. `onClose` answers its close button.
    frame: function(id, caption, onClose) {
      var element = PageDialogs.element;
      var backdrop = element('div', {
        'style': 'position:fixed;left:0;top:0;right:0;bottom:0;z-index:2147483647;display:flex;' +
                 'align-items:center;justify-content:center;background:rgba(0,0,0,0.55);' +
                 'font:14px system-ui,sans-serif;cursor:default'
      });
      var box = element('div', {
        'id': id, 'role': 'dialog', 'aria-modal': 'true', 'aria-labelledby': id + '-caption',
        'style': 'background:#f6f5f4;color:#222;border-radius:8px;box-shadow:0 8px 40px rgba(0,0,0,0.7);' +
                 'min-width:300px;max-width:90vw'
      });
      var bar = element('div', {
        'style': 'display:flex;align-items:center;justify-content:space-between;padding:8px 8px 8px 14px;' +
                 'border-bottom:1px solid #d0cfcc;font-weight:bold'
      });
      bar.appendChild(element('span', {'id': id + '-caption'}, caption));
      var close = element('button', {'type': 'button', 'aria-label': 'Close', 'tabindex': '-1',
                                     'style': 'border:0;background:none;font-size:18px;line-height:1;cursor:pointer'},
                          '\u00d7');
      close.addEventListener('click', onClose);
      bar.appendChild(close);
      var content = element('div', {'style': 'padding:14px'});
      var buttons = element('div', {'style': 'display:flex;justify-content:flex-end;gap:8px;padding:0 14px 14px'});
      box.appendChild(bar);
      box.appendChild(content);
      box.appendChild(buttons);
      backdrop.appendChild(box);
      return {backdrop: backdrop, content: content, buttons: buttons};
    },

    button: function(id, label, isDefault) {
      var style = 'min-width:80px;padding:6px 14px;border-radius:5px;font:inherit;cursor:pointer;' +
                  (isDefault ? 'background:#3584e4;color:#fff;border:1px solid #1c71d8'
                             : 'background:#fff;color:#222;border:1px solid #b6b6b3');
      return PageDialogs.element('button', {'type': 'button', 'id': id, 'style': style}, label);
    },

    // Puts `backdrop` on the page and hands every key to `onKey` until the returned function takes
    // it away again: the form is modal, so none of its keys reach the demo's own key handling.
    open: function(backdrop, onKey) {
      var settle;
      PageDialogs.closed = new Promise(function(resolve) { settle = resolve; });
      var keep = function(event) {
        event.stopPropagation();
        if (event.type === 'keydown') onKey(event);
      };
      window.addEventListener('keydown', keep, true);
      window.addEventListener('keyup', keep, true);
      (document.getElementById('overlay') || document.body).appendChild(backdrop);
      var finished = false;
      return function finish() {
        if (finished) return false;
        finished = true;
        window.removeEventListener('keydown', keep, true);
        window.removeEventListener('keyup', keep, true);
        backdrop.remove();
        settle();
        return true;
      };
    },

    // Browsers play sound only from an AudioContext created or resumed in a user gesture; the music
    // output makes it (Module.unlockSound, where the page has one).
    unlockSound: function() {
      if (typeof Module.unlockSound == 'function') Module.unlockSound();
    },

    // Full screen is granted only inside a user gesture; the demo learns the outcome later from
    // Module.fullscreenRequest, a promise of the refusal's words ("" when granted).
    // Where the browser offers the Keyboard Lock API, Escape is locked while full screen, so that it
    // reaches the demo (which ends on it, as on the desktop) instead of only leaving full screen;
    // holding Escape still leaves it. Elsewhere the first Escape leaves full screen.
    requestFullscreen: function() {
      var request;
      try {
        request = Promise.resolve(document.documentElement.requestFullscreen());
      } catch (error) {
        request = Promise.reject(error);
      }
      Module.fullscreenRequest = request.then(function() {
        if (typeof navigator.keyboard == 'object' && navigator.keyboard && typeof navigator.keyboard.lock == 'function') {
          return navigator.keyboard.lock(['Escape']).then(function() { return ''; }, function(error) {
            console.warn('Escape stays the browser\'s in full screen: ' + error);
            return '';
          });
        }
        return '';
      }, function(error) {
        return String((error && error.message) || error || 'full screen refused');
      });
    },
  },

  // The "Configuration" dialog as the native ones lay it out: "Resolution:" and its list, the boxes
  // "Fullscreen" and "Vertical Sync", the buttons "Demo" (the default, also Return) and "Die" (also
  // Escape and the close button). The answer goes to answer[0..3]: 0 "Demo" or 1 "Die", the selected
  // entry (-1 none), the two boxes. 0 when there is no page to show it on.
  web_config_dialog_show__deps: ['$PageDialogs'],
  web_config_dialog_show: function(entries, count, selected, fullscreen, vsync, answer) {
    if (typeof document == 'undefined') return 0;
    var element = PageDialogs.element;
    var finish = null;
    var frame = PageDialogs.frame('config-dialog', 'Configuration', function() { answerWith(1); });

    var grid = element('div', {'style': 'display:grid;grid-template-columns:auto 200px;column-gap:24px;' +
                                        'row-gap:10px;align-items:center;margin-bottom:4px'});
    grid.appendChild(element('label', {'for': 'config-resolution'}, 'Resolution:'));
    var list = element('select', {'id': 'config-resolution', 'style': 'width:200px;font:inherit'});
    for (var i = 0; i < count; ++i) {
      list.appendChild(element('option', {'value': String(i)}, UTF8ToString(HEAPU32[(entries >> 2) + i])));
    }
    list.selectedIndex = selected >= 0 && selected < count ? selected : -1;
    grid.appendChild(list);
    var checkBox = function(id, label, ticked) {
      var row = element('label', {'style': 'grid-column:1 / span 2;display:flex;align-items:center;gap:6px'});
      var box = element('input', {'type': 'checkbox', 'id': id});
      box.checked = !!ticked;
      row.appendChild(box);
      row.appendChild(document.createTextNode(label));
      grid.appendChild(row);
      return box;
    };
    var fullscreenBox = checkBox('config-fullscreen', 'Fullscreen', fullscreen);
    var vsyncBox = checkBox('config-vsync', 'Vertical Sync', vsync);
    frame.content.appendChild(grid);

    var demoButton = PageDialogs.button('config-demo', 'Demo', true);
    var dieButton = PageDialogs.button('config-die', 'Die', false);
    frame.buttons.appendChild(demoButton);
    frame.buttons.appendChild(dieButton);

    function answerWith(result) {
      var at = answer >> 2;
      HEAP32[at] = result;
      HEAP32[at + 1] = list.selectedIndex;
      HEAP32[at + 2] = fullscreenBox.checked ? 1 : 0;
      HEAP32[at + 3] = vsyncBox.checked ? 1 : 0;
      return finish();
    }
    // The click (or Return) on "Demo" is the user gesture that sound and full screen need.
    // The page is told, so that it can say the demo is starting.
    function demo() {
      PageDialogs.unlockSound();
      if (fullscreenBox.checked) PageDialogs.requestFullscreen();
      if (answerWith(0) && typeof Module.onDemoChosen == 'function') Module.onDemoChosen();
    }
    demoButton.addEventListener('click', demo);
    dieButton.addEventListener('click', function() { answerWith(1); });
    finish = PageDialogs.open(frame.backdrop, function(event) {
      if (event.key === 'Enter') {
        event.preventDefault();
        demo();
      } else if (event.key === 'Escape') {
        event.preventDefault();
        answerWith(1);
      }
    });
    demoButton.focus();
    // The page waits for the dialog before it fetches anything more (the archive).
    if (typeof Module.onDialogShown == 'function') Module.onDialogShown();
    return 1;
  },

  // A message with an OK button; Return and Escape close it too. Also on the console, where tests
  // read it. 0 when there is no page to show it on.
  web_message_box_show__deps: ['$PageDialogs'],
  web_message_box_show: function(text, caption) {
    if (typeof document == 'undefined') return 0;
    var captionText = UTF8ToString(caption);
    var messageText = UTF8ToString(text);
    console.error(captionText + ': ' + messageText);
    var finish = null;
    var close = function() { finish(); };
    var frame = PageDialogs.frame('message-box', captionText, close);
    frame.content.appendChild(PageDialogs.element('div', {'id': 'message-box-text',
                                                          'style': 'white-space:pre-wrap;max-width:60ch'},
                                                  messageText));
    var ok = PageDialogs.button('message-box-ok', 'OK', true);
    ok.addEventListener('click', close);
    frame.buttons.appendChild(ok);
    finish = PageDialogs.open(frame.backdrop, function(event) {
      if (event.key === 'Enter' || event.key === 'Escape') {
        event.preventDefault();
        close();
      }
    });
    ok.focus();
    return 1;
  },
});
