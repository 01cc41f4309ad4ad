// The publish's parts that need no host: SHA-256, the target as typed, the
// list on the target, the plan of what is sent and removed and in which
// order, and what is said to the OpenSSH client and read back from it,
// with the Windows client's place. The whole publish, to a folder and to a
// real OpenSSH server, is tests/publish/publish_test.mjs.
#include <gtest/gtest.h>

#include "common/sha256.h"
#include "publish/publish_state.h"
#include "support/temp_project.h"

namespace {

TEST(Sha256, KnownDigests) {
    const struct {
        std::string bytes;
        const char* digest;
    } rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes.size());
        EXPECT_EQ(Sha256Hex(row.bytes), row.digest);
        // The same bytes in pieces, across and along the 64-byte blocks.
        for (size_t piece : {1, 7, 63, 64, 65, 4096}) {
            Sha256State state;
            Sha256Start(state);
            for (size_t at = 0; at < row.bytes.size(); at += piece)
                Sha256Add(state, TextView(row.bytes).substr(at, piece));
            EXPECT_EQ(Sha256Finish(state), row.digest) << "pieces of " << piece;
        }
    }
}

// Files of no piece, part of one, and several 1 MB pieces and a bit: the
// hash and the copy are those of the whole bytes; a missing file, a folder
// and a copy to a closed file fail.
TEST(FilePieces, HashAndCopyAsTheWholeFile) {
    TempFolder folder;
    for (size_t size : {size_t{0}, size_t{1}, size_t{1} << 20, (size_t{3} << 20) + 5}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7919) >> 3);
        const fs::path from = folder.Path / "from.bin";
        const fs::path to = folder.Path / ("to" + std::to_string(size) + ".bin");
        WriteBytesTo(from, bytes);
        long long hashedSize = -1;
        Text hash;
        ASSERT_TRUE(HashFileInPieces(from.string(), hashedSize, hash));
        EXPECT_EQ(hashedSize, static_cast<long long>(size));
        EXPECT_EQ(hash, Sha256Hex(bytes));
        PlatformFile copy;
        ASSERT_TRUE(CreateNewFile(to.string(), copy));
        long long copiedSize = -1;
        Text copiedHash;
        EXPECT_TRUE(CopyFileInPieces(from.string(), copy, copiedSize, copiedHash));
        EXPECT_TRUE(PlatformClose(copy));
        EXPECT_EQ(copiedSize, static_cast<long long>(size));
        EXPECT_EQ(copiedHash, hash);
        EXPECT_TRUE(ReadBytes(to) == bytes);
    }
    long long size = 0;
    Text hash;
    EXPECT_FALSE(HashFileInPieces((folder.Path / "missing").string(), size, hash));
    EXPECT_FALSE(HashFileInPieces(folder.Path.string(), size, hash));
    PlatformFile closed;
    WriteBytesTo(folder.Path / "one.bin", "x");
    EXPECT_FALSE(CopyFileInPieces((folder.Path / "one.bin").string(), closed, size, hash));
}

