// tests/browser/preview_scripts_test.mjs -- the live preview's scripts
// (resources/preview_reload.js and resources/preview_events_worker.js) on
// their own, each run in a context of Node's vm with stand-ins for what the
// browser gives it: the worker's list of open pages (a page gone twice, and
// a page back from the back-forward cache), and the page's side (reload on
// another build, the overlay and its closing, one listener per window, and
// each of the three ways to the events). serve_test.mjs --browser runs them
// in Chromium against the real program.
//
//   node preview_scripts_test.mjs
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import vm from 'node:vm';

import {createChecks, expect} from './support.mjs';

const kResources = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'resources');
const kWorker = fs.readFileSync(path.join(kResources, 'preview_events_worker.js'), 'utf8');
const kReload = fs.readFileSync(path.join(kResources, 'preview_reload.js'), 'utf8');

// An EventSource that the test feeds: each instance in sources.
function eventSources() {
    const sources = [];
    class EventSource {
        constructor(url) {
            this.url = url;
            this.listeners = {};
            this.closed = false;
            sources.push(this);
        }
        addEventListener(name, listener) { this.listeners[name] = listener; }
        close() { this.closed = true; }
        emit(data) { this.listeners.build({data}); }
    }
    return {EventSource, sources};
}

// A message port of one page: what it was sent, and what it sends.
function pagePort() {
    return {
        received: [],
        closed: false,
        onmessage: null,
        postMessage(data) { this.received.push(data); },
        start() {},
        close() { this.closed = true; },
        say(data) { this.onmessage({data}); },
    };
}

function runWorker() {
    const {EventSource, sources} = eventSources();
    const context = vm.createContext({EventSource});
    vm.runInContext(kWorker, context);
    const connect = () => {
        const port = pagePort();
        context.onconnect({ports: [port]});
        return port;
    };
    return {connect, source: sources[0], sources};
}

async function checkWorker(checks) {
    await checks.step('worker: one stream, each build to every open page, the last to a page that comes', async () => {
        const worker = runWorker();
        expect(worker.sources.length === 1 && worker.source.url === '/.pagloom/events', 'one stream of events');
        const a = worker.connect();
        const b = worker.connect();
        expect(a.received.length === 0, 'a build before any event');
        worker.source.emit('1\n');
        expect(a.received.join() === '1\n' && b.received.join() === '1\n', 'the build to both pages');
        const c = worker.connect();
        expect(c.received.join() === '1\n', 'the last build to a page that comes');
    });
    await checks.step('worker: a page gone twice leaves only itself, and comes back from the back-forward cache', async () => {
        const worker = runWorker();
        const [a, b, c] = [worker.connect(), worker.connect(), worker.connect()];
        a.say('gone');
        a.say('gone');  // hidden again after a back-forward restore
        worker.source.emit('2\n');
        expect(a.received.length === 0, 'a page that is gone got a build');
        expect(b.received.join() === '2\n' && c.received.join() === '2\n',
               `the other pages: ${JSON.stringify([b.received, c.received])}`);
        a.say('here');
        expect(a.received.join() === '2\n', 'a page back gets the last build at once');
        a.say('here');
        worker.source.emit('3\n');
        expect(a.received.join() === '2\n,3\n', `a page back twice is told once: ${JSON.stringify(a.received)}`);
        expect(b.received.join() === '2\n,3\n', 'the others still told');
    });
}

// A DOM element enough for the overlay: children, attributes, text, the
// close button's click.
function element(tag) {
    return {
        tag,
        id: '',
        children: [],
        attributes: {},
        listeners: {},
        parentNode: null,
        textContent: '',
        setAttribute(name, value) { this.attributes[name] = value; },
        appendChild(child) {
            child.parentNode = this;
            this.children.push(child);
            return child;
        },
        removeChild(child) {
            this.children = this.children.filter((other) => other !== child);
            child.parentNode = null;
        },
        addEventListener(name, listener) { this.listeners[name] = listener; },
        get lastChild() { return this.children[this.children.length - 1]; },
    };
}

