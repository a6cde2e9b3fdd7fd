// The application's pages in the installed headless browser: each is served by the built
// "moorlane --look PAGE", drawn in one browser opened for the whole run, checked against the
// frames C++ gave its nodes, and clicked where the page has a control to click.
//
//     node pages.test.mjs build/test/Moorlane.app/Contents/MacOS/moorlane build/test/look [I/N]
//
// With I/N it runs only every N-th test from the I-th (I from 1), so that ctest runs the pages
// as N entries side by side, each well within its time-out.
// Without a browser it fails with one line naming the package.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';
import { dirname, join } from 'node:path';

import {
    frames, makeHome, misplaced, openLook, pngSize, startLook, testScript, viewport, viewSize,
} from './browser.mjs';

const script = testScript('pages.test.mjs');
const { moorlane, outDir, test } = script;

// Opens the live desktop of a home in a page at the displays' size once its first pictures are
// drawn, and hands `check` the page and the running look; the application is stopped and the
// home removed after. `environment` is set for this start only; `beforeOpen` gets the page
// before it opens the desktop.
async function lookingAtDesktop(home, check, environment = {}, beforeOpen = async () => {}) {
    const kept = Object.keys(environment).map((name) => [name, process.env[name]]);
    Object.assign(process.env, environment);
    const look = startLook(moorlane, home.home, 'desktop');
    for (const [name, value] of kept) {
        if (value === undefined) {
            delete process.env[name];
        } else {
            process.env[name] = value;
        }
    }
    try {
        const page = await script.run.browser.newPage();
        try {
            await page.setViewport({ width: 1600, height: 1000 });
            await beforeOpen(page);
            await page.goto(await look.url, { timeout: 120000 });
            await page.waitForSelector('canvas[data-generation]', { timeout: 120000 });
            await check(page, look);
        } finally {
            await page.close();
        }
    } catch (error) {
        error.message += `\n--- moorlane's log ---\n${look.log()}`;
        throw error;
    } finally {
        await look.stop();
        home.remove();
    }
}

// Looks at one page in a fresh home; the application is stopped and the home removed after.
// Unless something was clicked, the settings are byte for byte those the home was seeded with.
// `change` edits the seeded settings and simulated desktop; `prepare` runs in the seeded home
// before the application starts.
async function looking(pageName, check, { clicks = false, change, prepare } = {}) {
    const home = makeHome({ change });
    prepare?.(home);
    const seeded = readFileSync(home.settingsFile);
    const look = startLook(moorlane, home.home, pageName);
    try {
        const page = await openLook(script.run.browser, await look.url);
        try {
            await check(page, home);
        } catch (error) {
            // What the page showed when its check failed, beside the other screenshots.
            await screenshot(page, { path: join(outDir, `${pageName}-failed.png`), fullPage: true })
                .catch(() => {});
            throw error;
        } finally {
            await page.close();
        }
    } catch (error) {
        error.message += `\n--- moorlane's log ---\n${look.log()}`;
        throw error;
    } finally {
        const ended = await look.stop();
        const settings = readFileSync(home.settingsFile);
        home.remove();
        assert.equal(ended.code, 0, `moorlane --look ${pageName} ended with ${JSON.stringify(ended)}`);
        if (!clicks) {
            assert.ok(settings.equals(seeded), `moorlane --look ${pageName} changed the settings`);
        }
    }
}

// A screenshot for people to look at beside the checks, encoded for speed: the same pixels in a
// larger file.
function screenshot(page, options) {
    return page.screenshot({ ...options, optimizeForSpeed: true });
}

const months = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
    'September', 'October', 'November', 'December'];

test('the calendar popover is drawn at its frames and its next-month button turns the month',
    async () => {
        await looking('popover-calendar', async (page) => {
            const shot = await screenshot(page, { path: join(outDir, 'popover-calendar.png') });
            const own = await viewSize(page);
            assert.deepEqual(own, { width: 320, height: 400 });
            assert.deepEqual(pngSize(Buffer.from(shot)), {
                width: own.width * viewport.deviceScaleFactor,
                height: own.height * viewport.deviceScaleFactor,
            });

            const marked = await page.evaluate(() => {
                const next = document.querySelector('button[aria-label="Next month"]');
                const title = next.parentElement.querySelector(':scope > [data-kind="text"]');
                const grid = document.querySelector('[data-kind="grid"]');
                const weekdays = [...grid.children].slice(0, 7);
                return {
                    title: title.textContent, titleNode: title.dataset.node,
                    weekdays: weekdays.map((e) => e.textContent), weekdayNode: weekdays[0].dataset.node,
                    nextNode: next.dataset.node,
                };
            });
            const now = new Date();
            assert.equal(marked.title, `${months[now.getMonth()]} ${now.getFullYear()}`);
            assert.deepEqual([...marked.weekdays].sort(),
                ['Fri', 'Mon', 'Sat', 'Sun', 'Thu', 'Tue', 'Wed']);

            const all = await frames(page);
            assert.deepEqual(misplaced(all), []);
            for (const node of [marked.titleNode, marked.weekdayNode, marked.nextNode]) {
                const one = all.find((entry) => entry.node === node);
                assert.ok(one && one.frame.width > 0 && one.frame.height > 0, node);
            }

            const generation = await page.$eval('#ml-root', (root) => Number(root.dataset.generation));
            await page.click('button[aria-label="Next month"]');
            await page.waitForFunction(
                (before) => Number(document.getElementById('ml-root').dataset.generation) > before,
                { timeout: 120000 }, generation);
            const turned = new Date(now.getFullYear(), now.getMonth() + 1, 1);
            const title = await page.$eval(`[data-node="${marked.titleNode}"]`, (e) => e.textContent);
            assert.equal(title, `${months[turned.getMonth()]} ${turned.getFullYear()}`);
        }, { clicks: true });
    });

for (const pageName of ['popover-weather', 'popover-shelf']) {
    test(`${pageName} is drawn at its frames and looking changes no settings`, async () => {
        await looking(pageName, async (page) => {
            await screenshot(page, { path: join(outDir, `${pageName}.png`) });
            const all = await frames(page);
            assert.ok(all.length > 3, `${all.length} nodes`);
            assert.deepEqual(misplaced(all), []);
            // The page of a tile that is there, not the line that says it is missing.
            assert.equal(await page.$('[data-anchor="missing"]'), null);
        });
    });
}

test('the screenshots of --all show every page the application serves, each at its own size',
    async () => {
        const folder = join(outDir, 'all');
        const shot = spawnSync(process.execPath, [join(import.meta.dirname, 'shoot.mjs'), moorlane,
            folder, '--all'], { encoding: 'utf8', timeout: 900000 });
        assert.equal(shot.status, 0, shot.stderr);
        const home = makeHome();
        let listed;
        try {
            const asked = spawnSync(moorlane, ['--look'], {
                env: { ...process.env, HOME: home.home, XDG_CONFIG_HOME: join(home.home, '.config') },
                encoding: 'utf8',
            });
            listed = /Pages: (.*)$/m.exec(asked.stderr)[1].trim().split(' ');
        } finally {
            home.remove();
        }
        assert.ok(listed.includes('docks') && listed.includes('popover-calendar'), listed.join(' '));
        assert.deepEqual(shot.stdout.trim().split('\n'), listed.map((name) => join(folder, `${name}.png`)));
        const size = (name) => pngSize(readFileSync(join(folder, `${name}.png`)));
        const scale = viewport.deviceScaleFactor;
        // The settings window at its 1,040 x 800 points, a popover at its own 320 x 400.
        for (const name of ['docks', 'general', 'automation', 'appearance']) {
            assert.deepEqual(size(name), { width: 1040 * scale, height: 800 * scale }, name);
        }
        assert.deepEqual(size('popover-calendar'), { width: 320 * scale, height: 400 * scale });
        assert.deepEqual(size('search'), { width: 360 * scale, height: 560 * scale });
    });

test('a look while the application runs says so and ends as a second instance does', async () => {
    const home = makeHome();
    const first = startLook(moorlane, home.home, 'popover-shelf');
    try {
        await first.url;
        const second = startLook(moorlane, home.home, 'popover-shelf');
        await assert.rejects(second.url, /instance lock|already running/);
        assert.equal((await second.stop()).code, 0);
    } finally {
        await first.stop();
        home.remove();
    }
});

test('an unknown page lists the pages and ends with 2', async () => {
    const home = makeHome();
    try {
        const look = startLook(moorlane, home.home, 'no-such-page');
        await assert.rejects(look.url, /There is no page "no-such-page"\. Pages: popover-weather popover-calendar popover-shelf kit ui-gallery actionpad-picker actionpad-editor sequence-editor weather-picker controls search docks/);
        assert.equal((await look.stop()).code, 2);
        assert.equal(look.output(), '');
    } finally {
        home.remove();
    }
});

// Clicks until the page shows what the click leads to. The viewer refuses a click whose node a
// render meanwhile took away or made another control (and sends the new page), so a refused
// click is made again at once; a click that finds no element, or one a new render took away between finding and
// clicking it, is made again shortly; one that showed nothing in time, up to three times. A
// click is never made again once the page shows what it leads to.
async function clickUntil(page, click, shows, ...args) {
    const patience = 40000;
    const showing = () => page.evaluate(shows, ...args).then(Boolean, () => false);
    for (let attempt = 1, refusals = 0, since = Date.now(); ; ) {
        const refused = refusalOf(page);
        try {
            try {
                await click();
            } catch (error) {
                if (await showing()) {
                    return;
                }
                if (Date.now() - since > patience) {
                    throw error;
                }
                await delay(250);
                continue;
            }
            const shown = page.waitForFunction(shows, { timeout: patience, polling: 50 }, ...args);
            shown.catch(() => {});
            if (await Promise.race([shown.then(() => true), refused.seen.then(() => false)]) ||
                await showing()) {
                return;
            }
            assert.ok(++refusals < 10, 'the viewer refused the click ten times');
        } catch (error) {
            if (error instanceof assert.AssertionError || attempt++ === 3) {
                throw error;
            }
            since = Date.now();
        } finally {
            refused.stop();
        }
    }
}

// Resolves `seen` when the viewer refuses an action the test made: not a hover, a pointer's
// move or a field's focus, which the page sends of its own accord.
function refusalOf(page) {
    let resolve;
    const seen = new Promise((r) => { resolve = r; });
    const listener = (response) => {
        if (response.status() !== 409 || !response.url().includes('/act')) {
            return;
        }
        let body;
        try {
            body = JSON.parse(response.request().postData() ?? '{}');
        } catch {
            return;
        }
        const own = body.op === 'hover' || body.op === 'focus' ||
            (body.op === 'pointer' && body.value?.phase === 'move');
        if (!own) {
            resolve();
        }
    };
    page.on('response', listener);
    return { seen, stop: () => page.off('response', listener) };
}

// What a person sees wrong on the drawn page: a control whose text is cut short (a title line
// narrower than its text or running out of its control, a pop-up whose shown choice needs more room than its box leaves beside the
// arrows), a control that runs out of the card around it, a
// symbol drawn as the empty square of one the application has no drawing for, and a tile's row
// or preview cell without its picture. Each as one line naming it.
function faultsAsSeen() {
    const root = document.getElementById('ml-root');
    const shown = (element) => {
        const box = element.getBoundingClientRect();
        const style = getComputedStyle(element);
        let opaque = true;
        for (let e = element; e && e !== root; e = e.parentElement) {
            opaque = opaque && Number(getComputedStyle(e).opacity) > 0.01;
        }
        return box.width > 0 && box.height > 0 && style.visibility !== 'hidden' && opaque;
    };
    const named = (element) => (element.getAttribute('aria-label') || element.textContent || '')
        .trim().replace(/\s+/g, ' ').slice(0, 60) || element.dataset.node;
    const faults = [];
    const measure = document.createElement('canvas').getContext('2d');
    for (const select of root.querySelectorAll('select')) {
        if (!shown(select)) continue;
        const style = getComputedStyle(select);
        measure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
        const text = select.selectedOptions[0]?.textContent ?? '';
        const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        if (measure.measureText(text).width > room + 1) {
            faults.push(`cut short: the pop-up "${text}" (${Math.round(room)} of ` +
                `${Math.ceil(measure.measureText(text).width)} points)`);
        }
    }
    // A control's title line keeps what does not fit hidden; a line narrower than its text, or
    // one running past its control, shows less than the whole.
    for (const line of root.querySelectorAll(
        'button .ml-line, [data-kind="toggle"] .ml-line, [data-kind="picker"] > .ml-line')) {
        const control = line.closest('button, [data-kind="toggle"], [data-kind="picker"]');
        const own = control.getBoundingClientRect();
        const box = line.getBoundingClientRect();
        if (shown(line) && (line.scrollWidth > line.clientWidth + 1 || box.right > own.right + 1)) {
            faults.push(`cut short: "${line.textContent}" in ${control.dataset.kind}`);
        }
    }
    // Every control a person can reach says what it is to a screen reader.
    const spoken = (control) => (control.getAttribute('aria-label') ?? '').trim() ||
        [...(control.labels ?? [])].map((label) => label.textContent).join('').trim() ||
        (control.matches('button') ? control.textContent.trim() : '');
    for (const control of root.querySelectorAll('button, select, input')) {
        if (shown(control) && !spoken(control)) {
            faults.push(`no name: ${control.closest('[data-node]')?.dataset.node}`);
        }
    }
    const controls = 'button, select, input, [role="switch"]';
    for (const card of root.querySelectorAll('.ml-card')) {
        const edge = card.getBoundingClientRect();
        for (const control of card.parentElement.querySelectorAll(controls)) {
            const box = control.getBoundingClientRect();
            if (shown(control) && box.top >= edge.top && box.top < edge.bottom &&
                (box.left < edge.left - 0.5 || box.right > edge.right + 0.5)) {
                faults.push(`out of its card: "${named(control)}"`);
            }
        }
    }
    for (const symbol of root.querySelectorAll('svg[data-symbol]')) {
        const only = symbol.children.length === 1 ? symbol.children[0] : null;
        if (only && only.tagName === 'rect' && only.getAttribute('fill') === 'none' && shown(symbol)) {
            faults.push(`no drawing: the symbol "${symbol.dataset.symbol}"`);
        }
    }
    // The texts a person reads (and hears) are words, not the code's names of things.
    // A word such as "volumeUp"; a path or an address (a folder's random name) is no word.
    const raw = (said) => said.split(/\s+/).some((word) => !/[\/@]/.test(word) &&
        /^[("“]?(?!macOS\b)[a-z]+[A-Z][A-Za-z]*[)"”.,;:]*$/.test(word));
    for (const element of root.querySelectorAll('.ml-line, [aria-label], option')) {
        const said = element.matches('[aria-label]') ? element.getAttribute('aria-label')
            : element.textContent;
        if (raw(said) && (element.tagName === 'OPTION' || shown(element))) {
            faults.push(`a raw name: "${said.slice(0, 60)}"`);
        }
    }
    // A tile list's row is "n of m"; a tile with a picture of its own (not a separator or a
    // spacer) shows it, and so does its cell in the preview.
    for (const row of root.querySelectorAll('[aria-valuetext]')) {
        const label = row.getAttribute('aria-label') ?? '';
        if (/^\d+ of \d+$/.test(row.getAttribute('aria-valuetext')) && shown(row) &&
            !/Separator|Spacer/i.test(label) && !row.querySelector('[data-picture]')) {
            faults.push(`no picture: the row "${label}"`);
        }
    }
    const preview = root.querySelector('[aria-label="Selected dock preview"]');
    if (preview && shown(preview) && !preview.querySelector('[data-picture]')) {
        faults.push('no picture: the selected dock preview');
    }
    return faults;
}

const settingsPages = ['docks', 'appearance', 'behaviour', 'windows', 'presets', 'systemDock',
    'general', 'automation'];

// An action tile without a name of its own in the shared list: its row, its preview cell and
// their buttons are named by the action's title, never by the code's name of its kind.
const unnamedAction = (settings) => {
    settings.sharedTabs.tabs[0].layout.items.push({
        id: '0A000000-0000-4000-8000-0000000000F1', kind: 'action', action: { kind: 'volumeUp' },
    });
};

for (const pageName of settingsPages) {
    test(`the ${pageName} page shows every control whole, inside its card and drawn`, async () => {
        await looking(pageName, async (page) => {
            await screenshot(page, { path: join(outDir, `${pageName}-seen.png`) });
            const seen = [];
            // The page as it opens, and every screen of it the scroll areas bring into view.
            const areas = await page.$$eval('[data-scroll]', (all) => all.length);
            for (let area = -1; area < areas; area += 1) {
                const faults = await page.evaluate(async (area, find) => {
                    const scrolled = [...document.querySelectorAll('[data-scroll]')][area];
                    const faults = [];
                    const check = new Function(`return (${find})();`);
                    if (!scrolled) return check();
                    for (let top = 0; ; top += scrolled.clientHeight * 0.8) {
                        scrolled.scrollTop = top;
                        await new Promise(requestAnimationFrame);
                        faults.push(...check());
                        if (scrolled.scrollTop + scrolled.clientHeight >= scrolled.scrollHeight) break;
                    }
                    scrolled.scrollTop = 0;
                    return faults;
                }, area, faultsAsSeen.toString());
                seen.push(...faults);
            }
            assert.deepEqual([...new Set(seen)], []);
        }, { change: unnamedAction });
    });
}

test('the settings kit page shows its anchors, a pending note and a jump that flashes its row',
    async () => {
        await looking('kit', async (page) => {
            await screenshot(page, { path: join(outDir, 'kit.png') });
            // A picker's options take no room until its pop-up opens.
            const drawn = (await frames(page)).filter(({ frame }) => frame.width || frame.height);
            assert.ok(drawn.length > 40, `${drawn.length} nodes`);
            assert.deepEqual(misplaced(drawn), []);
            for (const anchor of ['Rows', 'defaults/Size', 'defaults/Icon size']) {
                assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
            }
            const note = 'Takes effect after the next login';
            const hasText = (text) => page.evaluate(
                (wanted) => [...document.querySelectorAll('.ml-line')]
                    .some((line) => line.textContent === wanted), text);
            assert.equal(await hasText(note), false);
            await clickUntil(page,
                () => page.click('[aria-label="Hide the system dock"] input[type="checkbox"]'),
                (wanted) => [...document.querySelectorAll('.ml-line')]
                    .some((line) => line.textContent === wanted), note);
            assert.equal(await hasText(note), true);

            // The highlight's fill, as the browser draws it: the layer behind the scoped row, larger
            // than the row by the highlight's outset.
            const fill = () => page.$eval('[data-anchor="defaults/Icon size"]', (row) => {
                const parts = (row.querySelector(':scope > .ml-layer') ? getComputedStyle(row.querySelector(':scope > .ml-layer')).backgroundColor.match(/[\d.]+/g) : null) ?? [];
                return parts.length === 4 ? Number(parts[3]) : (parts.length === 3 ? 1 : 0);
            });
            assert.equal(await fill(), 0);
            const jumpButton = 'xpath/.//button[.//*[text()="Jump to Icon size"]]';
            assert.ok((await page.$$(jumpButton)).length === 1, 'the jump button');
            const shownAlpha = (wantShown) => page.waitForFunction((shown) => {
                const row = document.querySelector('[data-anchor="defaults/Icon size"]');
                const parts = (row.querySelector(':scope > .ml-layer') ? getComputedStyle(row.querySelector(':scope > .ml-layer')).backgroundColor.match(/[\d.]+/g) : null) ?? [];
                const alpha = parts.length === 4 ? Number(parts[3]) : 0;
                return shown ? alpha > 0.1 : alpha === 0;
            }, { timeout: 120000, polling: 50 }, wantShown);
            // Found afresh for each click: a render replaces the page's elements.
            await clickUntil(page, async () => (await page.$$(jumpButton))[0].click(), () => {
                const row = document.querySelector('[data-anchor="defaults/Icon size"]');
                const parts = (row.querySelector(':scope > .ml-layer') ? getComputedStyle(row.querySelector(':scope > .ml-layer')).backgroundColor.match(/[\d.]+/g) : null) ?? [];
                return parts.length === 4 && Number(parts[3]) > 0.1;
            });
            const shownAt = Date.now();
            // The flash lasts two seconds, then goes of its own accord.
            await shownAlpha(false);
            assert.ok(Date.now() - shownAt > 1500, `the highlight lasted ${Date.now() - shownAt} ms`);
        }, { clicks: true });
    });

test('the gallery\'s bar follows a drag to where C++ puts it, even released off the canvas',
    async () => {
        await looking('ui-gallery', async (page) => {
            await screenshot(page, { path: join(outDir, 'ui-gallery.png') });
            assert.deepEqual(misplaced(await frames(page)), []);
            // The dashes are the tree's numbers, drawn by the browser as SVG.
            assert.equal(await page.$eval('[data-anchor="gallery-dashed"] path',
                (path) => path.getAttribute('stroke-dasharray')), '3 2.5');
            const box = () => page.$eval('[data-anchor="gallery-bar"]', (bar) => {
                const r = bar.getBoundingClientRect();
                return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
            });
            const start = await box();
            await page.mouse.move(start.x, start.y);
            await page.mouse.down();
            for (let step = 1; step <= 10; step += 1) {
                await page.mouse.move(start.x + step * 15, start.y + (step === 10 ? 200 : 0));
            }
            // Released below the canvas: the page has the pointer captured, so it arrives.
            await page.mouse.up();
            // The text and the bar come with one render; a loaded machine may show the page
            // between its text and its placed bar, so both are awaited together.
            const want = { x: start.x + 150, y: start.y };
            const settled = await page.waitForFunction((want) => {
                const line = document.querySelector('[data-anchor="gallery-bar-position"] .ml-line');
                const bar = document.querySelector('[data-anchor="gallery-bar"]');
                if (!line || line.textContent !== 'Bar at 230' || !bar) {
                    return false;
                }
                const r = bar.getBoundingClientRect();
                return Math.abs(r.x + r.width / 2 - want.x) < 0.5 &&
                    Math.abs(r.y + r.height / 2 - want.y) < 0.5;
            }, { timeout: 20000, polling: 50 }, want).then(() => true, () => false);
            const end = await box();
            // Along its line to 150 points further, not following the pointer off the canvas.
            assert.ok(settled, `the bar is at (${end.x}, ${end.y}), not (${want.x}, ${want.y})`);
        });
    });

// Whether the first line of the node with the anchor reads the text.
function lineReads(anchor, wanted) {
    const line = document.querySelector(`[data-anchor="${anchor}"] .ml-line`);
    return line !== null && line.textContent === wanted;
}

test('the gallery chooses a submenu entry, renames through its alert\'s field, chooses in a context menu and hears Control and Meta as pressed',
    async () => {
        await looking('ui-gallery', async (page) => {
            // The pull-down's submenu entry, chosen in its list; the page sends its path.
            await clickUntil(page, () => page.select('[data-anchor="gallery-menu"]', 'Zoom In'),
                lineReads, 'gallery-said', 'Chose Zoom In');

            await clickUntil(page, () => page.click('[data-anchor="gallery-rename"]'),
                () => document.querySelector('[role="alertdialog"] input') !== null);
            const field = '[role="alertdialog"] input';
            // The field sends its whole text; typed again if a render came between the keys.
            let typed = false;
            for (let attempt = 0; attempt < 3 && !typed; ++attempt) {
                await page.click(field, { clickCount: 3 });
                await page.type(field, 'Work');
                typed = await page.waitForFunction((selector) => {
                    const input = document.querySelector(selector);
                    return input !== null && input.getAttribute('value') === 'Work';
                }, { timeout: 10000, polling: 50 }, field).then(() => true, () => false);
            }
            assert.ok(typed, 'the alert\'s field holds "Work"');
            // The button reads the field before the dismissal empties it.
            await clickUntil(page,
                () => page.click('xpath/.//*[@role="alertdialog"]//button[.//*[text()="Rename"]]'),
                lineReads, 'gallery-said', 'Renamed to Work');
            assert.equal(await page.$('[role="alertdialog"]'), null);

            // A secondary click tracks the context menu where it landed; its submenu opens in
            // its place and the entry chosen there acts and closes it.
            await clickUntil(page,
                () => page.click('[data-anchor="gallery-context"]', { button: 'right' }),
                () => document.querySelector('[data-pointer-menu] [data-menu-path]') !== null);
            await clickUntil(page, () => page.click(`[data-pointer-menu] [data-menu-path='["Mark"]']`),
                () => document.querySelector(`[data-menu-path='["Mark","As Read"]']`) !== null);
            await clickUntil(page, () => page.click(`[data-menu-path='["Mark","As Read"]']`),
                lineReads, 'gallery-said', 'Marked as read');
            assert.equal(await page.$('[data-pointer-menu]'), null);

            // Each modifier as pressed: the focused plate hears L (37) with Control from the
            // Control key, and with Command only from the Meta key.
            await clickUntil(page, () => page.click('[data-anchor="gallery-keys"]'),
                () => document.querySelector('[data-anchor="gallery-keys"]') !== null);
            for (const [key, heard] of [['Control', 'control'], ['Meta', 'command']]) {
                await clickUntil(page, async () => {
                    await page.keyboard.down(key);
                    await page.keyboard.press('KeyL');
                    await page.keyboard.up(key);
                }, lineReads, 'gallery-heard', `Last key 37 with ${heard}`);
            }
        }, { clicks: true });
    });

// The Action Pad of the fixture settings, and the tiles its list holds as the file has them.
const padID = '0B000000-0000-4000-8000-0000000000AD';
function padItems(settingsFile) {
    const settings = JSON.parse(readFileSync(settingsFile, 'utf8'));
    const pad = settings.docks.find((dock) => dock.id === padID);
    return pad.ownTabs.set.tabs.flatMap((tab) => tab.layout.items);
}

test('the Action Pad\'s grid of tiles adds a clicked "Volume Up" to the pad\'s settings',
    async () => {
        await looking('actionpad-picker', async (page, home) => {
            await screenshot(page, { path: join(outDir, 'actionpad-picker.png') });
            const all = await frames(page);
            assert.deepEqual(misplaced(all), []);
            const volumeUp = 'xpath/.//*[@data-kind="grid"]//button[.//*[text()="Volume Up"]]';
            const tiles = await page.$$('[data-kind="grid"] button');
            assert.ok(tiles.length > 10, `${tiles.length} tiles`);
            assert.equal((await page.$$(volumeUp)).length, 1, 'the "Volume Up" tile');
            const before = padItems(home.settingsFile);
            assert.deepEqual(before.map((item) => item.action?.kind), ['sequence']);

            const added = () => padItems(home.settingsFile).slice(before.length)
                .filter((item) => item.kind === 'action' && item.action?.kind === 'volumeUp');
            // A click the viewer refused (made on a replaced render) adds nothing: made again.
            for (let attempt = 0; added().length === 0; ++attempt) {
                assert.ok(attempt < 3, 'no "Volume Up" tile in the settings file');
                await (await page.$$(volumeUp))[0].click();
                for (let waited = 0; waited < 100 && added().length === 0; ++waited) {
                    await delay(100);
                }
            }
            assert.equal(added().length, 1);
            assert.deepEqual(padItems(home.settingsFile).slice(0, before.length), before);
        }, { clicks: true });
    });

// The editor lists the applications once its scan of the (empty) home has ended.
for (const [pageName, shown] of [['actionpad-editor', '[data-anchor="actionPad.editor.apps"]'],
    ['sequence-editor', '[aria-label="Step 2 of 2: Mute / Unmute"]'],
    ['weather-picker', '[aria-label="City"]']]) {
    test(`${pageName} shows the fixture's Action Pad at its frames and changes no settings`,
        async () => {
            await looking(pageName, async (page) => {
                await page.waitForSelector(shown, { timeout: 60000 });
                await screenshot(page, { path: join(outDir, `${pageName}.png`) });
                const all = await frames(page);
                assert.ok(all.length > 3, `${all.length} nodes`);
                assert.deepEqual(misplaced(all), []);
                assert.equal(await page.$('[data-anchor="missing"]'), null);
            });
        });
}

// Every settings control at the text sizes 1.0 and 1.5: the anchors of a permission row and a
// disclosure row, a choice bar that marks the clicked option, and a copy button that answers.
test('the controls page shows its anchors, selects a clicked choice and answers a copy', async () => {
    await looking('controls', async (page) => {
        await page.waitForSelector('[data-anchor="Accessibility"]', { timeout: 60000 });
        await screenshot(page, { path: join(outDir, 'controls.png'), fullPage: true });
        const drawn = (await frames(page)).filter(({ frame }) => frame.width || frame.height);
        assert.ok(drawn.length > 80, `${drawn.length} nodes`);
        for (const anchor of ['Accessibility', 'More Options', 'large/More Options (1.5)',
            'Hide the macOS Dock']) {
            assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
        }
        const vertical = 'xpath/.//button[.//*[text()="Vertical"]]';
        const selected = (title) => {
            const button = [...document.querySelectorAll('button')]
                .find((b) => [...b.querySelectorAll('.ml-line')].some((l) => l.textContent === title));
            return button?.getAttribute('aria-valuetext') === 'selected';
        };
        assert.equal(await page.evaluate(selected, 'Vertical'), false);
        await clickUntil(page, async () => (await page.$$(vertical))[0].click(), selected, 'Vertical');
        assert.equal(await page.evaluate(selected, 'Horizontal'), false);

        const copy = '[aria-label="Copy “Show my docks”"]';
        const answered = (label) => [...document.querySelectorAll(`[aria-label="${label}"] .ml-line`)]
            .some((line) => line.textContent === 'Copied');
        await clickUntil(page, () => page.click(copy), answered, 'Copy “Show my docks”');
    });
});

// The search field over the running manager: typed words find their hits, and the first one
// asks for its page and its row.
test('the search page finds "icon size" and a picked hit asks for the Docks page and its row',
    async () => {
        await looking('search', async (page) => {
            const field = 'input[aria-label="Search settings"]';
            await page.waitForSelector(field, { timeout: 60000 });
            await page.type(field, 'icon size');
            const hit = '[role="option"][aria-label="Icon size, Docks"], [role="option"] [aria-label="Icon size, Docks"]';
            await page.waitForSelector(hit, { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'search.png') });
            const shows = (text) => [...document.querySelectorAll('.ml-line')]
                .some((line) => line.textContent === text);
            await clickUntil(page, () => page.click(hit), shows, 'Anchors: Icon size, Dock Appearance');
            assert.equal(await page.evaluate(shows, 'Page: docks'), true);
        });
    });

