// tests/browser/serve_test.mjs -- the serve command of the real program, on
// the port it prints.
//
//   node serve_test.mjs --program PATH [--wine WINE_ENV_SH] [--no-memory-bound]
//                       [--browser [--artifacts DIR]]
//
// Lays out a new project with the program (commands 2 and 4 on standard
// input, PAGLOOM_NO_BROWSER set) and works its server over raw HTTP: the
// index as on disk plus the reload script, content types and bytes, every
// path form that must not leave the project (404), Host names that are not
// the preview's (421) and other sites' requests for the events (403),
// other methods (405), requests over 8 KB (431), many ranges, an endless
// request line, a header flood and 32 stalled readers (the program's
// memory stays under 64 MB), malformed requests, a body, pipelining, 40
// trickling clients, 40 event streams and 1,100 idle connections beside a
// page that is answered, 50 requests on one kept-alive connection, two
// event streams at once, clients that send nothing beside a request that
// is answered, an edit of the script and of a template rebuilt once per
// burst and seen by the next request and by the open events, 150 saves
// 20 ms apart (the last served, and a later one), a build with a problem
// and the clean build after it, "3" while serving, a second program on the
// next free port, "2" then "3" (the new project served), and "q" beside a
// trickling client, after which the port is free; then a
// project removed while served (nothing written back) and, on a terminal,
// the prompt after each rebuild. With --wine, PATH is pagloom-console.exe,
// run under Wine by scripts/wine_env.sh run. Only Node's own modules are
// used.
//
// With --browser it opens the served index in the chromium on PATH instead
// (the browser test's harness: playwright-core, the framework files from
// local copies) and checks that an open page reloads by itself
// after a page is added to the script and after a template change, that a
// build with a problem shows the completion message over the page, that
// the overlay once closed stays away for the same list and comes again
// after a clean build, that ten tabs of one browser all get their events
// (through one shared worker, and without shared workers through one
// page's stream) and reload, and that a page at a name
// rebound to 127.0.0.1 gets 421 and another site no events. Screenshots go
// to --artifacts DIR.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {
    createChecks, expect, findChromium, frameworkSource, parseArguments, reportExceptions, sleep,
    standInPicture, waitUntil, within,
} from './support.mjs';

const kReloadTag = /<script src="\/\.pagloom\/reload\.js" data-build="(\d+)"><\/script>/;
const kServing = /^Serving http:\/\/127\.0\.0\.1:(\d+)\/ \(q to stop\)$/m;
// How long a thing may take before it counts as not happening at all: a
// change rebuilt and seen, an answer given. Generous, so that a loaded
// machine passes; how fast these things are is bench/serve_latency.mjs's.
const kWait = 20000;

const kUsage = 'usage: node serve_test.mjs --program PATH [--wine WINE_ENV_SH] [--no-memory-bound] ' +
    '[--browser [--artifacts DIR]]';

function readOptions(argv) {
    const defaults = {program: '', wine: '', browser: false, artifacts: '', memoryBound: true};
    const options = parseArguments(argv, defaults, {
        '--program': ['program', path.resolve],
        '--wine': ['wine', path.resolve],
        '--browser': ['browser', true],
        '--no-memory-bound': ['memoryBound', false],
        '--artifacts': ['artifacts', path.resolve],
    }, kUsage);
    if (!options.program) throw new Error(kUsage);
    return options;
}

// --- the program ------------------------------------------------------------

// The program in the folder, with standard input and output as pipes. Its
// output (CR LF under Wine) is collected as LF lines.
function startProgram(options, folder, input) {
    const command = options.wine ? options.wine : options.program;
    const args = options.wine ? ['run', options.program] : [];
    const child = spawn(command, args, {
        cwd: folder,
        env: {...process.env, PAGLOOM_NO_BROWSER: '1'},
        stdio: ['pipe', 'pipe', 'pipe'],
    });
    const session = {child, out: '', err: '', status: null};
    child.stdout.on('data', (data) => { session.out += data.toString('latin1').replace(/\r\n/g, '\n'); });
    child.stderr.on('data', (data) => { session.err += data.toString('latin1'); });
    session.ended = new Promise((resolve) => child.on('exit', (code) => {
        session.status = code;
        resolve(code);
    }));
    session.send = (text) => child.stdin.write(text);
    session.builds = () => (session.out.match(/^Generated \d+ webpages \+ index$/gm) || []).length;
    child.stdin.write(input);
    return session;
}

async function servingPort(session) {
    const match = await waitUntil(() => kServing.exec(session.out), 30000,
                                  `a "Serving" line; output so far:\n${session.out}${session.err}`);
    return Number(match[1]);
}

// --- raw HTTP -----------------------------------------------------------------

// Sends the bytes as they are on a connection of its own and reads the
// answer to its end: status, headers (names lower-cased) and body.
function rawRequest(port, bytes, ms = kWait) {
    return new Promise((resolve, reject) => {
        const socket = net.connect(port, '127.0.0.1');
        const chunks = [];
        const timer = setTimeout(() => {
            socket.destroy();
            reject(new Error(`no answer within ${ms} ms`));
        }, ms);
        socket.on('connect', () => socket.write(bytes));
        socket.on('data', (data) => chunks.push(data));
        socket.on('error', (error) => {
            clearTimeout(timer);
            reject(error);
        });
        socket.on('close', () => {
            clearTimeout(timer);
            const all = Buffer.concat(chunks);
            const end = all.indexOf('\r\n\r\n');
            if (end < 0) return reject(new Error(`no answer: ${JSON.stringify(all.toString('latin1'))}`));
            const lines = all.subarray(0, end).toString('latin1').split('\r\n');
            const headers = {};
            for (const line of lines.slice(1)) {
                const colon = line.indexOf(':');
                headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
            }
            resolve({status: Number(lines[0].split(' ')[1]), headers, body: all.subarray(end + 4)});
        });
    });
}

const get = (port, target, method = 'GET') =>
    rawRequest(port, `${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);

// One open page's events: each "build" event as its number and overlay.
function openEvents(port, headers = []) {
    const stream = {events: [], text: ''};
    stream.socket = net.connect(port, '127.0.0.1', () => stream.socket.write(
        'GET /.pagloom/events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n' +
        headers.map((line) => line + '\r\n').join('') + '\r\n'));
    stream.socket.on('data', (data) => {
        stream.text += data.toString('utf8');
        const pattern = /event: build\n((?:data: [^\n]*\n)+)\n/g;
        stream.events = [];
        for (const match of stream.text.matchAll(pattern)) {
            const lines = match[1].split('\n').slice(0, -1).map((line) => line.slice(6));
            stream.events.push({build: Number(lines[0]), overlay: lines.slice(1).join('\n')});
        }
    });
    stream.socket.on('error', () => {});
    stream.last = () => stream.events[stream.events.length - 1];
    return stream;
}


// Sends the head, then chunks made by more() until total bytes have gone or
// the server has closed, and gives what came back as text.
function flood(port, head, more, total) {
    return new Promise((resolve) => {
        const socket = net.connect(port, '127.0.0.1');
        let answer = '';
        let sent = 0;
        let closed = false;
        const push = () => {
            while (!closed && sent < total) {
                const chunk = more();
                sent += chunk.length;
                if (!socket.write(chunk)) return socket.once('drain', push);
            }
        };
        socket.on('connect', () => {
            socket.write(head);
            push();
        });
        socket.on('data', (data) => { answer += data.toString('latin1'); });
        socket.on('error', () => { closed = true; });
        socket.on('close', () => {
            closed = true;
            resolve({answer, sent});
        });
        setTimeout(() => socket.destroy(), 20000);
    });
}

// Requests on one kept-alive connection, one after the other: each answer's
// time in ms.
function keptAlive(port, target, count) {
    return new Promise((resolve, reject) => {
        const socket = net.connect(port, '127.0.0.1');
        socket.setNoDelay(true);
        const times = [];
        let text = '';
        let start = 0;
        const ask = () => {
            start = process.hrtime.bigint();
            socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`);
        };
        socket.on('connect', ask);
        socket.on('data', (data) => {
            text += data.toString('latin1');
            const end = text.indexOf('\r\n\r\n');
            if (end < 0) return;
            const length = Number(/content-length: (\d+)/i.exec(text.slice(0, end))[1]);
            if (text.length < end + 4 + length) return;
            text = text.slice(end + 4 + length);
            times.push(Number(process.hrtime.bigint() - start) / 1e6);
            if (times.length === count) {
                socket.destroy();
                resolve(times);
            } else {
                ask();
            }
        });
        socket.on('error', reject);
    });
}

