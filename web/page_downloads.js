// The page's downloads: each tells how far it got, checks that everything the server announced
// arrived, and fails with the file's name and what went wrong in words a viewer can read.
'use strict';

var PageDownloads = (function () {
    class DownloadFailure extends Error {
        constructor(file, reason) {
            super(`${file} ${reason}`);
            this.file = file;
            this.reason = reason;
        }
    }

    function megabytes(bytes) {
        return `${(bytes / 1e6).toFixed(1)} MB`;
    }

    // The length the server announced for the bytes as they arrive. Unknown when it sent none, and
    // for a compressed transfer, whose announced length is that of the compressed bytes.
    function announcedLength(response) {
        if (response.headers.get('Content-Encoding')) {
            return null;
        }
        const length = Number(response.headers.get('Content-Length'));
        return Number.isInteger(length) && length > 0 ? length : null;
    }

    async function fetchFile(file, url) {
        let response;
        try {
            response = await fetch(url, { credentials: 'same-origin' });
        } catch (error) {
            throw new DownloadFailure(file, `could not be downloaded: the server could not be reached (${error.message})`);
        }
        if (!response.ok) {
            const answer = `${response.status} ${response.statusText}`.trim();
            throw new DownloadFailure(file, `could not be downloaded: the server answered "${answer}"`);
        }
        return response;
    }

    // Reads a response's body to its end, telling progress(loaded, total) as it arrives (total null
    // when unknown). Resolves to the bytes, or only to their count when `keep` is false.
    async function readBody(file, response, progress, keep) {
        const total = announcedLength(response);
        const chunks = [];
        let loaded = 0;
        if (response.body && typeof response.body.getReader === 'function') {
            const reader = response.body.getReader();
            for (;;) {
                let part;
                try {
                    part = await reader.read();
                } catch (error) {
                    throw new DownloadFailure(file, `stopped arriving after ${megabytes(loaded)} (${error.message})`);
                }
                if (part.done) {
                    break;
                }
                loaded += part.value.length;
                if (keep) {
                    chunks.push(part.value);
                }
                progress(loaded, total);
            }
        } else {
            const whole = new Uint8Array(await response.arrayBuffer());
            loaded = whole.length;
            chunks.push(whole);
            progress(loaded, total);
        }
        if (total !== null && loaded !== total) {
            throw new DownloadFailure(file, `arrived incomplete: ${megabytes(loaded)} of ${megabytes(total)}`);
        }
        if (!keep) {
            return loaded;
        }
        if (chunks.length === 1) {
            return chunks[0];
        }
        const bytes = new Uint8Array(loaded);
        let at = 0;
        for (const chunk of chunks) {
            bytes.set(chunk, at);
            at += chunk.length;
        }
        return bytes;
    }

    // Downloads `url` whole; resolves to its bytes. An XMLHttpRequest rather than a fetch: reading a
    // fetch's body to its end through a stream reader, Chromium now and then reports the request as
    // aborted at the moment it completes, though every byte arrived.
    function download(file, url, progress) {
        return new Promise((resolve, reject) => {
            const request = new XMLHttpRequest();
            request.open('GET', url);
            request.responseType = 'arraybuffer';
            let total = null;
            request.onprogress = (event) => {
                total = event.lengthComputable ? event.total : null;
                progress(event.loaded, total);
            };
            request.onload = () => {
                if (request.status !== 200) {
                    const answer = `${request.status} ${request.statusText}`.trim();
                    reject(new DownloadFailure(file, `could not be downloaded: the server answered "${answer}"`));
                    return;
                }
                const bytes = new Uint8Array(request.response);
                // A compressed transfer announces the compressed length, which says nothing here.
                const announced = request.getResponseHeader('Content-Encoding') ? null : total;
                if (announced !== null && bytes.length !== announced) {
                    reject(new DownloadFailure(file, `arrived incomplete: ${megabytes(bytes.length)} of ${megabytes(announced)}`));
                    return;
                }
                resolve(bytes);
            };
            request.onerror = () => reject(new DownloadFailure(file, 'stopped arriving: the connection failed or was cut'));
            request.onabort = request.onerror;
            request.send();
        });
    }

    // Instantiates the WebAssembly module that `response` (a promise of fetchFile's answer) brings,
    // with `imports`. Where the server names it application/wasm (browsers insist on that) the code
    // compiles while it arrives, and the browser may keep the compiled code for the next visit;
    // elsewhere it compiles once it has arrived.
    async function instantiate(file, response, imports, progress) {
        const answer = await response;
        const type = (answer.headers.get('Content-Type') || '').split(';')[0].trim();
        if (typeof WebAssembly.instantiateStreaming === 'function' && type === 'application/wasm' && answer.body) {
            // A copy of the stream only counts what arrives, for the progress and the length check.
            const counted = readBody(file, answer.clone(), progress, false);
            counted.catch(() => {}); // awaited below
            try {
                const result = await WebAssembly.instantiateStreaming(answer, imports);
                await counted;
                return result;
            } catch (error) {
                await counted; // a short download says so, rather than what the compiler made of it
                throw error instanceof DownloadFailure ? error : new DownloadFailure(file, `arrived damaged (${error.message})`);
            }
        }
        const bytes = await readBody(file, answer, progress, true);
        try {
            return await WebAssembly.instantiate(bytes, imports);
        } catch (error) {
            throw new DownloadFailure(file, `arrived damaged (${error.message})`);
        }
    }

    return { DownloadFailure, megabytes, fetchFile, download, instantiate };
})();
