#include "velqorfw/link.h"

#include <thread>
#include <vector>

namespace velqorfw {

namespace {
constexpr std::uint8_t SYN = 0x16, SOH = 0x01, ENQ = 0x05, ACK = 0x06, NAK = 0x15, BUSY = 0x11;

void pause(int ms, Deadline end) {
  auto until = earliest(after(ms), end);
  auto now = Clock::now();
  if (until > now) std::this_thread::sleep_for(until - now);
}
}  // namespace

bool Reply::firstField(std::string& out) const {
  auto bar = data.find('|');
  if (bar == std::string::npos) return false;
  out = data.substr(0, bar);
  return true;
}

std::string params(std::initializer_list<std::string> texts) {
  std::string p;
  for (const auto& t : texts) {
    p += t;
    p += '|';
  }
  return p;
}

bool Link::sync(int waitMs) {
  nextSeq_ = -1;
  port_.discardInput();
  const std::uint8_t s = SYN;
  Deadline end = after(waitMs);
  if (!port_.write(&s, 1, end)) return false;
  std::uint8_t b = 0;
  // The deadline is checked per byte: a line that keeps sending must not hold the wait open.
  while (!passed(end) && port_.read(&b, 1, end) == 1) {
    if (b == SYN) {
      if (port_.read(&b, 1, earliest(after(200), end)) != 1) return false;
      nextSeq_ = b;
      return true;
    }
    if (b == BUSY) {
      // Busy: the printer is there but cannot talk yet; ask again shortly.
      std::uint8_t cc[2];
      port_.read(cc, 2, earliest(after(100), end));
      pause(50, end);
      if (passed(end) || !port_.write(&s, 1, end)) return false;
    }
    // anything else: stray bytes on the line, skipped
  }
  return false;
}

Link::FrameResult Link::sendFrame(std::uint8_t cmd, std::uint8_t ext, const std::string& p, Deadline end,
                                  const Limits& lim, std::uint8_t& cls, std::uint8_t& code) {
  std::vector<std::uint8_t> f;
  f.reserve(p.size() + 7);
  const std::uint8_t seq = static_cast<std::uint8_t>(nextSeq_ & 0xFF);
  nextSeq_ = (nextSeq_ + 1) & 0xFF;
  f.push_back(SOH);
  f.push_back(seq);
  f.push_back(cmd);
  f.push_back(ext);
  f.push_back(static_cast<std::uint8_t>(p.size() & 0xFF));
  f.push_back(static_cast<std::uint8_t>((p.size() >> 8) & 0xFF));
  f.insert(f.end(), p.begin(), p.end());
  unsigned sum = 0;
  for (std::size_t i = 1; i < f.size(); ++i) sum += f[i];
  f.push_back(static_cast<std::uint8_t>(sum & 0xFF));

  port_.discardInput();  // nothing stale may pass for the reply
  if (!port_.write(f.data(), f.size(), end)) return FrameResult::WriteFailed;
  std::uint8_t r = 0;
  if (port_.read(&r, 1, earliest(after(lim.replyMs), end)) != 1) return FrameResult::NoAnswer;
  if (r == ACK) return FrameResult::Ack;
  if (r == NAK || r == BUSY) {
    std::uint8_t cc[2] = {0, 0};
    if (port_.read(cc, 2, earliest(after(200), end)) != 2) return FrameResult::Invalid;
    cls = cc[0];
    code = cc[1];
    return r == NAK ? FrameResult::Nak : FrameResult::Busy;
  }
  return FrameResult::Invalid;
}

Reply Link::exec(std::uint8_t cmd, std::uint8_t ext, const std::string& p, const Limits& lim) {
  Reply rep;
  const Deadline end = after(lim.totalMs);
  const Deadline busyEnd = earliest(after(lim.busyMs), end);

  if (nextSeq_ < 0 && !sync(std::min(lim.replyMs, lim.totalMs))) {
    rep.outcome = Outcome::NoAnswer;
    return rep;
  }

  // The frame, resent as a new frame while the printer says busy.
  for (;;) {
    FrameResult fr = sendFrame(cmd, ext, p, end, lim, rep.cls, rep.code);
    if (fr == FrameResult::Ack) break;
    if (fr == FrameResult::Busy && !passed(busyEnd)) {
      pause(50, busyEnd);
      if (!passed(busyEnd)) continue;
    }
    switch (fr) {
      case FrameResult::Nak: rep.outcome = Outcome::Refused; break;
      case FrameResult::Busy: rep.outcome = Outcome::Busy; break;
      case FrameResult::WriteFailed: rep.outcome = Outcome::WriteFailed; break;
      case FrameResult::Invalid: rep.outcome = Outcome::Invalid; break;
      default: rep.outcome = Outcome::NoAnswer; break;
    }
    // After silence or garbage the sequence may be lost: synchronise again next time.
    if (fr != FrameResult::Nak && fr != FrameResult::Busy) nextSeq_ = -1;
    return rep;
  }

  // The answer, block by block, until the block marked last.
  std::uint8_t blockNo = 0;
  Deadline blockBusyEnd = earliest(after(lim.busyMs), end);
  for (;;) {
    const std::uint8_t req[2] = {ENQ, blockNo};
    if (!port_.write(req, 2, end)) {
      rep.outcome = Outcome::WriteFailed;
      nextSeq_ = -1;
      return rep;
    }
    std::uint8_t h[11];
    if (port_.read(h, 6, earliest(after(lim.blockMs), end)) != 6) {
      rep.outcome = Outcome::NoAnswer;
      nextSeq_ = -1;
      return rep;
    }
    if (h[0] == BUSY) {
      rep.cls = h[1];
      rep.code = h[2];
      if (passed(blockBusyEnd)) {
        rep.outcome = Outcome::Busy;
        return rep;
      }
      pause(50, blockBusyEnd);
      continue;  // the same block again
    }
    if (port_.read(h + 6, 5, earliest(after(1000), end)) != 5) {
      rep.outcome = Outcome::NoAnswer;
      nextSeq_ = -1;
      return rep;
    }
    const std::size_t len = h[9] | (static_cast<std::size_t>(h[10]) << 8);
    // Data and check byte; each piece of a long block may take up to blockMs.
    std::string chunk(len + 1, '\0');
    std::size_t got = 0;
    while (got < len + 1) {
      std::size_t n = port_.read(reinterpret_cast<std::uint8_t*>(&chunk[got]), len + 1 - got,
                                 earliest(after(lim.blockMs), end));
      if (n == 0) break;
      got += n;
    }
    if (h[4] != 0) {
      // Execution error reported in the header: the command failed.
      rep.cls = h[4];
      rep.code = h[5];
      rep.outcome = Outcome::Refused;
      port_.discardInput();
      return rep;
    }
    if (got < len + 1) {
      rep.outcome = Outcome::NoAnswer;
      nextSeq_ = -1;
      return rep;
    }
    rep.statusA = h[5];
    rep.statusB = h[8];
    std::size_t room = kMaxAnswer - rep.data.size();
    rep.data.append(chunk, 0, std::min(len, room));
    ++blockNo;
    blockBusyEnd = earliest(after(lim.busyMs), end);
    if (h[5] & 0x01) break;
    if (passed(end)) {
      rep.outcome = Outcome::NoAnswer;
      nextSeq_ = -1;
      return rep;
    }
  }
  rep.outcome = Outcome::Ok;
  return rep;
}

}  // namespace velqorfw
