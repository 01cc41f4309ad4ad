// bench/make_bench_sites.cpp -- writes the two sites that the benchmark
// builds: a pagloom project of N pages with K screenshots each, and a Hugo
// site that makes the same pages in the same HTML shape.
//
//   pagloom_bench_sites FOLDER PAGES SCREENSHOTS RESOURCES [--no-hugo]
//
// FOLDER/pagloom holds site.build.txt, the default templates (taken from
// RESOURCES) and img/ with one logo, K screenshots and two inline pictures
// per page, the site icon and the download picture. FOLDER/hugo holds
// config.toml, one content file per page and the layouts; its pages link the
// same pictures by name, which are not copied (pagloom links them too).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the CR LF pairs of a template as they are. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces a file that is already there. The folder must exist by now, since ofstream creates
// files but no folders; a failed open makes the result false.
bool WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The stem of the page's title and of its picture names. Pages count from 1, and pagloom looks for
// a logo as img/<page name>_logo.*, so the script and the picture files must both take the name
// from here.
std::string AppName(int page) {
    return "App" + std::to_string(page);
}

// True for pages 1, 5, 9 and so on. Both sites ask here, so the same pages carry a bubble in each.
bool HasBubble(int page) {
    return page % 4 == 1;
}

// Cycles through ten values: page 9 gives v1.9, page 10 gives v1.0 and page 23 gives v1.3.
std::string Version(int page) {
    return "v1." + std::to_string(page % 10);
}

// Both page and k count from 1: page 2, k 3 gives App2_screenshot3.png.
std::string ScreenshotName(int page, int k) {
    return AppName(page) + "_screenshot" + std::to_string(k) + ".png";
}

std::string InlineName(int page, int k) {
    return AppName(page) + "_img" + std::to_string(k) + ".png";
}

// A picture's bytes do not matter to either builder: both only link it.
const std::string kPicture = "\x89PNG\r\n\x1a\n bench picture, linked and never read\n";

// The leading # makes this a comment line to pagloom, and a comment line met while a page is open
// writes that page's footer and closes it. It therefore ends pages as well as dividing the script.
const char kSeparator[] =
    "########################################################################\r\n";

// The text "PAGENAME:" may occur only once per page here: pagloom counts its occurrences anywhere
// in the script to wrap the footer links and to report the number of pages.
std::string PagloomScript(int pages) {
    std::string script;
    script += "# BENCHMARK SITE\r\n";
    script += kSeparator;
    script += "WEBSITE:Bench Utilities\r\n";
    script += "DESC:Small programs, each with its gallery and its download.\r\n";
    script += kSeparator;
    for (int page = 1; page <= pages; ++page) {
        const std::string name = AppName(page);
        // The space before the parenthesis matters: pagloom looks for " (" and cuts the bubble
        // out, so "App1 (new)" becomes the name App1 with the bubble "new".
        script += "PAGENAME:" + name + (HasBubble(page) ? " (new)" : "") + "\r\n";
        // None of these five lines begins with a tag, so pagloom takes them as free text. "It
        // does" shares its first letter with INCLUDE: and INLINEIMAGE but matches neither.
        script += name + " is a small program, number " + std::to_string(page) + ".\r\n";
        script += "It does what it says:\r\n";
        script += "- the first feature of " + name + "\r\n";
        script += "- a second feature\r\n";
        script += "Read more below.\r\n";
        // Screenshots, inline pictures, then download: the single-page layout of the Hugo site
        // puts its blocks in this same order.
        script += "SCREENSHOT\r\n";
        script += "INLINEIMAGE\r\n";
        script += "DONATE+DOWNLOAD:last-version=" + Version(page) + "/online-upgrade=YES\r\n";
        // Without this line the page would still be open when the next one starts, and would be
        // closed without a footer.
        script += kSeparator;
    }
    script += "# END OF SCRIPT\r\n";
    return script;
}

