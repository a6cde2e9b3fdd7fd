// The settings pages used with the keyboard alone, in the installed headless browser: Tab walks
// every control, each control answers its keys as the platform's do, a sheet holds the keys,
// modifiers arrive as pressed and Escape empties the search field before it lets go.
//
//     node keys.test.mjs build/test/Moorlane.app/Contents/MacOS/moorlane build/test/look [I/N]
//
// With I/N it runs only every N-th test from the I-th (I from 1), so that ctest runs them as N
// entries side by side. Without a browser it fails with one line naming the package.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { makeHome, openLook, startLook, testScript } from './browser.mjs';

const script = testScript('keys.test.mjs');
const { moorlane, outDir, test } = script;

// The settings window's size, as a person has it.
const windowSize = { width: 1040, height: 800, deviceScaleFactor: 1 };

// Looks at one page of a fresh home at the window's size; the application is stopped and the
// home removed after.
async function looking(pageName, check, { change } = {}) {
    const home = makeHome({ change });
    const look = startLook(moorlane, home.home, pageName);
    try {
        const page = await openLook(script.run.browser, await look.url);
        try {
            await page.setViewport(windowSize);
            await settles(page);
            await check(page, home);
        } catch (error) {
            await page.screenshot({ path: join(outDir, `keys-${pageName}-failed.png`) })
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
        home.remove();
        assert.equal(ended.code, 0, `moorlane --look ${pageName} ended with ${JSON.stringify(ended)}`);
    }
}

// Once the page sent everything and drew the renders it asked for: a person's next key comes
// after the page they see.
async function settles(page, quiet = 250) {
    let last = -1;
    for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
        const now = await page.$eval('#ml-root', (root) =>
            (root.getAttribute('aria-busy') === 'true' ? -2 : Number(root.dataset.generation)));
        if (now === last && now >= 0) return;
        last = now;
        await delay(quiet);
    }
}

async function becomes(read, wanted, what) {
    let now = await read();
    for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
        if (JSON.stringify(now) === JSON.stringify(wanted)) return;
        await delay(100);
        now = await read();
    }
    assert.deepEqual(now, wanted, what);
}
const inFile = (home, pick) => () => pick(JSON.parse(readFileSync(home.settingsFile, 'utf8')));

// The focused control as a person sees it: its label (or its own text) and whether it draws a
// ring, the browser's or the one the application draws for a node that holds the focus.
const focused = (page) => page.evaluate(() => {
    const e = document.activeElement;
    if (!e || e === document.body) return null;
    const label = e.getAttribute('aria-label') ??
        e.closest('[aria-label]')?.getAttribute('aria-label') ?? e.textContent.trim();
    return { label, node: e.dataset.node ?? e.closest('[data-node]')?.dataset.node,
        tag: e.tagName, ring: (e.matches(':focus-visible') &&
            getComputedStyle(e).outlineStyle !== 'none') ||
            e.closest('[data-focused="true"]') !== null };
});
async function press(page, key, modifiers = []) {
    for (const m of modifiers) await page.keyboard.down(m);
    await page.keyboard.press(key);
    for (const m of [...modifiers].reverse()) await page.keyboard.up(m);
}
// Tab once and wait until the focus moved (the application answers the key first).
async function tab(page, back = false) {
    const from = await focused(page);
    // A key the viewer refuses, made on a page a render replaced meanwhile, is pressed again.
    for (let tries = 0; tries < 3; tries += 1) {
        await press(page, 'Tab', back ? ['Shift'] : []);
        const moved = await page.waitForFunction((from) => {
            const e = document.activeElement;
            return e && e !== document.body &&
                (e.dataset.node ?? e.closest('[data-node]')?.dataset.node) !== from;
        }, { timeout: 3000, polling: 30 }, from?.node ?? null).then(() => true, () => false);
        if (moved) break;
    }
    await settles(page, 120);
    // A node that draws its own ring draws it once the application holds it focused.
    await page.waitForFunction(() => {
        const e = document.activeElement;
        return !e || !e.hasAttribute('tabindex') || e.closest('[data-focused="true"]') !== null;
    }, { timeout: 3000, polling: 30 }).catch(() => {});
    return focused(page);
}
// Tabs until the focus is on the control with that label; fails after a full round.
async function tabTo(page, label) {
    const first = await tab(page);
    if (first?.label === label) return first;
    for (let presses = 0; presses < 300; presses += 1) {
        const now = await tab(page);
        if (now?.label === label) return now;
        assert.notEqual(now?.node, first?.node, `Tab went round without reaching ${label}`);
    }
    assert.fail(`Tab never reached ${label}`);
}
const scrolledBy = (page) => page.evaluate(() => [...document.querySelectorAll('[data-scroll]')]
    .map((area) => area.scrollTop).join(','));