// The General page over the simulated desktop's stand-in for the update plug-in, with automatic
// checks off, so that only a click on "Check Now" can have checked.
function lookingWithUpdater(updater, check) {
    return looking('general', async (page) => {
        await page.waitForSelector('xpath/.//button[.//*[text()="Check Now"]]', { timeout: 60000 });
        await check(page);
    }, {
        change: (settings, desktop) => {
            desktop.updater = updater;
        },
        prepare: (home) => {
            writeFileSync(join(home.home, '.config', 'Moorlane', 'defaults.json'),
                JSON.stringify({ updateChecksAutomatic: false }));
        },
    });
}
const updateLines = (text) => [...document.querySelectorAll('.ml-line')]
    .some((line) => line.textContent === text);
const downloadButton = () => [...document.querySelectorAll('button')]
    .some((button) => [...button.querySelectorAll('*')].some((part) => part.textContent === 'Download'));
const checkNow = (page) => page.click('xpath/.//button[.//*[text()="Check Now"]]');

test('the general page checks through the desktop\'s scripted plug-in and offers the download',
    async () => {
        await lookingWithUpdater({ version: '1.4', build: 420 }, async (page) => {
            const found = 'Version 1.4 is available.';
            assert.equal(await page.evaluate(updateLines, found), false, 'no update before the check');
            assert.equal(await page.evaluate(downloadButton), false, 'no download before the check');
            await clickUntil(page, () => checkNow(page), updateLines, found);
            await page.waitForFunction(downloadButton, { timeout: 40000, polling: 50 });
            await screenshot(page, { path: join(outDir, 'general-update.png'), fullPage: true });
        });
    });

// With the plug-in's own installer the section offers installing automatically and no download;
// "Check Now" hands over to the installer, whose scripted run ends cancelled.
test('the general page hands "Check Now" to the scripted plug-in\'s installer', async () => {
    await lookingWithUpdater({ version: '1.4', build: 420, installer: true }, async (page) => {
        assert.equal(await page.evaluate(updateLines, 'Update automatically'), true);
        assert.equal(await page.evaluate(updateLines, 'Not checked yet.'), true);
        await clickUntil(page, () => checkNow(page), updateLines, 'Check for Updates…');
        assert.equal(await page.evaluate(downloadButton), false, 'the installer downloads itself');
        await screenshot(page, { path: join(outDir, 'general-installer.png'), fullPage: true });
    });
});

// The settings window's General page over the running manager: its sections and the two jump targets that are no
// rows; the text-size stepper's increment stores 1.25 in the user defaults and shows 125%.
test('the general page shows its sections and steps the text size to 125%', async () => {
    await looking('general', async (page, home) => {
        await page.waitForSelector('[data-anchor="Behaviour"]', { timeout: 60000 });
        await screenshot(page, { path: join(outDir, 'general.png'), fullPage: true });
        for (const anchor of ['Behaviour', 'Updates', 'Help and Contact', 'Privacy and Legal',
            'Quit and Uninstall', 'Report for support', 'Reveal Settings File in Finder']) {
            assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
        }
        const shows = (text) => [...document.querySelectorAll('.ml-line')]
            .some((line) => line.textContent === text);
        assert.equal(await page.evaluate(shows, '100%'), true);
        // The development build names no update host and loads no plug-in: it cannot check.
        assert.equal(await page.evaluate(shows,
            'This copy cannot check for updates. New versions are on the Moorlane website.'), true);
        await clickOnce(page, '[data-anchor="general.textSize.increment"]');
        await page.waitForFunction(shows, { timeout: 40000, polling: 50 }, '125%');
        const defaults = join(home.home, '.config', 'Moorlane', 'defaults.json');
        let stored;
        for (let attempt = 0; attempt < 100 && stored !== 1.25; ++attempt) {
            try {
                stored = JSON.parse(readFileSync(defaults, 'utf8')).settingsTextScale;
            } catch {
                stored = undefined;
            }
            if (stored !== 1.25) {
                await delay(100);
            }
        }
        assert.equal(stored, 1.25);
    }, { clicks: true });
});

// The settings window at its Docks page over the running manager: a row per offered page in
// the sidebar, a search hit that goes to the General page, the tour started from that page's row and moved on to its third step on
// the Windows page, and a page chosen in the sidebar remembered in the defaults file.
test('the settings window shows its pages, runs the tour and remembers the chosen page',
    async () => {
        await looking('docks', async (page, home) => {
            const row = (name) => `[data-anchor="settings.sidebar.title.${name}"]`;
            await page.waitForSelector(row('docks'), { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'docks.png') });
            for (const name of ['docks', 'behaviour', 'windows', 'presets', 'systemDock', 'general']) {
                assert.ok(await page.$(row(name)), name);
            }
            // The pages stand in two sections of the list, automation alone in the second.
            const sections = await page.$$eval(
                '[data-anchor="settings.sidebar.list"] [role="group"]',
                (groups) => groups.map((group) => [...group.querySelectorAll('[data-anchor]')]
                    .map((node) => node.dataset.anchor)
                    .filter((name) => name.startsWith('settings.sidebar.title.'))
                    .map((name) => name.slice('settings.sidebar.title.'.length))));
            assert.deepEqual(sections, [['docks', 'behaviour', 'windows', 'presets', 'systemDock',
                'general'], ['automation']]);
            // The sidebar's parts (their probe names are also anchors) and the undo bar's buttons.
            for (const part of ['brand', 'list', 'undo']) {
                assert.ok(await page.$(`[data-anchor="settings.sidebar.${part}"]`), part);
            }
            assert.ok(await page.$('input[aria-label="Search settings"]'), 'the search field');
            for (const label of ['Undo the last change', 'Redo the change']) {
                assert.ok(await page.$(`[aria-label="${label}"]`), label);
            }
            const shows = (text) => [...document.querySelectorAll('.ml-line')]
                .some((line) => line.textContent === text);
            const present = (selector) => document.querySelector(selector) !== null;
            // The sidebar's search finds the tour's row and goes to its page; emptied by
            // Escape, the field gives the page list back.
            const field = 'input[aria-label="Search settings"]';
            await page.type(field, 'tour');
            const hit = '[role="option"][aria-label="Tour of the settings, General"], ' +
                '[role="option"] [aria-label="Tour of the settings, General"]';
            await page.waitForSelector(hit, { timeout: 60000 });
            await clickUntil(page, () => page.click(hit), present,
                '[data-anchor="settings.page.general"]');
            // Escape in a field that holds text empties it.
            await clickUntil(page, async () => {
                await page.focus(field);
                await page.keyboard.press('Escape');
            }, present, row('general'));
            // The General page's row "Tour of the settings" starts the tour from its button.
            const startTour = 'xpath/.//button[.//*[text()="Start Tour"]]';
            await clickUntil(page, async () => (await page.$$(startTour))[0].click(), shows,
                'Step 1 of 5');
            const next = 'xpath/.//button[.//*[text()="Next"]]';
            await clickUntil(page, async () => (await page.$$(next))[0].click(), shows, 'Step 2 of 5');
            await clickUntil(page, async () => (await page.$$(next))[0].click(), shows, 'Step 3 of 5');
            assert.ok(await page.$('[data-anchor="settings.page.windows"]'), 'the Windows page');

            await clickUntil(page, () => page.click(row('presets')), present,
                '[data-anchor="settings.page.presets"]');
            const defaults = join(home.home, '.config', 'Moorlane', 'defaults.json');
            for (let waited = 0; ; waited += 100) {
                let stored;
                try {
                    stored = JSON.parse(readFileSync(defaults, 'utf8')).settingsSelectedPage;
                } catch {
                    stored = undefined;
                }
                if (stored === 'presets') {
                    break;
                }
                assert.ok(waited < 20000, `settingsSelectedPage is ${stored}`);
                await delay(100);
            }
        }, { clicks: true });
    });

// The AI & Automation page over the running manager: its four sections, and its switch, clicked
// in the browser, written to the settings file.
test('the automation page shows its sections and its switch writes the settings file',
    async () => {
        await looking('automation', async (page, home) => {
            await page.waitForSelector('[data-anchor="Access"]', { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'automation.png'), fullPage: true });
            for (const anchor of ['Connect an assistant', 'Try it', 'Settings file']) {
                assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
            }
            const written = () => readFileSync(home.settingsFile, 'utf8')
                .includes('"assistantAccess": false');
            assert.equal(written(), false);
            await setOnce(page, '[aria-label="Allow assistants to change settings"]');
            const deadline = Date.now() + 60000;
            while (!written()) {
                assert.ok(Date.now() < deadline, 'the switch did not reach the settings file');
                await delay(200);
            }
        }, { clicks: true });
    });

// The Presets page over a world of two displays, with two presets the control command stored
// first: its sections and the save button, and automatic loading switched on in the browser,
// written to the settings file, with the set-up steps and a claim row per preset shown then.
test('the presets page shows its slots and switches automatic loading on', async () => {
    const change = (settings, desktop) => {
        desktop.displays.push({
            frame: { height: 900, width: 1440, x: 1600, y: 0 }, id: 2, name: 'Travel Screen',
            uuid: '22222222-2222-4222-8222-222222222222',
        });
    };
    const prepare = (home) => {
        for (const [slot, name] of [['1', 'Desk'], ['2', 'Travel']]) {
            const saved = spawnSync(moorlane, ['preset', 'save', slot, name], {
                argv0: 'radozov',
                env: { ...process.env, HOME: home.home, XDG_CONFIG_HOME: join(home.home, '.config') },
            });
            assert.equal(saved.status, 0, `preset save ${slot}: ${saved.stderr}`);
        }
    };
    await looking('presets', async (page, home) => {
        await page.waitForSelector('[data-anchor="Slots"]', { timeout: 60000 });
        await screenshot(page, { path: join(outDir, 'presets.png'), fullPage: true });
        for (const anchor of ['Save Arrangement…', 'Load automatically', 'What a preset stores']) {
            assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
        }
        for (const slot of [1, 2]) {
            assert.ok(await page.$(`[aria-label="Name of slot ${slot}"]`), `slot ${slot}`);
        }
        const automatic = () => readFileSync(home.settingsFile, 'utf8')
            .includes('"presetSwitching": "automatic"');
        assert.equal(automatic(), false);
        await setOnce(page, '[aria-label="Load a preset automatically when the displays change"]');
        const deadline = Date.now() + 60000;
        while (!automatic()) {
            assert.ok(Date.now() < deadline, 'the switch did not reach the settings file');
            await delay(200);
        }
        const shows = (text) => [...document.querySelectorAll('.ml-line')]
            .some((line) => line.textContent === text);
        await page.waitForFunction(shows, { timeout: 40000, polling: 50 }, 'How to set it up');
        for (const name of ['Desk', 'Travel']) {
            const label = `Load “${name}” when exactly the displays connected now are connected`;
            await page.waitForSelector(`[aria-label="${label}"]`, { timeout: 40000 });
        }
    }, { clicks: true, change, prepare });
});

// The Docks page over two displays and three docks, one of them on a display the world lacks:
// the folding row, which stores its state in the defaults file (folded with a dock selected when
// nothing is stored), and the unfolded overview card's parts, the legend's counts and the
// defaults row.
test('the docks page unfolds its overview card and folds it again', async () => {
    const change = (settings, desktop) => {
        settings.addDockForNewDisplays = false;
        desktop.displays.push({
            frame: { height: 1080, width: 1920, x: 1600, y: 0 },
            id: 2,
            main: false,
            name: 'Office',
            uuid: '33333333-3333-4333-8333-333333333333',
        });
        const gone = JSON.parse(JSON.stringify(settings.docks[0]));
        gone.id = '0C000000-0000-4000-8000-0000000000C0';
        gone.displayUUID = '22222222-2222-4222-8222-222222222222';
        gone.edge = 'top';
        settings.docks.push(gone);
    };
    await looking('docks', async (page, home) => {
        const toggle = '[data-anchor="docks.arrangement.toggle"]';
        await page.waitForSelector(toggle, { timeout: 60000 });
        const defaults = join(home.home, '.config', 'Moorlane', 'defaults.json');
        const folds = async (folded) => {
            await clickUntil(page, () => page.click(toggle), (selector, value) =>
                document.querySelector(selector)?.getAttribute('aria-valuetext') === value,
            toggle, folded ? 'Collapsed' : 'Expanded');
            for (let waited = 0; ; waited += 100) {
                let stored;
                try {
                    stored = JSON.parse(readFileSync(defaults, 'utf8')).docksArrangementCollapsed;
                } catch {
                    stored = undefined;
                }
                if (stored === folded) {
                    return;
                }
                assert.ok(waited < 20000, `docksArrangementCollapsed is ${stored}`);
                await delay(100);
            }
        };
        assert.equal(await page.$eval(toggle, (node) => node.getAttribute('aria-valuetext')),
            'Collapsed');
        await folds(false);
        await page.waitForSelector('[data-anchor="map"]', { timeout: 60000 });
        await screenshot(page, { path: join(outDir, 'docks-card.png'), fullPage: true });
        for (const probe of ['docks.menu', 'docks.remove', 'map', 'docks.hint',
            'docks.disconnected.row', 'docks.arrangement.toggle', 'docks.defaults',
            'inspector.viewport', 'For all docks (Defaults)']) {
            assert.ok(await page.$(`[data-anchor="${probe}"]`), probe);
        }
        const lines = await page.evaluate(() => [...document.querySelectorAll('.ml-line')]
            .map((line) => line.textContent));
        for (const count of ['Shared list: 2', 'Own list: 1', '1 of them not visible right now']) {
            assert.ok(lines.includes(count), `${count} in ${JSON.stringify(lines)}`);
        }
        await folds(true);
        assert.equal(await page.$('[data-anchor="map"]'), null);
    }, { clicks: true, change });
});

// The macOS Dock page over a simulated desktop with two displays: its sections, and the switch
// "Step aside where the macOS Dock is visible", clicked in the browser, written to the settings
// file.
test('the macOS Dock page shows its sections and its step-aside switch writes the settings file',
    async () => {
        const twoDisplays = (settings, desktop) => {
            desktop.displays.push({
                frame: { height: 1080, width: 1920, x: 1600, y: 0 }, id: 2, main: false,
                name: 'Side', uuid: '22222222-2222-4222-8222-222222222222',
            });
        };
        await looking('systemDock', async (page, home) => {
            await page.waitForSelector('[data-anchor="Right now"]', { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'systemDock.png'), fullPage: true });
            for (const anchor of ['Display', 'Visibility', 'Side by side with the macOS Dock',
                'Items', 'Permissions']) {
                assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
            }
            const written = () => readFileSync(home.settingsFile, 'utf8')
                .includes('"avoidSystemDock": false');
            assert.equal(written(), false);
            // Clicked without moving the pointer, whose hovering would draw the page again; made
            // again only when the viewer refused it for a page drawn anew meanwhile. Found and
            // clicked in one step: a render between the two (the Finder's answer, which comes
            // off the main thread after start, draws the page anew) left the click on a switch
            // no longer in the page, which sends nothing.
            const toggle = '[aria-label="Step aside where the macOS Dock is visible"] input';
            await page.waitForSelector(toggle, { timeout: 60000 });
            await actOnce(page, 'the step-aside switch', isOp('set'),
                () => page.evaluate((selector) => document.querySelector(selector).click(),
                    toggle));
            const deadline = Date.now() + 150000;
            while (!written()) {
                assert.ok(Date.now() < deadline, 'the switch did not reach the settings file');
                await delay(200);
            }
        }, { clicks: true, change: twoDisplays });
    });

// The Windows page over a sim world with two displays: its sections and the defaults row, and
// "A specific display", clicked in the browser, written to the settings file with the first
// (the main) display.
test('the windows page shows its sections and a clicked display choice writes the settings file',
    async () => {
        let mainUUID;
        const twoDisplays = (settings, world) => {
            const main = world.displays.find((display) => display.main) ?? world.displays[0];
            mainUUID = main.uuid;
            world.displays.push({
                ...main, id: main.id + 1, main: false, name: 'Side',
                uuid: '22222222-2222-4222-8222-222222222222',
                frame: { ...main.frame, x: main.frame.x + main.frame.width },
            });
        };
        await looking('windows', async (page, home) => {
            await page.waitForSelector('[data-anchor="Open windows on"]', { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'windows.png'), fullPage: true });
            for (const anchor of ['Virad Iverir', 'Windows next to the docks',
                'Restore the defaults of this page']) {
                assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
            }
            const written = () => {
                const text = readFileSync(home.settingsFile, 'utf8');
                return text.includes('"windowPlacement": "specificDisplay"') &&
                    text.includes(`"windowPlacementDisplayUUID": "${mainUUID}"`);
            };
            assert.equal(written(), false);
            await clickOnce(page, '[aria-label="A specific display"]');
            const deadline = Date.now() + 60000;
            while (!written()) {
                assert.ok(Date.now() < deadline, 'the choice did not reach the settings file');
                await delay(200);
            }
        }, { clicks: true, change: twoDisplays });
    });

