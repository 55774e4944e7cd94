// The port's record of its traffic for the trace, over a pseudo-terminal
// whose other side holds exactly the bytes each case reads.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "testing/ecfemu/receipt_printer.h"
#include "velqorfw/port.h"

namespace {

using ecfemu::receipt::Pty;
using velqorfw::Port;

// Puts `n` bytes 'A' on the line for the port to read.
bool sendToPort(const Pty& pty, std::size_t n) {
  const std::string bytes(n, 'A');
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(pty.master(), bytes.data() + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    pollfd pf{pty.master(), POLLOUT, 0};
    if (::poll(&pf, 1, 10000) <= 0) return false;
  }
  return true;
}

// The first kTraceBytes bytes that crossed are shown, in order, each call's
// as its direction and the bytes in hex; the rest are only counted; taking
// the record starts a new one.
TEST(PortTrace, ShowsTheFirstBytesAndCountsTheRest) {
  constexpr std::size_t kCap = Port::kTraceBytes;
  struct Case {
    const char* what;
    std::size_t written, read;  // written first (of 10 20 30), then read (all 'A')
    const char* more;
  };
  const Case cases[] = {
      {"exactly the shown part", 0, kCap, ""},
      {"one byte more", 0, kCap + 1, "(1 bytes more)"},
      {"written, then read past the shown part", 3, kCap + 904, "(907 bytes more)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    Port port;
    ASSERT_TRUE(port.open(pty.slavePath(), 115200));
    const std::uint8_t out[3] = {0x10, 0x20, 0x30};
    if (c.written) {
      ASSERT_TRUE(port.write(out, c.written, velqorfw::after(10000)));
    }
    ASSERT_TRUE(sendToPort(pty, c.read));
    std::vector<std::uint8_t> in(c.read);
    // The bytes are all there: the read ends on its count, whatever the machine's load.
    ASSERT_EQ(port.read(in.data(), in.size(), velqorfw::after(10000)), c.read);

    std::string expected = c.written ? ">102030 <" : "<";
    for (std::size_t i = c.written; i < kCap; ++i) expected += "41";
    expected += std::string(" ") + c.more;
    EXPECT_EQ(port.takeTraffic(), expected);
    EXPECT_EQ(port.takeTraffic(), "") << "a new record after it was taken";
  }
}

}  // namespace
