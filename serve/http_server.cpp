// serve/http_server.cpp -- the preview's HTTP/1.1 server: one thread that
// waits for all its sockets at once (common/platform.h) and moves
// each connection on as far as its bytes allow, so that no client, however
// slow, holds up another, and an open page's events cost no more than the
// socket they are written to.
//
// Bounds, whatever a client sends: a request head is read into at most
// 16 KB (a request line or headers over 8 KB get 431) and must be complete
// within 5 s of its first byte; an idle connection is closed after 5 s, one
// that takes nothing for 10 s likewise. Each connection has its turn on each
// wake, at most 64 KB read and 256 KB sent, so that a fast download or a
// flood holds up no other request. A file is sent in pieces of 64 KB from
// the file opened after its real path was checked, read again for what the
// socket did not take, so that a reader holds no piece of it; a page (with
// the reload script added) is held whole, at most 8 MB of it, once for all
// its readers of one version, and 64 MB for all pages being sent together
// (503 beyond). Above 4,000 connections the one that waited longest for a
// request is closed to let a new one in, and above 64 open pages' events of
// one origin the oldest of them. One range per request; a request for
// several gets the whole file. A request with a body is answered and its
// connection then closed, so that the body is never taken for a request.
// Pipelined requests are answered in turn.
#include "serve/http_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "common/platform.h"
#include "serve/http_messages.h"
#include "serve/served_files.h"

std::mutex PagesLock;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLastPort = 65535;
constexpr size_t kLongestHead = kLongestRequestLine + kLongestHeaders + 256;
constexpr size_t kPieceBytes = 64 * 1024;
constexpr size_t kReceiveBytes = 16 * 1024;       // read at once, ...
constexpr int kReceivesATurn = 4;                 // ... this many times a turn
constexpr long long kTurnSendBytes = 256 * 1024;  // sent for one connection a turn
constexpr size_t kMostConnections = 4000;
constexpr size_t kMostEventStreamsPerOrigin = 64;
constexpr long long kLargestPage = 8LL * 1024 * 1024;
constexpr long long kMostPageBytes = 64LL * 1024 * 1024;  // all pages being sent
constexpr size_t kMostUnsentEvents = 256 * 1024;
constexpr Clock::duration kHeadDeadline = std::chrono::seconds(5);
constexpr Clock::duration kIdleLimit = std::chrono::seconds(5);
constexpr Clock::duration kStallLimit = std::chrono::seconds(10);
constexpr Clock::duration kLingerLimit = std::chrono::seconds(2);
constexpr Clock::duration kHeartbeat = std::chrono::seconds(15);
constexpr int kLongestWaitMilliseconds = 250;  // the deadlines are looked at this often
constexpr int kPagesLockRetryMilliseconds = 10;

enum class Phase {
    Head,        // reading a request head, or idle between requests
    WaitsPages,  // a page, while a build holds the pages
    Sending,     // an answer, then the next request
    Events,      // an open page's events, until it goes
    Lingering,   // answered and closing: what the client still sends is read and dropped
};

// A page as served, with the reload script: one for all the readers of
// one version of it.
using HeldPage = std::shared_ptr<const Text>;

struct Connection {
    PreviewSocket Socket = kNoSocket;
    Phase State = Phase::Head;
    Text In;
    Clock::time_point Since;  // of the head's first byte, the idleness, the last progress
    Clock::time_point Opened;
    Text Out;  // an answer's head and any body of its own, the events
    size_t OutSent = 0;
    HeldPage Page;  // sent after Out
    size_t PageSent = 0;
    SharedFile File;  // sent after Out, from FileAt
    long long FileAt = 0;
    long long FileEnd = 0;
    bool CloseWhenSent = false;
    bool Evicted = false;  // closed on its next turn, for a newer one
    long long SeenBuild = -1;
    Text EventsOrigin;    // of an open page's events
    RequestHead Request;  // the one waiting for the pages
    Text FilePath;        // of the file answered, as ServedFilePath gives it
};

