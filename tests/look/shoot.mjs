// The screenshot scripts/look writes: the page at the URL "moorlane --look" printed, in the
// headless browser, once its first render is drawn.
//
//     node shoot.mjs http://127.0.0.1:PORT/?t=TOKEN build/look/popover-calendar.png
import { findBrowser, launchBrowser, missingBrowser, openLook } from './browser.mjs';

const [url, file] = process.argv.slice(2);
if (!url || !file) {
    console.error('usage: node shoot.mjs <url> <png file>');
    process.exit(2);
}
const found = findBrowser();
if (!found) {
    console.error(missingBrowser);
    process.exit(3);
}
const run = await launchBrowser(found);
try {
    const page = await openLook(run.browser, url);
    await page.screenshot({ path: file });
} finally {
    await run.close();
}