// The Docks page's arrangement map and dock inspector, over two displays (Studio and Office):
// the docks as `radozov docks --json` reads them from the settings file.
const mapStudio = '11111111-1111-4111-8111-111111111111';
const mapOffice = '33333333-3333-4333-8333-333333333333';
function dockReport(home) {
    const listed = spawnSync(moorlane, ['docks', '--json'], {
        argv0: 'radozov',
        env: { ...process.env, HOME: home.home, XDG_CONFIG_HOME: join(home.home, '.config') },
    });
    assert.equal(listed.status, 0, `radozov docks --json: ${listed.stderr}`);
    const parsed = JSON.parse(listed.stdout.toString());
    return Array.isArray(parsed) ? parsed : parsed.docks;
}
// Waits until the report's dock `id` passes `holds`.
async function dockReads(home, id, holds, what) {
    let dock;
    for (const deadline = Date.now() + 60000; ;) {
        dock = dockReport(home).find((entry) => entry.id === id);
        if (dock && holds(dock)) {
            return dock;
        }
        assert.ok(Date.now() < deadline, `${what}: ${JSON.stringify(dock)}`);
        await delay(200);
    }
}
// The two displays, a top dock beside the bottom dock and the Action Pad on Studio, and a bottom
// dock on Office, with the overview card unfolded.
const mapTop = '0D000000-0000-4000-8000-0000000000D1';
const mapOfficeBottom = '0D000000-0000-4000-8000-0000000000D2';
function twoDisplaysFourDocks(settings, desktop) {
    settings.addDockForNewDisplays = false;
    desktop.displays.push({
        frame: { height: 1080, width: 1920, x: 1600, y: 0 }, id: 2, main: false,
        name: 'Office', uuid: mapOffice,
    });
    for (const [id, displayUUID, edge] of [[mapTop, mapStudio, 'top'],
        [mapOfficeBottom, mapOffice, 'bottom']]) {
        const dock = JSON.parse(JSON.stringify(settings.docks[0]));
        Object.assign(dock, { id, displayUUID, edge });
        settings.docks.push(dock);
    }
}
function unfoldedCard(home) {
    writeFileSync(join(home.home, '.config', 'Moorlane', 'defaults.json'),
        JSON.stringify({ docksArrangementCollapsed: false }));
}
const mapBar = (label) => `[data-anchor="map"] [aria-label="${label}"]`;
async function centreOf(page, selector) {
    await page.waitForSelector(selector, { timeout: 60000 });
    return readDrawn(page, selector, (node) => {
        if (!node.isConnected) {
            return null;
        }
        const r = node.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
}
// The viewer's answers to the page's actions of one kind, from now on: `answered(n)` waits for
// the n-th of them (40 s at most) and gives the statuses so far; `settled()` the final answer to
// the first of them; `generations` the pages they were made on.
function actAnswers(page, matches) {
    const statuses = [];
    const generations = [];
    // Each answered action without its page's generation: the viewer makes a refused press or
    // click again, the same action for the page now drawn.
    const actions = [];
    let wake = () => {};
    const listener = (response) => {
        if (!response.url().includes('/act')) {
            return;
        }
        let body;
        try {
            body = JSON.parse(response.request().postData() ?? '{}');
        } catch {
            return;
        }
        if (matches(body)) {
            statuses.push(response.status());
            generations.push(body.generation);
            const { generation, ...action } = body;
            actions.push(JSON.stringify(action));
            wake();
        }
    };
    page.on('response', listener);
    return {
        async answered(count) {
            for (const deadline = Date.now() + 40000; statuses.length < count;) {
                assert.ok(Date.now() < deadline, `${statuses.length} of ${count} answers`);
                await Promise.race([new Promise((resolve) => { wake = resolve; }), delay(200)]);
            }
            return statuses;
        },
        // The last answer to the first action, once the viewer has sent everything it had,
        // the resends of refused actions included.
        async settled() {
            await page.waitForFunction(() => document.getElementById('ml-root')
                .getAttribute('aria-busy') !== 'true', { timeout: 40000, polling: 50 });
            return statuses[actions.lastIndexOf(actions[0])];
        },
        generations,
        stop: () => page.off('response', listener),
    };
}
// Does what `act` does, and again only when the viewer refused the first of the `count` actions
// of the page that `matches` takes (a render meanwhile took its node away); before it is done
// again, the page draws the render the refusal sent.
async function actOnce(page, what, matches, act, count = 1) {
    for (let attempt = 1; ; attempt += 1) {
        const answers = actAnswers(page, matches);
        try {
            await act();
            await answers.answered(count);
            if (await answers.settled() !== 409) {
                return;
            }
        } finally {
            answers.stop();
        }
        assert.ok(attempt < 5, `the viewer refused ${what} five times`);
        // A refusal for an absent node sends the same page again: then nothing is redrawn.
        await page.waitForFunction((made) => Number(document.getElementById('ml-root')
            .dataset.generation) > made, { timeout: 2000, polling: 'mutation' },
        answers.generations[0]).catch(() => {});
    }
}
const isOp = (op) => (body) => body.op === op;
// A press or release of the pointer, not a move.
const isPress = (body) => body.op === 'pointer' && body.value?.phase !== 'move';
// A click on what the selector finds, made again only when the viewer refused it.
async function clickOnce(page, selector) {
    await actOnce(page, `the click on ${selector}`, isOp('click'), async () => {
        await page.waitForSelector(selector, { timeout: 60000 });
        await page.click(selector);
    });
}
// A click on what the selector finds that the page sends as a new value (a switch, a choice),
// made again only when the viewer refused the value.
async function setOnce(page, selector) {
    await actOnce(page, `the value of ${selector}`, isOp('set'), async () => {
        await page.waitForSelector(selector, { timeout: 60000 });
        await page.click(selector);
    });
}
// A press on what the selector finds, moves in steps and a release, as a person drags; made
// again when the viewer refused the press.
async function dragOnMap(page, selector, to) {
    // The press's answer, then the release's.
    await actOnce(page, `the drag from ${selector}`, isPress, async () => {
        const from = await centreOf(page, selector);
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        for (let step = 1; step <= 8; step += 1) {
            await page.mouse.move(from.x + (to.x - from.x) * step / 8,
                from.y + (to.y - from.y) * step / 8);
            await delay(30);
        }
        await page.mouse.up();
    }, 2);
}

test('the arrangement map selects a dock by a click and moves and swaps docks by a drag',
    async () => {
        await looking('docks', async (page, home) => {
            await page.waitForSelector('[data-anchor="map"]', { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'docks-map.png'), fullPage: true });
            // Both displays, each with its label drawn.
            const texts = await page.$$eval('[data-anchor="map"] .ml-line',
                (lines) => lines.map((line) => line.textContent));
            for (const [tile, name, size] of [['Studio, main display', 'Studio', '1600 × 1000'],
                ['Office', 'Office', '1920 × 1080']]) {
                assert.equal(await page.$eval(`[data-anchor="map"] [aria-label="${tile}"]`,
                    (node) => node.getAttribute('aria-valuetext')), size);
                for (const line of [name, size]) {
                    assert.ok(texts.includes(line), `${line} in ${JSON.stringify(texts)}`);
                }
            }
            const bars = ['Bottom dock on Studio', 'Top dock on Studio', 'Action Pad on Studio',
                'Bottom dock on Office'];
            for (const label of bars) {
                assert.ok(await page.$(mapBar(label)), `the bar "${label}"`);
            }

            // A click on the top dock's bar selects it: its bar and the inspector say so.
            const top = mapBar('Top dock on Studio');
            const selected = (selector) =>
                document.querySelector(selector)?.getAttribute('aria-selected') === 'true';
            // A plain click of the mouse at the bar's drawn centre, as a person makes it.
            await clickUntil(page, async () => {
                const at = await centreOf(page, top);
                await page.mouse.click(at.x, at.y);
            }, selected, top);
            await page.waitForFunction(() => {
                const header = document.querySelector('[data-anchor="inspector.header"]');
                return header !== null && header.textContent.includes('Top') &&
                    header.textContent.includes('Studio');
            }, { timeout: 40000, polling: 50 });

            // Dragged to Office's top edge, a free one: the dock moves there. Its tile is read
            // once a render has laid it out: on a busy machine the selection's render may still
            // be replacing the page, when the tile has no box yet.
            const office = await (await page.waitForFunction(() => {
                const tile = document.querySelector('[data-anchor="map"] [aria-label="Office"]');
                const r = tile?.getBoundingClientRect();
                return r && r.width > 0 && r.height > 0 ? { x: r.x + r.width / 2, top: r.y } : null;
            }, { timeout: 40000, polling: 50 })).jsonValue();
            assert.ok(office.x > 0 && office.top > 0, JSON.stringify(office));
            await dragOnMap(page, top, { x: office.x, y: office.top + 4 });
            await dockReads(home, mapTop, (dock) => dock.display_name === 'Office' &&
                dock.edge === 'top', 'the top dock on Office');

            // Studio's bottom dock dragged onto Office's top edge, which that dock holds now:
            // the two change places.
            await dragOnMap(page, mapBar('Bottom dock on Studio'), { x: office.x, y: office.top + 4 });
            const bottom = dockReport(home)[0].id;
            await dockReads(home, bottom, (dock) => dock.display_name === 'Office' &&
                dock.edge === 'top', 'the bottom dock on Office\'s top edge');
            await dockReads(home, mapTop, (dock) => dock.display_name === 'Studio' &&
                dock.edge === 'bottom', 'the top dock in its place');
            await screenshot(page, { path: join(outDir, 'docks-map-moved.png'), fullPage: true });
            // One undo puts both back.
            await clickOnce(page, '[aria-label="Undo the last change"]');
            await dockReads(home, bottom, (dock) => dock.display_name === 'Studio' &&
                dock.edge === 'bottom', 'the bottom dock back after the undo');
            await dockReads(home, mapTop, (dock) => dock.display_name === 'Office' &&
                dock.edge === 'top', 'the top dock back on Office after the undo');
        }, { clicks: true, change: twoDisplaysFourDocks, prepare: unfoldedCard });
    });

// The dock inspector of a dock whose shared list has two tabs: its sections, the parts inside
// "More Options", and "Show this dock" switched off in the browser, which the status line and
// `radozov docks --json` then say.
test('the dock inspector shows its sections and switches its dock off', async () => {
    const twoTabs = (settings) => {
        settings.sharedTabs.tabs.push({
            contentRevision: 1, id: '0E000000-0000-4000-8000-0000000000E1', name: 'Work',
            layout: { items: [{ id: '0A000000-0000-4000-8000-0000000000E2', kind: 'trash' }] },
            runningApps: 'inherit',
        });
    };
    await looking('docks', async (page, home) => {
        const bottom = '54B1B83E-C715-5092-9490-5D87B3036101';
        const header = '[data-anchor="inspector.header"]';
        await clickUntil(page, () => page.click('[aria-label="Bottom dock on Studio"]'),
            (selector) => document.querySelector(selector) !== null, header);
        await screenshot(page, { path: join(outDir, 'docks-inspector.png'), fullPage: true });
        await clickUntil(page,
            () => page.click('xpath/.//*[@aria-label="More Options" or text()="More Options"]'),
            (selector) => document.querySelector(selector) !== null,
            '[data-anchor="inspector.alignment"]');
        // The sections "More Options" opens may come a render after its first (a part laid out
        // by its reader first): each is waited for, and those still missing named.
        const anchors = ['inspector.header', 'inspector.tabsSection', 'inspector.tabs.picker',
            'inspector.position', 'inspector.display', 'inspector.content', 'inspector.preview',
            'inspector.layout', 'inspector.options', 'inspector.remove', 'inspector.alignment',
            'Shown tab', 'Full screen', 'Automatic hiding', 'Running apps'];
        const missing = () => page.evaluate((names) => names.filter(
            (name) => document.querySelector(`[data-anchor="${name}"]`) === null), anchors);
        for (const deadline = Date.now() + 40000; (await missing()).length > 0; await delay(200)) {
            assert.ok(Date.now() < deadline, `not shown: ${(await missing()).join(', ')}`);
        }
        // Both tabs are offered in the shown-tab picker.
        const tabs = await page.$$eval('[data-anchor="inspector.tabs.picker"] option',
            (options) => options.map((option) => option.textContent));
        assert.deepEqual(tabs, ['General', 'Work']);
        await screenshot(page, { path: join(outDir, 'docks-inspector-options.png'), fullPage: true });

        assert.equal(dockReport(home).find((dock) => dock.id === bottom).enabled, true);
        await clickUntil(page,
            () => page.click('[aria-label="Show this dock"] input[type="checkbox"]'),
            (selector) => [...document.querySelectorAll(`${selector} .ml-line`)]
                .some((line) => line.textContent === 'Not visible: Switched off'), header);
        await dockReads(home, bottom, (dock) => dock.enabled === false, 'the dock switched off');
    }, { clicks: true, change: twoTabs });
});

// The selected dock's preview over a shared list of five items, in the order the control command
// reads from the settings file, and again after the command moved one of them: the application
// applies the rewritten file at once and the preview follows.
// A press and release on what the selector finds (the browser scrolls it into view first), made
// again when the viewer refused the press; and keys, pressed again when refused.
async function tapOnce(page, selector) {
    await actOnce(page, `the press on ${selector}`, isPress, async () => {
        await page.waitForSelector(selector, { timeout: 60000 });
        await page.click(selector);
    }, 2);
}
async function keysOnce(page, modifier, key) {
    await actOnce(page, `${modifier}-${key}`, isOp('key'), async () => {
        await page.keyboard.down(modifier);
        await page.keyboard.press(key);
        await page.keyboard.up(modifier);
    });
}

test('the docks page preview shows the five tiles in the file\'s order, moves a tapped tile ' +
    'by Command-Right and back by Undo, and follows a move', async () => {
        const radozov = (home, words) => {
            const ran = spawnSync(moorlane, words, {
                argv0: 'radozov', encoding: 'utf8',
                env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config') },
            });
            assert.equal(ran.status, 0, `radozov ${words.join(' ')}: ${ran.stderr}`);
            return ran.stdout;
        };
        const prepare = (home) => {
            radozov(home.home, ['item', 'add', '--dock', 'shared', '--widget', 'clock']);
        };
        const listed = (home) => JSON.parse(radozov(home.home, ['item', 'list', '--json']))
            .items.map((item) => item.name);
        // The preview's list tiles left to right by their spoken names (the running applications'
        // place is no list item); given an order, whether they stand in it.
        const tiles = (expected) => {
            const labels = [...document.querySelectorAll('[data-anchor="preview"] [aria-label]')]
                .filter((node) => !['Selected dock preview', 'Running apps']
                    .includes(node.getAttribute('aria-label')))
                .map((node) => ({ label: node.getAttribute('aria-label'),
                    x: node.getBoundingClientRect().x }))
                .sort((a, b) => a.x - b.x).map((tile) => tile.label);
            return expected === undefined ? labels : JSON.stringify(labels) === expected;
        };
        await looking('docks', async (page, home) => {
            await page.waitForSelector('[data-anchor="preview"]', { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'docks-preview.png'), fullPage: true });
            assert.deepEqual(listed(home),
                ['Weather widget', 'Date widget', 'Shelf widget', 'Clock widget', 'Trash']);
            assert.deepEqual(await page.evaluate(tiles),
                ['Weather', 'Date', 'Shelf', 'Clock', 'Trash']);
            // The preview lies below the fold of the window: the browser scrolls to it first.
            const date = '[data-anchor="preview"] [aria-label="Date"]';
            const top = await page.$eval(date, (node) => node.getBoundingClientRect().top);
            assert.ok(top > viewport.height, `the preview's tiles start at ${top}`);

            // The tapped second tile moves one place right by Command-Right, in the file too.
            await tapOnce(page, date);
            await keysOnce(page, 'Meta', 'ArrowRight');
            await page.waitForFunction(tiles, { timeout: 40000, polling: 100 },
                JSON.stringify(['Weather', 'Shelf', 'Date', 'Clock', 'Trash']));
            assert.deepEqual(listed(home),
                ['Weather widget', 'Shelf widget', 'Date widget', 'Clock widget', 'Trash']);
            // A click on Undo restores it.
            await clickOnce(page, '[aria-label="Undo the last change"]');
            await page.waitForFunction(tiles, { timeout: 40000, polling: 100 },
                JSON.stringify(['Weather', 'Date', 'Shelf', 'Clock', 'Trash']));
            assert.deepEqual(listed(home),
                ['Weather widget', 'Date widget', 'Shelf widget', 'Clock widget', 'Trash']);

            radozov(home.home, ['item', 'move', 'Date widget', '3', '--dock', 'shared']);
            assert.deepEqual(listed(home),
                ['Weather widget', 'Shelf widget', 'Date widget', 'Clock widget', 'Trash']);
            await page.waitForFunction(tiles, { timeout: 40000, polling: 100 },
                JSON.stringify(['Weather', 'Shelf', 'Date', 'Clock', 'Trash']));
        }, { clicks: true, prepare });
    });

// The tile list of a selected dock with its own list of a folder, a spacer and a group: the
// list's parts and the rows' details, the folder's options popover from its row, and "Grid"
// chosen there shown on the row and written to the settings, as the control command lists it.
test('the tile list opens a folder\'s options and its chosen style reaches the settings',
    async () => {
        const tab = '0D000000-0000-4000-8000-0000000000D2';
        const change = (settings) => {
            const dock = settings.docks[0];
            dock.usesOwnItems = true;
            dock.ownTabs = {
                state: 'initialized',
                set: {
                    id: '0D000000-0000-4000-8000-0000000000D1', primaryTabID: tab,
                    tabs: [{
                        contentRevision: 1, id: tab, name: 'Mine', runningApps: 'inherit',
                        layout: {
                            items: [
                                { id: '0D000000-0000-4000-8000-0000000000F1', kind: 'folder',
                                    name: 'Plans', path: '/tmp' },
                                { id: '0D000000-0000-4000-8000-0000000000F2', kind: 'spacer',
                                    spacerSize: 'large' },
                                { id: '0D000000-0000-4000-8000-0000000000F3', kind: 'group',
                                    members: [], name: 'Work' },
                            ],
                        },
                    }],
                },
            };
        };
        await looking('docks', async (page, home) => {
            await page.waitForSelector('[data-anchor="inspector.list"]', { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'docks-tiles.png'), fullPage: true });
            for (const anchor of ['inspector.list', 'inspector.listCommands', 'inspector.button',
                'Add App or Folder…']) {
                assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
            }
            const lines = () => page.evaluate(() => [...document.querySelectorAll('.ml-line')]
                .map((line) => line.textContent));
            const shown = await lines();
            for (const text of ['Own list', 'Plans', 'Automatic · by name', 'Work']) {
                assert.ok(shown.includes(text), `${text} in ${JSON.stringify(shown)}`);
            }
            const shows = (text) => [...document.querySelectorAll('.ml-line')]
                .some((line) => line.textContent === text);
            await clickUntil(page, () => page.click('[aria-label="Options for “Plans”"]'), shows,
                'Folder options');
            const picker = '[aria-label="View content as"] select';
            const grid = await page.$eval(picker, (select) =>
                [...select.options].find((option) => option.textContent === 'Grid').value);
            await clickUntil(page, () => page.select(picker, grid), shows, 'Grid · by name');

            const listed = () => {
                const result = spawnSync(moorlane,
                    ['item', 'list', '54B1B83E-C715-5092-9490-5D87B3036101', '--json'], {
                        argv0: 'radozov',
                        env: { ...process.env, HOME: home.home,
                            XDG_CONFIG_HOME: join(home.home, '.config') },
                    });
                assert.equal(result.status, 0, `item list: ${result.stderr}`);
                return JSON.parse(result.stdout.toString()).items[0];
            };
            const deadline = Date.now() + 60000;
            while (listed().style !== 'grid') {
                assert.ok(Date.now() < deadline, `the folder is ${JSON.stringify(listed())}`);
                await delay(200);
            }
            assert.ok(readFileSync(home.settingsFile, 'utf8').includes('"stackStyle": "grid"'));
        }, { clicks: true, change });
    });

// The appearance page for all docks, shown by the Docks page with its defaults unfolded: its
// sections and defaults row under the "defaults" scope, and the "Dark" swatch, clicked in the
// browser, written to the settings file. Then the inspector of the selected dock: the reset of a
// value the seeded file gives every dock as its own takes it out of that dock's record.
test('the appearance page writes a clicked material and a dock\'s reset drops its own value',
    async () => {
        // Clicks until the settings file shows the change: the viewer refuses a click made on a
        // drawing it has replaced meanwhile.
        const clickUntilWritten = async (page, selector, written, what) => {
            const deadline = Date.now() + 90000;
            while (!written()) {
                assert.ok(Date.now() < deadline, `${what} did not reach the settings file`);
                await page.click(selector).catch(() => {});
                for (let waited = 0; waited < 5000 && !written(); waited += 200) {
                    await delay(200);
                }
            }
        };
        await looking('appearance', async (page, home) => {
            await page.waitForSelector('[data-anchor="defaults/Size"]', { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'appearance.png'), fullPage: true });
            for (const anchor of ['defaults/Size', 'defaults/Background', 'defaults/Icons',
                'defaults/Folders and groups', 'defaults/Restore the defaults of this page']) {
                assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
            }
            const dark = () => JSON.parse(readFileSync(home.settingsFile, 'utf8')).appearance ===
                'dark';
            assert.equal(dark(), false);
            await clickUntilWritten(page, '[aria-label="Dark"]', dark, 'the "Dark" swatch');
        }, { clicks: true });

        const ownMargin = (settings) => {
            for (const dock of settings.docks) {
                dock.appearanceOverrides = { ...dock.appearanceOverrides, edgeMargin: 12 };
            }
        };
        await looking('docks', async (page, home) => {
            const reset = '[aria-label="Reset Distance to the screen edge to Default"]';
            await page.waitForSelector(reset, { timeout: 60000 });
            const docks = () => JSON.parse(readFileSync(home.settingsFile, 'utf8')).docks;
            assert.ok(docks().every((dock) => dock.appearanceOverrides.edgeMargin === 12));
            const dropped = () => docks().some((dock) => !('edgeMargin' in dock.appearanceOverrides));
            await clickUntilWritten(page, reset, dropped, 'the reset');
            assert.equal(docks().filter((dock) => dock.appearanceOverrides.edgeMargin === 12).length,
                docks().length - 1);
        }, { clicks: true, change: ownMargin });
    });

// The Windows page's window sections above its own, and "Show and hide the app" picked in the
// scroll picker in the browser, written to the settings file.
test('the windows page shows its window sections first and a picked scroll choice writes the settings file',
    async () => {
        await looking('windows', async (page, home) => {
            await page.waitForSelector('[data-anchor="Window switcher"]', { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'windows-sections.png'), fullPage: true });
            // Read in one go: a render between finding a section and measuring it would
            // replace its node.
            const anchors = ['Window previews', 'Click and scroll on an app icon',
                'Window switcher', 'Open windows on'];
            const tops = await page.evaluate((names) => names.map((name) => document
                .querySelector(`[data-anchor="${name}"]`)?.getBoundingClientRect().y ?? null),
            anchors);
            anchors.forEach((anchor, index) => assert.ok(tops[index] !== null, anchor));
            assert.deepEqual([...tops].sort((a, b) => a - b), tops, 'the sections in order');
            const select = '[data-anchor="Scroll on the icon of a running app"] select';
            const written = () => readFileSync(home.settingsFile, 'utf8')
                .includes('"scrollOnIcon": "showHide"');
            assert.equal(written(), false);
            for (let attempt = 1; !written(); attempt++) {
                assert.ok(attempt <= 3, 'the pick did not reach the settings file');
                const value = await page.$eval(select, (element) => [...element.options]
                    .find((option) => option.textContent === 'Show and hide the app')?.value);
                assert.ok(value, 'the scroll picker offers "Show and hide the app"');
                await page.select(select, value);
                const deadline = Date.now() + 20000;
                while (!written() && Date.now() < deadline) {
                    await delay(200);
                }
            }
        }, { clicks: true });
    });

// The Behaviour page's sections and its defaults row, and automatic hiding switched on in the
// browser: written to the settings file and drawn on after the page renders again.
test('the behaviour page shows its sections and its hiding switch writes the settings file',
    async () => {
        await looking('behaviour', async (page, home) => {
            await page.waitForSelector('[data-anchor="Showing and hiding"]', { timeout: 60000 });
            await screenshot(page, { path: join(outDir, 'behaviour.png'), fullPage: true });
            for (const anchor of ['While an app is in full screen', 'Camera housing', 'Apps',
                'Keyboard shortcut', 'Launcher', 'Displays', 'Folders and groups',
                'Restore the defaults of this page']) {
                assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
            }
            const toggle = '[aria-label="Automatically Hide and Show the Docks"]';
            // The switch's box: the labelled element itself or the box inside it.
            const isOn = (selector) => {
                const labelled = document.querySelector(selector);
                const box = labelled?.matches('input') ? labelled : labelled?.querySelector('input');
                return box?.checked === true;
            };
            const written = () => readFileSync(home.settingsFile, 'utf8')
                .includes('"autohide": true');
            assert.equal(written(), false);
            assert.equal(await page.evaluate(isOn, toggle), false);
            await setOnce(page, toggle);
            const deadline = Date.now() + 60000;
            while (!written()) {
                assert.ok(Date.now() < deadline, 'the switch did not reach the settings file');
                await delay(200);
            }
            // The render after the change draws it on.
            await page.waitForFunction(isOn, { timeout: 60000 }, toggle);
        }, { clicks: true });
    });

// The General page's "Export and import" section over the backups folder of its settings: its
// rows, one row per automatic backup, and "Refresh backups" reading the backups the test adds
// (copies of the start's own daily backup, which stay valid under another slot name).
test('the general page lists the automatic backups and reads added ones on "Refresh backups"',
    async () => {
        const fs = await import('node:fs');
        await looking('general', async (page, home) => {
            await page.waitForSelector('[data-anchor="Export settings"]', { timeout: 60000 });
            for (const anchor of ['Export settings', 'Import settings', 'Automatic backups',
                'How to go back to the settings from before an import']) {
                assert.ok(await page.$(`[data-anchor="${anchor}"]`), anchor);
            }
            const rows = (count) => document.querySelectorAll(
                '[aria-label^="Preview backup from "]').length === count;
            await page.waitForFunction(rows, { timeout: 60000, polling: 50 }, 1);
            const folder = join(home.home, '.config', 'Moorlane', 'configuration-backups');
            const [first] = fs.readdirSync(folder).filter((name) => /^backup-\d\.json$/.test(name));
            assert.ok(first, 'the start made its daily backup');
            const refresh = () => page.click('xpath/.//button[.//*[text()="Refresh backups"]]');
            const taken = new Set([first]);
            const next = () => {
                for (let slot = 1; slot <= 5; ++slot) {
                    if (!taken.has(`backup-${slot}.json`)) {
                        taken.add(`backup-${slot}.json`);
                        return slot;
                    }
                }
                throw new Error('no free slot');
            };
            const copy = (slot) => {
                fs.copyFileSync(join(folder, first), join(folder, `backup-${slot}.json`));
                fs.chmodSync(join(folder, `backup-${slot}.json`), 0o600);
            };
            copy(next());
            await clickUntil(page, refresh, rows, 2);
            await screenshot(page, { path: join(outDir, 'general-backups.png'), fullPage: true });
            copy(next());
            await clickUntil(page, refresh, rows, 3);
        });
    });

// ---- The settings window at its own size, used through the browser's mouse, wheel and keys ----