// The page's script in a window of its own, served with build 3, with
// shared workers or not, and Web Locks with BroadcastChannel or not.
function runPage({sharedWorker = true, channel = false, runs = 1} = {}) {
    const {EventSource, sources} = eventSources();
    const body = element('body');
    const storage = {};
    const page = {
        reloads: 0, workers: [], channels: [], locks: [], listeners: {}, body, sources,
        overlay: () => body.children.find((child) => child.id === 'pagloom-problems'),
    };
    const window = {
        addEventListener(name, listener) { page.listeners[name] = listener; },
    };
    const globals = {
        window,
        document: {
            currentScript: {getAttribute: (name) => (name === 'data-build' ? '3' : null)},
            createElement: element,
            body,
        },
        location: {reload: () => { page.reloads += 1; }},
        sessionStorage: {
            getItem: (key) => (key in storage ? storage[key] : null),
            setItem: (key, value) => { storage[key] = String(value); },
            removeItem: (key) => { delete storage[key]; },
        },
        navigator: channel ? {locks: {request: (name, granted) => { page.locks.push(name); granted(); }}} : {},
        EventSource,
    };
    if (sharedWorker) {
        window.SharedWorker = globals.SharedWorker = class {
            constructor(url) {
                this.url = url;
                this.port = pagePort();
                page.workers.push(this);
            }
        };
    }
    if (channel) {
        window.BroadcastChannel = globals.BroadcastChannel = class {
            constructor(name) {
                this.name = name;
                this.sent = [];
                this.closed = false;
                page.channels.push(this);
            }
            postMessage(data) { this.sent.push(data); }
            close() { this.closed = true; }
        };
    }
    const context = vm.createContext(globals);
    for (let i = 0; i < runs; i += 1) vm.runInContext(kReload, context);
    page.preview = window.pagloomPreview;
    return page;
}

async function checkPage(checks) {
    await checks.step('page: the build it shows stays, another reloads it and closes its port', async () => {
        const page = runPage({runs: 2});
        expect(page.workers.length === 1 && page.workers[0].url === '/.pagloom/events-worker.js',
               `${page.workers.length} workers for a tag run twice`);
        expect(page.preview.events === 'shared', `events through ${page.preview.events}`);
        const port = page.workers[0].port;
        port.say('3\n');
        expect(page.reloads === 0 && !page.overlay(), 'the same build reloads or shows an overlay');
        port.say('4\n');
        expect(page.reloads === 1 && port.closed, `another build: ${page.reloads} reloads, port closed ${port.closed}`);
    });
    await checks.step('page: the problems over the page; closed, the same list stays away and another comes', async () => {
        const page = runPage();
        const port = page.workers[0].port;
        port.say('3\nsite.build.txt\n\nProblems:\ncannot read x');
        const overlay = page.overlay();
        expect(overlay && overlay.attributes.role === 'alert', 'no overlay with its role');
        expect(overlay.lastChild.textContent === 'site.build.txt\n\nProblems:\ncannot read x',
               `overlay text: ${overlay.lastChild.textContent}`);
        const close = overlay.children.find((child) => child.id === 'pagloom-problems-close');
        close.listeners.click();
        expect(!page.overlay(), 'closed, the overlay is still there');
        port.say('3\nsite.build.txt\n\nProblems:\ncannot read x');
        expect(!page.overlay(), 'the same list came again');
        port.say('3\nsite.build.txt\n\nProblems:\ncannot read y');
        expect(page.overlay() && page.overlay().lastChild.textContent.endsWith('read y'), 'another list stays away');
        port.say('3\n');
        expect(!page.overlay(), 'a build without problems leaves the overlay');
    });
    await checks.step('page: hidden it tells the worker it is gone, back from the cache that it is here', async () => {
        const page = runPage();
        const port = page.workers[0].port;
        page.listeners.pagehide({persisted: true});
        page.listeners.pageshow({persisted: false});
        page.listeners.pageshow({persisted: true});
        expect(port.received.join() === 'gone,here', `told the worker: ${JSON.stringify(port.received)}`);
    });
    await checks.step('page: without shared workers one page holds the stream and passes each build on', async () => {
        const page = runPage({sharedWorker: false, channel: true});
        expect(page.preview.events === 'channel' && page.locks.join() === 'pagloom-events',
               `events through ${page.preview.events}, locks ${page.locks}`);
        const [channel] = page.channels;
        expect(channel.sent.join() === 'hello', `the page asked: ${channel.sent}`);
        const [source] = page.sources;
        source.emit('3\n');
        expect(channel.sent.join() === 'hello,3\n', `passed on: ${JSON.stringify(channel.sent)}`);
        channel.onmessage({data: 'hello'});
        expect(channel.sent[channel.sent.length - 1] === '3\n', 'a page that joins is given the last build');
        source.emit('5\n');
        expect(page.reloads === 1 && channel.closed && source.closed, 'another build closes both and reloads');
    });
    await checks.step('page: with neither, its own stream', async () => {
        const page = runPage({sharedWorker: false});
        expect(page.preview.events === 'own' && page.sources.length === 1, `events through ${page.preview.events}`);
        page.sources[0].emit('4\n');
        expect(page.reloads === 1 && page.sources[0].closed, 'another build reloads');
    });
}

async function main() {
    const checks = createChecks('preview scripts');
    await checkWorker(checks);
    await checkPage(checks);
    console.log(`${checks.passed()} passed, ${checks.failed()} failed`);
    process.exit(checks.failed() === 0 ? 0 : 1);
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
