// tests/browser/engines.mjs -- the three browser engines of the test, each
// behind the same few verbs, so that the visitor's journey is written once:
//
//   chromium  Debian's chromium, driven by Playwright, as a phone: touch
//             taps, a mobile viewport
//   firefox   Debian's firefox-esr, driven by Puppeteer over WebDriver BiDi
//   webkit    WebKitGTK (Safari's engine) in webkit_shell.py, driven by
//             Selenium through Debian's WebKitWebDriver, on an Xvfb display
//             of its own
//
// Each opens one tab of 360 x 640 CSS pixels at two device pixels to the
// pixel. A visitor has
//   name, version
//   goto(address)        loads the address and waits for its load event
//   evaluate(fn, arg)    runs fn(arg) in the page and gives its (awaited) result
//   tapAt(x, y)          taps the screen there (Firefox and WebKit click)
//   press(key)           'Escape', 'End', 'Tab', 'ArrowLeft' or 'ArrowRight'
//   scrollDown()         as far down as a visitor scrolls in one go
//   screenshot(file)     the screen as a PNG
//   resize(w, h)         (Chromium and Firefox) the screen made w x h CSS pixels
//   dialogsInTree()      (Chromium) the names of the dialogs of the accessibility tree
//   widthWithoutScript(address)  (Chromium) the page's width with JavaScript off
//   close()
// and reports exceptions, console errors and requests that failed into the
// problems list it is given. WebKit's driver and browser write what they
// print to logFile. The framework's addresses are answered by
// answer(address) (a body and type, or null: any other address is a
// problem); Chromium and Firefox ask it for each request, WebKit has the
// test's server as its proxy, which asks it.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import puppeteer from 'puppeteer-core';
import {Builder, Key} from 'selenium-webdriver';

import {findOnPath, reportPageProblems, sleep, within} from './support.mjs';

const kHere = path.dirname(fileURLToPath(import.meta.url));
const kScreen = {
    width: 360,
    height: 640
};
const kScale = 2;

export const kEngineNames = ['chromium', 'firefox', 'webkit'];

// Only the test's own server, the site opened from disk (file: addresses)
// and data: addresses are reached directly;
// what the framework's addresses give is answered here, and any other
// address is refused (and added to blocked, whose requests fail as a matter
// of course).
function routeAddress(address, origin, answer, problems, blocked) {
    if (address.startsWith(origin + '/') || address.startsWith('data:') ||
        address.startsWith('file:')) {
        return {pass: true};
    }
    const file = answer(address);
    if (!file) {
        problems.push(`unexpected address: ${address}`);
        blocked.add(address);
    }
    return {file};
}

function requireProgram(names, packageName) {
    const program = findOnPath(names);
    if (!program)
        throw new Error(
            `no ${names[0]} on PATH (scripts/setup.sh browser installs ${packageName})`);
    return program;
}

async function openChromium({origin, answer, problems}) {
    const browser = await chromium.launch({
        executablePath: requireProgram(['chromium', 'chromium-browser'], 'chromium'),
        args: [
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--no-first-run',
            '--disable-quic',
        ],
    });
    const context = await browser.newContext({
        viewport: kScreen,
        deviceScaleFactor: kScale,
        isMobile: true,
        hasTouch: true,
    });
    const blocked = new Set();
    await context.route('**/*', async (route) => {
        const {pass, file} = routeAddress(route.request().url(), origin, answer, problems, blocked);
        if (pass) return route.continue();
        if (file)
            return route.fulfill({status: 200, contentType: file.contentType, body: file.body});
        return route.abort('blockedbyclient');
    });
    const page = await context.newPage();
    reportPageProblems(page, problems, blocked);
    return {
        version: `Chromium ${browser.version()}`,
        goto: (address) => page.goto(address),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        tapAt: (x, y) => page.touchscreen.tap(x, y),
        press: (key) => page.keyboard.press(key),
        async scrollDown() {
            await page.mouse.move(kScreen.width / 2, kScreen.height / 2);
            await page.mouse.wheel(0, 20000);
        },
        screenshot: (file) => page.screenshot({path: file}),
        resize: (width, height) => page.setViewportSize({width, height}),
        // The dialogs of the accessibility tree, by their names.
        async dialogsInTree() {
            const client = await context.newCDPSession(page);
            const {nodes} = await client.send('Accessibility.getFullAXTree');
            await client.detach();
            return nodes.filter((node) => !node.ignored && node.role?.value === 'dialog')
                .map((node) => node.name?.value ?? '');
        },
        // The page's width with JavaScript off, on a screen of the same
        // size; only the test's own origin is reached.
        async widthWithoutScript(address) {
            const bare = await browser.newContext(
                {viewport: kScreen, deviceScaleFactor: kScale, javaScriptEnabled: false});
            try {
                await bare.route('**/*', (route) => route.request().url().startsWith(origin)
                                             ? route.continue() : route.abort('blockedbyclient'));
                const barePage = await bare.newPage();
                await barePage.goto(address);
                return await barePage.evaluate(() => document.documentElement.scrollWidth);
            } finally {
                await bare.close();
            }
        },
        close: () => browser.close(),
    };
}

