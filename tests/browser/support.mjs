// tests/browser/support.mjs -- what the browser test needs around the
// browsers: the local web server, which is also the proxy of the browser that
// has no way to answer requests itself; the framework files answered from
// local copies (the real jQuery Mobile 1.2.0 or an npm stand-in); finding
// programs; the hooks that report what goes wrong in a page; reading the
// command line; waiting; and the list of checks with their results.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import path from 'node:path';
import tls from 'node:tls';
import zlib from 'node:zlib';

const require = createRequire(import.meta.url);

const kContentTypes = {
    '.html': 'text/html',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.png': 'image/png',
    '.jpg': 'image/jpeg',
    '.gif': 'image/gif',
    '.zip': 'application/zip',
};

// A transparent 1 x 1 GIF: the answer for the pictures that the framework's
// stylesheet or the download template take from other hosts.
const kBlankGif = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');

// Reads a file below folder, or gives null for a name that is not a file
// there.
function fileBelow(folder, name) {
    const root = path.resolve(folder);
    const file = path.resolve(root, name);
    if (!file.startsWith(root + path.sep)) return null;
    try {
        if (!fs.statSync(file).isFile()) return null;
    } catch {
        return null;
    }
    return {
        body: fs.readFileSync(file),
        contentType: kContentTypes[path.extname(file).toLowerCase()] || 'application/octet-stream',
    };
}

// Serves the files below each mount point (URL prefix -> folder) on
// 127.0.0.1 at a free port. Only files are served: a folder, a missing file
// or a name that leaves its folder is a 404, so a page that points at a
// picture nobody put there shows up as a failed request.
//
// The server is a proxy as well: a request for another address, in full or
// through a CONNECT tunnel (whose TLS it ends with the certificate of
// tlsIdentity, made by makeTlsIdentity), is answered by other(address), a
// body and type or null. server.requests lists what was asked of the site
// ({pathname, xhr}), server.problems the 404s and the addresses that
// other() did not know. With compress, text goes gzipped to a browser that
// takes it, as web hosts send it.
export function startServer(mounts, other = () => null, tlsIdentity = null, {compress = false} = {}) {
    const requests = [];
    const problems = [];
    const answer = (response, file) => {
        const request = response.req;
        const text = /^(text\/|application\/javascript)/.test(file.contentType);
        if (compress && text && /\bgzip\b/.test(request?.headers['accept-encoding'] || '')) {
            response.writeHead(200, {
                'Content-Type': file.contentType,
                'Content-Encoding': 'gzip',
                'Cache-Control': 'no-store',
            });
            return response.end(zlib.gzipSync(file.body));
        }
        response.writeHead(200, {'Content-Type': file.contentType, 'Cache-Control': 'no-store'});
        response.end(file.body);
    };
    const notFound = (response, address) => {
        problems.push(`HTTP 404: ${address}`);
        response.writeHead(404, {'Content-Type': 'text/plain'});
        response.end('not found');
    };
    const answerOther = (response, address) => {
        const file = other(address);
        if (file) return answer(response, file);
        problems.push(`unexpected address: ${address}`);
        response.writeHead(502, {'Content-Type': 'text/plain'});
        response.end('not answered here');
    };
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, `http://${request.headers.host}`);
        if (url.host !== `127.0.0.1:${server.address().port}`)
            return answerOther(response, url.href);
        const pathname = decodeURIComponent(url.pathname);
        requests.push({pathname, xhr: request.headers['x-requested-with'] === 'XMLHttpRequest'});
        for (const [prefix, folder] of Object.entries(mounts)) {
            if (!pathname.startsWith(prefix)) continue;
            const file = fileBelow(folder, '.' + pathname.slice(prefix.length - 1));
            if (!file) break;
            return answer(response, file);
        }
        // Firefox and WebKit ask for a site icon that no page names.
        if (pathname === '/favicon.ico') return response.writeHead(404).end();
        notFound(response, url.href);
    });
    const tunnelled = http.createServer(
        (request, response) =>
            answerOther(response, `https://${request.headers.host}${request.url}`));
    server.on('connect', (request, socket) => {
        if (!tlsIdentity) {
            problems.push(`unexpected address: https://${request.url}/`);
            return socket.end('HTTP/1.1 502 Bad Gateway\r\n\r\n');
        }
        socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
        tunnelled.emit('connection', new tls.TLSSocket(socket, {isServer: true, ...tlsIdentity}));
    });
    server.requests = requests;
    server.problems = problems;
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => resolve(server));
    });
}

