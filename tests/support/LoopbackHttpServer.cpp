#include "tests/support/LoopbackHttpServer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmo::test
{
namespace
{
// A head still unfinished at 64 KiB counts as incomplete. A larger Content-Length is cut to 1 MiB,
// so at most that much body is read.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 1024 * 1024;
// The timeout applies to each readMore call separately, not to a whole request.
constexpr auto kReadTimeout = std::chrono::seconds (10);

std::string lowerCase (std::string s)
{
    // Converting to unsigned char first keeps std::tolower defined for bytes above 0x7f.
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return s;
}

// Strips spaces and tabs only, so "  a b\t" gives "a b" and an all-blank string gives "".
std::string trim (const std::string& s)
{
    const auto begin = s.find_first_not_of (" \t");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of (" \t");
    return s.substr (begin, end - begin + 1);
}

// A '%' followed by two hex digits becomes one byte, '+' becomes a space, and anything else is
// copied. "a%20b+c" gives "a b c", and a trailing "%4" stays literal.
std::string percentDecode (const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit ((unsigned char) s[i + 1]) && std::isxdigit ((unsigned char) s[i + 2]))
        {
            out += (char) std::stoi (s.substr (i + 1, 2), nullptr, 16);
            i += 2;
        }
        else
        {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

// Splits on '&', then on the first '='. A key without '=' gets an empty value, and an empty query
// gives no pairs. "a=1&" gives two pairs, the second with an empty key and value, because start
// reaches the end of the string once more.
std::vector<std::pair<std::string, std::string>> splitQuery (const std::string& query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start <= query.size() && ! query.empty())
    {
        auto end = query.find ('&', start);
        if (end == std::string::npos)
            end = query.size();
        const auto item = query.substr (start, end - start);
        const auto eq = item.find ('=');
        pairs.emplace_back (percentDecode (item.substr (0, eq)),
                            eq == std::string::npos ? std::string() : percentDecode (item.substr (eq + 1)));
        start = end + 1;
    }
    return pairs;
}

// Supplies only the text of the status line. Other codes get "Status", and the number is still
// sent.
const char* reasonPhrase (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default:  return "Status";
    }
}

// send may write only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return rather than SIGPIPE.
bool sendAll (int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size())
    {
        const auto n = ::send (fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += (size_t) n;
    }
    return true;
}

// Reads more bytes into buffer; false on close, error, time-out or stop.
bool readMore (int fd, std::string& buffer, const std::atomic<bool>& stopping)
{
    // Waits in 50 ms slices, so a stop is noticed quickly. Each successful call appends at most
    // 4096 bytes.
    const auto deadline = std::chrono::steady_clock::now() + kReadTimeout;
    while (! stopping.load())
    {
        pollfd p { fd, POLLIN, 0 };
        const auto ready = ::poll (&p, 1, 50);
        if (ready < 0)
            return false;
        if (ready == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            continue;
        }
        char chunk[4096];
        const auto n = ::recv (fd, chunk, sizeof (chunk), 0);
        // A return of 0 means the peer closed the connection.
        if (n <= 0)
            return false;
        buffer.append (chunk, (size_t) n);
        return true;
    }
    return false;
}
} // namespace

// Everything before the first '?', or the whole target when there is none.
std::string LoopbackHttpServer::Request::path() const
{
    return target.substr (0, target.find ('?'));
}

std::string LoopbackHttpServer::Request::query() const
{
    const auto q = target.find ('?');
    return q == std::string::npos ? std::string() : target.substr (q + 1);
}

// Each call splits the query again. Keys are percent-decoded, and duplicates are kept in order.
std::vector<std::string> LoopbackHttpServer::Request::queryKeys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : splitQuery (query()))
        keys.push_back (key);
    return keys;
}

std::string LoopbackHttpServer::Request::queryValue (const std::string& key) const
{
    for (const auto& [k, value] : splitQuery (query()))
        if (k == key)
            return value;
    return {};
}

