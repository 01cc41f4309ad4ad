// serve/http_messages.cpp -- request heads read strictly (a request line of
// three parts with single spaces, header names that are tokens, no folded
// lines, lines ending in CR LF or LF) and the answers' heads.
#include "serve/http_messages.h"

#include <cstring>

#include "serve/served_files.h"

namespace {

struct Status {
    int Code;
    const char* Reason;
    const char* Text;
};

const Status kStatuses[] = {
    {200, "OK", ""},
    {206, "Partial Content", ""},
    {400, "Bad Request", "bad request\n"},
    {403, "Forbidden", "not for other sites\n"},
    {404, "Not Found", "not found\n"},
    {405, "Method Not Allowed", "method not allowed\n"},
    {416, "Range Not Satisfiable", "range not satisfiable\n"},
    {421, "Misdirected Request", "not this server's name\n"},
    {431, "Request Header Fields Too Large", "request header fields too large\n"},
    {503, "Service Unavailable", "busy\n"},
    {505, "HTTP Version Not Supported", "HTTP version not supported\n"},
};

const Status& StatusOf(int code) {
    for (const Status& status : kStatuses) {
        if (status.Code == code) return status;
    }
    return kStatuses[2];
}

bool IsTokenByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && std::strchr("\"(),/:;<=>?@[\\]{}", c) == nullptr;
}

bool IsToken(TextView text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!IsTokenByte(c)) return false;
    }
    return true;
}

TextView TrimBlanks(TextView text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == TextView::npos) return TextView();
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// The digits as a number; false for none or more than 18 of them.
bool ParseNumber(TextView text, long long& number) {
    if (!IsDecimalDigits(text) || text.size() > 18) return false;
    number = 0;
    for (const char c : text)
        number = number * 10 + (c - '0');
    return true;
}

// %XX decoded; false for a "%" without two hex digits after it.
bool DecodePath(TextView target, Text& path) {
    path.clear();
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') {
            path += target[i];
            continue;
        }
        const int high = i + 1 < target.size() ? HexDigitValue(target[i + 1]) : -1;
        const int low = i + 2 < target.size() ? HexDigitValue(target[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Whether a comma-separated header value holds the token.
bool HoldsToken(TextView value, TextView token) {
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        const TextView part = TrimBlanks(
            value.substr(start, comma == TextView::npos ? TextView::npos : comma - start));
        if (EqualIgnoringAsciiCase(part, token)) return true;
        if (comma == TextView::npos) return false;
        start = comma + 1;
    }
}

int ReadRequestLine(TextView line, RequestHead& request) {
    if (line.size() > kLongestRequestLine) return 431;
    const size_t first = line.find(' ');
    const size_t second = first == TextView::npos ? TextView::npos : line.find(' ', first + 1);
    if (second == TextView::npos || line.find(' ', second + 1) != TextView::npos) return 400;
    const TextView method = line.substr(0, first);
    const TextView target = line.substr(first + 1, second - first - 1);
    const TextView version = line.substr(second + 1);
    if (!IsToken(method)) return 400;
    if (version == "HTTP/1.0") {
        request.Http10 = true;
        request.KeepAlive = false;
    } else if (version != "HTTP/1.1") {
        const bool otherVersion = version.size() == 8 && version.substr(0, 5) == "HTTP/" &&
                                  IsDecimalDigits(version.substr(5, 1)) && version[6] == '.' &&
                                  IsDecimalDigits(version.substr(7, 1));
        return otherVersion ? 505 : 400;
    }
    if (target.empty() || target[0] != '/') return 400;
    for (const char c : target) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return 400;
    }
    const size_t query = target.find_first_of("?#");
    if (!DecodePath(target.substr(0, query), request.Path)) return 400;
    request.Method = Text(method);
    request.HeadOnly = method == "HEAD";
    return 0;
}

// One header line; the ones the server looks at are kept.
int ReadHeader(TextView line, RequestHead& request, long long& length, bool& ifRange) {
    const size_t colon = line.find(':');
    if (colon == TextView::npos || !IsToken(line.substr(0, colon))) return 400;
    const TextView name = line.substr(0, colon);
    const TextView value = TrimBlanks(line.substr(colon + 1));
    for (const char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) return 400;
    }
    if (EqualIgnoringAsciiCase(name, "Host")) {
        ++request.Hosts;
        request.Host = Text(value);
    } else if (EqualIgnoringAsciiCase(name, "Sec-Fetch-Site")) {
        // Two would leave the events' check to whichever copy it read.
        if (++request.FetchSites > 1) return 400;
        request.FetchSite = Text(value);
    } else if (EqualIgnoringAsciiCase(name, "Origin")) {
        if (++request.Origins > 1) return 400;
        request.Origin = Text(value);
    } else if (EqualIgnoringAsciiCase(name, "Range")) {
        request.Range = Text(value);
    } else if (EqualIgnoringAsciiCase(name, "If-Range")) {
        ifRange = true;
    } else if (EqualIgnoringAsciiCase(name, "Connection")) {
        if (HoldsToken(value, "close")) request.KeepAlive = false;
        if (request.Http10 && HoldsToken(value, "keep-alive")) request.KeepAlive = true;
    } else if (EqualIgnoringAsciiCase(name, "Transfer-Encoding")) {
        request.HasBody = true;
        if (length >= 0) return 400;
        length = -2;
    } else if (EqualIgnoringAsciiCase(name, "Content-Length")) {
        long long number = 0;
        if (!ParseNumber(value, number) || length == -2 || (length >= 0 && length != number))
            return 400;
        length = number;
        if (number > 0) request.HasBody = true;
    }
    return 0;
}

}  // namespace

