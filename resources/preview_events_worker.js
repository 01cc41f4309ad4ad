// pagloom's live preview: one connection for the events of all open pages.
// Each build is passed on to every open page, and the last one to a page
// that comes. A page says "gone" when it is hidden and "here" when it shows
// again from the browser's back-forward cache: a port leaves the list only
// when it is in it, so a page gone twice never takes another page's place.
'use strict';
var ports = [];
var last = null;
var events = new EventSource('/.pagloom/events');
events.addEventListener('build', function (event) {
    last = event.data;
    ports.forEach(function (port) { port.postMessage(last); });
});
// False when the port is in the list already.
function join(port) {
    if (ports.indexOf(port) >= 0) return false;
    ports.push(port);
    return true;
}
function leave(port) {
    var at = ports.indexOf(port);
    if (at >= 0) ports.splice(at, 1);
}
onconnect = function (event) {
    var port = event.ports[0];
    join(port);
    port.onmessage = function (message) {
        if (message.data === 'gone') leave(port);
        if (message.data === 'here' && join(port) && last !== null) port.postMessage(last);
    };
    port.start();
    if (last !== null) port.postMessage(last);
};
