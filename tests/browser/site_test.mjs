// tests/browser/site_test.mjs -- the example site at a phone's size, used
// as a visitor would, in Chromium, Firefox and WebKit (engines.mjs) one
// after another.
//
//   node site_test.mjs --program PATH [--artifacts FOLDER] [--engines LIST]
//
// Makes the example site with scripts/make_site.sh (a new project from the
// program's defaults, the example pictures, a build), and a variant of it in
// which the first page line carries a count bubble and a fourth page has an
// included body, a picture wider than the screen and no download block.
// Serves both on 127.0.0.1 and opens them at 360 x 640 in each engine of
// LIST (default chromium,firefox,webkit). The framework addresses of the
// pages are answered from local copies: the real jQuery Mobile 1.2.0 and
// jQuery 1.8.2 from the folder that PAGLOOM_JQM_DIR names, or else the npm
// packages (jQuery 1.8.2, and jQuery Mobile 1.4.3 in place of 1.2.0); the
// first line says which. The pages are tested byte for byte as built. Each
// line names its engine. Screenshots go to FOLDER/<engine>/, where phone.png
// puts the index, a page and a popup side by side; FOLDER/engines.png puts
// the first page of each engine side by side. The HTML checker's findings
// are printed for information. The last line counts the checks.
import {HtmlValidate} from 'html-validate';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

import {kEngineNames, openEngine} from './engines.mjs';
import {comparePictures, kLargeWidth, writeLargePictures} from './large_pictures.mjs';
import {
    createChecks, expect, findChromium, frameworkSource, makeTlsIdentity, parseArguments, sleep,
    standInPicture, startServer, within,
} from './support.mjs';

const kHere = path.dirname(fileURLToPath(import.meta.url));
const kRoot = path.resolve(kHere, '..', '..');
const kWait = 15000;       // the longest wait for any one thing the page must do
const kStepLimit = 60000;  // the longest time of one step, waits and all
const kPages = [
    {file: 'page1.html', title: 'MySoft1', letter: 'a'},
    {file: 'page2.html', title: 'MySoft2', letter: 'b'},
    {file: 'page3.html', title: 'MySoft3', letter: 'c'},
];

const kUsage = 'usage: node site_test.mjs --program PATH [--artifacts FOLDER] ' +
    `[--engines ${kEngineNames.join(',')}]`;

function readOptions(argv) {
    const defaults = {
        program: '',
        artifacts: path.join(kRoot, 'build', 'browser-artifacts'),
        engines: kEngineNames,
    };
    const options = parseArguments(argv, defaults, {
        '--program': ['program', path.resolve],
        '--artifacts': ['artifacts', path.resolve],
        '--engines': ['engines', (list) => list.split(',')],
    }, kUsage);
    const unknown = options.engines.filter((name) => !kEngineNames.includes(name));
    if (!options.program || unknown.length) throw new Error(kUsage);
    return options;
}

// The README's main job, with the program under test.
function makeSite(program, folder) {
    execFileSync(path.join(kRoot, 'scripts', 'make_site.sh'), [folder], {
        env: {...process.env, PAGLOOM_PROGRAM: program},
        stdio: ['ignore', 'pipe', 'inherit'],
    });
}

// The example site with the sample script's SITEURL: and LANGUAGE: lines in
// use: the shared-link lines in every page's head.
function makeAddressedSite(program, folder) {
    makeSite(program, folder);
    const script = path.join(folder, 'site.build.txt');
    const text = fs.readFileSync(script, 'latin1');
    expect(text.includes('# SITEURL:'), 'the sample script has no "# SITEURL:" line');
    fs.writeFileSync(script, text.replace('# SITEURL:', 'SITEURL:').replace('# LANGUAGE:en', 'LANGUAGE:fr'),
                     'latin1');
    execFileSync(program, ['site.build.txt'], {cwd: folder, stdio: ['ignore', 'pipe', 'inherit']});
}

// The example site again, with a count bubble on the first page's line and
// a fourth page, "About": an included body and two inline pictures, one
// wider than a phone's screen and one narrower, and no download block.
function makeVariantSite(program, folder) {
    makeSite(program, folder);
    const script = path.join(folder, 'site.build.txt');
    let text = fs.readFileSync(script, 'latin1');
    for (const [from, to] of [
             ['PAGENAME:MySoft1\r\n', 'PAGENAME:MySoft1 (new)\r\n'],
             ['# END OF SCRIPT', 'PAGENAME:About\r\nINCLUDE:about.html\r\nINLINEIMAGE\r\n$&'],
    ]) {
        expect(text.includes(from), `the sample script has no "${from.trim()}" line`);
        text = text.replace(from, to);
    }
    fs.writeFileSync(script, text, 'latin1');
    fs.writeFileSync(
        path.join(folder, 'templates', 'about.html'),
        '<p>John Smith writes small tools in his spare time.</p>\n');
    const img = path.join(folder, 'img');
    for (const [from, to] of [
             ['site.png', 'About_logo.png'],
             ['MySoft1_screenshot1.png', 'About_img1.png'],  // 480 px wide
             ['MySoft2_img1.png', 'About_img2.png'],         // 300 px wide
    ])
        fs.copyFileSync(path.join(img, from), path.join(img, to));
    makeSite(program, folder);
}

// The example site with a fifth page, "Shots", of six screenshots at the
// size of real ones (four PNG, two JPEG), and beside it the same site as
// today's builder wrote it: its popup pictures without their size and
// loading="lazy", so they come with the page.
const kShots = [1, 2, 3, 4, 5, 6].map(
    (k) => ({file: `Shots_screenshot${k}.${k > 4 ? 'jpg' : 'png'}`, seed: k,
             type: k > 4 ? 'image/jpeg' : 'image/png'}));
const kShotsPage = 'page4.html';

// A sixth page, "Walk", of four screenshots of 1280 x 800 (two PNG, two
// JPEG), each with its caption.
const kWalk = [1, 2, 3, 4].map(
    (k) => ({file: `Walk_screenshot${k}.${k > 2 ? 'jpg' : 'png'}`, seed: 10 + k,
             type: k > 2 ? 'image/jpeg' : 'image/png', width: 1280, height: 800,
             caption: `The sample program, view ${k}`}));
const kWalkPage = 'page5.html';

async function makeLargeSite(program, folder, todayFolder) {
    makeSite(program, folder);
    const script = path.join(folder, 'site.build.txt');
    const text = fs.readFileSync(script, 'latin1');
    expect(text.includes('# END OF SCRIPT'), 'the sample script has no end line');
    fs.writeFileSync(
        script,
        text.replace('# END OF SCRIPT',
                     'PAGENAME:Shots\r\nSCREENSHOT\r\n#\r\nPAGENAME:Walk\r\nSCREENSHOT\r\n$&'),
        'latin1');
    const img = path.join(folder, 'img');
    fs.copyFileSync(path.join(img, 'site.png'), path.join(img, 'Shots_logo.png'));
    fs.copyFileSync(path.join(img, 'site.png'), path.join(img, 'Walk_logo.png'));
    fs.writeFileSync(path.join(folder, 'site.captions.txt'),
                     kWalk.map((shot) => `${shot.file}\t${shot.caption}\r\n`).join(''));
    await writeLargePictures([
        ...kShots.map((shot) => ({...shot, file: path.join(img, shot.file)})),
        ...kWalk.map((shot) => ({...shot, file: path.join(img, shot.file)})),
    ]);
    makeSite(program, folder);
    fs.cpSync(folder, todayFolder, {recursive: true});
    const page = path.join(todayFolder, kShotsPage);
    const sized =
        / loading="lazy" style="width:\d+px;aspect-ratio:\d+\/\d+"( srcset="[^"]+" sizes="[^"]+")?><\/div>\r\n/g;
    const built = fs.readFileSync(page, 'latin1');
    expect((built.match(sized) || []).length === kShots.length,
           `${kShotsPage} has not ${kShots.length} sized popup pictures`);
    fs.writeFileSync(page, built.replace(sized, '></div>\r\n'), 'latin1');
}

// The example site built from the default templates of earlier versions
// (old_templates/), as a site made before them is: its pages' markup is
// the old one, and jquery.anchor.js, as every new copy of it, mends what it
// can at run time.
function makeOldTemplatesSite(program, folder) {
    makeSite(program, folder);
    for (const [from, to] of [['header.html', 'site.header.html'],
                              ['footer.html', 'site.footer.html'],
                              ['donate_download.html', 'site.donate+download.html']])
        fs.copyFileSync(path.join(kHere, 'old_templates', from), path.join(folder, 'templates', to));
    makeSite(program, folder);
}

