// serve/http_messages.h -- the preview server's HTTP/1.1 messages: request
// heads read and checked, answer heads written, the one range a request may
// ask for.
#pragma once

#include "common/text.h"

constexpr size_t kLongestRequestLine = 8192;
constexpr size_t kLongestHeaders = 8192;

// What the server takes from a request head.
struct RequestHead {
    Text Method;
    Text Path;  // decoded, without the query
    bool Http10 = false;
    int Hosts = 0;  // Host header lines
    Text Host;
    Text FetchSite;      // Sec-Fetch-Site
    int FetchSites = 0;  // its header lines
    Text Origin;
    int Origins = 0;
    Text Range;  // empty when an If-Range came with it
    bool HeadOnly = false;
    bool KeepAlive = true;
    bool HasBody = false;
};

// The length of the head at the start of the bytes (through its empty
// line, CR LF or LF), once it is all there; 0 before.
size_t HeadLength(TextView bytes);
// Whether the bytes, no head yet, are already too long for one.
bool HeadTooLong(TextView bytes);
// Reads a head; 0 when it is sound, else the status to answer: 400 (a
// malformed request line, header or escape, a target that is not a path, a
// Content-Length that is not one number, two Origin or two Sec-Fetch-Site
// headers), 431 (a request line or the
// headers over 8 KB), 505 (an HTTP version but 1.0 and 1.1).
int ReadRequestHead(TextView head, RequestHead& request);
// 0 for a request to this server's own name; 400 for none from HTTP/1.1,
// or more than one; 421 for another's.
int HostRefusal(const RequestHead& request, int port);

enum class RangeAsked { None, One, Unsatisfiable };
// The one range of "bytes=" a Range header asks for, first and last byte
// included; None (the whole file) for no header, several ranges or a form
// not understood.
RangeAsked AskedRange(TextView range, long long size, long long& first, long long& last);

struct AnswerHead {
    int Status = 200;
    Text ContentType;
    long long Length = -1;  // none: the body ends with the connection
    long long Size = -1;    // the file's, for Content-Range
    long long RangeFirst = -1;
    long long RangeLast = -1;
    bool AcceptsRanges = false;
    bool Allow = false;
    bool RetryAfter = false;
    bool Close = false;
};
// A plain text answer of that status.
AnswerHead PlainAnswer(int status, TextView text);
// The status line and headers, with Cache-Control: no-store and
// X-Content-Type-Options: nosniff on every one, and Connection: close when
// the connection ends after it.
Text AnswerHeadText(const AnswerHead& answer, bool close);
// The plain text answered with a refusal of that status.
const char* StatusText(int status);
