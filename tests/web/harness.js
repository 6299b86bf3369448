// What every browser test of the web build needs: the build folder served over HTTP on the loopback
// interface, a browser of its own, and a page whose console errors, uncaught exceptions and failed
// requests are collected so that a test can demand there were none. The browser is Debian's headless
// Chromium (driven over the DevTools protocol), or with DEMO_BROWSER=firefox Debian's Firefox ESR on
// the X display in DISPLAY (driven over WebDriver BiDi): headless Firefox offers no WebGL 2 here.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const fsp = require('node:fs/promises');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

// The web build folder (CTest passes it) and the browsers (Debian's chromium-headless-shell and
// firefox-esr).
const webDir = process.env.DEMO_WEB_DIR || path.resolve(__dirname, '../../build/web');
const engine = process.env.DEMO_BROWSER === 'firefox' ? 'firefox' : 'chromium';
const chromium = process.env.DEMO_CHROMIUM || '/usr/bin/chromium-headless-shell';
const firefox = process.env.DEMO_FIREFOX || '/usr/bin/firefox-esr';

const mimeTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.zip': 'application/zip',
    '.json': 'application/json',
    '.txt': 'text/plain; charset=utf-8',
};

// What goes wrong with a file's download, as a viewer's line or server makes it go wrong:
//   { status: 503 }        the server answers with that error instead of the file
//   { cut: true }          the server announces the whole file, sends half of it and hangs up
//   { stall: true }        the server announces the whole file, sends half of it and then nothing
//                          more, keeping the connection open
//   { body: Buffer, type } the server sends these bytes instead of the file's (as `type`, else as
//                          the file's type)
// Keyed by the file's path in the address ('/demo.wasm'); a test may change the map at any time.
function serveFault(fault, response, bytes, type) {
    if (fault.status) {
        response.writeHead(fault.status, { 'Cache-Control': 'no-store' }).end();
    } else if (fault.cut || fault.stall) {
        response.writeHead(200, { 'Content-Type': type, 'Content-Length': bytes.length, 'Cache-Control': 'no-store' });
        response.write(bytes.subarray(0, Math.floor(bytes.length / 2)), () => {
            if (fault.cut) {
                response.destroy();
            }
        });
    } else {
        response.writeHead(200, { 'Content-Type': fault.type || type, 'Content-Length': fault.body.length, 'Cache-Control': 'no-store' });
        response.end(fault.body);
    }
}

// The files a server set up as the viewer's guide says sends gzip-compressed to browsers that take
// it: the code and the page's text (the archive is compressed already).
const compressible = new Set(['.html', '.js', '.css', '.wasm', '.data']);