// --- in the page ------------------------------------------------------------

// Runs fn(arg) in the page until it gives a true value, and gives that; what
// says what was waited for.
async function waitFor(visitor, fn, arg, what) {
    const end = Date.now() + kWait;
    for (;;) {
        let value = null;
        let failure = '';
        try {
            value = await visitor.evaluate(fn, arg);
        } catch (error) {
            failure = ` (${error.message.split('\n')[0]})`;  // a page being replaced
        }
        if (value) return value;
        if (Date.now() > end) throw new Error(`waited ${kWait / 1000} s for ${what}${failure}`);
        await sleep(25);
    }
}

// The framework has enhanced the page shown and no page change is running.
async function waitForSettledPage(visitor, file) {
    await waitFor(visitor, (wanted) => {
        const $ = window.jQuery;
        if (!$ || !$.mobile || $('html').hasClass('ui-mobile-rendering')) return false;
        const active = $('.ui-page-active');
        if (active.length !== 1 || $('.ui-page.in, .ui-page.out').length) return false;
        if ($('body').hasClass('ui-mobile-viewport-transitioning')) return false;
        const url = active.jqmData('url') || '';
        return String(url).split('#')[0].split('/').pop() === wanted;
    }, file, `${file} to be shown`);
}

async function activeTitle(visitor) {
    return visitor.evaluate(
        () => window.jQuery('.ui-page-active .ui-header h1').text().replace(/\s+/g, ' ').trim());
}

async function address(visitor) {
    return visitor.evaluate(() => window.location.href);
}

// Every picture of the page shown has been loaded.
async function unloadedPictures(visitor) {
    return visitor.evaluate(
        () => window.jQuery('.ui-page-active img:not(.ui-popup img)')
                  .filter((i, img) => !(img.complete && img.naturalWidth > 0))
                  .map((i, img) => img.getAttribute('src'))
                  .get());
}

// The smooth scroll has ended, at the top or below it.
async function waitForScrollToSettle(visitor, where) {
    await waitFor(
        visitor,
        (top) => !window.jQuery('html, body').is(':animated') &&
            (top ? window.scrollY === 0 : window.scrollY > 0),
        where === 'top', `the page to scroll ${where === 'top' ? 'to the top' : 'down'}`);
}

// Taps the element of the page shown that selector finds (the first whose
// text holds text, when given) as a visitor would: once it is shown,
// scrolled clear of the fixed toolbars first unless it is on one, in its
// middle, where nothing else covers it.
async function tap(visitor, selector, text = null) {
    const point = await waitFor(visitor, ([selector, text]) => {
        const $ = window.jQuery;
        const element = $('.ui-page-active')
                            .find(selector)
                            .filter((i, e) => text === null || $(e).text().includes(text))
                            .filter(':visible')[0];
        if (!element) return null;
        const box = element.getBoundingClientRect();
        if (!$(element).closest('.ui-header-fixed, .ui-footer-fixed').length) {
            const bar = (name) => $(`.ui-page-active .ui-${name}-fixed:visible`)
                                      .filter((i, e) => getComputedStyle(e).position === 'fixed')[0]
                                      ?.getBoundingClientRect();
            const top = bar('header')?.bottom ?? 0;
            const bottom = bar('footer')?.top ?? window.innerHeight;
            if (box.top < top || box.bottom > bottom) {
                element.scrollIntoView({block: 'center'});
                return null;
            }
        }
        const x = box.left + box.width / 2;
        const y = box.top + box.height / 2;
        const hit = document.elementFromPoint(x, y);
        return hit && element.contains(hit) ? {x, y} : null;
    }, [selector, text], `${selector}${text ? ` "${text}"` : ''} to be there to tap`);
    await visitor.tapAt(point.x, point.y);
}

// --- the visitor's steps ----------------------------------------------------

// The example site opened from disk, as an author looks at it before
// publishing: every link to another page is followed by ordinary navigation
// there (the browser refuses the framework's Ajax requests for file:
// addresses), and popups, Next and Top keep working.
async function checkFromDisk(checks, visitor, example, problems) {
    const index = pathToFileURL(path.join(example, 'index.html')).href;
    const before = problems.length;
    await checks.step('from disk: the index, then its first entry as a page of its own',
                      async () => {
                          await visitor.goto(index);
                          await waitForSettledPage(visitor, 'index.html');
                          await visitor.evaluate(() => {
                              window.sameDocument = true;
                          });
                          await tap(visitor, 'li a[href="page1.html"]');
                          await waitForSettledPage(visitor, 'page1.html');
                          expect(await visitor.evaluate(() => window.sameDocument !== true),
                                 'page1.html came in by Ajax');
                          const shown = await address(visitor);
                          expect(shown.startsWith('file:') && shown.endsWith('/page1.html'),
                                 `address: ${shown}`);
                          const title = await activeTitle(visitor);
                          expect(title === 'MySoft1', `page heading: ${title}`);
                      });
    await checks.step('from disk: a screenshot popup opens and closes with Escape', async () => {
        await tap(visitor, 'a[href="#screenshota1"]');
        await waitForPopup(visitor, '#screenshota1', 'open');
        await visitor.press('Escape');
        await waitForPopup(visitor, '#screenshota1', 'closed');
    });
    await checks.step('from disk: "Next" leads to page2.html, "Top" scrolls back up', async () => {
        await goThroughFooter(visitor, 'Next', 'page2.html');
        const title = await activeTitle(visitor);
        expect(title === 'MySoft2', `page heading: ${title}`);
        // The framework puts a page it has just shown back at its top a
        // moment later (later still on a loaded machine): the scroll down is
        // asked again until it holds.
        await waitFor(visitor, () => {
            if (window.scrollY === 0) window.scrollTo(0, document.body.scrollHeight);
            return !window.jQuery('html, body').is(':animated') && window.scrollY > 0;
        }, null, 'the page to scroll down');
        await tap(visitor, '.ui-footer a', 'Top');
        await waitForScrollToSettle(visitor, 'top');
    });
    await checks.step('from disk: no exception, no console error, no failed request', async () => {
        const seen = problems.slice(before);
        expect(seen.length === 0, seen.join('\n'));
    });
}

async function checkIndex(checks, visitor, origin, artifacts) {
    await checks.step(
        'the index is enhanced: list view with icons, header with the site icon', async () => {
            await visitor.goto(`${origin}/example/index.html`);
            await waitForSettledPage(visitor, 'index.html');
            const index = await visitor.evaluate(() => {
                const $ = window.jQuery;
                const list = $('.ui-page-active ul');
                const entries = list.children('li').not('.ui-li-divider');
                return {
                    listview: list.hasClass('ui-listview'),
                    divider: list.children('li.ui-li-divider').text(),
                    entries: entries.length,
                    withIcon: entries.filter('.ui-li-has-icon').length,
                    links: entries.find('a').map((i, a) => a.getAttribute('href')).get(),
                    iconsLoaded: entries.find('img.ui-li-icon')
                                     .filter((i, img) => img.naturalWidth > 0)
                                     .length,
                    // The framework shows the 36-pixel page logos at 16.
                    iconsSmall: entries.find('img.ui-li-icon')
                                    .filter((i, img) => img.getBoundingClientRect().width <= 16)
                                    .length,
                    // 1.4 puts the icon's class on the link, 1.2 on a span in it.
                    homeIcon: $('.ui-page-active .ui-header')
                                  .find('a.ui-icon-home, a .ui-icon-home')
                                  .length,
                    title: document.title.replace(/\s+/g, ' ').trim(),
                    siteIcon: $('.ui-page-active .ui-header h1 img')
                                  .filter((i, img) => img.naturalWidth > 0)
                                  .attr('src'),
                };
            });
            expect(index.listview, 'the list is not a list view');
            expect(
                index.divider === 'Please choose a category below:', `divider: ${index.divider}`);
            expect(
                index.entries === 3 && index.withIcon === 3,
                `entries with icons: ${index.withIcon} of ${index.entries}`);
            expect(
                index.links.join(' ') === 'page1.html page2.html page3.html',
                `links: ${index.links}`);
            expect(index.iconsLoaded === 3, `page icons loaded: ${index.iconsLoaded}`);
            expect(index.iconsSmall === 3, `page icons at list icon size: ${index.iconsSmall}`);
            expect(index.homeIcon === 1, 'the header has no home button icon');
            expect(index.title === 'John Smith Utilities', `title: ${index.title}`);
            expect(index.siteIcon === 'img/site.png', `site icon: ${index.siteIcon}`);
            const missing = await unloadedPictures(visitor);
            expect(missing.length === 0, `pictures not loaded: ${missing}`);
            await visitor.screenshot(path.join(artifacts, 'index.png'));
        });
}