// A key and a self-signed certificate for the hosts that the proxy stands in
// for, made in folder with openssl; the browser is told to accept it.
export function makeTlsIdentity(folder, hosts) {
    const key = path.join(folder, 'proxy-key.pem');
    const cert = path.join(folder, 'proxy-cert.pem');
    execFileSync(
        'openssl',
        [
            'req',
            '-x509',
            '-newkey',
            'ec',
            '-pkeyopt',
            'ec_paramgen_curve:prime256v1',
            '-nodes',
            '-keyout',
            key,
            '-out',
            cert,
            '-days',
            '2',
            '-subj',
            `/CN=${hosts[0]}`,
            '-addext',
            `subjectAltName=${hosts.map((host) => `DNS:${host}`).join(',')}`,
        ],
        {stdio: 'ignore'});
    return {key: fs.readFileSync(key), cert: fs.readFileSync(cert)};
}

const kJqueryAddress = 'https://code.jquery.com/jquery-1.8.2.min.js';
const kMobileFolderAddress = 'https://code.jquery.com/mobile/1.2.0/';

// Where the framework files that the pages name are answered from. With
// PAGLOOM_JQM_DIR set, from that folder, which holds the files of
// https://code.jquery.com/mobile/1.2.0/ (the stylesheet's pictures in
// images/ included) and jquery-1.8.2.min.js byte for byte: what a visitor
// gets. Otherwise from the npm packages: jQuery 1.8.2 as the pages ask,
// and jQuery Mobile 1.4.3 in place of 1.2.0, which no registry has.
// file(address) gives the body and type for an address, or null.
export function frameworkSource(folder = process.env.PAGLOOM_JQM_DIR) {
    if (folder) {
        const root = path.resolve(folder);
        if (!fileBelow(root, 'jquery.mobile-1.2.0.min.js') ||
            !fileBelow(root, 'jquery-1.8.2.min.js'))
            throw new Error(
                `PAGLOOM_JQM_DIR=${folder} holds no jQuery Mobile 1.2.0 and jQuery 1.8.2`);
        return {
            description: `jQuery Mobile 1.2.0 and jQuery 1.8.2 from ${root} (PAGLOOM_JQM_DIR)`,
            mobileVersion: '1.2.0',
            file(address) {
                if (address === kJqueryAddress) return fileBelow(root, 'jquery-1.8.2.min.js');
                if (!address.startsWith(kMobileFolderAddress)) return null;
                const name =
                    new URL(address).pathname.slice(new URL(kMobileFolderAddress).pathname.length);
                return fileBelow(root, decodeURIComponent(name));
            },
        };
    }
    const jquery = path.dirname(require.resolve('jquery/package.json'));
    const mobile = path.dirname(require.resolve('jquery-mobile-dist/package.json'));
    const files = {
        [kJqueryAddress]: path.join(jquery, 'tmp', 'jquery.js'),
        [kMobileFolderAddress + 'jquery.mobile-1.2.0.min.js']:
            path.join(mobile, 'jquery.mobile-1.4.3.min.js'),
        [kMobileFolderAddress + 'jquery.mobile-1.2.0.min.css']:
            path.join(mobile, 'jquery.mobile-1.4.3.min.css'),
    };
    return {
        description: 'jQuery Mobile 1.4.3 in place of 1.2.0 and jQuery 1.8.2, from npm ' +
            '(PAGLOOM_JQM_DIR names a folder with the real 1.2.0)',
        mobileVersion: '1.4.3',
        file(address) {
            const file = files[address];
            if (file) return fileBelow(path.dirname(file), path.basename(file));
            // The package leaves out the stylesheet's pictures; the loading
            // spinner is the only one that Chromium, which shows the SVG
            // icons, can ask for.
            if (address === kMobileFolderAddress + 'images/ajax-loader.gif')
                return {body: kBlankGif, contentType: 'image/gif'};
            return null;
        },
    };
}