TEST(PublishTarget, SftpAndFolders) {
    const struct {
        const char* typed;
        bool sftp;
        const char* user;
        const char* host;
        const char* port;
        const char* folder;
    } rows[] = {
        {"sftp://ann@example.org/www", true, "ann", "example.org", "", "www"},
        {"sftp://ann@example.org:2222/www/site/", true, "ann", "example.org", "2222", "www/site"},
        {"sftp://ann@example.org//var/www", true, "ann", "example.org", "", "/var/www"},
        {"sftp://ann@example.org", true, "ann", "example.org", "", ""},
        {"sftp://ann@example.org/", true, "ann", "example.org", "", ""},
        {"sftp://ann@[::1]:22/a b", true, "ann", "::1", "22", "a b"},
        {"  out  ", false, "", "", "", "P/out/"},
        {"/srv/site", false, "", "", "", "/srv/site/"},
        {"C:\\Sites\\mine\\", false, "", "", "", "C:\\Sites\\mine\\"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        PublishTarget target;
        Text reason;
        ASSERT_TRUE(ParsePublishTarget(row.typed, "P/", target, reason)) << reason;
        EXPECT_EQ(target.Sftp, row.sftp);
        EXPECT_EQ(target.User, row.user);
        EXPECT_EQ(target.Host, row.host);
        EXPECT_EQ(target.Port, row.port);
        EXPECT_EQ(target.Folder, row.folder);
    }
}

// Nothing of a target reaches ssh as an option, and only sftp is spoken.
TEST(PublishTarget, Refused) {
    const char* rows[] = {"",
                          "sftp://example.org/www",
                          "sftp://@example.org/www",
                          "sftp://ann@/www",
                          "sftp://ann@example.org:22x/www",
                          "sftp://ann@example.org:/www",
                          "sftp://-oProxyCommand=x@example.org/www",
                          "sftp://ann@-oProxyCommand=x/www",
                          "sftp://a nn@example.org/www",
                          "ftp://ann@example.org/www",
                          "https://example.org/"};
    for (const char* typed : rows) {
        SCOPED_TRACE(typed);
        PublishTarget target;
        Text reason;
        EXPECT_FALSE(ParsePublishTarget(typed, "P/", target, reason));
        EXPECT_FALSE(reason.empty());
    }
}

SiteFile MakeFile(const Text& name, const Text& bytes) {
    return {name, "P/" + name, static_cast<long long>(bytes.size()), Sha256Hex(bytes)};
}

TEST(PublishedList, RoundTrip) {
    const std::vector<SiteFile> files = {MakeFile("index.html", "<html>"),
                                         MakeFile("img/a b \"c\" #1.png", "png")};
    std::vector<PublishedFile> listed;
    ASSERT_TRUE(ParsePublishedList(PublishedListText(files), listed));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].Name, "img/a b \"c\" #1.png");
    EXPECT_EQ(listed[1].Size, 3);
    EXPECT_EQ(listed[1].Hash, files[1].Hash);
    EXPECT_TRUE(ParsePublishedList("", listed));
    EXPECT_TRUE(listed.empty());
}

// One line that pagloom does not write makes the whole list untrusted:
// nothing of it is removed.
TEST(PublishedList, ReadWholeOrNotAtAll) {
    const Text hash(64, 'a');
    const Text good = "# a comment\n" + hash + " 3 ok.html\n";
    const Text rows[] = {
        hash + " 3 ../outside.txt\n",
        hash + " 3 /etc/x\n",
        hash + " 3 img/../../x\n",
        hash + " 3 a\\b\n",
        hash + " 3 C:x\n",
        hash + " x3 page.html\n",
        hash + " 3 .pagloom-published\n",
        hash + " 3 .pagloom-lock\n",
        "short 3 page.html\n",
        Text(64, 'G') + " 3 page.html\n",
        hash + " 3 index.html" + Text(1, '\0') + "zzz\n",
        hash + " 3 page\r.html\n",
        hash + " 3 \n",
        hash + "  3 page.html\n",
        "\n",
        hash + " 3 cut-off.html",  // no line end: the list was cut short
    };
    for (const Text& row : rows) {
        SCOPED_TRACE(row);
        std::vector<PublishedFile> listed = {PublishedFile()};
        EXPECT_FALSE(ParsePublishedList(good + row, listed));
        EXPECT_TRUE(listed.empty());
    }
    std::vector<PublishedFile> listed;
    ASSERT_TRUE(ParsePublishedList(good, listed));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].Name, "ok.html");
}

TEST(PublishPlan, SendsWhatChangedInOrderAndRemovesWhatWentAway) {
    const std::vector<SiteFile> site = {
        MakeFile("index.html", "index v2"),   MakeFile("page1.html", "same"),
        MakeFile("page2.html", "changed v2"), MakeFile("img/logo.png", "same logo"),
        MakeFile("zip/new.zip", "new"),       MakeFile("img/lost.png", "lost"),
        MakeFile("img/edited.png", "edited"), MakeFile("jquery.anchor.js", "same js")};
    TargetState target;
    for (const SiteFile& file : site) {
        if (file.Name == "zip/new.zip") continue;
        const bool changed = file.Name == "index.html" || file.Name == "page2.html";
        target.Listed.push_back({file.Name, file.Size, changed ? Text(64, '0') : file.Hash});
        if (file.Name != "img/lost.png") target.Sizes[file.Name] = file.Size;
    }
    target.Sizes["img/edited.png"] = 99;  // changed by hand on the host
    target.Listed.push_back({"page3.html", 4, Text(64, '1')});
    target.Sizes["page3.html"] = 4;
    target.Listed.push_back({"page4.html", 4, Text(64, '1')});  // already gone
    const PublishPlan plan = PlanPublish(site, target);
    std::vector<Text> sent;
    for (const SiteFile* file : plan.Send)
        sent.push_back(file->Name);
    EXPECT_EQ(sent, (std::vector<Text>{"zip/new.zip", "img/lost.png", "img/edited.png",
                                       "page2.html", "index.html"}));
    EXPECT_EQ(plan.PagesFrom, 3u);
    EXPECT_EQ(plan.IndexFrom, 4u);
    EXPECT_EQ(plan.Remove, std::vector<Text>{"page3.html"});
    EXPECT_EQ(plan.SendBytes, 3 + 4 + 6 + 10 + 8);
    EXPECT_EQ(plan.ListText, PublishedListText(site));
}