async function checkBubble(checks, visitor, origin) {
    await checks.step(`a page line's count bubble shows in its index entry`, async () => {
        await visitor.goto(`${origin}/variant/index.html`);
        await waitForSettledPage(visitor, 'index.html');
        const bubble = await visitor.evaluate(() => {
            const $ = window.jQuery;
            const count = $('.ui-page-active li a[href="page1.html"] .ui-li-count');
            const others = $(
                '.ui-page-active li a[href="page2.html"] .ui-li-count, .ui-page-active li a[href="page3.html"] .ui-li-count');
            const box = count.length ? count[0].getBoundingClientRect() : null;
            const entry = count.closest('li')[0]?.getBoundingClientRect();
            return {
                text: count.text(),
                others: others.length,
                inside: box && entry && box.width > 0 && box.height > 0 && box.left >= entry.left &&
                    box.right <= entry.right,
                title: count.parent().clone().children().remove().end().text().trim(),
            };
        });
        expect(bubble.text === 'new', `bubble text: "${bubble.text}"`);
        expect(bubble.inside, 'the bubble is not shown inside its entry');
        expect(bubble.others === 0, 'other entries have a bubble');
        expect(bubble.title === 'MySoft1', `entry title: ${bubble.title}`);
    });
}

// The server's list of requests tells how page1.html was asked for: jQuery
// marks its own requests with X-Requested-With.
async function checkAjaxEntry(checks, visitor, server, artifacts) {
    await checks.step('an index entry opens its page by an Ajax page change', async () => {
        await visitor.evaluate(() => {
            window.sameDocument = true;
        });
        const asked = server.requests.length;
        await tap(visitor, 'li a[href="page1.html"]');
        await waitForSettledPage(visitor, 'page1.html');
        const requests =
            server.requests.slice(asked).filter((r) => r.pathname === '/example/page1.html');
        expect(
            requests.length > 0 && requests.every((r) => r.xhr),
            `page1.html was asked for as ${JSON.stringify(requests)}`);
        expect(
            await visitor.evaluate(() => window.sameDocument === true),
            'the browser loaded a new document');
        const shown = await address(visitor);
        expect(shown.endsWith('/example/page1.html'), `address: ${shown}`);
        const title = await activeTitle(visitor);
        expect(title === 'MySoft1', `page heading: ${title}`);
        await visitor.screenshot(path.join(artifacts, 'page.png'));
    });
}

// The screenshot buttons of the page shown, as (button id target) texts.
async function screenshotButtons(visitor) {
    return visitor.evaluate(
        () => window.jQuery('.ui-page-active a[data-rel="popup"]')
                  .map((i, a) => a.getAttribute('href'))
                  .get());
}

async function popupState(visitor, target) {
    return visitor.evaluate((id) => {
        const $ = window.jQuery;
        const popup = $('.ui-page-active').find(id);
        const container = popup.parent('.ui-popup-container');
        const img = popup.find('img')[0];
        const box = container[0] ? container[0].getBoundingClientRect() : null;
        const picture = img ? img.getBoundingClientRect() : null;
        return {
            enhanced: popup.hasClass('ui-popup'),
            closed: !container.hasClass('ui-popup-active') &&
                container.is('.ui-popup-hidden, .ui-selectmenu-hidden') && !$.mobile.popup.active,
            pictureWidth: img ? img.naturalWidth : 0,
            source: img ? img.currentSrc : '',
            box: box && {x: box.x, y: box.y, width: box.width, height: box.height},
            picture: picture && {x: picture.x, width: picture.width},
            screen: {width: window.innerWidth, height: window.innerHeight},
            scale: window.devicePixelRatio,
        };
    }, target);
}

async function waitForPopup(visitor, target, wanted) {
    await waitFor(visitor, ([id, want]) => {
        const $ = window.jQuery;
        const container = $('.ui-page-active').find(id).parent('.ui-popup-container');
        const isOpen = container.hasClass('ui-popup-active') && $.mobile.popup.active !== undefined;
        // A closed popup's container is hidden by ui-popup-hidden (1.4)
        // or ui-selectmenu-hidden (1.2).
        const isClosed = !container.hasClass('ui-popup-active') &&
            container.is('.ui-popup-hidden, .ui-selectmenu-hidden') && !$.mobile.popup.active;
        return want === 'open' ? isOpen && !container.hasClass('in') : isClosed;
    }, [target, wanted], `${target} to be ${wanted}`);
}

// A point on the screen overlay that lies outside the popup.
function pointOutside(box, viewport) {
    const gaps = [
        {x: viewport.width / 2, y: box.y / 2, size: box.y},
        {
            x: viewport.width / 2,
            y: (box.y + box.height + viewport.height) / 2,
            size: viewport.height - box.y - box.height
        },
        {x: box.x / 2, y: viewport.height / 2, size: box.x},
        {
            x: (box.x + box.width + viewport.width) / 2,
            y: viewport.height / 2,
            size: viewport.width - box.x - box.width
        },
    ];
    gaps.sort((a, b) => b.size - a.size);
    return gaps[0];
}

async function checkPopups(checks, visitor, file, artifacts, firstPopupShot) {
    const buttons = await screenshotButtons(visitor);
    await checks.step(`${file}: has screenshot buttons`, async () => {
        expect(buttons.length > 0, 'no screenshot button');
    });
    for (const target of buttons) {
        await checks.step(
            `${file}: ${target} opens with its picture and closes by a tap outside and by Escape`,
            async () => {
                const button = `a[href='${target}']`;
                await tap(visitor, button);
                await waitForPopup(visitor, target, 'open');
                await waitForPopupPicture(visitor, target);
                let state = await popupState(visitor, target);
                expect(state.enhanced, 'the popup is not enhanced');
                expect(state.pictureWidth > 0, `the popup's picture did not load`);
                const screen = state.screen;
                expect(
                    state.box.x >= 0 && state.box.y >= 0 &&
                        state.box.x + state.box.width <= screen.width &&
                        state.box.y + state.box.height <= screen.height,
                    `the popup at ${JSON.stringify(state.box)} leaves the screen`);
                expect(
                    state.picture.width > 0 && state.picture.x >= state.box.x - 0.5 &&
                        state.picture.x + state.picture.width <=
                            state.box.x + state.box.width + 0.5,
                    `the popup's picture at ${JSON.stringify(state.picture)} leaves the popup`);
                if (firstPopupShot.pending) {
                    await visitor.screenshot(path.join(artifacts, 'popup.png'));
                    firstPopupShot.pending = false;
                }
                const outside = pointOutside(state.box, state.screen);
                await visitor.tapAt(outside.x, outside.y);
                await waitForPopup(visitor, target, 'closed');

                await tap(visitor, button);
                await waitForPopup(visitor, target, 'open');
                await visitor.press('Escape');
                await waitForPopup(visitor, target, 'closed');
                state = await popupState(visitor, target);
                expect(state.closed, 'the popup did not stay closed');
                const shown = await address(visitor);
                expect(!shown.includes('ui-state=dialog'), `address after closing: ${shown}`);
            });
    }
}

// "Direct download" scrolls to the download block, "Top" back to the top;
// the address stays as it is. The first page's download block is kept as a
// screenshot.
async function checkInPageLinks(checks, visitor, file, letter, artifacts) {
    await checks.step(
        `${file}: "Direct download" and "Top" scroll on the page reached by Ajax`, async () => {
            const before = await address(visitor);
            await visitor.evaluate(() => window.scrollTo(0, 0));
            await tap(visitor, 'a.anchorLink', 'Direct download');
            await waitForScrollToSettle(visitor, 'down');
            const placed = await visitor.evaluate((id) => {
                const $ = window.jQuery;
                const target = $('.ui-page-active').find(`#${id}`)[0];
                const header = $('.ui-page-active .ui-header')[0].getBoundingClientRect();
                const box = target.getBoundingClientRect();
                const atEnd = window.scrollY + window.innerHeight >=
                    document.documentElement.scrollHeight - 1;
                return {
                    top: box.top,
                    headerBottom: header.bottom,
                    atEnd,
                    height: window.innerHeight
                };
            }, `donate${letter}`);
            expect(
                placed.top >= placed.headerBottom - 1 && placed.top < placed.height,
                `download block at ${placed.top}, header ends at ${placed.headerBottom}`);
            expect(
                Math.abs(placed.top - placed.headerBottom) <= 2 || placed.atEnd,
                `download block at ${placed.top}, not under the header at ${placed.headerBottom}`);
            let after = await address(visitor);
            expect(after === before, `address changed to ${after}`);
            if (letter === 'a') await visitor.screenshot(path.join(artifacts, 'download.png'));

            await tap(visitor, 'a.anchorLink', 'Top');
            await waitForScrollToSettle(visitor, 'top');
            after = await address(visitor);
            expect(after === before, `address changed to ${after}`);
        });
}

