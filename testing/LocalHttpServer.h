/*
 * Runs one background thread that accepts connections one after another, reads each request up to
 * its blank line, looks its path up among the scripted answers and sends the result. The test's
 * thread sets answers and reads the last request meanwhile, with FLock guarding both. FStop ends
 * the waits, delays and endless bodies when the object goes.
 */
#pragma once
// A small HTTP server for tests, on 127.0.0.1 only, on a port of the system's choosing. Each
// path answers with a scripted status, headers, body and delay; it serves a bounded number of
// connections and stops with the object.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vntest {

struct TScriptedAnswer {
    int Status = 200;
    std::string Headers; // extra header lines, each ending in \r\n
    std::string Body;
    int DelayMs = 0;
    // Needs a Body of at least one byte: the hang-up is noticed only by a send that fails.
    bool Endless = false; // no length: Body is sent again and again until the client hangs up
};

class TLocalHttpServer {
public:
    TLocalHttpServer()
    {
        FListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is still 0, which lets the system pick a free port; getsockname then reads back
        // which one.
        bind(FListener, reinterpret_cast<sockaddr*>(&A), sizeof A);
        listen(FListener, 8);
        socklen_t Len = sizeof A;
        getsockname(FListener, reinterpret_cast<sockaddr*>(&A), &Len);
        FPort = ntohs(A.sin_port);
        // Started last, when the socket already listens and FPort is set; a client connecting at
        // once waits in the queue.
        FThread = std::thread([this] { Serve(); });
    }
    ~TLocalHttpServer()
    {
        // The order matters: the thread must see FStop and finish before the socket it polls is
        // closed.
        FStop = true;
        FThread.join();
        close(FListener);
    }

    // Replaces an earlier answer for the same path, also while serving; a request already being
    // answered keeps its copy.
    void Answer(const std::string& Path, TScriptedAnswer A)
    {
        std::lock_guard<std::mutex> G(FLock);
        FAnswers[Path] = std::move(A);
    }
    std::string Url(const std::string& Path) const
    {
        return "http://127.0.0.1:" + std::to_string(FPort) + Path;
    }
    // Holds the header and whatever part of a body arrived with it; empty before the first
    // request.
    std::string LastRequest()
    {
        std::lock_guard<std::mutex> G(FLock);
        return FLastRequest;
    }

    // A port on which nothing listens.
    static int DeadPort()
    {
        const int S = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A);
        socklen_t Len = sizeof A;
        getsockname(S, reinterpret_cast<sockaddr*>(&A), &Len);
        close(S);
        return ntohs(A.sin_port);
    }

private:
    void Serve()
    {
        // Only accepted connections count towards the 64, not the polls that time out every 50 ms
        // to look at FStop.
        for (int Served = 0; Served < 64 && !FStop;) {
            pollfd P{FListener, POLLIN, 0};
            if (poll(&P, 1, 50) <= 0)
                continue;
            const int C = accept(FListener, nullptr, nullptr);
            if (C < 0)
                continue;
            ++Served;
            Handle(C);
            close(C);
        }
    }

    void Handle(int C)
    {
        std::string Request;
        char Buf[2048];
        while (Request.find("\r\n\r\n") == std::string::npos) {
            pollfd P{C, POLLIN, 0};
            // A client silent for two seconds is dropped without an answer, and its request is not
            // recorded.
            if (poll(&P, 1, 2000) <= 0)
                return;
            const ssize_t N = read(C, Buf, sizeof Buf);
            if (N <= 0)
                return;
            Request.append(Buf, size_t(N));
        }
        // For "GET /a.txt HTTP/1.1" PathStart is 4 and the next space is at 10, giving "/a.txt". A
        // query stays part of the key.
        const size_t PathStart = Request.find(' ') + 1;
        const std::string Path = Request.substr(PathStart, Request.find(' ', PathStart) - PathStart);
        TScriptedAnswer A;
        {
            // The answer is copied so that the lock is free again before the delay and the
            // sending.
            std::lock_guard<std::mutex> G(FLock);
            FLastRequest = Request;
            auto Found = FAnswers.find(Path);
            if (Found == FAnswers.end())
                A.Status = 404;
            else
                A = Found->second;
        }
        // A delay ends early when the server stops.
        for (int Waited = 0; Waited < A.DelayMs && !FStop; Waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Without a length the client reads until the connection closes.
        const std::string Length = A.Endless ? "" : "Content-Length: " + std::to_string(A.Body.size()) + "\r\n";
        if (!SendAll(C, "HTTP/1.1 " + std::to_string(A.Status) + " X\r\n" + Length + "Connection: close\r\n" +
                            A.Headers + "\r\n" + A.Body))
            return;
        while (A.Endless && !FStop && SendAll(C, A.Body)) {
        }
    }

    static bool SendAll(int C, const std::string& Bytes)
    {
        for (size_t Sent = 0; Sent < Bytes.size();) {
            // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a hang-up
            // into an error instead of a SIGPIPE that would end the test process.
            const ssize_t N = send(C, Bytes.data() + Sent, Bytes.size() - Sent, MSG_NOSIGNAL);
            if (N <= 0)
                return false;
            Sent += size_t(N);
        }
        return true;
    }

    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::map<std::string, TScriptedAnswer> FAnswers;
    std::string FLastRequest;
    std::thread FThread;
};

} // namespace vntest
