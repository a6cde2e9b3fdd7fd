// How long a click on a choice bar's option takes to be drawn in the settings page: "moorlane
// --look docks" in the headless browser, the Docks page's "Edge" bar clicked with the real mouse
// on one option after the other, each time from the press to the first frame the browser paints
// with that option in force. A measurement, not a test: it prints the times and fails only when
// the page cannot be driven at all.
//
//     node latency.mjs build/release/Moorlane.app/Contents/MacOS/moorlane [--home DIR]
//         [--dock NAME] [--clicks N]
//
// --home uses that home (HOME=DIR, XDG_CONFIG_HOME=DIR/.config) instead of the fixture's;
// --dock first selects the dock whose row in the list of docks holds NAME. Exit codes: 0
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
    else options.bad = name;
}
if (!moorlane || options.bad !== undefined || !(options.clicks > 0)) {
    console.error('usage: node latency.mjs <moorlane executable> [--home DIR] [--dock NAME] [--clicks N]');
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
                    y: r.y + r.height / 2,
                    chosen: button.getAttribute('aria-valuetext') === 'selected' };
            });
        }
    }
    return null;
});
let failed = false;
try {
    // Each render as it arrives: when, how large, and when the page's script had drawn it.
    const hook = () => {
        window.__renders = [];
        const add = EventSource.prototype.addEventListener;
        EventSource.prototype.addEventListener = function (type, listener, ...rest) {
            if (type !== 'render') return add.call(this, type, listener, ...rest);
            return add.call(this, type, (message) => {
                const arrived = performance.now();
                listener(message);
                window.__renders.push({ arrived, handled: performance.now(),
                    bytes: message.data.length });
            }, ...rest);
        };
    };
    // As openLook opens it, with the hook in place before the page's script runs.
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(hook);
    await page.setViewport(viewport);
    await page.goto(await look.url, { timeout: 120000 });
    await page.waitForSelector('body > #ml-root', { timeout: 120000 });
    await page.setViewport({ ...await viewSize(page), deviceScaleFactor: viewport.deviceScaleFactor });
    await page.waitForSelector('body > #ml-root[data-generation]', { timeout: 120000 });
    await quiet(page);
    if (options.dock) {
        const row = await page.evaluateHandle((name) => [...document.querySelectorAll(
            '#ml-root [data-node]')].reverse().find((e) => e.textContent.includes(name) &&
            e.getBoundingClientRect().width > 0 && e.getBoundingClientRect().width < 400), options.dock);
        const box = row.asElement() ? await row.asElement().boundingBox() : null;
        if (!box) throw new Error(`no dock row holds “${options.dock}”`);
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        await quiet(page);
    }
    const times = [];
    let lost = 0;
    for (let i = 0; i < options.clicks; ++i) {
        const bar = await edgeOptions(page);
        if (!bar) throw new Error('the page shows no Edge bar as a row of options');
        const chosen = bar.findIndex((option) => option.chosen);
        const target = bar[(chosen + 1 + (i % (bar.length - 1))) % bar.length];
        // In the page: the press's time, then the first painted frame after the option is in
        // force (a frame callback runs before the paint it belongs to, so the one after it).
        const rendersBefore = await page.evaluate(() => window.__renders.length);
        await page.evaluate((name) => {
            window.__latency = new Promise((resolve) => {
                let pressed = 0;
                document.addEventListener('mousedown', () => {
                    pressed = performance.now();
                    window.__pressed = pressed;
                }, { capture: true, once: true });
                const drawn = () => {
                    const option = [...document.querySelectorAll('[data-anchor="choiceBar"] button')]
                        .find((button) => button.getAttribute('aria-label') === name);
                    return option && option.getAttribute('aria-valuetext') === 'selected';
                };
                const watch = () => requestAnimationFrame(() => {
                    if (!drawn()) return watch();
                    requestAnimationFrame(() => resolve(performance.now() - pressed));
                });
                watch();
            });
        }, target.name);
        await page.mouse.click(target.x, target.y);
        const ms = await page.evaluate(() => Promise.race([window.__latency,
            new Promise((resolve) => setTimeout(() => resolve(null), 5000))]));
        await quiet(page);
        if (ms === null) {
            // Not drawn at all (the click was refused or lost): counted apart, not timed.
            ++lost;
            console.log(`click ${i + 1} on ${target.name}: not drawn within 5 s`);
            continue;
        }
        times.push(ms);
        // The render that showed the choice: the last one that came before the frame.
        const shown = await page.evaluate((from) => {
            const renders = window.__renders.slice(from);
            const last = renders.findLast((render) => render.arrived <= window.__pressed + 1e9);
            return last ? { came: last.arrived - window.__pressed,
                script: last.handled - last.arrived, bytes: last.bytes,
                renders: renders.length } : null;
        }, rendersBefore);
        console.log(`click ${i + 1} on ${target.name}: drawn after ${ms.toFixed(1)} ms` +
            (shown ? ` (render came after ${shown.came.toFixed(1)} ms, ${shown.bytes} bytes, ` +
                `${shown.script.toFixed(1)} ms in the page's script; ${shown.renders} renders)` : ''));
    }
    if (times.length === 0) throw new Error('no click was drawn');
    const sorted = [...times].sort((a, b) => a - b);
    const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
    console.log(`clicks ${times.length}: median ${at(0.5).toFixed(1)} ms, ` +
        `90th percentile ${at(0.9).toFixed(1)} ms, most ${sorted[sorted.length - 1].toFixed(1)} ms` +
        (lost > 0 ? `; ${lost} not drawn` : ''));
} catch (error) {
    console.error(`latency: ${error.message}\n${look.log()}`);
    failed = true;
} finally {
    await close();
    await look.stop();
    made?.remove();
}
process.exit(failed ? 1 : 0);
