// tests/browser/site_test.mjs -- the example site in Chromium at a phone's
// size, used as a visitor would.
//
//   node site_test.mjs --program PATH [--artifacts FOLDER]
//
// Makes the example site with scripts/make_site.sh (a new project from the
// program's defaults, the example pictures, a build), and a variant of it in
// which the first page line carries a count bubble and a fourth page has an
// included body, a picture wider than the screen and no download block.
// Serves both on 127.0.0.1 and opens them in the chromium on PATH at
// 360 x 640. The framework addresses of the pages are answered from local
// copies: the real jQuery Mobile 1.2.0 and jQuery 1.8.2 from the folder that
// PAGLOOM_JQM_DIR names, or else the npm packages (jQuery 1.8.2, and jQuery
// Mobile 1.4.3 in place of 1.2.0); the first line says which. The pages are
// tested byte for byte as built. Screenshots go to the artifacts folder, and
// phone.png there puts the index, a page and a popup side by side. The HTML
// checker's findings are printed for information. The last line counts the
// checks.
import {HtmlValidate} from 'html-validate';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

import {createChecks, expect, findChromium, frameworkSource, standInPicture, startServer} from './support.mjs';

const kHere = path.dirname(fileURLToPath(import.meta.url));
const kRoot = path.resolve(kHere, '..', '..');
const kWait = 15000;  // the longest wait for any one thing the page must do
const kPages = [
    {file: 'page1.html', title: 'MySoft1', letter: 'a'},
    {file: 'page2.html', title: 'MySoft2', letter: 'b'},
    {file: 'page3.html', title: 'MySoft3', letter: 'c'},
];