// Clients that send their request a byte at a time, one byte every interval.
function trickle(port, count, interval) {
    const bytes = 'GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n' + 'X: y\r\n'.repeat(50);
    const clients = [];
    for (let i = 0; i < count; i += 1) {
        const client = {closed: false, at: 0};
        client.socket = net.connect(port, '127.0.0.1');
        client.socket.on('error', () => {});
        client.socket.on('close', () => { client.closed = true; });
        client.timer = setInterval(() => {
            if (!client.closed && client.at < bytes.length) client.socket.write(bytes[client.at++]);
        }, interval);
        client.socket.on('close', () => clearInterval(client.timer));
        clients.push(client);
    }
    clients.end = () => clients.forEach((client) => {
        clearInterval(client.timer);
        client.socket.destroy();
    });
    return clients;
}

// The most memory the program has held so far (Linux), in MB; 0 elsewhere.
function peakMegabytes(session) {
    try {
        const status = fs.readFileSync(`/proc/${session.child.pid}/status`, 'latin1');
        return Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) / 1024;
    } catch {
        return 0;
    }
}

function portIsFree(port) {
    return new Promise((resolve) => {
        const server = net.createServer();
        server.once('error', () => resolve(false));
        server.listen(port, '127.0.0.1', () => server.close(() => resolve(true)));
    });
}

function newFolder(name) {
    return fs.mkdtempSync(path.join(os.tmpdir(), `pagloom-serve-${name}-`));
}

const kExamplePictures = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..',
                                      'examples', 'pictures');

// A new project ("2") that builds without warnings, as the main job makes
// it: the example pictures in img, an archive for each download block and
// a logo for the page the checks add; then "4".
async function serveNewProject(options, folder) {
    const session = startProgram(options, folder, '2\nsite\n');
    await waitUntil(() => /created in\n[^\n]*\n/.test(session.out), 30000,
                    `the new project; output so far:\n${session.out}${session.err}`);
    for (const picture of fs.readdirSync(kExamplePictures))
        fs.copyFileSync(path.join(kExamplePictures, picture), path.join(folder, 'img', picture));
    fs.copyFileSync(path.join(kExamplePictures, 'MySoft1_logo.png'), path.join(folder, 'img', 'Fresh_logo.png'));
    for (const name of ['MySoft1', 'MySoft2', 'MySoft3'])
        fs.writeFileSync(path.join(folder, 'zip', `${name}.zip`), 'PK\x05\x06' + '\0'.repeat(18), 'latin1');
    session.send('4\n');
    return session;
}

// The page that the checks add to the script.
function addPage(folder) {
    const script = path.join(folder, 'site.build.txt');
    const text = fs.readFileSync(script, 'latin1');
    fs.writeFileSync(script, text.replace('# END OF SCRIPT', 'PAGENAME:Fresh\r\nNew text\r\n# END OF SCRIPT'), 'latin1');
}

// --- the checks over HTTP -----------------------------------------------------

// Each step over HTTP is given the checks and what the steps share, a
// serving record: options; the program's session serving a new project in
// parent beside outside.txt, which no request may read; the port it serves
// on (a new one after "2" then "3"); file(name) in the project; and, from
// checkTwoStreams on, the two open pages' event streams (first, second),
// two quiet clients and the build the streams last showed.

async function checkServingLine(checks, serving) {
    const {session} = serving;
    await checks.step('serve prints the address it serves, from port 8470 on', async () => {
        const port = await servingPort(session);
        serving.port = port;
        expect(port >= 8470, `port ${port}`);
        expect(session.builds() === 1, `builds before serving: ${session.builds()}`);
    });
}

async function checkIndexAsOnDisk(checks, serving) {
    const {port, file} = serving;
    await checks.step('the served index is the file on disk with the reload script', async () => {
        const disk = fs.readFileSync(file('index.html'));
        for (const target of ['/', '/index.html']) {
            const answer = await get(port, target);
            expect(answer.status === 200, `${target}: ${answer.status}`);
            expect(answer.headers['content-type'] === 'text/html; charset=utf-8', answer.headers['content-type']);
            expect(answer.headers['cache-control'] === 'no-store', answer.headers['cache-control']);
            const served = answer.body.toString('latin1');
            const tag = kReloadTag.exec(served);
            expect(tag, `${target}: no reload script`);
            const bodyEnd = disk.toString('latin1').lastIndexOf('</body>');
            const expected = disk.toString('latin1').slice(0, bodyEnd) + tag[0] +
                disk.toString('latin1').slice(bodyEnd);
            expect(served === expected, `${target}: differs from the file on disk plus the tag`);
        }
        const head = await get(port, '/index.html', 'HEAD');
        expect(head.status === 200 && head.body.length === 0, `HEAD: ${head.status}, ${head.body.length} bytes`);
        expect(head.headers['content-type'] === 'text/html; charset=utf-8', 'HEAD content type');
        const whole = await get(port, '/index.html');
        expect(head.headers['content-length'] === whole.headers['content-length'],
               `HEAD's length ${head.headers['content-length']}, GET's ${whole.headers['content-length']}`);
    });
}

async function checkContentTypes(checks, serving) {
    const {port, file} = serving;
    await checks.step('content types by extension, bytes as on disk', async () => {
        const rows = [
            ['t.js', 'text/javascript; charset=utf-8'], ['t.css', 'text/css; charset=utf-8'],
            ['t.png', 'image/png'],
            ['t.jpg', 'image/jpeg'], ['t.jpeg', 'image/jpeg'], ['T.GIF', 'image/gif'],
            ['t.ico', 'image/x-icon'], ['t.svg', 'image/svg+xml'], ['t.webp', 'image/webp'],
            ['t.zip', 'application/zip'], ['t.txt', 'text/plain; charset=utf-8'], ['t.bin', 'application/octet-stream'],
        ];
        const bytes = Buffer.from([0, 13, 10, 255, 60, 47, 98, 111, 100, 121, 62, 26]);
        for (const [name] of rows) fs.writeFileSync(file(name), bytes);
        for (const [name, type] of rows) {
            const answer = await get(port, `/${name}`);
            expect(answer.status === 200, `${name}: ${answer.status}`);
            expect(answer.headers['content-type'] === type, `${name}: ${answer.headers['content-type']}`);
            expect(answer.body.equals(bytes), `${name}: bytes differ`);
        }
        const picture = await get(port, '/img/site.png');
        expect(picture.status === 200 && picture.body.equals(fs.readFileSync(file('img/site.png'))),
               'img/site.png');
    });
}

