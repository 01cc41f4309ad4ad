// serve/http_server.cpp -- the preview's HTTP/1.1 server: one thread that
// waits for all its sockets at once (common/platform.h) and moves
// each connection on as far as its bytes allow, so that no client, however
// slow, holds up another, and an open page's events cost no more than the
// socket they are written to.
//
// Bounds, whatever a client sends: a request head is read into at most
// 16 KB (a request line or headers over 8 KB get 431) and must be complete
// within 5 s of its first byte; an idle connection is closed after 5 s, one
// that takes nothing for 10 s likewise. A file is sent in pieces of 64 KB
// from the file opened after its real path was checked; a page (with the
// reload script added) is held whole, at most 8 MB of it, and 64 MB for all
// pages being sent together (503 beyond). One range per request; a request
// for several gets the whole file. A request with a body is answered and its
// connection then closed, so that the body is never taken for a request.
// Pipelined requests are answered in turn.
#include "serve/http_server.h"

#include <atomic>
#include <chrono>
#include <list>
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
constexpr size_t kMostConnections = 4000;
constexpr size_t kPieceBytes = 64 * 1024;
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

struct Connection {
    PreviewSocket Socket = kNoSocket;
    Phase State = Phase::Head;
    Text In;
    Clock::time_point Since;  // of the head's first byte, the idleness, the last progress
    Text Out;
    size_t OutSent = 0;
    SharedFile File;
    long long FileAt = 0;
    long long FileEnd = 0;
    long long PageBytes = 0;  // of Out, counted in PageBytesHeld
    bool CloseWhenSent = false;
    long long SeenBuild = -1;
    RequestHead Request;  // the one waiting for the pages
    Text FilePath;        // of the file answered, as ServedFilePath gives it
};

PreviewSocket Listener = kNoSocket;
std::thread Loop;
std::list<Connection> Connections;
long long PageBytesHeld = 0;
Text ServedFolder;
Text ServedRealFolder;
int ServedPort = 0;
std::atomic<bool> Stopping{false};

// The last build announced, for the events; under StatusLock.
std::mutex StatusLock;
long long AnnouncedBuild = 0;
Text AnnouncedOverlay;

void SetOut(Connection& connection, Text&& bytes) {
    connection.Out = std::move(bytes);
    connection.OutSent = 0;
}

