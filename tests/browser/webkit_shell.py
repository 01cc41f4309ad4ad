#!/usr/bin/python3
"""The browser that WebKitWebDriver drives for the browser test: WebKitGTK
(libwebkit2gtk-4.1) in a window that is the web view alone, of a phone's
size, with no toolbar around it (MiniBrowser's cannot be narrower than
447 pixels).

    webkit_shell.py --automation --proxy=URL [--size=WIDTHxHEIGHT]

Every request goes to the proxy at URL, https ones through CONNECT, and the
proxy's certificate is accepted whatever it is: the test's own server
answers the framework's addresses. Console messages, errors included, go to
standard output, which WebKitWebDriver passes on.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402

NAME = "pagloom-webkit-shell"


def main():
    proxy = None
    width, height = 360, 640
    for arg in sys.argv[1:]:
        if arg.startswith("--proxy="):
            proxy = arg[len("--proxy="):]
        elif arg.startswith("--size="):
            width, height = (int(n) for n in arg[len("--size="):].split("x"))

    context = WebKit2.WebContext.get_default()
    context.set_automation_allowed(True)
    data = context.get_website_data_manager()
    if proxy:
        data.set_network_proxy_settings(WebKit2.NetworkProxyMode.CUSTOM,
                                        WebKit2.NetworkProxySettings.new(proxy, None))
    data.set_tls_errors_policy(WebKit2.TLSErrorsPolicy.IGNORE)

    def create_web_view(session):
        view = WebKit2.WebView(web_context=context, is_controlled_by_automation=True)
        view.get_settings().set_enable_write_console_messages_to_stdout(True)
        window = Gtk.Window()
        window.set_default_size(width, height)
        window.add(view)
        view.connect("close", lambda _: window.destroy())
        window.show_all()
        return view

    def automation_started(_, session):
        info = WebKit2.ApplicationInfo()
        info.set_name(NAME)
        # The version WebKitWebDriver reports is the engine's.
        info.set_version(WebKit2.get_major_version(), WebKit2.get_minor_version(),
                         WebKit2.get_micro_version())
        session.set_application_info(info)
        session.connect("create-web-view", create_web_view)

    context.connect("automation-started", automation_started)
    Gtk.main()


if __name__ == "__main__":
    main()
