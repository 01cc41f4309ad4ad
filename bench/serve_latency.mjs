// bench/serve_latency.mjs -- how fast the live preview answers beside what
// a client or a local process may do: the figures that the serve test
// (tests/browser/serve_test.mjs) no longer asserts, as a loaded machine
// would fail them.
//
//   node bench/serve_latency.mjs --program PATH [--wine WINE_ENV_SH] [--rounds 5]
//
// Lays out a new project with the program in a scratch folder, serves it
// ("4", PAGLOOM_NO_BROWSER set) and prints, in milliseconds, the median
// and the slowest of the rounds for: a request on a kept-alive connection
// (50 in a row); a page beside 40 trickling clients, 40 event streams and
// 1,100 idle connections; a page beside 32 readers that read nothing of a
// 40 MB file and a fast one; a page beside a fast download of 1 GB; and,
// last, "q" beside a trickling client and that download, until the
// program has ended. With --wine, PATH is pagloom-console.exe, run under
// Wine by scripts/wine_env.sh run. Only Node's own modules are used.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const kUsage = 'usage: node bench/serve_latency.mjs --program PATH [--wine WINE_ENV_SH] [--rounds N]';
const kServing = /^Serving http:\/\/127\.0\.0\.1:(\d+)\/ \(q to stop\)$/m;
const kGigabyte = 1024 * 1024 * 1024;
const kHead = 'Host: 127.0.0.1\r\nConnection: close\r\n';

function readOptions(argv) {
    const options = {program: '', wine: '', rounds: 5};
    for (let i = 0; i < argv.length; i += 2) {
        const value = argv[i + 1];
        if (value === undefined) throw new Error(kUsage);
        if (argv[i] === '--program') options.program = path.resolve(value);
        else if (argv[i] === '--wine') options.wine = path.resolve(value);
        else if (argv[i] === '--rounds') options.rounds = Number(value);
        else throw new Error(kUsage);
    }
    if (!options.program || !(options.rounds > 0)) throw new Error(kUsage);
    return options;
}

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));
const now = () => Number(process.hrtime.bigint()) / 1e6;

async function waitUntil(condition, milliseconds, what) {
    const end = Date.now() + milliseconds;
    for (;;) {
        const value = await condition();
        if (value) return value;
        if (Date.now() > end) throw new Error(`not within ${milliseconds} ms: ${typeof what === 'function' ? what() : what}`);
        await sleep(10);
    }
}

function startProgram(options, folder) {
    const command = options.wine || options.program;
    const args = options.wine ? ['run', options.program] : [];
    const child = spawn(command, args, {
        cwd: folder,
        env: {...process.env, PAGLOOM_NO_BROWSER: '1'},
        stdio: ['pipe', 'pipe', 'inherit'],
    });
    const session = {child, out: ''};
    child.stdout.on('data', (data) => { session.out += data.toString('latin1'); });
    session.ended = new Promise((resolve) => child.on('exit', resolve));
    return session;
}

// The time until a GET of the target on a connection of its own has been
// answered whole.
function timedGet(port, target) {
    return new Promise((resolve, reject) => {
        const start = now();
        const socket = net.connect(port, '127.0.0.1', () => socket.write(`GET ${target} HTTP/1.1\r\n${kHead}\r\n`));
        socket.on('data', () => {});
        socket.on('error', reject);
        socket.on('close', () => resolve(now() - start));
    });
}