// Stops at the first write that fails and gives false; what was written before it stays on disk.
bool WritePagloomProject(const fs::path& folder, int pages, int screenshots,
                         const fs::path& resources) {
    fs::create_directories(folder / "templates");
    fs::create_directories(folder / "img");
    // Pagloom derives the template names from the script's base name, so the "site" prefix here
    // and on the three templates below must change together.
    bool ok = WriteAll(folder / "site.build.txt", PagloomScript(pages));
    ok = ok &&
         WriteAll(folder / "templates" / "site.header.html", ReadAll(resources / "header.html"));
    ok = ok &&
         WriteAll(folder / "templates" / "site.footer.html", ReadAll(resources / "footer.html"));
    // The resource is named with an underscore, but pagloom looks for the template with a plus
    // sign.
    ok = ok && WriteAll(folder / "templates" / "site.donate+download.html",
                        ReadAll(resources / "donate_download.html"));
    ok = ok && WriteAll(folder / "img" / "site.png", kPicture);
    ok = ok && WriteAll(folder / "img" / "zip.png", kPicture);
    // Each page adds one logo, K screenshots and two inline pictures. With the two shared pictures
    // above, 100 pages of 5 screenshots make 2 + 100 * 8 = 802 files.
    for (int page = 1; ok && page <= pages; ++page) {
        ok = WriteAll(folder / "img" / (AppName(page) + "_logo.png"), kPicture);
        for (int k = 1; ok && k <= screenshots; ++k)
            ok = WriteAll(folder / "img" / ScreenshotName(page, k), kPicture);
        for (int k = 1; ok && k <= 2; ++k)
            ok = WriteAll(folder / "img" / InlineName(page, k), kPicture);
    }
    return ok;
}

// The head and the page header of the default template, in Hugo's terms.
const char kHugoHead[] = R"(<!DOCTYPE html>
<html>
<head>
	<title>{{ if .IsHome }}{{ site.Title }}{{ else }}{{ .Title }} - {{ site.Title }}{{ end }}</title>
	<meta name="viewport" content="width=device-width, initial-scale=1">
	<link rel="stylesheet" href="https://code.jquery.com/mobile/1.2.0/jquery.mobile-1.2.0.min.css" />
	<script src="https://code.jquery.com/jquery-1.8.2.min.js"></script>
	<script src="https://code.jquery.com/mobile/1.2.0/jquery.mobile-1.2.0.min.js"></script>
	<script src="jquery.anchor.js"></script>
</head>
)";

// A button's href and its popup's id are built by the same expression and must stay equal: gallery
// "a" with three screenshots gives screenshota1 to screenshota3, with just one it gives
// screenshota. Inside range the dot is the picture name, so page values need "$.Params". The
// footer links wrap around: the first page's Prev. leads to the last page, and the last page's
// Next to the first.
const char kHugoSingle[] =
    R"({{ define "main" }}<body id=top{{ .Params.pageid }} name=top{{ .Params.pageid }}>

<div data-role="page">

	<div data-role="header" data-theme="b" data-position="fixed" data-id="head">
		<a href="index.html" data-icon="home" data-iconpos="notext">Home</a>
		<h1>{{ .Title }}&nbsp;&nbsp;&nbsp;&nbsp;<img src="img/{{ .Params.logo }}" alt=""></h1>
	</div><!-- /header -->

	<div data-role="content" >
		<br><a href=#donate{{ .Params.pageid }} class="anchorLink" data-role="button" data-icon="star" data-mini="true" data-inline="true" data-ajax="false">Direct download</a>
{{ .Content }}
{{- $shots := .Params.screenshots }}{{ $many := gt (len $shots) 1 }}
<p>
{{ range $k, $s := $shots }}<a href="#screenshot{{ $.Params.gallery }}{{ if $many }}{{ add $k 1 }}{{ end }}" data-rel="popup" data-role="button" data-icon="arrow-r" data-mini="true" data-inline="true" data-position-to="window">
Screenshot{{ if $many }} {{ add $k 1 }}{{ end }}</a>
{{ end }}</p>
{{ range $k, $s := $shots }}<div id="screenshot{{ $.Params.gallery }}{{ if $many }}{{ add $k 1 }}{{ end }}" data-role="popup" class="photopopup" data-overlay-theme="a" data-corners="false" data-icon="delete" data-theme="none">
<img src="img/{{ $s }}" alt=""></div>
{{ end }}
{{- range .Params.images }}<img src="img/{{ . }}" alt="">
{{ end }}
		<p><strong>{{ .Params.name }}</strong> is made and maintained by John Smith in his free time, and it is free. 
		If you find it useful, you can support this work with a donation via <a rel="external" href="https://www.paypal.com/donate/?business=john.smith%40example.com">PayPal</a>.</p>
		<img alt="" border="0" src="https://www.paypalobjects.com/en_US/i/scr/pixel.gif" width="1" height="1">
		<br>

		<p><p><strong>{{ .Params.name }}</strong>'s most recent version is <strong>{{ .Params.version }}</strong>. If a new version is released and your computer is connected to internet, then the program will automatically propose you to upgrade at startup. In one click the new version will be pushed to you!<br>If you are a new user, or you want to upgrade manually, click on the following link:
		<table border="0" style="border-padding:2; border-spacing:2;" cellpadding="2" cellspacing="2">
			<tr align="center"><td><a rel="external" href="zip/{{ .Params.name }}.zip"><img src="img/zip.png" alt=""></a></td></tr>
			<tr align="center"><td><strong><a rel="external" href="zip/{{ .Params.name }}.zip">download<br>{{ .Params.name }}<br>here!</a></strong></td></tr>
		</table>
		</p>
{{- $pages := site.RegularPages }}
{{- /* Hugo's Next is the page before in weight order */}}
{{- $prev := .Next }}{{ if not $prev }}{{ $prev = index $pages (sub (len $pages) 1) }}{{ end }}
{{- $next := .Prev }}{{ if not $next }}{{ $next = index $pages 0 }}{{ end }}
		<div data-role="footer" data-theme="b" data-position="fixed" data-id="foot">
			<div data-role="controlgroup" data-type="horizontal">
				<a href="{{ $prev.RelPermalink }}" data-role="button" data-icon="arrow-l" data-transition="slide" data-direction="reverse">Prev.</a>
				<a href=#top{{ .Params.pageid }} class="anchorLink" data-role="button" data-icon="arrow-u" data-ajax="false">Top</a>
				<a href="{{ $next.RelPermalink }}" data-role="button" data-icon="arrow-r" data-transition="slide">Next</a>
			</div>
			<h4>&copy; John Smith - free software, written in his spare time</h4>
			
		</div><!-- /footer -->

	</div><!-- /content -->