// The settings window's size: its pages are looked at in a browser window of that size.
const windowSize = { width: 1040, height: 800, deviceScaleFactor: 1 };
// What `read` gives of the first element the selector finds, as the page is drawn now. The
// element is found and then read, two steps apart, and a render between them replaces it: the
// browser gives an element no longer in the page a box of zero size at the window's corner and
// no scroll. `read` gives null for such an element, and the selector finds the new one.
async function readDrawn(page, selector, read) {
    for (let reads = 1; ; ++reads) {
        const seen = await page.$eval(selector, read);
        if (seen !== null) {
            return seen;
        }
        assert.ok(reads < 20, `${selector} was replaced before each of 20 reads`);
    }
}
// The box the browser drew for the first element the selector finds, in the window's points.
function drawnBox(page, selector) {
    return readDrawn(page, selector, (element) => {
        if (!element.isConnected) {
            return null;
        }
        const r = element.getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
}
// The vertical scroll area around the first element the selector finds (itself included), as
// the browser has it: its box, how far it is scrolled and how tall its content is.
function scrollAreaOf(page, selector) {
    return readDrawn(page, selector, (element) => {
        if (!element.isConnected) {
            return null;
        }
        const area = element.closest('[data-scroll="vertical"]');
        const r = area.getBoundingClientRect();
        return { node: area.dataset.node, top: area.scrollTop, height: area.clientHeight,
            content: area.scrollHeight, box: { x: r.x, y: r.y, width: r.width, height: r.height } };
    });
}
function scrollAreaByNode(page, node) {
    return readDrawn(page, `[data-node="${node}"]`, (area) => (area.isConnected ? {
        top: area.scrollTop, height: area.clientHeight, content: area.scrollHeight } : null));
}
// The centre of what the selector finds where the browser drew it, checked to be what the
// browser hits there (nothing drawn over it), and inside the window.
async function drawnCentre(page, selector) {
    await page.waitForSelector(selector, { timeout: 60000 });
    const at = await readDrawn(page, selector, (element) => {
        if (!element.isConnected) {
            return null;
        }
        const r = element.getBoundingClientRect();
        const x = r.x + r.width / 2;
        const y = r.y + r.height / 2;
        const hit = document.elementFromPoint(x, y);
        // Inside a node that follows the pointer itself (the map), what is drawn over the
        // element (a label, the focus ring) takes the press for that node too.
        const taker = element.closest('[data-gesture]') ?? element;
        return { x, y, hits: hit !== null && (taker === hit || taker.contains(hit)),
            over: hit?.outerHTML.slice(0, 160) + " … " + hit?.innerText?.slice(0, 200) };
    });
    assert.ok(at.hits, `${selector} is not what is drawn at (${at.x}, ${at.y}): ${at.over}`);
    const { width, height } = page.viewport();
    assert.ok(at.x >= 0 && at.y >= 0 && at.x < width && at.y < height,
        `${selector} is drawn at (${at.x}, ${at.y}), outside the window`);
    return at;
}
// A click of the mouse's button at the drawn centre of what the selector finds, held `hold`
// milliseconds, made again only when the viewer refused its press (made on a replaced page).
// A press and release of a node with a gesture come as two answers; `answers` names what else
// the page sends (a click, a value) and how many answers it takes.
async function mouseClick(page, selector, { hold = 0, answers = [isPress, 2] } = {}) {
    await actOnce(page, `the click on ${selector}`, answers[0], async () => {
        const at = await drawnCentre(page, selector);
        await page.mouse.click(at.x, at.y, { delay: hold });
    }, answers[1]);
}
// Waits until the renders the page asked for have come: a hover or a press draws it anew.
async function renderSettles(page) {
    let last = -1;
    for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
        const now = await page.$eval('#ml-root', (root) => Number(root.dataset.generation));
        if (now === last) {
            return;
        }
        last = now;
        await delay(400);
    }
}

// "Export…" and "Import…" of the General page, answered as a person answers them: the save and
// open panels drawn over the page, the name typed, folders entered and files chosen with the
// mouse, the file written to the disk and read back into the import preview.
test('the general page exports through the save panel a person answers and imports that file ' +
    'through the open panel', async () => {
    const fs = await import('node:fs');
    await looking('general', async (page, home) => {
        await page.setViewport(windowSize);
        // A replaced element scrolls nothing into view: the one drawn now is found again.
        const inView = async (selector) => {
            await page.waitForSelector(selector, { timeout: 60000 });
            await readDrawn(page, selector, (element) => {
                if (!element.isConnected) {
                    return null;
                }
                element.scrollIntoView({ block: 'center' });
                return true;
            });
        };
        const onPanel = (what) => (body) => body.op === 'panel' && body.value.act === what;
        const panelTexts = () => page.$eval('[data-panel] [role="dialog"]', (dialog) => ({
            title: dialog.getAttribute('aria-label'),
            folder: dialog.querySelector('.ml-panel-folder').textContent,
            entries: [...dialog.querySelectorAll('[data-panel-entry]')].map((e) => e.textContent),
            button: dialog.querySelector('[data-panel-act="confirm"]').textContent,
            name: dialog.querySelector('[data-panel-name]')?.value ?? null,
        }));
        const exportButton = '[data-anchor="Export settings"] button[data-kind="button"]';
        await inView(exportButton);
        await mouseClick(page, exportButton, { answers: [isOp('click'), 1] });
        await page.waitForSelector('[data-panel] [role="dialog"]', { timeout: 60000 });
        await screenshot(page, { path: join(outDir, 'general-export-panel.png') });
        const desktop = join(home.home, 'Desktop');
        assert.deepEqual(await panelTexts(), {
            title: 'Export settings', folder: desktop, entries: ['Earlier.json'],
            button: 'Export', name: 'Moorlane Settings.json',
        });
        // The page under the panel takes no click while it is open.
        const covered = await readDrawn(page, exportButton, (element) => {
            if (!element.isConnected) {
                return null;
            }
            const r = element.getBoundingClientRect();
            return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)
                .closest('[data-panel]') !== null;
        });
        assert.ok(covered, 'the panel covers the page');

        // The name typed in its field, then the panel's button.
        const field = await drawnCentre(page, '[data-panel-name]');
        await page.mouse.click(field.x, field.y, { clickCount: 3 });
        await page.keyboard.press('Backspace');
        await page.keyboard.type('Typed/');
        await page.waitForFunction(() => document.querySelector('.ml-panel-problem')?.textContent
            === 'A name cannot contain “/”.', { timeout: 20000, polling: 50 });
        await page.keyboard.press('Backspace');
        await page.keyboard.type('.json');
        await mouseClick(page, '[data-panel-act="confirm"]:not([disabled])',
            { answers: [onPanel('confirm'), 1] });
        await page.waitForFunction(() => document.querySelector('[data-panel]') === null &&
            document.body.textContent.includes('Settings exported: “Typed.json”.'),
        { timeout: 60000, polling: 100 });
        const exported = JSON.parse(fs.readFileSync(join(desktop, 'Typed.json'), 'utf8'));
        const seeded = JSON.parse(fs.readFileSync(home.settingsFile, 'utf8'));
        assert.equal(exported.homeDirectory, home.home);
        assert.deepEqual(exported.settings.docks.map((dock) => dock.id),
            seeded.docks.map((dock) => dock.id));
        // The file is imported with one change of its own, so that the import has a step to
        // take back.
        exported.settings.docks[0].enabled = false;
        fs.writeFileSync(join(desktop, 'Typed.json'), JSON.stringify(exported));

        // "Import…" opens in the home: the Desktop folder entered by a double click, the file
        // chosen by a click and the panel's button.
        const importButton = '[data-anchor="Import settings"] button[data-kind="button"]';
        await inView(importButton);
        await mouseClick(page, importButton, { answers: [isOp('click'), 1] });
        await page.waitForSelector('[data-panel] [role="dialog"]', { timeout: 60000 });
        const opened = await panelTexts();
        assert.equal(opened.title, 'Import settings');
        assert.equal(opened.folder, home.home);
        assert.equal(opened.button, 'Show Preview');
        assert.equal(opened.name, null);
        const entry = (name) => `xpath/.//*[@data-panel-entry][.//span[text()="${name}"]]`;
        const folder = await drawnCentre(page, entry('Desktop'));
        await actOnce(page, 'the double click on Desktop', onPanel('open'),
            () => page.mouse.click(folder.x, folder.y, { clickCount: 2 }));
        await page.waitForFunction((wanted) => document.querySelector('.ml-panel-folder')
            ?.textContent === wanted, { timeout: 20000, polling: 50 }, desktop);
        assert.deepEqual((await panelTexts()).entries, ['Earlier.json', 'Typed.json']);
        await mouseClick(page, entry('Typed.json'), { answers: [onPanel('select'), 1] });
        await page.waitForSelector('xpath/.//*[@data-panel-entry][@aria-selected="true"]' +
            '[.//span[text()="Typed.json"]]',
            { timeout: 20000 });
        await screenshot(page, { path: join(outDir, 'general-import-panel.png') });
        await mouseClick(page, '[data-panel-act="confirm"]:not([disabled])',
            { answers: [onPanel('confirm'), 1] });
        await page.waitForSelector('xpath/.//button[.//*[text()="Replace Settings"]]',
            { timeout: 60000 });
        assert.equal(await page.$('[data-panel]'), null);
        await screenshot(page, { path: join(outDir, 'general-import-sheet.png') });
        // Return cancels the sheet, and its Cancel is the button drawn as the default.
        const drawnDefault = await page.$$eval('[data-kind="sheet"] button', (buttons) =>
            buttons.filter((button) => getComputedStyle(button).color === 'rgb(255, 255, 255)' &&
                getComputedStyle(button).backgroundImage.includes('gradient'))
                .map((button) => button.textContent));
        assert.deepEqual(drawnDefault, ['Cancel']);
        // The import replaces the settings; once "Undo" took it back, the page no longer says
        // it was imported.
        await mouseClick(page, 'xpath/.//button[.//*[text()="Replace Settings"]]',
            { answers: [isOp('click'), 1] });
        const enabled = (settings) => settings.docks[0].enabled;
        await fileBecomes(home, enabled, false, 'the import');
        const saysImported = () => [...document.querySelectorAll('.ml-line')]
            .some((line) => line.textContent.startsWith('Settings imported.'));
        await page.waitForFunction(saysImported, { timeout: 20000, polling: 100 });
        await clickOnce(page, '[aria-label="Undo the last change"]');
        await fileBecomes(home, enabled, true, 'the undo of the import');
        await page.waitForFunction(() => ![...document.querySelectorAll('.ml-line')]
            .some((line) => line.textContent.startsWith('Settings imported.')),
        { timeout: 20000, polling: 100 });
    }, {
        clicks: true,
        prepare: (home) => {
            fs.mkdirSync(join(home.home, 'Desktop'));
            fs.writeFileSync(join(home.home, 'Desktop', 'Earlier.json'), '{}');
        },
    });
});

test('the docks page fills the window with the list of docks at the top of its column and ' +
    'scrolls the inspector on its own', async () => {
    for (const [overview, prepare] of [['folded', undefined], ['unfolded', unfoldedCard]]) {
        await looking('docks', async (page) => {
            await page.setViewport(windowSize);
            await page.waitForSelector('[data-anchor="inspector.header"]', { timeout: 60000 });
            await renderSettles(page);
            await screenshot(page, { path: join(outDir, `docks-window-${overview}.png`) });
            const list = await drawnBox(page, '[data-anchor="docks.list"]');
            const inspector = await drawnBox(page, '[data-anchor="inspector.viewport"]');
            const sidebar = await drawnBox(page, '[data-anchor="settings.sidebar.list"]');
            const what = `${overview}: the list at ${JSON.stringify(list)}, the inspector at ` +
                JSON.stringify(inspector);
            // Side by side from the row's top to the window's bottom edge.
            assert.ok(Math.abs(list.y - inspector.y) < 1, what);
            assert.ok(list.y > 0 && list.height > 120, what);
            assert.ok(Math.abs(list.y + list.height - windowSize.height) < 1, what);
            assert.ok(Math.abs(inspector.y + inspector.height - windowSize.height) < 1, what);
            // The page itself has nothing to scroll; the inspector has.
            const pageArea = await page.$eval('[data-anchor="docks.list"]', (element) => {
                const area = element.parentElement.closest('[data-scroll="vertical"]');
                return { content: area.scrollHeight, height: area.clientHeight };
            });
            assert.ok(pageArea.content <= pageArea.height + 1, `${overview}: the page scrolls ` +
                JSON.stringify(pageArea));
            const form = await scrollAreaOf(page, '[data-anchor="inspector.header"]');
            assert.ok(form.content > form.height, `${overview}: ${JSON.stringify(form)}`);
            assert.equal(form.top, 0);
            // The wheel over the inspector scrolls it alone.
            await page.mouse.move(inspector.x + inspector.width / 2,
                inspector.y + inspector.height / 2);
            await page.mouse.wheel({ deltaY: 600 });
            await page.waitForFunction((node) => document.querySelector(`[data-node="${node}"]`)
                ?.scrollTop > 0, { timeout: 20000, polling: 50 }, form.node);
            assert.deepEqual(await drawnBox(page, '[data-anchor="docks.list"]'), list);
            assert.deepEqual(await drawnBox(page, '[data-anchor="settings.sidebar.list"]'), sidebar);
        }, { prepare });
    }
});

// The arrangement map as a person's mouse and keyboard use it, in the window at its own size
// and in a smaller one whose page the wheel has scrolled: a click and a slow press on a bar
// select its dock, a click on a free edge's "+" offers a dock there and its menu's entry adds
// it, and the arrow keys, Delete, Undo and Escape work the selection.
test('the arrangement map answers the mouse at its drawn places and the keyboard, also after a scroll',
    async () => {
        const selectedIn = (selector) =>
            document.querySelector(selector)?.getAttribute('aria-selected') === 'true';
        const shows = (text) => [...document.querySelectorAll('.ml-line')]
            .some((line) => line.textContent === text);
        for (const [size, scrolled] of [[windowSize, false], [viewport, true]]) {
            await looking('docks', async (page, home) => {
                await page.setViewport(size);
                await page.waitForSelector(mapBar('Top dock on Studio'), { timeout: 60000 });
                await renderSettles(page);
                if (scrolled) {
                    // The window is smaller than the page: the wheel brings the map's lower part up.
                    const before = await drawnBox(page, '[data-anchor="map"]');
                    await page.mouse.move(size.width / 2, size.height / 2);
                    await page.mouse.wheel({ deltaY: 150 });
                    await page.waitForFunction((y) => document.querySelector('[data-anchor="map"]')
                        .getBoundingClientRect().y < y - 20, { timeout: 20000, polling: 50 },
                    before.y);
                    await renderSettles(page);
                }
                const what = `at ${size.width} × ${size.height}${scrolled ? ', scrolled' : ''}`;
                // A plain click on a bar selects its dock.
                await mouseClick(page, mapBar('Top dock on Studio'));
                await page.waitForFunction(selectedIn, { timeout: 40000, polling: 50 },
                    mapBar('Top dock on Studio'));
                // So does a press held for a while before its release.
                await mouseClick(page, mapBar('Bottom dock on Office'), { hold: 700 });
                await page.waitForFunction(selectedIn, { timeout: 40000, polling: 50 },
                    mapBar('Bottom dock on Office'));
                assert.equal(await page.evaluate(selectedIn, mapBar('Top dock on Studio')), false,
                    what);

                // A click on the dashed "+" at Office's free top edge offers a top dock there; the
                // entry clicked in its menu adds it.
                const count = dockReport(home).length;
                const plus = `[data-anchor="map"] [data-node$="/#add ${mapOffice} top"]`;
                await mouseClick(page, plus);
                const entry = 'xpath/.//*[@data-pointer-menu]//*[@role="menuitem"][text()="Top dock"]';
                await page.waitForSelector(entry, { timeout: 40000 });
                const menu = await page.$$eval('[data-pointer-menu] [role="menuitem"]',
                    (entries) => entries.map((e) => e.textContent));
                assert.deepEqual(menu, ['Top dock', 'Action Pad'], what);
                await actOnce(page, 'the menu\'s entry', isOp('menu'), async () => {
                    const at = await (await page.waitForSelector(entry, { timeout: 40000 }))
                        .evaluate((element) => {
                            const r = element.getBoundingClientRect();
                            return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
                        });
                    await page.mouse.click(at.x, at.y);
                });
                for (const deadline = Date.now() + 60000; dockReport(home).length === count;) {
                    assert.ok(Date.now() < deadline, `${what}: no dock added by the menu`);
                    await delay(200);
                }
                const top = dockReport(home).filter((dock) => dock.display_name === 'Office' &&
                    dock.edge === 'top');
                assert.equal(top.length, 1, `${what}: ${JSON.stringify(dockReport(home))}`);
                await page.waitForFunction(() => document.querySelector('[data-pointer-menu]') ===
                    null, { timeout: 40000, polling: 50 });
                await page.waitForFunction(selectedIn, { timeout: 40000, polling: 50 },
                    mapBar('Top dock on Office'));

                // The keyboard, with the map focused by the clicks: an arrow moves the
                // selection to a neighbour, Delete removes the selected dock, Undo brings it
                // back and Escape clears the selection.
                await actOnce(page, 'Down', isOp('key'), () => page.keyboard.press('ArrowDown'));
                await page.waitForFunction(selectedIn, { timeout: 40000, polling: 50 },
                    mapBar('Bottom dock on Office'));
                await actOnce(page, 'Delete', isOp('key'), () => page.keyboard.press('Backspace'));
                for (const deadline = Date.now() + 60000; dockReport(home).length !== count;) {
                    assert.ok(Date.now() < deadline, `${what}: Delete removed no dock`);
                    await delay(200);
                }
                await page.waitForFunction((gone) => document.querySelector(gone) === null,
                    { timeout: 40000, polling: 50 }, mapBar('Bottom dock on Office'));
                await keysOnce(page, 'Meta', 'KeyZ');
                await page.waitForSelector(mapBar('Bottom dock on Office'), { timeout: 40000 });
                assert.equal(dockReport(home).length, count + 1);
                await actOnce(page, 'Escape', isOp('key'), () => page.keyboard.press('Escape'));
                await page.waitForFunction(shows, { timeout: 40000, polling: 50 },
                    'No dock selected');
                await screenshot(page, { path: join(outDir,
                    `docks-map-mouse${scrolled ? '-scrolled' : ''}.png`) });
            }, { clicks: true, change: twoDisplaysFourDocks, prepare: unfoldedCard });
        }
    });

// Turns the wheel over the scroll area around what the selector finds until it is drawn whole
// inside that area and the window.
async function wheelIntoView(page, selector) {
    await page.waitForSelector(selector, { timeout: 60000 });
    const inside = async () => {
        const box = await drawnBox(page, selector);
        const area = (await scrollAreaOf(page, selector)).box;
        return box.y >= area.y && box.y + box.height <= area.y + area.height &&
            box.y >= 0 && box.y + box.height <= page.viewport().height;
    };
    const { box } = await scrollAreaOf(page, selector);
    const bottom = Math.min(box.y + box.height, page.viewport().height);
    await page.mouse.move(box.x + box.width / 2, (box.y + bottom) / 2);
    for (let turns = 0; !(await inside()); ++turns) {
        assert.ok(turns < 60, `the wheel did not bring ${selector} into view`);
        const now = await drawnBox(page, selector);
        await page.mouse.wheel({ deltaY: now.y < box.y ? -120 : 120 });
        await delay(100);
    }
    await renderSettles(page);
}
// Scrolls the area around `area` by the wheel until the last of `rows` is drawn inside it, moves
// the mouse over the area (its hovers draw the page anew), and checks that the area stayed
// scrolled and the row drawn where it was; then clicks the row at its drawn centre. The row's
// node is handed back.
async function scrollToLastRowAndClick(page, { area, rows, answers }) {
    const scroller = await scrollAreaOf(page, area);
    assert.ok(scroller.content > scroller.height, `nothing to scroll: ${JSON.stringify(scroller)}`);
    // A control drawn inside its node (a switch's box) is found inside it.
    const [row, inner] = await page.$$eval(rows, (all) => {
        const last = all[all.length - 1];
        const node = last.closest('[data-node]');
        return [node.dataset.node, node === last ? '' : ` ${last.tagName.toLowerCase()}` +
            (last.type ? `[type="${last.type}"]` : '')];
    });
    const rowSelector = `[data-node="${row}"]${inner}`;
    const { x, y, width, height } = scroller.box;
    const bottom = Math.min(y + height, page.viewport().height);
    await wheelIntoView(page, rowSelector);
    const scrolledTo = (await scrollAreaByNode(page, scroller.node)).top;
    assert.ok(scrolledTo > 0, 'the area scrolled');
    const drawn = await drawnBox(page, rowSelector);
    // Hovering draws the page anew: it stays as scrolled.
    for (const step of [0.2, 0.5, 0.8, 0.35]) {
        await page.mouse.move(x + width * step, y + (bottom - y) * step, { steps: 4 });
        await delay(150);
    }
    await renderSettles(page);
    assert.equal((await scrollAreaByNode(page, scroller.node)).top, scrolledTo,
        'the area kept its scroll across the renders its hovers drew');
    assert.deepEqual(await drawnBox(page, rowSelector), drawn);
    await mouseClick(page, rowSelector, { answers });
    return row;
}
const selectedNode = (node) =>
    document.querySelector(`[data-node="${node}"]`)?.getAttribute('aria-selected') === 'true';

test('a click lands on the row drawn under it after the wheel scrolled the page, the inspector ' +
    'or a list', async () => {
    // Fourteen more tiles in the shared list and fourteen more docks, on displays not connected
    // now, so that the inspector and the list of docks run past the window.
    const many = (settings) => {
        for (let n = 1; n <= 14; ++n) {
            const two = String(n).padStart(2, '0');
            settings.sharedTabs.tabs[0].layout.items.push({
                id: `0F000000-0000-4000-8000-0000000000${two}`, kind: 'folder',
                name: `Folder ${n}`, path: '/tmp',
            });
            const dock = JSON.parse(JSON.stringify(settings.docks[0]));
            dock.id = `0E000000-0000-4000-8000-0000000000${two}`;
            dock.displayUUID = `44444444-4444-4444-8444-4444444444${two}`;
            settings.docks.push(dock);
        }
    };
    // The inspector's tile list, whose rows take a press and a release (a tapped row is the
    // list's current one), and the list of docks, whose rows are chosen by a click.
    for (const [area, rows, answers, shot] of [
        ['[data-anchor="inspector.header"]',
            '[data-anchor="inspector.list"] [aria-valuetext$=" of 18"]', undefined,
            'docks-inspector-scrolled'],
        ['[data-anchor="docks.list"] [role="option"]', '[data-anchor="docks.list"] [role="option"]',
            [isOp('click'), 1], 'docks-list-scrolled']]) {
        await looking('docks', async (page) => {
            await page.setViewport(windowSize);
            await page.waitForSelector(rows, { timeout: 60000 });
            await renderSettles(page);
            const row = await scrollToLastRowAndClick(page, { area, rows, answers });
            await page.waitForFunction(selectedNode, { timeout: 40000, polling: 50 }, row);
            await screenshot(page, { path: join(outDir, `${shot}.png`) });
        }, { change: many });
    }
    // The Behaviour page's form: the switch drawn under the click is the one switched.
    await looking('behaviour', async (page) => {
        await page.setViewport(windowSize);
        await page.waitForSelector('[data-anchor="Showing and hiding"]', { timeout: 60000 });
        await renderSettles(page);
        const states = () => page.$$eval(
            '[data-anchor="settings.page.behaviour"] input[type="checkbox"]',
            (boxes) => boxes.map((box) => [box.closest('[data-node]').dataset.node, box.checked]));
        const before = await states();
        const row = await scrollToLastRowAndClick(page, {
            area: '[data-anchor="Showing and hiding"]',
            rows: '[data-anchor="settings.page.behaviour"] input[type="checkbox"]',
            answers: [isOp('set'), 1],
        });
        const flipped = before.map(([node, checked]) => [node, node === row ? !checked : checked]);
        for (const deadline = Date.now() + 40000; ;) {
            const now = await states();
            if (JSON.stringify(now) === JSON.stringify(flipped)) {
                break;
            }
            assert.ok(Date.now() < deadline, `switched ${JSON.stringify(now)}, not ${row}`);
            await delay(200);
        }
    }, { clicks: true });
});

