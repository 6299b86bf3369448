// Loads the demo's module into the page and tells the visitor where it stands: loading, running, ended.
// "?debug" in the address runs demo-debug (with its overlay's files) instead of the release.
'use strict';

var Module = (function () {
    const moduleName = new URLSearchParams(location.search).has('debug') ? 'demo-debug' : 'demo';
    const status = document.getElementById('status');
    const ended = document.getElementById('ended');

    function showStatus(text) {
        status.textContent = text;
    }

    function showEnded() {
        showStatus('');
        ended.hidden = false;
        offerLog();
        document.getElementById('play-again').focus();
    }

    document.getElementById('play-again').addEventListener('click', () => location.reload());

    // demo-debug appends to default-log.txt in the module's in-memory file system; once it has
    // ended, the visitor can keep that file.
    const saveLog = document.getElementById('save-log');
    function offerLog() {
        const fs = window.Module && window.Module.FS;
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

    // The module is mostly the archive it carries, so its download is what the visitor waits for:
    // it is fetched here, telling how far it got, then handed to the runtime.
    function fetchWithProgress(url) {
        return new Promise((resolve, reject) => {
            const request = new XMLHttpRequest();
            request.open('GET', url);
            request.responseType = 'arraybuffer';
            request.onprogress = (event) => {
                showStatus(event.lengthComputable
                    ? `Loading… ${Math.floor((event.loaded * 100) / event.total)} %`
                    : `Loading… ${(event.loaded / 1048576).toFixed(1)} MB`);
            };
            request.onload = () => {
                if (request.status === 200) {
                    resolve(request.response);
                } else {
                    reject(new Error(`${url}: ${request.status} ${request.statusText}`));
                }
            };
            request.onerror = () => reject(new Error(`${url} could not be loaded`));
            request.send();
        });
    }

    const module = {
        canvas: document.getElementById('canvas'),
        print: (text) => console.log(text),
        // The program's standard error carries its diagnostics, not failures of the page.
        printErr: (text) => console.warn(text),
        // The runtime reports the download of demo-debug's preloaded files here, then "Running..."
        // as it calls main, when there is nothing left to wait for.
        setStatus: (text) => showStatus(text && !text.startsWith('Running') ? 'Loading… ' + text : ''),
        instantiateWasm(imports, receiveInstance) {
            fetchWithProgress(moduleName + '.wasm')
                .then((bytes) => {
                    showStatus('Loading… starting');
                    return WebAssembly.instantiate(bytes, imports);
                })
                .then((result) => {
                    showStatus('');
                    receiveInstance(result.instance, result.module);
                })
                .catch((error) => {
                    showStatus('The demo could not be loaded.');
                    console.error(error);
                });
            return {};
        },
        onDemoEnded: showEnded,
        onExit: showEnded,
        onAbort: showEnded,
    };

    const script = document.createElement('script');
    script.src = moduleName + '.js';
    script.onerror = () => {
        showStatus('The demo could not be loaded.');
        console.error(`${script.src} could not be loaded`);
    };
    document.body.appendChild(script);
    return module;
})();