size_t HeadLength(TextView bytes) {
    size_t lineStart = 0;
    for (;;) {
        const size_t end = bytes.find('\n', lineStart);
        if (end == TextView::npos) return 0;
        const TextView line = bytes.substr(lineStart, end - lineStart);
        if (lineStart > 0 && (line.empty() || line == "\r")) return end + 1;
        lineStart = end + 1;
    }
}

bool HeadTooLong(TextView bytes) {
    const size_t lineEnd = bytes.find('\n');
    if (lineEnd == TextView::npos) return bytes.size() > kLongestRequestLine + 1;
    return bytes.size() - lineEnd > kLongestHeaders + 2;
}

int ReadRequestHead(TextView head, RequestHead& request) {
    request = RequestHead();
    size_t lineStart = 0;
    size_t headers = 0;
    long long length = -1;
    bool ifRange = false;
    for (bool first = true;; first = false) {
        const size_t end = head.find('\n', lineStart);
        if (end == TextView::npos) return 400;
        TextView line = head.substr(lineStart, end - lineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lineStart = end + 1;
        if (first) {
            if (const int refusal = ReadRequestLine(line, request)) return refusal;
            continue;
        }
        if (line.empty()) break;
        headers += line.size() + 2;
        if (headers > kLongestHeaders) return 431;
        if (line[0] == ' ' || line[0] == '\t') return 400;  // a folded line
        if (const int refusal = ReadHeader(line, request, length, ifRange)) return refusal;
    }
    if (ifRange) request.Range.clear();
    return 0;
}

int HostRefusal(const RequestHead& request, int port) {
    if (request.Hosts == 0) return request.Http10 ? 0 : 400;
    if (request.Hosts > 1) return 400;
    return IsPreviewHost(request.Host, port) ? 0 : 421;
}

RangeAsked AskedRange(TextView range, long long size, long long& first, long long& last) {
    constexpr TextView kBytes = "bytes=";
    if (range.substr(0, kBytes.size()) != kBytes) return RangeAsked::None;
    const TextView bounds = TrimBlanks(range.substr(kBytes.size()));
    const size_t dash = bounds.find('-');
    if (dash == TextView::npos || bounds.find(',') != TextView::npos) return RangeAsked::None;
    const TextView from = bounds.substr(0, dash);
    const TextView to = bounds.substr(dash + 1);
    long long a = 0;
    long long b = 0;
    if (from.empty()) {  // the last b bytes
        if (!ParseNumber(to, b)) return RangeAsked::None;
        if (b == 0 || size == 0) return RangeAsked::Unsatisfiable;
        first = b >= size ? 0 : size - b;
        last = size - 1;
        return RangeAsked::One;
    }
    if (!ParseNumber(from, a) || (!to.empty() && !ParseNumber(to, b))) return RangeAsked::None;
    if (!to.empty() && b < a) return RangeAsked::None;
    if (a >= size) return RangeAsked::Unsatisfiable;
    first = a;
    last = to.empty() || b >= size ? size - 1 : b;
    return RangeAsked::One;
}

AnswerHead PlainAnswer(int status, TextView text) {
    AnswerHead answer;
    answer.Status = status;
    answer.ContentType = "text/plain; charset=utf-8";
    answer.Length = static_cast<long long>(text.size());
    return answer;
}

Text AnswerHeadText(const AnswerHead& answer, bool close) {
    Text head =
        "HTTP/1.1 " + NumberText(answer.Status) + " " + StatusOf(answer.Status).Reason + "\r\n";
    if (!answer.ContentType.empty()) head += "Content-Type: " + answer.ContentType + "\r\n";
    if (answer.Length >= 0) head += "Content-Length: " + NumberText(answer.Length) + "\r\n";
    if (answer.Status == 206) {
        head += "Content-Range: bytes " + NumberText(answer.RangeFirst) + "-" +
                NumberText(answer.RangeLast) + "/" + NumberText(answer.Size) + "\r\n";
    } else if (answer.Status == 416) {
        head += "Content-Range: bytes */" + NumberText(answer.Size) + "\r\n";
    }
    if (answer.AcceptsRanges) head += "Accept-Ranges: bytes\r\n";
    if (answer.Allow) head += "Allow: GET, HEAD\r\n";
    if (answer.RetryAfter) head += "Retry-After: 1\r\n";
    head += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    if (close) head += "Connection: close\r\n";
    return head + "\r\n";
}

const char* StatusText(int status) {
    return StatusOf(status).Text;
}
