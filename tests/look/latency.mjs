// How long a click on a choice bar's option takes to be drawn: the Docks page's "Edge" bar
// clicked with the real mouse in the headless browser on one option after the other, each time
// from the press to the first frame the browser paints with that option in force. In the page
// ("moorlane --look docks"), each line also says when the render that showed it came, how large
// it was and how long the page's script took to draw it. With --desktop, in the settings window
// on the live desktop ("--look desktop" over the home, the window opened from the status item's
// "Settings…"): the options are clicked where the page lays them out in the window, and a click
// is drawn once the desktop's picture changed about the option's mark. A measurement, not a
// test: it prints the times and fails only when it cannot drive the page.
//
//     node latency.mjs build/release/Moorlane.app/Contents/MacOS/moorlane [--home DIR]
//         [--dock NAME] [--clicks N]
//     node latency.mjs build/release/Moorlane.app/Contents/MacOS/moorlane --desktop [--home DIR]
//         [--dock NAME] [--clicks N]
//
// Each time is also given from the button's release, when a click is done for the person.
// --home uses that home (HOME=DIR, XDG_CONFIG_HOME=DIR/.config) instead of the fixture's;
// --dock first selects the dock whose row in the list of docks holds NAME (on the desktop, in
// the page and then in the window, where the row lies as in the page). For figures that
// compare, run it on two processors beside the browser (taskset -c 0,1). Exit codes: 0
// measured, 1 the application or the browser failed, 2 usage, 3 no browser.
import {
    findBrowser, launchBrowser, makeHome, missingBrowser, startLook, viewport, viewSize,
} from './browser.mjs';

const args = process.argv.slice(2);
const moorlane = args.shift();
const options = { clicks: 12 };
while (args.length > 0) {
    const name = args.shift();
    if (name === '--home') options.home = args.shift();
    else if (name === '--dock') options.dock = args.shift();
    else if (name === '--clicks') options.clicks = Number(args.shift());
    else if (name === '--desktop') options.desktop = true;
    else options.bad = name;
}
if (!moorlane || options.bad !== undefined || !(options.clicks > 0)) {
    console.error('usage: node latency.mjs <moorlane executable> [--home DIR] [--dock NAME] ' +
        '[--clicks N] [--desktop]');
    process.exit(2);
}
const found = findBrowser();
if (!found) {
    console.error(missingBrowser);
    process.exit(3);
}

const made = options.home ? null : makeHome();
const home = options.home ?? made.home;
const look = startLook(moorlane, home, 'docks');
const { browser, close } = await launchBrowser(found);
const quiet = (page) => page.waitForFunction(
    () => document.getElementById('ml-root')?.getAttribute('aria-busy') !== 'true', { timeout: 30000 });