// Every settings page taller than the window (Presets and AI & Automation fit in it) scrolls by
// the wheel and by the keys that scroll a window, while the sidebar stays where it is.
test('every settings page scrolls by the wheel and by the keyboard and keeps its sidebar in place',
    async () => {
        // The macOS Dock page shows the Finder's answer, asked off the main thread at start, once
        // it has come, and grows by its note then: the page is measured after it (on a busy
        // machine the answer came after the renders had settled, and End went past the bottom
        // measured before).
        for (const [pageName, first, complete] of [['behaviour', 'Showing and hiding'],
            ['general', 'Behaviour'], ['windows', 'Window previews'],
            ['systemDock', 'Right now', '[aria-label="Automation: Not granted (optional)"]']]) {
            await looking(pageName, async (page) => {
                await page.setViewport(windowSize);
                const section = `[data-anchor="${first}"]`;
                await page.waitForSelector(complete ?? section, { timeout: 60000 });
                await page.waitForSelector(section, { timeout: 60000 });
                await renderSettles(page);
                const sidebar = await drawnBox(page, '[data-anchor="settings.sidebar.list"]');
                const start = await drawnBox(page, section);
                const form = await scrollAreaOf(page, section);
                // Taller than what the window shows of it.
                assert.ok(form.content > Math.min(form.height, windowSize.height - form.box.y) + 1,
                    `${pageName}: ${JSON.stringify(form)}`);
                // The scroll and the places are read one after the other, and a render between
                // the reads (a hover's) may move them: they are read again until they agree.
                const scrolled = async (wanted, what) => {
                    const deadline = Date.now() + 20000;
                    for (;;) {
                        const now = (await scrollAreaByNode(page, form.node)).top;
                        let seen = `${what} left it at ${now}`;
                        if (wanted(now)) {
                            const box = await drawnBox(page, section);
                            const side = await drawnBox(page,
                                '[data-anchor="settings.sidebar.list"]');
                            const sidebarStayed = JSON.stringify(side) === JSON.stringify(sidebar);
                            if (Math.abs(box.y - (start.y - now)) < 1 && sidebarStayed) {
                                return now;
                            }
                            seen = `${what}: the section at ${box.y} for a scroll of ${now} from ` +
                                `${start.y}, the sidebar ${JSON.stringify(side)} (was ` +
                                `${JSON.stringify(sidebar)})`;
                        }
                        assert.ok(Date.now() < deadline, `${pageName}: ${seen}`);
                        await delay(100);
                    }
                };
                await page.mouse.move(form.box.x + form.box.width / 2,
                    form.box.y + Math.min(form.box.height, windowSize.height - form.box.y) / 2);
                await page.mouse.wheel({ deltaY: 100 });
                const wheeled = await scrolled((top) => top > 0, 'the wheel');
                // Each key pressed again only when the viewer refused it (made on a page a
                // hover's render replaced meanwhile).
                const press = (key) => actOnce(page, key, isOp('key'), () => page.keyboard.press(key));
                await press('PageDown');
                await scrolled((top) => top > wheeled, 'Page Down');
                await press('End');
                await scrolled((top) => Math.abs(top - (form.content - form.height)) < 1, 'End');
                await press('Home');
                await scrolled((top) => top === 0, 'Home');
                await screenshot(page, { path: join(outDir, `${pageName}-window.png`) });
            });
        }
    });

// ---- The simulated desktop, live ----

// Opened as soon as its address is printed and left untouched, the live desktop's first picture
// shows the docks: the bar's tiles (the Trash is no weather tile) and the Action Pad on the
// right edge, each apart from the wallpaper beside them.
test('the live desktop\'s first picture shows the docks without a pointer move', async () => {
    const home = makeHome();
    await lookingAtDesktop(home, async (page) => {
        const first = await page.waitForFunction(() => window.firstPicture, { timeout: 60000 })
            .then((handle) => handle.jsonValue());
        // Five tiles 56 points apart about the middle, 38 points above the bottom; the pad's
        // one tile at the middle of its panel, 36 points in from the right edge.
        const weather = { x: 744, y: 962 };
        const trash = { x: 912, y: 962 };
        const pad = { x: 1564, y: 512 };
        const wallpaper = { x: 1300, y: 512 };
        const apart = async (a, b) => squaresApart(page, first, a, first, b);
        assert.ok(await apart(trash, weather) > 20, 'the first picture has no bar');
        assert.ok(await apart(pad, wallpaper) > 20, 'the first picture has no Action Pad');
        await screenshot(page, { path: join(outDir, 'desktop-first.png') });
    }, {}, (page) => page.evaluateOnNewDocument(() => {
        // The first picture the page is sent, kept before any later one replaces it.
        new MutationObserver((records) => {
            for (const record of records) {
                if (window.firstPicture === undefined && record.target.dataset.display) {
                    window.firstPicture = record.target.toDataURL();
                }
            }
        }).observe(document, { subtree: true, attributes: true,
            attributeFilter: ['data-generation'] });
    }));
});

// A settings file that is not JSON, in a folder whose name is one word wider than the alert:
// the alert the live desktop draws breaks the path where it must, within its card.
test('the live desktop\'s alert breaks a path wider than its card within the card', async () => {
    const seeded = makeHome();
    const home = { ...seeded, home: join(seeded.root, `Moorlane${'Unbroken'.repeat(8)}Folder`,
        'home') };
    mkdirSync(dirname(home.home));
    renameSync(seeded.home, home.home);
    writeFileSync(join(home.home, '.config', 'Moorlane', 'settings.tabs-v4.json'), '{ not json');
    await lookingAtDesktop(home, async (page) => {
        await page.waitForSelector('.ml-alert', { timeout: 60000 });
        const outside = await page.$eval('.ml-alert', (card) => {
            const box = card.getBoundingClientRect();
            const out = [];
            const walker = document.createTreeWalker(card, NodeFilter.SHOW_TEXT);
            for (let text = walker.nextNode(); text; text = walker.nextNode()) {
                const range = document.createRange();
                range.selectNodeContents(text);
                for (const line of range.getClientRects()) {
                    if (line.left < box.left - 0.5 || line.right > box.right + 0.5) {
                        out.push(`${text.textContent.slice(0, 40)}…: ${line.left}–${line.right}`);
                    }
                }
            }
            return { out, message: card.textContent };
        });
        await screenshot(page, { path: join(outDir, 'desktop-refused-file.png') });
        assert.match(outside.message, /Unbroken/);
        assert.deepEqual(outside.out, [], 'lines drawn past the card\'s edge');
    });
});

// A click's press and release leave the page one after the other without waiting for the
// answers to the posts before them: each post is held on its way here, and the release is sent
// while the press is still held. Let through in the other order, the application still takes
// the press first: the status item's menu opens.
test('the live desktop\'s page sends a click\'s release before its press is answered, and the ' +
    'application takes them in the order made', async () => {
    const home = makeHome();
    await lookingAtDesktop(home, async (page) => {
        const statusItem = { x: 1348, y: 12 };
        const menuBar = { x: 1200, y: 12 };
        for (const deadline = Date.now() + 60000; ; await delay(200)) {
            const shown = await desktopPicture(page);
            if (await squaresApart(page, shown, statusItem, shown, menuBar) > 10) break;
            assert.ok(Date.now() < deadline, 'the menu bar shows no status item');
        }
        await page.setRequestInterception(true);
        const held = [];
        page.on('request', (request) => {
            if (new URL(request.url()).pathname === '/input') {
                held.push(request);
            } else {
                request.continue();
            }
        });
        const ops = () => held.map((request) => JSON.parse(request.postData()))
            .flatMap((body) => (Array.isArray(body) ? body : [body]).map((input) => input.op));
        await page.mouse.click(statusItem.x, statusItem.y);
        for (let tries = 0; tries < 100 && !ops().includes('up'); ++tries) {
            await delay(100);
        }
        assert.deepEqual(ops().filter((op) => op !== 'move'), ['down', 'up'],
            'the release waited for the answer to a post before it');
        const numbers = held.map((request) =>
            Number(/^[0-9a-f]+:([0-9]+)$/.exec(request.headers()['x-moorlane-sequence'])?.[1]));
        assert.deepEqual(numbers, numbers.map((_, i) => numbers[0] + i), 'the posts are numbered');
        // The last post first.
        for (const request of [...held].reverse()) {
            await request.continue();
        }
        const menu = await page.waitForFunction(() => [...(document.querySelector(
            '#menus [role="menu"]')?.children ?? [])].some((row) => row.textContent === 'Settings…'),
        { timeout: 30000, polling: 100 }).then(() => true, () => false);
        assert.ok(menu, 'the status item\'s menu did not open');
    });
});

// The page of every display: a hover magnifies the bar, a click on a folder tile opens its stack
// panel, a right click on the Trash shows its context menu; each is read from the pictures the
// page is sent (screen points are CSS pixels; the one display is 1600 × 1000 points).
test('the live desktop magnifies on hover, opens a stack on a click and a menu on a right click',
    async () => {
        const { mkdtempSync, rmSync } = await import('node:fs');
        const { tmpdir } = await import('node:os');
        const pile = mkdtempSync(join(tmpdir(), 'moorlane-pile-'));
        for (const name of ['Plan.txt', 'Notes.txt', 'Report.txt']) {
            writeFileSync(join(pile, name), name);
        }
        const home = makeHome({
            change: (settings) => {
                settings.sharedTabs.tabs[0].layout.items.unshift(
                    { id: '0A000000-0000-4000-8000-0000000000F0', kind: 'folder', path: pile });
            },
        });
        // The first open menu of the live desktop, read in the page: each row's text as its
        // menu element gives it (a separator "—", " >" after a submenu, " (disabled)"), and
        // whether the display's picture shows it there: a row of the menu's light material with
        // the darker strokes of its title (a separator's light alone). With `formerRows` (rows
        // read before), `bare` tells whether the picture shows none of that material at the
        // middle of any of them.
        const menuAsDrawn = (formerRows) => {
            const picture = document.querySelector('#desktop canvas');
            const canvas = document.createElement('canvas');
            canvas.width = picture.width;
            canvas.height = picture.height;
            const context = canvas.getContext('2d');
            context.drawImage(picture, 0, 0);
            const scale = picture.width / picture.getBoundingClientRect().width;
            const origin = picture.getBoundingClientRect();
            const pixels = (box) => context.getImageData(Math.round((box.x - origin.x) * scale),
                Math.round((box.y - origin.y) * scale), Math.max(1, Math.round(box.width * scale)),
                Math.max(1, Math.round(box.height * scale))).data;
            const light = (data, i) => data[i] > 220 && data[i + 1] > 220 && data[i + 2] > 220;
            const open = document.querySelector('#menus [role="menu"]');
            const rows = [...(open?.children ?? [])].map((row) => {
                const box = row.getBoundingClientRect();
                const data = pixels(box);
                let lit = 0;
                let dark = 0;
                for (let i = 0; i < data.length; i += 4) {
                    lit += light(data, i) ? 1 : 0;
                    dark += data[i] < 140 && data[i + 1] < 140 && data[i + 2] < 140 ? 1 : 0;
                }
                const separator = row.getAttribute('role') === 'separator';
                const text = separator ? '—' : row.textContent
                    + (row.getAttribute('aria-haspopup') ? ' >' : '')
                    + (row.getAttribute('aria-disabled') ? ' (disabled)' : '');
                const count = data.length / 4;
                return { text, box: { x: box.x, y: box.y, width: box.width, height: box.height },
                    drawn: lit > count / 2 && (separator || dark > 0) };
            });
            const bare = (formerRows ?? []).every(({ box }) => {
                const middle = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
                return !light(pixels({ ...middle, width: 1, height: 1 }), 0);
            });
            return { rows, bare };
        };
        try {
            await lookingAtDesktop(home, async (page, look) => {
                // Six tiles 56 points apart about the middle: the Finder, the folder, weather,
                // date, shelf, Trash; their middles 38 points above the bottom.
                const folder = { x: 716, y: 962 };
                const trash = { x: 940, y: 962 };
                const region = (clip) => screenshot(page, { clip });
                const changes = async (clip, before, what) => {
                    for (let tries = 0; tries < 100; ++tries) {
                        const now = await region(clip);
                        if (!now.equals(before)) return now;
                        await delay(100);
                    }
                    assert.fail(`${what} did not change the picture`);
                };
                const bar = { x: 500, y: 860, width: 600, height: 140 };
                const plain = await region(bar);
                await page.mouse.move(folder.x, folder.y);
                await changes(bar, plain, 'the hover');
                await screenshot(page, { path: join(outDir, 'desktop-hover.png') });

                const above = { x: 500, y: 300, width: 600, height: 540 };
                const beforeClick = await region(above);
                await page.mouse.click(folder.x, folder.y);
                await changes(above, beforeClick, 'the click on the folder');
                await screenshot(page, { path: join(outDir, 'desktop-stack.png') });
                // A click beside it closes the stack panel again.
                await page.mouse.click(200, 200);
                await delay(1500);

                const menuRegion = { x: 900, y: 600, width: 300, height: 400 };
                const beforeMenu = await region(menuRegion);
                await page.mouse.click(trash.x, trash.y, { button: 'right' });
                const shown = await changes(menuRegion, beforeMenu, 'the right click on the Trash');
                // The menu stays open after the click, its rows as the page's menu elements
                // and drawn in the display's picture where those lie.
                const trashMenu = ['Trash (disabled)', 'Open', 'Empty Trash…', 'Remove from Dock',
                    '—', 'Add >', '—', 'Edit Dock', '—', 'Moorlane >'];
                let drawn;
                for (const deadline = Date.now() + 40000; ; await delay(200)) {
                    drawn = await page.evaluate(menuAsDrawn);
                    if (drawn.rows.length > 0 && drawn.rows.every((row) => row.drawn)) break;
                    assert.ok(Date.now() < deadline, `the menu as drawn: ${JSON.stringify(drawn)}`);
                }
                assert.deepEqual(drawn.rows.map((row) => row.text), trashMenu);
                assert.ok(shown.length > 0);
                await screenshot(page, { path: join(outDir, 'desktop-menu.png') });
                // Escape closes it with no choice: no menu element, and the desktop where its
                // rows were.
                await page.keyboard.press('Escape');
                for (const deadline = Date.now() + 40000; ; await delay(200)) {
                    const gone = await page.evaluate(menuAsDrawn, drawn.rows);
                    if (gone.rows.length === 0 && gone.bare) break;
                    assert.ok(Date.now() < deadline,
                        `Escape left the menu: ${JSON.stringify(gone)}`);
                }
            });
        } finally {
            rmSync(pile, { recursive: true, force: true });
        }
    });

// A stack panel a person opened stays open while the control command changes the settings
// elsewhere, as an assistant over MCP would: a setting that changes nothing on the bar, then
// another item of the bar removed. The folder's tile, and with it the panel, moves when the bar
// loses an item, so what is checked is that the panel's part of the display never again shows
// what it showed before the click.
test('the live desktop keeps an open stack while the control command changes other settings',
    async () => {
        const { mkdtempSync, rmSync } = await import('node:fs');
        const { tmpdir } = await import('node:os');
        const pile = mkdtempSync(join(tmpdir(), 'moorlane-pile-'));
        for (const name of ['Plan.txt', 'Notes.txt', 'Report.txt']) {
            writeFileSync(join(pile, name), name);
        }
        const home = makeHome({
            change: (settings) => {
                settings.sharedTabs.tabs[0].layout.items.unshift(
                    { id: '0A000000-0000-4000-8000-0000000000F0', kind: 'folder', path: pile,
                        stackStyle: 'grid' });
            },
        });
        const control = (words) => {
            const done = spawnSync(moorlane, words, {
                argv0: 'radozov',
                env: { ...process.env, HOME: home.home, XDG_CONFIG_HOME: join(home.home, '.config') },
            });
            assert.equal(done.status, 0, `${words.join(' ')}: ${done.stderr}`);
        };
        try {
            await lookingAtDesktop(home, async (page) => {
                // The folder, then weather, date, shelf and the Trash, 56 points apart about the
                // middle, 38 points above the bottom.
                const folder = { x: 688, y: 962 };
                const above = { x: 450, y: 400, width: 700, height: 460 };
                const region = () => screenshot(page, { clip: above });
                const closed = await region();
                await page.mouse.click(folder.x, folder.y);
                let open;
                for (let tries = 0; ; ++tries) {
                    open = await region();
                    if (!open.equals(closed)) break;
                    assert.ok(tries < 100, 'the click on the folder opened no panel');
                    await delay(100);
                }
                await delay(1000);
                for (const words of [['set', 'scrollOnIcon', 'cycleWindows'],
                    ['item', 'remove', '--dock', 'shared', 'Trash']]) {
                    control(words);
                    // The outside change is taken over within a few tenths of a second.
                    for (const until = Date.now() + 3000; Date.now() < until; await delay(150)) {
                        assert.ok(!(await region()).equals(closed),
                            `the stack panel closed after ${words.join(' ')}`);
                    }
                }
                await screenshot(page, { path: join(outDir, 'desktop-stack-kept.png') });
            });
        } finally {
            rmSync(pile, { recursive: true, force: true });
        }
    });

// How many pixels of the display's picture in the page differ from the display drawn whole now
// (read from the viewer), or why they cannot be compared.
function composedApart(page, display) {
    return page.evaluate(async (display) => {
        const shown = document.querySelector(`canvas[data-display="${display}"]`);
        const token = new URLSearchParams(location.search).get('t');
        const reply = await fetch(`/display.png?display=${display}`,
            { headers: { 'X-Moorlane-Token': token } });
        if (!reply.ok) return `the whole picture: ${reply.status}`;
        const whole = await createImageBitmap(await reply.blob(),
            { colorSpaceConversion: 'none' });
        if (whole.width !== shown.width || whole.height !== shown.height) {
            return `${shown.width} × ${shown.height} shown, ${whole.width} × ${whole.height} drawn`;
        }
        const canvas = document.createElement('canvas');
        canvas.width = whole.width;
        canvas.height = whole.height;
        const context = canvas.getContext('2d');
        context.drawImage(whole, 0, 0);
        const drawn = context.getImageData(0, 0, whole.width, whole.height).data;
        const composed = shown.getContext('2d').getImageData(0, 0, whole.width, whole.height).data;
        let apart = 0;
        let first = null;
        for (let i = 0; i < drawn.length; i += 4) {
            if (drawn[i] !== composed[i] || drawn[i + 1] !== composed[i + 1]
                || drawn[i + 2] !== composed[i + 2] || drawn[i + 3] !== composed[i + 3]) {
                ++apart;
                first ??= `${(i / 4) % whole.width}, ${Math.floor(i / 4 / whole.width)}: ` +
                    `${[...composed.slice(i, i + 4)]} shown, ${[...drawn.slice(i, i + 4)]} drawn`;
            }
        }
        return apart === 0 ? 0 : `${apart} pixels apart, the first at ${first}`;
    }, display);
}

// Waits until both displays' pictures in the page are, pixel for pixel, the displays drawn whole.
async function composedAsDrawn(page, what) {
    for (const display of [1, 2]) {
        let apart;
        for (const deadline = Date.now() + 40000; ; await delay(250)) {
            apart = await composedApart(page, display);
            if (apart === 0) break;
            assert.ok(Date.now() < deadline,
                `after ${what}, display ${display}'s picture in the page is not the display ` +
                `drawn whole: ${apart}`);
        }
    }
}

// The pointer sweeps along the bar of the live desktop's first display (3,200 × 2,000 pixels,
// a second one beside it of 1,920 × 1,080) in 60 steps over two seconds, as a hand does; the test
// reports the pictures the page received meanwhile and how long after the first move the first
// changed one came. What the page composed from the parts it was sent is then, once the desktop
// rests, each display as drawn whole: after the sweep, a click that opens a popover, a right click
// that opens a menu, and Escape.
test('the live desktop follows a sweep across the bar, its pictures composed as drawn',
    async () => {
        const home = makeHome({
            change: (settings, desktop) => {
                desktop.displays.push({
                    frame: { height: 1080, width: 1920, x: 1600, y: 0 }, id: 2, main: false,
                    name: 'Side', scale: 1, uuid: '22222222-2222-4222-8222-222222222222',
                });
            },
        });
        await lookingAtDesktop(home, async (page) => {
            const trash = { x: 912, y: 962 };
            const weather = { x: 744, y: 962 };
            // The bar drawn and nothing arriving for a second: the sweep starts from rest.
            for (const deadline = Date.now() + 60000; ; await delay(200)) {
                const shown = await desktopPicture(page);
                if (await squaresApart(page, shown, trash, shown, weather) > 20) break;
                assert.ok(Date.now() < deadline, 'the bar is not drawn');
            }
            await page.mouse.move(300, 700);
            for (const deadline = Date.now() + 30000; ; await delay(250)) {
                const last = await page.evaluate(() => window.pictureTimes.at(-1)?.at ?? 0);
                if (await page.evaluate(() => performance.now()) - last > 1000) break;
                assert.ok(Date.now() < deadline, 'the pictures do not come to rest');
            }
            await page.evaluate(() => { window.sweeping = true; });
            // Each step at its time from the start, as a hand moves, however long a move took.
            const started = Date.now();
            for (let step = 0; step < 60; ++step) {
                await page.mouse.move(660 + step * 4.7, 962);
                await delay(Math.max(0, started + (step + 1) * 2000 / 60 - Date.now()));
            }
            await screenshot(page, { path: join(outDir, 'desktop-sweep.png') });
            await delay(500);
            const { received, firstAfter } = await page.evaluate(() => {
                const from = window.firstMove;
                const during = window.pictureTimes.filter((p) => p.at >= from && p.at <= from + 2000);
                return { received: during.length, firstAfter: during.length > 0
                    ? Math.round(during[0].at - from) : null };
            });
            console.log(`# the sweep: ${received} pictures in 2 s (${received / 2} a second), ` +
                `the first ${firstAfter} ms after the first move`);
            assert.ok(received > 0, 'no picture reached the page during the sweep');
            await composedAsDrawn(page, 'the sweep');
            await page.mouse.click(weather.x, weather.y);
            await composedAsDrawn(page, 'the click on the weather tile');
            await page.mouse.click(200, 200);
            await page.mouse.click(trash.x, trash.y, { button: 'right' });
            await page.waitForSelector('#menus [role="menu"]', { timeout: 40000 });
            await composedAsDrawn(page, 'the right click on the Trash');
            await screenshot(page, { path: join(outDir, 'desktop-sweep-menu.png') });
            await page.keyboard.press('Escape');
            await composedAsDrawn(page, 'Escape');
        }, {}, (page) => page.evaluateOnNewDocument(() => {
            // Each picture the page shows, when it showed it; the sweep's first move.
            window.pictureTimes = [];
            new MutationObserver((records) => {
                for (const record of records) {
                    if (record.target.dataset.display) {
                        window.pictureTimes.push({ at: performance.now() });
                    }
                }
            }).observe(document, { subtree: true, attributes: true,
                attributeFilter: ['data-generation'] });
            document.addEventListener('pointermove', () => {
                if (window.sweeping && window.firstMove === undefined) {
                    window.firstMove = performance.now();
                }
            }, true);
        }));
    });

// ---- Menus, shortcuts and sheets as a person reaches them, each tried once as a person would ----

// The ids of the shared list's tiles in the settings file's order, and the one with that id.
function sharedItems(home) {
    return JSON.parse(readFileSync(home.settingsFile, 'utf8')).sharedTabs.tabs[0].layout.items;
}
async function settingsShow(home, holds, what) {
    for (const deadline = Date.now() + 40000; !holds(sharedItems(home));) {
        assert.ok(Date.now() < deadline, `${what}: ${JSON.stringify(sharedItems(home))}`);
        await delay(200);
    }
}
// The entries of the menu drawn over the page at the pointer, a separator as "—".
const pointerMenu = () => [...(document.querySelector('[data-pointer-menu]')?.children ?? [])]
    .map((entry) => (entry.tagName === 'HR' ? '—' : entry.firstChild?.textContent ?? ''));
// A click of the mouse at the drawn centre of the pointer menu's entry with that path of titles.
async function clickMenuEntry(page, path) {
    const entry = `[data-pointer-menu] [data-menu-path='${JSON.stringify(path)}']`;
    const at = await (await page.waitForSelector(entry, { timeout: 40000 })).evaluate((e) => {
        const r = e.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    await page.mouse.click(at.x, at.y);
}

test('a tile list row takes the first click and opens its context menu on the first secondary click, whose entries act',
    async () => {
        const plans = '0F000000-0000-4000-8000-0000000000A1';
        const change = (settings) => {
            settings.sharedTabs.tabs[0].layout.items.splice(2, 0,
                { id: plans, kind: 'folder', name: 'Plans', path: '/tmp' });
        };
        const row = (label) => `[data-anchor="inspector.list"] [aria-valuetext][aria-label^="${label}"]`;
        await looking('docks', async (page, home) => {
            await page.setViewport(windowSize);
            await page.waitForSelector(row('Date'), { timeout: 60000 });
            await renderSettles(page);
            // The wheel over the inspector brings the list into the window.
            const inspector = await drawnBox(page, '[data-anchor="inspector.viewport"]');
            await page.mouse.move(inspector.x + inspector.width / 2,
                inspector.y + inspector.height / 2);
            for (let turns = 0; ; ++turns) {
                const box = await drawnBox(page, row('Trash'));
                if (box.y + box.height < windowSize.height) {
                    break;
                }
                assert.ok(turns < 40, 'the wheel did not bring the tile list into view');
                await page.mouse.wheel({ deltaY: 120 });
                await delay(100);
            }
            await renderSettles(page);
            const ids = (items) => items.map((item) => item.id.slice(-2));
            for (const [label, menu, choose, holds] of [
                ['Date', ['Move Up', 'Move Down', '—', 'Remove from Dock'], [['Move Down']],
                    (items) => ids(items).join() === ['01', 'A1', '02', '03', '04'].join()],
                ['Plans', ['View content as ▸', 'Sort by ▸', 'Display as ▸', '—', 'Move Up',
                    'Move Down', '—', 'Remove from Dock'], [['View content as'], ['View content as', 'Grid']],
                (items) => items.find((item) => item.id === plans)?.stackStyle === 'grid'],
            ]) {
                // The mouse comes from the sidebar, so that the row's hover draws it anew just
                // before the click: the click still opens the menu.
                await page.mouse.move(40, 300);
                await renderSettles(page);
                const at = await drawnCentre(page, row(label));
                // A plain click, the first one, makes the row the list's current one.
                await page.mouse.click(at.x, at.y);
                await page.waitForFunction((selector) => document.querySelector(selector)
                    ?.getAttribute('aria-selected') === 'true', { timeout: 20000, polling: 50 },
                row(label)).catch(() => {});
                assert.equal(await page.$eval(row(label), (e) => e.getAttribute('aria-selected')),
                    'true', `${label} is not the current row after a click`);
                await page.mouse.move(40, 300);
                await renderSettles(page);
                await page.mouse.click(at.x, at.y, { button: 'right' });
                await page.waitForFunction(
                    (count) => document.querySelectorAll('[data-pointer-menu] > *').length === count,
                    { timeout: 20000, polling: 50 }, menu.length)
                    .catch(() => {});
                assert.deepEqual(await page.evaluate(pointerMenu), menu, label);
                for (const path of choose) {
                    await clickMenuEntry(page, path);
                }
                await settingsShow(home, holds, `${label}'s ${choose.at(-1).join(' › ')}`);
                await page.waitForFunction(() => document.querySelector('[data-pointer-menu]') ===
                    null, { timeout: 20000, polling: 50 });
            }
            await screenshot(page, { path: join(outDir, 'docks-row-menu.png') });
        }, { clicks: true, change });
    });

// Command-K, from wherever the focus is in the window, makes the search field the first
// responder: the keys typed next go into it and find settings. Meta and Control are both Command
// in the viewer.
test('Command-K from anywhere in the settings window puts the typing into the search field',
    async () => {
        const search = 'input[aria-label="Search settings"]';
        for (const [pageName, start, modifier] of [
            ['general', '[data-anchor="Behaviour"]', 'Meta'],
            ['docks', '[data-anchor="docks.list"] [role="option"]', 'Meta'],
            ['behaviour', '[data-anchor="settings.page.behaviour"] input[type="checkbox"]', 'Meta'],
        ]) {
            await looking(pageName, async (page) => {
                await page.setViewport(windowSize);
                await page.waitForSelector(start, { timeout: 60000 });
                await renderSettles(page);
                // The focus starts where the mouse put it, away from the search field.
                const at = await drawnCentre(page, start);
                await page.mouse.click(at.x, at.y);
                await renderSettles(page);
                assert.equal(await page.$eval(search, (field) => field === document.activeElement),
                    false, `${pageName}: the search field has the focus before Command-K`);
                await keysOnce(page, modifier, 'KeyK');
                await page.waitForFunction((selector) => document.activeElement ===
                    document.querySelector(selector), { timeout: 20000, polling: 50 }, search)
                    .catch(() => {});
                assert.equal(await page.$eval(search, (field) => field === document.activeElement),
                    true, `${pageName}: ${modifier}-K left the focus on ` +
                    await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 120)));
                await page.keyboard.type('icon size');
                // The sidebar lists the hits in place of the pages.
                await page.waitForFunction(() => [...document.querySelectorAll(
                    '[data-anchor="settings.sidebar.list"] .ml-line')]
                    .some((line) => line.textContent === 'Icon size'),
                { timeout: 40000, polling: 100 });
                assert.equal(await page.$eval(search, (field) => field.value), 'icon size');
                await screenshot(page, { path: join(outDir, `${pageName}-command-k.png`) });
            }, { clicks: pageName === 'behaviour' });
        }
    });