// One run of the server, from StartHttpServer to StopHttpServer: what it
// serves, its listener and its connections. Made by StartHttpServer and
// handed to the server's thread, whose alone it is from then on.
struct ServerRun {
    Text Folder;      // UTF-8, with its trailing separator
    Text RealFolder;  // likewise
    int Port = 0;
    PreviewSocket Listener = kNoSocket;
    bool ListenerPaused = false;  // no descriptor for another connection, none to give up
    std::shared_ptr<long long> PageBytesHeld = std::make_shared<long long>(0);  // being sent
    std::map<Text, std::weak_ptr<const Text>> HeldPages;  // by file path, while sent
    Text Piece;  // a file's bytes on their way to one socket
    std::list<Connection> Connections;
};

// The thread of the run, and the word that ends it.
struct ServerThread {
    std::thread Loop;
    std::atomic<bool> Stopping{false};
};
ServerThread Server;

// The last build announced, for the events; the program's, its numbers
// going on from one run to the next. Under StatusLock.
std::mutex StatusLock;
struct Announcements {
    long long Build = 0;
    Text Overlay;
};
Announcements Announced;

void SetOut(Connection& connection, Text&& bytes) {
    connection.Out = std::move(bytes);
    connection.OutSent = 0;
}

void ReleasePage(Connection& connection) {
    connection.Page.reset();
    connection.PageSent = 0;
}

// The page as served for this version of it: the copy already held when
// another reader has the same bytes, else a new one counted in the run's
// PageBytesHeld for as long as any reader holds it; null when that would
// pass the bound.
HeldPage HoldPage(ServerRun& run, const Text& path, Text&& served) {
    std::weak_ptr<const Text>& slot = run.HeldPages[path];
    if (HeldPage held = slot.lock(); held && *held == served) return held;
    const long long size = static_cast<long long>(served.size());
    if (*run.PageBytesHeld + size > kMostPageBytes) return nullptr;
    *run.PageBytesHeld += size;
    std::shared_ptr<long long> counted = run.PageBytesHeld;
    HeldPage held(new Text(std::move(served)), [counted, size](const Text* page) {
        *counted -= size;
        delete page;
    });
    slot = held;
    for (auto at = run.HeldPages.begin(); at != run.HeldPages.end();)
        at = at->second.expired() ? run.HeldPages.erase(at) : std::next(at);
    return held;
}

void Answer(Connection& connection, const RequestHead& request, const AnswerHead& answer,
            Text body = Text()) {
    connection.CloseWhenSent = answer.Close || !request.KeepAlive;
    Text bytes = AnswerHeadText(answer, connection.CloseWhenSent);
    if (!request.HeadOnly) bytes += body;
    SetOut(connection, std::move(bytes));
    connection.State = Phase::Sending;
    connection.Since = Clock::now();
}

void AnswerPlain(Connection& connection, const RequestHead& request, int status, const char* text) {
    AnswerHead answer = PlainAnswer(status, text);
    Answer(connection, request, answer, text);
}

// Above the most open pages' events of one origin (those without Origin
// are one), the oldest of them is closed: a page that goes without closing
// its stream leaves it to the server, and no local process can take every
// connection with streams.
void MakeRoomForEvents(ServerRun& run, const Text& origin) {
    Connection* oldest = nullptr;
    size_t streams = 0;
    for (Connection& other : run.Connections) {
        if (other.State != Phase::Events || other.Evicted || other.EventsOrigin != origin) continue;
        ++streams;
        if (!oldest || other.Opened < oldest->Opened) oldest = &other;
    }
    if (oldest && streams >= kMostEventStreamsPerOrigin) oldest->Evicted = true;
}

// The events: the build the page should show at once, then each build
// announced, and a comment now and then in between; the stream ends only
// with the connection.
void StartEvents(ServerRun& run, Connection& connection, const RequestHead& request) {
    AnswerHead answer;
    answer.Status = 200;
    answer.ContentType = "text/event-stream";
    answer.Close = true;
    answer.Length = -1;
    connection.CloseWhenSent = true;
    SetOut(connection, AnswerHeadText(answer, true));
    connection.State = Phase::Events;
    connection.Since = Clock::now();
    if (request.HeadOnly) {
        connection.State = Phase::Sending;
        return;
    }
    MakeRoomForEvents(run, request.Origin);
    connection.EventsOrigin = request.Origin;
    std::lock_guard<std::mutex> hold(StatusLock);
    connection.Out += "retry: 1000\n\n" + BuildEvent(Announced.Build, Announced.Overlay);
    connection.SeenBuild = Announced.Build;
}

