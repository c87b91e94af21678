// A small SMTP responder on the loopback address for the e-mail tests: it answers the
// conversations of one or more messages and keeps what it was given.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace twk_test {

// The bytes of a base64 text (a message part's body as a mail carries it); other characters, line
// breaks among them, are passed over.
inline std::string base64Decode(const std::string& in) {
  static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int val = 0, bits = -8;
  for (char c : in) {
    const size_t p = abc.find(c);
    if (p == std::string::npos) continue;
    val = (val << 6) + int(p);
    bits += 6;
    if (bits >= 0) {
      out.push_back(char((val >> bits) & 0xFF));
      bits -= 8;
    }
  }
  return out;
}


// Answers one SMTP conversation on 127.0.0.1 and keeps the message it was given.
class SmtpResponder {
 public:
  SmtpResponder() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 1) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("no loopback socket");
    port_ = ntohs(a.sin_port);
  }
  ~SmtpResponder() {
    if (worker_.joinable()) worker_.join();
    ::close(listen_);
  }
  int port() const { return port_; }
  // Serves the next `connections` connections in the background, one after the other.
  void Serve(int connections = 1) {
    worker_ = std::thread([this, connections] {
      for (int i = 0; i < connections; ++i) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) return;
        const int c = ::accept(listen_, nullptr, nullptr);
        if (c < 0) return;
        Talk(c);
        ::close(c);
      }
    });
  }
  // The message received (after the run; waits for the conversation to end).
  std::string Message() {
    if (worker_.joinable()) worker_.join();
    return data_;
  }
  // Whether anybody connected without being served.
  bool Knocked() const {
    pollfd p{listen_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  void Talk(int c) {
    auto say = [c](const std::string& s) { return ::send(c, s.data(), s.size(), MSG_NOSIGNAL) > 0; };
    std::string in;
    bool inData = false;
    say("220 localhost ready\r\n");
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.append(buf, size_t(n));
      for (;;) {
        if (inData) {
          const size_t end = in.find("\r\n.\r\n");
          if (end == std::string::npos) break;
          data_ = in.substr(0, end);
          all_.push_back(data_);
          in.erase(0, end + 5);
          inData = false;
          say("250 queued\r\n");
          continue;
        }
        const size_t eol = in.find("\r\n");
        if (eol == std::string::npos) break;
        const std::string line = in.substr(0, eol);
        in.erase(0, eol + 2);
        const std::string verb = line.substr(0, 4);
        if (verb == "EHLO" || verb == "HELO") say("250 localhost\r\n");
        else if (verb == "DATA") inData = true, say("354 go on\r\n");
        else if (verb == "QUIT") { say("221 bye\r\n"); return; }
        else say("250 ok\r\n");
      }
    }
  }
  int listen_ = -1;
  int port_ = 0;
  std::thread worker_;
  std::string data_;
  std::vector<std::string> all_;

 public:
  // Every message received, in order (after the run).
  std::vector<std::string> Messages() {
    if (worker_.joinable()) worker_.join();
    return all_;
  }
};

}  // namespace twk_test