const valueOf = (page, selector) => page.$eval(selector, (e) => e.value);
// The text the page draws beside a control, in the row of that label.
const rowText = (page, label) => page.evaluate((label) => {
    const group = document.querySelector(`[data-kind="hstack"][aria-label="${label}"]`);
    return group?.getAttribute('aria-valuetext') ?? null;
}, label);

// A slider Tab reached steps with its keys, its value drawn at once and written once the keys
// stop, as one change that one Command-Z takes back; the page under it does not scroll.
test('a slider steps with the arrows, Page Up and Down, Home and End, and writes once', async () => {
    await looking('appearance', async (page, home) => {
        const slider = 'input[type="range"][aria-label="Icon size"]';
        // The selected dock's own icon size, which the page's slider sets.
        const size = inFile(home, (s) => s.docks[0].appearanceOverrides?.iconSize ?? null);
        assert.equal(await size(), null);
        const reached = await tabTo(page, 'Icon size');
        assert.ok(reached.ring, 'the slider draws its ring');
        const scrolled = await scrolledBy(page);
        const min = Number(await page.$eval(slider, (e) => e.min));
        const max = Number(await page.$eval(slider, (e) => e.max));
        const steps = [
            ['ArrowRight', 53], ['ArrowRight', 54], ['ArrowLeft', 53], ['ArrowUp', 54],
            ['ArrowDown', 53], ['PageUp', 63], ['PageDown', 53], ['End', max], ['Home', min],
            ['PageUp', min + 10],
        ];
        for (const [key, wanted] of steps) {
            await press(page, key);
            assert.equal(Number(await valueOf(page, slider)), wanted, `${key} draws ${wanted}`);
        }
        assert.equal(await scrolledBy(page), scrolled, 'the page scrolled under the slider');
        await becomes(size, min + 10, 'the value the keys reached is written');
        await becomes(() => rowText(page, 'Icon size'), `${min + 10} pt`, 'the row shows it');
        await press(page, 'KeyZ', ['Meta']);
        await becomes(size, null, 'one Command-Z takes the whole run of keys back');
    });
});

// A pop-up Tab reached opens with Space, Return (keypad Enter too) or Down, its arrows choose,
// Return picks and Escape closes it without a change; Up and Down on a stepper step it.
test('a pop-up opens from the keyboard and picks or closes, a stepper steps with Up and Down',
    async () => {
        await looking('general', async (page) => {
            const stepper = (await tabTo(page, 'Settings text size'));
            assert.ok(stepper.ring, 'the stepper\'s button draws its ring');
            assert.equal(await rowText(page, 'Settings text size'), '100%');
            const scrolled = await scrolledBy(page);
            await press(page, 'ArrowUp');
            await becomes(() => rowText(page, 'Settings text size'), '125%', 'Up steps it up');
            await press(page, 'ArrowDown');
            await becomes(() => rowText(page, 'Settings text size'), '100%', 'Down steps back');
            assert.equal(await scrolledBy(page), scrolled, 'the page scrolled under the stepper');
        });
        await looking('appearance', async (page, home) => {
            // The selected dock's own background, which the page's pop-up sets.
            const material = inFile(home,
                (s) => s.docks[0].appearanceOverrides?.appearance ?? s.appearance);
            assert.equal(await material(), 'glass');
            const popup = await tabTo(page, 'Background');
            assert.equal(popup.tag, 'SELECT');
            const list = () => page.evaluate(() => {
                const open = document.querySelector('.ml-popup-list');
                return open ? open.querySelector('[aria-selected="true"]')?.textContent : null;
            });
            const shownNow = await page.$eval('select[aria-label="Background"]',
                (e) => e.selectedOptions[0].textContent);
            const scrolled = await scrolledBy(page);
            for (const opener of ['Space', 'Enter', 'ArrowDown', 'NumpadEnter']) {
                await press(page, opener);
                assert.equal(await list(), shownNow, `${opener} opens the list at the chosen one`);
                await press(page, 'ArrowDown');
                assert.notEqual(await list(), shownNow, 'Down chooses the next entry');
                await press(page, 'Escape');
                assert.equal(await list(), null, 'Escape closes the list');
            }
            assert.equal(await scrolledBy(page), scrolled, 'the page scrolled under the pop-up');
            await settles(page);
            assert.equal(await material(), 'glass', 'Escape changed nothing');
            await press(page, 'Space');
            await press(page, 'ArrowDown');
            const picked = await list();
            await press(page, 'Enter');
            await becomes(() => page.$eval('select[aria-label="Background"]',
                (e) => e.selectedOptions[0].textContent), picked, 'Return picks the entry');
            await becomes(async () => (await material()) !== 'glass', true, 'the pick is written');
        });
    });