// Where the keyboard focus is as a person sees it: the focused element (by its label, or the
// label around it) and every node the application draws as holding the focus.
const focusNow = (page) => page.evaluate(() => {
    const named = (e) => e.getAttribute('aria-label') ??
        e.closest('[aria-label]')?.getAttribute('aria-label') ?? e.tagName;
    const active = document.activeElement;
    return {
        active: active && active !== document.body ? named(active) : null,
        held: [...document.querySelectorAll('[data-focused="true"]')].map(named),
    };
});
async function focusBecomes(page, wanted, what) {
    let now = await focusNow(page);
    for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
        if (JSON.stringify(now) === JSON.stringify(wanted)) return;
        await delay(100);
        now = await focusNow(page);
    }
    assert.deepEqual(now, wanted, what);
}
async function fileBecomes(home, read, wanted, what) {
    const now = () => read(JSON.parse(readFileSync(home.settingsFile, 'utf8')));
    for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
        if (JSON.stringify(now()) === JSON.stringify(wanted)) return;
        await delay(100);
    }
    assert.deepEqual(now(), wanted, what);
}
const searchField = 'input[aria-label="Search settings"]';
// A click into a field, as a person's: the field takes the focus and tells the application.
async function clickField(page, selector) {
    await renderSettles(page);
    const at = await drawnCentre(page, selector);
    await page.mouse.click(at.x, at.y);
}

// One focus at a time, where the person put it: a press on a preview's tile gives the preview
// the focus (and its keys) though the search field had it before; a check box clicked leaves
// the focus where it was; Escape in the search field gives the focus back to the page, whose
// Command-Z then undoes the last change.
test('a click gives the focus to what takes it and leaves it otherwise, and Escape in the ' +
    'search field hands the keys back to the page', async () => {
    await looking('docks', async (page, home) => {
        await page.setViewport(windowSize);
        const date = '[data-anchor="preview"] [aria-label="Date"]';
        await page.waitForSelector(date, { timeout: 60000 });
        await renderSettles(page);
        await clickField(page, searchField);
        await focusBecomes(page, { active: 'Search settings', held: ['Search settings'] },
            'a click into the search field');

        await page.$eval(date, (tile) => tile.scrollIntoView({ block: 'center' }));
        await renderSettles(page);
        await mouseClick(page, date);
        const preview = { active: 'Selected dock preview', held: ['Selected dock preview'] };
        await focusBecomes(page, preview, 'a press on a tile of the preview');
        const items = (settings) => settings.sharedTabs.tabs[0].layout.items.map((item) =>
            item.widget ?? item.kind);
        await keysOnce(page, 'Meta', 'ArrowRight');
        await fileBecomes(home, items, ['weather', 'shelf', 'date', 'trash'],
            'Command-Right after the press moves the tile');

        const shown = '[aria-label="Show this dock"] input[type="checkbox"]';
        await page.$eval(shown, (box) => box.scrollIntoView({ block: 'center' }));
        await renderSettles(page);
        await actOnce(page, 'the check box', isOp('set'), () => clickField(page, shown));
        const enabled = (settings) => settings.docks[0].enabled;
        await fileBecomes(home, enabled, false, 'the check box switches the dock off');
        await focusBecomes(page, preview, 'a click on the check box');

        await keysOnce(page, 'Meta', 'KeyK');
        await focusBecomes(page, { active: 'Search settings', held: ['Search settings'] },
            'Command-K');
        await actOnce(page, 'Escape', isOp('key'), () => page.keyboard.press('Escape'));
        await focusBecomes(page, { active: null, held: [] }, 'Escape in the search field');
        await keysOnce(page, 'Meta', 'KeyZ');
        await fileBecomes(home, enabled, true, 'Command-Z undoes the switch');
        await screenshot(page, { path: join(outDir, 'docks-focus.png') });
    }, { clicks: true });
});

// The name of a preset slot is stored by Return, with "Saved as …", and by a click beside the
// field, once, even when the search field had the focus before; a click that a render comes
// into the middle of still counts.
test('Return and a click beside the field store a preset slot\'s name', async () => {
    const prepare = (home) => {
        for (const words of [['1', 'Desk'], ['2']]) {
            const saved = spawnSync(moorlane, ['preset', 'save', ...words], {
                argv0: 'radozov',
                env: { ...process.env, HOME: home.home, XDG_CONFIG_HOME: join(home.home, '.config') },
            });
            assert.equal(saved.status, 0, `preset save ${words}: ${saved.stderr}`);
        }
    };
    await looking('presets', async (page, home) => {
        await page.setViewport(windowSize);
        const field = '[aria-label="Name of slot 2"]';
        await page.waitForSelector(field, { timeout: 60000 });
        await renderSettles(page);
        await clickField(page, searchField);
        await focusBecomes(page, { active: 'Search settings', held: ['Search settings'] },
            'a click into the search field');
        await clickField(page, field);
        const editing = { active: 'Name of slot 2', held: ['Name of slot 2'] };
        await focusBecomes(page, editing, 'a click into the name field');
        const names = (settings) => settings.presets.map((preset) => preset.name);
        await page.keyboard.type('Evening');
        await actOnce(page, 'Return', isOp('key'), () => page.keyboard.press('Enter'));
        await fileBecomes(home, names, ['Desk', 'Evening'], 'Return stores the name');
        await page.waitForFunction(() => [...document.querySelectorAll('.ml-line')]
            .some((line) => line.textContent === 'Saved as “Evening”'),
        { timeout: 20000, polling: 100 });
        await focusBecomes(page, { active: null, held: [] }, 'Return ends the editing');

        await clickField(page, field);
        await focusBecomes(page, editing, 'a click into the name field again');
        await page.keyboard.press('End');
        await page.keyboard.type(' Out');
        await mouseClick(page, 'xpath/.//*[contains(@class, "ml-line")][text()="Slot 1"]',
            { answers: [isOp('click'), 1] });
        await fileBecomes(home, names, ['Desk', 'Evening Out'], 'a click beside the field');
        await focusBecomes(page, { active: null, held: [] }, 'the click beside the field');
        // One step: Command-Z brings back the name Return stored.
        await keysOnce(page, 'Meta', 'KeyZ');
        await fileBecomes(home, names, ['Desk', 'Evening'], 'Command-Z after the click');

        // A click whose press and release a render comes between (another program saved a
        // preset meanwhile) still counts: the sidebar's row takes the window to its page.
        const behaviour = '[data-anchor="settings.sidebar.title.behaviour"]';
        const at = await drawnCentre(page, behaviour);
        await page.mouse.move(at.x, at.y);
        await renderSettles(page);
        const made = await page.$eval('#ml-root', (root) => Number(root.dataset.generation));
        await page.mouse.down();
        const saved = spawnSync(moorlane, ['preset', 'save', '3'], {
            argv0: 'radozov',
            env: { ...process.env, HOME: home.home, XDG_CONFIG_HOME: join(home.home, '.config') },
        });
        assert.equal(saved.status, 0, `preset save 3: ${saved.stderr}`);
        await page.waitForFunction((before) => Number(document.getElementById('ml-root')
            .dataset.generation) > before, { timeout: 40000, polling: 50 }, made);
        await page.mouse.up();
        await page.waitForSelector('[data-anchor="settings.page.behaviour"]', { timeout: 20000 });
    }, { clicks: true, prepare });
});

// Takes the page's requests as they go out, so that `hold(matches)` holds back on its way the
// next act of the page that `matches` takes, as a busy machine does: its `seen` resolves with
// the act's body once it is held, and `release()` lets it go on.
async function actHolder(page) {
    const holds = [];
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
        const body = request.method() === 'POST' && request.url().includes('/act')
            ? JSON.parse(request.postData() ?? '{}') : null;
        const at = body === null ? -1 : holds.findIndex((hold) => hold.matches(body));
        if (at < 0) {
            await request.continue();
            return;
        }
        const [hold] = holds.splice(at, 1);
        hold.held(body);
        await hold.released;
        await request.continue();
    });
    return (matches) => {
        const hold = { matches };
        hold.seen = new Promise((resolve) => { hold.held = resolve; });
        hold.released = new Promise((resolve) => { hold.release = resolve; });
        holds.push(hold);
        return hold;
    };
}

// No input a person makes is lost when the page is drawn anew while it is on its way, as on a
// busy machine: each is held back until a render replaced the page it was made on. A second
// click made before the first one's render came, a Return pressed before the render of the
// text typed before it, and text typed while another program's change redraws the page each
// act on the page as it is when they arrive: the settings file and the page show them.
test('a click, a key and typed text made on a page drawn anew meanwhile still act', async () => {
    await looking('behaviour', async (page, home) => {
        await page.setViewport(windowSize);
        const animate = 'input[aria-label="Animate opening apps"]';
        const newDisplays = 'input[aria-label="Give new displays a dock automatically"]';
        await page.waitForSelector(newDisplays, { timeout: 60000 });
        await renderSettles(page);
        // Scrolled to with the wheel, as a person does, until both switches are in sight.
        await page.mouse.move(700, 400);
        for (let turns = 0; ; ++turns) {
            const bottom = await page.$eval(newDisplays, (e) => e.getBoundingClientRect().bottom);
            if (bottom < windowSize.height - 40) break;
            assert.ok(turns < 40, `${newDisplays} is not scrolled into sight`);
            await page.mouse.wheel({ deltaY: 120 });
            await delay(50);
        }
        await renderSettles(page);
        const hold = await actHolder(page);
        const refused = [];
        page.on('response', (response) => {
            if (response.status() === 409) refused.push(response.request().postData());
        });
        const generation = () => page.$eval('#ml-root', (root) => Number(root.dataset.generation));
        const drawnAfter = (made) => page.waitForFunction((before) => Number(
            document.getElementById('ml-root').dataset.generation) > before,
        { timeout: 40000, polling: 50 }, made);
        const options = (settings) =>
            [settings.bounceOnLaunch, settings.addDockForNewDisplays, settings.showRunningApps];

        // Two clicks: the second made while the first is on its way, on the page before the
        // first one's render.
        const first = hold((body) => body.op === 'set');
        const a = await drawnCentre(page, animate);
        const b = await drawnCentre(page, newDisplays);
        await page.mouse.click(a.x, a.y);
        const made = (await first.seen).generation;
        await page.mouse.click(b.x, b.y);
        first.release();
        await drawnAfter(made);
        await fileBecomes(home, options, [false, false, true], 'both clicks reach the file');
        await page.waitForFunction((selectors) => selectors.every((selector) =>
            document.querySelector(selector)?.checked === false) &&
            document.getElementById('ml-root').getAttribute('aria-busy') !== 'true',
        { timeout: 20000, polling: 100 }, [animate, newDisplays]);

        // Text typed into the search field while another program changes the settings: the
        // page is drawn anew with that change before the text arrives.
        await clickField(page, searchField);
        await focusBecomes(page, { active: 'Search settings', held: ['Search settings'] },
            'a click into the search field');
        const typed = hold((body) => body.op === 'type');
        await page.keyboard.type('open at login');
        const typedOn = (await typed.seen).generation;
        const changed = spawnSync(moorlane, ['set', 'showRunningApps', 'false'], {
            argv0: 'radozov', encoding: 'utf8',
            env: { ...process.env, HOME: home.home, XDG_CONFIG_HOME: join(home.home, '.config') },
        });
        assert.equal(changed.status, 0, changed.stderr);
        await drawnAfter(typedOn);
        // And Return, pressed before the render of the text typed before it came.
        const whole = hold((body) => body.op === 'type' && body.value === 'open at login');
        typed.release();
        const wholeOn = (await whole.seen).generation;
        await page.keyboard.press('Enter');
        whole.release();
        await drawnAfter(wholeOn);
        // Return jumps to the first hit: the General page, with the search field's words.
        await page.waitForSelector('[data-anchor="settings.page.general"]', { timeout: 20000 });
        assert.equal(await page.$eval(searchField, (field) => field.value), 'open at login');
        await fileBecomes(home, options, [false, false, false], 'the other program\'s change');
        assert.deepEqual(refused, [], 'the application refused an input');
    }, { clicks: true });
});

// Tab and Shift-Tab walk every control of the sidebar and the page in reading order, round
// at the ends, the focused control drawing its ring; a list that takes the focus is one stop.
test('Tab and Shift-Tab walk the controls of the sidebar and the page in reading order',
    async () => {
        await looking('docks', async (page) => {
            await page.setViewport(windowSize);
            await page.waitForSelector('[data-anchor="docks.list"]', { timeout: 60000 });
            await renderSettles(page);
            await clickField(page, searchField);
            await focusBecomes(page, { active: 'Search settings', held: ['Search settings'] },
                'a click into the search field');
            const tab = (shift) => actOnce(page, 'Tab', isOp('key'), async () => {
                if (shift) await page.keyboard.down('Shift');
                await page.keyboard.press('Tab');
                if (shift) await page.keyboard.up('Shift');
            });
            const stop = () => page.evaluate(() => {
                const e = document.activeElement;
                const r = e.getBoundingClientRect();
                return { node: e.dataset.node ?? e.closest('[data-node]')?.dataset.node,
                    label: e.getAttribute('aria-label') ?? e.textContent.trim().slice(0, 40),
                    // The browser's ring, or the one a node that takes the focus draws itself.
                    ring: (e.matches(':focus-visible') &&
                        getComputedStyle(e).outlineStyle !== 'none') ||
                        e.dataset.focused === 'true',
                    x: r.x, y: r.y };
            });
            // The next stop once it draws its ring (a node that draws its own, once the
            // application holds it focused), or as it is after a while.
            const moved = async (from) => {
                let now = await stop();
                for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
                    if (now.node !== from.node && (now.ring || Date.now() > deadline - 15000)) {
                        return now;
                    }
                    await delay(50);
                    now = await stop();
                }
                assert.fail(`Tab left the focus on ${from.label}`);
            };
            const stops = [await stop()];
            for (let presses = 0; presses < 200; presses += 1) {
                await tab(false);
                const now = await moved(stops.at(-1));
                if (now.node === stops[0].node) break;
                stops.push(now);
            }
            const labels = stops.map((s) => s.label);
            for (const wanted of ['Search settings', 'Docks', 'Add Dock',
                'Arrangement of displays and docks', 'Selected dock preview']) {
                assert.ok(labels.some((label) => label.startsWith(wanted)),
                    `Tab never reached ${wanted}: ${JSON.stringify(labels)}`);
            }
            // The sidebar first, then the page from its top down.
            const sidebarWidth = 214;
            const firstOfPage = stops.findIndex((s) => s.x >= sidebarWidth);
            assert.ok(stops.slice(firstOfPage).every((s) => s.x >= sidebarWidth),
                `the sidebar's controls come first: ${JSON.stringify(labels)}`);
            assert.deepEqual(stops.filter((s) => !s.ring).map((s) => s.label), [],
                'every control Tab reached draws its ring');
            // Shift-Tab walks back: from the search field to the last control, then the one
            // before it.
            await tab(true);
            assert.equal((await moved(stops[0])).node, stops.at(-1).node);
            await tab(true);
            assert.equal((await moved(stops.at(-1))).node, stops.at(-2).node);
            await screenshot(page, { path: join(outDir, 'docks-tab.png') });
        });
    });

// The remove alert of a dock with its own list: its own words once, and the button Return
// answers drawn as the default.
test('the remove alert of a dock with its own list draws its Return button as the default',
    async () => {
        await looking('docks', async (page, home) => {
            await page.setViewport(windowSize);
            const row = 'xpath/.//*[@data-anchor="docks.list"]//*[@role="option"][starts-with(., "Action Pad")]';
            await page.waitForSelector(row, { timeout: 60000 });
            await renderSettles(page);
            await clickOnce(page, row);
            await renderSettles(page);
            await clickOnce(page, 'xpath/.//button[starts-with(normalize-space(.), "Remove")]');
            await page.waitForSelector('[data-kind="alert"]', { timeout: 20000 });
            const alert = await page.$eval('[data-kind="alert"]', (card) => ({
                text: card.innerText,
                defaults: [...card.querySelectorAll('button')].filter((button) =>
                    getComputedStyle(button).backgroundImage.includes('gradient') &&
                    getComputedStyle(button).color === 'rgb(255, 255, 255)')
                    .map((button) => button.textContent),
            }));
            assert.equal(alert.text.split('Undo').length - 1, 1, alert.text);
            assert.ok(!alert.text.includes('The shared list stays as it is'), alert.text);
            assert.deepEqual(alert.defaults, ['Remove Dock']);
            await screenshot(page, { path: join(outDir, 'docks-remove-alert.png') });
            await actOnce(page, 'Return', isOp('key'), () => page.keyboard.press('Enter'));
            await fileBecomes(home, (settings) => settings.docks.length, 1, 'Return removes it');
        }, { clicks: true });
    });

// A dock added while the list of docks is longer than its column is selected and shown: the
// list scrolls to its row.
test('a dock added by "Add Dock" is selected and the list of docks scrolls to show it',
    async () => {
        const change = (settings) => {
            const edges = ['bottom', 'top', 'left', 'right'];
            for (let i = 0; i < 16; i += 1) {
                const hex = (i + 16).toString(16).toUpperCase();
                settings.docks.push({ ...structuredClone(settings.docks[0]),
                    id: `0C000000-0000-4000-8000-0000000000${hex}`,
                    displayUUID: `33333333-3333-4333-8333-3333333333${(Math.floor(i / 4) + 16)
                        .toString(16).toUpperCase()}`,
                    edge: edges[i % 4] });
            }
        };
        await looking('docks', async (page, home) => {
            await page.setViewport(windowSize);
            const list = '[data-anchor="docks.list"]';
            await page.waitForSelector(list, { timeout: 60000 });
            await renderSettles(page);
            const overflow = await page.$eval(list, (e) => {
                const area = e.closest('[data-scroll]') ?? e.querySelector('[data-scroll]') ?? e;
                return area.scrollHeight - area.clientHeight;
            });
            assert.ok(overflow > 100, `the list of docks fits its column (${overflow})`);
            await actOnce(page, 'Add Dock', isOp('menu'), () => page.$eval(
                'select[aria-label="Add Dock"]', (menu) => {
                    const entry = [...menu.options].find((o) => o.textContent === 'Top');
                    entry.selected = true;
                    menu.dispatchEvent(new Event('change', { bubbles: true }));
                }));
            await fileBecomes(home, (settings) => settings.docks.length, 19, 'the added dock');
            // Its row is the one selected, and it lies inside the list's box.
            await page.waitForFunction((list) => {
                const shown = document.querySelector(list);
                const area = shown.closest('[data-scroll]') ?? shown.querySelector('[data-scroll]') ??
                    shown;
                const row = [...shown.querySelectorAll('[role="option"]')]
                    .find((r) => r.getAttribute('aria-selected') === 'true');
                if (!row || !row.textContent.startsWith('Top dock')) return false;
                const a = area.getBoundingClientRect();
                const r = row.getBoundingClientRect();
                return r.top >= a.top - 1 && r.bottom <= a.bottom + 1;
            }, { timeout: 20000, polling: 100 }, list);
            await screenshot(page, { path: join(outDir, 'docks-added-shown.png') });
        }, { clicks: true, change });
    });

// The keys after the mouse, as a person uses the Docks page: a dock clicked in the list, Down and
// Up choose the dock below and above, Delete removes the one chosen; in the search field, Down
// picks the first hit and each Down after it the next.
test('the dock list takes its arrows and Delete after a click, and Down walks the search hits',
    async () => {
        const selected = (anchor) => (page) => page.$$eval(
            `[data-anchor="${anchor}"] [role="option"]`,
            (rows) => rows.filter((row) => row.getAttribute('aria-selected') === 'true')
                .map((row) => row.textContent));
        const becomes = async (page, read, wanted, what) => {
            let now = await read(page);
            for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
                if (now.length === 1 && now[0].startsWith(wanted)) return;
                await delay(100);
                now = await read(page);
            }
            assert.fail(`${what}: ${JSON.stringify(now)} chosen, not ${wanted}`);
        };
        const press = (page, key) => actOnce(page, key, isOp('key'),
            () => page.keyboard.press(key));
        await looking('docks', async (page, home) => {
            await page.setViewport(windowSize);
            const row = '[data-anchor="docks.list"] [role="option"]';
            await page.waitForSelector(row, { timeout: 60000 });
            await renderSettles(page);
            const docks = selected('docks.list');
            await becomes(page, docks, 'Bottom dock', 'at first');
            const at = await drawnCentre(page, row);
            await page.mouse.click(at.x, at.y);
            await renderSettles(page);
            await press(page, 'ArrowDown');
            await becomes(page, docks, 'Action Pad', 'after Down');
            await press(page, 'ArrowUp');
            await becomes(page, docks, 'Bottom dock', 'after Up');
            await press(page, 'Backspace');
            await page.waitForFunction((selector) => [...document.querySelectorAll(selector)]
                .every((e) => !e.textContent.startsWith('Bottom dock')),
            { timeout: 20000, polling: 100 }, row);
            const kept = JSON.parse(readFileSync(home.settingsFile, 'utf8')).docks;
            assert.deepEqual(kept.map((dock) => dock.actionPad === true), [true],
                'Delete removed the bottom dock and kept the Action Pad');

            const search = 'input[aria-label="Search settings"]';
            const field = await drawnCentre(page, search);
            await page.mouse.click(field.x, field.y);
            await renderSettles(page);
            await page.keyboard.type('icon');
            const hits = selected('settings.sidebar.list');
            // The hits in place of the pages, two of them or more.
            await page.waitForFunction(() => [...document.querySelectorAll(
                '[data-anchor="settings.sidebar.list"] [role="option"]')]
                .filter((row) => row.textContent.startsWith('Icon')).length > 1,
            { timeout: 40000, polling: 100 });
            await renderSettles(page);
            const titles = await page.$$eval(
                '[data-anchor="settings.sidebar.list"] [role="option"]',
                (rows) => rows.map((row) => row.textContent));
            await press(page, 'ArrowDown');
            await becomes(page, hits, titles[0], 'Down in the search field');
            await press(page, 'ArrowDown');
            await becomes(page, hits, titles[1], 'Down in the hits');
            await screenshot(page, { path: join(outDir, 'docks-keys.png') });
        }, { clicks: true });
    });