// The page can be scrolled to its end (with the mouse wheel, or the End
// key in WebKit), and its last link shows above the fixed footer there.
async function checkScrollsToEnd(checks, visitor, file, reachedBy) {
    await checks.step(`${file} (${reachedBy}): scrolls to its end`, async () => {
        await visitor.evaluate(() => window.scrollTo(0, 0));
        const tall = await visitor.evaluate(
            () => document.documentElement.scrollHeight > window.innerHeight);
        expect(tall, 'the page is not taller than the screen');
        await visitor.scrollDown();
        await waitFor(
            visitor,
            () => window.scrollY > 0 &&
                window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 1,
            null, 'the page to be scrolled to its end');
        const end = await visitor.evaluate(() => {
            const $ = window.jQuery;
            const last =
                $('.ui-page-active .ui-content a[href$=".zip"]').last()[0].getBoundingClientRect();
            const footer = $('.ui-page-active .ui-footer')[0].getBoundingClientRect();
            return {
                lastBottom: last.bottom,
                footerTop: footer.top,
                locked: $('body').hasClass('ui-mobile-viewport-transitioning')
            };
        });
        expect(!end.locked, 'the viewport is still marked as transitioning');
        expect(
            end.lastBottom <= end.footerTop + 1,
            `the download link ends at ${end.lastBottom}, under the footer at ${end.footerTop}`);
    });
}

async function goThroughFooter(visitor, label, file) {
    await visitor.evaluate(() => window.scrollTo(0, 0));
    await tap(visitor, '.ui-footer a', label);
    await waitForSettledPage(visitor, file);
}

async function checkWalk(checks, visitor, artifacts) {
    const seen = new Set();
    const firstPopupShot = {pending: true};
    const arrive = async (index, reachedBy) => {
        const {file, title, letter} = kPages[index];
        await checks.step(`${file} (${reachedBy}): heading and pictures`, async () => {
            const heading = await activeTitle(visitor);
            expect(heading === title, `heading: ${heading}`);
            const missing = await unloadedPictures(visitor);
            expect(missing.length === 0, `pictures not loaded: ${missing}`);
        });
        if (!seen.has(file)) {
            seen.add(file);
            await checkPopups(checks, visitor, file, artifacts, firstPopupShot);
            await checkInPageLinks(checks, visitor, file, letter, artifacts);
        }
        await checkScrollsToEnd(checks, visitor, file, reachedBy);
    };

    await arrive(0, 'from the index');
    // Next three times around, then Prev three times back: both ends wrap.
    const walk = [['Next', 1], ['Next', 2], ['Next', 0], ['Prev.', 2], ['Prev.', 1], ['Prev.', 0]];
    for (const [label, index] of walk) {
        let reached = false;
        await checks.step(`"${label}" leads to ${kPages[index].file}`, async () => {
            await goThroughFooter(visitor, label, kPages[index].file);
            reached = true;
        });
        if (!reached) return;
        await arrive(index, `by ${label}`);
    }
}

// The pictures in the content of the page shown, where they are and how
// large, and the inner edges of the content.
async function contentPictures(visitor) {
    return visitor.evaluate(() => {
        const $ = window.jQuery;
        const content = $('.ui-page-active .ui-content')[0];
        const style = getComputedStyle(content);
        const box = content.getBoundingClientRect();
        return {
            left: box.left + parseFloat(style.paddingLeft),
            right: box.right - parseFloat(style.paddingRight),
            screenWidth: window.innerWidth,
            pageWidth: document.documentElement.scrollWidth,
            pictures: $('.ui-page-active .ui-content img')
                          .map((i, img) => {
                              const shown = img.getBoundingClientRect();
                              return {
                                  src: img.getAttribute('src'),
                                  naturalWidth: img.naturalWidth,
                                  naturalHeight: img.naturalHeight,
                                  left: shown.left,
                                  right: shown.right,
                                  width: shown.width,
                                  height: shown.height,
                              };
                          })
                          .get(),
        };
    });
}

// The variant's About page has no download block, so it shows no "Direct
// download" button, whether it comes in by Ajax or is the first page
// loaded; the page with a download block reached from it keeps its button
// working. Its pictures fit the content: the wide one is narrowed to the
// content's width in proportion, the narrow one keeps its size.
async function checkPageWithoutDownload(checks, visitor, origin, artifacts) {
    const expectButtons = async () => {
        const shown = await visitor.evaluate(() => {
            const $ = window.jQuery;
            const links = $('.ui-page-active a.anchorLink');
            const visible = (text) =>
                links.filter((i, link) => $(link).text().includes(text)).is(':visible');
            return {download: visible('Direct download'), top: visible('Top')};
        });
        expect(!shown.download, `"Direct download" is shown`);
        expect(shown.top, `"Top" is not shown`);
    };
    await checks.step(`About (by Ajax): no "Direct download" button, "Top" kept`, async () => {
        await visitor.goto(`${origin}/variant/index.html`);
        await waitForSettledPage(visitor, 'index.html');
        await tap(visitor, 'li a[href="page4.html"]');
        await waitForSettledPage(visitor, 'page4.html');
        await expectButtons();
    });
    await checks.step(`About: its inline pictures fit the content's width`, async () => {
        const shown = await contentPictures(visitor);
        const contentWidth = shown.right - shown.left;
        // The width each picture is shown at: the content's for the wide one,
        // its own for the narrow one.
        const widths = {'img/About_img1.png': contentWidth, 'img/About_img2.png': 300};
        for (const [src, width] of Object.entries(widths)) {
            const picture = shown.pictures.find((p) => p.src === src);
            expect(picture && picture.naturalWidth > 0, `${src} is not shown`);
            const height = width * picture.naturalHeight / picture.naturalWidth;
            expect(
                Math.abs(picture.width - width) <= 0.5 && Math.abs(picture.height - height) <= 1,
                `${src} is ${picture.width} x ${picture.height}, not ${width} x ${height}`);
        }
        const wide = shown.pictures.find((p) => p.src === 'img/About_img1.png');
        expect(wide.naturalWidth > contentWidth, `the wide picture fits as it is`);
        for (const picture of shown.pictures) {
            expect(
                picture.left >= shown.left - 0.5 && picture.right <= shown.right + 0.5,
                `${picture.src} spans ${picture.left} to ${picture.right}, the content ${
                    shown.left} to ${shown.right}`);
        }
        expect(
            shown.pageWidth <= shown.screenWidth,
            `the page is ${shown.pageWidth} wide on a screen of ${shown.screenWidth}`);
        await visitor.screenshot(path.join(artifacts, 'about.png'));
    });
    let reached = false;
    await checks.step(`"Prev." on About leads to page3.html`, async () => {
        await goThroughFooter(visitor, 'Prev.', 'page3.html');
        reached = true;
    });
    if (reached) await checkInPageLinks(checks, visitor, 'page3.html (from About)', 'c', artifacts);
    await checks.step(`About (loaded first): no "Direct download" button, "Top" kept`, async () => {
        await visitor.goto(`${origin}/variant/page4.html`);
        await waitForSettledPage(visitor, 'page4.html');
        await expectButtons();
    });
}

// The bytes of the files that the requests since the mark asked of a site.
function bytesAsked(server, mark, mount, folder) {
    let bytes = 0;
    for (const request of server.requests.slice(mark)) {
        if (!request.pathname.startsWith(mount)) continue;
        const file = path.join(folder, request.pathname.slice(mount.length));
        if (fs.existsSync(file)) bytes += fs.statSync(file).size;
    }
    return bytes;
}

function shotsAsked(server, mark, site) {
    return server.requests.slice(mark)
        .map((request) => request.pathname)
        .filter((name) => name.startsWith(`/${site}/img/Shots_screenshot`) ||
                name.startsWith(`/${site}/img/sized/Shots_screenshot`));
}