// A click on the page's empty space leaves the focus where it was, and the next Tab goes to
// the first control of the page clicked, not to the one after the focused control.
test('after a click on empty page space Tab goes to the page\'s first control', async () => {
    await looking('general', async (page) => {
        await tabTo(page, 'Show the icon in the menu bar');
        const caption = 'xpath/.//*[contains(@class, "ml-line")]' +
            '[text()="Enlarges text on all settings pages up to 200 percent."]';
        const at = await (await page.waitForSelector(caption, { timeout: 20000 })).evaluate((e) => {
            const r = e.getBoundingClientRect();
            return { x: r.x + 20, y: r.y + r.height / 2 };
        });
        const first = await page.evaluate(({ x, y }) => {
            const area = document.elementFromPoint(x, y).closest('[data-scroll]');
            const control = [...area.querySelectorAll('input, select, button')].find((e) => {
                const r = e.getBoundingClientRect();
                return !e.disabled && r.width > 0 && r.height > 0 &&
                    getComputedStyle(e).visibility !== 'hidden';
            });
            return control.dataset.node ?? control.closest('[data-node]').dataset.node;
        }, at);
        await page.mouse.click(at.x, at.y);
        await settles(page);
        const now = await tab(page);
        assert.equal(now.node, first, `the first Tab went to ${now.label}`);
    });
});

// Control is Control: a shortcut recorded from the page holds Control as pressed, not
// Command; ⌃⌥ combinations are refused as the system's own, and shown as pressed.
test('"Record Shortcut…" records Control-Option-J and Control-Shift-K as pressed', async () => {
    await looking('windows', async (page, home) => {
        await tabTo(page, 'Record Shortcut…');
        await press(page, 'Space');
        await settles(page);
        const drawn = (text) => () => page.evaluate((text) => [...document.querySelectorAll(
            '.ml-line')].some((line) => line.textContent === text), text);
        await press(page, 'KeyJ', ['Control', 'Alt']);
        await becomes(drawn('⌃⌥J'), true, 'the recorder shows ⌃⌥J');
        await press(page, 'KeyK', ['Control', 'Shift']);
        await becomes(drawn('⌃⇧K'), true, 'the recorder shows ⌃⇧K');
        await settles(page);
        await press(page, 'Enter');
        await becomes(inFile(home, (s) => s.windowSwitcherShortcut),
            { keyCode: 40, modifiers: 10 }, 'Apply stores Control-Shift-K');
    });
});

