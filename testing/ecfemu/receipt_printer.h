// The non-fiscal receipt printer on a pseudo-terminal: the library opens the
// slave by its path, this side plays the printer on the master. Tests use it,
// and the emulator program plays it with --receipt.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ecfemu::receipt {

class Pty {
public:
  Pty();  // throws std::runtime_error when no pty can be made
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  const std::string& slavePath() const { return slave_; }
  int master() const { return master_; }

private:
  int master_ = -1;
  std::string slave_;
};

// A receipt printer on a pty: keeps the bytes it receives and answers the
// real-time status queries DLE EOT 1 (on-line state) and DLE EOT 4 (paper).
// It can also play a silent line or one that never stops sending.
class Printer {
public:
  Printer();
  ~Printer();
  const std::string& slavePath() const { return pty_.slavePath(); }

  void setAnswering(bool on) { answering_ = on; }  // false: a silent line
  void setOffline(bool on) { offline_ = on; }
  void setPaperEnd(bool on) { paperEnd_ = on; }
  // true: the line keeps sending stray bytes ("A", no status byte) in small pieces.
  void setChatter(bool on) { chatter_ = on; }

  // Every byte received so far (status queries included).
  std::string received() const;
  void clear();
  // Takes the bytes received so far (all but the start of a status query
  // still arriving) and forgets them, so a long run keeps nothing.
  std::string takeReceived();
  int statusQueries() const { return queries_; }

private:
  void serve();
  Pty pty_;
  std::atomic<bool> stop_{false}, answering_{true}, offline_{false}, paperEnd_{false}, chatter_{false};
  std::atomic<int> queries_{0};
  mutable std::mutex mu_;
  std::string got_;
  std::size_t scanned_ = 0;
  std::thread thread_;
};

}  // namespace ecfemu::receipt
