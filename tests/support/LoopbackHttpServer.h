#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmo::test
{
// A small HTTP/1.1 server on 127.0.0.1 for tests of the online services. It records every
// request and answers each with the reply that the test scripted. One thread per connection,
// one request per connection; everything stops in the destructor.
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string target;  // path and query, as sent
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        std::string path() const;
        std::string query() const;
        // The query's keys in the order sent.
        std::vector<std::string> queryKeys() const;
        // The first value of a query key, percent-decoded; empty when absent.
        std::string queryValue (const std::string& key) const;
        // Case-insensitive; empty when absent.
        std::string header (const std::string& name) const;
        bool hasHeader (const std::string& name) const;
    };

    struct Reply
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        // Wait this long before answering; the wait ends early when the server stops.
        std::chrono::milliseconds delay { 0 };
        // Keep the connection open without answering until the server stops.
        bool hang = false;

        static Reply json (std::string body, int status = 200);
        static Reply hanging();
    };

    using Handler = std::function<Reply (const Request&)>;

    // Answers every request with 200 and an empty JSON object until told otherwise.
    LoopbackHttpServer();
    ~LoopbackHttpServer();

    // Base address such as "http://127.0.0.1:40123" (no trailing slash).
    std::string baseUrl() const;
    int port() const noexcept { return listenPort; }

    void setHandler (Handler handler);
    void replyWith (Reply reply);

    std::vector<Request> requests() const;
    size_t requestCount() const;
    // Waits until at least count requests have been received completely.
    bool waitForRequests (size_t count, std::chrono::milliseconds timeout) const;
    size_t connectionCount() const;

    void stop();

private:
    void acceptLoop();
    void serve (int fd);
    bool sleepUnlessStopping (std::chrono::milliseconds duration);

    int listenFd = -1;
    int listenPort = 0;
    std::atomic<bool> stopping { false };
    std::thread acceptThread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Handler handler;
    std::vector<Request> received;
    std::vector<int> openConnections;
    std::vector<std::thread> connectionThreads;
    size_t accepted = 0;
};
} // namespace velmo::test