// Escape in the search field: the first empties it and keeps the focus there, the second
// gives the keys back to the page; Control-A selects the field's text.
test('Escape empties the search field first and lets go second; Control-A selects its text',
    async () => {
        await looking('docks', async (page) => {
            const field = 'input[aria-label="Search settings"]';
            await press(page, 'KeyK', ['Meta']);
            await becomes(async () => (await focused(page))?.label, 'Search settings',
                'Command-K focuses the search field');
            await page.keyboard.type('icon');
            await settles(page);
            await press(page, 'Escape');
            await becomes(() => valueOf(page, field), '', 'the first Escape empties the field');
            await settles(page);
            assert.equal((await focused(page))?.label, 'Search settings',
                'the first Escape keeps the focus in the field');
            await press(page, 'Escape');
            await becomes(() => focused(page), null,
                'the second Escape gives the keys back to the page');
            await press(page, 'KeyK', ['Meta']);
            await becomes(async () => (await focused(page))?.label, 'Search settings',
                'Command-K focuses the search field again');
            await page.keyboard.type('dock');
            await settles(page);
            await press(page, 'KeyA', ['Control']);
            assert.deepEqual(await page.$eval(field, (e) => [e.selectionStart, e.selectionEnd]),
                [0, 4], 'Control-A selects the whole text');
        });
    });

// Command-K makes the search field the focus with its text selected, so that typing replaces
// the last search; Command-A selects it again, so that Delete empties it.
test('Command-K selects the search field\'s text and typing replaces it', async () => {
    await looking('docks', async (page) => {
        const field = 'input[aria-label="Search settings"]';
        await press(page, 'KeyK', ['Meta']);
        await becomes(async () => (await focused(page))?.label, 'Search settings',
            'Command-K focuses the search field');
        await page.keyboard.type('Docks', { delay: 55 });
        await becomes(() => valueOf(page, field), 'Docks', 'typed');
        await press(page, 'Enter');
        await settles(page);
        await press(page, 'KeyK', ['Meta']);
        await settles(page);
        await page.keyboard.type('Behaviour', { delay: 55 });
        await becomes(() => valueOf(page, field), 'Behaviour', 'the new search replaces the last');
        await settles(page);
        await press(page, 'KeyA', ['Meta']);
        await press(page, 'Backspace');
        await becomes(() => valueOf(page, field), '', 'Command-A and Delete empty the field');
    });
});

// A chosen hit's page opens where the hit is, its row flashed.
test('choosing a search hit scrolls its page to it', async () => {
    await looking('docks', async (page) => {
        await press(page, 'KeyK', ['Meta']);
        await becomes(async () => (await focused(page))?.label, 'Search settings',
            'Command-K focuses the search field');
        await page.keyboard.type('Export', { delay: 55 });
        await settles(page);
        await press(page, 'Enter');
        const shown = () => page.evaluate(() => {
            const target = document.querySelector('[data-node$="/#Export and import"]');
            const area = target?.closest('[data-scroll]');
            if (!area) return 'not drawn';
            const a = area.getBoundingClientRect();
            const t = target.getBoundingClientRect();
            return area.scrollTop > 0 && t.top >= a.top && t.bottom <= a.bottom ? 'shown'
                : `at ${Math.round(t.top - a.top)} of ${Math.round(a.height)}`;
        });
        await becomes(shown, 'shown', 'the section is scrolled into the page');
    });
});

// The keys typed right after Command-K reach the search field whole and in order, typed at
// once or at a person's pace, while the application moves the focus there and draws its hits.
test('text typed right after Command-K reaches the search field whole and in order',
    async () => {
        await looking('docks', async (page) => {
            const field = 'input[aria-label="Search settings"]';
            const text = 'open at login';
            for (const [pageName, wait, pace] of [['windows', 0, 0], ['docks', 0, 55],
                ['windows', 90, 55], ['docks', 0, 0]]) {
                await page.click(`[data-anchor="settings.sidebar.title.${pageName}"]`);
                await settles(page);
                await press(page, 'KeyK', ['Meta']);
                if (wait > 0) await delay(wait);
                await page.keyboard.type(text, { delay: pace });
                await settles(page);
                assert.equal(await valueOf(page, field), text,
                    `typed ${pace} ms apart, ${wait} ms after Command-K`);
                assert.equal((await focused(page))?.label, 'Search settings');
                await press(page, 'Escape');
                await becomes(() => valueOf(page, field), '', 'Escape empties the field');
                await press(page, 'Escape');
                await becomes(() => focused(page), null, 'the second Escape lets go');
            }
        });
    });

