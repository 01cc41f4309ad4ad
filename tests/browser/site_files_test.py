#!/usr/bin/python3
# tests/browser/site_files_test.py -- what a site with SITEURL: tells search
# engines and feed readers, read by real parsers: the README's main job
# (scripts/make_site.sh) with the sample script's SITEURL: and LANGUAGE:
# lines in use, then
# - sitemap.xml well-formed in the sitemaps.org 0.9 namespace, the index and
#   every page once, every address under the site's;
# - feed.xml read by Python's feedparser (Debian's python3-feedparser) with
#   no error, one entry per page, each with its title, link, id, date and
#   summary;
# - each page's JSON-LD parsed as JSON, a SoftwareApplication with its
#   fields (the index a WebSite);
# - each og:image an absolute address under the site's that the live
#   preview (command 4) serves as a picture.
#
#   /usr/bin/python3 site_files_test.py --program PATH
import argparse
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.request
import xml.etree.ElementTree as ElementTree

import feedparser

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE = 'https://www.example.com/'
SITEMAP = '{http://www.sitemaps.org/schemas/sitemap/0.9}'

failures = []


def check(condition, what):
    print(('ok      ' if condition else 'FAILED  ') + what)
    if not condition:
        failures.append(what)
    return condition


class HeadReader(html.parser.HTMLParser):
    """The page's <meta property> values, its language and its JSON-LD."""

    def __init__(self):
        super().__init__()
        self.properties = {}
        self.language = None
        self.scripts = []
        self._in_json = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'html':
            self.language = attrs.get('lang')
        if tag == 'meta' and 'property' in attrs:
            self.properties[attrs['property']] = attrs.get('content')
        if tag == 'meta' and attrs.get('name') == 'twitter:card':
            self.properties['twitter:card'] = attrs.get('content')
        self._in_json = tag == 'script' and attrs.get('type') == 'application/ld+json'
        if self._in_json:
            self.scripts.append('')

    def handle_data(self, data):
        if self._in_json:
            self.scripts[-1] += data

    def handle_endtag(self, tag):
        if tag == 'script':
            self._in_json = False


def make_site(program, folder):
    subprocess.run([os.path.join(ROOT, 'scripts', 'make_site.sh'), folder], check=True,
                   env={**os.environ, 'PAGLOOM_PROGRAM': program}, stdout=subprocess.DEVNULL)
    script = os.path.join(folder, 'site.build.txt')
    with open(script, 'rb') as file:
        text = file.read()
    text = text.replace(b'# SITEURL:', b'SITEURL:').replace(b'# LANGUAGE:en', b'LANGUAGE:en-GB')
    with open(script, 'wb') as file:
        file.write(text)
    built = subprocess.run([program, 'site.build.txt'], cwd=folder, stdin=subprocess.DEVNULL,
                           capture_output=True, check=True)
    check(b'Generated' in built.stdout, 'the site with SITEURL: builds')
    return len(re.findall(rb'^PAGENAME:', text, re.M))


