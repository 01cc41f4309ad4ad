// serve/http_server.cpp -- the preview's HTTP server, on cpp-httplib 0.11.4
// (third_party/cpp-httplib): this is the one file that includes it, and it
// is compiled here without TLS or compression.
//
// Every request is answered by the pre-routing handler, so that the
// library's regular-expression routes never see a path: GET and HEAD of the
// served folder's files (pages with the reload script added), the reload
// script and the events; 405 for any other method, 431 for a request line
// or headers over 8 KB. Each connection has a worker of its own, taken from
// a pool of 32: a client that sends nothing holds one worker until the
// read times out, one that reads nothing holds one until the write does,
// and the others go on meanwhile. Each open page holds one worker for its
// events, woken when a build is announced.
#include "serve/http_server.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

#include "serve/served_files.h"

// The library's limits: the request line is measured here (431), so the
// library's own 414 comes only far beyond it; connections wait in a longer
// queue than its default of 5.
#define CPPHTTPLIB_REQUEST_URI_MAX_LENGTH 65536
#define CPPHTTPLIB_LISTEN_BACKLOG 64
#include <httplib.h>

std::mutex PagesLock;

namespace {

constexpr size_t kLongestRequestLine = 8192;
constexpr size_t kLongestHeaders = 8192;
constexpr size_t kWorkers = 32;
constexpr int kLastPort = 65535;
constexpr time_t kKeepAliveSeconds = 1;  // an idle connection is closed after that
constexpr time_t kReadSeconds = 2;
constexpr time_t kWriteSeconds = 5;
constexpr auto kHeartbeat = std::chrono::seconds(15);  // a page that left is noticed then
constexpr auto kStartWait = std::chrono::seconds(5);

std::unique_ptr<httplib::Server> Server;
std::thread Listener;
Text ServedFolder;
Text ServedRealFolder;
int ServedPort = 0;

// The last build announced, for the events; under StatusLock.
std::mutex StatusLock;
std::condition_variable StatusChanged;
long long AnnouncedBuild = 0;
Text AnnouncedOverlay;
bool Stopping = false;

using Answer = httplib::Server::HandlerResponse;

// The headers the client sent, without those the library adds to the
// request itself.
size_t HeadersSize(const httplib::Request& request) {
    size_t size = 0;
    for (const auto& [name, value] : request.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
            name == "LOCAL_PORT") {
            continue;
        }
        size += name.size() + 2 + value.size() + 2;
    }
    return size;
}

bool TooLarge(const httplib::Request& request) {
    const size_t line =
        request.method.size() + 1 + request.target.size() + 1 + request.version.size() + 2;
    return line > kLongestRequestLine || HeadersSize(request) > kLongestHeaders;
}

// The body is moved in, not copied as set_content would (an archive may be
// large).
Answer AnswerBytes(httplib::Response& response, Text&& bytes, const Text& type) {
    response.body = std::move(bytes);
    response.set_header("Content-Type", type);
    return Answer::Handled;
}

Answer AnswerText(httplib::Response& response, int status, const char* text) {
    response.status = status;
    response.set_content(text, "text/plain");
    return Answer::Handled;
}

// The events of one open page: first the build it should show, then one
// event for each build announced, and a comment every 15 s in between, so
// that a page that left is noticed by the failed write.
void AnswerEvents(httplib::Response& response) {
    response.set_chunked_content_provider(
        "text/event-stream", [seen = -1LL](size_t, httplib::DataSink& sink) mutable {
            Text text;
            {
                std::unique_lock<std::mutex> hold(StatusLock);
                if (seen < 0) {
                    text = "retry: 1000\n\n";
                } else {
                    StatusChanged.wait_for(hold, kHeartbeat,
                                           [&] { return Stopping || AnnouncedBuild != seen; });
                }
                if (Stopping) return false;
                if (AnnouncedBuild != seen) {
                    text += BuildEvent(AnnouncedBuild, AnnouncedOverlay);
                    seen = AnnouncedBuild;
                } else {
                    text = ":\n\n";
                }
            }
            return sink.write(text.data(), text.size());
        });
}