function parseArguments(argv) {
    const options = {program: '', artifacts: path.join(kRoot, 'build', 'browser-artifacts')};
    for (let i = 0; i < argv.length; i += 1) {
        if (argv[i] === '--program')
            options.program = path.resolve(argv[++i]);
        else if (argv[i] === '--artifacts')
            options.artifacts = path.resolve(argv[++i]);
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    if (!options.program)
        throw new Error('usage: node site_test.mjs --program PATH [--artifacts FOLDER]');
    return options;
}

// The README's main job, with the program under test.
function makeSite(program, folder) {
    execFileSync(path.join(kRoot, 'scripts', 'make_site.sh'), [folder], {
        env: {...process.env, PAGLOOM_PROGRAM: program},
        stdio: ['ignore', 'pipe', 'inherit'],
    });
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

// Everything that must not happen while the pages are used: exceptions,
// console errors, requests that failed or were answered with an error, and
// requests to any address that is neither the local server nor a framework
// file.
function watchPage(page, problems) {
    page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
    page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    page.on(
        'requestfailed',
        (request) =>
            problems.push(`request failed: ${request.url()} (${request.failure()?.errorText})`));
    page.on('response', (response) => {
        if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
}

async function answerFrameworkAddresses(context, origin, framework, problems) {
    await context.route('**/*', async (route) => {
        const address = route.request().url();
        if (address.startsWith(origin + '/')) return route.continue();
        const file = framework.file(address) || standInPicture(address);
        if (file)
            return route.fulfill({status: 200, contentType: file.contentType, body: file.body});
        problems.push(`unexpected address: ${address}`);
        return route.abort('blockedbyclient');
    });
}

// --- in the page ------------------------------------------------------------

// The framework has enhanced the page shown and no page change is running.
async function waitForSettledPage(page, file) {
    await page.waitForFunction(
        (wanted) => {
            const $ = window.jQuery;
            if (!$ || !$.mobile || $('html').hasClass('ui-mobile-rendering')) return false;
            const active = $('.ui-page-active');
            if (active.length !== 1 || $('.ui-page.in, .ui-page.out').length) return false;
            if ($('body').hasClass('ui-mobile-viewport-transitioning')) return false;
            const url = active.jqmData('url') || '';
            return String(url).split('#')[0].split('/').pop() === wanted;
        },
        file,
        {timeout: kWait},
    );
}

async function activeTitle(page) {
    return page.evaluate(
        () => window.jQuery('.ui-page-active .ui-header h1').text().replace(/\s+/g, ' ').trim());
}

// Every picture of the page shown has been loaded.
async function unloadedPictures(page) {
    return page.evaluate(
        () => window.jQuery('.ui-page-active img:not(.ui-popup img)')
                  .filter((i, img) => !(img.complete && img.naturalWidth > 0))
                  .map((i, img) => img.getAttribute('src'))
                  .get());
}

async function waitForScrollToSettle(page, condition) {
    await page.waitForFunction(
        (source) =>
            !window.jQuery('html, body').is(':animated') && new Function(`return ${source}`)(),
        condition,
        {timeout: kWait},
    );
}

// --- the visitor's steps ----------------------------------------------------

async function checkIndex(checks, page, origin, artifacts) {
    await checks.step(
        'the index is enhanced: list view with icons, header with the site icon', async () => {
            await page.goto(`${origin}/example/index.html`);
            await waitForSettledPage(page, 'index.html');
            const index = await page.evaluate(() => {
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
            const missing = await unloadedPictures(page);
            expect(missing.length === 0, `pictures not loaded: ${missing}`);
            await page.screenshot({path: path.join(artifacts, 'index.png')});
        });
}

async function checkBubble(checks, page, origin) {
    await checks.step(`a page line's count bubble shows in its index entry`, async () => {
        await page.goto(`${origin}/variant/index.html`);
        await waitForSettledPage(page, 'index.html');
        const bubble = await page.evaluate(() => {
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

async function checkAjaxEntry(checks, page, artifacts) {
    await checks.step('an index entry opens its page by an Ajax page change', async () => {
        await page.evaluate(() => {
            window.sameDocument = true;
        });
        const loaded = page.waitForRequest((request) => request.url().endsWith('/page1.html'));
        await page.locator('.ui-page-active li a[href="page1.html"]').tap();
        const request = await loaded;
        await waitForSettledPage(page, 'page1.html');
        expect(
            request.resourceType() === 'xhr', `page1.html was loaded as ${request.resourceType()}`);
        expect(
            await page.evaluate(() => window.sameDocument === true),
            'the browser loaded a new document');
        expect(page.url().endsWith('/example/page1.html'), `address: ${page.url()}`);
        const title = await activeTitle(page);
        expect(title === 'MySoft1', `page heading: ${title}`);
        await page.screenshot({path: path.join(artifacts, 'page.png')});
    });
}

// The screenshot buttons of the page shown, as (button id target) texts.
async function screenshotButtons(page) {
    return page.evaluate(
        () => window.jQuery('.ui-page-active a[data-rel="popup"]')
                  .map((i, a) => a.getAttribute('href'))
                  .get());
}

async function popupState(page, target) {
    return page.evaluate((id) => {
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
            box: box && {x: box.x, y: box.y, width: box.width, height: box.height},
            picture: picture && {x: picture.x, width: picture.width},
        };
    }, target);
}

async function waitForPopup(page, target, wanted) {
    await page.waitForFunction(
        ([id, want]) => {
            const $ = window.jQuery;
            const container = $('.ui-page-active').find(id).parent('.ui-popup-container');
            const isOpen =
                container.hasClass('ui-popup-active') && $.mobile.popup.active !== undefined;
            // A closed popup's container is hidden by ui-popup-hidden (1.4)
            // or ui-selectmenu-hidden (1.2).
            const isClosed = !container.hasClass('ui-popup-active') &&
                container.is('.ui-popup-hidden, .ui-selectmenu-hidden') && !$.mobile.popup.active;
            return want === 'open' ? isOpen && !container.hasClass('in') : isClosed;
        },
        [target, wanted],
        {timeout: kWait},
    );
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

async function checkPopups(checks, page, file, artifacts, firstPopupShot) {
    const buttons = await screenshotButtons(page);
    await checks.step(`${file}: has screenshot buttons`, async () => {
        expect(buttons.length > 0, 'no screenshot button');
    });
    for (const target of buttons) {
        await checks.step(
            `${file}: ${target} opens with its picture and closes by a tap outside and by Escape`,
            async () => {
                const button = page.locator(`.ui-page-active a[href='${target}']`);
                await button.scrollIntoViewIfNeeded();
                await button.tap();
                await waitForPopup(page, target, 'open');
                let state = await popupState(page, target);
                expect(state.enhanced, 'the popup is not enhanced');
                expect(state.pictureWidth > 0, `the popup's picture did not load`);
                const screen = page.viewportSize();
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
                    await page.screenshot({path: path.join(artifacts, 'popup.png')});
                    firstPopupShot.pending = false;
                }
                const outside = pointOutside(state.box, page.viewportSize());
                await page.touchscreen.tap(outside.x, outside.y);
                await waitForPopup(page, target, 'closed');

                await button.tap();
                await waitForPopup(page, target, 'open');
                await page.keyboard.press('Escape');
                await waitForPopup(page, target, 'closed');
                state = await popupState(page, target);
                expect(state.closed, 'the popup did not stay closed');
                expect(
                    !page.url().includes('ui-state=dialog'),
                    `address after closing: ${page.url()}`);
            });
    }
}

// "Direct download" scrolls to the download block, "Top" back to the top;
// the address stays as it is. The first page's download block is kept as a
// screenshot.
async function checkInPageLinks(checks, page, file, letter, artifacts) {
    await checks.step(
        `${file}: "Direct download" and "Top" scroll on the page reached by Ajax`, async () => {
            const address = page.url();
            await page.evaluate(() => window.scrollTo(0, 0));
            await page.locator('.ui-page-active a.anchorLink', {hasText: 'Direct download'}).tap();
            await waitForScrollToSettle(page, 'window.scrollY > 0');
            const placed = await page.evaluate((id) => {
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
            expect(page.url() === address, `address changed to ${page.url()}`);
            if (letter === 'a') await page.screenshot({path: path.join(artifacts, 'download.png')});

            await page.locator('.ui-page-active a.anchorLink', {hasText: 'Top'}).tap();
            await waitForScrollToSettle(page, 'window.scrollY === 0');
            expect(page.url() === address, `address changed to ${page.url()}`);
        });
}

// The page can be scrolled to its end with the mouse wheel, and its last
// link shows above the fixed footer there.
async function checkScrollsToEnd(checks, page, file, reachedBy) {
    await checks.step(`${file} (${reachedBy}): scrolls to its end`, async () => {
        await page.evaluate(() => window.scrollTo(0, 0));
        const viewport = page.viewportSize();
        await page.mouse.move(viewport.width / 2, viewport.height / 2);
        const tall =
            await page.evaluate(() => document.documentElement.scrollHeight > window.innerHeight);
        expect(tall, 'the page is not taller than the screen');
        await page.mouse.wheel(0, 20000);
        await page.waitForFunction(
            () => window.scrollY > 0 &&
                window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 1,
            null,
            {timeout: kWait},
        );
        const end = await page.evaluate(() => {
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

async function goThroughFooter(page, label, file) {
    await page.evaluate(() => window.scrollTo(0, 0));
    const loaded = page.waitForRequest((request) => request.url().endsWith('/' + file));
    await page.locator('.ui-page-active .ui-footer a', {hasText: label}).tap();
    await loaded;
    await waitForSettledPage(page, file);
}

async function checkWalk(checks, page, artifacts) {
    const seen = new Set();
    const firstPopupShot = {pending: true};
    const arrive = async (index, reachedBy) => {
        const {file, title, letter} = kPages[index];
        await checks.step(`${file} (${reachedBy}): heading and pictures`, async () => {
            const heading = await activeTitle(page);
            expect(heading === title, `heading: ${heading}`);
            const missing = await unloadedPictures(page);
            expect(missing.length === 0, `pictures not loaded: ${missing}`);
        });
        if (!seen.has(file)) {
            seen.add(file);
            await checkPopups(checks, page, file, artifacts, firstPopupShot);
            await checkInPageLinks(checks, page, file, letter, artifacts);
        }
        await checkScrollsToEnd(checks, page, file, reachedBy);
    };

    await arrive(0, 'from the index');
    // Next three times around, then Prev three times back: both ends wrap.
    const walk = [['Next', 1], ['Next', 2], ['Next', 0], ['Prev.', 2], ['Prev.', 1], ['Prev.', 0]];
    for (const [label, index] of walk) {
        let reached = false;
        await checks.step(`"${label}" leads to ${kPages[index].file}`, async () => {
            await goThroughFooter(page, label, kPages[index].file);
            reached = true;
        });
        if (!reached) return;
        await arrive(index, `by ${label}`);
    }
}

// The pictures in the content of the page shown, where they are and how
// large, and the inner edges of the content.
async function contentPictures(page) {
    return page.evaluate(() => {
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
async function checkPageWithoutDownload(checks, page, origin, artifacts) {
    const expectButtons = async () => {
        const active = page.locator('.ui-page-active a.anchorLink');
        expect(
            !(await active.filter({hasText: 'Direct download'}).isVisible()),
            `"Direct download" is shown`);
        expect(await active.filter({hasText: 'Top'}).isVisible(), `"Top" is not shown`);
    };
    await checks.step(`About (by Ajax): no "Direct download" button, "Top" kept`, async () => {
        await page.goto(`${origin}/variant/index.html`);
        await waitForSettledPage(page, 'index.html');
        await page.locator('.ui-page-active li a[href="page4.html"]').tap();
        await waitForSettledPage(page, 'page4.html');
        await expectButtons();
    });
    await checks.step(`About: its inline pictures fit the content's width`, async () => {
        const shown = await contentPictures(page);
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
        await page.screenshot({path: path.join(artifacts, 'about.png')});
    });
    let reached = false;
    await checks.step(`"Prev." on About leads to page3.html`, async () => {
        await goThroughFooter(page, 'Prev.', 'page3.html');
        reached = true;
    });
    if (reached) await checkInPageLinks(checks, page, 'page3.html (from About)', 'c', artifacts);
    await checks.step(`About (loaded first): no "Direct download" button, "Top" kept`, async () => {
        await page.goto(`${origin}/variant/page4.html`);
        await waitForSettledPage(page, 'page4.html');
        await expectButtons();
    });
}

// The two mends in jquery.anchor.js, each against a stand-in of the jQuery
// Mobile 1.2.0 code it mends, with the real jQuery 1.8.2. On the real 1.2.0
// the walk meets both defects as well: every page change leaves a stale
// handler that its scroll checks would see, and leaving page1 takes the
// Escape handlers of page2's popups with it.
async function checkAnimationCompleteMend(checks, page, origin) {
    await checks.step(
        'animationComplete: the callback runs once and both event names are unbound', async () => {
            await page.goto(`${origin}/stand-ins/animation_complete.html`);
            const result = await page.evaluate(() => {
                const $ = window.jQuery;
                const fire = (element, names) => {
                    for (const name of names) {
                        const event = name === 'animationend' ?
                            new AnimationEvent(name, {bubbles: true, animationName: 'slidein'}) :
                            new Event(name, {bubbles: true});
                        element.dispatchEvent(event);
                    }
                };
                const bound = (element) =>
                    Object.keys($._data(element, 'events') || {}).sort().join(' ');
                const run = (id, complete, names) => {
                    const element = document.getElementById(id);
                    let calls = 0;
                    const chained = complete.call($(element), () => {
                        calls += 1;
                    });
                    fire(element, [names[0]]);
                    const afterFirst = bound(element);
                    fire(element, [names[1]]);
                    return {
                        calls,
                        afterFirst,
                        afterBoth: bound(element),
                        chained: chained.jquery !== undefined && chained[0] === element
                    };
                };
                return {
                    replaced: $.fn.animationComplete !== window.frameworkAnimationComplete,
                    unmended:
                        run('unmended', window.frameworkAnimationComplete,
                            ['animationend', 'webkitAnimationEnd']),
                    mended: run(
                        'mended', $.fn.animationComplete, ['animationend', 'webkitAnimationEnd']),
                    otherOrder:
                        run('mendedOtherOrder', $.fn.animationComplete,
                            ['webkitAnimationEnd', 'animationend']),
                };
            });
            // The stand-in shows the defect: a stale handler runs the callback again.
            expect(
                result.unmended.calls === 2 && result.unmended.afterFirst === 'webkitAnimationEnd',
                `stand-in without the mend: ${JSON.stringify(result.unmended)}`);
            expect(result.replaced, 'jquery.anchor.js left the 1.2.0 function in place');
            for (const run of [result.mended, result.otherOrder]) {
                expect(
                    run.calls === 1 && run.afterFirst === '' && run.afterBoth === '' && run.chained,
                    `with the mend: ${JSON.stringify(run)}`);
            }
        });
}

async function checkEscapeMend(checks, page, origin) {
    await checks.step(
        'Escape: a popup whose keyup handler went with another popup still closes', async () => {
            await page.goto(`${origin}/stand-ins/popup_escape.html`);
            const unbound = await page.evaluate(() => {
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
            await page.keyboard.press('Escape');
            await page.waitForFunction(() => !window.kept._isOpen, null, {timeout: kWait});
            expect(
                await page.evaluate(() => window.kept.closeCount) === 1, 'closed more than once');
            expect(
                await page.evaluate(() => window.jQuery('#kept').is(':hidden')),
                'the popup is still shown');
        });
    await checks.step(
        'Escape: a popup whose own handler closed it is not closed again', async () => {
            await page.evaluate(() => {
                window.fresh = new window.StandInPopup('fresh');
                window.fresh.open();
            });
            await page.keyboard.press('Escape');
            await page.waitForFunction(() => !window.fresh._isOpen, null, {timeout: kWait});
            // A timer set now runs after the one that the key's handler set.
            const closes = await page.evaluate(
                () => new Promise(
                    (resolve) => setTimeout(() => resolve(window.fresh.closeCount), 0)));
            expect(closes === 1, `asked to close ${closes} times`);
        });
}

// The pages run on the framework that was served. The 1.4 framework keeps
// its own animationComplete (it takes more arguments and has a fallback
// duration).
async function checkFramework(checks, page, framework) {
    await checks.step(
        `the pages run jQuery Mobile ${framework.mobileVersion} and jQuery 1.8.2`, async () => {
            const found = await page.evaluate(() => {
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

// The README's picture: the index, a page and a popup side by side, at the
// screen's size in CSS pixels.
async function writeSideBySide(browser, artifacts) {
    const shots = ['index.png', 'page.png', 'popup.png'].map((name) => path.join(artifacts, name));
    if (!shots.every((file) => fs.existsSync(file))) return;
    const context = await browser.newContext({viewport: {width: 1142, height: 662}});
    const page = await context.newPage();
    const pictures = shots.map(
        (file) => `<img src="data:image/png;base64,${fs.readFileSync(file).toString('base64')}">`);
    await page.setContent(`<style>
        body { margin: 0; padding: 10px; display: flex; gap: 18px; background: #fff; }
        img { width: 360px; height: 640px; border: 1px solid #999; border-radius: 8px; }
        </style>${pictures.join('')}`);
    await page.screenshot({path: path.join(artifacts, 'phone.png')});
    await context.close();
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

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const executablePath = findChromium();
    if (!executablePath)
        throw new Error('no chromium on PATH (scripts/setup.sh browser installs it)');
    fs.mkdirSync(options.artifacts, {recursive: true});
    // No screenshot of an earlier run is taken for one of this run.
    for (const name of fs.readdirSync(options.artifacts))
        if (name.endsWith('.png')) fs.rmSync(path.join(options.artifacts, name));

    const framework = frameworkSource();
    console.log(`framework: ${framework.description}`);

    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pagloom-browser-'));
    const example = path.join(work, 'example');
    const variant = path.join(work, 'variant');
    makeSite(options.program, example);
    makeVariantSite(options.program, variant);

    const server = await startServer({
        '/example/': example,
        '/variant/': variant,
        '/stand-ins/': path.join(kHere, 'stand_ins'),
    });
    const origin = `http://127.0.0.1:${server.address().port}`;
    const checks = createChecks();
    const problems = [];
    const browser = await chromium.launch({
        executablePath,
        args: [
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--no-first-run',
            '--disable-quic',
        ],
    });
    try {
        const context = await browser.newContext({
            viewport: {width: 360, height: 640},
            deviceScaleFactor: 2,
            isMobile: true,
            hasTouch: true,
        });
        await answerFrameworkAddresses(context, origin, framework, problems);
        const page = await context.newPage();
        page.setDefaultTimeout(kWait);
        watchPage(page, problems);

        await checkIndex(checks, page, origin, options.artifacts);
        await checkFramework(checks, page, framework);
        await checkAjaxEntry(checks, page, options.artifacts);
        await checkWalk(checks, page, options.artifacts);
        await checkBubble(checks, page, origin);
        await checkPageWithoutDownload(checks, page, origin, options.artifacts);
        await checkAnimationCompleteMend(checks, page, origin);
        await checkEscapeMend(checks, page, origin);
        await checks.step('no JavaScript exception and no failed request', async () => {
            expect(problems.length === 0, problems.join('\n'));
        });
        await writeSideBySide(browser, options.artifacts);
    } finally {
        await browser.close();
        server.close();
    }
    await printHtmlFindings(example);
    console.log(`Screenshots: ${options.artifacts}`);
    fs.rmSync(work, {recursive: true, force: true});
    console.log(`browser: ${checks.passed()} passed, ${checks.failed()} failed`);
    process.exitCode = checks.failed() === 0 ? 0 : 1;
}

main().catch((error) => {
    console.error(error && error.stack ? error.stack : error);
    process.exitCode = 1;
});