// The sidebar's list of pages Tab reached takes its keys: the arrows choose the page above or
// below and show it, Home and End the first and the last.
test('the sidebar\'s page list takes the arrows, Home and End', async () => {
    await looking('docks', async (page) => {
        const shown = () => page.evaluate(() => {
            const row = document.querySelector(
                '[data-anchor="settings.sidebar.list"] [aria-selected="true"] [data-anchor]');
            return row?.dataset.anchor.replace('settings.sidebar.title.', '') ?? null;
        });
        const order = await page.evaluate(() => [...document.querySelectorAll(
            '[data-anchor^="settings.sidebar.title."]')]
            .map((e) => e.dataset.anchor.replace('settings.sidebar.title.', '')));
        assert.equal(await shown(), order[0]);
        let list = null;
        for (let i = 0; i < 4 && list === null; i += 1) {
            const now = await tab(page);
            if (now?.node?.endsWith('.list')) list = now;
        }
        assert.ok(list?.ring, 'Tab reaches the page list, which draws its ring');
        for (const [key, wanted] of [['ArrowDown', order[1]], ['ArrowDown', order[2]],
            ['ArrowUp', order[1]], ['End', order[order.length - 1]], ['Home', order[0]]]) {
            await press(page, key);
            await becomes(shown, wanted, `${key} shows ${wanted}`);
            await settles(page);
            assert.equal((await focused(page))?.node, list.node, 'the list keeps the focus');
        }
    });
});

// The text size stepper is drawn at the large control size from 150 %, built anew there: the
// focus stays on the button the keys were on, and its next keys step it again.
test('the focus stays on the text size stepper as it steps to the large control size',
    async () => {
        await looking('general', async (page) => {
            const stop = await tabTo(page, 'Settings text size');
            for (const [key, wanted] of [['ArrowUp', '125%'], ['ArrowUp', '150%'],
                ['ArrowUp', '175%'], ['ArrowDown', '150%'], ['ArrowDown', '125%']]) {
                await press(page, key);
                await becomes(() => rowText(page, 'Settings text size'), wanted,
                    `${key} steps to ${wanted}`);
                await settles(page);
                const now = await focused(page);
                assert.equal(now?.label, stop.label, `the focus stays on the stepper at ${wanted}`);
                assert.ok(now.ring, `the stepper draws its ring at ${wanted}`);
            }
        });
    });

// A sheet holds the keys: the map behind draws no ring while the sheet's controls take Tab,
// Tab walks only the sheet, and the focus goes back to the map once the sheet is gone.
test('a sheet holds the keys and the one ring, and the focus goes back when it closes',
    async () => {
        await looking('docks', async (page) => {
            // The overview card unfolds from the keyboard; a click on a free edge's "+" gives
            // the map the focus and offers a dock there, and its menu's "Action Pad" adds one
            // and shows its editor's sheet.
            await tabTo(page, 'Arrangement of displays and docks');
            await press(page, 'Space');
            await page.waitForSelector('[data-anchor="map"] [data-node*="/#add "]',
                { timeout: 20000 });
            await settles(page);
            const plus = await page.$eval('[data-anchor="map"] [data-node*="/#add "]', (e) => {
                const r = e.getBoundingClientRect();
                return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
            });
            await page.mouse.click(plus.x, plus.y);
            await settles(page);
            const map = await focused(page);
            assert.deepEqual([map?.tag, map?.label], ['DIV', 'Arrangement of displays and docks'],
                'the click gives the map the focus');
            const entry = 'xpath/.//*[@data-pointer-menu]//*[@role="menuitem"][text()="Action Pad"]';
            const at = await (await page.waitForSelector(entry, { timeout: 20000 }))
                .evaluate((e) => {
                    const r = e.getBoundingClientRect();
                    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
                });
            await page.mouse.click(at.x, at.y);
            await page.waitForSelector('[data-kind="sheet"]', { timeout: 20000 });
            await settles(page);
            const held = () => page.evaluate(() => [...document.querySelectorAll(
                '[data-focused="true"]')].map((e) => e.getAttribute('aria-label')));
            const stops = [];
            for (let i = 0; i < 12; i += 1) {
                const now = await tab(page);
                stops.push(now);
                assert.ok(await page.evaluate(() => document.querySelector('[data-kind="sheet"]')
                    .contains(document.activeElement)), `Tab left the sheet for ${now?.label}`);
                assert.deepEqual((await held()).filter((label) => label !== now.label), [],
                    'a node behind the sheet draws its ring');
            }
            assert.ok(stops.some((s) => s.label === 'Horizontal' && s.ring),
                `Tab reaches "Horizontal": ${stops.map((s) => s.label)}`);
            await press(page, 'Escape');
            await page.waitForFunction(() => !document.querySelector('[data-kind="sheet"]'),
                { timeout: 20000 });
            await becomes(async () => (await focused(page))?.node, map.node,
                'the focus goes back to the map');
        });
    });

