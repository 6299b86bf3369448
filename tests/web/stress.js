// Runs the whole browser suite (every ctest test of build/web: both engines, the page's tests and the
// graphics suite) several times over with every core kept busy, as a many-core machine's test command
// runs it, and reports every failure (the test, the run, the first lines of what it printed) and the
// slowest run of each test. A pass here is a first-try pass: nothing is run again.
//
//   node tests/web/stress.js [runs] [--quick] [--jobs J] [--build DIR]
//
//   runs      how many times the suite runs (default 5)
//   --quick   leaves out the tests labelled slow (ctest -LE slow) for a quick check
//   --jobs J  ctest's -j (default max(12, the number of cores)); every browser test asks for two
//             processors, so at least six run at a time whatever the cores
//   --build   the web build folder (default build/web beside the sources)
//
// Exits with 1 when any test failed in any run (or ctest itself failed). Each run's ctest output and
// JUnit report stay in the folder printed at the start.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// Every browser test declares PROCESSORS 2 (tests/web/web_tests.cmake): ctest runs as many at once as
// pairs of processors fit into its -j.
const kProcessorsPerTest = 2;
const kLeastConcurrentTests = 6;
const kShownLines = 20;

function usage(problem) {
    console.error(`${problem}\nusage: node tests/web/stress.js [runs] [--quick] [--jobs J] [--build DIR]`);
    process.exit(2);
}

function parseArguments(argv) {
    const options = {
        runs: 5,
        quick: false,
        jobs: Math.max(kLeastConcurrentTests * kProcessorsPerTest, os.availableParallelism()),
        build: path.resolve(__dirname, '../../build/web'),
    };
    for (let i = 0; i < argv.length; ++i) {
        const argument = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) {
                usage(`${argument} needs a value`);
            }
            return argv[++i];
        };
        if (argument === '--quick') {
            options.quick = true;
        } else if (argument === '--jobs') {
            options.jobs = Number(value());
        } else if (argument === '--build') {
            options.build = path.resolve(value());
        } else if (/^\d+$/.test(argument)) {
            options.runs = Number(argument);
        } else {
            usage(`unknown argument ${argument}`);
        }
    }
    if (!(options.runs >= 1) || !Number.isInteger(options.jobs) || options.jobs < kProcessorsPerTest) {
        usage('runs must be at least 1 and --jobs a whole number of at least 2');
    }
    if (!fs.existsSync(path.join(options.build, 'CTestTestfile.cmake'))) {
        usage(`${options.build} is no configured build folder (scripts/build-web.sh makes build/web)`);
    }
    return options;
}

function unescapeXml(text) {
    return text.replace(/&(lt|gt|quot|apos|amp|#(\d+)|#x([0-9a-fA-F]+));/g, (entity, name, decimal, hex) => {
        if (decimal) {
            return String.fromCodePoint(Number(decimal));
        }
        if (hex) {
            return String.fromCodePoint(Number.parseInt(hex, 16));
        }
        return { lt: '<', gt: '>', quot: '"', apos: "'", amp: '&' }[name];
    });
}

// The test cases of ctest's JUnit report: { name, seconds, status ('run', 'fail', 'skipped', ...),
// message, output }.
function readJunit(file) {
    const xml = fs.readFileSync(file, 'utf8');
    const cases = [];
    const testcase = /<testcase\s+([^>]*?)(\/>|>([\s\S]*?)<\/testcase>)/g;
    for (const [, attributeText, , body = ''] of xml.matchAll(testcase)) {
        const attributes = Object.fromEntries([...attributeText.matchAll(/(\w+)="([^"]*)"/g)]
            .map(([, key, value]) => [key, unescapeXml(value)]));
        const failure = /<failure\s+message="([^"]*)"/.exec(body);
        const output = /<system-out>([\s\S]*?)<\/system-out>/.exec(body);
        cases.push({
            name: attributes.name,
            seconds: Number(attributes.time),
            status: attributes.status,
            message: failure ? unescapeXml(failure[1]) : '',
            output: output ? unescapeXml(output[1]) : '',
        });
    }
    return cases;
}

// The lines that say what went wrong: from the first failed subtest on (node's test runner prints
// its passes first), else from the start.
function firstLines(output) {
    const lines = output.split('\n');
    const failed = lines.findIndex((line) => /^\s*not ok\b/.test(line));
    return lines.slice(Math.max(failed, 0), Math.max(failed, 0) + kShownLines).filter((line) => line.trim() !== '');
}

// How many tests ctest runs at this moment: each is a child process of its own.
function runningTests(ctestPid) {
    let count = 0;
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) {
            continue;
        }
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            // The parent's pid follows the command's name (in parentheses, which may hold spaces).
            const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            count += parent === ctestPid ? 1 : 0;
        } catch {
            // The process ended meanwhile.
        }
    }
    return count;
}

// Why each failed test failed as ctest's summary says it ("Failed", "Timeout", "Not Run", ...): the
// JUnit report leaves a timeout's message empty.
function failureReasons(logFile) {
    const reasons = new Map();
    for (const [, name, reason] of fs.readFileSync(logFile, 'utf8').matchAll(/^\s+\d+ - (\S+) \((.+)\)$/gm)) {
        reasons.set(name, reason);
    }
    return reasons;
}

