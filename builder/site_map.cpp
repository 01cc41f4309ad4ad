// builder/site_map.cpp -- what a site with a public address tells search
// engines and feed readers: sitemap.xml (an index of numbered sitemaps
// beyond one file's addresses), feed.xml with an entry per page, and a
// robots.txt that names the sitemap. Each is written through the build's
// outputs, so that one with the same bytes keeps its time and the publish
// sends it.
#include <algorithm>
#include <cstdio>

#include "builder/build_state.h"

size_t SitemapAddressesPerFile = 50000;

namespace {

constexpr TextView kSitemapName = "sitemap.xml";
constexpr TextView kFeedName = "feed.xml";
constexpr TextView kRobotsName = "robots.txt";
// How the files this program wrote are told from an author's own.
constexpr TextView kSitemapMark = "<!-- written by pagloom -->";
constexpr TextView kFeedMark = "<generator>pagloom</generator>";
constexpr TextView kRobotsStart =
    "# Written by pagloom; a robots.txt of your own is left as it is.\r\n"
    "User-agent: *\r\n"
    "Disallow:\r\n"
    "\r\n"
    "Sitemap: ";
constexpr TextView kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr TextView kSitemapSpace = "http://www.sitemaps.org/schemas/sitemap/0.9";

// One address of the site with the time its file's bytes last changed, as
// the sitemap and the feed write them.
struct DatedAddress {
    Text Address;  // escaped for XML
    long long Changed = 0;
    Text Time;
};

void OpenSiteFile(BuildState& state, TextView name, OutputFile& file) {
    OpenBuildOutput(state, state.ProjectFolder + Text(name),
                    {.Name = name, .HeldUntilClose = false, .RedirectLine = {}}, file);
}

Text NumberedSitemapName(size_t number) {
    return "sitemap" + NumberText(static_cast<long long>(number)) + ".xml";
}

void WriteUrlSet(BuildState& state, TextView name, const DatedAddress* first, size_t count) {
    OutputFile file;
    OpenSiteFile(state, name, file);
    WriteLine(file, kXmlDeclaration);
    WriteLine(file, kSitemapMark);
    WriteLine(file, "<urlset xmlns=\"" + Text(kSitemapSpace) + "\">");
    for (size_t k = 0; k < count; ++k) {
        WriteBytes(file, "\t<url><loc>");
        WriteBytes(file, first[k].Address);
        WriteBytes(file, "</loc><lastmod>");
        WriteBytes(file, first[k].Time);
        WriteLine(file, "</lastmod></url>");
    }
    WriteLine(file, "</urlset>");
    CloseBuildOutput(state, file);
}

// The sitemap: one file, or past its limit an index of numbered files.
void WriteSitemap(BuildState& state, const std::vector<DatedAddress>& addresses) {
    const size_t limit = std::max<size_t>(SitemapAddressesPerFile, 1);
    if (addresses.size() <= limit) {
        WriteUrlSet(state, kSitemapName, addresses.data(), addresses.size());
        return;
    }
    OutputFile index;
    OpenSiteFile(state, kSitemapName, index);
    WriteLine(index, kXmlDeclaration);
    WriteLine(index, kSitemapMark);
    WriteLine(index, "<sitemapindex xmlns=\"" + Text(kSitemapSpace) + "\">");
    for (size_t from = 0, number = 1; from < addresses.size(); from += limit, ++number) {
        const size_t count = std::min(limit, addresses.size() - from);
        const Text name = NumberedSitemapName(number);
        WriteUrlSet(state, name, addresses.data() + from, count);
        long long newest = 0;
        for (size_t k = from; k < from + count; ++k)
            newest = std::max(newest, addresses[k].Changed);
        WriteLine(index, "\t<sitemap><loc>" + XmlText(SiteAddressOf(state, name)) +
                             "</loc><lastmod>" + UtcTimeText(newest) + "</lastmod></sitemap>");
    }
    WriteLine(index, "</sitemapindex>");
    CloseBuildOutput(state, index);
}

// An absolute address as XML text: SiteAddressOf escapes every byte that
// XML would but "&".
Text AddressInXml(Text address) {
    return address.find('&') == Text::npos ? address : XmlText(address);
}

// An entry's id, the same in every build while the page keeps its name:
// the site's address with the page's name as its fragment.
void AppendEntryId(Text& id, TextView siteAddressInXml, TextView pageName) {
    id.append(siteAddressInXml).append("#");
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : pageName) {
        const unsigned char b = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            id += c;
        } else {
            id.append("%").append(1, kHex[b >> 4]).append(1, kHex[b & 15]);
        }
    }
}