TEST(PublishPlan, FirstPublishSendsEverything) {
    const std::vector<SiteFile> site = {MakeFile("index.html", "i"), MakeFile("a.html", "a"),
                                        MakeFile("b.png", "b")};
    const PublishPlan plan = PlanPublish(site, TargetState());
    ASSERT_EQ(plan.Send.size(), 3u);
    EXPECT_EQ(plan.Send[0]->Name, "b.png");
    EXPECT_EQ(plan.Send[2]->Name, "index.html");
    EXPECT_EQ(plan.PagesFrom, 1u);
    EXPECT_EQ(plan.IndexFrom, 2u);
    EXPECT_TRUE(plan.Remove.empty());
    const PublishPlan noPages = PlanPublish({MakeFile("b.png", "b")}, TargetState());
    EXPECT_EQ(noPages.PagesFrom, 1u);
    EXPECT_EQ(noPages.IndexFrom, 1u);
}

// Only a regular file of the listed size and bytes is removed; anything
// else the list names is kept, and a site file under a link there blocks
// the publish.
TEST(PublishPlan, RemovesOnlyWhatPagloomSent) {
    const std::vector<SiteFile> site = {MakeFile("index.html", "i"), MakeFile("img/new.png", "n")};
    TargetState target;
    const auto list = [&target](const Text& name, long long size, const Text& hash,
                                long long sizeThere, const Text& hashThere) {
        target.Listed.push_back({name, size, hash});
        if (sizeThere >= 0) target.Sizes[name] = sizeThere;
        if (!hashThere.empty()) target.Hashes[name] = hashThere;
    };
    const Text a(64, 'a');
    const Text b(64, 'b');
    list("old.html", 4, a, 4, a);       // ours: removed
    list("old2.html", 4, a, 4, "");     // over SFTP, no hash: its size tells
    list("keep-me.txt", 4, a, 5, "");   // another size: someone else's now
    list("img/mine.png", 4, a, 4, b);   // other bytes of the same size
    list("gone.html", 4, a, -1, "");    // not there any more
    list("linked/x.html", 4, a, 4, a);  // through a link on the target
    list("link.html", 4, a, -1, "");    // a link itself
    target.Links = {"linked", "link.html"};
    PublishPlan plan = PlanPublish(site, target);
    EXPECT_EQ(plan.Remove, (std::vector<Text>{"old.html", "old2.html"}));
    EXPECT_EQ(plan.Kept,
              (std::vector<Text>{"keep-me.txt", "img/mine.png", "linked/x.html", "link.html"}));
    EXPECT_EQ(plan.Blocked, "");
    target.Links.push_back("img");
    EXPECT_EQ(PlanPublish(site, target).Blocked, "img/new.png");
    EXPECT_TRUE(ThroughLink("img/a/b.png", target));
    EXPECT_FALSE(ThroughLink("imgs/b.png", target));
}

TEST(PublishPlan, TemporaryNames) {
    const Text first = TemporaryNameOf("index.html");
    const Text second = TemporaryNameOf("index.html");
    EXPECT_NE(first, second);
    EXPECT_TRUE(IsTemporaryName(first));
    EXPECT_EQ(first.size(), 1 + 16 + 12u);
    const Text nested = TemporaryNameOf("img/" + Text(250, 'x') + ".png");
    EXPECT_EQ(nested.substr(0, 5), "img/.");
    EXPECT_EQ(nested.size(), 4 + 1 + 16 + 12u);
    EXPECT_TRUE(IsTemporaryName(".a b.png.pagloom-tmp"));
    EXPECT_FALSE(IsTemporaryName("a.png.pagloom-tmp"));
    EXPECT_FALSE(IsTemporaryName(".pagloom-tmp"));
}

