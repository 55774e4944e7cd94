// A tiny raw station for the emulator's own tests: opens the slave, writes
// bytes, reads what comes back within a time limit, and walks answer blocks.
#pragma once
#include "testing/ecfemu/emulator.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ecfemu::testing {

inline Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
  return b;
}
inline Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct Block {
  Bytes header;  // 11 bytes
  Bytes data;
  std::uint8_t check = 0;
  bool last() const { return header.size() == 11 && (header[5] & 1); }
  int cls() const { return header.size() == 11 ? header[4] : -1; }
};

class Client {
public:
  explicit Client(const std::string& path, bool raw = true) : path_(path), raw_(raw) { Open(); }
  ~Client() { Close(); }

  void Open() {
    fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path_);
    if (!raw_) return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  void Write(const Bytes& b) {
    std::size_t off = 0;
    while (off < b.size()) {
      ssize_t w = write(fd_, b.data() + off, b.size() - off);
      if (w > 0)
        off += static_cast<std::size_t>(w);
      else {
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 50);
      }
    }
  }

  // Reads until n bytes have come or the time is up.
  Bytes Read(std::size_t n, int timeoutMs = 2000) {
    Bytes out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
              .count();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      std::uint8_t buf[65536];
      ssize_t r = read(fd_, buf, std::min(sizeof buf, n - out.size()));
      if (r > 0) out.insert(out.end(), buf, buf + r);
    }
    return out;
  }
  // Everything that arrives until the line has been quiet for quietMs.
  Bytes Drain(int quietMs = 150) {
    Bytes out;
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, quietMs) <= 0) return out;
      std::uint8_t buf[4096];
      ssize_t r = read(fd_, buf, sizeof buf);
      if (r <= 0) return out;
      out.insert(out.end(), buf, buf + r);
    }
  }

  // 16 -> the sequence byte; throws when the reply is not 16 nn.
  int Sync() {
    Write({0x16});
    Bytes r = Read(2);
    if (r.size() != 2 || r[0] != 0x16) throw std::runtime_error("no sync");
    seq_ = r[1];
    return r[1];
  }
  // One frame with the next sequence number; returns the 1- or 3-byte reply.
  Bytes Send(std::uint8_t cmd, std::uint8_t ext, const Bytes& params) {
    Write(BuildFrame(static_cast<std::uint8_t>(seq_++ & 0xFF), cmd, ext, params));
    Bytes r = Read(1);
    if (!r.empty() && (r[0] == 0x15 || r[0] == 0x11)) {
      Bytes rest = Read(2);
      r.insert(r.end(), rest.begin(), rest.end());
    }
    return r;
  }
  Bytes Send(std::uint8_t cmd, std::uint8_t ext, const std::string& params) {
    return Send(cmd, ext, B(params));
  }

  // Requests block n and reads it whole (header, L data bytes, check byte).
  Block GetBlock(int n, int timeoutMs = 2000) {
    Write({0x05, static_cast<std::uint8_t>(n & 0xFF)});
    return ReadBlock(timeoutMs);
  }
  Block ReadBlock(int timeoutMs = 2000) {
    Block b;
    b.header = Read(11, timeoutMs);
    if (b.header.size() < 11) return b;
    if (b.header[4] == 0) {
      std::size_t len = b.header[9] | (b.header[10] << 8);
      b.data = Read(len, timeoutMs);
    }
    Bytes c = Read(1, timeoutMs);
    if (!c.empty()) b.check = c[0];
    return b;
  }
  // Walks the blocks of the current answer until the last one or an error.
  std::vector<Block> Answer(int maxBlocks = 100000) {
    std::vector<Block> out;
    for (int n = 0; n < maxBlocks; ++n) {
      Block b = GetBlock(n);
      out.push_back(b);
      if (b.header.size() < 11 || b.cls() != 0 || b.last()) break;
    }
    return out;
  }
  static Bytes Join(const std::vector<Block>& bs) {
    Bytes d;
    for (auto& b : bs) d.insert(d.end(), b.data.begin(), b.data.end());
    return d;
  }
  // Frame, ACK expected, whole answer joined.
  std::string Query(std::uint8_t cmd, std::uint8_t ext, const std::string& params) {
    Bytes r = Send(cmd, ext, params);
    if (r != Bytes{0x06}) return "<reply " + std::to_string(r.empty() ? -1 : r[0]) + ">";
    return S(Join(Answer()));
  }

  int fd() const { return fd_; }
  int seq_ = 0;

private:
  std::string path_;
  bool raw_ = true;
  int fd_ = -1;
};

// A started emulator and a client in step with it, for tests of the printer's commands.
class PrinterTest : public ::testing::Test {
protected:
  void SetUp() override { Begin(DefaultState()); }
  void Begin(ModelState st) {
    cli.reset();
    emu = std::make_unique<Emulator>(std::move(st));
    emu->Start();
    cli = std::make_unique<Client>(emu->SlavePath());
    cli->Sync();
  }
  // A command and, when accepted, its answer read: the reply to the frame.
  Bytes Do(std::uint8_t cmd, const std::string& p, std::uint8_t ext = 0) {
    Bytes r = cli->Send(cmd, ext, p);
    if (r == Bytes{0x06}) cli->Answer();
    return r;
  }
  std::unique_ptr<Emulator> emu;
  std::unique_ptr<Client> cli;
};

}  // namespace ecfemu::testing