// Any other file: from the open file, in pieces, one range of it when one
// is asked for.
void AnswerFile(Connection& connection, const RequestHead& request, SharedFile& file) {
    AnswerHead answer;
    answer.ContentType = ContentTypeOf(connection.FilePath);
    answer.AcceptsRanges = true;
    answer.Size = file.Size;
    long long first = 0;
    long long last = file.Size - 1;
    const RangeAsked range = AskedRange(request.Range, file.Size, first, last);
    if (range == RangeAsked::Unsatisfiable) {
        CloseSharedFile(file);
        answer = PlainAnswer(416, "range not satisfiable\n");
        answer.Size = file.Size;
        Answer(connection, request, answer, "range not satisfiable\n");
        return;
    }
    if (range == RangeAsked::One) {
        answer.Status = 206;
        answer.RangeFirst = first;
        answer.RangeLast = last;
    }
    answer.Length = file.Size == 0 ? 0 : last - first + 1;
    Answer(connection, request, answer);
    if (request.HeadOnly || answer.Length == 0) {
        CloseSharedFile(file);
        return;
    }
    connection.File = file;
    connection.FileAt = first;
    connection.FileEnd = last + 1;
}

// A page, opened and read whole under PagesLock with the number of the
// build that wrote it (a build on Windows cannot write a page that is
// open); false when a build holds the lock (it is tried again). A page
// too large to hold is sent as any file, without the reload script.
bool AnswerPage(ServerRun& run, Connection& connection, const RequestHead& request) {
    std::unique_lock<std::mutex> pages(PagesLock, std::try_to_lock);
    if (!pages.owns_lock()) return false;
    SharedFile file;
    if (!OpenServedFile(run.RealFolder, connection.FilePath, file)) {
        pages.unlock();
        AnswerPlain(connection, request, 404, StatusText(404));
        return true;
    }
    if (file.Size > kLargestPage) {
        pages.unlock();
        AnswerFile(connection, request, file);
        return true;
    }
    Text bytes;
    const bool read = ReadOpenFile(file, kLargestPage, bytes);
    CloseSharedFile(file);
    long long build = 0;
    {
        std::lock_guard<std::mutex> status(StatusLock);
        build = Announced.Build;
    }
    pages.unlock();
    if (!read) {
        AnswerPlain(connection, request, 404, StatusText(404));
        return true;
    }
    AnswerHead answer;
    answer.ContentType = ContentTypeOf(connection.FilePath, bytes);
    Text served = WithReloadScript(bytes, build);
    answer.Length = static_cast<long long>(served.size());
    if (request.HeadOnly) {
        Answer(connection, request, answer);
        return true;
    }
    HeldPage page = HoldPage(run, connection.FilePath, std::move(served));
    if (!page) {
        AnswerHead busy = PlainAnswer(503, StatusText(503));
        busy.RetryAfter = true;
        Answer(connection, request, busy, StatusText(503));
        return true;
    }
    Answer(connection, request, answer);
    connection.Page = std::move(page);
    return true;
}

// What the request asks for, once its head is read whole.
void AnswerRequest(ServerRun& run, Connection& connection, const RequestHead& request) {
    if (request.Path == kEventsPath) {
        if (!IsOwnPageRequest(request.FetchSite, request.Origin, run.Port))
            return AnswerPlain(connection, request, 403, "not for other sites\n");
        return StartEvents(run, connection, request);
    }
    if (request.Path == kReloadScriptPath || request.Path == kEventsWorkerPath) {
        AnswerHead answer;
        answer.ContentType = "text/javascript; charset=utf-8";
        const Text script =
            request.Path == kReloadScriptPath ? ReloadScript() : EventsWorkerScript();
        answer.Length = static_cast<long long>(script.size());
        return Answer(connection, request, answer, script);
    }
    if (!ServedFilePath(run.Folder, request.Path, connection.FilePath))
        return AnswerPlain(connection, request, 404, StatusText(404));
    if (IsPagePath(connection.FilePath)) {
        if (!AnswerPage(run, connection, request)) {
            connection.Request = request;
            connection.State = Phase::WaitsPages;
        }
        return;
    }
    SharedFile file;
    if (!OpenServedFile(run.RealFolder, connection.FilePath, file))
        return AnswerPlain(connection, request, 404, StatusText(404));
    AnswerFile(connection, request, file);
}