void ReleasePage(Connection& connection) {
    PageBytesHeld -= connection.PageBytes;
    connection.PageBytes = 0;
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

// The events: the build the page should show at once, then each build
// announced, and a comment now and then in between; the stream ends only
// with the connection.
void StartEvents(Connection& connection, const RequestHead& request) {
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
    std::lock_guard<std::mutex> hold(StatusLock);
    connection.Out += "retry: 1000\n\n" + BuildEvent(AnnouncedBuild, AnnouncedOverlay);
    connection.SeenBuild = AnnouncedBuild;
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
    const RangeAsked range =
        request.HeadOnly ? RangeAsked::None : AskedRange(request.Range, file.Size, first, last);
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
bool AnswerPage(Connection& connection, const RequestHead& request) {
    std::unique_lock<std::mutex> pages(PagesLock, std::try_to_lock);
    if (!pages.owns_lock()) return false;
    SharedFile file;
    if (!OpenServedFile(ServedRealFolder, connection.FilePath, file)) {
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
        build = AnnouncedBuild;
    }
    pages.unlock();
    if (!read) {
        AnswerPlain(connection, request, 404, StatusText(404));
        return true;
    }
    Text served = WithReloadScript(bytes, build);
    if (PageBytesHeld + static_cast<long long>(served.size()) > kMostPageBytes) {
        AnswerHead busy = PlainAnswer(503, StatusText(503));
        busy.RetryAfter = true;
        Answer(connection, request, busy, StatusText(503));
        return true;
    }
    AnswerHead answer;
    answer.ContentType = ContentTypeOf(connection.FilePath, bytes);
    answer.Length = static_cast<long long>(served.size());
    Answer(connection, request, answer, request.HeadOnly ? Text() : served);
    connection.PageBytes = static_cast<long long>(connection.Out.size());
    PageBytesHeld += connection.PageBytes;
    return true;
}

// What the request asks for, once its head is read whole.
void AnswerRequest(Connection& connection, const RequestHead& request) {
    if (request.Path == kEventsPath) {
        if (!IsOwnPageRequest(request.FetchSite, request.Origin, ServedPort))
            return AnswerPlain(connection, request, 403, "not for other sites\n");
        return StartEvents(connection, request);
    }
    if (request.Path == kReloadScriptPath || request.Path == kEventsWorkerPath) {
        AnswerHead answer;
        answer.ContentType = "text/javascript; charset=utf-8";
        const Text script =
            request.Path == kReloadScriptPath ? ReloadScript() : EventsWorkerScript();
        answer.Length = static_cast<long long>(script.size());
        return Answer(connection, request, answer, script);
    }
    if (!ServedFilePath(ServedFolder, request.Path, connection.FilePath))
        return AnswerPlain(connection, request, 404, StatusText(404));
    if (IsPagePath(connection.FilePath)) {
        if (!AnswerPage(connection, request)) {
            connection.Request = request;
            connection.State = Phase::WaitsPages;
        }
        return;
    }
    SharedFile file;
    if (!OpenServedFile(ServedRealFolder, connection.FilePath, file))
        return AnswerPlain(connection, request, 404, StatusText(404));
    AnswerFile(connection, request, file);
}

// A head read whole (or refused): the refusals first, so that another
// site's request learns nothing of the project.
void TakeHead(Connection& connection, size_t headLength) {
    RequestHead request;
    const int refusal = ReadRequestHead(TextView(connection.In).substr(0, headLength), request);
    connection.In.erase(0, headLength);
    if (refusal != 0) {
        request.KeepAlive = false;
        return AnswerPlain(connection, request, refusal, StatusText(refusal));
    }
    if (const int host = HostRefusal(request, ServedPort)) {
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
    AnswerRequest(connection, request);
}

// A head, once it is all there; 431 as soon as it cannot be.
void ReadHeads(Connection& connection) {
    if (connection.State != Phase::Head) return;
    const size_t end = HeadLength(connection.In);
    if (end != 0) return TakeHead(connection, end);
    if (HeadTooLong(connection.In)) {
        RequestHead request;
        request.KeepAlive = false;
        AnswerHead answer = PlainAnswer(431, StatusText(431));
        answer.Close = true;
        connection.In.clear();
        Answer(connection, request, answer, StatusText(431));
    }
}

// The answer's next bytes, a piece of its file when the last is sent;
// false when the connection is to be closed.
bool SendMore(Connection& connection) {
    for (;;) {
        if (connection.OutSent == connection.Out.size() && connection.FileAt < connection.FileEnd) {
            Text piece(static_cast<size_t>(std::min<long long>(
                           kPieceBytes, connection.FileEnd - connection.FileAt)),
                       '\0');
            const long long got =
                ReadFilePiece(connection.File, connection.FileAt, piece.data(), piece.size());
            if (got <= 0) return false;  // the file shrank: the length promised cannot be kept
            piece.resize(static_cast<size_t>(got));
            connection.FileAt += got;
            SetOut(connection, std::move(piece));
        }
        if (connection.OutSent == connection.Out.size()) return true;
        const long long sent =
            SendSome(connection.Socket, connection.Out.data() + connection.OutSent,
                     connection.Out.size() - connection.OutSent);
        if (sent < 0) return false;
        if (sent == 0) return true;
        connection.OutSent += static_cast<size_t>(sent);
        connection.Since = Clock::now();
    }
}

bool AnswerSent(const Connection& connection) {
    return connection.OutSent == connection.Out.size() && connection.FileAt >= connection.FileEnd;
}

// After an answer: the next request, or the end of the connection (the
// client reads the answer whole before it sees the end).
void AfterAnswer(Connection& connection) {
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
    ReadHeads(connection);
}

// Reads what has come; false when the connection is to be closed.
// At most 64 KB a wake, so that a client that floods a connection cannot
// keep the thread from the others.
bool ReceiveMore(Connection& connection) {
    char buffer[16 * 1024];
    for (int reads = 0; reads < 4; ++reads) {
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
        ReadHeads(connection);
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

void AcceptConnections() {
    PreviewSocket socket = kNoSocket;
    while (AcceptConnection(Listener, socket)) {
        if (Connections.size() >= kMostConnections) {
            CloseSocket(socket);
            continue;
        }
        Connection connection;
        connection.Socket = socket;
        connection.Since = Clock::now();
        Connections.push_back(std::move(connection));
    }
}

// One connection after the wait: what it can read, what it can send, and
// what follows.
bool Serve(Connection& connection, const SocketWait& wait) {
    if (connection.State == Phase::WaitsPages) AnswerPage(connection, connection.Request);
    if (wait.Readable && !ReceiveMore(connection)) return false;
    if (WantsToWrite(connection) && !SendMore(connection)) return false;
    if (connection.State == Phase::Sending && AnswerSent(connection)) {
        AfterAnswer(connection);
        if (WantsToWrite(connection) && !SendMore(connection)) return false;
    }
    return !TimedOut(connection, Clock::now());
}

// The server's thread: waits for the listener, every connection and the
// wake, until StopHttpServer.
void ServeConnections() {
    std::vector<SocketWait> waits;
    while (!Stopping) {
        waits.clear();
        waits.push_back({Listener, true, false});
        bool waitingForPages = false;
        for (const Connection& connection : Connections) {
            const bool reads =
                connection.State != Phase::Sending && connection.State != Phase::WaitsPages &&
                (connection.State != Phase::Head || connection.In.size() <= kLongestHead);
            waits.push_back({connection.Socket, reads, WantsToWrite(connection)});
            waitingForPages |= connection.State == Phase::WaitsPages;
        }
        WaitForSockets(waits,
                       waitingForPages ? kPagesLockRetryMilliseconds : kLongestWaitMilliseconds);
        if (Stopping) break;
        long long build = 0;
        Text overlay;
        {
            std::lock_guard<std::mutex> hold(StatusLock);
            build = AnnouncedBuild;
            overlay = AnnouncedOverlay;
        }
        size_t i = 1;
        for (auto at = Connections.begin(); at != Connections.end(); ++i) {
            WriteEvents(*at, build, overlay);
            if (Serve(*at, waits[i])) {
                ++at;
            } else {
                Close(*at);
                at = Connections.erase(at);
            }
        }
        if (waits[0].Readable) AcceptConnections();
    }
    for (Connection& connection : Connections)
        Close(connection);
    Connections.clear();
    CloseSocket(Listener);
}

}  // namespace

// The search for a free port ends at the first failure that is not a port
// taken: the system would refuse every other port alike.
bool StartHttpServer(const Text& folder, const Text& realFolder, int firstPort, int& port,
                     bool& allTaken) {
    StopHttpServer();
    ServedFolder = folder;
    ServedRealFolder = realFolder;
    allTaken = false;
    for (port = firstPort; !ListenOnLoopback(port, Listener, allTaken); ++port) {
        if (!allTaken || port == kLastPort) return false;
    }
    ServedPort = port;
    Stopping = false;
    Loop = std::thread(ServeConnections);
    return true;
}

void StopHttpServer() {
    if (!Loop.joinable()) return;
    Stopping = true;
    WakeSocketWait();
    Loop.join();
}

void AnnounceBuild(const Text& overlay) {
    {
        std::lock_guard<std::mutex> hold(StatusLock);
        ++AnnouncedBuild;
        AnnouncedOverlay = overlay;
    }
    WakeSocketWait();
}
