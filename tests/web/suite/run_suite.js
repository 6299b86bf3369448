// Runs one test program of the web build in a browser (the harness's: headless Chromium, or Firefox
// with DEMO_BROWSER=firefox), as a native test program runs from
// the shell: `node run_suite.js <loader path in the build folder> [program arguments...]` serves the
// build folder, opens suite.html with the program, writes the program's output to this process's
// and exits with the program's exit code (1 when the module aborted or the page failed).
'use strict';

const path = require('node:path');
const { webDir, serveFolder, launchBrowser } = require('../harness.js');

async function run(loader, programArguments) {
    const server = await serveFolder(webDir);
    let browser;
    try {
        browser = await launchBrowser();
        const page = await browser.newPage();
        let settle;
        const ended = new Promise((resolve) => { settle = resolve; });
        await page.exposeFunction('suiteOutput', (stream, text) => {
            (stream === 'stderr' ? process.stderr : process.stdout).write(`${text}\n`);
        });
        await page.exposeFunction('suiteEnded', (outcome) => settle(outcome));
        page.on('pageerror', (error) => settle({ aborted: `uncaught: ${error.message}` }));
        page.on('console', (message) => {
            if (message.type() === 'error') {
                process.stderr.write(`console error: ${message.text()}\n`);
            }
        });
        const folder = path.posix.dirname(loader);
        const query = new URLSearchParams({ module: path.posix.basename(loader), args: JSON.stringify(programArguments) });
        await page.goto(`${server.url}${folder}/suite.html?${query}`, { waitUntil: 'load' });
        const outcome = await ended;
        if (outcome.aborted !== undefined) {
            process.stderr.write(`the test program ended abnormally: ${outcome.aborted}\n`);
            return 1;
        }
        return outcome.exitCode;
    } finally {
        if (browser) {
            await browser.close();
        }
        await server.close();
    }
}

const [loader, ...programArguments] = process.argv.slice(2);
if (!loader) {
    process.stderr.write('usage: node run_suite.js <loader.js in the build folder> [arguments...]\n');
    process.exit(2);
}
run(loader, programArguments).then(
    (exitCode) => { process.exitCode = exitCode; },
    (error) => {
        process.stderr.write(`${error.stack || error}\n`);
        process.exitCode = 1;
    });