async function checkPathsStayInside(checks, serving) {
    const {options, parent, port, file} = serving;
    await checks.step('paths that leave the project or name no file of it: 404', async () => {
        const outside = path.join(parent, 'outside.txt').replace(/\\/g, '/');
        const rows = [
            '/../outside.txt', '/%2e%2e/outside.txt', '/%2E%2E/outside.txt',
            '/img/%2e%2e/%2e%2e/outside.txt', '/..%2foutside.txt', '/%2e%2e%2foutside.txt',
            '/img/..%2f..%2foutside.txt', '/..\\outside.txt', '/%5c..%5coutside.txt',
            '/img%5c..%5c..%5coutside.txt', '/.../outside.txt', '/./index.html',
            '/C:/Windows/win.ini', '/c%3a/windows/win.ini', `/Z:${outside}`, `/${outside}`,
            '/NUL', '/nul.html', '/CON', '/com1.txt', '/LPT1', '/aux.png', '/CONOUT$',
            '/img/nul', '/index.html%00', '/index.html%00.txt', '/%00',
            '/index.html.', '/index.html%20', '/index.html::$DATA', '/img', '/img/',
            '/missing.html',
        ];
        if (!options.wine) {
            fs.symlinkSync(path.join(parent, 'outside.txt'), file('link-out.txt'));
            fs.symlinkSync(parent, file('link-up'));
            rows.push('/link-out.txt', '/link-up/outside.txt');
        }
        const wrong = [];
        for (const target of rows) {
            const answer = await get(port, target);
            if (answer.status !== 404 || answer.body.includes('secret'))
                wrong.push(`${target}: ${answer.status}`);
        }
        expect(wrong.length === 0, wrong.join('\n'));
        // A query is no part of the path.
        const query = await get(port, '/page1.html?x=/../outside.txt');
        expect(query.status === 200, `a query: ${query.status}`);
    });
}

async function checkOwnNamesOnly(checks, serving) {
    const {port, file} = serving;
    await checks.step('only the preview\'s own names in Host; the events only for its own pages', async () => {
        fs.writeFileSync(file('.env'), 'secret of the project');
        const own = `127.0.0.1:${port}`;
        const rows = [
            // [request line's version, Host lines, target, extra headers, status]
            ['1.1', ['evil.example'], '/.env', [], 421],
            ['1.1', [`evil.example:${port}`], '/', [], 421],
            ['1.1', ['127.0.0.1.evil.example'], '/.env', [], 421],
            ['1.1', ['localhost.'], '/.env', [], 421],
            ['1.1', [`127.0.0.1:${port + 1}`], '/.env', [], 421],
            ['1.1', ['127.0.0.1:'], '/.env', [], 421],
            ['1.1', [], '/.env', [], 400],
            ['1.1', [own, 'evil.example'], '/.env', [], 400],
            ['1.0', ['evil.example'], '/.env', [], 421],
            ['1.1', [own], '/.env', [], 200],
            ['1.1', ['127.0.0.1'], '/.env', [], 200],
            ['1.1', [`LocalHost:${port}`], '/.env', [], 200],
            ['1.1', [`[::1]:${port}`], '/.env', [], 200],
            ['1.0', [], '/.env', [], 200],
            ['1.1', [own], '/.pagloom/events', ['Sec-Fetch-Site: cross-site'], 403],
            ['1.1', [own], '/.pagloom/events', ['Sec-Fetch-Site: same-site'], 403],
            ['1.1', [own], '/.pagloom/events', ['Origin: http://evil.example'], 403],
            ['1.1', [own], '/.pagloom/events', [`Origin: http://localhost:${port + 1}`], 403],
            ['1.1', [own], '/.pagloom/events', ['Origin: null'], 403],
            // Two copies are refused whichever comes first.
            ['1.1', [own], '/.pagloom/events', ['Origin: http://evil.example', `Origin: http://${own}`], 400],
            ['1.1', [own], '/.pagloom/events', [`Origin: http://${own}`, 'Origin: http://evil.example'], 400],
            ['1.1', [own], '/.pagloom/events', ['Sec-Fetch-Site: cross-site', 'Sec-Fetch-Site: same-origin'], 400],
        ];
        const wrong = [];
        for (const [version, hosts, target, extra, status] of rows) {
            const lines = [`GET ${target} HTTP/${version}`, ...hosts.map((h) => `Host: ${h}`), ...extra,
                           'Connection: close'];
            const answer = await rawRequest(port, lines.join('\r\n') + '\r\n\r\n');
            const leaked = status !== 200 && answer.body.includes('secret');
            if (answer.status !== status || leaked)
                wrong.push(`${JSON.stringify([version, hosts, target, extra])}: ${answer.status}${leaked ? ' with the file' : ''}`);
        }
        expect(wrong.length === 0, wrong.join('\n'));
        // The preview's own page, as the browser sends it, gets its events.
        const stream = openEvents(port, [`Origin: http://${own}`, 'Sec-Fetch-Site: same-origin']);
        try {
            await waitUntil(() => stream.last(), kWait, 'the events for an own page');
        } finally {
            stream.socket.destroy();
        }
    });
}

async function checkOtherMethods(checks, serving) {
    const {port, file} = serving;
    await checks.step('other methods: 405 with the methods allowed', async () => {
        const wrong = [];
        for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS', 'PATCH', 'TRACE']) {
            const answer = await rawRequest(port, `${method} /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n` +
                                            'Content-Length: 5\r\nConnection: close\r\n\r\nhello');
            if (answer.status !== 405 || answer.headers.allow !== 'GET, HEAD')
                wrong.push(`${method}: ${answer.status} ${answer.headers.allow}`);
        }
        expect(wrong.length === 0, wrong.join('\n'));
        expect(fs.readFileSync(file('index.html'), 'latin1').includes('<html'), 'index.html changed');
    });
}

