// The publish's parts that need no host: SHA-256, the target as typed, the
// list on the target, the plan of what is sent and removed and in which
// order, and what is said to the OpenSSH client and read back from it,
// with the Windows client's place. The whole publish, to a folder and to a
// real OpenSSH server, is tests/publish/publish_test.mjs.
#include <gtest/gtest.h>

#include "common/sha256.h"
#include "publish/publish_plan.h"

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
    }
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

TEST(PublishedList, RoundTripAndUnsafeNames) {
    const std::vector<SiteFile> files = {MakeFile("index.html", "<html>"),
                                         MakeFile("img/a b \"c\" #1.png", "png")};
    const Text text = PublishedListText(files);
    const std::vector<PublishedFile> listed = ParsePublishedList(text);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].Name, "img/a b \"c\" #1.png");
    EXPECT_EQ(listed[1].Size, 3);
    EXPECT_EQ(listed[1].Hash, files[1].Hash);
    const Text hash(64, 'a');
    const Text hostile = "# a comment\n" + hash + " 3 ../outside.txt\n" + hash + " 3 /etc/x\n" +
                         hash + " 3 img/../../x\n" + hash + " 3 a\\b\n" + hash + " x3 page.html\n" +
                         hash + " 3 .pagloom-published\n" + "short 3 page.html\n" + hash +
                         " 3 ok.html\n";
    const std::vector<PublishedFile> kept = ParsePublishedList(hostile);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Name, "ok.html");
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

TEST(PublishPlan, TemporaryNames) {
    EXPECT_EQ(TemporaryNameOf("index.html"), ".index.html.pagloom-tmp");
    EXPECT_EQ(TemporaryNameOf("img/a b.png"), "img/.a b.png.pagloom-tmp");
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
    EXPECT_EQ(SftpQuoted("img/a b \"c\" #1 [x] *.png"), "\"img/a b \\\"c\\\" #1 [x] *.png\"");
    EXPECT_EQ(SftpQuoted("C:\\Temp\\x"), "\"C:\\\\Temp\\\\x\"");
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

TEST(SftpClient, Listing) {
    const Text output =
        "drwxr-xr-x    ? 0        0            4096 Jan  1 00:56 www/img/.\n"
        "-rw-r--r--    ? 1000     1000           89 Jan  1 00:56 www/img/a b\"c#d.png\n"
        "-rw-r--r--    1 1000     1000        12345 Dec 31  2026 www/img/  lead.png\n"
        "-rw-r--r--    1 1000     1000            7 Dec 31  2026 www/img/.x.png.pagloom-tmp\n"
        "lrwxrwxrwx    1 1000     1000            7 Dec 31  2026 www/img/link\n"
        "Can't ls: \"www/img\" not found\n";
    std::map<Text, long long> sizes;
    std::vector<Text> temporaries;
    ParseSftpListing(output, "img/", sizes, temporaries);
    EXPECT_EQ(sizes,
              (std::map<Text, long long>{{"img/a b\"c#d.png", 89}, {"img/  lead.png", 12345}}));
    EXPECT_EQ(temporaries, std::vector<Text>{"img/.x.png.pagloom-tmp"});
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
