// The page's downloads: each tells how far it got, checks that everything the server announced
// arrived and that what arrived is the file asked for, gives up on a connection that stops sending,
// and fails with the file's name and what went wrong in words a viewer can read.
'use strict';

var PageDownloads = (function () {
    // Trying again may help (the line failed, the download was cut short or stalled).
    class DownloadFailure extends Error {
        constructor(file, reason) {
            super(`${file} ${reason}`);
            this.file = file;
            this.reason = reason;
            this.retryable = true;
        }
    }

    // The server answered, but with something else than the file (an error page sent as a success,
    // a sign-in page, another file): trying again brings the same.
    class WrongAnswer extends DownloadFailure {
        constructor(file, what) {
            super(file, `could not be loaded: the server answered with ${what} instead of the file`);
            this.retryable = false;
        }
    }

    // How long an open connection may send nothing before the download is given up.
    const kStallSeconds = 20;

    function megabytes(bytes) {
        return `${(bytes / 1e6).toFixed(1)} MB`;
    }

    function sizeText(bytes) {
        if (bytes < 1000) {
            return `${bytes} bytes`;
        }
        return bytes < 1e5 ? `${(bytes / 1e3).toFixed(1)} kB` : megabytes(bytes);
    }

    // Whether the bytes begin as an HTML page does.
    function looksLikeHtml(bytes) {
        const start = new TextDecoder().decode(bytes.subarray(0, 256)).replace(/^\uFEFF/, '').trimStart().toLowerCase();
        return /^<(!doctype html|html|head|body)\b/.test(start);
    }

    // What came instead of the file, in words: an HTML page (by its type or its first characters),
    // else its type and size.
    function describeAnswer(type, bytes) {
        const mediaType = (type || '').split(';')[0].trim().toLowerCase();
        if (mediaType === 'text/html' || looksLikeHtml(bytes)) {
            return `an HTML page (${sizeText(bytes.length)})`;
        }
        return `${mediaType ? `a file of type ${mediaType}` : 'a file of unknown type'} (${sizeText(bytes.length)})`;
    }

    // Runs `abort` once nothing has arrived for kStallSeconds; every poke starts the wait anew.
    function stallWatch(file, abort) {
        let timer = 0;
        let stalled = false;
        const watch = {
            get stalled() {
                return stalled;
            },
            poke() {
                clearTimeout(timer);
                timer = setTimeout(() => {
                    stalled = true;
                    abort();
                }, kStallSeconds * 1000);
            },
            stop() {
                clearTimeout(timer);
            },
            // Why the download stopped after `loaded` bytes: the stall, when it was given up for
            // one, else `reason`.
            cut(loaded, reason) {
                return new DownloadFailure(file, stalled ? `stopped arriving after ${megabytes(loaded)}: nothing came for ${kStallSeconds} s`
                                                         : `stopped arriving${reason}`);
            },
        };
        watch.poke();
        return watch;
    }

    // The length the server announced for the bytes as they arrive, from the answer's headers
    // (`header(name)` reads one). Unknown when it sent none, and for a compressed transfer, whose
    // announced length is that of the compressed bytes.
    function announcedLength(header) {
        if (header('Content-Encoding')) {
            return null;
        }
        const length = Number(header('Content-Length'));
        return Number.isInteger(length) && length > 0 ? length : null;
    }

    // Fails a download that ended with `loaded` bytes of the `announced` (null: unknown).
    function checkComplete(file, loaded, announced) {
        if (announced !== null && loaded !== announced) {
            throw new DownloadFailure(file, `arrived incomplete: ${megabytes(loaded)} of ${megabytes(announced)}`);
        }
    }

    // A download that never began, in words: `why` the server gave nothing.
    function notDownloaded(file, why) {
        return new DownloadFailure(file, `could not be downloaded: ${why}`);
    }

    // A failed answer in words.
    function refusal(file, status, statusText) {
        const answer = `${status} ${statusText}`.trim();
        return notDownloaded(file, `the server answered "${answer}"`);
    }

    // Starts fetching `url`; resolves to { response, watch } once the server has answered, the
    // watch giving the download up when it stalls. Until its body is read the watch waits: the
    // browser stops taking a body nobody reads from the line, and a body left unread while the
    // page waits for its other files (the code, begun with the page, waits for the loader) has not
    // stalled.
    async function fetchFile(file, url) {
        const controller = new AbortController();
        const watch = stallWatch(file, () => controller.abort());
        let response;
        try {
            response = await fetch(url, { credentials: 'same-origin', signal: controller.signal });
        } catch (error) {
            watch.stop();
            throw watch.stalled ? watch.cut(0) : notDownloaded(file, `the server could not be reached (${error.message})`);
        }
        watch.stop();
        if (!response.ok) {
            throw refusal(file, response.status, response.statusText);
        }
        return { response, watch };
    }

    // Reads a fetched body to its end, telling progress(loaded, total) as it arrives (total null
    // when unknown). Resolves to the bytes, or only to their count when `keep` is false.
    async function readBody(file, response, watch, progress, keep) {
        const total = announcedLength((name) => response.headers.get(name));
        const chunks = [];
        let loaded = 0;
        watch.poke();
        try {
            const reader = response.body.getReader();
            for (;;) {
                let part;
                try {
                    part = await reader.read();
                } catch (error) {
                    throw watch.cut(loaded, ` after ${megabytes(loaded)} (${error.message})`);
                }
                if (part.done) {
                    break;
                }
                watch.poke();
                loaded += part.value.length;
                if (keep) {
                    chunks.push(part.value);
                }
                progress(loaded, total);
            }
        } finally {
            watch.stop();
        }
        checkComplete(file, loaded, total);
        if (!keep) {
            return loaded;
        }
        const bytes = new Uint8Array(loaded);
        let at = 0;
        for (const chunk of chunks) {
            bytes.set(chunk, at);
            at += chunk.length;
        }
        return bytes;
    }

    // Downloads `url` whole; resolves to its bytes once `isTheFile(bytes)` says they are what was
    // asked for. An XMLHttpRequest rather than a fetch: reading a fetch's body to its end through a
    // stream reader, Chromium now and then reports the request as aborted at the moment it
    // completes, though every byte arrived.
    function download(file, url, progress, isTheFile) {
        return new Promise((resolve, reject) => {
            const request = new XMLHttpRequest();
            const watch = stallWatch(file, () => request.abort());
            let loaded = 0;
            let total = null;
            request.open('GET', url);
            request.responseType = 'arraybuffer';
            request.onprogress = (event) => {
                watch.poke();
                loaded = event.loaded;
                total = event.lengthComputable ? event.total : null;
                progress(event.loaded, total);
            };
            request.onload = () => {
                watch.stop();
                if (request.status !== 200) {
                    reject(refusal(file, request.status, request.statusText));
                    return;
                }
                const bytes = new Uint8Array(request.response);
                try {
                    checkComplete(file, bytes.length, announcedLength((name) => request.getResponseHeader(name)));
                } catch (failure) {
                    reject(failure);
                    return;
                }
                if (!isTheFile(bytes)) {
                    reject(new WrongAnswer(file, describeAnswer(request.getResponseHeader('Content-Type'), bytes)));
                    return;
                }
                resolve(bytes);
            };
            request.onerror = () => {
                watch.stop();
                reject(watch.cut(loaded, ': the connection failed or was cut'));
            };
            request.onabort = () => {
                watch.stop();
                reject(watch.cut(loaded, ': the download was cancelled'));
            };
            request.send();
        });
    }

    // Downloads a script whole; resolves to its text unless the server sent a page instead.
    async function downloadScript(file, url) {
        const bytes = await download(file, url, () => {}, (body) => !looksLikeHtml(body));
        return new TextDecoder().decode(bytes);
    }

    // A WebAssembly module begins with "\0asm".
    function isWasm(bytes) {
        return bytes.length >= 4 && bytes[0] === 0 && bytes[1] === 0x61 && bytes[2] === 0x73 && bytes[3] === 0x6d;
    }

    // Instantiates the WebAssembly module that `fetched` (a promise of fetchFile's answer) brings,
    // with `imports`. Where the server names it application/wasm (browsers insist on that) the code
    // compiles while it arrives, and the browser may keep the compiled code for the next visit;
    // elsewhere it compiles once it has arrived.
    async function instantiate(file, fetched, imports, progress) {
        const { response, watch } = await fetched;
        const type = response.headers.get('Content-Type');
        const streams = typeof WebAssembly.instantiateStreaming === 'function' &&
                        (type || '').split(';')[0].trim() === 'application/wasm';
        if (streams) {
            // A copy of the stream only counts what arrives, for the progress, the stall watch and
            // the length check.
            const counted = readBody(file, response.clone(), watch, progress, false);
            counted.catch(() => {}); // awaited below
            try {
                const result = await WebAssembly.instantiateStreaming(response, imports);
                await counted;
                return result;
            } catch (error) {
                await counted; // a short download says so, rather than what the compiler made of it
                throw error instanceof DownloadFailure ? error : new DownloadFailure(file, `arrived damaged (${error.message})`);
            }
        }
        const bytes = await readBody(file, response, watch, progress, true);
        if (!isWasm(bytes)) {
            throw new WrongAnswer(file, describeAnswer(type, bytes));
        }
        try {
            return await WebAssembly.instantiate(bytes, imports);
        } catch (error) {
            throw new DownloadFailure(file, `arrived damaged (${error.message})`);
        }
    }

    return { DownloadFailure, WrongAnswer, megabytes, describeAnswer, fetchFile, download, downloadScript, instantiate };
})();
