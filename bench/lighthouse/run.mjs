// bench/lighthouse/run.mjs -- Lighthouse (mobile, its default simulated
// Slow 4G and 4x CPU slowdown) on the example site with real-size
// screenshots, in Debian's Chromium: the index and the three pages.
//
//   node run.mjs --program PATH [--runs RUNS] [--keep FOLDER] [--eager] [--no-address]
//
// The sample script's SITEURL: line is in use, naming the address the site
// is served at (so that the canonical address is the page's own); with
// --no-address it stays a comment.
//
// --eager measures the pages as the builder wrote them before the popup
// pictures were sized: without loading="lazy" and the size, so that the
// screenshots come with their page.
//
// Makes the example site as the main job does (scripts/make_site.sh) and
// gives each of its screenshots the size of a real one (1142 x 694, drawn
// by tests/browser/large_pictures.mjs), builds again, and serves it on
// 127.0.0.1. The framework's addresses are answered locally by the browser
// test's server, which Chromium has as its proxy (its https tunnels end
// with a certificate made for the run, which Chromium is told to accept);
// text is sent compressed, as the framework's host sends it. Each page is
// measured RUNS times (default 3) and its median scores count: Lighthouse's
// figures move from run to run. Prints each page's median scores, LCP and
// weight and the lowest score of each category over the pages, and exits 1
// when one is under its goal: Performance 97, Accessibility 100, Best
// Practices 96, SEO 100.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';

import {kLargeHeight, kLargeWidth, writeLargePictures} from '../../tests/browser/large_pictures.mjs';
import {findChromium, frameworkSource, makeTlsIdentity, standInPicture, startServer} from '../../tests/browser/support.mjs';

const kHere = path.dirname(fileURLToPath(import.meta.url));
const kRoot = path.resolve(kHere, '..', '..');
const kGoals = {'performance': 97, 'accessibility': 100, 'best-practices': 96, 'seo': 100};
const kPages = ['index.html', 'page1.html', 'page2.html', 'page3.html'];

function parseArguments(argv) {
    const options = {program: '', keep: '', runs: 3, eager: false, address: true};
    for (let i = 0; i < argv.length; i += 1) {
        if (argv[i] === '--program')
            options.program = path.resolve(argv[++i]);
        else if (argv[i] === '--runs')
            options.runs = Number(argv[++i]);
        else if (argv[i] === '--eager')
            options.eager = true;
        else if (argv[i] === '--no-address')
            options.address = false;
        else if (argv[i] === '--keep')
            options.keep = path.resolve(argv[++i]);
        else
            throw new Error(`unknown argument ${argv[i]}`);
    }
    if (!options.program || !(options.runs >= 1))
        throw new Error(
            'usage: node run.mjs --program PATH [--runs RUNS] [--keep FOLDER] [--eager] [--no-address]');
    return options;
}

async function makeLargeExample(program, folder, eager, address) {
    const make = () => execFileSync(path.join(kRoot, 'scripts', 'make_site.sh'), [folder], {
        env: {...process.env, PAGLOOM_PROGRAM: program},
        stdio: ['ignore', 'ignore', 'inherit'],
    });
    make();
    if (address) {
        const script = path.join(folder, 'site.build.txt');
        const text = fs.readFileSync(script, 'latin1');
        fs.writeFileSync(script, text.replace(/^# SITEURL:.*$/m, `SITEURL:${address}`), 'latin1');
    }
    const img = path.join(folder, 'img');
    const shots = fs.readdirSync(img).filter((name) => /_screenshot\d*\.png$/.test(name)).sort();
    await writeLargePictures(shots.map(
        (name, k) => ({file: path.join(img, name), seed: k + 1, type: 'image/png'})));
    make();
    for (const page of eager ? kPages : []) {
        const file = path.join(folder, page);
        const sized = / loading="lazy" style="width:\d+px;aspect-ratio:\d+\/\d+"><\/div>/g;
        fs.writeFileSync(file, fs.readFileSync(file, 'latin1').replace(sized, '></div>'), 'latin1');
    }
    return shots.map((name) => ({name, bytes: fs.statSync(path.join(img, name)).size}));
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pagloom-lighthouse-'));
    const site = path.join(work, 'site');
    const framework = frameworkSource();
    const tlsIdentity = makeTlsIdentity(work, ['code.jquery.com', 'www.paypalobjects.com']);
    const answer = (address) => framework.file(address) || standInPicture(address);
    const server = await startServer({'/site/': site}, answer, tlsIdentity, {compress: true});
    const origin = `http://127.0.0.1:${server.address().port}`;
    const address = options.address ? `${origin}/site/` : '';
    const shots = await makeLargeExample(options.program, site, options.eager, address);
    console.log(`framework: ${framework.description}`);
    console.log(`SITEURL: ${address || 'none'}`);
    console.log(`screenshots: ${shots.length} of ${kLargeWidth} x ${kLargeHeight}, ${
        Math.round(shots.reduce((sum, shot) => sum + shot.bytes, 0) / shots.length / 1024)} KB each`);
    const chrome = await chromeLauncher.launch({
        chromePath: findChromium(),
        chromeFlags: [
            '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
            `--proxy-server=${origin}`, '--ignore-certificate-errors',
            `--user-data-dir=${path.join(work, 'profile')}`,
        ],
    });
    const lowest = {};
    let met = true;
    try {
        for (const page of kPages) {
            const runs = [];
            for (let run = 0; run < options.runs; run += 1) {
                const result = await lighthouse(`${origin}/site/${page}`, {
                    port: chrome.port,
                    output: 'json',
                    logLevel: 'error',
                    onlyCategories: Object.keys(kGoals),
                });
                runs.push(result);
            }
            const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
            const scores = {};
            for (const name of Object.keys(kGoals)) {
                scores[name] = median(runs.map((r) => Math.round(r.lhr.categories[name].score * 100)));
                lowest[name] = Math.min(lowest[name] ?? 100, scores[name]);
            }
            const last = runs[runs.length - 1];
            const failing = Object.values(last.lhr.audits)
                                .filter((audit) => audit.score !== null && audit.score < 1 &&
                                            audit.scoreDisplayMode === 'binary')
                                .map((audit) => audit.id);
            const lcp = median(runs.map((r) => r.lhr.audits['largest-contentful-paint'].numericValue));
            const weight = last.lhr.audits['total-byte-weight'].numericValue;
            console.log(`${page}: ${Object.entries(scores).map(([n, v]) => `${n} ${v}`).join(', ')}; LCP ${
                (lcp / 1000).toFixed(1)} s; ${Math.round(weight / 1024)} KB${
                failing.length ? `; not passed: ${failing.join(' ')}` : ''}`);
            if (options.keep) {
                fs.mkdirSync(options.keep, {recursive: true});
                fs.writeFileSync(path.join(options.keep, `${page}.json`), last.report);
            }
        }
    } finally {
        await chrome.kill();
        server.close();
        fs.rmSync(work, {recursive: true, force: true});
    }
    for (const [name, goal] of Object.entries(kGoals)) {
        const ok = lowest[name] >= goal;
        met = met && ok;
        console.log(`lowest ${name}: ${lowest[name]}${goal ? ` (goal ${goal}) ${ok ? 'met' : 'NOT MET'}` : ''}`);
    }
    process.exitCode = met ? 0 : 1;
}

main().catch((error) => {
    console.error(error && error.stack ? error.stack : error);
    process.exitCode = 1;
});