// A head read whole (or refused): the refusals first, so that another
// site's request learns nothing of the project.
void TakeHead(ServerRun& run, Connection& connection, size_t headLength) {
    RequestHead request;
    const int refusal = ReadRequestHead(TextView(connection.In).substr(0, headLength), request);
    connection.In.erase(0, headLength);
    if (refusal != 0) {
        request.KeepAlive = false;
        return AnswerPlain(connection, request, refusal, StatusText(refusal));
    }
    if (const int host = HostRefusal(request, run.Port)) {
        request.KeepAlive = false;
        return AnswerPlain(connection, request, host, StatusText(host));
    }
    if (request.Method != "GET" && request.Method != "HEAD") {
        AnswerHead answer = PlainAnswer(405, StatusText(405));
        answer.Allow = true;
        return Answer(connection, request, answer, StatusText(405));
    }
    // The body is not read: the connection ends after the answer.
    if (request.HasBody) request.KeepAlive = false;
    AnswerRequest(run, connection, request);
}

// A head, once it is all there; 431 as soon as it cannot be.
void ReadHeads(ServerRun& run, Connection& connection) {
    if (connection.State != Phase::Head) return;
    const size_t end = HeadLength(connection.In);
    if (end != 0) return TakeHead(run, connection, end);
    if (HeadTooLong(connection.In)) {
        RequestHead request;
        request.KeepAlive = false;
        AnswerHead answer = PlainAnswer(431, StatusText(431));
        answer.Close = true;
        connection.In.clear();
        Answer(connection, request, answer, StatusText(431));
    }
}

// The bytes of the answer that go next, at most size of them: its head
// and own body, then its page or a piece of its file (read into the run's
// piece); false when the file cannot give what was promised.
bool NextBytes(ServerRun& run, const Connection& connection, long long size, const char*& bytes,
               long long& count) {
    count = 0;
    if (connection.OutSent < connection.Out.size()) {
        bytes = connection.Out.data() + connection.OutSent;
        count = static_cast<long long>(connection.Out.size() - connection.OutSent);
    } else if (connection.Page && connection.PageSent < connection.Page->size()) {
        bytes = connection.Page->data() + connection.PageSent;
        count = static_cast<long long>(connection.Page->size() - connection.PageSent);
    } else if (connection.FileAt < connection.FileEnd) {
        run.Piece.resize(static_cast<size_t>(std::min(
            {static_cast<long long>(kPieceBytes), size, connection.FileEnd - connection.FileAt})));
        count =
            ReadFilePiece(connection.File, connection.FileAt, run.Piece.data(), run.Piece.size());
        bytes = run.Piece.data();
        // the file shrank: the length promised cannot be kept
        if (count <= 0) return false;
    }
    count = std::min(count, size);
    return true;
}

void BytesSent(Connection& connection, long long sent) {
    if (connection.OutSent < connection.Out.size()) {
        connection.OutSent += static_cast<size_t>(sent);
    } else if (connection.Page && connection.PageSent < connection.Page->size()) {
        connection.PageSent += static_cast<size_t>(sent);
    } else {
        connection.FileAt += sent;
    }
    connection.Since = Clock::now();
}

// The answer's next bytes, at most a turn's worth of them, so that one fast
// reader holds up no other; false when the connection is to be closed.
bool SendMore(ServerRun& run, Connection& connection) {
    for (long long left = kTurnSendBytes; left > 0;) {
        const char* bytes = nullptr;
        long long count = 0;
        if (!NextBytes(run, connection, left, bytes, count)) return false;
        if (count == 0) return true;
        const long long sent = SendSome(connection.Socket, bytes, static_cast<size_t>(count));
        if (sent < 0) return false;
        if (sent == 0) return true;
        BytesSent(connection, sent);
        left -= sent;
    }
    return true;
}

bool AnswerSent(const Connection& connection) {
    return connection.OutSent == connection.Out.size() &&
           (!connection.Page || connection.PageSent == connection.Page->size()) &&
           connection.FileAt >= connection.FileEnd;
}