// Names are compared in lower case. The first match wins, so later duplicate headers are not
// reported.
std::string LoopbackHttpServer::Request::header (const std::string& name) const
{
    const auto wanted = lowerCase (name);
    for (const auto& [key, value] : headers)
        if (lowerCase (key) == wanted)
            return value;
    return {};
}

// Tells a present header with an empty value apart from an absent one, which header() cannot do.
bool LoopbackHttpServer::Request::hasHeader (const std::string& name) const
{
    const auto wanted = lowerCase (name);
    return std::any_of (headers.begin(), headers.end(), [&] (const auto& h) { return lowerCase (h.first) == wanted; });
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::json (std::string body, int status)
{
    Reply r;
    r.status = status;
    r.body = std::move (body);
    return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::hanging()
{
    Reply r;
    r.hang = true;
    return r;
}

// Port 0 lets the kernel pick a free port, read back by getsockname, so parallel tests do not
// collide. A failure throws, and the socket is closed when bind or listen fails.
LoopbackHttpServer::LoopbackHttpServer()
    : handler ([] (const Request&) { return Reply::json ("{}"); })
{
    listenFd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        throw std::runtime_error ("LoopbackHttpServer: socket() failed");

    const int yes = 1;
    ::setsockopt (listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listenFd, 16) != 0)
    {
        ::close (listenFd);
        throw std::runtime_error ("LoopbackHttpServer: bind/listen on 127.0.0.1 failed");
    }

    socklen_t length = sizeof (address);
    ::getsockname (listenFd, reinterpret_cast<sockaddr*> (&address), &length);
    listenPort = ntohs (address.sin_port);

    // Started last, so acceptLoop finds the socket listening and the port already set.
    acceptThread = std::thread ([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

std::string LoopbackHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string (listenPort);
}

// The lock is needed because serve threads copy the handler concurrently.
void LoopbackHttpServer::setHandler (Handler newHandler)
{
    const std::lock_guard<std::mutex> lock (mutex);
    handler = std::move (newHandler);
}

void LoopbackHttpServer::replyWith (Reply reply)
{
    // The reply is captured by value, and every later request gets a copy of it.
    setHandler ([reply] (const Request&) { return reply; });
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

size_t LoopbackHttpServer::requestCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received.size();
}

size_t LoopbackHttpServer::connectionCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return accepted;
}

// True once at least count requests are recorded, false on timeout. The predicate is checked under
// the mutex.
bool LoopbackHttpServer::waitForRequests (size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock (mutex);
    return changed.wait_for (lock, timeout, [&] { return received.size() >= count; });
}

// The exchange makes only the first call do the work. The accept thread is joined before listenFd
// is closed, so it never polls a closed descriptor. After the join connectionThreads cannot grow,
// so the swap takes all of them. The threads are joined outside the lock, because serve needs the
// mutex to finish, and notify_all ends any delay or hang early.
void LoopbackHttpServer::stop()
{
    if (stopping.exchange (true))
        return;

    ::shutdown (listenFd, SHUT_RDWR);
    if (acceptThread.joinable())
        acceptThread.join();
    ::close (listenFd);

    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (auto fd : openConnections)
            ::shutdown (fd, SHUT_RDWR);
        threads.swap (connectionThreads);
    }
    changed.notify_all();
    for (auto& t : threads)
        t.join();
}

// stopping is checked again under the mutex, so no connection is added after stop has taken the
// thread list.
void LoopbackHttpServer::acceptLoop()
{
    while (! stopping.load())
    {
        pollfd p { listenFd, POLLIN, 0 };
        if (::poll (&p, 1, 50) <= 0)
            continue;

        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;

        const std::lock_guard<std::mutex> lock (mutex);
        if (stopping.load())
        {
            ::close (fd);
            break;
        }
        ++accepted;
        openConnections.push_back (fd);
        connectionThreads.emplace_back ([this, fd] { serve (fd); });
    }
}

// True when the full duration passed, false when stop cut it short. Wakeups caused by newly
// recorded requests recheck the predicate and keep waiting.
bool LoopbackHttpServer::sleepUnlessStopping (std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock (mutex);
    return ! changed.wait_for (lock, duration, [this] { return stopping.load(); });
}

void LoopbackHttpServer::serve (int fd)
{
    std::string buffer;
    Request request;
    bool complete = false;

    // Head: request line and headers.
    size_t headEnd = std::string::npos;
    // Stops when the blank line is found, the buffer reaches 64 KiB, or a read fails. An
    // incomplete head gets no handler call, no record and no response.
    while ((headEnd = buffer.find ("\r\n\r\n")) == std::string::npos && buffer.size() < kMaxHeaderBytes)
        if (! readMore (fd, buffer, stopping))
            break;

    if (headEnd != std::string::npos)
    {
        const auto head = buffer.substr (0, headEnd);
        // Bytes after the blank line are the start of the body.
        buffer.erase (0, headEnd + 4);

        size_t lineStart = 0;
        bool firstLine = true;
        while (lineStart <= head.size())
        {
            auto lineEnd = head.find ("\r\n", lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = head.size();
            const auto line = head.substr (lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;

            if (firstLine)
            {
                firstLine = false;
                // For "GET /a?b=1 HTTP/1.1" the method is "GET" and the target is "/a?b=1". Later
                // lines without a colon are ignored.
                const auto sp1 = line.find (' ');
                const auto sp2 = line.find (' ', sp1 + 1);
                request.method = line.substr (0, sp1);
                request.target = line.substr (sp1 + 1, sp2 - sp1 - 1);
            }
            else if (const auto colon = line.find (':'); colon != std::string::npos)
            {
                request.headers.emplace_back (line.substr (0, colon), trim (line.substr (colon + 1)));
            }
        }

        // The interim response goes out before the body is read, because a client sending this
        // header may hold the body until it arrives.
        if (lowerCase (request.header ("Expect")) == "100-continue")
            sendAll (fd, "HTTP/1.1 100 Continue\r\n\r\n");

        size_t contentLength = 0;
        if (request.hasHeader ("Content-Length"))
            contentLength = std::min ((size_t) std::strtoull (request.header ("Content-Length").c_str(), nullptr, 10), kMaxBodyBytes);

        bool bodyComplete = true;
        while (buffer.size() < contentLength)
            if (! readMore (fd, buffer, stopping))
            {
                bodyComplete = false;
                break;
            }

        if (bodyComplete)
        {
            request.body = buffer.substr (0, contentLength);
            complete = true;
        }
    }

    Reply reply;
    if (complete)
    {
        // The handler is copied under the lock and called outside it, so a slow handler does not
        // block setHandler or the counters. The request is recorded only after the handler
        // returns, so a true result from waitForRequests means that handler has already run.
        Handler currentHandler;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            currentHandler = handler;
        }
        reply = currentHandler (request);
        {
            const std::lock_guard<std::mutex> lock (mutex);
            received.push_back (request);
        }
        changed.notify_all();
    }

    if (complete)
    {
        // If stop interrupts a hang or a delay, no response is sent at all.
        bool answer = true;
        if (reply.hang)
            answer = sleepUnlessStopping (std::chrono::hours (1));
        else if (reply.delay.count() > 0)
            answer = sleepUnlessStopping (reply.delay);

        if (answer)
        {
            // For example, a 404 with body "{}" sends "HTTP/1.1 404 Not Found", Content-Type
            // application/json, Content-Length 2 and Connection close, then "{}".
            std::string response = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonPhrase (reply.status) + "\r\n";
            response += "Content-Type: " + reply.contentType + "\r\n";
            response += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";
            response += "Connection: close\r\n\r\n";
            response += reply.body;
            sendAll (fd, response);
        }
    }

    {
        // The descriptor is removed and closed under the mutex, so stop never shuts down a number
        // that was already closed and reused.
        const std::lock_guard<std::mutex> lock (mutex);
        openConnections.erase (std::remove (openConnections.begin(), openConnections.end(), fd), openConnections.end());
        ::shutdown (fd, SHUT_RDWR);
        ::close (fd);
    }
}
} // namespace velmo::test
