// How fast the live desktop's page follows the pointer across a magnified bar: on the rich home
// ("--look desktop" over a copy of the shared fixture's home, magnification on), the pointer
// sweeps display 1's bottom dock with the real mouse in the headless browser, 60 moves over 2 s
// from x 384 to 1216 at page y 964 (the bar lies from 383 to 1217), each move at its time from
// the start as a hand makes them. Each sweep prints the pictures the page drew within the 2 s
// after the first move (a picture: a display's canvas given a frame's parts), as pictures a
// second, how long after the first move the first one was drawn and after the move made last
// before it (the first move lies on the bar's edge, so the bar answers it), and the frames that
// reached the page meanwhile. A measurement, not a test: it prints the figures and fails only
// when it cannot drive the page.
//
//     node sweep.mjs build/release/Moorlane.app/Contents/MacOS/moorlane [--sweeps N]
//         [--home DIR] [--fixture MAKE.SH] [--radozov PATH]
//
// --home uses that home (HOME=DIR, XDG_CONFIG_HOME=DIR/.config) as it is, instead of a fresh
// copy of the rich home (made by --fixture, by default ../shared/fixtures/rich-home/make.sh
// beside the clone) with magnification set on through radozov (by default the build's
// "radozov" link three folders above the executable). For figures that compare, run it with the
// application and the browser together on two processors (taskset -c 0,1). Exit codes: 0
// measured, 1 the application or the browser failed, 2 usage, 3 no browser.
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { findBrowser, launchBrowser, missingBrowser, startLook } from './browser.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const moorlane = args.shift();
const options = { sweeps: 5 };
while (args.length > 0) {
    const name = args.shift();
    if (name === '--sweeps') options.sweeps = Number(args.shift());
    else if (name === '--home') options.home = args.shift();
    else if (name === '--radozov') options.radozov = args.shift();
    else if (name === '--fixture') options.fixture = args.shift();
    else options.bad = name;
}
if (!moorlane || options.bad !== undefined || !(options.sweeps > 0)) {
    console.error('usage: node sweep.mjs <moorlane executable> [--sweeps N] [--home DIR] ' +
        '[--fixture MAKE.SH] [--radozov PATH]');
    process.exit(2);
}
const found = findBrowser();
if (!found) {
    console.error(missingBrowser);
    process.exit(3);
}

const delay = (ms) => new Promise((done) => setTimeout(done, ms));
const sweep = { from: 384, to: 1216, y: 964, moves: 60, seconds: 2 };

// A copy of the rich home, its config folders private as the application wants them, and
// magnification on.
function richHome() {
    const root = mkdtempSync(join(tmpdir(), 'moorlane-sweep-'));
    const home = join(root, 'home');
    const fixture = options.fixture ?? join(here, '../../../shared/fixtures/rich-home/make.sh');
    const made = spawnSync(fixture, [home], { encoding: 'utf8' });
    if (made.status !== 0) {
        throw new Error(`cannot make the rich home with ${fixture}: ${made.stderr}${made.error ?? ''}`);
    }
    const writable = (path) => {
        const mode = statSync(path).mode;
        chmodSync(path, mode | 0o200);
        if (statSync(path).isDirectory()) {
            for (const entry of readdirSync(path)) writable(join(path, entry));
        }
    };
    writable(home);
    for (const folder of [join(home, '.config'), join(home, '.config', 'Moorlane')]) {
        chmodSync(folder, 0o700);
    }
    const radozov = options.radozov ?? resolve(dirname(moorlane), '../../../radozov');
    const set = spawnSync(radozov, ['set', 'magnification', 'true'], {
        encoding: 'utf8',
        env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') },
    });
    if (set.status !== 0) {
        throw new Error(`radozov set magnification true failed: ${set.stderr}${set.stdout}`);
    }
    return { home, remove: () => rmSync(root, { recursive: true, force: true }) };
}