// A file of the served folder; a page is read whole under PagesLock, with
// the number of the build that wrote it.
Answer AnswerFile(const httplib::Request& request, httplib::Response& response) {
    Text file;
    if (!ServedFilePath(ServedFolder, request.path, file))
        return AnswerText(response, 404, "not found\n");
    Text bytes;
    if (!IsPagePath(file)) {
        if (!ReadServedFile(ServedFolder, ServedRealFolder, request.path, bytes))
            return AnswerText(response, 404, "not found\n");
        return AnswerBytes(response, std::move(bytes), ContentTypeOf(file));
    }
    long long build = 0;
    {
        std::lock_guard<std::mutex> pages(PagesLock);
        if (!ReadServedFile(ServedFolder, ServedRealFolder, request.path, bytes))
            return AnswerText(response, 404, "not found\n");
        std::lock_guard<std::mutex> status(StatusLock);
        build = AnnouncedBuild;
    }
    return AnswerBytes(response, WithReloadScript(bytes, build), ContentTypeOf(file));
}

// 400 for no Host (but from HTTP/1.0) or more than one, 421 for another
// site's; 0 for the preview's own.
int HostRefusal(const httplib::Request& request) {
    const size_t hosts = request.get_header_value_count("Host");
    if (hosts == 0) return request.version == "HTTP/1.0" ? 0 : 400;
    if (hosts > 1) return 400;
    return IsPreviewHost(request.get_header_value("Host"), ServedPort) ? 0 : 421;
}

Answer AnswerRequest(const httplib::Request& request, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    if (const int refusal = HostRefusal(request)) {
        return AnswerText(response, refusal,
                          refusal == 421 ? "not this server's name\n" : "bad host\n");
    }
    if (request.method != "GET" && request.method != "HEAD") {
        response.set_header("Allow", "GET, HEAD");
        return AnswerText(response, 405, "method not allowed\n");
    }
    if (TooLarge(request)) return AnswerText(response, 431, "request header fields too large\n");
    if (request.path == kEventsPath) {
        if (!IsOwnPageRequest(request.get_header_value("Sec-Fetch-Site"),
                              request.get_header_value("Origin"), ServedPort)) {
            return AnswerText(response, 403, "not for other sites\n");
        }
        AnswerEvents(response);
        return Answer::Handled;
    }
    if (request.path == kReloadScriptPath) {
        response.set_content(ReloadScript(), "text/javascript");
        return Answer::Handled;
    }
    return AnswerFile(request, response);
}

// One listener per port: SO_REUSEPORT, the library's choice on POSIX, would
// let a second program listen on the same port, and SO_REUSEADDR on
// Windows would let it take the port over.
void SetSocketOptions(socket_t socket) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof(yes));
#else
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
#endif
}

}  // namespace

bool StartHttpServer(const Text& folder, const Text& realFolder, int firstPort, int& port) {
    StopHttpServer();
    ServedFolder = folder;
    ServedRealFolder = realFolder;
    {
        std::lock_guard<std::mutex> hold(StatusLock);
        Stopping = false;
    }
    Server = std::make_unique<httplib::Server>();
    Server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    Server->set_socket_options(SetSocketOptions);
    Server->set_keep_alive_timeout(kKeepAliveSeconds);
    Server->set_read_timeout(kReadSeconds);
    Server->set_write_timeout(kWriteSeconds);
#ifndef __linux__
    // Elsewhere a closed listening socket may not end a waiting accept():
    // the listener looks every fifth of a second (the library's default on
    // Windows is every 10 ms).
    Server->set_idle_interval(0, 200000);
#endif
    Server->set_pre_routing_handler(AnswerRequest);
    port = firstPort;
    while (port <= kLastPort && !Server->bind_to_port("127.0.0.1", port))
        ++port;
    if (port > kLastPort) {
        Server.reset();
        return false;
    }
    ServedPort = port;
    Listener = std::thread([] { Server->listen_after_bind(); });
    // stop() does nothing before the listener runs.
    const auto giveUp = std::chrono::steady_clock::now() + kStartWait;
    while (!Server->is_running() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void StopHttpServer() {
    if (!Server) return;
    {
        std::lock_guard<std::mutex> hold(StatusLock);
        Stopping = true;
    }
    StatusChanged.notify_all();
    Server->stop();
    if (Listener.joinable()) Listener.join();
    Server.reset();
}

void AnnounceBuild(const Text& overlay) {
    {
        std::lock_guard<std::mutex> hold(StatusLock);
        ++AnnouncedBuild;
        AnnouncedOverlay = overlay;
    }
    StatusChanged.notify_all();
}