// Serves `folder` read-only on 127.0.0.1 at a port the system picks. Resolves to
// { url, requests, faults, close() }: `requests` lists every path asked for, in order; `faults` is
// the map of serveFault. With `compress`, compressible files go out gzip-compressed (each made once).
async function serveFolder(folder, { compress = false } = {}) {
    const root = path.resolve(folder);
    const requests = [];
    const faults = new Map();
    const compressed = new Map();
    const gzipped = async (file) => {
        if (!compressed.has(file)) {
            compressed.set(file, zlib.gzipSync(await fsp.readFile(file), { level: 9 }));
        }
        return compressed.get(file);
    };
    const server = http.createServer(async (request, response) => {
        const urlPath = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        const file = path.join(root, urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath);
        requests.push(urlPath);
        if (request.method !== 'GET' && request.method !== 'HEAD') {
            response.writeHead(405).end();
            return;
        }
        const fault = faults.get(urlPath);
        if (fault) {
            serveFault(fault, response, fault.cut || fault.stall ? await fsp.readFile(file) : null,
                       mimeTypes[path.extname(file)] || 'application/octet-stream');
            return;
        }
        if (file !== root && !file.startsWith(root + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        try {
            const stat = await fsp.stat(file);
            if (!stat.isFile()) {
                throw new Error('not a file');
            }
            if (compress && compressible.has(path.extname(file)) &&
                /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
                const body = await gzipped(file);
                response.writeHead(200, {
                    'Content-Type': mimeTypes[path.extname(file)] || 'application/octet-stream',
                    'Content-Encoding': 'gzip',
                    'Content-Length': body.length,
                    'Cache-Control': 'no-store',
                });
                response.end(request.method === 'HEAD' ? undefined : body);
                return;
            }
            response.writeHead(200, {
                'Content-Type': mimeTypes[path.extname(file)] || 'application/octet-stream',
                'Content-Length': stat.size,
                'Cache-Control': 'no-store',
            });
            if (request.method === 'HEAD') {
                response.end();
            } else {
                fs.createReadStream(file).pipe(response);
            }
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', resolve);
    });
    const { port } = server.address();
    return {
        url: `http://127.0.0.1:${port}/`,
        requests,
        faults,
        close: () => new Promise((resolve) => {
            server.close(resolve);
            server.closeAllConnections();
        }),
    };
}

// A sound server of the browser's own whose only output plays into nothing, in real time: Firefox
// plays Web Audio only through a sound server, and without one its AudioContext never runs. Resolves
// to { address, stop() }.
async function startSoundServer(folder) {
    const socket = path.join(folder, 'pulse-native');
    const server = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=false',
        '--disable-shm=true', '-F', '/dev/null', '--load=module-null-sink sink_name=nowhere',
        `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`],
    { stdio: 'ignore', env: { ...process.env, XDG_RUNTIME_DIR: folder, HOME: folder } });
    const gone = new Promise((resolve) => server.once('exit', resolve));
    for (let waited = 0; !fs.existsSync(socket); waited += 50) {
        if (waited > 10000 || server.exitCode !== null) {
            server.kill();
            throw new Error('the sound server for Firefox did not start (is pulseaudio installed?)');
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return { address: `unix:${socket}`, stop: async () => { server.kill(); await gone; } };
}

// Firefox ESR on the X display in DISPLAY, with a fresh profile and a sound server of its own.
async function launchFirefox(profile) {
    if (!process.env.DISPLAY) {
        throw new Error('Firefox runs the browser tests on an X display (DISPLAY is not set; xvfb-run gives one)');
    }
    const sound = await startSoundServer(profile);
    try {
        const browser = await puppeteer.launch({
            browser: 'firefox',
            executablePath: firefox,
            headless: false,
            userDataDir: path.join(profile, 'firefox'),
            env: { ...process.env, PULSE_SERVER: sound.address },
            extraPrefsFirefox: {
                // The machine's closed network: nothing to look for, update or report.
                'app.update.enabled': false,
                'browser.safebrowsing.malware.enabled': false,
                'browser.safebrowsing.phishing.enabled': false,
                'datareporting.policy.dataSubmissionEnabled': false,
                'network.captive-portal-service.enabled': false,
            },
        });
        return { browser, stopSound: sound.stop };
    } catch (error) {
        await sound.stop();
        throw error;
    }
}

// A headless Chromium with a fresh profile. It renders WebGL with SwiftShader, so no GPU is needed;
// it plays audio only after a user gesture, as a visitor's would.
function launchChromium(profile) {
    return puppeteer.launch({
        executablePath: chromium,
        headless: 'shell',
        userDataDir: profile,
        args: [
            '--no-sandbox',
            '--use-angle=swiftshader',
            '--enable-unsafe-swiftshader',
            '--disable-background-networking',
            '--disable-component-update',
            '--no-first-run',
            '--disable-sync',
            '--disable-quic',
        ],
    });
}

// The browser of DEMO_BROWSER with a fresh profile that it deletes on close.
async function launchBrowser() {
    const profile = await fsp.mkdtemp(path.join(os.tmpdir(), 'demo-web-test-'));
    let browser;
    let stopSound = async () => {};
    try {
        if (engine === 'firefox') {
            ({ browser, stopSound } = await launchFirefox(profile));
        } else {
            browser = await launchChromium(profile);
        }
    } catch (error) {
        await fsp.rm(profile, { recursive: true, force: true });
        throw error;
    }
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        await stopSound();
        await fsp.rm(profile, { recursive: true, force: true });
    };
    return browser;
}

// Hides a WebGL extension from the page, as a browser or GPU without it would: the demo then takes
// its other path (BC7 textures decoded to RGBA8 before they are uploaded).
function hideExtension(name) {
    return (tab) => tab.evaluateOnNewDocument((hidden) => {
        const prototype = WebGL2RenderingContext.prototype;
        const supported = prototype.getSupportedExtensions;
        const get = prototype.getExtension;
        prototype.getSupportedExtensions = function withoutHidden() {
            return (supported.call(this) || []).filter((extension) => extension !== hidden);
        };
        prototype.getExtension = function unlessHidden(extension) {
            return extension === hidden ? null : get.call(this, extension);
        };
    }, name);
}

// Opens `url` in a new tab. `problems` fills with every console error, uncaught exception, failed
// request and error response of the page from its first request on. `prepare(page)` runs before
// the page is opened (scripts to inject before the page's own, emulated conditions).
async function openPage(browser, url, { width = 1280, height = 720, prepare = null } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    if (prepare) {
        await prepare(page);
    }
    const problems = [];
    page.on('console', (message) => {
        if (message.type() === 'error') {
            problems.push(`console error: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
    page.on('requestfailed', (request) =>
        problems.push(`request failed: ${request.url()} (${request.failure()?.errorText})`));
    page.on('response', (response) => {
        if (response.status() >= 400) {
            problems.push(`HTTP ${response.status()}: ${response.url()}`);
        }
    });
    await page.goto(url, { waitUntil: 'load' });
    return { page, problems };
}

// How long a failure's report waits for the page to tell its state: a page whose main thread is stuck
// (a script that never returns, a browser deadlocked inside a call of the page) never answers, and the
// report must still come.
const kPageStateTimeout = 3000;

// What the page is doing, as one line for a failure's report: the demo time (-1 before the clock has
// started), why the page counts itself away, the sound output's state, the status line, the page's
// visibility, and when the last frame was presented. Never waits longer than `timeout` ms for it.
async function pageState(page, { timeout = kPageStateTimeout } = {}) {
    const reading = page.evaluate(() => {
        const read = (what) => {
            try {
                return what();
            } catch (error) {
                return `(${error.message})`;
            }
        };
        const module = window.Module;
        const presentedAt = read(() => module.lastFramePresentedAt ?? null);
        return {
            demoTime: read(() => module._demo_web_demo_time()),
            presence: read(() => module.pagePresence.reasons),
            sound: read(() => (module.audioContext ? module.audioContext.state : 'none')),
            status: read(() => document.getElementById('status').textContent),
            visibility: document.visibilityState,
            framesPresented: read(() => module.presentedFrames ?? 0),
            lastFrame: typeof presentedAt === 'number'
                ? `${((performance.now() - presentedAt) / 1000).toFixed(2)} s ago` : presentedAt,
        };
    });
    let timer;
    const silence = new Promise((resolve) => {
        timer = setTimeout(resolve, timeout, null);
    });
    try {
        const state = await Promise.race([reading, silence]);
        return state === null ? `the page does not answer (nothing within ${timeout / 1000} s)` : JSON.stringify(state);
    } catch (error) {
        return `the page's state could not be read: ${error.message}`;
    } finally {
        clearTimeout(timer);
    }
}

// Waits until `predicate(...args)` holds in the page (or, given a selector, until an element matches
// it), for at most `timeout` ms. `what` names what is waited for: a wait in vain fails with it and the
// page's state, so that a hang says where it hung and what the page was doing.
async function waitForPage(page, predicate, { what, timeout, polling }, ...args) {
    if (!what || !(timeout > 0) || !Number.isFinite(timeout)) {
        throw new Error(`a wait needs a name and a finite timeout (${what}, ${timeout})`);
    }
    try {
        if (typeof predicate === 'string') {
            return await page.waitForSelector(predicate, { timeout });
        }
        return await page.waitForFunction(predicate, polling ? { timeout, polling } : { timeout }, ...args);
    } catch (error) {
        throw new Error(`waited in vain for ${what} (${error.message}); the page: ${await pageState(page)}`,
                        { cause: error });
    }
}

// Waits until the module's runtime has started main, or the page has given up (it cannot run here,
// the module could not be loaded, or the program already ended); resolves to whether main started.
async function waitForMainStarted(page) {
    await waitForPage(page,
        () => (window.Module && window.Module.calledRun === true) || !document.getElementById('ended').hidden,
        { what: 'main to start', timeout: 60000 });
    return page.evaluate(() => window.Module.calledRun === true);
}

// Serves the web build (`serving` as for serveFolder), launches the browser, runs
// `body({ browser, server })`, and tears both down whatever the outcome.
async function withWebBuild(body, serving = {}) {
    const server = await serveFolder(webDir, serving);
    let browser;
    try {
        browser = await launchBrowser();
        return await body({ browser, server });
    } finally {
        if (browser) {
            await browser.close();
        }
        await server.close();
    }
}

module.exports = {
    webDir, engine, serveFolder, launchBrowser, hideExtension, openPage, pageState, waitForPage, waitForMainStarted,
    withWebBuild,
};