// After an answer: the next request, or the end of the connection (the
// client reads the answer whole before it sees the end).
void AfterAnswer(ServerRun& run, Connection& connection) {
    CloseSharedFile(connection.File);
    connection.FileAt = connection.FileEnd = 0;
    ReleasePage(connection);
    SetOut(connection, Text());
    connection.Since = Clock::now();
    if (connection.CloseWhenSent) {
        EndSending(connection.Socket);
        connection.In.clear();
        connection.State = Phase::Lingering;
        return;
    }
    connection.State = Phase::Head;
    ReadHeads(run, connection);
}

// Reads what has come; false when the connection is to be closed.
// At most 64 KB a turn, so that a client that floods a connection cannot
// keep the thread from the others.
bool ReceiveMore(ServerRun& run, Connection& connection) {
    char buffer[kReceiveBytes];
    for (int reads = 0; reads < kReceivesATurn; ++reads) {
        const size_t room = connection.State == Phase::Head
                                ? std::min(sizeof(buffer), kLongestHead + 1 - connection.In.size())
                                : sizeof(buffer);
        if (room == 0) return true;
        const long long got = ReceiveSome(connection.Socket, buffer, room);
        if (got < 0) return false;
        if (got == 0) return true;
        if (connection.State != Phase::Head) continue;  // dropped: no request is taken now
        if (connection.In.empty()) connection.Since = Clock::now();
        connection.In.append(buffer, static_cast<size_t>(got));
        ReadHeads(run, connection);
        if (connection.State != Phase::Head) return true;
    }
    return true;
}

// The events a build has brought, and the comment that tells a page that
// left from one that stays.
void WriteEvents(Connection& connection, long long build, const Text& overlay) {
    if (connection.State != Phase::Events) return;
    if (connection.SeenBuild != build) {
        connection.Out.erase(0, connection.OutSent);
        connection.OutSent = 0;
        connection.Out += BuildEvent(build, overlay);
        connection.SeenBuild = build;
        connection.Since = Clock::now();
    } else if (Clock::now() - connection.Since > kHeartbeat &&
               connection.OutSent == connection.Out.size()) {
        SetOut(connection, ":\n\n");
        connection.Since = Clock::now();
    }
}

bool WantsToWrite(const Connection& connection) {
    return (connection.State == Phase::Sending || connection.State == Phase::Events) &&
           !AnswerSent(connection);
}

// Whether the connection has outlived what it may take.
bool TimedOut(const Connection& connection, Clock::time_point now) {
    const Clock::duration age = now - connection.Since;
    switch (connection.State) {
        case Phase::Head:
            return age > (connection.In.empty() ? kIdleLimit : kHeadDeadline);
        case Phase::Sending:
            return age > kStallLimit;
        case Phase::Events:
            return connection.Out.size() - connection.OutSent > kMostUnsentEvents ||
                   (WantsToWrite(connection) && age > kStallLimit);
        case Phase::Lingering:
            return age > kLingerLimit;
        case Phase::WaitsPages:
            return false;
    }
    return false;
}

void Close(Connection& connection) {
    CloseSharedFile(connection.File);
    ReleasePage(connection);
    CloseSocket(connection.Socket);
}

// Whether the connection only waits for a request (or to end), so that a
// newer one may take its place.
bool WaitsForARequest(const Connection& connection) {
    return !connection.Evicted &&
           (connection.State == Phase::Head || connection.State == Phase::Lingering);
}

// Closes the connection that has waited longest for a request; false when
// every one is being answered or holds an open page's events.
bool GiveUpOldestWaiting(ServerRun& run) {
    auto oldest = run.Connections.end();
    for (auto at = run.Connections.begin(); at != run.Connections.end(); ++at) {
        if (WaitsForARequest(*at) && (oldest == run.Connections.end() || at->Since < oldest->Since))
            oldest = at;
    }
    if (oldest == run.Connections.end()) return false;
    Close(*oldest);
    run.Connections.erase(oldest);
    return true;
}