</div><!-- /page -->

</body>
</html>
{{ end }}
)";

// The list follows site.RegularPages, which the weights put in page order. "with" leaves out the
// bubble's span on pages that have no bubble parameter.
const char kHugoIndex[] =
    R"({{ define "main" }}<body id=top{{ site.Title }} name=top{{ site.Title }}>

<div data-role="page">

	<div data-role="header" data-theme="b" data-position="fixed" data-id="head">
		<a href="index.html" data-icon="home" data-iconpos="notext">Home</a>
		<h1>{{ site.Title }}&nbsp;&nbsp;&nbsp;&nbsp;<img src="img/site.png" alt=""></h1>
	</div><!-- /header -->

	<div data-role="content" >
		{{ .Content }}
		<ul data-role="listview" data-inset="true">
			<li data-role="list-divider">Please choose a category below:</li>
{{ range site.RegularPages }}			<li><a href="{{ .RelPermalink }}"  data-transition="slide"><img class="ui-li-icon" src="img/{{ .Params.logo }}" alt="" />{{ .Title }}{{ with .Params.bubble }}<span class="ui-li-count ui-btn-up-c ui-btn-corner-all">{{ . }}</span>{{ end }}</a></li>
{{ end }}		</ul>
		<div data-role="footer" data-theme="b" data-position="fixed" data-id="foot">
			<h4>&copy; John Smith - free software, written in his spare time</h4>
			
		</div><!-- /footer -->

	</div><!-- /content -->

</div><!-- /page -->

</body>
</html>
{{ end }}
)";

// The head partial opens the html element and the "main" block closes it, so neither piece is a
// whole document alone.
const char kHugoBase[] = R"({{ partial "head.html" . }}{{ block "main" . }}{{ end }})";

// uglyURLs makes page1.html instead of page1/index.html, matching pagloom's file names. The
// disabled kinds keep Hugo from making extra output that pagloom has no match for. The unsafe
// renderer setting lets the raw <br> in the content through.
const char kHugoConfig[] = R"(baseURL = "/"
title = "Bench Utilities"
uglyURLs = true
disableKinds = ["taxonomy", "term", "RSS", "sitemap", "section", "404", "robotsTXT"]
enableRobotsTXT = false
[markup.goldmark.renderer]
unsafe = true
)";

// The page's gallery letter, as pagloom gives it: one gallery per page.
std::string GalleryLetter(int page) {
    // Pagloom counts its index from 0, hence the - 1: page 1 gives 97, "a", and page 26 gives 122,
    // "z". After 256 pages the codes repeat, so page 257 is "a" again.
    const int code = (97 + page - 1) % 256;
    // The result goes between double quotes in the front matter, where a quote or backslash would
    // break the value. Those and codes outside printable ASCII become the page number: page 31 has
    // code 127 and gives "31", page 194 has code 34 and gives "194".
    if (code < 32 || code == '"' || code == '\\' || code > 126) return std::to_string(page);
    return std::string(1, static_cast<char>(code));
}