// Tab through a dock's tile list: the one ring is on the control reached. The list marks its
// cursor row only while it holds the focus itself, and a row's remove button, drawn while it has
// the focus, is hidden again once the focus moves on to the next row's control.
test('Tab through a tile list draws one ring, on the control it reached', async () => {
    const change = (settings) => {
        settings.sharedTabs.tabs[0].layout.items.splice(2, 0,
            { id: '0F000000-0000-4000-8000-0000000000A1', kind: 'folder', name: 'Plans',
                path: '/tmp' });
    };
    await looking('docks', async (page) => {
        // Beside the focused control: the nodes the application holds focused, the list's
        // cursor rows and the row buttons drawn.
        const beside = () => page.evaluate(() => {
            const list = document.querySelector('[data-anchor="inspector.list"]');
            const drawn = (e) => {
                for (let at = e; at && at !== list; at = at.parentElement) {
                    if (Number(getComputedStyle(at).opacity) === 0) return false;
                }
                return true;
            };
            const label = (e) => e.getAttribute('aria-label');
            const own = document.activeElement;
            return [
                ...[...document.querySelectorAll('[data-focused="true"]')]
                    .filter((e) => e !== own).map((e) => `held ${label(e)}`),
                ...[...list.querySelectorAll('[aria-selected="true"]')]
                    .map((e) => `cursor ${label(e)}`),
                ...[...list.querySelectorAll('button[aria-label^="Remove “"]')]
                    .filter((e) => e !== own && drawn(e)).map((e) => `shown ${label(e)}`),
            ];
        });
        const reached = [];
        let now = await tabTo(page, 'Remove “Weather”');
        while (/^(Remove|Options for) “/.test(now?.label ?? '')) {
            reached.push(now.label);
            assert.ok(now.ring, `${now.label} draws its ring`);
            assert.deepEqual(await beside(), [], `beside ${now.label}`);
            now = await tab(page);
        }
        assert.deepEqual(reached, ['Remove “Weather”', 'Remove “Date”', 'Options for “Plans”',
            'Remove “Plans”', 'Remove “Shelf”', 'Remove “Trash”']);
    }, { change });
});