// Each page of the settings window draws the window's title, the page's own, above the page's
// content at the detail column's leading edge, and the title follows a page chosen in the
// sidebar.
test('every settings page draws its title above its content and the title follows the sidebar',
    async () => {
        const title = '[data-anchor="settings.windowTitle"]';
        for (const [pageName, shown, next] of [['docks', 'Docks', 'General'],
            ['behaviour', 'Behaviour'], ['windows', 'Windows'], ['presets', 'Presets'],
            ['systemDock', 'macOS Dock'], ['general', 'General', 'Behaviour'],
            ['automation', 'AI & Automation']]) {
            await looking(pageName, async (page) => {
                await page.setViewport(windowSize);
                await page.waitForSelector(title, { timeout: 60000 });
                await renderSettles(page);
                assert.equal(await page.$eval(title, (e) => e.textContent), shown, pageName);
                const at = await drawnCentre(page, title);
                const box = await drawnBox(page, title);
                const detail = await drawnBox(page, '[data-anchor="settings.detail"]');
                const sidebar = await drawnBox(page, '[data-anchor="settings.sidebar.list"]');
                assert.ok(at.y < 52 && box.y + box.height <= detail.y + 0.5,
                    `${pageName}: the title at ${JSON.stringify(box)}, the page at ` +
                    JSON.stringify(detail));
                assert.ok(box.x >= sidebar.x + sidebar.width && box.x <= detail.x + 40,
                    `${pageName}: the title at ${JSON.stringify(box)}, the sidebar at ` +
                    JSON.stringify(sidebar));
                if (next) {
                    const entry = `xpath/.//*[@data-anchor="settings.sidebar.list"]//*[text()="${next}"]`;
                    await actOnce(page, `the sidebar's ${next}`, isOp('click'), async () => {
                        const where = await (await page.waitForSelector(entry, { timeout: 40000 }))
                            .evaluate((e) => {
                                const r = e.getBoundingClientRect();
                                return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
                            });
                        await page.mouse.click(where.x, where.y);
                    });
                    await page.waitForFunction((selector, text) =>
                        document.querySelector(selector)?.textContent === text,
                    { timeout: 40000, polling: 50 }, title, next);
                }
                await screenshot(page, { path: join(outDir, `${pageName}-titled.png`) });
            }, { clicks: next !== undefined });
        }
    });

// ---- What each settings page invites, done with the mouse where it is drawn ----

const buttonTitled = (title, within = '') =>
    `xpath/.//*${within}//button[.//*[text()="${title}"]]`;
const sidebarEntry = (title) =>
    `xpath/.//*[@data-anchor="settings.sidebar.list"]//*[text()="${title}"]`;
const settingsOf = (home) => JSON.parse(readFileSync(home.settingsFile, 'utf8'));
const clicked = [isOp('click'), 1];
// A button of the page, brought into view by the wheel and clicked where it is drawn.
async function clickButton(page, selector) {
    await wheelIntoView(page, selector);
    await mouseClick(page, selector, { answers: clicked });
}
// "Restore Defaults…" of the page and the same in the alert that asks first.
async function restoreDefaults(page) {
    await clickButton(page, buttonTitled('Restore Defaults…'));
    // The alert's narrow button sets its title on two lines.
    await mouseClick(page, 'xpath/.//*[@role="alertdialog"]//button[starts-with(., "Restore")]',
        { answers: clicked });
}
// The sidebar's search, typed into its field after a click on it, and the hit clicked.
async function searchAndJump(page, words, hit) {
    const at = await drawnCentre(page, 'input[aria-label="Search settings"]');
    await page.mouse.click(at.x, at.y);
    await page.keyboard.type(words);
    const option = `[role="option"][aria-label="${hit}"], [role="option"] [aria-label="${hit}"]`;
    await page.waitForSelector(option, { timeout: 40000 });
    await renderSettles(page);
    await mouseClick(page, option, { answers: clicked });
}
const shownPage = (name) => (page) => page.$(`[data-anchor="settings.page.${name}"]`)
    .then((found) => found !== null);

// For every page of the settings window, one thing the page invites a person to do (a reset, a
// sheet's button, a sidebar entry, a search and its jump), done by the browser's mouse at the
// place the control is drawn; what it changes shows in the settings file or on the page.
test('every settings page answers a reset, a sidebar entry or a search done with the mouse ' +
    'where it is drawn', async () => {
    const cases = [
        {
            pageName: 'docks', what: 'the reset of a dock\'s own distance to the edge',
            change: (settings) => {
                for (const dock of settings.docks) {
                    dock.appearanceOverrides = { ...dock.appearanceOverrides, edgeMargin: 12 };
                }
            },
            act: (page) => clickButton(page,
                '[aria-label="Reset Distance to the screen edge to Default"]'),
            done: (page, home) => settingsOf(home).docks
                .some((dock) => !('edgeMargin' in dock.appearanceOverrides)),
        },
        {
            pageName: 'behaviour', what: 'Restore Defaults',
            change: (settings) => { settings.autohide = true; },
            act: restoreDefaults,
            done: (page, home) => settingsOf(home).autohide === false,
        },
        {
            pageName: 'windows', what: 'Restore Defaults',
            change: (settings) => { settings.scrollOnIcon = 'showHide'; },
            act: restoreDefaults,
            done: (page, home) => settingsOf(home).scrollOnIcon === 'none',
        },
        {
            pageName: 'presets', what: 'Save Arrangement… and the sheet\'s Save',
            act: async (page) => {
                await clickButton(page, buttonTitled('Save Arrangement…'));
                await mouseClick(page, buttonTitled('Save', '[@role="dialog"]'),
                    { answers: clicked });
            },
            done: (page, home) => (settingsOf(home).presets ?? []).length === 1,
        },
        {
            pageName: 'systemDock', what: 'the sidebar\'s Windows',
            act: (page) => mouseClick(page, sidebarEntry('Windows'), { answers: clicked }),
            done: shownPage('windows'),
        },
        {
            pageName: 'general', what: 'the search for "icon size" and its hit',
            act: (page) => searchAndJump(page, 'icon size', 'Icon size, Docks'),
            // The Docks page, scrolled to the row asked for.
            done: async (page) => await shownPage('docks')(page) &&
                await page.$eval('[data-anchor="Icon size"]', (row) => {
                    const r = row.getBoundingClientRect();
                    return r.y >= 0 && r.y + r.height <= window.innerHeight &&
                        row.closest('[data-scroll="vertical"]').scrollTop > 0;
                }).catch(() => false),
        },
        {
            pageName: 'automation', what: 'the sidebar\'s Behaviour',
            act: (page) => mouseClick(page, sidebarEntry('Behaviour'), { answers: clicked }),
            done: shownPage('behaviour'),
        },
    ];
    for (const { pageName, what, change, act, done } of cases) {
        await looking(pageName, async (page, home) => {
            await page.setViewport(windowSize);
            await page.waitForSelector(`[data-anchor="settings.page.${pageName}"]`,
                { timeout: 60000 });
            await renderSettles(page);
            assert.equal(await done(page, home), false, `${pageName}: done before ${what}`);
            await act(page, home);
            for (const deadline = Date.now() + 40000; !(await done(page, home));) {
                assert.ok(Date.now() < deadline, `${pageName}: ${what} changed nothing`);
                await delay(200);
            }
            await screenshot(page, { path: join(outDir, `${pageName}-invited.png`) });
        }, { clicks: true, change });
    }
});

// Every choice bar of every settings page draws the option in force unlike the others, and a
// click on another option moves that look to it at once. The bars are found by what the code
// marks each with, so a new bar is covered by this test as soon as a page shows it.
test('every choice bar of every settings page draws its choice and follows a click', async () => {
    const bar = '[data-anchor="choiceBar"]';
    // Each bar's options where they are drawn: the square at the leading end of each (where its
    // mark is), whether it is the one in force, and its name; none for a bar shown as a pop-up.
    const barsNow = (page) => page.$$eval(bar, (bars) => bars.map((one) => ({
        node: one.dataset.node,
        options: [...one.querySelectorAll(':scope > * > button')].map((button) => {
            const r = button.getBoundingClientRect();
            return { x: r.x, y: r.y, side: Math.min(r.width, r.height),
                chosen: button.getAttribute('aria-valuetext') === 'selected',
                name: button.getAttribute('aria-label') };
        }),
    })));
    // The mean colour of each square in a picture of the page as it is drawn now.
    const shadesOf = async (page, squares) => {
        const png = await page.screenshot({ encoding: 'base64' });
        return page.evaluate(async (data, squares) => {
            const image = new Image();
            image.src = `data:image/png;base64,${data}`;
            await image.decode();
            const canvas = document.createElement('canvas');
            canvas.width = image.width;
            canvas.height = image.height;
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            return squares.map(({ x, y, side }) => {
                const pixels = context.getImageData(Math.round(x), Math.round(y),
                    Math.max(1, Math.round(side)), Math.max(1, Math.round(side))).data;
                const sum = [0, 0, 0];
                for (let i = 0; i < pixels.length; i += 4) {
                    for (let c = 0; c < 3; c += 1) sum[c] += pixels[i + c];
                }
                return sum.map((v) => v / (pixels.length / 4));
            });
        }, png, squares);
    };
    const apart = (a, b) => a.reduce((total, v, i) => total + Math.abs(v - b[i]), 0);
    // The option in force looks unlike every other, and the others look alike.
    const checkDrawn = async (page, options, label) => {
        const chosen = options.findIndex((option) => option.chosen);
        assert.ok(chosen >= 0, `${label}: no option is in force`);
        const shades = await shadesOf(page, options);
        const other = chosen === 0 ? 1 : 0;
        shades.forEach((shade, i) => {
            if (i === chosen) return;
            assert.ok(apart(shade, shades[chosen]) > 40,
                `${label}: ${options[i].name} is drawn as ${options[chosen].name}, in force`);
            assert.ok(apart(shade, shades[other]) < 6,
                `${label}: ${options[i].name} is drawn unlike ${options[other].name}`);
        });
        return chosen;
    };
    let rows = 0;
    // The Appearance entry shows the Docks page.
    for (const pageName of settingsPages.filter((name) => name !== 'appearance')) {
        await looking(pageName, async (page) => {
            await page.setViewport(windowSize);
            await page.waitForSelector(`[data-anchor="settings.page.${pageName}"]`,
                { timeout: 60000 });
            await renderSettles(page);
            const count = (await barsNow(page)).length;
            for (let index = 0; index < count; index += 1) {
                const label = `${pageName}, bar ${index}`;
                // A bar that does not fit shows the pop-up with the choice as its title.
                const { node, options: shown } = (await barsNow(page))[index];
                if (shown.length === 0) continue;
                rows += 1;
                await wheelIntoView(page, `[data-node="${node}"]`);
                await renderSettles(page);
                const { options } = (await barsNow(page))[index];
                const chosen = await checkDrawn(page, options, label);
                const picked = options[chosen === 0 ? 1 : 0];
                await actOnce(page, `${label}: ${picked.name}`, isOp('click'),
                    () => page.mouse.click(picked.x + picked.side / 2, picked.y + picked.side / 2));
                for (const deadline = Date.now() + 40000; ;) {
                    await renderSettles(page);
                    const now = (await barsNow(page))[index]?.options ?? [];
                    if (now.find((option) => option.chosen)?.name === picked.name) {
                        await checkDrawn(page, now, label);
                        break;
                    }
                    assert.ok(Date.now() < deadline, `${label}: ${picked.name} was not chosen`);
                    await delay(200);
                }
            }
            await screenshot(page, { path: join(outDir, `${pageName}-choice-bars.png`) });
        }, { clicks: true });
    }
    // The Docks page's Edge and Rows at least.
    assert.ok(rows >= 2, `only ${rows} choice bars showed their row`);
});

// The settings text size at its largest enlarges the whole window once: every text of every
// page is drawn larger than at the standard size (the brand and the search field, the window's
// own chrome, keep theirs), each pop-up draws one bezel and one chevron (the scaled look around
// a bare menu), and every control is whole.
test('at 200 % every settings page draws each text larger, each pop-up once and nothing cut',
    async () => {
        // Each text as drawn in the first screen of the page, by its words, at its largest size.
        const texts = (page) => page.$$eval('#ml-root .ml-line', (lines) => {
            const sizes = {};
            for (const line of lines) {
                const box = line.getBoundingClientRect();
                if (box.width === 0 || box.bottom < 0 || box.top > innerHeight ||
                    line.closest('[data-anchor="settings.sidebar.brand"]')) continue;
                const words = line.textContent.trim();
                const size = parseFloat(getComputedStyle(line).fontSize);
                if (words) sizes[words] = Math.max(sizes[words] ?? 0, size);
            }
            return sizes;
        });
        const scaled = (scale) => (home) => writeFileSync(
            join(home.home, '.config', 'Moorlane', 'defaults.json'),
            JSON.stringify({ settingsTextScale: scale }));
        for (const pageName of settingsPages.filter((name) => name !== 'appearance')) {
            const seen = {};
            for (const scale of [1, 2]) {
                await looking(pageName, async (page) => {
                    await page.setViewport(windowSize);
                    await page.waitForSelector(`[data-anchor="settings.page.${pageName}"]`,
                        { timeout: 60000 });
                    await renderSettles(page);
                    seen[scale] = await texts(page);
                    if (scale === 2) {
                        // A pop-up of the page is the kit's scaled look around a bare menu.
                        const drawnTwice = await page.$$eval('#ml-root select:not([data-bare])',
                            (all) => all.map((select) => select.getAttribute('aria-label')));
                        assert.deepEqual(drawnTwice, [], `${pageName}: pop-ups with a bezel`);
                        const faults = await page.evaluate(
                            (find) => new Function(`return (${find})();`)(), faultsAsSeen.toString());
                        assert.deepEqual([...new Set(faults)], [], `${pageName} at 200 %`);
                        await screenshot(page, { path: join(outDir, `${pageName}-200.png`) });
                    }
                }, { prepare: scale === 1 ? undefined : scaled(scale), clicks: true });
            }
            const notLarger = Object.entries(seen[2])
                .filter(([words, size]) => words in seen[1] && !(size > seen[1][words]))
                .map(([words, size]) => `"${words}" ${seen[1][words]} → ${size}`);
            assert.ok(Object.keys(seen[2]).some((words) => words in seen[1]), pageName);
            assert.deepEqual(notLarger, [], `${pageName}: texts not larger at 200 %`);
        }
    });

// Another dock chosen while the inspector is scrolled shows its inspector from the top, and
// another page chosen while a page is scrolled opens at its top; a jump from the search still
// brings its row whole into view, below the page's title.
test('another dock and another page open at their top, and a search jump shows its row whole',
    async () => {
        const topOf = async (page, selector) => (await scrollAreaOf(page, selector)).top;
        const waitFor = async (what, check) => {
            for (const deadline = Date.now() + 40000; !(await check());) {
                assert.ok(Date.now() < deadline, what);
                await delay(200);
            }
        };
        await looking('docks', async (page) => {
            await page.setViewport(windowSize);
            const form = '[data-anchor="inspector.viewport"] [data-scroll="vertical"]';
            const rows = '[data-anchor="docks.list"] [role="option"]';
            await page.waitForSelector(form, { timeout: 60000 });
            await page.waitForSelector(rows, { timeout: 60000 });
            await renderSettles(page);
            const { box } = await scrollAreaOf(page, form);
            await page.mouse.move(box.x + box.width / 2,
                box.y + Math.min(box.height, windowSize.height - box.y) / 2);
            await page.mouse.wheel({ deltaY: 1000 });
            await waitFor('the wheel did not scroll the inspector',
                async () => (await topOf(page, form)) > 0);
            await renderSettles(page);
            const chosen = () => page.$eval(`${rows}[aria-selected="true"]`,
                (row) => row.textContent);
            const before = await chosen();
            await mouseClick(page, `${rows}[aria-selected="false"]`,
                { answers: [isOp('click'), 1] });
            await waitFor('the other dock was not chosen',
                async () => (await chosen().catch(() => before)) !== before);
            await renderSettles(page);
            assert.equal(await topOf(page, form), 0, 'the other dock\'s inspector is scrolled');
            // The document is the window's height: a scroll past the inspector's end moves
            // nothing else.
            assert.equal(await page.evaluate(() => document.documentElement.scrollHeight),
                windowSize.height);
        }, { clicks: true });
        await looking('behaviour', async (page) => {
            await page.setViewport(windowSize);
            const first = '[data-anchor="Showing and hiding"]';
            await page.waitForSelector(first, { timeout: 60000 });
            await renderSettles(page);
            const { box } = await scrollAreaOf(page, first);
            await page.mouse.move(box.x + box.width / 2,
                box.y + Math.min(box.height, windowSize.height - box.y) / 2);
            await page.mouse.wheel({ deltaY: 300 });
            await waitFor('the wheel did not scroll Behaviour',
                async () => (await topOf(page, first)) > 0);
            await renderSettles(page);
            await mouseClick(page, sidebarEntry('Windows'), { answers: clicked });
            const windowsFirst = '[data-anchor="settings.page.windows"]';
            await waitFor('Windows was not shown', () => shownPage('windows')(page));
            await renderSettles(page);
            const section = `${windowsFirst} [data-scroll="vertical"]`;
            await page.waitForSelector(section, { timeout: 40000 });
            assert.equal(await topOf(page, section), 0, 'Windows opened scrolled');
            // A jump from the search goes to its row, whole and clear of the page's title.
            await searchAndJump(page, 'icon size', 'Icon size, Docks');
            const row = '[data-anchor="Icon size"]';
            await waitFor('the jump did not reach its row', async () =>
                await shownPage('docks')(page) && (await page.$(row)) !== null &&
                (await topOf(page, row)) > 0);
            await renderSettles(page);
            const drawn = await drawnBox(page, row);
            const area = (await scrollAreaOf(page, row)).box;
            assert.ok(drawn.y >= area.y && drawn.y + drawn.height <= windowSize.height,
                `the row at ${JSON.stringify(drawn)}, its scroll area at ${JSON.stringify(area)}`);
            await drawnCentre(page, row);
            await screenshot(page, { path: join(outDir, 'docks-jumped.png') });
        }, { clicks: true });
    });

// A sheet is modal for its window: its backdrop dims the sidebar too, and a click there while
// the sheet is up changes no page; its Cancel closes it.
test('the import preview sheet dims the whole window and holds the clicks on the sidebar',
    async () => {
        await looking('general', async (page) => {
            await page.setViewport(windowSize);
            const preview = '[aria-label^="Preview backup from "]';
            await page.waitForSelector(preview, { timeout: 60000 });
            await renderSettles(page);
            await clickButton(page, preview);
            const sheet = '[role="dialog"][aria-modal="true"]';
            await page.waitForSelector(sheet, { timeout: 40000 });
            await renderSettles(page);
            const entry = sidebarEntry('Docks');
            const covered = await page.$eval(entry, (element, sheet) => {
                const r = element.getBoundingClientRect();
                const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
                return Boolean(hit?.closest(sheet));
            }, sheet);
            assert.ok(covered, 'the sheet\'s backdrop leaves the sidebar undimmed');
            await screenshot(page, { path: join(outDir, 'general-import-sheet.png') });
            const at = await centreOf(page, entry);
            await page.mouse.click(at.x, at.y);
            await renderSettles(page);
            assert.ok(await shownPage('general')(page), 'a click beside the sheet changed the page');
            assert.ok(await page.$(sheet), 'a click beside the sheet closed it');
            await mouseClick(page, buttonTitled('Cancel', '[@role="dialog"]'), { answers: clicked });
            await page.waitForFunction((sheet) => document.querySelector(sheet) === null,
                { timeout: 40000, polling: 50 }, sheet);
        });
    });

// The picture of the live desktop's one display (1,600 points wide) the page shows now.
function desktopPicture(page) {
    return page.$eval('#desktop canvas', (e) => e.toDataURL());
}

// Waits for a picture of the live desktop whose square about `at` differs from that of
// `before`, and gives it.
async function desktopChanges(page, before, at, what) {
    for (const deadline = Date.now() + 40000; ; await delay(150)) {
        const now = await desktopPicture(page);
        if (await squaresApart(page, before, at, now, at) > 12) return now;
        assert.ok(Date.now() < deadline, `${what} did not change the picture`);
    }
}

// Chooses the row titled so in the live desktop's open menu of that depth (0 the first).
async function chooseOnDesktop(page, depth, title) {
    const handle = await page.waitForFunction((depth, title) => {
        const menu = document.querySelectorAll('#menus [role="menu"]')[depth];
        const row = [...(menu?.children ?? [])].find((r) => r.textContent === title);
        if (!row) return null;
        const box = row.getBoundingClientRect();
        return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    }, { timeout: 40000, polling: 100 }, depth, title);
    const row = await handle.jsonValue();
    await page.mouse.move(row.x, row.y);
    await page.mouse.click(row.x, row.y);
}

// The pixels (RGBA, row by row) of a picture's square of `side` points about a point.
function pictureSquare(page, picture, centre, side) {
    return page.evaluate(async (source, centre, side) => {
        const image = new Image();
        await new Promise((resolve) => {
            image.onload = resolve;
            image.src = source;
        });
        const canvas = document.createElement('canvas');
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const scale = image.naturalWidth / 1600;
        return [...context.getImageData((centre.x - side / 2) * scale,
            (centre.y - side / 2) * scale, side * scale, side * scale).data];
    }, picture, centre, side);
}

// The mean colour (red, green, blue) of a picture's square of 4 points about a point.
async function colourIn(page, picture, at) {
    const data = await pictureSquare(page, picture, at, 4);
    const sum = [0, 0, 0];
    for (let i = 0; i < data.length; i += 4) {
        for (let c = 0; c < 3; ++c) sum[c] += data[i + c];
    }
    return sum.map((total) => Math.round(total / (data.length / 4)));
}

// How far apart two pictures' squares of 24 points are, the mean difference of their channels
// (0 to 255): the square about point `a` of picture `one` and about `b` of `other`.
async function squaresApart(page, one, a, other, b) {
    const first = await pictureSquare(page, one, a, 24);
    const second = await pictureSquare(page, other, b, 24);
    let sum = 0;
    for (let i = 0; i < first.length; ++i) sum += Math.abs(first[i] - second[i]);
    return sum / first.length;
}

// In the live desktop the Trash, the bar's last tile, is dragged before the weather tile, the
// list's first: the settings file holds it first from then on, and the picture shows it where
// the weather tile was (the Finder, running without an item, stays first in the bar). Then the
// page at rest costs the application little.
test('a tile dragged along the bar of the live desktop moves in the settings file and the picture',
    async () => {
        const home = makeHome();
        await lookingAtDesktop(home, async (page, look) => {
            const ids = () => sharedItems(home).map((item) => item.kind === 'trash' ? 'trash'
                : item.widget);
            assert.deepEqual(ids(), ['weather', 'date', 'shelf', 'trash']);
            // Five tiles 56 points apart about the middle, 38 points above the bottom.
            const weather = { x: 744, y: 962 };
            const trash = { x: 912, y: 962 };
            const picture = () => desktopPicture(page);
            const difference = (one, a, other, b) => squaresApart(page, one, a, other, b);
            // The bar drawn, its tiles apart.
            let before;
            for (const deadline = Date.now() + 40000; ; await delay(200)) {
                before = await picture();
                if (await difference(before, trash, before, weather) > 20) break;
                assert.ok(Date.now() < deadline, 'the bar is not drawn');
            }
            // At a hand's pace: the bar answers the hover, takes the press, then sees the
            // pointer leave the tile before it follows it along.
            await page.mouse.move(trash.x, trash.y);
            for (const deadline = Date.now() + 40000; await picture() === before;
                await delay(100)) {
                assert.ok(Date.now() < deadline, 'the bar did not answer the hover');
            }
            await page.mouse.down();
            await delay(500);
            await page.mouse.move(trash.x - 40, trash.y - 20, { steps: 4 });
            await delay(500);
            await page.mouse.move(weather.x - 10, weather.y, { steps: 8 });
            await delay(2000);
            await page.mouse.up();
            await settingsShow(home, (items) => items[0]?.kind === 'trash',
                'the Trash first in the settings file');
            assert.deepEqual(ids(), ['trash', 'weather', 'date', 'shelf']);
            // The pointer away, the bar at rest: the Trash's picture where the weather was.
            await page.mouse.move(200, 200);
            for (const deadline = Date.now() + 40000; ; await delay(200)) {
                const apart = await difference(before, trash, await picture(), weather);
                if (apart < 4) break;
                assert.ok(Date.now() < deadline,
                    `the Trash is not drawn where the weather tile was (${apart} apart)`);
            }
            await screenshot(page, { path: join(outDir, 'desktop-dragged.png') });
            // With the pointer resting on a tile, the bar follows it on every frame while
            // nothing changes: the page then costs the application little (under half a core
            // even in a sanitizer build; drawing the display at every frame takes all of it).
            const pid = Number(/started \(pid (\d+)\)/.exec(look.log())?.[1]);
            assert.ok(pid > 0, 'no pid in the log');
            const cpu = () => {
                const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
                const fields = stat.slice(stat.lastIndexOf(') ') + 2).split(' ');
                return Number(fields[11]) + Number(fields[12]);
            };
            const rested = await picture();
            await page.mouse.move(weather.x, weather.y);
            for (const deadline = Date.now() + 40000; await picture() === rested;
                await delay(100)) {
                assert.ok(Date.now() < deadline, 'the bar did not answer the hover');
            }
            await delay(2000);
            const ticksPerSecond = 100;
            const start = cpu();
            await delay(5000);
            const used = (cpu() - start) / ticksPerSecond;
            assert.ok(used < 2.5, `a resting pointer cost ${used} s of CPU in 5 s`);
        });
    });