std::string HugoContent(int page, int screenshots) {
    const std::string name = AppName(page);
    std::string text = "---\n";
    text += "title: \"" + name + "\"\n";
    // Hugo sorts by weight, so page 10 follows page 9 rather than page 1 as it would by name.
    text += "weight: " + std::to_string(page) + "\n";
    text += "pageid: \"" + GalleryLetter(page) + "\"\n";
    text += "gallery: \"" + GalleryLetter(page) + "\"\n";
    text += "name: \"" + name + "\"\n";
    text += "logo: \"" + name + "_logo.png\"\n";
    // The key is left out rather than written empty; the index layout tests for it.
    if (HasBubble(page)) text += "bubble: \"new\"\n";
    text += "version: \"" + Version(page) + "\"\n";
    text += "screenshots:\n";
    for (int k = 1; k <= screenshots; ++k)
        text += "  - \"" + ScreenshotName(page, k) + "\"\n";
    text += "images:\n";
    for (int k = 1; k <= 2; ++k)
        text += "  - \"" + InlineName(page, k) + "\"\n";
    text += "---\n";
    text += "**" + name + "** is a small program, number " + std::to_string(page) + ".<br>\n";
    // The blank line ends the paragraph before the list. The one after the list is needed too, or
    // Markdown would take "Read more below." as part of the last item.
    text += "It does what it says:\n\n";
    text += "- the first feature of **" + name + "**\n";
    text += "- a second feature\n\n";
    text += "Read more below.\n";
    return text;
}

bool WriteHugoSite(const fs::path& folder, int pages, int screenshots) {
    fs::create_directories(folder / "content");
    fs::create_directories(folder / "layouts" / "_default");
    fs::create_directories(folder / "layouts" / "partials");
    bool ok = WriteAll(folder / "config.toml", kHugoConfig);
    ok = ok && WriteAll(folder / "layouts" / "partials" / "head.html", kHugoHead);
    ok = ok && WriteAll(folder / "layouts" / "_default" / "baseof.html", kHugoBase);
    ok = ok && WriteAll(folder / "layouts" / "_default" / "single.html", kHugoSingle);
    ok = ok && WriteAll(folder / "layouts" / "index.html", kHugoIndex);
    // _index.md is the home page's own content: the index layout prints its text above the list of
    // pages.
    ok = ok && WriteAll(folder / "content" / "_index.md",
                        "---\ntitle: \"Bench Utilities\"\n---\n"
                        "Small programs, each with its gallery and its download.\n");
    for (int page = 1; ok && page <= pages; ++page) {
        // The file name decides the address, so page3.md becomes page3.html, the name pagloom
        // gives its third page.
        ok = WriteAll(folder / "content" / ("page" + std::to_string(page) + ".md"),
                      HugoContent(page, screenshots));
    }
    return ok;
}

}  // namespace

// Exits with 0 when the sites are written, 1 when a write fails and 2 for unusable arguments.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: pagloom_bench_sites FOLDER PAGES SCREENSHOTS RESOURCES [--no-hugo]\n";
        return 2;
    }
    const fs::path folder = argv[1];
    // atoi gives 0 for text that is not a number, which the check below refuses for PAGES.
    const int pages = std::atoi(argv[2]);
    const int screenshots = std::atoi(argv[3]);
    const fs::path resources = argv[4];
    const bool hugo = !(argc > 5 && std::string(argv[5]) == "--no-hugo");
    // This check comes before the folder is removed, so a refused call leaves an earlier benchmark
    // site in place.
    if (pages < 1 || screenshots < 0 || !fs::exists(resources / "header.html")) {
        std::cerr << "pagloom_bench_sites: need PAGES >= 1, SCREENSHOTS >= 0 and the resources\n";
        return 2;
    }
    std::error_code error;
    // Clears the whole folder, so that pages of an earlier, larger run do not linger; an earlier
    // hugo folder goes even with --no-hugo. RESOURCES must lie outside FOLDER, because the
    // templates are read after this. A folder that does not exist is no error.
    fs::remove_all(folder, error);
    if (!WritePagloomProject(folder / "pagloom", pages, screenshots, resources)) {
        std::cerr << "pagloom_bench_sites: cannot write " << (folder / "pagloom") << "\n";
        return 1;
    }
    if (hugo && !WriteHugoSite(folder / "hugo", pages, screenshots)) {
        std::cerr << "pagloom_bench_sites: cannot write " << (folder / "hugo") << "\n";
        return 1;
    }
    return 0;
}
