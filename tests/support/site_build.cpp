/*
 * Puts templates and script into one temporary folder, runs BuildScript on the script, and helps
 * tests compare the resulting text.
 */
#include "support/site_build.h"

void WriteSiteTemplates(const TempFolder& folder, const std::string& header,
                        const std::string& footer, const std::string& download) {
    WriteBytesTo(folder.Path / "templates" / "site.header.html", header);
    WriteBytesTo(folder.Path / "templates" / "site.footer.html", footer);
    WriteBytesTo(folder.Path / "templates" / "site.donate+download.html", download);
}

Built BuildSiteScript(const TempFolder& folder, const std::string& script) {
    WriteBytesTo(folder.Path / "site.build.txt", script);
    SiteName.clear();
    Built built;
    // Message and State are filled in place, so a caller can inspect them even when Complete is
    // false.
    built.Complete = BuildScript(folder.Text() + "site.build.txt", built.Message, built.State);
    return built;
}

std::string Completion(const TempFolder& folder, int pages) {
    // The path matches the one given to BuildScript; 3 pages end in "Generated 3 webpages +
    // index".
    return folder.Text() + "site.build.txt\r\rGenerated " + std::to_string(pages) +
           " webpages + index";
}

size_t CountOf(const std::string& text, const std::string& pattern) {
    size_t count = 0;
    for (size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + pattern.size()))
        ++count;
    return count;
}
