// What the page tests and scripts/look share: finding the installed browser, starting
// "moorlane --look PAGE" over a temporary home seeded with the fixture settings, and the one
// browser the whole run opens its pages in.
import { spawn } from 'node:child_process';
import {
    accessSync, constants, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test as nodeTest } from 'node:test';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));

// The window a page is first opened in, and the scale every page is looked at in; once its
// document is there, the window takes the view's own size (viewSize).
export const viewport = { width: 980, height: 720, deviceScaleFactor: 2 };

export const missingBrowser =
    'look: no browser found; install the Debian package chromium-headless-shell (scripts/deps does)';

// The headless shell, else the full browser, from the PATH; nothing when neither is installed.
export function findBrowser() {
    const folders = (process.env.PATH || '').split(':');
    for (const name of ['chromium-headless-shell', 'chromium']) {
        for (const folder of folders) {
            const candidate = join(folder, name);
            try {
                accessSync(candidate, constants.X_OK);
                return { path: candidate, shell: name === 'chromium-headless-shell' };
            } catch {
                // not here
            }
        }
    }
    return null;
}

// A temporary home whose settings hold a bottom dock with weather, date and shelf tiles and an
// Action Pad on the right edge holding one "Multiple Actions" tile of two steps. `change`, when
// given, edits the two files' contents first: (settings, desktop) as parsed, changed in place.
export function makeHome({ change } = {}) {
    const root = mkdtempSync(join(tmpdir(), 'moorlane-look-'));
    const home = join(root, 'home');
    const folder = join(home, '.config', 'Moorlane');
    mkdirSync(folder, { recursive: true });
    const files = ['settings.tabs-v4.json', 'simulated-desktop.json'];
    if (change) {
        const [settings, desktop] = files.map((file) => JSON.parse(readFileSync(join(here, file), 'utf8')));
        change(settings, desktop);
        writeFileSync(join(folder, files[0]), JSON.stringify(settings, null, 2));
        writeFileSync(join(folder, files[1]), JSON.stringify(desktop, null, 2));
    } else {
        for (const file of files) {
            copyFileSync(join(here, file), join(folder, file));
        }
    }
    return {
        root,
        home,
        settingsFile: join(folder, 'settings.tabs-v4.json'),
        remove: () => rmSync(root, { recursive: true, force: true }),
    };
}