// A popup's picture has arrived (a lazy one comes when its popup opens).
async function waitForPopupPicture(visitor, target) {
    await waitFor(visitor, (id) => {
        const img = window.jQuery('.ui-page-active').find(id).find('img')[0];
        return img && img.complete && img.naturalWidth > 0;
    }, target, `the picture of ${target} to arrive`);
}

// Opens each popup of the Shots page in turn, waits for its picture and
// keeps where the popup and the picture are, and a screenshot of each.
async function openShotsPopups(visitor, server, artifacts, site, lazy) {
    const loaded = server.requests.length;  // the page has been loaded
    const found = [];
    const buttons = await screenshotButtons(visitor);
    expect(buttons.length === kShots.length, `${buttons.length} screenshot buttons`);
    for (const [k, target] of buttons.entries()) {
        const mark = server.requests.length;
        if (lazy)
            expect(shotsAsked(server, loaded, site).every((name) => !name.endsWith(`/${kShots[k].file}`)),
                   `${kShots[k].file} was asked for before its popup opened: ${
                       server.requests.slice(-30).map((r) => r.pathname).join(' ')}`);
        await tap(visitor, `a[href='${target}']`);
        await waitForPopup(visitor, target, 'open');
        await waitForPopupPicture(visitor, target);
        const state = await popupState(visitor, target);
        const asked = shotsAsked(server, mark, site);
        const file = path.join(artifacts, `${site}-popup${k + 1}.png`);
        await visitor.screenshot(file);
        found.push({target, state, asked, file});
        await visitor.press('Escape');
        await waitForPopup(visitor, target, 'closed');
    }
    return found;
}

// The file a popup of this picture shows on this screen: the narrowest of
// its smaller copies (img/sized/<name>.<width>.webp, 480 and 960 pixels
// wide, those narrower than the picture) that fills the popup's device
// pixels, or the picture itself. The popup is the screen less its 30
// pixels of margins, at most the picture's width.
function fittingCopy(file, width, state) {
    const needed = Math.min(state.screen.width - 30, width) * state.scale;
    const copy = [480, 960].find((copyWidth) => copyWidth < width && copyWidth >= needed);
    return copy ? `sized/${file}.${copy}.webp` : file;
}

// D10: the six real-size screenshots of the Shots page come only when their
// popups open, and each popup shows its picture where and as large as it
// does when the pictures come with the page.
// Under the stand-in of the framework, Firefox loads the pictures of closed
// popups (1.4.3 keeps a closed popup laid out, where 1.2.0 hides it): what is
// asked for before a popup opens is then the stand-in's, and only the real
// 1.2.0 can answer it. The popups are compared all the same.
async function checkLazyPopups(checks, visitor, origin, server, artifacts, sites, compared,
                               framework) {
    const lazyName = 'Shots: no screenshot is asked for before its popup opens';
    const standIn = visitor.name === 'firefox' && framework.mobileVersion !== '1.2.0';
    let today = null;
    await checks.step('Shots as the builder wrote it before: the pictures come with the page',
                      async () => {
                          const mark = server.requests.length;
                          await visitor.goto(`${origin}/today/${kShotsPage}`);
                          await waitForSettledPage(visitor, kShotsPage);
                          const loadBytes = bytesAsked(server, mark, '/today/', sites.today);
                          today = await openShotsPopups(visitor, server, artifacts, 'today', false);
                          today.loadBytes = loadBytes;
                      });
    if (standIn)
        checks.skip(lazyName, `only jQuery Mobile 1.2.0 hides closed popups from Firefox's lazy ` +
                    `loading; the ${framework.mobileVersion} stand-in cannot answer it (PAGLOOM_JQM_DIR)`);
    await checks.step(standIn ? 'Shots: the popups open, each with its picture' : lazyName, async () => {
        const mark = server.requests.length;
        await visitor.goto(`${origin}/large/${kShotsPage}`);
        await waitForSettledPage(visitor, kShotsPage);
        await visitor.scrollDown();
        await sleep(1000);
        const early = shotsAsked(server, mark, 'large');
        await visitor.evaluate(() => window.scrollTo(0, 0));
        await waitForScrollToSettle(visitor, 'top');
        expect(standIn || early.length === 0, `asked for at load: ${early.join(' ')}`);
        const loadBytes = bytesAsked(server, mark, '/large/', sites.large);
        const lazy = await openShotsPopups(visitor, server, artifacts, 'large', !standIn);
        for (const [k, popup] of lazy.entries()) {
            if (standIn) break;
            const wanted = `/large/img/${fittingCopy(kShots[k].file, kLargeWidth, popup.state)}`;
            expect(popup.asked.length === 1 && popup.asked[0] === wanted,
                   `opening ${popup.target} asked for ${popup.asked.join(' ') || 'nothing'}`);
        }
        console.log(`${visitor.name}: ${kShotsPage} at load ${Math.round(loadBytes / 1024)} KB, ${
            Math.round((today?.loadBytes ?? 0) / 1024)} KB with the pictures coming with the page`);
        expect(standIn || (today && loadBytes < today.loadBytes), 'the page is not lighter at load');
        if (!today) return;
        for (const [k, popup] of lazy.entries()) {
            const before = today[k].state;
            const box = popup.state.box;
            const same = ['x', 'y', 'width', 'height'].every(
                (side) => Math.abs(box[side] - before.box[side]) <= 0.5);
            expect(same, `${popup.target} at ${JSON.stringify(box)}, before at ${
                JSON.stringify(before.box)}`);
            const centre = box.x + box.width / 2;
            expect(Math.abs(centre - popup.state.screen.width / 2) <= 1,
                   `${popup.target} is not centred: ${JSON.stringify(box)}`);
            const shown = `/img/${fittingCopy(kShots[k].file, kLargeWidth, popup.state)}`;
            expect(popup.state.source.endsWith(shown),
                   `${popup.target} shows ${popup.state.source}, not ${shown}`);
            compared.push({before: today[k].file, after: popup.file, box, what: popup.target,
                           copy: shown.includes('/sized/')});
        }
    });
}

// --- accessibility and validity --------------------------------------------