// Every connection that waits, the oldest waiting one given up for each
// above the most, or when the system has no descriptor for it; when there
// is none to give up, the listener is left alone until a connection ends.
void AcceptConnections(ServerRun& run) {
    for (;;) {
        if (run.Connections.size() >= kMostConnections && !GiveUpOldestWaiting(run)) break;
        PreviewSocket socket = kNoSocket;
        bool lacking = false;
        if (!AcceptConnection(run.Listener, socket, lacking)) {
            if (lacking && GiveUpOldestWaiting(run)) continue;
            run.ListenerPaused = lacking;
            return;
        }
        Connection connection;
        connection.Socket = socket;
        connection.Since = connection.Opened = Clock::now();
        run.Connections.push_back(std::move(connection));
    }
    run.ListenerPaused = true;
}

// One connection after the wait: what it can read, what it can send, and
// what follows.
bool Serve(ServerRun& run, Connection& connection, const SocketWait& wait) {
    if (connection.Evicted) return false;
    if (connection.State == Phase::WaitsPages) AnswerPage(run, connection, connection.Request);
    if (wait.Readable && !ReceiveMore(run, connection)) return false;
    if (WantsToWrite(connection) && !SendMore(run, connection)) return false;
    if (connection.State == Phase::Sending && AnswerSent(connection)) {
        AfterAnswer(run, connection);
        if (WantsToWrite(connection) && !SendMore(run, connection)) return false;
    }
    return !TimedOut(connection, Clock::now());
}

// The server's thread: waits for the listener, every connection and the
// wake, until StopHttpServer.
void ServeConnections(ServerRun run) {
    std::vector<SocketWait> waits;
    while (!Server.Stopping) {
        waits.clear();
        waits.push_back({run.Listener, !run.ListenerPaused, false});
        bool waitingForPages = false;
        for (const Connection& connection : run.Connections) {
            const bool reads =
                connection.State != Phase::Sending && connection.State != Phase::WaitsPages &&
                (connection.State != Phase::Head || connection.In.size() <= kLongestHead);
            waits.push_back({connection.Socket, reads, WantsToWrite(connection)});
            waitingForPages |= connection.State == Phase::WaitsPages;
        }
        WaitForSockets(waits,
                       waitingForPages ? kPagesLockRetryMilliseconds : kLongestWaitMilliseconds);
        if (Server.Stopping) break;
        long long build = 0;
        Text overlay;
        {
            std::lock_guard<std::mutex> hold(StatusLock);
            build = Announced.Build;
            overlay = Announced.Overlay;
        }
        size_t i = 1;
        for (auto at = run.Connections.begin(); at != run.Connections.end() && !Server.Stopping;
             ++i) {
            WriteEvents(*at, build, overlay);
            if (Serve(run, *at, waits[i])) {
                ++at;
            } else {
                Close(*at);
                at = run.Connections.erase(at);
                run.ListenerPaused = false;
            }
        }
        // A listener left alone while no descriptor was free is tried again
        // once a connection has ended.
        if (waits[0].Readable || (!waits[0].WantRead && !run.ListenerPaused))
            AcceptConnections(run);
    }
    for (Connection& connection : run.Connections)
        Close(connection);
    run.Connections.clear();
    CloseSocket(run.Listener);
}

}  // namespace

// The search for a free port ends at the first failure that is not a port
// taken: the system would refuse every other port alike.
bool StartHttpServer(const Text& folder, const Text& realFolder, int firstPort, int& port,
                     bool& allTaken) {
    StopHttpServer();
    ServerRun run;
    run.Folder = folder;
    run.RealFolder = realFolder;
    allTaken = false;
    for (port = firstPort; !ListenOnLoopback(port, run.Listener, allTaken); ++port) {
        if (!allTaken || port == kLastPort) return false;
    }
    run.Port = port;
    Server.Stopping = false;
    Server.Loop = std::thread(ServeConnections, std::move(run));
    return true;
}

void StopHttpServer() {
    if (!Server.Loop.joinable()) return;
    Server.Stopping = true;
    WakeSocketWait();
    Server.Loop.join();
}

void AnnounceBuild(const Text& overlay) {
    {
        std::lock_guard<std::mutex> hold(StatusLock);
        ++Announced.Build;
        Announced.Overlay = overlay;
    }
    WakeSocketWait();
}