// The donation paragraph's tracking pixel on the payment service's host.
export function standInPicture(address) {
    if (address === 'https://www.paypalobjects.com/en_US/i/scr/pixel.gif') {
        return {body: kBlankGif, contentType: 'image/gif'};
    }
    return null;
}

// The chromium on PATH, or null.
export function findChromium() {
    return findOnPath(['chromium', 'chromium-browser']);
}

// The first of names found on PATH (Debian's packages: no browser is
// downloaded for the test), or null.
export function findOnPath(names) {
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of names) {
            const candidate = path.join(folder, name);
            try {
                fs.accessSync(candidate, fs.constants.X_OK);
                return candidate;
            } catch {
                // not in this folder
            }
        }
    }
    return null;
}

// Reports the exceptions of a page (Playwright's or Puppeteer's) into
// problems.
export function reportExceptions(page, problems) {
    page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
}

// Reports a page's exceptions, console errors and failed requests into
// problems. A request for an address in blocked, which the test refused,
// fails as a matter of course.
export function reportPageProblems(page, problems, blocked) {
    reportExceptions(page, problems);
    page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    page.on('requestfailed', (request) => {
        if (!blocked.has(request.url()))
            problems.push(`request failed: ${request.url()} (${request.failure()?.errorText})`);
    });
}

// The command line read into a copy of defaults, row by row of rows
// ({'--name': [key, value]}): a value that is a function is given the next
// argument and gives what options[key] becomes; any other value is a
// flag's, taken as it is. An unknown argument, or one without the value it
// wants, throws usage.
export function parseArguments(argv, defaults, rows, usage) {
    const options = {...defaults};
    for (let i = 0; i < argv.length; i += 1) {
        if (!Object.hasOwn(rows, argv[i])) throw new Error(`unknown argument ${argv[i]}\n${usage}`);
        const [key, value] = rows[argv[i]];
        if (typeof value !== 'function')
            options[key] = value;
        else if (i + 1 < argv.length)
            options[key] = value(argv[++i]);
        else
            throw new Error(`${argv[i]} without its value\n${usage}`);
    }
    return options;
}

export const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// Waits for promise, or gives up after milliseconds.
export function within(promise, milliseconds) {
    return Promise.race([promise, sleep(milliseconds)]);
}

// Polls the condition every `every` milliseconds until it holds (and gives
// what it gave) or the time is up (and throws, naming what was waited for).
export async function waitUntil(condition, milliseconds, what, every = 20) {
    const end = Date.now() + milliseconds;
    for (;;) {
        const value = await condition();
        if (value) return value;
        if (Date.now() > end) throw new Error(`not within ${milliseconds} ms: ${what}`);
        await sleep(every);
    }
}

// The checks, each a named step, whose lines start with the engine's name
// when one is given. A step that throws, or whose expectation fails, is
// reported and the run goes on with the next one. Given stepMilliseconds, a
// step that takes longer fails, and the steps after it are skipped: a
// browser that stopped answering would make every one of them wait.
export function createChecks(engine = null, stepMilliseconds = 0) {
    const results = [];
    const prefix = engine ? `${engine}: ` : '';
    let stuck = false;
    return {
        async step(name, body) {
            if (stuck) return;
            let timer;
            const late = new Promise((resolve, reject) => {
                if (!stepMilliseconds) return;
                timer = setTimeout(() => {
                    stuck = true;
                    reject(new Error(
                        `no end after ${stepMilliseconds / 1000} s; ` +
                        `the remaining steps are skipped`));
                }, stepMilliseconds);
            });
            try {
                await Promise.race([body(), late]);
                results.push({name, ok: true});
                console.log(`ok      ${prefix}${name}`);
            } catch (error) {
                results.push({name, ok: false});
                const text = String(error && error.message ? error.message : error);
                console.log(
                    `FAILED  ${prefix}${name}\n        ${text.split('\n').join('\n        ')}`);
            } finally {
                clearTimeout(timer);
            }
        },
        // A check that this run cannot answer, said in one line.
        skip(name, why) {
            console.log(`skipped ${prefix}${name}: ${why}`);
        },
        passed() {
            return results.filter((r) => r.ok).length;
        },
        failed() {
            return results.filter((r) => !r.ok).length;
        },
    };
}

export function expect(condition, message) {
    if (!condition) throw new Error(message);
}