// ---- The desktop's alerts, answered in the page ----

// A first run's dock follows the macOS Dock's list (the Finder and the Trash): "Edit Dock" from
// the Trash's menu explains why it is not edited in an alert drawn in the page, over the picture
// without that menu, and waits for the person, across a reload of the page; a click on its "OK"
// answers it, the alert goes and the dock still follows the macOS Dock. The first start's
// welcome, which waited unanswered, comes after it, whole: one alert at a time, its two
// paragraphs a blank line apart.
test('the live desktop shows the alert of Edit Dock on the macOS Dock\'s list and a click answers it',
    async () => {
        const home = makeHome();
        rmSync(home.settingsFile);
        const editAlert = '[role="alertdialog"][aria-label="This dock shows your macOS Dock."]';
        const welcome = '[role="alertdialog"][aria-label="Welcome to Moorlane"]';
        await lookingAtDesktop(home, async (page, look) => {
            // Two tiles 56 points apart about the middle, the Trash the second; their middles
            // 38 points above the bottom.
            const finder = { x: 772, y: 962 };
            const trash = { x: 828, y: 962 };
            // The bar drawn, its tiles apart: the desktop's first pictures can come before the
            // dock's panel is up, and a right click there finds no tile to open a menu for.
            for (const deadline = Date.now() + 60000; ; await delay(200)) {
                const shown = await desktopPicture(page);
                if (await squaresApart(page, shown, trash, shown, finder) > 20) break;
                assert.ok(Date.now() < deadline, 'the bar is not drawn');
            }
            const centre = (element) => element.evaluate((e) => {
                const r = e.getBoundingClientRect();
                return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
            });
            const editDock = '#menus [role="menu"] [role="menuitem"]';
            let entry = null;
            for (const deadline = Date.now() + 60000; entry === null; await delay(500)) {
                assert.ok(Date.now() < deadline, 'no menu with "Edit Dock" on the Trash');
                await page.mouse.click(trash.x, trash.y, { button: 'right' });
                await page.waitForSelector(editDock, { timeout: 20000 }).catch(() => null);
                for (const row of await page.$$(editDock)) {
                    if (await row.evaluate((e) => e.textContent) === 'Edit Dock') entry = row;
                }
            }
            const at = await centre(entry);
            // The menu's first row, which the pointer does not highlight: the picture the page
            // shows when the alert comes must not hold the menu there any more.
            const firstRow = await centre(await page.$('#menus [role="menu"] > *'));
            await page.evaluate((editAlert) => {
                const layer = document.getElementById('ml-root');
                const watch = new MutationObserver(() => {
                    if (layer.querySelector(editAlert)) {
                        window.pictureUnderAlert = document.querySelector('#desktop canvas').toDataURL();
                        watch.disconnect();
                    }
                });
                watch.observe(layer, { childList: true, subtree: true });
            }, editAlert);
            await page.mouse.click(at.x, at.y);
            const alert = await page.waitForSelector(editAlert, { timeout: 60000 });
            const underAlert = await page.evaluate(async (point) => {
                const image = new Image();
                await new Promise((resolve) => {
                    image.onload = resolve;
                    image.src = window.pictureUnderAlert;
                });
                const canvas = document.createElement('canvas');
                canvas.width = image.naturalWidth;
                canvas.height = image.naturalHeight;
                const context = canvas.getContext('2d');
                context.drawImage(image, 0, 0);
                const scale = image.naturalWidth / 1600;
                return [...context.getImageData(point.x * scale, point.y * scale, 1, 1).data];
            }, firstRow);
            assert.ok(!underAlert.slice(0, 3).every((channel) => channel > 220),
                `the alert came over the picture of the open menu (${underAlert})`);
            assert.deepEqual(await alert.evaluate((e) => [
                e.querySelector('.ml-panel-title').textContent,
                e.querySelector('.ml-panel-message').textContent,
                [...e.querySelectorAll('button')].map((b) => b.textContent)]),
            ['This dock shows your macOS Dock.', 'Change it there – or turn it into an own list.',
                ['OK', 'Make Own List']]);
            await screenshot(page, { path: join(outDir, 'desktop-alert.png') });
            const alertsShown = () => page.$$eval('[role="alertdialog"]',
                (all) => all.map((e) => e.getAttribute('aria-label')));
            assert.deepEqual(await alertsShown(), ['This dock shows your macOS Dock.']);
            // The page opened again: the alert is still there, unanswered.
            await page.reload();
            const again = await page.waitForSelector(editAlert, { timeout: 60000 });
            assert.deepEqual(await alertsShown(), ['This dock shows your macOS Dock.']);
            const ok = await centre(await again.$('[data-alert-button="0"]'));
            await page.mouse.click(ok.x, ok.y);
            await page.waitForFunction((selector) => document.querySelector(selector) === null,
                { timeout: 60000, polling: 100 }, editAlert);
            // The paragraphs as the page draws them (innerText follows the drawn lines).
            const paragraphs = await (await page.waitForSelector(welcome, { timeout: 60000 }))
                .$eval('.ml-panel-message', (e) => e.innerText.split('\n'));
            assert.equal(paragraphs.length, 3, JSON.stringify(paragraphs));
            assert.equal(paragraphs[1], '', JSON.stringify(paragraphs));
            assert.deepEqual(await alertsShown(), ['Welcome to Moorlane']);
            await screenshot(page, { path: join(outDir, 'desktop-welcome-after.png') });
            // Declined: the dock follows the macOS Dock still, no list of its own made.
            await delay(1000);
            const docks = existsSync(home.settingsFile)
                ? JSON.parse(readFileSync(home.settingsFile, 'utf8')).docks : [];
            assert.ok(docks.every((dock) => dock.mirrorsSystemDock === true),
                `a dock stopped following the macOS Dock: ${JSON.stringify(docks)}`);
        });
    });

// The first start of a fresh home: "Welcome to Moorlane" waits in the page for the person, with
// its two buttons and "Open Moorlane at login"; its answer reaches the settings file
// ("didOnboard"), and the next start in that home asks no more.
test('the live desktop welcomes a first start, stores the answer and asks no more after it',
    async () => {
        const home = makeHome();
        rmSync(home.settingsFile);
        const kept = { ...home, remove: () => {} };
        const welcome = 'Welcome to Moorlane';
        try {
            await lookingAtDesktop(kept, async (page) => {
                const alert = await page.waitForSelector(`[role="alertdialog"][aria-label="${welcome}"]`,
                    { timeout: 60000 });
                assert.deepEqual(await alert.evaluate((e) => [
                    [...e.querySelectorAll('button')].map((b) => b.textContent),
                    [...e.querySelectorAll('.ml-alert-check')].map((c) => c.textContent.trim())]),
                [['Use Moorlane', 'Keep macOS Dock'], ['Open Moorlane at login']]);
                await screenshot(page, { path: join(outDir, 'desktop-welcome.png') });
                await alert.$eval('[data-alert-button="1"]', (b) => b.click());
                // The window previews' question follows, as the permissions are not granted.
                const next = await page.waitForSelector(
                    '[role="alertdialog"][aria-label="Show window previews?"]', { timeout: 60000 });
                await next.$eval('[data-alert-button="1"]', (b) => b.click());
                for (const deadline = Date.now() + 60000; ; await delay(200)) {
                    const stored = existsSync(home.settingsFile)
                        ? JSON.parse(readFileSync(home.settingsFile, 'utf8')) : {};
                    if (stored.didOnboard === true) {
                        assert.equal(stored.hideSystemDock, false);
                        break;
                    }
                    assert.ok(Date.now() < deadline, 'the answer did not reach the settings file');
                }
            });
            await lookingAtDesktop(kept, async (page) => {
                // The docks drawn and a while after: no question.
                await page.waitForSelector('canvas[data-generation]', { timeout: 60000 });
                await delay(3000);
                assert.equal(await page.$('[role="alertdialog"]'), null);
            });
        } finally {
            home.remove();
        }
    });

// The welcome left unanswered holds nothing: the person opens a stack under it, and Escape, made
// on the desktop, closes the stack while the welcome stays. Once the person clicked in the
// welcome, it has the keys: Return answers it.
test('the live desktop takes the keys beside the welcome until the person clicks in it',
    async () => {
        const { mkdtempSync } = await import('node:fs');
        const { tmpdir } = await import('node:os');
        const pile = mkdtempSync(join(tmpdir(), 'moorlane-pile-'));
        for (const name of ['Plan.txt', 'Notes.txt', 'Report.txt']) {
            writeFileSync(join(pile, name), name);
        }
        const home = makeHome({
            change: (settings) => {
                settings.didOnboard = false;
                settings.sharedTabs.tabs[0].layout.items.unshift(
                    { id: '0A000000-0000-4000-8000-0000000000F1', kind: 'folder', path: pile });
            },
        });
        const welcome = '[role="alertdialog"][aria-label="Welcome to Moorlane"]';
        try {
            await lookingAtDesktop(home, async (page) => {
                // The folder, the first of six tiles 56 points apart about the middle, and the
                // Trash, the last.
                const folder = { x: 716, y: 962 };
                const trash = { x: 940, y: 962 };
                const above = { x: folder.x - 100, y: 700, width: 200, height: 180 };
                const region = () => screenshot(page, { clip: above });
                const becomes = async (wanted, what) => {
                    for (let tries = 0; tries < 100; ++tries) {
                        const now = await region();
                        if (wanted(now)) return now;
                        await delay(100);
                    }
                    await screenshot(page, { path: join(outDir, 'desktop-welcome-failed.png') });
                    assert.fail(what);
                };
                await page.waitForSelector(welcome, { timeout: 60000 });
                for (const deadline = Date.now() + 60000; ; await delay(200)) {
                    const shown = await desktopPicture(page);
                    if (await squaresApart(page, shown, folder, shown, trash) > 20) break;
                    assert.ok(Date.now() < deadline, 'the bar is not drawn');
                }
                await page.mouse.move(folder.x, folder.y);
                await delay(600);
                const closed = await region();
                await page.mouse.click(folder.x, folder.y);
                // Open and at rest: the same picture twice in a row.
                let last = await becomes((now) => !now.equals(closed), 'the stack did not open');
                await becomes((now) => {
                    const still = now.equals(last);
                    last = now;
                    return still;
                }, 'the stack did not come to rest');
                await screenshot(page, { path: join(outDir, 'desktop-welcome-stack.png') });
                await page.keyboard.press('Escape');
                const open = last;
                await becomes((now) => !now.equals(open), 'Escape left the stack open');
                assert.notEqual(await page.$(welcome), null, 'Escape on the desktop ended the welcome');
                // A click on the welcome's title makes it the key window: Return answers it.
                const title = await (await page.$(`${welcome} .ml-panel-title`)).boundingBox();
                await page.mouse.click(title.x + title.width / 2, title.y + title.height / 2);
                await page.keyboard.press('Enter');
                await page.waitForFunction((selector) => document.querySelector(selector) === null,
                    { timeout: 60000, polling: 100 }, welcome);
            });
        } finally {
            rmSync(pile, { recursive: true, force: true });
        }
    });

// A settings file the application refuses (a link among a group's members) shows no dock, so the
// notice it reports is told in the page, in an alert that waits for the person; "OK" ends it.
test('the live desktop tells a refused settings file in an alert when no dock can show it',
    async () => {
        const home = makeHome({
            change: (settings) => {
                settings.sharedTabs.tabs[0].layout.items.push({
                    id: '6E000000-0000-4000-8000-000000000001', kind: 'group', name: 'Links',
                    members: [{ id: '6E000000-0000-4000-8000-000000000002', kind: 'link',
                        url: 'https://example.org/' }],
                });
            },
        });
        await lookingAtDesktop(home, async (page) => {
            // Beside the welcome: a file that cannot be read does not say the first start was done.
            const notice = '[role="alertdialog"][aria-label="Moorlane"]';
            const alert = await page.waitForSelector(notice, { timeout: 60000 });
            const told = await alert.evaluate((e) => e.querySelector('.ml-panel-message').textContent);
            assert.match(told, /cannot be used, so Moorlane changes nothing and only shows what it can read/);
            assert.match(told, /settings\.tabs-v4\.json/);
            await screenshot(page, { path: join(outDir, 'desktop-refused-settings.png') });
            await alert.$eval('[data-alert-button="0"]', (b) => b.click());
            await page.waitForFunction((selector) => document.querySelector(selector) === null,
                { timeout: 60000, polling: 100 }, notice);
        });
    });

// The settings window on the live desktop, opened as a person opens it: from the menu of the
// status item, drawn on the menu bar 240 points before its right edge, and from a dock's menu
// ("Moorlane" ▸ "Settings…"). It is drawn at its frame (1,040 × 800 points in the middle of the
// room the bottom dock and the Action Pad leave, from x 244 and y 76 of the page), over neither
// of them; a click on its sidebar shows that row's page, and the dock's menu brings it to that
// dock's page.
test('the settings window opens on the live desktop from the status item and a dock\'s menu ' +
    'and shows the page of a clicked sidebar row', async () => {
    const home = makeHome();
    await lookingAtDesktop(home, async (page) => {
        const trash = { x: 912, y: 962 };
        const weather = { x: 744, y: 962 };
        const pad = { x: 1564, y: 512 };
        const statusItem = { x: 1348, y: 12 };
        const menuBar = { x: 1200, y: 12 };
        // The window's middle and a point of its page's content, right of the sidebar.
        const middle = { x: 800, y: 512 };
        const content = { x: 760, y: 220 };
        for (const deadline = Date.now() + 60000; ; await delay(200)) {
            const shown = await desktopPicture(page);
            if (await squaresApart(page, shown, trash, shown, weather) > 20) break;
            assert.ok(Date.now() < deadline, 'the bar is not drawn');
        }
        const bare = await desktopPicture(page);
        assert.ok(await squaresApart(page, bare, statusItem, bare, menuBar) > 10,
            'the menu bar shows no status item');
        const changes = (before, at, what) => desktopChanges(page, before, at, what);
        const choose = (depth, title) => chooseOnDesktop(page, depth, title);

        await page.mouse.click(statusItem.x, statusItem.y);
        await choose(0, 'Settings…');
        const opened = await changes(bare, middle, 'Settings… of the status item');
        // Over no dock: the bar and the Action Pad are drawn as before.
        for (const [at, what] of [[trash, 'the bar'], [weather, 'the bar'], [pad, 'the Action Pad']]) {
            assert.ok(await squaresApart(page, bare, at, opened, at) <= 12, `the window covers ${what}`);
        }
        await page.waitForFunction(() => !document.querySelector('#menus [role="menu"]'),
            { timeout: 40000, polling: 100 });
        await screenshot(page, { path: join(outDir, 'desktop-settings.png') });

        // The sidebar's "General" row, 299 points below the window's top (under its title bar).
        const row = { x: 307, y: 375 };
        await page.mouse.click(row.x, row.y);
        const picked = await changes(opened, content, 'the click on the sidebar row');
        await screenshot(page, { path: join(outDir, 'desktop-settings-page.png') });

        await page.mouse.click(trash.x, trash.y, { button: 'right' });
        await choose(0, 'Moorlane');
        await choose(1, 'Settings…');
        await changes(picked, content, 'Settings… of the dock\'s menu');
        await screenshot(page, { path: join(outDir, 'desktop-settings-dock.png') });
    });
});

// The settings window the status item opens on the live desktop is the key window and takes
// the keys a person presses: typing into its clicked search field, Command-K and Command-W;
// its title bar draws its close, minimise and zoom buttons, and the close button closes it.
test('the settings window on the live desktop takes its keys and closes by its button and by ' +
    'Command-W', async () => {
    const home = makeHome();
    await lookingAtDesktop(home, async (page) => {
        const trash = { x: 912, y: 962 };
        const weather = { x: 744, y: 962 };
        const statusItem = { x: 1348, y: 12 };
        for (const deadline = Date.now() + 60000; ; await delay(200)) {
            const shown = await desktopPicture(page);
            if (await squaresApart(page, shown, trash, shown, weather) > 20) break;
            assert.ok(Date.now() < deadline, 'the bar is not drawn');
        }
        // The window of 1,040 × 800 points in the room the docks leave: its top left at
        // (244, 76) of the page; its title bar's buttons, and its sidebar's search field.
        const middle = { x: 764, y: 476 };
        const close = { x: 264, y: 90 };
        const buttons = [close, { x: 284, y: 90 }, { x: 304, y: 90 }];
        const search = { x: 350, y: 192 };
        const open = async () => {
            const before = await desktopPicture(page);
            await page.mouse.click(statusItem.x, statusItem.y);
            await chooseOnDesktop(page, 0, 'Settings…');
            const opened = await desktopChanges(page, before, middle, 'Settings… of the status item');
            await page.waitForFunction(() => !document.querySelector('#menus [role="menu"]'),
                { timeout: 40000, polling: 100 });
            return desktopChanges(page, before, close, 'the title bar of the window');
        };
        let shown = await open();
        const colours = [];
        for (const at of buttons) colours.push(await colourIn(page, shown, at));
        const [red, yellow, green] = colours;
        assert.ok(red[0] > 200 && red[1] < 140 && red[2] < 140, `close: ${red}`);
        assert.ok(yellow[0] > 200 && yellow[1] > 150 && yellow[2] < 110, `minimise: ${yellow}`);
        assert.ok(green[1] > 150 && green[0] < 120 && green[2] < 120, `zoom: ${green}`);
        await screenshot(page, { path: join(outDir, 'desktop-settings-buttons.png') });

        // Typed into the clicked search field, the words show in it: keys alone redraw the live
        // desktop, with the pointer at rest.
        const followed = async (before, what, typedAt) => {
            for (const deadline = Date.now() + 40000; ; await delay(150)) {
                const now = await desktopPicture(page);
                if (await squaresApart(page, before, typedAt, now, typedAt) > 8) return now;
                assert.ok(Date.now() < deadline, `${what} did not change the picture`);
            }
        };
        await page.mouse.click(search.x, search.y);
        await delay(300);
        shown = await desktopPicture(page);
        await page.keyboard.type('icon');
        shown = await followed(shown, 'typing into the search field',
            { x: search.x - 72, y: search.y });
        await screenshot(page, { path: join(outDir, 'desktop-settings-typed.png') });
        // Command-W closes the window.
        await page.keyboard.down('Meta');
        await page.keyboard.press('KeyW');
        await page.keyboard.up('Meta');
        await desktopChanges(page, shown, close, 'Command-W');

        // Opened again, Command-K takes the typing to the search field; the close button closes.
        shown = await open();
        await page.keyboard.down('Meta');
        await page.keyboard.press('KeyK');
        await page.keyboard.up('Meta');
        // Command-K selects the field's text ("icon"): the words typed now take its place.
        await page.keyboard.type('dock');
        shown = await followed(shown, 'Command-K and typing', { x: search.x - 72, y: search.y });
        await page.mouse.click(close.x, close.y);
        await desktopChanges(page, shown, close, 'the close button');
    });
});

// The window switcher in the running application: its shortcut (Option-Tab) opens it over two
// overlapping windows, a click chooses the other application's row, Return switches, and on the
// live desktop that window is then in front: its left edge is drawn across the window that was
// in front before, whose right edge is hidden under it.
test('the window switcher opened by its shortcut brings the chosen window to the front',
    async () => {
        const [atlas, board] = [
            { number: 7, pid: 300, bundleID: 'org.example.atlas', name: 'Atlas', title: 'Ledger',
                bounds: { x: 300, y: 300, width: 600, height: 400 } },
            { number: 8, pid: 301, bundleID: 'org.example.board', name: 'Board', title: 'Plan',
                bounds: { x: 700, y: 450, width: 600, height: 400 } },
        ];
        const home = makeHome({
            change: (settings, desktop) => {
                settings.windowSwitcherShortcut = { keyCode: 48, modifiers: 4 };
                desktop.permissions = { accessibility: true };
                desktop.applications = [atlas, board].map((app) => ({ pid: app.pid,
                    bundleID: app.bundleID, name: app.name,
                    bundlePath: `/Applications/${app.name}.app` }));
                // In front first; y from the top of the display.
                desktop.windows = [atlas, board].map((app) => ({ number: app.number,
                    pid: app.pid, ownerName: app.name, title: app.title, focused: true,
                    bounds: app.bounds }));
            },
        });
        await lookingAtDesktop(home, async (page) => {
            // The display's picture, in points from its top left: whether a window's edge (its
            // grey outline, darker than the window's fill) crosses the point.
            const edgeAt = (x, y) => page.evaluate((x, y) => {
                const picture = document.querySelector('canvas[data-display="1"]');
                const k = picture.width / picture.getBoundingClientRect().width;
                const canvas = document.createElement('canvas');
                canvas.width = Math.round(8 * k);
                canvas.height = 1;
                const context = canvas.getContext('2d');
                context.drawImage(picture, (x - 4) * k, y * k, canvas.width, 1, 0, 0,
                    canvas.width, 1);
                const rgba = context.getImageData(0, 0, canvas.width, 1).data;
                let darkest = 255;
                for (let i = 0; i < rgba.length; i += 4) darkest = Math.min(darkest, rgba[i]);
                return darkest < 200;
            }, x, y);
            // Atlas's right edge and Board's left edge, halfway down where they overlap.
            const middle = 600;
            const atlasEdge = atlas.bounds.x + atlas.bounds.width;
            const boardEdge = board.bounds.x;
            const front = async () => {
                const a = await edgeAt(atlasEdge, middle);
                const b = await edgeAt(boardEdge, middle);
                return a && !b ? 'Atlas' : b && !a ? 'Board' : 'neither';
            };
            const waitFor = async (holds, what) => {
                for (const deadline = Date.now() + 30000; !(await holds());) {
                    assert.ok(Date.now() < deadline, what);
                    await delay(100);
                }
            };
            await waitFor(async () => (await front()) === 'Atlas',
                'Atlas\'s window is not drawn in front at the start');

            // The first pixel from the top, above the dock, of Board's yellow plate (its row in
            // the switcher) or of the blue of a selected row; in points.
            const firstPixel = (kind) => page.evaluate((kind) => {
                const picture = document.querySelector('canvas[data-display="1"]');
                const k = picture.width / picture.getBoundingClientRect().width;
                const canvas = document.createElement('canvas');
                canvas.width = picture.width;
                canvas.height = Math.round(800 * k);
                const context = canvas.getContext('2d');
                context.drawImage(picture, 0, 0);
                const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
                const wanted = kind === 'board'
                    ? (r, g, b) => r > 200 && g > 190 && b < 40
                    : (r, g, b) => b > 180 && r < 40 && g > 60 && g < 140;
                for (let i = 0; i < rgba.length; i += 4) {
                    if (wanted(rgba[i], rgba[i + 1], rgba[i + 2])) {
                        const pixel = i / 4;
                        return { x: (pixel % canvas.width) / k,
                            y: Math.floor(pixel / canvas.width) / k };
                    }
                }
                return null;
            }, kind);
            const boardRow = () => firstPixel('board');
            await page.mouse.move(800, 100);
            // Pressed again, as a person would, while the switcher has not come up; a second
            // press while it reads the windows would close it again.
            let row = null;
            for (let presses = 0; row === null; ++presses) {
                assert.ok(presses < 3, 'Option-Tab showed no switcher with Board\'s row');
                await page.keyboard.down('Alt');
                await page.keyboard.press('Tab');
                await page.keyboard.up('Alt');
                for (const until = Date.now() + 15000; row === null && Date.now() < until;) {
                    await delay(100);
                    row = await boardRow();
                }
            }
            // Until the switcher has read the windows and stands still: no new picture for a
            // second.
            const generation = () => page.$eval('#desktop', (e) => Number(e.dataset.generation));
            let still = { generation: await generation(), since: Date.now() };
            await waitFor(async () => {
                const now = await generation();
                if (now !== still.generation) {
                    still = { generation: now, since: Date.now() };
                }
                return Date.now() - still.since >= 1000;
            }, 'the switcher did not come to rest');
            row = await boardRow();
            assert.ok(row, 'the switcher closed by itself');
            await screenshot(page, { path: join(outDir, 'desktop-switcher.png') });
            // On the row's title, right of the plate.
            await page.mouse.click(row.x + 60, row.y + 6);
            await waitFor(async () => (await firstPixel('selection')) !== null,
                'the click on Board\'s row selected nothing');
            await page.keyboard.press('Enter');
            try {
                // A switch that is confirmed closes the switcher; one whose outcome is unknown
                // leaves it open with its message.
                await waitFor(async () => (await boardRow()) === null,
                    'the switcher stayed open after Return');
                await waitFor(async () => (await front()) === 'Board',
                    'Board\'s window did not come to the front');
            } catch (error) {
                await screenshot(page, { path: join(outDir, 'desktop-switch-failed.png') })
                    .catch(() => {});
                throw error;
            }
            await screenshot(page, { path: join(outDir, 'desktop-switched.png') });
        // The shortcut is registered once the displays have settled after the start: shortened
        // for this start only, as the process tests shorten it.
        }, { MOORLANE_TEST_DISPLAY_QUIET_SECONDS: '0.2' });
    });