// Each picture the page draws and each frame that reaches it, when; the first move of a sweep.
const hook = () => {
    window.pictureTimes = [];
    window.frameTimes = [];
    window.moveTimes = [];
    new MutationObserver((records) => {
        for (const record of records) {
            if (record.target.dataset.display) window.pictureTimes.push(performance.now());
        }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-generation'] });
    const add = EventSource.prototype.addEventListener;
    EventSource.prototype.addEventListener = function (type, listener, ...rest) {
        if (type !== 'frame') return add.call(this, type, listener, ...rest);
        return add.call(this, type, (message) => {
            window.frameTimes.push(performance.now());
            listener(message);
        }, ...rest);
    };
    document.addEventListener('pointermove', () => {
        if (!window.sweeping) return;
        if (window.firstMove === undefined) window.firstMove = performance.now();
        window.moveTimes.push(performance.now());
    }, true);
};

// Until no picture came for a second.
async function rest(page) {
    for (const deadline = Date.now() + 30000; ; await delay(250)) {
        const quiet = await page.evaluate(() =>
            performance.now() - (window.pictureTimes.at(-1) ?? 0));
        if (quiet > 1000) return;
        if (Date.now() > deadline) throw new Error('the pictures do not come to rest');
    }
}

const made = options.home ? null : richHome();
const home = options.home ?? made.home;
const look = startLook(moorlane, home, 'desktop');
const { browser, close } = await launchBrowser(found);
let failed = false;
try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1600, height: 1000 });
    await page.evaluateOnNewDocument(hook);
    await page.goto(await look.url, { timeout: 120000 });
    await page.waitForSelector('canvas[data-generation]', { timeout: 120000 });
    // The docks appear, their windows fade in and the desktop rests before the first sweep.
    await delay(3000);
    const figures = [];
    for (let i = 0; i < options.sweeps; ++i) {
        await page.mouse.move(sweep.from - 200, sweep.y - 300);
        await rest(page);
        await page.evaluate(() => {
            window.firstMove = undefined;
            window.moveTimes = [];
            window.sweeping = true;
        });
        const started = Date.now();
        for (let step = 0; step < sweep.moves; ++step) {
            const x = sweep.from + (sweep.to - sweep.from) * step / (sweep.moves - 1);
            await page.mouse.move(x, sweep.y);
            await delay(Math.max(0, started + (step + 1) * sweep.seconds * 1000 / sweep.moves -
                Date.now()));
        }
        await delay(300);
        const seen = await page.evaluate((span) => {
            window.sweeping = false;
            const from = window.firstMove;
            const within = (times) => times.filter((at) => at >= from && at <= from + span);
            const pictures = within(window.pictureTimes);
            const first = pictures.length > 0 ? pictures[0] : null;
            // The move the first picture answered: the last one made before it.
            const answered = first === null ? null
                : window.moveTimes.filter((at) => at < first).at(-1);
            return { pictures: pictures.length, frames: within(window.frameTimes).length,
                first: first === null ? null : first - from,
                moveBefore: first === null ? null : answered - from,
                afterItsMove: first === null ? null : first - answered };
        }, sweep.seconds * 1000);
        figures.push(seen);
        console.log(`sweep ${i + 1}: ${seen.pictures} pictures in ${sweep.seconds} s ` +
            `(${(seen.pictures / sweep.seconds).toFixed(1)} a second), the first ` +
            (seen.first === null ? 'never' : `${seen.first.toFixed(1)} ms after the first move ` +
                `(${seen.afterItsMove.toFixed(1)} ms after the move before it, made ` +
                `${seen.moveBefore.toFixed(1)} ms after the first)`) +
            `; ${seen.frames} frames reached the page`);
    }
    const sorted = (key) => figures.map((f) => f[key] ?? Infinity).sort((a, b) => a - b);
    const median = (list) => list[Math.floor(list.length / 2)];
    const rates = sorted('pictures').map((n) => n / sweep.seconds);
    const firsts = sorted('first');
    console.log(`sweeps ${figures.length}: pictures a second ${rates[0].toFixed(1)}–` +
        `${rates.at(-1).toFixed(1)} (median ${median(rates).toFixed(1)}), first after ` +
        `${firsts[0].toFixed(1)}–${firsts.at(-1).toFixed(1)} ms (median ` +
        `${median(firsts).toFixed(1)}); load ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
} catch (error) {
    console.error(`sweep: ${error.message}\n${look.log()}`);
    failed = true;
} finally {
    await close();
    await look.stop();
    made?.remove();
}
process.exit(failed ? 1 : 0);