// An entry, written in pieces; room is the text each escaped piece is
// made in.
void WriteFeedEntry(BuildState& state, OutputFile& feed, size_t page, const DatedAddress& address,
                    TextView siteAddressInXml, Text& room) {
    const PageSummary& summary = state.Summaries[page];
    WriteBytes(feed, "\t<entry>\r\n\t\t<title type=\"html\">");
    room.clear();
    AppendXmlText(room, PlainText(state.PageTitle[page]));
    if (!summary.Version.empty()) {
        room += ' ';
        AppendXmlText(room, summary.Version);
    }
    WriteBytes(feed, room);
    WriteBytes(feed, "</title>\r\n\t\t<link rel=\"alternate\" type=\"text/html\" href=\"");
    WriteBytes(feed, address.Address);
    WriteBytes(feed, "\"/>\r\n\t\t<id>");
    room.clear();
    AppendEntryId(room, siteAddressInXml, state.PageName[page]);
    WriteBytes(feed, room);
    WriteBytes(feed, "</id>\r\n\t\t<updated>");
    WriteBytes(feed, address.Time);
    WriteBytes(feed, "</updated>\r\n\t\t<summary type=\"html\">");
    room.clear();
    AppendXmlText(room, summary.Description);
    WriteBytes(feed, room);
    WriteBytes(feed, "</summary>\r\n");
    const TextView logo = PageLogo(state, page);
    if (!logo.empty()) {
        Text name = "img/";
        name.append(NameInAddress(logo, room));
        WriteBytes(feed, "\t\t<media:thumbnail url=\"");
        WriteBytes(feed, AddressInXml(SiteAddressOf(state, name)));
        WriteBytes(feed, "\"/>\r\n");
    }
    WriteBytes(feed, "\t</entry>\r\n");
}

// The feed: the site, its newest entry's time, and an entry per page.
void WriteFeed(BuildState& state, const std::vector<DatedAddress>& addresses) {
    long long newest = 0;
    for (const DatedAddress& address : addresses)
        newest = std::max(newest, address.Changed);
    OutputFile feed;
    OpenSiteFile(state, kFeedName, feed);
    WriteLine(feed, kXmlDeclaration);
    WriteLine(feed,
              "<feed xmlns=\"http://www.w3.org/2005/Atom\" "
              "xmlns:media=\"http://search.yahoo.com/mrss/\">");
    const Text siteName = PlainText(SiteName);
    WriteLine(feed, "\t<title type=\"html\">" + XmlText(siteName) + "</title>");
    WriteLine(feed,
              "\t<subtitle type=\"html\">" + XmlText(IndexDescription(state)) + "</subtitle>");
    WriteLine(feed, "\t<link rel=\"self\" type=\"application/atom+xml\" href=\"" +
                        XmlText(SiteAddressOf(state, kFeedName)) + "\"/>");
    WriteLine(feed, "\t<link rel=\"alternate\" type=\"text/html\" href=\"" +
                        XmlText(SiteAddressOf(state, kIndexFileName)) + "\"/>");
    WriteLine(feed, "\t<id>" + XmlText(state.SiteAddress) + "</id>");
    WriteLine(feed, "\t<updated>" + UtcTimeText(newest) + "</updated>");
    WriteLine(feed, "\t<author><name>" + XmlText(EntitiesDecoded(siteName)) + "</name></author>");
    WriteLine(feed, "\t" + Text(kFeedMark));
    Text room;
    const Text siteAddress = XmlText(state.SiteAddress);
    for (size_t page = 0; page < state.PageName.size(); ++page)
        WriteFeedEntry(state, feed, page, addresses[page + 1], siteAddress, room);
    WriteLine(feed, "</feed>");
    CloseBuildOutput(state, feed);
}

bool IsOwnRobots(TextView bytes) {
    if (!BeginsWith(bytes, kRobotsStart)) return false;
    const TextView rest = bytes.substr(kRobotsStart.size());
    const size_t end = rest.find("\r\n");
    return end != TextView::npos && end + 2 == rest.size();
}