// Starts the look of one page and waits for its URL line.
export function startLook(moorlane, home, pageName, { timeout = 120000 } = {}) {
    const child = spawn(moorlane, ['--look', pageName], {
        env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') },
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let log = '';
    const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    const url = new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no URL from --look ${pageName}:\n${log}`)),
            timeout);
        child.stdout.on('data', (chunk) => {
            out += chunk.toString();
            const found = out.match(/^look: (http:\/\/127\.0\.0\.1:\d+\/\?t=[0-9a-f]{32})$/m);
            if (found) {
                clearTimeout(timer);
                resolve(found[1]);
            }
        });
        child.stderr.on('data', (chunk) => {
            log += chunk.toString();
        });
        exited.then(({ code, signal }) => {
            clearTimeout(timer);
            reject(new Error(`--look ${pageName} ended (${code ?? signal}) before its URL:\n${log}`));
        });
    });
    return {
        url,
        log: () => log,
        output: () => out,
        // Stops the application by its pid, as a person's Ctrl-C would.
        async stop() {
            if (child.exitCode === null && child.signalCode === null) {
                child.kill('SIGTERM');
            }
            return exited;
        },
    };
}

// The one browser of a run: headless, its own fresh profile, nothing fetched from the network.
export async function launchBrowser(found) {
    const profile = mkdtempSync(join(tmpdir(), 'moorlane-look-profile-'));
    const args = [
        '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        `--user-data-dir=${profile}`,
    ];
    // The sandbox cannot start as root (CI runs as root); the browser opens only our page.
    if (process.getuid && process.getuid() === 0) {
        args.push('--no-sandbox');
    }
    const browser = await puppeteer.launch({
        executablePath: found.path,
        headless: found.shell ? 'shell' : true,
        args,
        defaultViewport: viewport,
        // Generous: a heavily loaded machine starts the browser slowly.
        timeout: 120000,
    });
    return {
        browser,
        async close() {
            await browser.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// What a browser test script runs with, from its arguments "<moorlane executable> <screenshot
// folder> [I/N]": with I/N only every N-th test from the I-th (I from 1) is registered, so that
// ctest runs a script as N entries side by side. Opens the run's browser before the first test
// and closes it after the last (`script.run`); without a browser it exits with one line naming
// the package.
export function testScript(name) {
    const [moorlane, outDir, shardText = '1/1'] = process.argv.slice(2);
    const shardMatch = /^([1-9][0-9]*)\/([1-9][0-9]*)$/.exec(shardText);
    if (!moorlane || !outDir || !shardMatch || Number(shardMatch[1]) > Number(shardMatch[2])) {
        console.error(`usage: node ${name} <moorlane executable> <screenshot folder> [I/N]`);
        process.exit(2);
    }
    const shard = { index: Number(shardMatch[1]) - 1, count: Number(shardMatch[2]) };
    let testsSeen = 0;
    const found = findBrowser();
    if (!found) {
        console.error(missingBrowser);
        process.exit(1);
    }
    mkdirSync(outDir, { recursive: true });
    const script = {
        moorlane,
        outDir,
        run: null,
        // Registers the test when it falls to this run's share.
        test(...declaration) {
            if (testsSeen++ % shard.count === shard.index) {
                nodeTest(...declaration);
            }
        },
    };
    before(async () => {
        script.run = await launchBrowser(found);
    });
    after(async () => {
        await script.run?.close();
    });
    return script;
}

// The root of a view's page, or of the live desktop's displays (not the layer of dialogs over
// them, also #ml-root, which is there empty and unsized from the start).
const rootSelector = 'body > #ml-root, #desktop';

// The size in points the application lays the view out in: the settings window's 1,040 x 800,
// a popover's own, the desktop's displays side by side.
export function viewSize(page) {
    return page.$eval(rootSelector, (root) => ({
        width: Math.round(parseFloat(root.style.width)), height: Math.round(parseFloat(root.style.height)),
    }));
}

// Opens the page in a window of the view's own size and waits for its first render.
export async function openLook(browser, url) {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(url, { timeout: 120000 });
    // A view's document carries its size; the desktop's size comes with its displays, which may
    // reach the page after it has loaded, just before its first picture.
    await page.waitForSelector('body > #ml-root, #desktop[data-generation]', { timeout: 120000 });
    await page.setViewport({ ...await viewSize(page), deviceScaleFactor: viewport.deviceScaleFactor });
    await page.waitForSelector('body > #ml-root[data-generation], #desktop[data-generation]',
        { timeout: 120000 });
    return page;
}

// For every node of the page: the frame its markup gives (the C++ frame, summed up the chain of
// boxes) and the box the browser drew, relative to the page's root.
export function frames(page) {
    return page.evaluate(() => {
        const root = document.getElementById('ml-root');
        const origin = root.getBoundingClientRect();
        const px = (value) => (value.endsWith('px') ? Number(value.slice(0, -2)) : 0);
        return [...root.querySelectorAll('[data-node]')].map((element) => {
            let x = 0;
            let y = 0;
            for (let e = element; e && e !== root; e = e.parentElement) {
                if (e.hasAttribute('data-node')) {
                    x += px(e.style.left);
                    y += px(e.style.top);
                }
            }
            const drawn = element.getBoundingClientRect();
            return {
                node: element.dataset.node,
                // A picker's or menu's entry is an option of its select, with no box of its own.
                inSelect: element.tagName !== 'SELECT' && element.closest('select') !== null,
                frame: { x, y, width: px(element.style.width), height: px(element.style.height) },
                box: { x: drawn.left - origin.left, y: drawn.top - origin.top, width: drawn.width,
                       height: drawn.height },
            };
        });
    });
}

// The nodes whose box lies more than half a pixel from their frame; the options inside a
// select have no box to compare.
export function misplaced(all) {
    const off = (a, b) => Math.abs(a - b) > 0.5;
    return all.filter(({ frame, box, inSelect }) => !inSelect && (off(frame.x, box.x) ||
        off(frame.y, box.y) || off(frame.width, box.width) || off(frame.height, box.height)));
}

// The width and height a PNG's header gives.
export function pngSize(bytes) {
    return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}
