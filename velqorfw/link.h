// The fiscal printer's link protocol, client side: synchronisation, framed
// commands, the one-byte reply and the answer blocks.
#pragma once

#include <cstdint>
#include <string>

#include "velqorfw/port.h"

namespace velqorfw {

enum class Outcome {
  Ok,        // acknowledged, whole answer read
  Refused,   // NAK, or an error in the answer's header: cls/code say why
  Busy,      // still busy when the busy budget ran out
  NoAnswer,  // silence past a wait
  Invalid,   // bytes that are no valid reply
  WriteFailed,
};

struct Reply {
  Outcome outcome = Outcome::NoAnswer;
  std::uint8_t cls = 0, code = 0;         // printer error (Refused) or busy reason
  std::string data;                       // every block's data, joined (bounded)
  std::uint8_t statusA = 0, statusB = 0;  // of the last block read
  bool ok() const { return outcome == Outcome::Ok; }
  // The first "|"-terminated field; false when there is none.
  bool firstField(std::string& out) const;
};

struct Limits {
  int replyMs = 6000;   // wait for the reply to a frame or a sync
  int busyMs = 5000;    // how long busy replies are retried (every 50 ms)
  int blockMs = 10000;  // wait for a block header, and for each further piece of a block
  int totalMs = 10000;  // hard end of the whole command
};

class Link {
public:
  static constexpr std::size_t kMaxAnswer = 65536;

  explicit Link(Port& port) : port_(port) {}

  // Sends the sync byte and waits for 0x16 + sequence; true when the printer answered.
  // Stray bytes before the answer are skipped.
  bool sync(int waitMs);
  bool synced() const { return nextSeq_ >= 0; }
  void reset() { nextSeq_ = -1; }

  Reply exec(std::uint8_t cmd, std::uint8_t ext, const std::string& params, const Limits& lim);

private:
  enum class FrameResult { Ack, Nak, Busy, NoAnswer, Invalid, WriteFailed };
  FrameResult sendFrame(std::uint8_t cmd, std::uint8_t ext, const std::string& params, Deadline end,
                        const Limits& lim, std::uint8_t& cls, std::uint8_t& code);
  Port& port_;
  int nextSeq_ = -1;
};

// Parameter area: each text followed by "|".
std::string params(std::initializer_list<std::string> texts);

}  // namespace velqorfw