const kAxeSource = fs.readFileSync(
    path.join(kHere, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

// axe-core's violations on the document shown, as "rule: target" lines.
async function axeViolations(visitor) {
    const found = await visitor.evaluate(async (source) => {
        if (!window.axe) (0, eval)(source);
        // No stylesheet is fetched again: the framework's come from another
        // origin, which would refuse it.
        const results =
            await window.axe.run(document, {resultTypes: ['violations'], preload: false});
        return results.violations.map((rule) => ({
            id: rule.id,
            targets: rule.nodes.map((node) => node.target.join(' ')),
        }));
    }, kAxeSource);
    return found;
}

function describeViolations(violations) {
    return violations.map((rule) => `${rule.id}: ${rule.targets.slice(0, 3).join(', ')}${
        rule.targets.length > 3 ? ` and ${rule.targets.length - 3} more` : ''}`).join('\n');
}

// What the old templates' own markup does and jquery.anchor.js leaves as
// it is: no language, the footer inside the content, the zip picture's link
// without a name.
const kOldTemplateRules = {
    'html-has-lang': () => true,
    'landmark-contentinfo-is-top-level': () => true,
    'link-name': (target) => /\.zip"/.test(target),
};

// axe-core on the pages of a new project (no violation) and of the example
// site from the old templates (no violation jquery.anchor.js can mend): the
// index, a page with a gallery and its download block, and an open popup.
async function checkAccess(checks, visitor, origin) {
    for (const [site, old] of [['example', false], ['old', true]]) {
        const places = [
            {what: 'the index', file: 'index.html'},
            {what: 'a gallery page with its download block', file: 'page1.html'},
            {what: 'an open popup', file: 'page1.html', popup: '#screenshota1'},
        ];
        for (const place of places) {
            await checks.step(`axe-core, ${old ? 'old templates' : 'new project'}: ${place.what}`,
                              async () => {
                                  await visitor.goto(`${origin}/${site}/${place.file}`);
                                  await waitForSettledPage(visitor, place.file);
                                  if (place.popup) {
                                      await tap(visitor, `a[href='${place.popup}']`);
                                      await waitForPopup(visitor, place.popup, 'open');
                                      await waitForPopupPicture(visitor, place.popup);
                                  }
                                  let violations = await axeViolations(visitor);
                                  if (old && violations.length)
                                      console.log(`${visitor.name}: old templates, ${place.what}, left to the templates:\n${
                                          describeViolations(violations).replace(/^/gm, '  ')}`);
                                  if (old) {
                                      violations = violations
                                          .map((rule) => ({
                                              ...rule,
                                              targets: rule.targets.filter(
                                                  (target) => !(kOldTemplateRules[rule.id] ?? (() => false))(target)),
                                          }))
                                          .filter((rule) => rule.targets.length);
                                  }
                                  expect(violations.length === 0, describeViolations(violations));
                                  if (place.popup) {
                                      await visitor.press('Escape');
                                      await waitForPopup(visitor, place.popup, 'closed');
                                  }
                              });
        }
    }
}

// The Walk page's gallery of four at 360 x 640: a popup fetches the copy
// that fits the screen, at most a quarter of its picture's bytes, and
// shows its caption as the picture's name; the arrow keys and the next
// and previous buttons walk the gallery, the counter describing each
// dialog; Tab stays inside the open popup; Escape closes it with the focus
// back on its button; no closed popup is left to a screen reader; and
// tabbing through the page leaves no gallery button under the fixed
// footer.
async function checkWalkableGallery(checks, visitor, origin, server, sites) {
    await checks.step('a gallery walked with the keys and buttons, the focus kept', async () => {
        await visitor.goto(`${origin}/large/${kWalkPage}`);
        await waitForSettledPage(visitor, kWalkPage);
        const shown = (k) => visitor.evaluate(() => {
            const $ = window.jQuery;
            const container = $('.ui-popup-container.ui-popup-active');
            const img = container.find('img')[0];
            const focused = document.activeElement;
            return {
                id: container.children('.ui-popup').attr('id'),
                alt: img ? img.getAttribute('alt') : null,
                source: img ? img.currentSrc : '',
                caption: container.find('.photocaption').text(),
                counter: $(`#${container.attr('aria-describedby')}`).text(),
                focusInside: container[0] === focused || $.contains(container[0] ?? document, focused),
                hiddenClosed: $('.ui-page-active .ui-popup-container').not(container).toArray().every(
                    (c) => c.getAttribute('aria-hidden') === 'true' &&
                        getComputedStyle(c).visibility === 'hidden'),
            };
        }, k);
        const expectShown = async (k, how) => {
            const id = `#screenshotf${k + 1}`;
            await waitForPopup(visitor, id, 'open');
            await waitForPopupPicture(visitor, id);
            const state = await shown(k);
            const shot = kWalk[k];
            const popupState = {screen: await visitor.evaluate(() => ({width: window.innerWidth})),
                                scale: await visitor.evaluate(() => window.devicePixelRatio)};
            const copy = fittingCopy(shot.file, shot.width, popupState);
            expect(state.source.endsWith(`/img/${copy}`), `${how}: ${id} shows ${state.source}`);
            const bytes = (name) => fs.statSync(path.join(sites.large, 'img', name)).size;
            expect(copy === shot.file || 4 * bytes(copy) <= bytes(shot.file),
                   `${copy} is ${bytes(copy)} bytes, ${shot.file} ${bytes(shot.file)}`);
            expect(state.alt === shot.caption && state.caption === shot.caption,
                   `${how}: ${id} named ${JSON.stringify(state.alt)}, caption ${JSON.stringify(state.caption)}`);
            expect(state.counter === `${k + 1} / ${kWalk.length}`, `${how}: counter ${state.counter}`);
            expect(state.hiddenClosed, `${how}: a closed popup is left to a screen reader`);
            await waitFor(visitor, () => {
                const container = window.jQuery('.ui-popup-container.ui-popup-active')[0];
                return container && (container === document.activeElement ||
                                     container.contains(document.activeElement));
            }, null, `${how}: the focus in ${id}`);
        };
        if (visitor.dialogsInTree) {
            const dialogs = await visitor.dialogsInTree();
            expect(dialogs.length === 0, `dialogs in the accessibility tree: ${dialogs.join(', ')}`);
        }
        await tap(visitor, `a[href='#screenshotf1']`);
        await expectShown(0, 'opened');
        const violations = await axeViolations(visitor);
        expect(violations.length === 0, describeViolations(violations));
        if (visitor.dialogsInTree) {
            const dialogs = await visitor.dialogsInTree();
            expect(dialogs.length === 1, `dialogs in the accessibility tree: ${dialogs.join(', ')}`);
        }
        await visitor.press('ArrowRight');
        await expectShown(1, 'ArrowRight');
        await visitor.press('ArrowLeft');
        await expectShown(0, 'ArrowLeft');
        await visitor.press('ArrowLeft');
        await expectShown(3, 'ArrowLeft from the first');
        for (let k = 0; k < 7; k += 1) {
            await visitor.press('Tab');
            const inside = await visitor.evaluate(() => {
                const container = window.jQuery('.ui-popup-container.ui-popup-active')[0];
                return container && container.contains(document.activeElement);
            });
            expect(inside, `Tab ${k + 1} left the open popup`);
        }
        await visitor.evaluate(() => {
            window.jQuery('.ui-popup-container.ui-popup-active button[aria-label="Next screenshot"]')
                .click();
        });
        await expectShown(0, 'the next button from the last');
        await visitor.press('Escape');
        await waitForPopup(visitor, '#screenshotf1', 'closed');
        await waitFor(visitor,
                      () => document.activeElement &&
                          document.activeElement.getAttribute('href') === '#screenshotf1',
                      null, 'the focus back on the button of the popup shown');
        const closedLeft = await visitor.evaluate(
            () => window.jQuery('.ui-popup-container').toArray().filter(
                (c) => c.getAttribute('aria-hidden') !== 'true').length);
        expect(closedLeft === 0, `${closedLeft} closed popups left to a screen reader`);
        // From the top of the page, Tab by Tab to the last gallery button:
        // none is under a fixed bar where it has the focus.
        await visitor.evaluate(() => {
            document.activeElement?.blur();
            window.scrollTo(0, 0);
        });
        const covered = [];
        for (let k = 0; k < 20; k += 1) {
            await visitor.press('Tab');
            await sleep(100);
            const seen = await visitor.evaluate(() => {
                const focused = document.activeElement;
                const href = focused?.getAttribute('href') ?? '';
                if (!href.startsWith('#screenshotf')) return {href, clear: true};
                const box = focused.getBoundingClientRect();
                const at = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
                return {href, clear: !!at && (at === focused || focused.contains(at))};
            });
            if (!seen.clear) covered.push(seen.href);
            if (seen.href === `#screenshotf${kWalk.length}`) break;
            expect(k < 19, 'Tab never reached the last gallery button');
        }
        expect(covered.length === 0, `under a fixed bar when focused: ${covered.join(' ')}`);
        if (visitor.widthWithoutScript) {
            const width = await visitor.widthWithoutScript(`${origin}/large/${kWalkPage}`);
            expect(width <= 360, `without JavaScript the page is ${width} px wide`);
        }
    });
    if (!visitor.resize) return;
    await checks.step('a gallery at 1440 x 900: the picture or its 960 copy, no button under the footer',
                      async () => {
        await visitor.resize(1440, 900);
        try {
            await visitor.goto(`${origin}/large/${kWalkPage}`);
            await waitForSettledPage(visitor, kWalkPage);
            const covered = [];
            await visitor.evaluate(() => window.scrollTo(0, 0));
            for (let k = 0; k < 20; k += 1) {
                await visitor.press('Tab');
                await sleep(100);
                const seen = await visitor.evaluate(() => {
                    const focused = document.activeElement;
                    const href = focused?.getAttribute('href') ?? '';
                    if (!href.startsWith('#screenshotf')) return {href, clear: true};
                    const box = focused.getBoundingClientRect();
                    const at = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
                    return {href, clear: !!at && (at === focused || focused.contains(at))};
                });
                if (!seen.clear) covered.push(seen.href);
                if (seen.href === `#screenshotf${kWalk.length}`) break;
                expect(k < 19, 'Tab never reached the last gallery button');
            }
            expect(covered.length === 0, `under a fixed bar when focused: ${covered.join(' ')}`);
            await tap(visitor, `a[href='#screenshotf1']`);
            await waitForPopup(visitor, '#screenshotf1', 'open');
            await waitForPopupPicture(visitor, '#screenshotf1');
            const state = await popupState(visitor, '#screenshotf1');
            const file = kWalk[0].file;
            expect(state.source.endsWith(`/img/${file}`) ||
                       state.source.endsWith(`/img/sized/${file}.960.webp`),
                   `#screenshotf1 shows ${state.source}`);
            const centre = state.box.x + state.box.width / 2;
            expect(Math.abs(centre - state.screen.width / 2) <= 1,
                   `#screenshotf1 is not centred: ${JSON.stringify(state.box)}`);
            await visitor.press('Escape');
            await waitForPopup(visitor, '#screenshotf1', 'closed');
        } finally {
            await visitor.resize(360, 640);
        }
    });
}

// An open popup is a dialog named by its button's caption that has the
// focus; its picture is named too; Escape closes it and gives the focus
// back to the button.
async function checkPopupFocus(checks, visitor, origin) {
    await checks.step('a popup: a named dialog with the focus, Escape gives the focus back',
                      async () => {
                          await visitor.goto(`${origin}/old/page1.html`);
                          await waitForSettledPage(visitor, 'page1.html');
                          await tap(visitor, `a[href='#screenshota1']`);
                          await waitForPopup(visitor, '#screenshota1', 'open');
                          const open = await waitFor(visitor, () => {
                              const $ = window.jQuery;
                              const dialog = $('#screenshota1').closest('[role="dialog"]');
                              const focused = document.activeElement;
                              if (!dialog.length || !(dialog[0] === focused || $.contains(dialog[0], focused)))
                                  return null;
                              return {name: dialog.attr('aria-label'),
                                      alt: $('#screenshota1 img').attr('alt')};
                          }, null, 'the focus in the popup dialog');
                          expect(open.name === 'Screenshot 1' && open.alt === 'Screenshot 1',
                                 `dialog ${JSON.stringify(open)}`);
                          await visitor.press('Escape');
                          await waitForPopup(visitor, '#screenshota1', 'closed');
                          await waitFor(visitor,
                                        () => document.activeElement &&
                                            document.activeElement.getAttribute('href') === '#screenshota1',
                                        null, 'the focus back on the popup button');
                          const zoom = await visitor.evaluate(
                              () => document.querySelector('meta[name=viewport]').getAttribute('content'));
                          expect(!/user-scalable\s*=\s*no|maximum-scale\s*=\s*1(\D|$)/.test(zoom),
                                 `viewport: ${zoom}`);
                      });
}

// The two mends in jquery.anchor.js, each against a stand-in of the jQuery
// Mobile 1.2.0 code it mends, with the real jQuery 1.8.2: the stand-in shows
// the defect in the engine, then the product's script clears it. On the real
// 1.2.0 the walk meets both defects as well: every page change leaves a
// stale handler that its scroll checks would see, and leaving page1 takes
// the Escape handlers of page2's popups with it.
//
// The engine ends real CSS animations. One on the element fires
// "animationend" only (the element listens to both names), which leaves the
// stand-in's "webkitAnimationEnd" handler behind; one on a child then
// reaches the element as "webkitAnimationEnd", the name an engine gives the
// end to an element that listens only to that one, and runs the callback a
// second time.
async function checkAnimationCompleteMend(checks, visitor, origin) {
    await checks.step(
        'animationComplete: the callback runs once and both event names are unbound', async () => {
            await visitor.goto(`${origin}/stand-ins/animation_complete.html`);
            const result = await visitor.evaluate(async () => {
                const $ = window.jQuery;
                // Resolves once the animation has ended, seen on the document
                // (which does not change the names the element gets).
                const animate = (element) => new Promise((resolve) => {
                    const ended = (event) => {
                        if (event.target !== element) return;
                        document.removeEventListener('animationend', ended);
                        element.classList.remove('animated');
                        resolve();
                    };
                    document.addEventListener('animationend', ended);
                    element.classList.add('animated');
                });
                const bound = (element) =>
                    Object.keys($._data(element, 'events') || {}).sort().join(' ');
                const run = async (id, complete) => {
                    const element = document.getElementById(id);
                    let calls = 0;
                    const chained = complete.call($(element), () => {
                        calls += 1;
                    });
                    await animate(element);
                    const afterOwn = bound(element);
                    await animate(element.firstElementChild);
                    return {
                        calls,
                        afterOwn,
                        afterChild: bound(element),
                        chained: chained.jquery !== undefined && chained[0] === element
                    };
                };
                return {
                    replaced: $.fn.animationComplete !== window.frameworkAnimationComplete,
                    unmended: await run('unmended', window.frameworkAnimationComplete),
                    mended: await run('mended', $.fn.animationComplete),
                };
            });
            // The stand-in shows the defect: a stale handler runs the callback again.
            expect(
                result.unmended.calls === 2 && result.unmended.afterOwn === 'webkitAnimationEnd',
                `stand-in without the mend: ${JSON.stringify(result.unmended)}`);
            expect(result.replaced, 'jquery.anchor.js left the 1.2.0 function in place');
            const mended = result.mended;
            expect(
                mended.calls === 1 && mended.afterOwn === '' && mended.afterChild === '' &&
                    mended.chained,
                `with the mend: ${JSON.stringify(mended)}`);
        });
}

async function checkEscapeMend(checks, visitor, origin) {
    await checks.step(
        'Escape: a popup whose keyup handler went with another popup still closes', async () => {
            await visitor.goto(`${origin}/stand-ins/popup_escape.html`);
            const unbound = await visitor.evaluate(() => {
                const $ = window.jQuery;
                window.removed = new window.StandInPopup('removed');
                window.kept = new window.StandInPopup('kept');
                const before = $._data(window, 'events').keyup.length;
                window.removed.destroy();
                const events = $._data(window, 'events');
                window.kept.open();
                return {before, after: events && events.keyup ? events.keyup.length : 0};
            });
            // The stand-in shows the defect: removing one popup unbinds both.
            expect(
                unbound.before === 2 && unbound.after === 0,
                `window keyup handlers: ${JSON.stringify(unbound)}`);
            await visitor.press('Escape');
            await waitFor(visitor, () => !window.kept._isOpen, null, 'the popup to close');
            expect(
                await visitor.evaluate(() => window.kept.closeCount) === 1,
                'closed more than once');
            expect(
                await visitor.evaluate(() => window.jQuery('#kept').is(':hidden')),
                'the popup is still shown');
        });
    await checks.step(
        'Escape: a popup whose own handler closed it is not closed again', async () => {
            await visitor.evaluate(() => {
                window.fresh = new window.StandInPopup('fresh');
                window.fresh.open();
            });
            await visitor.press('Escape');
            await waitFor(visitor, () => !window.fresh._isOpen, null, 'the popup to close');
            // A timer set now runs after the one that the key's handler set.
            const closes = await visitor.evaluate(
                () => new Promise(
                    (resolve) => setTimeout(() => resolve(window.fresh.closeCount), 0)));
            expect(closes === 1, `asked to close ${closes} times`);
        });
}

// The pages run on the framework that was served. The 1.4 framework keeps
// its own animationComplete (it takes more arguments and has a fallback
// duration).
async function checkFramework(checks, visitor, framework) {
    await checks.step(
        `the pages run jQuery Mobile ${framework.mobileVersion} and jQuery 1.8.2`, async () => {
            const found = await visitor.evaluate(() => {
                const $ = window.jQuery;
                const complete = $.fn.animationComplete;
                return {
                    jquery: $.fn.jquery,
                    mobile: $.mobile.version,
                    kept: complete.length === 3 && typeof complete.defaultDuration === 'number',
                };
            });
            expect(
                found.jquery === '1.8.2' && found.mobile === framework.mobileVersion,
                `jQuery ${found.jquery}, jQuery Mobile ${found.mobile}`);
            if (framework.mobileVersion !== '1.2.0')
                expect(found.kept, `the framework's animationComplete was replaced`);
        });
}

// Puts the pictures side by side at the screen's size in CSS pixels, each
// with its caption under it when captions are given; Chromium draws it.
async function writeSideBySide(pictures, file) {
    const shown = pictures.filter((picture) => fs.existsSync(picture.file));
    if (shown.length === 0) return;
    const captioned = shown.some((picture) => picture.caption);
    const browser = await chromium.launch({executablePath: findChromium()});
    try {
        const page = await browser.newPage({
            viewport: {
                width: 20 + shown.length * 362 + (shown.length - 1) * 18,
                height: captioned ? 694 : 662
            },
        });
        const figures = shown.map(
            (picture) => `<figure><img src="data:image/png;base64,${
                fs.readFileSync(picture.file).toString('base64')}">${
                picture.caption ? `<figcaption>${picture.caption}</figcaption>` : ''}</figure>`);
        await page.setContent(`<style>
            body { margin: 0; padding: 10px; display: flex; gap: 18px; background: #fff; }
            figure { margin: 0; }
            img { display: block; width: 360px; height: 640px; border: 1px solid #999;
                  border-radius: 8px; }
            figcaption { font: 16px sans-serif; text-align: center; padding-top: 8px; }
            </style>${figures.join('')}`);
        await page.screenshot({path: file});
    } finally {
        await browser.close();
    }
}

// The W3C Nu HTML checker (npm's vnu-jar, on Debian's Java) on the pages of
// a new project: no error. About 3 s.
function checkNuErrors(checks, siteFolder, which = 'a new project') {
    return checks.step(`W3C Nu checker: no error in the pages of ${which}`, async () => {
        const jar = path.join(kHere, 'node_modules', 'vnu-jar', 'build', 'dist', 'vnu.jar');
        const pages = fs.readdirSync(siteFolder).filter((name) => name.endsWith('.html')).sort();
        let report = '';
        try {
            execFileSync('java', ['-jar', jar, '--errors-only', ...pages],
                         {cwd: siteFolder, stdio: ['ignore', 'pipe', 'pipe']});
        } catch (error) {
            report = `${error.stderr || ''}${error.stdout || ''}` || error.message;
        }
        expect(report === '', report.trim());
    });
}

async function printHtmlFindings(siteFolder) {
    const validator = new HtmlValidate({extends: ['html-validate:recommended']});
    const files = fs.readdirSync(siteFolder).filter((name) => name.endsWith('.html')).sort();
    let count = 0;
    console.log('HTML checker (html-validate, recommended rules), for information:');
    for (const name of files) {
        const report = await validator.validateFile(path.join(siteFolder, name));
        for (const result of report.results) {
            for (const message of result.messages) {
                count += 1;
                console.log(`  ${name}:${message.line}:${message.column} ${message.ruleId}: ${
                    message.message}`);
            }
        }
    }
    console.log(`  ${count} findings in ${files.length} pages`);
}

// The journey in one engine. Its screenshots go to artifacts/<engine>/.
async function runEngine(
    name, {origin, server, framework, answer, example, sites, artifacts: allArtifacts}) {
    const checks = createChecks(name, kStepLimit);
    const artifacts = path.join(allArtifacts, name);
    fs.mkdirSync(artifacts, {recursive: true});
    const problems = [];
    server.problems.length = 0;
    let visitor = null;
    await checks.step('the browser starts', async () => {
        const logFile = path.join(artifacts, 'browser.log');
        visitor = await openEngine(name, {origin, answer, proxy: origin, problems, logFile});
    });
    if (!visitor) return {checks};
    console.log(`${name}: ${visitor.version}`);
    const compared = [];
    try {
        await checkIndex(checks, visitor, origin, artifacts);
        await checkFramework(checks, visitor, framework);
        await checkAjaxEntry(checks, visitor, server, artifacts);
        await checkWalk(checks, visitor, artifacts);
        await checkBubble(checks, visitor, origin);
        await checkPageWithoutDownload(checks, visitor, origin, artifacts);
        await checkAnimationCompleteMend(checks, visitor, origin);
        await checkEscapeMend(checks, visitor, origin);
        await checks.step('no JavaScript exception and no failed request', async () => {
            const all = [...problems, ...server.problems];
            expect(all.length === 0, all.join('\n'));
        });
        const beforeLater = problems.length;
        const serverBeforeLater = server.problems.length;
        await checkLazyPopups(checks, visitor, origin, server, artifacts, sites, compared, framework);
        await checkAccess(checks, visitor, origin);
        await checkPopupFocus(checks, visitor, origin);
        await checkWalkableGallery(checks, visitor, origin, server, sites);
        await checks.step('screenshots and access: no exception and no failed request', async () => {
            // A picture still coming when the test goes on to the next page is
            // dropped by the browser, which is no fault of the site.
            const dropped = /ERR_ABORTED|NS_BINDING_ABORTED|cancelled/i;
            const all = [...problems.slice(beforeLater), ...server.problems.slice(serverBeforeLater)]
                            .filter((problem) => !dropped.test(problem));
            expect(all.length === 0, all.join('\n'));
        });
        // The journey from disk where the driver opens file: addresses.
        if (name === 'chromium') await checkFromDisk(checks, visitor, example, problems);
    } finally {
        await within(visitor.close(), 10000);
    }
    await checks.step('Shots: each popup looks as it did with the pictures coming with the page',
                      async () => {
                          expect(compared.length === kShots.length,
                                 `${compared.length} popups to compare`);
                          const results = await comparePictures(compared, 2);
                          // A smaller copy is a lossy WebP: its pixels may differ a
                          // little here and there, none may be out of place.
                          for (const [k, result] of results.entries())
                              expect(result.differing <= (compared[k].copy ? 0.05 : 0.001),
                                     `${compared[k].what}: ${
                                         (result.differing * 100).toFixed(2)}% of the pixels differ (${
                                         result.size} of the popup)`);
                      });
    await writeSideBySide(
        ['index.png', 'page.png', 'popup.png'].map((shot) => ({file: path.join(artifacts, shot)})),
        path.join(artifacts, 'phone.png'));
    return {checks, version: visitor.version};
}

async function main() {
    const options = readOptions(process.argv.slice(2));
    fs.mkdirSync(options.artifacts, {recursive: true});
    // No screenshot of an earlier run is taken for one of this run.
    for (const folder
             of [options.artifacts,
                 ...options.engines.map((name) => path.join(options.artifacts, name))]) {
        if (!fs.existsSync(folder)) continue;
        for (const name of fs.readdirSync(folder))
            if (name.endsWith('.png')) fs.rmSync(path.join(folder, name));
    }

    const framework = frameworkSource();
    console.log(`framework: ${framework.description}`);

    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pagloom-browser-'));
    const example = path.join(work, 'example');
    const variant = path.join(work, 'variant');
    makeSite(options.program, example);
    makeVariantSite(options.program, variant);
    const addressed = path.join(work, 'addressed');
    makeAddressedSite(options.program, addressed);
    const sites = {large: path.join(work, 'large'), today: path.join(work, 'today')};
    const old = path.join(work, 'old');
    makeOldTemplatesSite(options.program, old);
    await makeLargeSite(options.program, sites.large, sites.today);

    // WebKit's requests all come through the server, https ones too.
    const answer = (address) => framework.file(address) || standInPicture(address);
    const tlsIdentity = options.engines.includes('webkit') ?
        makeTlsIdentity(work, ['code.jquery.com', 'www.paypalobjects.com']) :
        null;
    const server = await startServer(
        {
            '/example/': example,
            '/variant/': variant,
            '/large/': sites.large,
            '/old/': old,
            '/today/': sites.today,
            '/stand-ins/': path.join(kHere, 'stand_ins'),
        },
        answer, tlsIdentity);
    const origin = `http://127.0.0.1:${server.address().port}`;
    const runs = [];
    try {
        for (const name of options.engines) {
            const started = Date.now();
            const run = await runEngine(
                name,
                {origin, server, framework, answer, example, sites, artifacts: options.artifacts});
            runs.push({name, ...run});
            console.log(`${name}: ${run.checks.passed()} passed, ${run.checks.failed()} failed in ${
                Math.round((Date.now() - started) / 1000)} s`);
        }
        const firstPages = [];
        for (const run of runs) {
            const file = path.join(options.artifacts, run.name, 'page.png');
            if (run.version) firstPages.push({file, caption: run.version});
        }
        await writeSideBySide(firstPages, path.join(options.artifacts, 'engines.png'));
    } finally {
        server.close();
    }
    const siteChecks = createChecks();
    await checkNuErrors(siteChecks, example);
    await checkNuErrors(siteChecks, addressed, 'a new project with SITEURL: and LANGUAGE:');
    runs.push({name: 'pages', checks: siteChecks});
    await printHtmlFindings(example);
    console.log(`Screenshots: ${options.artifacts}/{${options.engines.join(',')}}/`);
    fs.rmSync(work, {recursive: true, force: true});
    const passed = runs.reduce((sum, run) => sum + run.checks.passed(), 0);
    const failed = runs.reduce((sum, run) => sum + run.checks.failed(), 0);
    const failing = runs.filter((run) => run.checks.failed() > 0).map((run) => run.name);
    if (failing.length) console.log(`failed in: ${failing.join(', ')}`);
    console.log(`browser: ${passed} passed, ${failed} failed`);
    process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
    console.error(error && error.stack ? error.stack : error);
    process.exitCode = 1;
});