TEST(SftpClient, WindowsClientFirstThenPath) {
    EXPECT_EQ(SftpClientCandidates("C:\\Windows"),
              (std::vector<Text>{"C:\\Windows\\System32\\OpenSSH\\sftp.exe", "sftp"}));
    EXPECT_EQ(SftpClientCandidates("D:\\WINNT\\"),
              (std::vector<Text>{"D:\\WINNT\\System32\\OpenSSH\\sftp.exe", "sftp"}));
    EXPECT_EQ(SftpClientCandidates(""), std::vector<Text>{"sftp"});
}

TEST(SftpClient, ArgumentsAndQuoting) {
    PublishTarget target;
    Text reason;
    ASSERT_TRUE(ParsePublishTarget("sftp://ann@example.org:2222/www", "", target, reason));
    const std::vector<Text> arguments = SftpArguments("/usr/bin/sftp", target);
    const std::vector<Text> expected = {"/usr/bin/sftp",
                                        "-b",
                                        "-",
                                        "-o",
                                        "BatchMode=yes",
                                        "-o",
                                        "ConnectTimeout=20",
                                        "-o",
                                        "ServerAliveInterval=15",
                                        "-o",
                                        "ServerAliveCountMax=3",
                                        "-P",
                                        "2222",
                                        "ann@example.org"};
    EXPECT_EQ(arguments, expected);
    EXPECT_EQ(SftpLocalPath("-site/img/a.png"), "./-site/img/a.png");
#ifdef _WIN32
    EXPECT_EQ(SftpLocalPath("C:\\site\\img/a.png"), "C:\\site\\img/a.png");
#else
    EXPECT_EQ(SftpLocalPath("\\abs\\site\\img/a.png"), "/abs/site/img/a.png");
    EXPECT_EQ(SftpLocalPath("my-site\\img/a.png"), "my-site/img/a.png");
#endif
    EXPECT_EQ(RemotePath(target, "index.html"), "www/index.html");
    target.Folder = "/";
    EXPECT_EQ(RemotePath(target, "index.html"), "/index.html");
    target.Folder.clear();
    EXPECT_EQ(RemotePath(target, "index.html"), "index.html");
}

// Every byte in a name: a control character is refused, a quote and a
// backslash are escaped, every other byte goes as it is (the client takes
// glob characters in quotes as themselves), and a leading "-" is no option.
TEST(SftpClient, EveryByteOfANameInABatchArgument) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char c = static_cast<char>(byte);
        const Text name = "img/a" + Text(1, c) + "b.png";
        Text argument;
        const bool control = byte < 32 || byte == 127;
        ASSERT_EQ(SftpArgument(name, argument), !control);
        if (control) continue;
        const Text escaped = c == '"' || c == '\\' ? "\\" + Text(1, c) : Text(1, c);
        EXPECT_EQ(argument, "\"img/a" + escaped + "b.png\"");
        EXPECT_EQ(argument.find_first_of("\r\n"), Text::npos);
    }
    const struct {
        const char* path;
        const char* argument;
    } rows[] = {
        {"img/a b \"c\" #1 [x] *?.png", "\"img/a b \\\"c\\\" #1 [x] *?.png\""},
        {"C:\\Temp\\x", "\"C:\\\\Temp\\\\x\""},
        {"-lead.png", "\"./-lead.png\""},
        {"-site/index.html", "\"./-site/index.html\""},
        {"img/-lead.png", "\"img/-lead.png\""},
        {"!cd;id", "\"!cd;id\""},
        {"", "\"\""},
    };
    for (const auto& row : rows) {
        Text argument;
        ASSERT_TRUE(SftpArgument(row.path, argument));
        EXPECT_EQ(argument, row.argument);
    }
}