// Every page walked with Tab from its first control round to it again: every control drawn
// is reached, in reading order within its column, and answers its keys, by its kind.
const answers = {
    // A slider steps by the right arrow and back by the left: drawn at once.
    range: async (page, stop) => {
        const read = () => page.evaluate(() => Number(document.activeElement.value));
        const before = await read();
        await press(page, 'ArrowRight');
        const moved = await read();
        await press(page, 'ArrowLeft');
        return moved !== before || before === Number(await page.evaluate(
            () => document.activeElement.max)) ? '' : `${stop.label}: Right did not move it`;
    },
    // A pop-up opens its list with Space and closes it with Escape.
    select: async (page, stop) => {
        await press(page, 'Space');
        // A key pressed right after another waits for that one's render, as keys wait while
        // the focus may move: the list opens once Space is let go.
        const opened = await page.waitForFunction(
            () => document.querySelector('.ml-popup-list') !== null, { timeout: 5000, polling: 50 })
            .then(() => true, () => false);
        await press(page, 'Escape');
        return opened ? '' : `${stop.label}: Space did not open it`;
    },
};
// A key whose change the settings file refuses, because another program wrote the file just
// before, is told in the page (where no dock is drawn to show the notice), and the page shows
// the other program's settings.
test('a key refused beside another program\'s write is told in the page, which shows the file',
    async () => {
        await looking('behaviour', async (page, home) => {
            const env = { ...process.env, HOME: home.home,
                XDG_CONFIG_HOME: join(home.home, '.config') };
            const conflict = 'The settings changed in another program. Your last change was ' +
                'not saved. The current settings have been loaded; try your change again.';
            await tabTo(page, 'Animate opening apps');
            const shown = () => page.evaluate(() => ({
                hiding: document.querySelector(
                    'input[aria-label="Automatically Hide and Show the Docks"]')?.checked,
                // Drawn wrapped, line by line: read without the breaks.
                text: document.getElementById('ml-root').textContent.replace(/\s+/g, ''),
            }));
            // The other program's write lands within the application's wait before it rereads,
            // so the key's change meets the file changed under it; a slow turn may let the
            // reread come first, and the key is then simply taken: try again.
            let refused = false;
            for (let tries = 0; tries < 10 && !refused; tries += 1) {
                const ran = spawnSync(moorlane, ['set', 'autohide', 'toggle'],
                    { argv0: 'radozov', env, encoding: 'utf8' });
                assert.equal(ran.status, 0, `radozov set autohide toggle: ${ran.stderr}`);
                await press(page, 'Space');
                await settles(page, 150);
                refused = (await shown()).text.includes(conflict.replace(/\s+/g, ''));
            }
            assert.ok(refused, 'no refusal was drawn in the page');
            await becomes(async () => (await shown()).hiding, inFile(home, (s) => s.autohide)(),
                'the page shows the other program\'s settings');
            await page.screenshot({ path: join(outDir, 'keys-refused.png') });
        });
    });
test('Tab walks every page and reaches every control drawn, each answering its keys',
    async () => {
        // The Behaviour page with its docks hiding, so that its delay sliders are in use.
        const hiding = (settings) => {
            settings.autohide = true;
        };
        for (const [pageName, change] of [['docks'], ['appearance'], ['behaviour', hiding],
            ['windows'], ['presets'], ['systemDock'], ['general'], ['automation']]) {
            await looking(pageName, async (page) => {
                const drawn = await page.evaluate(() => {
                    const inside = (e) => {
                        const r = e.getBoundingClientRect();
                        return r.width > 0 && r.height > 0 && !e.disabled &&
                            e.getAttribute('aria-disabled') !== 'true' &&
                            !e.closest('[aria-disabled="true"]') &&
                            getComputedStyle(e).visibility !== 'hidden';
                    };
                    return [...document.querySelectorAll(
                        '#ml-root input, #ml-root select, #ml-root button')]
                        .filter(inside).map((e) => e.dataset.node ??
                            e.closest('[data-node]').dataset.node);
                });
                const reached = new Map();
                const problems = [];
                let first = null;
                for (let presses = 0; presses < 400; presses += 1) {
                    const now = await tab(page);
                    if (now === null) break;
                    if (first === null) first = now.node;
                    else if (now.node === first) break;
                    reached.set(now.node, now);
                    if (!now.ring) problems.push(`${now.label}: no ring`);
                    const kind = now.tag === 'SELECT' ? 'select'
                        : await page.evaluate(() => document.activeElement.type);
                    if (answers[kind]) {
                        const problem = await answers[kind](page, now);
                        if (problem) problems.push(problem);
                        await settles(page);
                    }
                }
                const missed = drawn.filter((node) => !reached.has(node));
                assert.deepEqual(missed.map((node) => node.split('/').slice(-3).join('/')), [],
                    `${pageName}: Tab skips these controls`);
                assert.deepEqual(problems, [], `${pageName}: controls that do not answer`);
                if (change) {
                    assert.ok(reached.size > 0 && [...reached.values()].some((stop) =>
                        stop.label === 'Delay before a dock appears'), 'the delay is reached');
                }
            }, { change });
        }
    });
