// pagloom's live preview: reload on every rebuild, the build's problems over the page.
//
// The page keeps the number of the build it shows, reloads when the events
// name another, and shows the problems and warnings of the build it shows
// over the page, until closed; closed, the same list stays away in that tab
// until a build brings another. A browser keeps only six connections to one
// server, so the events of all its open pages of the preview come through
// one: a shared worker's, else the one page that holds a lock (Web Locks)
// passes them on to the others over a BroadcastChannel, and a page that
// joins asks it for the last; where neither exists each page has its own.
// One listener per window, however often the tag runs (a page loaded by
// jQuery Mobile's Ajax).
(function () {
    'use strict';
    if (window.pagloomPreview) return;
    var tag = document.currentScript;
    var preview = window.pagloomPreview = {build: tag ? tag.getAttribute('data-build') : null, events: ''};
    var overlay = null;
    var dismissedKey = 'pagloom-dismissed';
    function dismissed() {
        try { return sessionStorage.getItem(dismissedKey); } catch (e) { return null; }
    }
    function remember(text) {
        try {
            if (text === null) sessionStorage.removeItem(dismissedKey);
            else sessionStorage.setItem(dismissedKey, text);
        } catch (e) {}
    }
    function hide() {
        if (overlay) overlay.parentNode.removeChild(overlay);
        overlay = null;
    }
    function show(text) {
        if (text !== dismissed()) remember(null);
        if (!text || text === dismissed()) return hide();
        if (!overlay) {
            overlay = document.createElement('div');
            overlay.id = 'pagloom-problems';
            overlay.setAttribute('role', 'alert');
            overlay.setAttribute('style', 'position:fixed;left:0;right:0;top:0;z-index:2147483647;' +
                'margin:0;padding:12px 44px 12px 12px;max-height:100%;overflow:auto;box-sizing:border-box;' +
                'background:#fff3cd;color:#000;border-bottom:3px solid #b00020;' +
                'font:14px/1.4 monospace;white-space:pre-wrap;text-align:left');
            var close = document.createElement('button');
            close.id = 'pagloom-problems-close';
            close.type = 'button';
            close.title = 'Close until the problems change';
            close.setAttribute('aria-label', 'Close');
            close.textContent = '\u00d7';
            close.setAttribute('style', 'position:absolute;top:4px;right:4px;width:36px;height:36px;' +
                'margin:0;padding:0;border:0;background:transparent;color:#000;font:24px/36px sans-serif;' +
                'cursor:pointer');
            close.addEventListener('click', function () {
                remember(overlay.lastChild.textContent);
                hide();
            });
            overlay.appendChild(close);
            overlay.appendChild(document.createElement('div'));
            (document.body || document.documentElement).appendChild(overlay);
        }
        overlay.lastChild.textContent = text;
    }
    function take(data, stop) {
        var lines = data.split('\n');
        var build = lines.shift();
        if (preview.build !== null && build !== preview.build) {
            stop();
            location.reload();
            return;
        }
        preview.build = build;
        show(lines.join('\n'));
    }
    if (window.SharedWorker) {
        try {
            var worker = new SharedWorker('/.pagloom/events-worker.js');
            var port = worker.port;
            port.onmessage = function (event) { take(event.data, function () { port.close(); }); };
            port.start();
            window.addEventListener('pagehide', function () { port.postMessage('gone'); });
            window.addEventListener('pageshow', function (event) {
                if (event.persisted) port.postMessage('here');
            });
            preview.events = 'shared';
            return;
        } catch (e) {}
    }
    if (window.BroadcastChannel && navigator.locks) {
        var channel = new BroadcastChannel('pagloom-events');
        var own = null;
        var last = null;
        var stop = function () {
            channel.close();
            if (own) own.close();
        };
        channel.onmessage = function (message) {
            if (message.data !== 'hello') take(message.data, stop);
            else if (own && last !== null) channel.postMessage(last);
        };
        navigator.locks.request('pagloom-events', function () {
            own = new EventSource('/.pagloom/events');
            own.addEventListener('build', function (event) {
                last = event.data;
                channel.postMessage(last);
                take(last, stop);
            });
            return new Promise(function () {});  // held while the page stays
        });
        channel.postMessage('hello');
        preview.events = 'channel';
        return;
    }
    var events = new EventSource('/.pagloom/events');
    preview.events = 'own';
    events.addEventListener('build', function (event) { take(event.data, function () { events.close(); }); });
})();