async function openFirefox({origin, answer, problems}) {
    const browser = await puppeteer.launch({
        browser: 'firefox',
        executablePath: requireProgram(['firefox-esr', 'firefox'], 'firefox-esr'),
        headless: true,
        extraPrefsFirefox: {
            // Puppeteer turns the same-origin rule for file:// addresses
            // off; the pages are tested under Firefox's own rule.
            'security.fileuri.strict_origin_policy': true,
            // Scroll bars over the page, as on a phone, not beside it.
            'ui.useOverlayScrollbars': 1,
        },
    });
    const page = await browser.newPage();
    await page.setViewport({...kScreen, deviceScaleFactor: kScale});
    await page.setRequestInterception(true);
    const blocked = new Set();
    page.on('request', (request) => {
        const {pass, file} = routeAddress(request.url(), origin, answer, problems, blocked);
        if (pass) return request.continue();
        if (file)
            return request.respond({status: 200, contentType: file.contentType, body: file.body});
        return request.abort('blockedbyclient');
    });
    reportPageProblems(page, problems, blocked);
    return {
        version: (await browser.version()).replace('firefox/', 'Firefox ESR '),
        goto: (address) => page.goto(address),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        tapAt: (x, y) => page.mouse.click(x, y),
        press: (key) => page.keyboard.press(key),
        async scrollDown() {
            await page.mouse.move(kScreen.width / 2, kScreen.height / 2);
            await page.mouse.wheel({deltaY: 20000});
        },
        screenshot: (file) => page.screenshot({path: file}),
        resize: (width, height) => page.setViewport({width, height, deviceScaleFactor: kScale}),
        close: () => browser.close(),
    };
}

// An X display of its own, of room enough for the window at two device
// pixels to the pixel; Xvfb picks a free display number.
function startXvfb() {
    const xvfb = spawn(
        requireProgram(['Xvfb'], 'xvfb'),
        ['-displayfd', '3', '-screen', '0', '800x1400x24', '-nolisten', 'tcp'],
        {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    return new Promise((resolve, reject) => {
        let text = '';
        xvfb.once('error', reject);
        xvfb.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
        xvfb.stdio[3].on('data', (data) => {
            text += data;
            if (text.includes('\n')) resolve({display: `:${text.trim()}`, process: xvfb});
        });
    });
}

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.once('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const {port} = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

async function waitForDriver(port, driver) {
    for (let tries = 0; tries < 200; tries += 1) {
        if (driver.exitCode !== null)
            throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
        try {
            const response = await fetch(`http://127.0.0.1:${port}/status`);
            if (response.ok) return;
        } catch {
            // not listening yet
        }
        await sleep(25);
    }
    throw new Error('WebKitWebDriver did not start listening');
}

async function openWebKit({proxy, problems, logFile}) {
    const driverProgram = requireProgram(['WebKitWebDriver'], 'webkit2gtk-driver');
    const xvfb = await startXvfb();
    const port = await freePort();
    const env = {...process.env, DISPLAY: xvfb.display, GDK_SCALE: String(kScale)};
    // The driver and the browser it starts are one process group, ended
    // together.
    const driver = spawn(driverProgram, [`--port=${port}`], {
        env,
        detached: true,
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    const log = fs.createWriteStream(logFile);
    let output = '';
    const readConsole = (data) => {
        log.write(data);
        output += data;
        const lines = output.split('\n');
        output = lines.pop();
        for (const line of lines)
            if (/CONSOLE (JS )?ERROR/.test(line)) problems.push(`console: ${line.trim()}`);
    };
    driver.stdout.on('data', readConsole);
    driver.stderr.on('data', readConsole);
    const stop = () => {
        try {
            process.kill(-driver.pid, 'SIGKILL');
        } catch {
            // already ended
        }
        xvfb.process.kill();
        log.end();
    };
    process.once('exit', stop);  // also when the test ends early
    let session;
    try {
        await waitForDriver(port, driver);
        session = await new Builder()
                      .usingServer(`http://127.0.0.1:${port}`)
                      .withCapabilities({
                          'browserName': 'pagloom-webkit-shell',
                          'webkitgtk:browserOptions': {
                              binary: path.join(kHere, 'webkit_shell.py'),
                              args: [
                                  '--automation',
                                  `--proxy=${proxy}`,
                                  `--size=${kScreen.width}x${kScreen.height}`,
                              ],
                          },
                      })
                      .build();
    } catch (error) {
        stop();
        throw error;
    }
    const keys = {Escape: Key.ESCAPE, End: Key.END, Tab: Key.TAB, ArrowLeft: Key.ARROW_LEFT,
                  ArrowRight: Key.ARROW_RIGHT};
    const capabilities = await session.getCapabilities();
    return {
        version: `WebKitGTK ${capabilities.get('browserVersion')}`,
        goto: (address) => session.get(address),
        evaluate: (fn, arg) => session.executeScript(fn, arg),
        tapAt: (x, y) => session.actions()
                             .move({x: Math.round(x), y: Math.round(y), duration: 0})
                             .click()
                             .perform(),
        press: (key) => session.actions().sendKeys(keys[key]).perform(),
        // Selenium's wheel action does not scroll WebKitGTK reliably; the
        // End key takes a visitor to the end as well.
        scrollDown: () => session.actions().sendKeys(Key.END).perform(),
        async screenshot(file) {
            fs.writeFileSync(file, Buffer.from(await session.takeScreenshot(), 'base64'));
        },
        async close() {
            // The browser goes with its window, and the driver may say so;
            // the processes are ended in any case.
            const quit = session.quit().catch(() => {});
            await within(quit, 5000);
            stop();
        },
    };
}

// Opens the named engine's browser. A screenshot waits until the pictures
// of the page have been decoded and drawn: WebKit draws a popup's picture a
// moment after it has been shown.
export async function openEngine(name, options) {
    const open = {chromium: openChromium, firefox: openFirefox, webkit: openWebKit}[name];
    const visitor = await open(options);
    return {
        name,
        ...visitor,
        async screenshot(file) {
            await visitor.evaluate(async () => {
                // A lazy picture that has not come yet is not asked for.
                const shown = [...document.images].filter(
                    (img) => img.complete || img.loading !== 'lazy');
                await Promise.all(shown.map((img) => img.decode().catch(() => {})));
                await new Promise(
                    (resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            });
            await visitor.screenshot(file);
        },
    };
}