TEST(SftpClient, ListedForms) {
    EXPECT_EQ(SftpListedForms("img/a b.png"), std::vector<Text>{"img/a b.png"});
    EXPECT_EQ(SftpListedForms("\xc3\xa9t\xc3\xa9"),
              (std::vector<Text>{"\xc3\xa9t\xc3\xa9", "\\303\\251t\\303\\251"}));
    EXPECT_EQ(SftpListedForms("a\xff"
                              "b\x7f"),
              std::vector<Text>{"a\\377b\\177"});
    EXPECT_EQ(SftpListedForms("\xc2\x85"), std::vector<Text>{"\\302\\205"});
}

TEST(SftpClient, Listing) {
    const Text output =
        "drwxr-xr-x    ? 0        0            4096 Jan  1 00:56 www/img/.\n"
        "-rw-r--r--    ? 1000     1000           89 Jan  1 00:56 www/img/a b\"c#d.png\n"
        "-rw-r--r--    1 1000     1000        12345 Dec 31  2026 www/img/  lead.png\n"
        "-rw-r--r--    1 1000     1000            7 Dec 31  2026 www/img/.x.png.pagloom-tmp\n"
        "lrwxrwxrwx    1 1000     1000            7 Dec 31  2026 www/img/link -> /etc\n"
        "Can't ls: \"www/img\" not found\n";
    SftpListing listing;
    ParseSftpListing(output, "img/", listing);
    EXPECT_EQ(listing.Sizes,
              (std::map<Text, long long>{{"img/a b\"c#d.png", 89}, {"img/  lead.png", 12345}}));
    EXPECT_EQ(listing.Temporaries, std::vector<Text>{"img/.x.png.pagloom-tmp"});
    EXPECT_EQ(listing.Links, std::vector<Text>{"img/link"});
}

// A command's deadline: 60 s, and a second more for each 32 KB or part of
// it that it sends; the message names the command as echoed.
TEST(SftpClient, StallDeadlinesAndMessage) {
    const struct {
        long long bytes;
        long long seconds;
    } rows[] = {{0, 60}, {1, 61}, {32768, 61}, {32769, 62}, {1 << 20, 92}, {1LL << 30, 32828},
                {-5, 60}};
    for (const auto& row : rows)
        EXPECT_EQ(SftpCommandSeconds(row.bytes, 60), row.seconds) << row.bytes;
    EXPECT_EQ(SftpCommandSeconds(100000, 2), 6);
    PublishTarget target;
    Text reason;
    ASSERT_TRUE(ParsePublishTarget("sftp://ann@example.org/www", "", target, reason));
    EXPECT_EQ(SftpStallMessage(target, "put \"zip/a.zip\" \"www/zip/.x\"", 92),
              "the connection to example.org stalled: put \"zip/a.zip\" \"www/zip/.x\" did not end "
              "in 92 s");
    EXPECT_EQ(SftpStallMessage(target, "", 60),
              "the connection to example.org stalled: the start of the SFTP session did not end "
              "in 60 s");
}

TEST(SftpClient, FailureAdvice) {
    PublishTarget target;
    Text reason;
    ASSERT_TRUE(ParsePublishTarget("sftp://ann@example.org:2222/www", "", target, reason));
    const struct {
        const char* output;
        const char* advice;
    } rows[] = {
        {"No ED25519 host key is known for [example.org]:2222 and you have requested strict "
         "checking.\nHost key verification failed.\nConnection closed\n",
         "Connect once with ssh -p 2222 ann@example.org"},
        {"@@@@@@\n@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @\n", "has changed"},
        {"ann@example.org: Permission denied (publickey).\nConnection closed\n",
         "refused the login of ann"},
        {"ssh: connect to host example.org port 2222: Connection refused\n", "cannot reach"},
        {"Timeout, server example.org not responding.\nConnection closed\n", "stalled or was cut"},
        {"sftp> put x y\nclient_loop: send disconnect: Broken pipe\n", "stalled or was cut"},
        {"sftp> put x y\nCouldn't write to remote file \"y\": Failure\n", "disk may be full"},
        {"sftp> put x y\ndest open \"www/y\": Permission denied\n",
         "does not let ann write in www"},
        {"sftp> rename a b\nCouldn't rename file \"a\" to \"b\": Failure\n", "posix-rename"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.output);
        const Text advice = SftpFailureAdvice(row.output, target);
        EXPECT_NE(advice.find(row.advice), Text::npos) << advice;
    }
    EXPECT_EQ(SftpFailureAdvice("something else\n", target), "");
}

}  // namespace