def check_sitemap(folder, pages):
    tree = ElementTree.parse(os.path.join(folder, 'sitemap.xml'))
    root = tree.getroot()
    check(root.tag == SITEMAP + 'urlset', 'sitemap.xml: a urlset of the 0.9 namespace')
    addresses = [url.findtext(SITEMAP + 'loc') for url in root.findall(SITEMAP + 'url')]
    dates = [url.findtext(SITEMAP + 'lastmod') for url in root.findall(SITEMAP + 'url')]
    wanted = [SITE + 'index.html'] + [f'{SITE}page{n}.html' for n in range(1, pages + 1)]
    check(addresses == wanted, f'sitemap.xml: the index and every page once ({addresses})')
    check(all(address.startswith(SITE) for address in addresses),
          'sitemap.xml: every address under SITEURL:')
    check(all(re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ', date or '') for date in dates),
          'sitemap.xml: every lastmod a W3C date and time')


def check_feed(folder, pages, titles):
    feed = feedparser.parse(os.path.join(folder, 'feed.xml'))
    check(not feed.bozo, f'feed.xml: feedparser reads it with no error ({feed.get("bozo_exception")})')
    check(feed.version == 'atom10', f'feed.xml: Atom 1.0 ({feed.version})')
    check(len(feed.entries) == pages, f'feed.xml: one entry per page ({len(feed.entries)})')
    check(feed.feed.get('updated_parsed') is not None, "feed.xml: the feed's own date")
    for n, entry in enumerate(feed.entries, 1):
        check(entry.link == f'{SITE}page{n}.html', f'entry {n}: its link ({entry.link})')
        check(entry.title == titles[n - 1], f'entry {n}: its title ({entry.title})')
        check(entry.id.startswith(SITE + '#'), f'entry {n}: its id ({entry.id})')
        check(entry.get('updated_parsed') is not None and entry.get('summary'),
              f'entry {n}: its date and summary')


def read_head(folder, name):
    reader = HeadReader()
    with open(os.path.join(folder, name), encoding='utf-8') as file:
        reader.feed(file.read())
    return reader


def check_structured_data(folder, pages, versions):
    images = []
    for n in range(0, pages + 1):
        name = 'index.html' if n == 0 else f'page{n}.html'
        head = read_head(folder, name)
        check(head.language == 'en-GB', f'{name}: lang en-GB')
        check(len(head.scripts) == 1, f'{name}: one JSON-LD script')
        try:
            data = json.loads(head.scripts[0])
        except (ValueError, IndexError) as error:
            check(False, f'{name}: its JSON-LD parses ({error})')
            continue
        check(data.get('@context') == 'https://schema.org', f'{name}: schema.org')
        url = f'{SITE}{name}'
        if n == 0:
            check(data.get('@type') == 'WebSite' and data.get('url') == SITE and
                  data.get('name') and data.get('description'),
                  f'{name}: a WebSite with name, url and description ({data})')
        else:
            fields = ['name', 'description', 'url', 'image', 'downloadUrl']
            check(data.get('@type') == 'SoftwareApplication' and all(data.get(f) for f in fields),
                  f'{name}: a SoftwareApplication with {", ".join(fields)} ({data})')
            check(data.get('url') == url and data.get('isAccessibleForFree') is True,
                  f'{name}: its url, free')
            check(data.get('softwareVersion') == versions[n - 1],
                  f'{name}: softwareVersion {versions[n - 1]} ({data.get("softwareVersion")})')
            check(data.get('downloadUrl', '').startswith(SITE + 'zip/'), f'{name}: downloadUrl')
        image = head.properties.get('og:image')
        check(image is not None and image.startswith(SITE + 'img/'),
              f'{name}: og:image under the site ({image})')
        check(head.properties.get('og:url') == url, f'{name}: og:url')
        if image:
            images.append((name, image))
    return images


def check_served(program, folder, images):
    preview = subprocess.Popen([program, 'site.build.txt'], cwd=folder, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env={**os.environ, 'PAGLOOM_NO_BROWSER': '1'})
    try:
        preview.stdin.write(b'4\n')
        preview.stdin.flush()
        origin = None
        for line in preview.stdout:
            found = re.search(rb'Serving (http://127\.0\.0\.1:\d+/)', line)
            if found:
                origin = found.group(1).decode()
                break
        if not check(origin is not None, 'the preview serves the site'):
            return
        for name, image in images:
            address = origin + image[len(SITE):]
            with urllib.request.urlopen(address, timeout=30) as answer:
                check(answer.status == 200 and answer.headers['Content-Type'].startswith('image/'),
                      f'{name}: the preview serves its og:image {address}')
        for file, kind in [('sitemap.xml', 'application/xml'), ('feed.xml', 'application/atom+xml'),
                           ('robots.txt', 'text/plain')]:
            with urllib.request.urlopen(origin + file, timeout=30) as answer:
                check(answer.headers['Content-Type'].startswith(kind),
                      f'the preview serves {file} as {answer.headers["Content-Type"]}')
    finally:
        preview.stdin.write(b'q\n')
        preview.stdin.close()
        preview.wait(timeout=30)


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument('--program', required=True)
    program = os.path.abspath(arguments.parse_args().program)
    work = tempfile.mkdtemp(prefix='pagloom-site-files-')
    try:
        folder = os.path.join(work, 'site')
        pages = make_site(program, folder)
        with open(os.path.join(folder, 'site.build.txt'), 'rb') as file:
            script = file.read().decode('utf-8')
        blocks = script.split('PAGENAME:')[1:]
        titles = []
        versions = []
        for block in blocks:
            title = block.split('\r\n', 1)[0]
            version = re.search(r'last-version=([^/\r\n]*)', block.split('\r\n#', 1)[0])
            versions.append(version.group(1) if version else None)
            titles.append(title + (' ' + version.group(1) if version else ''))
        check_sitemap(folder, pages)
        check_feed(folder, pages, titles)
        images = check_structured_data(folder, pages, versions)
        check_served(program, folder, images)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f'site files: {len(failures)} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