// One run of the suite: resolves to { cases, exitCode, seconds, peak, crowded } where `peak` is the
// most tests running at once and `crowded` the share of the run's time with at least six running.
// A test ctest could not run counts as failed, as ctest counts it.
function runSuite(options, run, folder) {
    const junit = path.join(folder, `run-${run}.xml`);
    const logFile = path.join(folder, `run-${run}.log`);
    const log = fs.openSync(logFile, 'w');
    const args = ['--test-dir', options.build, '-j', String(options.jobs), '--output-junit', junit,
        ...(options.quick ? ['-LE', 'slow'] : [])];
    const started = Date.now();
    const ctest = spawn('ctest', args, { stdio: ['ignore', log, log] });
    const forward = (signal) => ctest.kill(signal);
    process.on('SIGINT', forward);
    process.on('SIGTERM', forward);
    let samples = 0;
    let crowdedSamples = 0;
    let peak = 0;
    const sampler = setInterval(() => {
        const running = runningTests(ctest.pid);
        peak = Math.max(peak, running);
        samples += 1;
        crowdedSamples += running >= kLeastConcurrentTests ? 1 : 0;
    }, 1000);
    return new Promise((resolve) => {
        ctest.on('exit', (code, signal) => {
            clearInterval(sampler);
            process.off('SIGINT', forward);
            process.off('SIGTERM', forward);
            fs.closeSync(log);
            const reasons = failureReasons(logFile);
            const cases = fs.existsSync(junit) ? readJunit(junit) : [];
            for (const testcase of cases) {
                testcase.failed = testcase.status === 'fail' || testcase.status === 'notrun';
                testcase.message = reasons.get(testcase.name) || testcase.message;
            }
            resolve({
                cases,
                exitCode: code ?? signal,
                seconds: (Date.now() - started) / 1000,
                peak,
                crowded: samples > 0 ? crowdedSamples / samples : 0,
            });
        });
    });
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-web-stress-'));
    const atOnce = Math.floor(options.jobs / kProcessorsPerTest);
    console.log(`${options.runs} runs of the browser suite in ${options.build}${options.quick ? ' without the slow tests' : ''}, ` +
                `ctest -j ${options.jobs} (${atOnce} tests at a time on ${os.availableParallelism()} cores); ` +
                `outputs in ${folder}`);
    if (atOnce < kLeastConcurrentTests) {
        console.log(`note: with -j ${options.jobs} fewer than ${kLeastConcurrentTests} tests run at a time`);
    }
    const failures = [];
    const times = new Map();
    let broken = false;
    for (let run = 1; run <= options.runs; ++run) {
        const result = await runSuite(options, run, folder);
        const failed = result.cases.filter((testcase) => testcase.failed);
        console.log(`run ${run}: ${result.cases.length} tests, ${failed.length} failed, ${result.seconds.toFixed(0)} s; ` +
                    `at most ${result.peak} at once, ${kLeastConcurrentTests} or more ${(result.crowded * 100).toFixed(0)} % of the time`);
        if (result.cases.length === 0 || (result.exitCode !== 0 && failed.length === 0)) {
            console.log(`run ${run}: ctest ended with ${result.exitCode} and no report of failed tests ` +
                        `(see ${path.join(folder, `run-${run}.log`)})`);
            broken = true;
        }
        for (const testcase of result.cases) {
            if (!times.has(testcase.name)) {
                times.set(testcase.name, []);
            }
            times.get(testcase.name).push({ run, seconds: testcase.seconds });
            if (testcase.failed) {
                failures.push({ run, ...testcase });
                console.log(`  FAILED ${testcase.name} after ${testcase.seconds.toFixed(1)} s` +
                            `${testcase.message ? ` (${testcase.message})` : ''}`);
            }
        }
    }

    console.log('\nThe slowest run of each test (seconds; the mean over the runs):');
    const slowest = [...times].map(([name, runs]) => ({
        name,
        worst: runs.reduce((a, b) => (b.seconds > a.seconds ? b : a)),
        mean: runs.reduce((sum, { seconds }) => sum + seconds, 0) / runs.length,
    })).sort((a, b) => b.worst.seconds - a.worst.seconds);
    for (const { name, worst, mean } of slowest) {
        console.log(`  ${worst.seconds.toFixed(1).padStart(7)}  (run ${worst.run}; mean ${mean.toFixed(1)})  ${name}`);
    }

    console.log(`\n${failures.length} failures in ${options.runs} runs of ${times.size} tests`);
    for (const failure of failures) {
        console.log(`\n${failure.name}, run ${failure.run}, after ${failure.seconds.toFixed(1)} s` +
                    `${failure.message ? ` (${failure.message})` : ''}:`);
        for (const line of firstLines(failure.output)) {
            console.log(`    ${line}`);
        }
    }
    process.exitCode = failures.length > 0 || broken ? 1 : 0;
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