bool HoldsSitemapLine(TextView bytes) {
    Text lower(bytes);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return Contains(lower, "sitemap:");
}

// A robots.txt that names the sitemap, unless the project has one of its
// author's own, which is left alone.
void WriteRobots(BuildState& state) {
    Text bytes;
    const Text path = state.ProjectFolder + Text(kRobotsName);
    if (PathExists(path) && ReadFileBytes(path, bytes) && !IsOwnRobots(bytes)) {
        if (!HoldsSitemapLine(bytes)) {
            AddWarningLine(state, Text(kRobotsName) +
                                      " is the project's own and names no sitemap: add the line "
                                      "Sitemap: " +
                                      SiteAddressOf(state, kSitemapName));
        }
        return;
    }
    OutputFile robots;
    OpenSiteFile(state, kRobotsName, robots);
    WriteBytes(robots, kRobotsStart);
    WriteLine(robots, SiteAddressOf(state, kSitemapName));
    CloseBuildOutput(state, robots);
}

// True for a file of the project that this program wrote as a site file.
bool IsWrittenSiteFile(const BuildState& state, TextView name) {
    Text bytes;
    if (EqualIgnoringAsciiCase(name, kRobotsName)) {
        return ReadFileBytes(state.ProjectFolder + Text(name), bytes) && IsOwnRobots(bytes);
    }
    if (!ReadFirstBytes(state.ProjectFolder + Text(name), 512, bytes)) return false;
    return EqualIgnoringAsciiCase(name, kFeedName) ? Contains(bytes, kFeedMark)
                                                   : Contains(bytes, kSitemapMark);
}

// The sitemaps, feed and robots.txt of an earlier build that this one did
// not write: all of them without a site address, the numbered sitemaps
// beyond this build's with one. Numbered sitemaps are looked for beside a
// sitemap.xml only, so that a build of a large site lists its folder once.
}  // namespace

void NoteLeftoverSiteFiles(BuildState& state) {
    std::vector<Text> names;
    for (const TextView name : {kFeedName, kRobotsName, kSitemapName}) {
        if (PathExists(state.ProjectFolder + Text(name))) names.emplace_back(name);
    }
    if (!names.empty() && names.back() == kSitemapName) {
        std::vector<TextView> listed;
        CachedMatches(state.Cache, state.ProjectFolder, "sitemap?*.xml", listed);
        names.insert(names.end(), listed.begin(), listed.end());
    }
    std::sort(names.begin(), names.end());
    for (const Text& name : names) {
        if (IsOutputName(state, name) || !IsWrittenSiteFile(state, name)) continue;
        AddWarningLine(state, ReadableText(name) + " is left from an earlier build" +
                                  (state.SiteAddress.empty()
                                       ? Text(" (this script has no ") +
                                             Text(TagOf(LineKind::SiteAddress)) + " line)"
                                       : Text()));
    }
}

namespace {

// The page's file time for the sitemap and the feed, as its close told it
// or else read from its path; pages of one build mostly share their
// second, whose text is made once.
DatedAddress DatedAddressOf(const BuildState& state, TextView name, long long changed,
                            DatedAddress* previous) {
    DatedAddress dated;
    dated.Address = AddressInXml(SiteAddressOf(state, name));
    dated.Changed = changed;
    if (changed == 0) FileChangeTime(state.ProjectFolder + Text(name), dated.Changed);
    dated.Time = previous != nullptr && previous->Changed == dated.Changed
                     ? previous->Time
                     : UtcTimeText(dated.Changed);
    return dated;
}

}  // namespace

void WriteSiteMapFiles(BuildState& state) {
    if (!state.SiteAddress.empty()) {
        std::vector<DatedAddress> addresses;
        addresses.reserve(state.PageName.size() + 1);
        addresses.push_back(DatedAddressOf(state, kIndexFileName, state.IndexChanged, nullptr));
        for (size_t page = 0; page < state.PageName.size(); ++page) {
            addresses.push_back(DatedAddressOf(state, PageFileName(static_cast<long long>(page)),
                                               state.Summaries[page].Changed, &addresses.back()));
        }
        WriteSitemap(state, addresses);
        WriteFeed(state, addresses);
        WriteRobots(state);
    }
}