async function checkLongHeads(checks, serving) {
    const {port} = serving;
    await checks.step('a request line or headers over 8 KB: 431', async () => {
        const filler = (n) => 'x'.repeat(n);
        const line = await rawRequest(port, `GET /${filler(9000)} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
        expect(line.status === 431, `request line of 9 KB: ${line.status}`);
        const headers = await rawRequest(port, `GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: ${filler(3000)}\r\n` +
                                         `X-B: ${filler(3000)}\r\nX-C: ${filler(3000)}\r\nConnection: close\r\n\r\n`);
        expect(headers.status === 431, `headers of 9 KB: ${headers.status}`);
        const one = await rawRequest(port, `GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: ${filler(9000)}\r\nConnection: close\r\n\r\n`);
        expect(one.status === 431 || one.status === 400, `one header line of 9 KB: ${one.status}`);
        const under = await rawRequest(port, `GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: ${filler(3000)}\r\n` +
                                       `X-B: ${filler(3000)}\r\nConnection: close\r\n\r\n`);
        expect(under.status === 200, `headers of 6 KB: ${under.status}`);
    });
}

const kClosingHead = 'Host: 127.0.0.1\r\nConnection: close\r\n';

// A file of 1 MB asked for in 2,600 ranges and in the ranges of the table.
async function expectRangesAnswered({port, file}) {
    const big = Buffer.alloc(1024 * 1024, 'z');
    big.write('first', 0);
    fs.writeFileSync(file('big.zip'), big);
    const ranges = Array.from({length: 2600}, () => '0-').join(',');
    const many = await rawRequest(port, `GET /big.zip HTTP/1.1\r\n${kClosingHead}Range: bytes=${ranges}\r\n\r\n`);
    expect(many.status === 200 && many.body.length === big.length,
           `2,600 ranges: ${many.status}, ${many.body.length} bytes`);
    const rows = [
        ['bytes=0-4', 206, 'bytes 0-4/1048576', 'first'],
        ['bytes=1048570-', 206, 'bytes 1048570-1048575/1048576', 'zzzzzz'],
        ['bytes=-3', 206, 'bytes 1048573-1048575/1048576', 'zzz'],
        ['bytes=0-4,10-14', 200, undefined, null],
        ['bytes=2000000-', 416, 'bytes */1048576', null],
        ['bytes=5-1', 200, undefined, null],
        ['items=0-4', 200, undefined, null],
    ];
    const wrong = [];
    for (const [range, status, contentRange, body] of rows) {
        // HEAD answers as GET does, without the body.
        for (const method of ['GET', 'HEAD']) {
            const answer = await rawRequest(port, `${method} /big.zip HTTP/1.1\r\n${kClosingHead}Range: ${range}\r\n\r\n`);
            const length = method === 'HEAD' ? 0 : Number(answer.headers['content-length']);
            if (answer.status !== status || answer.headers['content-range'] !== contentRange ||
                answer.body.length !== length ||
                (body !== null && method === 'GET' && answer.body.toString('latin1') !== body))
                wrong.push(`${method} ${range}: ${answer.status} ${answer.headers['content-range']} ${answer.body.length} bytes`);
        }
    }
    expect(wrong.length === 0, wrong.join('\n'));
}

// A request line without an end, and 100 MB of small headers.
async function expectFloodsRefused({port}) {
    const line = await flood(port, 'GET /', () => 'a'.repeat(65536), 50 * 1024 * 1024);
    expect(line.answer.startsWith('HTTP/1.1 431 '), `an endless request line: ${line.answer.slice(0, 40)}`);
    const headers = await flood(port, 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n',
                                () => 'X-A: b\r\n'.repeat(8192), 100 * 1024 * 1024);
    expect(headers.answer.startsWith('HTTP/1.1 431 '), `a header flood: ${headers.answer.slice(0, 40)}`);
}

// 32 clients that read nothing of a large file, beside a page and a fast
// reader.
async function expectStalledReadersHoldNothingUp({port, file}) {
    fs.writeFileSync(file('large.zip'), Buffer.alloc(40 * 1024 * 1024, 'q'));
    const stalled = [];
    for (let i = 0; i < 32; i += 1) {
        const socket = net.connect(port, '127.0.0.1', () => socket.write(`GET /large.zip HTTP/1.1\r\n${kClosingHead}\r\n`));
        socket.on('error', () => {});
        socket.pause();
        stalled.push(socket);
    }
    await sleep(500);
    const fast = rawRequest(port, `GET /large.zip HTTP/1.1\r\n${kClosingHead}\r\n`, 3 * kWait);
    await sleep(20);
    const answer = await get(port, '/index.html');
    expect(answer.status === 200, `a page beside 32 stalled readers and a fast one: ${answer.status}`);
    const whole = await fast;
    expect(whole.status === 200 && whole.body.length === 40 * 1024 * 1024, `the fast reader: ${whole.body.length} bytes`);
    stalled.forEach((socket) => socket.destroy());
}

// A link to a file of 100 MB outside the project, then the program's peak
// memory.
async function expectPeakUnderBound({options, parent, session, port, file}) {
    const outside = path.join(parent, 'outside.bin');
    fs.writeFileSync(outside, Buffer.alloc(100 * 1024 * 1024));
    fs.symlinkSync(outside, file('link-out.zip'));
    const link = await get(port, '/link-out.zip');
    expect(link.status === 404, `a link out: ${link.status}`);
    const peak = peakMegabytes(session);
    console.log(`# the program's peak memory: ${peak.toFixed(1)} MB`);
    expect(peak < 64 || !options.memoryBound, `the program held ${peak.toFixed(1)} MB at most`);
}

async function checkBoundedMemory(checks, serving) {
    await checks.step('whatever a client sends, the memory stays bounded (under 64 MB)', async () => {
        await expectRangesAnswered(serving);
        await expectFloodsRefused(serving);
        await expectStalledReadersHoldNothingUp(serving);
        if (!serving.options.wine) await expectPeakUnderBound(serving);
    });
}

async function checkSmallerRules(checks, serving) {
    const {port} = serving;
    await checks.step('the smaller rules: bodies, pipelining, methods, headers of every answer', async () => {
        const own = 'Host: 127.0.0.1\r\n';
        // A body is never taken for a request; two pipelined requests get two answers.
        const smuggled = 'GET /.env HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n';
        const body = await rawRequest(port, `GET /index.html HTTP/1.1\r\n${own}Content-Length: ${smuggled.length}\r\n\r\n${smuggled}`);
        expect(body.status === 200 && !body.body.includes('secret'), `a body: ${body.status}`);
        const both = await rawRequest(port, `GET /t.txt HTTP/1.1\r\n${own}\r\nGET /t.bin HTTP/1.1\r\n${own}Connection: close\r\n\r\n`);
        const answers = (both.body.toString('latin1').match(/HTTP\/1\.1 200 OK/g) || []).length;
        expect(both.status === 200 && answers === 1, `two pipelined requests: ${both.status}, ${answers + 1} answers`);
        const rows = [
            ['FOO / HTTP/1.1', 405], ['get / HTTP/1.1', 405], ['GET / HTTP/2.0', 505],
            ['GET  / HTTP/1.1', 400], ['GET http://127.0.0.1/ HTTP/1.1', 400], ['GET /%zz HTTP/1.1', 400],
            ['G(T / HTTP/1.1', 400], ['GET / HTTP/1.1\r\nX: a\r\n folded', 400],
            ['GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2', 400],
            ['GET /missing.html HTTP/1.1', 404], ['GET / HTTP/1.1', 200], ['HEAD / HTTP/1.0', 200],
        ];
        const wrong = [];
        for (const [line, status] of rows) {
            const answer = await rawRequest(port, `${line}\r\n${own}Connection: close\r\n\r\n`);
            const h = answer.headers;
            if (answer.status !== status || h['cache-control'] !== 'no-store' ||
                h['x-content-type-options'] !== 'nosniff' || (status === 405 && h.allow !== 'GET, HEAD') ||
                Object.keys(h).some((name) => /exception/i.test(name)))
                wrong.push(`${JSON.stringify(line)}: ${answer.status} ${JSON.stringify(h)}`);
        }
        expect(wrong.length === 0, wrong.join('\n'));
    });
}

async function checkCrowd(checks, serving) {
    const {port} = serving;
    await checks.step('40 trickling clients, 40 event streams, 1,100 idle connections: a page is answered', async () => {
        const tricklers = trickle(port, 40, 1500);
        const streams = Array.from({length: 40}, () => openEvents(port));
        const idle = [];
        for (let i = 0; i < 1100; i += 1) {
            const socket = net.connect(port, '127.0.0.1');
            socket.on('error', () => {});
            idle.push(socket);
        }
        try {
            await waitUntil(() => streams.every((stream) => stream.last()), kWait, 'the 40 streams\' first events');
            for (const target of ['/', '/page1.html', '/img/site.png']) {
                const answer = await get(port, target);
                expect(answer.status === 200, `${target}: ${answer.status}`);
            }
            const last = net.connect(port, '127.0.0.1');
            const lastAnswer = await new Promise((resolve) => {
                last.on('connect', () => last.write('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n'));
                let text = '';
                last.on('data', (data) => { text += data.toString('latin1'); });
                last.on('close', () => resolve(text));
                last.on('error', () => resolve(text));
            });
            expect(lastAnswer.startsWith('HTTP/1.1 200'), 'no answer beyond 1,100 idle connections');
            // A whole request head must come within its deadline.
            await waitUntil(() => tricklers.every((client) => client.closed), kWait, 'the trickling clients closed');
        } finally {
            tricklers.end();
            streams.forEach((stream) => stream.socket.destroy());
            idle.forEach((socket) => socket.destroy());
        }
    });
}

// A download read as fast as it comes, in a process of its own (so that
// this one's answers do not slow it), its bytes counted, not kept: done
// once it has ended.
function fastDownload(port, target) {
    const reader = `const socket = require('net').connect(${port}, '127.0.0.1', () => ` +
        `socket.write('GET ${target} HTTP/1.1\\r\\n${kClosingHead.replace(/\r\n/g, '\\r\\n')}\\r\\n'));` +
        `let n = 0; socket.on('data', (d) => { if (n === 0) console.log('started'); n += d.length; });` +
        `socket.on('close', () => console.log('ended ' + n));`;
    const child = spawn(process.execPath, ['-e', reader], {stdio: ['ignore', 'pipe', 'inherit']});
    const run = {started: false, done: false, received: 0, child};
    let text = '';
    child.stdout.on('data', (data) => {
        text += data.toString();
        run.started = /started/.test(text);
        const end = /ended (\d+)/.exec(text);
        if (end) {
            run.done = true;
            run.received = Number(end[1]);
        }
    });
    run.ended = new Promise((resolve) => child.on('exit', resolve));
    return run;
}

// A download read as fast as it comes, its bytes counted, not kept.
function download(port, target) {
    const socket = net.connect(port, '127.0.0.1');
    const reader = {received: 0, status: 0, socket};
    let head = '';
    socket.on('connect', () => socket.write(`GET ${target} HTTP/1.1\r\n${kClosingHead}\r\n`));
    socket.on('data', (data) => {
        if (!reader.status) {
            head += data.toString('latin1');
            const end = head.indexOf('\r\n\r\n');
            if (end < 0) return;
            reader.status = Number(head.split(' ')[1]);
            reader.received = head.length - end - 4;
            return;
        }
        reader.received += data.length;
    });
    socket.on('error', () => {});
    reader.ended = new Promise((resolve) => socket.on('close', resolve));
    return reader;
}

// Opens count connections and waits until all are connected; each has
// the handlers given.
async function openConnections(port, count, onOpen = () => {}) {
    const sockets = [];
    const connected = [];
    for (let i = 0; i < count; i += 1) {
        const socket = net.connect(port, '127.0.0.1');
        socket.gone = false;
        socket.on('error', () => {});
        socket.on('close', () => { socket.gone = true; });
        connected.push(new Promise((resolve) => {
            socket.on('connect', () => {
                onOpen(socket);
                resolve();
            });
            socket.on('close', resolve);
        }));
        sockets.push(socket);
    }
    await within(Promise.all(connected), kWait);
    return sockets;
}

const kGigabyte = 1024 * 1024 * 1024;

// One fast download of 1 GB beside pages: each connection has its turn,
// so the pages are answered while it goes on; "q" during it ends the
// program before it is done.
async function checkFairTurns(checks, serving) {
    const {port, file} = serving;
    await checks.step('a page beside a fast download of 1 GB is answered while the download goes on', async () => {
        fs.closeSync(fs.openSync(file('huge.zip'), 'w'));
        fs.truncateSync(file('huge.zip'), kGigabyte);
        const fast = fastDownload(port, '/huge.zip');
        try {
            await waitUntil(() => fast.started, kWait, 'the download\'s first bytes');
            for (const target of ['/index.html', '/page1.html', '/img/site.png', '/t.txt']) {
                const answer = await get(port, target);
                expect(answer.status === 200, `${target}: ${answer.status}`);
            }
            expect(!fast.done, `the download of ${fast.received} bytes was done before four answers`);
        } finally {
            fast.child.kill('SIGKILL');
        }
    });
}

// 5,000 idle connections, then 4,100 open pages' events, then readers of a
// 7 MB page that read nothing: a page is answered beside each crowd.
async function checkCaps(checks, serving) {
    const {port, file} = serving;
    await checks.step('5,000 idle connections: the oldest give way, a page is answered', async () => {
        const idle = await openConnections(port, 5000);
        try {
            const answer = await get(port, '/page1.html');
            expect(answer.status === 200, `a page beside 5,000 idle connections: ${answer.status}`);
            await waitUntil(() => idle[0].gone, kWait, 'the oldest idle connection closed');
        } finally {
            idle.forEach((socket) => socket.destroy());
        }
    });
    await checks.step('4,100 open pages\' events: the oldest of one origin are closed, a page is answered', async () => {
        const request = 'GET /.pagloom/events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n';
        const streams = await openConnections(port, 4100, (socket) => socket.write(request));
        try {
            await waitUntil(() => streams[0].gone, kWait, 'the oldest stream closed');
            const answer = await get(port, '/page1.html');
            expect(answer.status === 200, `a page beside 4,100 streams: ${answer.status}`);
            const own = openEvents(port);
            try {
                await waitUntil(() => own.last(), kWait, 'the events of a new page');
            } finally {
                own.socket.destroy();
            }
        } finally {
            streams.forEach((socket) => socket.destroy());
        }
    });
    // A page near the largest held whole, so that what the system's buffers
    // take of each copy leaves most of it held.
    await checks.step('16 readers of a 7 MB page that read nothing: the page is held once, others are answered', async () => {
        const page = '<!DOCTYPE html><html><body>' + 'x'.repeat(7 * 1024 * 1024) + '</body></html>';
        fs.writeFileSync(file('large.html'), page);
        const ask = `GET /large.html HTTP/1.1\r\n${kClosingHead}\r\n`;
        const stalled = await openConnections(port, 16, (socket) => {
            socket.write(ask);
            socket.pause();
        });
        try {
            await sleep(500);
            const other = await get(port, '/page1.html');
            expect(other.status === 200, `another client's page: ${other.status}`);
            const again = await get(port, '/large.html');
            expect(again.status === 200 && again.body.length > page.length,
                   `a 17th reader of the page: ${again.status}, ${again.body.length} bytes`);
        } finally {
            stalled.forEach((socket) => socket.destroy());
        }
    });
}

async function checkKeepAlive(checks, serving) {
    const {port} = serving;
    await checks.step('keep-alive: 50 requests answered one after another on one connection', async () => {
        const times = await within(keptAlive(port, '/t.txt', 50), kWait);
        expect(times && times.length === 50, 'not all 50 answered on the kept connection');
    });
}

// Two open pages, a client that sends nothing and one that stops in its
// request line, kept open until the program ends: the others are answered
// meanwhile.
async function checkTwoStreams(checks, serving) {
    const {port} = serving;
    const first = serving.first = openEvents(port);
    const second = serving.second = openEvents(port);
    const silent = net.connect(port, '127.0.0.1');
    const stalled = net.connect(port, '127.0.0.1', () => stalled.write('GET /ind'));
    for (const socket of [silent, stalled]) socket.on('error', () => {});
    serving.quiet = [silent, stalled];
    await checks.step('two event streams at once get the build they show', async () => {
        await waitUntil(() => first.last() && second.last(), kWait, 'the first events');
        const build = serving.build = first.last().build;
        expect(build >= 1 && second.last().build === build, `${build} and ${second.last().build}`);
        expect(first.last().overlay === '', `overlay of a clean build: ${first.last().overlay}`);
    });
}

async function checkSilentClient(checks, serving) {
    const {port} = serving;
    await checks.step('a client that sends nothing does not hold up another', async () => {
        await sleep(200);
        const answer = await get(port, '/page1.html');
        expect(answer.status === 200, `status ${answer.status}`);
    });
}

async function checkPageAdded(checks, serving) {
    const {project, session, port, first, second} = serving;
    await checks.step('a page added to the script: rebuilt once, seen by a request and both streams',
                      async () => {
        const builds = session.builds();
        addPage(project);
        await waitUntil(async () => (await get(port, '/')).body.includes('Fresh'), kWait,
                        'the new page in the index');
        const build = serving.build;
        await waitUntil(() => first.last().build > build && second.last().build > build, kWait,
                        'a new build on both streams');
        serving.build = first.last().build;
        await sleep(700);
        expect(session.builds() === builds + 1, `${session.builds() - builds} builds`);
        expect(session.out.includes('Generated 4 webpages + index'), 'no message of 4 pages');
        expect(first.last().overlay === '', `overlay: ${first.last().overlay}`);
    });
}

async function checkManySaves(checks, serving) {
    const {port, file, first} = serving;
    await checks.step('150 saves 20 ms apart: the last is built and served, and a later save too', async () => {
        const script = file('site.build.txt');
        const text = fs.readFileSync(script, 'latin1');
        const save = (mark) => fs.writeFileSync(script, text.replace('New text', `New text ${mark}`), 'latin1');
        for (let i = 1; i <= 150; i += 1) {
            save(`save${i}`);
            await sleep(20);
        }
        const served = async (mark) => (await get(port, '/page4.html')).body.includes(`New text ${mark}<`);
        await waitUntil(() => served('save150'), kWait, 'the last of 150 saves served');
        await sleep(1000);
        save('later');
        await waitUntil(() => served('later'), kWait, 'a later save served');
        const before = serving.build;
        await waitUntil(() => first.last().build > before, kWait, 'the builds on the stream');
        const later = first.last().build;
        fs.writeFileSync(script, text, 'latin1');
        await waitUntil(async () => (await get(port, '/page4.html')).body.includes('New text<'), kWait,
                        'the script as it was');
        await waitUntil(() => first.last().build > later, kWait, 'its build on the stream');
        await sleep(700);
        serving.build = first.last().build;
    });
}

async function checkTemplateSteps(checks, serving) {
    const {session, port, file, first} = serving;
    await checks.step('a template saved in several steps: one rebuild, in the pages served', async () => {
        const builds = session.builds();
        const footer = file('templates/site.footer.html');
        const text = fs.readFileSync(footer, 'latin1');
        const start = Date.now();
        fs.writeFileSync(footer + '.new', text.replace('written in his spare time', 'written at night'), 'latin1');
        fs.renameSync(footer + '.new', footer);
        const now = new Date();
        fs.utimesSync(footer, now, now);
        const span = Date.now() - start;
        await waitUntil(async () => (await get(port, '/page2.html')).body.includes('written at night'),
                        kWait, 'the new footer on page 2');
        await sleep(700);
        // Steps further apart than a burst's quiet time (a stalled
        // machine) may be two bursts.
        expect(session.builds() === builds + 1 || span > 100,
               `${session.builds() - builds} builds for steps within ${span} ms`);
        expect(first.last().build > serving.build, `build ${first.last().build} after ${serving.build}`);
        serving.build = first.last().build;
    });
}

async function checkProblemBuild(checks, serving) {
    const {file, first} = serving;
    await checks.step('a build with a problem reaches the open pages; the clean build after it clears it',
                      async () => {
        const header = file('templates/site.header.html');
        fs.renameSync(header, header + '.away');
        const before = serving.build;
        await waitUntil(() => first.last().build > before, kWait, 'the build without a header');
        const overlay = first.last().overlay;
        expect(/\nProblems:\ncannot read .*site\.header\.html/.test(overlay), `overlay: ${overlay}`);
        // Without its header the build writes nothing: the message has no "Generated" line.
        expect(overlay.startsWith('site.build.txt\n\nProblems:\n'), `overlay: ${overlay}`);
        const problem = first.last().build;
        fs.renameSync(header + '.away', header);
        await waitUntil(() => first.last().build > problem, kWait, 'the clean build');
        expect(first.last().overlay === '', `overlay: ${first.last().overlay}`);
        serving.build = first.last().build;
    });
}

async function checkBuildCommand(checks, serving) {
    const {session, second} = serving;
    await checks.step('"3" while serving builds at once and the open pages are told', async () => {
        const builds = session.builds();
        session.send('3\n');
        const build = serving.build;
        await waitUntil(() => session.builds() === builds + 1 && second.last().build === build + 1,
                        kWait, 'the build and its event');
        serving.build = second.last().build;
    });
}

async function checkSecondProgram(checks, serving) {
    const {options, port} = serving;
    await checks.step('a second program serves on another free port', async () => {
        const other = newFolder('second');
        const next = await serveNewProject(options, other);
        try {
            const otherPort = await servingPort(next);
            expect(otherPort !== port && otherPort >= 8470, `port ${otherPort} beside ${port}`);
            const answer = await get(otherPort, '/');
            expect(answer.status === 200, `status ${answer.status}`);
            next.send('q\n');
            expect(await next.ended === 0, `exit status ${next.status}`);
        } finally {
            next.child.kill('SIGKILL');
            fs.rmSync(other, {recursive: true, force: true});
        }
    });
}

async function checkNewProjectServed(checks, serving) {
    const {parent, session} = serving;
    await checks.step('"2" then "3" while serving: the new project is served in place of the old', async () => {
        const next = path.join(parent, 'second');
        fs.mkdirSync(next);
        session.send(`2\n${path.join(next, 'next')}\n`);
        await waitUntil(() => fs.existsSync(path.join(next, 'next.build.txt')), kWait, 'the new project');
        const servings = () => (session.out.match(new RegExp(kServing.source, 'gm')) || []).length;
        session.send('3\n');
        await waitUntil(() => servings() === 2, kWait * 2, `a second "Serving" line; output:\n${session.out.slice(-300)}`);
        const newPort = Number([...session.out.matchAll(new RegExp(kServing.source, 'gm'))][1][1]);
        const index = await get(newPort, '/');
        const disk = fs.readFileSync(path.join(next, 'index.html'), 'latin1');
        expect(index.status === 200 && index.body.toString('latin1').startsWith(disk.slice(0, disk.lastIndexOf('</body>'))),
               `port ${newPort}: not the new project's index`);
        serving.port = newPort;
        serving.file = (name) => path.join(next, name);
    });
}

async function checkQuit(checks, serving) {
    const {session, port, file, first, second, quiet} = serving;
    await checks.step('q ends the program beside a trickling client and a fast download of 1 GB; its status counts the problem; the port is free', async () => {
        for (const socket of [first.socket, second.socket, ...quiet]) socket.destroy();
        const trickling = trickle(port, 2, 50);
        fs.closeSync(fs.openSync(file('huge.zip'), 'w'));
        fs.truncateSync(file('huge.zip'), kGigabyte);
        const fast = download(port, '/huge.zip');
        await waitUntil(() => fast.received > 0, kWait, 'the download\'s first bytes');
        await sleep(300);
        const start = Date.now();
        session.send('q\n');
        const status = await Promise.race([session.ended, sleep(kWait).then(() => 'running')]);
        expect(status === 1, `exit status ${status} after ${Date.now() - start} ms; stderr: ${session.err}`);
        trickling.end();
        await within(fast.ended, kWait);
        expect(fast.received < kGigabyte, `the download was done before the program ended`);
        // Another program may take the port once it is free: it is
        // asked for a while.
        expect(await waitUntil(() => portIsFree(port), kWait, `port ${port} free`), 'port taken');
        expect(session.out.endsWith('\n') && !/unknown/.test(session.err), `stderr: ${session.err}`);
    });
}

const kStepsOverHttp = [
    checkIndexAsOnDisk, checkContentTypes, checkPathsStayInside, checkOwnNamesOnly, checkOtherMethods,
    checkLongHeads, checkBoundedMemory, checkSmallerRules, checkCrowd, checkFairTurns, checkCaps,
    checkKeepAlive, checkTwoStreams,
    checkSilentClient, checkPageAdded, checkManySaves, checkTemplateSteps, checkProblemBuild,
    checkBuildCommand, checkSecondProgram, checkNewProjectServed, checkQuit,
];

async function checkOverHttp(options, checks) {
    const parent = newFolder('http');
    const project = path.join(parent, 'project');
    fs.mkdirSync(project);
    fs.writeFileSync(path.join(parent, 'outside.txt'), 'secret outside the project');
    const session = await serveNewProject(options, project);
    const serving = {
        options, parent, project, session, port: 0, file: (name) => path.join(project, name),
        first: null, second: null, quiet: [], build: 0,
    };
    try {
        await checkServingLine(checks, serving);
        if (!serving.port) return;
        for (const step of kStepsOverHttp) await step(checks, serving);
    } finally {
        session.child.kill('SIGKILL');
        fs.rmSync(parent, {recursive: true, force: true});
    }
}

// A project folder removed while it is served: no build writes into it
// again, and the program says so.
async function checkFolderRemoved(options, checks) {
    const parent = newFolder('gone');
    const project = path.join(parent, 'project');
    fs.mkdirSync(project);
    const session = await serveNewProject(options, project);
    try {
        await checks.step('the project folder removed while serving: nothing is written back', async () => {
            await servingPort(session);
            fs.rmSync(project, {recursive: true, force: true});
            await waitUntil(() => /is gone: nothing was built/.test(session.out + session.err), kWait,
                            `the message; output:\n${session.out}${session.err}`);
            await sleep(500);
            expect(!fs.existsSync(project), `written back: ${fs.existsSync(project) && fs.readdirSync(project)}`);
            session.send('q\n');
            await within(session.ended, 5000);
        });
    } finally {
        session.child.kill('SIGKILL');
        fs.rmSync(parent, {recursive: true, force: true});
    }
}

// On a terminal (util-linux's script gives the program one), the prompt
// follows the message of each rebuild on a change.
async function checkPromptOnTerminal(options, checks) {
    if (options.wine || !fs.existsSync('/usr/bin/script')) return;
    const folder = newFolder('terminal');
    const child = spawn('/usr/bin/script', ['-qfec', options.program, '/dev/null'], {
        cwd: folder,
        env: {...process.env, PAGLOOM_NO_BROWSER: '1'},
        stdio: ['pipe', 'pipe', 'pipe'],
    });
    let out = '';
    child.stdout.on('data', (data) => { out += data.toString('latin1').replace(/\r\n/g, '\n'); });
    const ended = new Promise((resolve) => child.on('exit', resolve));
    try {
        await checks.step('on a terminal, the prompt comes again after each rebuild\'s message', async () => {
            child.stdin.write('2\nsite\n4\n');
            await waitUntil(() => kServing.test(out), 30000, `serving; output:\n${out}`);
            for (const mark of ['one', 'two']) {
                const before = out.length;
                fs.appendFileSync(path.join(folder, 'site.build.txt'), `${mark}\r\n`);
                await waitUntil(() => /Generated \d+ webpages \+ index[^]*\n> $/.test(out.slice(before)), kWait,
                                `the prompt after the rebuild; output:\n${out.slice(before)}`);
            }
            child.stdin.write('q\n');
            await within(ended, 5000);
        });
    } finally {
        child.kill('SIGKILL');
        fs.rmSync(folder, {recursive: true, force: true});
    }
}

// --- the checks in Chromium ---------------------------------------------------

// Each step in Chromium is given the checks and a preview record: the
// program's session serving a new project in parent; the port and origin it
// serves; rebound, a name that a hostile DNS server would point at
// 127.0.0.1; the browser, its context and the route that answers the
// framework's addresses there; the open index page, the exceptions of every
// page the steps open (errors), markPage() and reloaded(), which tell
// whether the page has reloaded since its mark; file(name) in the project;
// and the folder of the screenshots (artifacts).
async function openPreview({session, parent, artifacts, rebound, browser, framework}) {
    const port = await servingPort(session);
    const origin = `http://127.0.0.1:${port}`;
    const context = await browser.newContext({viewport: {width: 360, height: 640}});
    const routeRequest = async (route) => {
        const address = route.request().url();
        if (address.startsWith(origin + '/') || address.startsWith(`http://${rebound}:${port}/`))
            return route.continue();
        const found = framework.file(address) || standInPicture(address);
        if (found) return route.fulfill({status: 200, contentType: found.contentType, body: found.body});
        return route.abort('blockedbyclient');
    };
    await context.route('**/*', routeRequest);
    const page = await context.newPage();
    const errors = [];
    reportExceptions(page, errors);
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.pagloomPreview && window.pagloomPreview.build);
    return {
        session, parent, artifacts, rebound, browser, port, origin, context, routeRequest, page, errors,
        file: (name) => path.join(parent, name),
        // A mark that a reload takes away.
        markPage: () => page.evaluate(() => { window.notReloaded = true; }),
        reloaded: () => page.evaluate(() => !window.notReloaded),
    };
}

// Nine more tabs beside first in browserContext, whose events must come
// the way events says; a change of words[0] to words[1] in the footer must
// reload all ten. Gives the tabs.
async function openTenTabs({origin, errors, file}, browserContext, first, events, words) {
    const tabs = [first];
    for (let i = 1; i < 10; i += 1) {
        const tab = await browserContext.newPage();
        reportExceptions(tab, errors);
        await tab.goto(`${origin}/page${1 + (i % 3)}.html`, {timeout: kWait});
        tabs.push(tab);
    }
    for (const tab of tabs) {
        await tab.waitForFunction(() => window.pagloomPreview && window.pagloomPreview.build, null, {timeout: kWait});
        const way = await tab.evaluate(() => window.pagloomPreview.events);
        expect(way === events, `a tab's events come ${way}`);
        await tab.evaluate(() => { window.notReloaded = true; });
    }
    const footer = file('templates/site.footer.html');
    fs.writeFileSync(footer, fs.readFileSync(footer, 'latin1').replace(words[0], words[1]), 'latin1');
    for (const [i, tab] of tabs.entries()) {
        await tab.waitForFunction((text) => !window.notReloaded && document.body &&
                                  document.body.innerText.includes(text), words[1], {timeout: kWait * 2})
            .catch(() => { throw new Error(`tab ${i + 1} did not reload`); });
    }
    return tabs;
}

async function checkReloadOnNewPage(checks, preview) {
    const {parent, page, markPage, reloaded} = preview;
    await checks.step('a page added to the script: the open index reloads and lists it', async () => {
        await markPage();
        addPage(parent);
        await page.waitForFunction(() => document.body.innerText.includes('Fresh'), null, {timeout: kWait});
        expect(await reloaded(), 'the text came without a reload');
    });
}

async function checkReloadOnTemplate(checks, preview) {
    const {page, file, markPage, reloaded} = preview;
    await checks.step('a template change: the open page reloads and shows it', async () => {
        await markPage();
        const footer = file('templates/site.footer.html');
        fs.writeFileSync(footer, fs.readFileSync(footer, 'latin1').replace('written in his spare time', 'written at night'), 'latin1');
        await page.waitForFunction(() => document.body.innerText.includes('written at night'), null, {timeout: kWait});
        expect(await reloaded(), 'the text came without a reload');
    });
}

async function checkOverlay(checks, preview) {
    const {session, artifacts, page, file, markPage} = preview;
    await checks.step('a build with a problem shows its message over the page until closed; the clean build removes it', async () => {
        const header = file('templates/site.header.html');
        fs.renameSync(header, header + '.away');
        const overlay = page.locator('#pagloom-problems');
        await overlay.waitFor({state: 'visible', timeout: kWait});
        const text = await overlay.innerText();
        expect(text.includes('Problems:') && text.includes('site.header.html'), `overlay: ${text}`);
        const box = await overlay.boundingBox();
        expect(box && box.width >= 300 && box.y <= 1, `overlay box ${JSON.stringify(box)}`);
        await page.screenshot({path: path.join(artifacts, 'serve-overlay.png')});
        // Closed, it stays away after a build with the same list.
        await page.click('#pagloom-problems-close');
        await overlay.waitFor({state: 'detached', timeout: kWait});
        await markPage();
        session.send('3\n');
        await page.waitForFunction(() => !window.notReloaded && window.pagloomPreview &&
                                   window.pagloomPreview.build, null, {timeout: kWait});
        await sleep(300);
        expect(!(await overlay.count()), 'the closed overlay came back for the same list');
        await markPage();
        fs.renameSync(header + '.away', header);
        await page.waitForFunction(() => !window.notReloaded && window.pagloomPreview &&
                                   window.pagloomPreview.build, null, {timeout: kWait});
        await sleep(300);
        expect(!(await page.locator('#pagloom-problems').count()), 'the overlay is still there');
    });
}

async function checkOverlayAgain(checks, preview) {
    const {page, file, markPage} = preview;
    await checks.step('the same list after a clean build shows again', async () => {
        const header = file('templates/site.header.html');
        fs.renameSync(header, header + '.away');
        const overlay = page.locator('#pagloom-problems');
        await overlay.waitFor({state: 'visible', timeout: kWait});
        await markPage();
        fs.renameSync(header + '.away', header);
        await overlay.waitFor({state: 'detached', timeout: kWait});
        await page.waitForFunction(() => !window.notReloaded && window.pagloomPreview &&
                                   window.pagloomPreview.build, null, {timeout: kWait});
    });
}

async function checkTenTabs(checks, preview) {
    const {artifacts, context, page} = preview;
    await checks.step('ten tabs of one browser share one connection for the events and all reload', async () => {
        const tabs = await openTenTabs(preview, context, page, 'shared', ['written at night', 'written at dawn']);
        await tabs[9].screenshot({path: path.join(artifacts, 'serve-tenth-tab.png')});
        for (const tab of tabs.slice(1)) await tab.close();
    });
}

// Some mobile browsers have no shared workers.
async function checkTenTabsWithoutSharedWorkers(checks, preview) {
    const {browser, routeRequest, origin, errors} = preview;
    await checks.step('without shared workers, ten tabs share one page\'s connection and all reload', async () => {
        const plain = await browser.newContext({viewport: {width: 360, height: 640}});
        await plain.route('**/*', routeRequest);
        await plain.addInitScript(() => { delete window.SharedWorker; });
        const first = await plain.newPage();
        reportExceptions(first, errors);
        await first.goto(`${origin}/`);
        await openTenTabs(preview, plain, first, 'channel', ['written at dawn', 'written at noon']);
        await plain.close();
    });
}

async function checkReboundName(checks, preview) {
    const {rebound, port, origin, context} = preview;
    await checks.step('a page at a rebound name gets 421 and nothing; another site gets no events', async () => {
        const other = await context.newPage();
        const answer = await other.goto(`http://${rebound}:${port}/`);
        expect(answer.status() === 421, `the rebound index: ${answer.status()}`);
        const read = await other.evaluate(async () => {
            const env = await fetch('/site.build.txt');
            return `${env.status} ${(await env.text()).includes('PAGENAME') ? 'with the script' : ''}`;
        });
        expect(read === '421 ', `the script from the rebound page: ${read}`);
        const events = await other.evaluate((address) => new Promise((resolve) => {
            const source = new EventSource(address);
            source.addEventListener('build', () => { source.close(); resolve('events'); });
            source.onerror = () => { if (source.readyState === EventSource.CLOSED) resolve('refused'); };
            setTimeout(() => { source.close(); resolve('no answer'); }, 3000);
        }), `${origin}/.pagloom/events`);
        expect(events === 'refused', `the events from another site: ${events}`);
        await other.close();
    });
}

async function checkNoScriptErrors(checks, preview) {
    const {errors} = preview;
    await checks.step('no script errors in the page', async () => {
        expect(errors.length === 0, errors.join('\n'));
    });
}

const kStepsInChromium = [
    checkReloadOnNewPage, checkReloadOnTemplate, checkOverlay, checkOverlayAgain, checkTenTabs,
    checkTenTabsWithoutSharedWorkers, checkReboundName, checkNoScriptErrors,
];

async function checkInChromium(options, checks) {
    const {chromium} = await import('playwright-core');
    const executablePath = findChromium();
    if (!executablePath) throw new Error('no chromium on PATH');
    const framework = frameworkSource();
    console.log(`# ${framework.description}`);
    const parent = newFolder('browser');
    const artifacts = options.artifacts || path.join(parent, 'shots');
    fs.mkdirSync(artifacts, {recursive: true});
    const session = await serveNewProject(options, parent);
    const rebound = 'rebound.example';
    const browser = await chromium.launch({executablePath,
                                           args: ['--no-sandbox', `--host-resolver-rules=MAP ${rebound} 127.0.0.1`]});
    try {
        const preview = await openPreview({session, parent, artifacts, rebound, browser, framework});
        for (const step of kStepsInChromium) await step(checks, preview);
        session.send('q\n');
        await within(session.ended, 10000);
    } finally {
        await browser.close();
        session.child.kill('SIGKILL');
        fs.rmSync(parent, {recursive: true, force: true});
    }
}

const options = readOptions(process.argv.slice(2));
const checks = createChecks();
try {
    if (options.browser)
        await checkInChromium(options, checks);
    else {
        await checkOverHttp(options, checks);
        await checkFolderRemoved(options, checks);
        await checkPromptOnTerminal(options, checks);
    }
} catch (error) {
    await checks.step('the test itself', () => { throw error; });
}
console.log(`${checks.passed()} passed, ${checks.failed()} failed`);
process.exit(checks.failed() === 0 && checks.passed() > 0 ? 0 : 1);
