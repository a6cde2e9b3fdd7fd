// The screenshots scripts/look writes: each page "moorlane --look PAGE" serves, over a temporary
// home seeded with the fixture settings, in the headless browser at the view's own size (scale 2)
// once its first render is drawn, to OUT_DIR/PAGE.png. --all shoots every page the application
// lists.
//
//     node shoot.mjs build/release/Moorlane.app/Contents/MacOS/moorlane build/look docks kit
//     node shoot.mjs build/release/Moorlane.app/Contents/MacOS/moorlane build/look --all
//
// Prints each file written. Exit codes: 0 all written, 1 the application or the browser failed,
// 2 usage or an unknown page, 3 no browser.
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import { findBrowser, launchBrowser, makeHome, missingBrowser, openLook, startLook } from './browser.mjs';

const [moorlane, outDir, ...asked] = process.argv.slice(2);
if (!moorlane || !outDir || asked.length === 0 || (asked.includes('--all') && asked.length > 1)) {
    console.error('usage: node shoot.mjs <moorlane executable> <folder> (PAGE... | --all)');
    process.exit(2);
}

// The pages the application serves, from the line it ends with when asked for none.
function allPages() {
    const home = makeHome();
    try {
        const asked = spawnSync(moorlane, ['--look'], {
            env: { ...process.env, HOME: home.home, XDG_CONFIG_HOME: join(home.home, '.config') },
            encoding: 'utf8',
        });
        const listed = /Pages:((?: \S+)+)\s*$/m.exec(asked.stderr ?? '');
        if (!listed) {
            console.error(`look: moorlane listed no pages:\n${asked.stderr ?? asked.error}`);
            process.exit(1);
        }
        return listed[1].trim().split(' ');
    } finally {
        home.remove();
    }
}

const pages = asked[0] === '--all' ? allPages() : asked;
const found = findBrowser();
if (!found) {
    console.error(missingBrowser);
    process.exit(3);
}
mkdirSync(outDir, { recursive: true });
const run = await launchBrowser(found);
let status = 0;
try {
    for (const name of pages) {
        const home = makeHome();
        const look = startLook(moorlane, home.home, name);
        try {
            const page = await openLook(run.browser, await look.url);
            const file = join(outDir, `${name}.png`);
            await page.screenshot({ path: file });
            await page.close();
            console.log(file);
        } catch (error) {
            const ended = await look.stop();
            console.error(error.message);
            // An unknown page ends the run as a usage error; any other failure goes on to the
            // next page.
            if (ended.code === 2) {
                status = 2;
                break;
            }
            status = 1;
        } finally {
            await look.stop();
            home.remove();
        }
    }
} finally {
    await run.close();
}
process.exit(status);