// The Edge bar's options where they are drawn, and which one is in force.
const edgeOptions = (page) => page.$$eval('[data-anchor="choiceBar"]', (bars) => {
    const edges = ['Bottom', 'Top', 'Left', 'Right'];
    for (const bar of bars) {
        const buttons = [...bar.querySelectorAll(':scope > * > button')];
        const names = buttons.map((button) => button.getAttribute('aria-label'));
        if (edges.every((edge) => names.includes(edge))) {
            return buttons.map((button) => {
                const r = button.getBoundingClientRect();
                return { name: button.getAttribute('aria-label'), x: r.x + r.width / 2,
                    y: r.y + r.height / 2, markX: r.x + Math.min(r.width, r.height) / 2,
                    chosen: button.getAttribute('aria-valuetext') === 'selected' };
            });
        }
    }
    return null;
});
// Each render as it arrives: when, how large, and when the page's script had drawn it.
const hook = () => {
    window.__renders = [];
    const add = EventSource.prototype.addEventListener;
    EventSource.prototype.addEventListener = function (type, listener, ...rest) {
        if (type !== 'render') return add.call(this, type, listener, ...rest);
        return add.call(this, type, (message) => {
            const arrived = performance.now();
            listener(message);
            window.__renders.push({ arrived, handled: performance.now(), bytes: message.data.length });
        }, ...rest);
    };
};
const summary = (times, lost) => {
    const line = (label, values) => {
        const sorted = [...values].sort((a, b) => a - b);
        const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
        return `${label}: median ${at(0.5).toFixed(1)} ms, ` +
            `90th percentile ${at(0.9).toFixed(1)} ms, most ${sorted[sorted.length - 1].toFixed(1)} ms`;
    };
    console.log(`clicks ${times.length}: ${line('painted', times.map((t) => t.painted))}` +
        (lost > 0 ? `; ${lost} not drawn` : ''));
    console.log(`  from the release: ${line('painted', times.map((t) => t.released))}`);
    console.log(`  the frame after: ${line('began', times.map((t) => t.next))}`);
};
// In the page: from the press to the end of the first frame that paints with `drawn()` holding,
// and to the start of the frame after it. A frame's callbacks run before its paint, in the same
// task of the page's thread, so a message posted in the first callback that sees the change is
// handled once that frame is painted; the frame after it comes a frame later still. Each null
// after 5 s.
const timedClick = async (page, at, watch, arg) => {
    await page.evaluate(`window.__drawn = ${watch}`);
    await page.evaluate((arg) => {
        const drawn = window.__drawn(arg);
        window.__latency = new Promise((resolve) => {
            let pressed = 0;
            let released = 0;
            document.addEventListener('pointerdown', () => {
                pressed = performance.now();
                window.__pressed = pressed;
            }, { capture: true, once: true });
            document.addEventListener('pointerup', () => {
                released = performance.now();
            }, { capture: true, once: true });
            const look = () => requestAnimationFrame(() => {
                if (!drawn()) return look();
                const times = {};
                const both = () => times.painted !== undefined && times.next !== undefined &&
                    resolve(times);
                const channel = new MessageChannel();
                channel.port1.onmessage = () => {
                    times.painted = performance.now() - pressed;
                    // A frame painted before the release (the press changed it) counts as 0.
                    times.released = Math.max(0, times.painted - (released - pressed));
                    both();
                };
                channel.port2.postMessage(null);
                requestAnimationFrame(() => {
                    times.next = performance.now() - pressed;
                    both();
                });
            });
            look();
        });
    }, arg);
    await page.mouse.click(at.x, at.y);
    return page.evaluate(() => Promise.race([window.__latency,
        new Promise((resolve) => setTimeout(() => resolve(null), 5000))]));
};

// Selects the dock of --dock in the page: where its row is, from the page's top left.
async function selectDock(page) {
    const row = await page.evaluateHandle((name) => [...document.querySelectorAll(
        '#ml-root [data-node]')].reverse().find((e) => e.textContent.includes(name) &&
        e.getBoundingClientRect().width > 0 && e.getBoundingClientRect().width < 400), options.dock);
    const box = row.asElement() ? await row.asElement().boundingBox() : null;
    if (!box) throw new Error(`no dock row holds “${options.dock}”`);
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await quiet(page);
    const root = await page.$eval('#ml-root', (e) => {
        const r = e.getBoundingClientRect();
        return { x: r.x, y: r.y };
    });
    return { x: box.x + box.width / 2 - root.x, y: box.y + box.height / 2 - root.y };
}

