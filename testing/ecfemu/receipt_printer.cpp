#include "testing/ecfemu/receipt_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <stdexcept>

namespace ecfemu::receipt {

Pty::Pty() {
  int m = -1, s = -1;
  if (::openpty(&m, &s, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  termios t{};
  ::tcgetattr(s, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(s, TCSANOW, &t);
  slave_ = ::ttyname(s);
  ::close(s);  // the library opens it by path; nobody else keeps it open
  ::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
  master_ = m;
}

Pty::~Pty() {
  if (master_ >= 0) ::close(master_);
}

Printer::Printer() : thread_([this] { serve(); }) {}

Printer::~Printer() {
  stop_ = true;
  thread_.join();
}

std::string Printer::received() const {
  std::lock_guard<std::mutex> g(mu_);
  return got_;
}

void Printer::clear() {
  std::lock_guard<std::mutex> g(mu_);
  got_.clear();
  scanned_ = 0;
  queries_ = 0;
}

std::string Printer::takeReceived() {
  std::lock_guard<std::mutex> g(mu_);
  std::string out = got_.substr(0, scanned_);
  got_.erase(0, scanned_);
  scanned_ = 0;
  return out;
}

void Printer::serve() {
  const std::string noise(4096, 'A');
  while (!stop_) {
    // Chatter keeps the line's buffer full, so a reader never finds it empty.
    pollfd pf{pty_.master(), static_cast<short>(chatter_ ? POLLIN | POLLOUT : POLLIN), 0};
    int rc = ::poll(&pf, 1, 20);
    if (rc <= 0) continue;
    if (pf.revents & POLLOUT) (void)!::write(pty_.master(), noise.data(), noise.size());
    if (!(pf.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buf[4096];
    ssize_t n = ::read(pty_.master(), buf, sizeof buf);
    if (n <= 0) {
      ::usleep(5000);  // slave closed (EIO): wait for the next open
      continue;
    }
    std::lock_guard<std::mutex> g(mu_);
    got_.append(buf, static_cast<std::size_t>(n));
    // Answer each complete DLE EOT n seen since the last look.
    while (scanned_ + 3 <= got_.size()) {
      if (got_[scanned_] == 0x10 && got_[scanned_ + 1] == 0x04) {
        char which = got_[scanned_ + 2];
        ++queries_;
        if (answering_) {
          unsigned char st = 0x12;  // fixed bits 0xx1xx10
          if (which == 1 && offline_) st |= 0x08;
          if (which == 4 && paperEnd_) st |= 0x60;
          (void)!::write(pty_.master(), &st, 1);
        }
        scanned_ += 3;
      } else {
        ++scanned_;
      }
    }
  }
}

}  // namespace ecfemu::receipt
