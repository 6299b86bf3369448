// The page's life: it checks that the browser can run the demo, loads the code and the archive,
// and tells the viewer where things stand (loading, starting, ended) and, in words, whatever went
// wrong. "?debug" in the address runs demo-debug (with its overlay's files) instead of the release.
'use strict';

var Module = (function () {
    const moduleName = new URLSearchParams(location.search).has('debug') ? 'demo-debug' : 'demo';
    const codeFile = `${moduleName}.wasm`;
    const loaderFile = `${moduleName}.js`;
    // The demo's pictures and music, one file for both modules.
    const archiveFile = 'orvane-alpha.zip';

    const status = document.getElementById('status');
    const ended = document.getElementById('ended');
    const endedText = document.getElementById('ended-text');
    const tryAgain = document.getElementById('try-again');
    const playAgain = document.getElementById('play-again');
    const saveLog = document.getElementById('save-log');
    const { DownloadFailure, WrongAnswer, megabytes } = PageDownloads;

    // The status line; a word that the browser holds back the page's frames comes after it.
    let statusText = status.textContent;
    let framesStalled = false;
    function showStatus(text) {
        statusText = text;
        const stalled = framesStalled ? 'The browser is not giving this page its frames: the demo goes on by a timer.' : '';
        status.textContent = [text, stalled].filter((part) => part).join(' ');
    }

    function progressText(what, loaded, total) {
        return total ? `${what}… ${Math.floor((loaded * 100) / total)} % of ${megabytes(total)}`
                     : `${what}… ${megabytes(loaded)}`;
    }

    // The panel that ends each story of the page: its words, and "Try again" (which runs `retry`)
    // or "Play again" (which loads the page anew).
    function showPanel(text, { retry = null, again = false } = {}) {
        showStatus('');
        endedText.textContent = text;
        tryAgain.hidden = retry === null;
        tryAgain.onclick = retry && (() => {
            ended.hidden = true;
            retry();
        });
        playAgain.hidden = !again;
        ended.hidden = false;
        (retry ? tryAgain : playAgain).focus();
    }

    playAgain.addEventListener('click', () => location.reload());

    const missing = PageChecks.missing();
    if (missing.length > 0) {
        showPanel(`This browser cannot play the demo: it lacks ${missing.join(' and ')}. ` +
                  'A current Chrome, Edge, Firefox or Safari has everything the demo needs.');
        return {};
    }

    // The archive: fetched once the dialog shows, so that nothing shares the line with what the
    // dialog waits for, while the viewer makes their choice; handed to the program when its
    // start-up asks (Module.awaitArchive). The page keeps no copy once the program has its own.
    const archive = {
        state: 'idle', // 'loading', 'arrived', 'failed', 'handed'
        bytes: null,
        failure: null,
        loaded: 0,
        total: null,
        waiter: null, // resolves the program's wait
    };

    // A ZIP archive starts with an entry's local header (signature PK\3\4): anything else is not
    // the archive at all.
    function startsLikeZip(bytes) {
        return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04;
    }

    // A ZIP archive ends with its directory's end record (signature PK\5\6, at least 22 bytes from
    // the end): a download cut short before it is not a usable archive, whatever the server said.
    function isWholeZip(bytes) {
        const lowest = Math.max(0, bytes.length - 22 - 65535);
        for (let at = bytes.length - 22; at >= lowest; --at) {
            if (bytes[at] === 0x50 && bytes[at + 1] === 0x4b && bytes[at + 2] === 0x05 && bytes[at + 3] === 0x06) {
                return true;
            }
        }
        return false;
    }

    function handArchiveOver() {
        if (archive.waiter && archive.state === 'arrived') {
            const bytes = archive.bytes;
            archive.bytes = null;
            archive.state = 'handed';
            showStatus('Starting the demo…');
            archive.waiter(bytes);
            archive.waiter = null;
        }
    }

    function fetchArchive() {
        if (archive.state !== 'idle' && archive.state !== 'failed') {
            return;
        }
        archive.state = 'loading';
        archive.failure = null;
        PageDownloads.download(archiveFile, archiveFile, (loaded, total) => {
            archive.loaded = loaded;
            archive.total = total;
            if (archive.waiter) {
                showStatus(progressText('Loading the pictures and music', loaded, total));
            }
        }, startsLikeZip).then((bytes) => {
            if (!isWholeZip(bytes)) {
                throw new DownloadFailure(archiveFile, 'arrived damaged: it is not a whole ZIP archive');
            }
            archive.bytes = bytes;
            archive.state = 'arrived';
            handArchiveOver();
        }).catch((error) => {
            archive.state = 'failed';
            archive.failure = error;
            if (archive.waiter) {
                reportDownloadFailure(error, fetchArchive);
            }
        });
    }

    // A failure that trying again may mend offers "Try again"; a server that sends something else
    // than the file will send it again.
    function reportDownloadFailure(error, retry) {
        console.error(error);
        if (error instanceof WrongAnswer) {
            showPanel(`${error.message}. Trying again will not help: the site's server needs mending.`);
            return;
        }
        const words = error instanceof DownloadFailure ? error.message : `The demo could not be loaded: ${error}`;
        showPanel(`${words}. Check the connection and try again.`, { retry });
    }

    // The code: its download starts at once, beside the loader's; the runtime hands over what the
    // module imports once the loader runs (instantiateWasm), and the module compiles while it arrives.
    let codeResponse = PageDownloads.fetchFile(codeFile, codeFile);
    codeResponse.catch(() => {}); // reported where it is awaited
    let imports = null;
    let receiveInstance = null;

    function instantiateCode() {
        showStatus('Loading the demo…');
        PageDownloads.instantiate(codeFile, codeResponse, imports,
                                  (loaded, total) => showStatus(progressText('Loading the demo', loaded, total)))
            .then((result) => {
                showStatus('');
                receiveInstance(result.instance, result.module);
            })
            .catch((error) => reportDownloadFailure(error, () => {
                codeResponse = PageDownloads.fetchFile(codeFile, codeFile);
                codeResponse.catch(() => {});
                instantiateCode();
            }));
    }

    // How the program's life ends on the page; only the first word counts.
    let finished = false;
    let graphicsLost = false;

    // Nothing may go on playing or covering the screen once the program is gone.
    function stopEverything() {
        clearTimeout(soundHeldTimer);
        framesStalled = false;
        if (typeof module.stopSound === 'function') {
            module.stopSound();
        }
        if (document.fullscreenElement && document.exitFullscreen) {
            document.exitFullscreen().catch(() => {});
        }
    }

    function demoEnded() {
        if (finished) {
            return;
        }
        finished = true;
        stopEverything();
        if (graphicsLost) {
            showPanel('The graphics were lost: the browser took the demo\'s 3D graphics away, so it could not go on.',
                      { again: true });
        } else {
            showPanel('The demo has ended.', { again: true });
        }
        offerLog();
    }

    function demoCrashed(reason) {
        if (finished) {
            return;
        }
        finished = true;
        stopEverything();
        showPanel(`The demo stopped because of an error: ${reason}`, { again: true });
        offerLog();
    }

    function reasonOf(what) {
        if (what instanceof Error) {
            return what.message;
        }
        return typeof what === 'number' ? 'an exception nothing caught' : String(what);
    }

    // Whatever escapes the program once it runs is a crash; the runtime's own way of ending
    // (ExitStatus, "unwind") is not.
    function isRuntimeExit(what) {
        return what === 'unwind' || (what && what.name === 'ExitStatus');
    }
    // Before it runs, an error of the runtime is a failed load (demo-debug's overlay files come
    // through the runtime's own download).
    window.addEventListener('error', (event) => {
        const what = event.error !== undefined && event.error !== null ? event.error : event.message;
        if (isRuntimeExit(what) || finished) {
            return;
        }
        if (module.calledRun) {
            demoCrashed(reasonOf(what));
        } else if (ended.hidden) {
            showPanel(`The demo could not be loaded: ${reasonOf(what)}. Check the connection and try again.`,
                      { retry: () => location.reload() });
        }
    });
    window.addEventListener('unhandledrejection', (event) => {
        if (module.calledRun && !isRuntimeExit(event.reason)) {
            demoCrashed(reasonOf(event.reason));
        }
    });

    // The browser may take the canvas's graphics away at any time; the program then ends (its
    // window is asked to close) and the page says why.
    document.getElementById('canvas').addEventListener('webglcontextlost', () => {
        graphicsLost = true;
    });

    // demo-debug appends to default-log.txt in the module's in-memory file system; once it has
    // ended, the viewer can keep that file.
    function offerLog() {
        const fs = module.FS;
        let text = null;
        try {
            text = fs ? fs.readFile('default-log.txt', { encoding: 'utf8' }) : null;
        } catch {
            text = null; // no log was written
        }
        if (text === null) {
            return;
        }
        saveLog.hidden = false;
        saveLog.onclick = () => {
            const link = document.createElement('a');
            link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
            link.download = 'default-log.txt';
            link.click();
            URL.revokeObjectURL(link.href);
        };
    }

    // The sound held back while the page is in view (the browser or the system suspended it): the
    // demo waits for it, and a click, a tap or a key gives the browser the gesture it may want to
    // let it go on (a touch's pointerdown is not one: its click is).
    let soundHeldTimer = 0;
    const goOnEvents = ['click', 'keydown'];
    function presenceChanged(reasons) {
        clearTimeout(soundHeldTimer);
        goOnEvents.forEach((type) => document.removeEventListener(type, resumeSound));
        if (finished) {
            return;
        }
        if (reasons.sound && !reasons.hidden && !reasons.frozen && firstFrameShown) {
            soundHeldTimer = setTimeout(() => {
                showStatus('Paused: the browser has stopped the sound. Click to go on.');
                goOnEvents.forEach((type) => document.addEventListener(type, resumeSound));
            }, 1000);
        } else if (firstFrameShown) {
            showStatus('');
        }
    }
    function resumeSound() {
        if (typeof module.resumeSound === 'function') {
            module.resumeSound();
        }
    }

    let firstFrameShown = false;
    const module = {
        canvas: document.getElementById('canvas'),
        print: (text) => console.log(text),
        // The program's standard error carries its diagnostics, not failures of the page.
        printErr: (text) => console.warn(text),
        // The runtime reports its preparations here (unpacking demo-debug's overlay files), then
        // "Running..." as it calls main, when there is nothing left to wait for.
        setStatus: (text) => {
            if (!finished) {
                showStatus(text && !text.startsWith('Running') ? `Loading… ${text}` : '');
            }
        },
        instantiateWasm(moduleImports, receive) {
            imports = moduleImports;
            receiveInstance = receive;
            instantiateCode();
            return {};
        },
        onDialogShown: fetchArchive,
        // "Demo" was chosen: the start-up runs until the first frame, the archive's arrival first.
        onDemoChosen: () => showStatus(archive.state === 'handed' ? '' : 'Starting the demo…'),
        awaitArchive: () => new Promise((resolve) => {
            archive.waiter = resolve;
            if (archive.state === 'failed') {
                reportDownloadFailure(archive.failure, fetchArchive);
            } else if (archive.state === 'loading') {
                showStatus(progressText('Loading the pictures and music', archive.loaded, archive.total));
            } else if (archive.state === 'idle') {
                fetchArchive();
            }
            handArchiveOver();
        }),
        onFramePresented: () => {
            if (!firstFrameShown) {
                firstFrameShown = true;
                showStatus('');
            }
        },
        onPresenceChanged: presenceChanged,
        // The browser gives the page no frames although it is in view: the demo runs on a timer.
        onFramesStalled: (stalled) => {
            framesStalled = stalled && !finished;
            showStatus(statusText);
        },
        onDemoEnded: demoEnded,
        onExit: demoEnded,
        onAbort: (what) => demoCrashed(reasonOf(what)),
    };

    // Runs a downloaded script as the page's own; resolves once it has run. Its address is let go
    // then: what the script made outlives it.
    function runScript(file, text) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            const url = URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
            script.onload = () => {
                URL.revokeObjectURL(url);
                resolve();
            };
            script.onerror = () => {
                URL.revokeObjectURL(url);
                script.remove();
                reject(new DownloadFailure(file, 'could not be run'));
            };
            script.src = url;
            document.body.appendChild(script);
        });
    }

    // The scripts are downloaded as the other files are (a stall given up, each answer checked),
    // then run in order: demo-debug's shader editor first, so that it is in the module from the
    // start, then the loader, which finds the code beside the page. demo-debug's overlay files come
    // in a package of their own, which its loader would fetch without a bound: the page fetches it
    // beside the loader and hands it over.
    const editorFile = moduleName === 'demo-debug' ? 'page_debug_editor.js' : null;
    const packageFile = moduleName === 'demo-debug' ? `${moduleName}.data` : null;
    let editorAttached = false;
    function loadScripts() {
        const files = [
            PageDownloads.downloadScript(loaderFile, loaderFile),
            packageFile && PageDownloads.download(packageFile, packageFile, () => {}, () => true),
            editorFile && !editorAttached && PageDownloads.downloadScript(editorFile, editorFile),
        ];
        Promise.all(files).then(async ([loaderText, packageBytes, editorText]) => {
            if (editorText) {
                await runScript(editorFile, editorText);
                PageDebugEditor.attach(module);
                editorAttached = true;
            }
            if (packageBytes) {
                module.getPreloadedPackage = (name, size) =>
                    name.endsWith(packageFile) && packageBytes.byteLength === size ? packageBytes.buffer : null;
            }
            await runScript(loaderFile, loaderText);
        }).catch((error) => reportDownloadFailure(error, loadScripts));
    }
    loadScripts();
    return module;
})();