async function inThePage(page) {
    await quiet(page);
    if (options.dock) {
        await selectDock(page);
    }
    const times = [];
    let lost = 0;
    for (let i = 0; i < options.clicks; ++i) {
        const bar = await edgeOptions(page);
        if (!bar) throw new Error('the page shows no Edge bar as a row of options');
        const chosen = bar.findIndex((option) => option.chosen);
        const target = bar[(chosen + 1 + (i % (bar.length - 1))) % bar.length];
        const rendersBefore = await page.evaluate(() => window.__renders.length);
        const ms = await timedClick(page, target, `(name) => () => {
            const option = [...document.querySelectorAll('[data-anchor="choiceBar"] button')]
                .find((button) => button.getAttribute('aria-label') === name);
            return option && option.getAttribute('aria-valuetext') === 'selected';
        }`, target.name);
        await quiet(page);
        if (ms === null) {
            // Not drawn at all (the click was refused or lost): counted apart, not timed.
            ++lost;
            console.log(`click ${i + 1} on ${target.name}: not drawn within 5 s`);
            continue;
        }
        times.push(ms);
        // The render that showed the choice: the last one before the frame.
        const shown = await page.evaluate((from) => {
            const renders = window.__renders.slice(from);
            const last = renders[renders.length - 1];
            return last ? { came: last.arrived - window.__pressed,
                script: last.handled - last.arrived, bytes: last.bytes,
                renders: renders.length } : null;
        }, rendersBefore);
        console.log(`click ${i + 1} on ${target.name}: painted after ${ms.painted.toFixed(1)} ms ` +
            `(the frame after it began after ${ms.next.toFixed(1)} ms)` +
            (shown ? ` (render came after ${shown.came.toFixed(1)} ms, ${shown.bytes} bytes, ` +
                `${shown.script.toFixed(1)} ms in the page's script; ${shown.renders} renders)` : ''));
    }
    if (times.length === 0) throw new Error('no click was drawn');
    summary(times, lost);
}

// Finds the red of the first display's top 300 points: kept as window.__redBefore, or with
// `after` the middle of the topmost red that was not there then and of the red within a
// button's width of it, in the page's points (null if none).
const redNow = (after) => {
    const canvas = document.querySelector('#desktop canvas');
    const box = canvas.getBoundingClientRect();
    const k = canvas.width / box.width;
    const height = Math.min(canvas.height, Math.round(300 * k));
    const data = canvas.getContext('2d', { willReadFrequently: true })
        .getImageData(0, 0, canvas.width, height).data;
    const before = window.__redBefore;
    const red = (x, y) => {
        const at = 4 * (y * canvas.width + x);
        return data[at] > 220 && data[at + 1] < 120 && data[at + 2] < 120 &&
            !(after && before && before[y * canvas.width + x]);
    };
    if (!after) {
        window.__redBefore = new Uint8Array(canvas.width * height);
        for (let y = 0; y < height; ++y) {
            for (let x = 0; x < canvas.width; ++x) window.__redBefore[y * canvas.width + x] = red(x, y);
        }
        return null;
    }
    let first = null;
    for (let y = 0; y < height && first === null; ++y) {
        for (let x = 0; x < canvas.width; ++x) {
            if (red(x, y)) {
                first = { x, y };
                break;
            }
        }
    }
    let [left, top, right, bottom] = [Infinity, Infinity, -1, -1];
    const reach = Math.round(14 * k);
    for (let y = first ? first.y : height; y < Math.min(height, first ? first.y + reach : 0); ++y) {
        for (let x = Math.max(0, first.x - reach); x < Math.min(canvas.width, first.x + reach); ++x) {
            if (red(x, y)) {
                left = Math.min(left, x); right = Math.max(right, x);
                top = Math.min(top, y); bottom = Math.max(bottom, y);
            }
        }
    }
    return right < 0 ? null : { x: box.x + (left + right) / 2 / k, y: box.y + (top + bottom) / 2 / k };
};