// Each answer's time on one kept-alive connection, count in a row.
function keptAlive(port, target, count) {
    return new Promise((resolve, reject) => {
        const socket = net.connect(port, '127.0.0.1');
        socket.setNoDelay(true);
        const times = [];
        let text = '';
        let start = 0;
        const ask = () => {
            start = now();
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
            times.push(now() - start);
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

function sockets(port, count, onConnect = () => {}) {
    return Array.from({length: count}, () => {
        const socket = net.connect(port, '127.0.0.1', () => onConnect(socket));
        socket.on('error', () => {});
        socket.on('data', () => {});
        return socket;
    });
}

function trickle(port, count) {
    const bytes = `GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n${'X: y\r\n'.repeat(50)}`;
    return sockets(port, count, (socket) => {
        let at = 0;
        socket.timer = setInterval(() => { if (at < bytes.length) socket.write(bytes[at++]); }, 100);
        socket.on('close', () => clearInterval(socket.timer));
    });
}

// A download read as fast as it comes, by a process of its own.
function fastDownload(port, target) {
    const reader = `const s = require('net').connect(${port}, '127.0.0.1', () => ` +
        `s.write('GET ${target} HTTP/1.1\\r\\nHost: 127.0.0.1\\r\\nConnection: close\\r\\n\\r\\n'));` +
        `let n = 0; s.on('data', (d) => { if (!n) console.log('started'); n += d.length; });`;
    const child = spawn(process.execPath, ['-e', reader], {stdio: ['ignore', 'pipe', 'inherit']});
    const run = {child, started: false};
    child.stdout.on('data', () => { run.started = true; });
    return run;
}

const end = (list) => list.forEach((socket) => socket.destroy());

async function figures(port, folder) {
    const keep = (await keptAlive(port, '/t.txt', 50)).sort((a, b) => a - b);
    const row = {keepAlive: keep[25]};

    const crowd = [...trickle(port, 40),
                   ...sockets(port, 40, (s) => s.write('GET /.pagloom/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n')),
                   ...sockets(port, 1100)];
    await sleep(1000);
    row.crowd = await timedGet(port, '/page1.html');
    end(crowd);

    const stalled = sockets(port, 32, (s) => {
        s.write(`GET /large.zip HTTP/1.1\r\n${kHead}\r\n`);
        s.pause();
    });
    await sleep(500);
    const reader = fastDownload(port, '/large.zip');
    await waitUntil(() => reader.started, 20000, 'the fast reader');
    row.stalled = await timedGet(port, '/index.html');
    reader.child.kill('SIGKILL');
    end(stalled);

    const fast = fastDownload(port, '/huge.zip');
    await waitUntil(() => fast.started, 20000, 'the download of 1 GB');
    row.download = await timedGet(port, '/index.html');
    fast.child.kill('SIGKILL');
    await sleep(300);
    return row;
}

async function serveProject(options, folder) {
    const session = startProgram(options, folder);
    session.child.stdin.write('2\nsite\n4\n');
    const match = await waitUntil(() => kServing.exec(session.out), 60000,
                                  () => `a "Serving" line; output:\n${session.out}`);
    return {session, port: Number(match[1])};
}

function layOut(folder) {
    fs.writeFileSync(path.join(folder, 't.txt'), 'kept alive\n');
    fs.writeFileSync(path.join(folder, 'large.zip'), Buffer.alloc(40 * 1024 * 1024, 'q'));
    fs.closeSync(fs.openSync(path.join(folder, 'huge.zip'), 'w'));
    fs.truncateSync(path.join(folder, 'huge.zip'), kGigabyte);
}

async function quitTime(options, parent, round) {
    const folder = path.join(parent, `quit${round}`);
    fs.mkdirSync(folder);
    const {session, port} = await serveProject(options, folder);
    layOut(folder);
    const tricklers = trickle(port, 2);
    const fast = fastDownload(port, '/huge.zip');
    await waitUntil(() => fast.started, 20000, 'the download of 1 GB');
    await sleep(300);
    const start = now();
    session.child.stdin.write('q\n');
    await session.ended;
    const took = now() - start;
    fast.child.kill('SIGKILL');
    end(tricklers);
    return took;
}

function print(what, values) {
    const sorted = [...values].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    console.log(`${what.padEnd(58)} median ${median.toFixed(2).padStart(8)} ms, slowest ${
        sorted[sorted.length - 1].toFixed(2).padStart(8)} ms`);
}

async function main() {
    const options = readOptions(process.argv.slice(2));
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pagloom-serve-latency-'));
    try {
        const {session, port} = await serveProject(options, folder);
        layOut(folder);
        const rows = [];
        for (let round = 0; round < options.rounds; round += 1) rows.push(await figures(port, folder));
        session.child.stdin.write('q\n');
        await session.ended;
        const quits = [];
        for (let round = 0; round < options.rounds; round += 1) quits.push(await quitTime(options, folder, round));
        console.log(`== serve, ${options.rounds} rounds, ${os.cpus().length} cores${options.wine ? ', under Wine' : ''}`);
        print('a request on a kept-alive connection (median of 50)', rows.map((r) => r.keepAlive));
        print('a page beside 40 trickling, 40 streams, 1,100 idle', rows.map((r) => r.crowd));
        print('a page beside 32 stalled readers and a fast one', rows.map((r) => r.stalled));
        print('a page beside a fast download of 1 GB', rows.map((r) => r.download));
        print('q beside a trickling client and that download, to the end', quits);
    } finally {
        fs.rmSync(folder, {recursive: true, force: true});
    }
}

main().catch((error) => {
    console.error(error.message);
    process.exit(1);
});