// The live desktop of the home: the status item's "Settings…" opens the window on the
// Docks page, whose Edge options are clicked where the page puts them in the window; each click
// is drawn once the desktop's picture changed about the option's mark.
async function onTheDesktop(places) {
    const look = startLook(moorlane, home, 'desktop');
    try {
        const page = await browser.newPage();
        await page.setViewport({ width: 1600, height: 1000 });
        await page.goto(await look.url, { timeout: 120000 });
        await page.waitForSelector('canvas[data-generation]', { timeout: 120000 });
        await new Promise((resolve) => setTimeout(resolve, 4000));
        // The red before the window opens: other applications' windows have red close buttons.
        await page.evaluate(redNow);
        await page.mouse.click(1348, 12);
        const handle = await page.waitForFunction(() => {
            const row = [...(document.querySelector('#menus [role="menu"]')?.children ?? [])]
                .find((r) => r.textContent === 'Settings…');
            if (!row) return null;
            const box = row.getBoundingClientRect();
            return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        }, { timeout: 40000, polling: 100 });
        const row = await handle.jsonValue();
        await page.mouse.move(row.x, row.y);
        await page.mouse.click(row.x, row.y);
        await new Promise((resolve) => setTimeout(resolve, 4000));
        // The window's content is laid out from its top left, 20 and 14 points up and left of
        // the middle of its red close button: the topmost red that came with the window.
        const close = await page.evaluate(`(${redNow})(true)`);
        if (!close) throw new Error('the settings window did not open on the desktop');
        const offset = { x: close.x - 20, y: close.y - 14 };
        if (places.dock) {
            // The same dock as in the page, so that the options lie where they lay there.
            await page.mouse.click(places.dock.x + offset.x, places.dock.y + offset.y);
            await new Promise((resolve) => setTimeout(resolve, 2000));
        }
        const times = [];
        let lost = 0;
        for (let i = 0; i < options.clicks; ++i) {
            const option = places.edges[(places.chosen + 1 + (i % (places.edges.length - 1))) %
                places.edges.length];
            const at = { x: option.x + offset.x, y: option.y + offset.y };
            const mark = { x: option.mark + offset.x, y: at.y };
            const ms = await timedClick(page, at, `(mark) => {
                const canvas = document.querySelector('#desktop canvas');
                const box = canvas.getBoundingClientRect();
                const k = canvas.width / box.width;
                const context = canvas.getContext('2d', { willReadFrequently: true });
                const square = () => context.getImageData(Math.round((mark.x - box.x - 3) * k),
                    Math.round((mark.y - box.y - 3) * k), Math.round(6 * k), Math.round(6 * k)).data;
                const before = square();
                return () => {
                    const now = square();
                    let apart = 0;
                    for (let i = 0; i < now.length; ++i) apart += Math.abs(now[i] - before[i]);
                    return apart / now.length > 12;
                };
            }`, mark);
            await new Promise((resolve) => setTimeout(resolve, 600));
            if (ms === null) {
                ++lost;
                console.log(`click ${i + 1} on ${option.name}: not drawn within 5 s`);
                continue;
            }
            times.push(ms);
            console.log(`click ${i + 1} on ${option.name}: painted after ${ms.painted.toFixed(1)} ms ` +
                `(${ms.released.toFixed(1)} ms after the release; the frame after it began after ` +
                `${ms.next.toFixed(1)} ms)`);
        }
        if (times.length === 0) throw new Error('no click was drawn on the desktop');
        summary(times, lost);
    } finally {
        await look.stop();
    }
}

let failed = false;
try {
    // As openLook opens it, with the hook in place before the page's script runs.
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(hook);
    await page.setViewport(viewport);
    await page.goto(await look.url, { timeout: 120000 });
    await page.waitForSelector('body > #ml-root', { timeout: 120000 });
    await page.setViewport({ ...await viewSize(page), deviceScaleFactor: viewport.deviceScaleFactor });
    await page.waitForSelector('body > #ml-root[data-generation]', { timeout: 120000 });
    if (options.desktop) {
        await quiet(page);
        const places = {};
        if (options.dock) {
            places.dock = await selectDock(page);
        }
        const bar = await edgeOptions(page);
        if (!bar) throw new Error('the page shows no Edge bar as a row of options');
        const root = await page.$eval('#ml-root', (e) => {
            const r = e.getBoundingClientRect();
            return { x: r.x, y: r.y };
        });
        places.edges = bar.map((o) => ({ name: o.name, x: o.x - root.x, y: o.y - root.y,
            mark: o.markX - root.x }));
        places.chosen = bar.findIndex((o) => o.chosen);
        await page.close();
        await look.stop();
        await onTheDesktop(places);
    } else {
        await inThePage(page);
    }
} catch (error) {
    console.error(`latency: ${error.message}\n${look.log()}`);
    failed = true;
} finally {
    await close();
    await look.stop();
    made?.remove();
}
process.exit(failed ? 1 : 0);
