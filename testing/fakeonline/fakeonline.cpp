/*
 * A scriptable TCP service on port kPort at a loopback address, for tests of the station's online
 * link. Start binds and starts one thread that accepts connections and serves them one after
 * another. Each request is a scrambled 9-byte header (id, length) and a body; a connection must
 * pass a test or a login before service requests, whose bodies are deciphered with DES under the
 * station key. Setters under mu_ script the replies, faults and delays, and accessors copy out
 * what was recorded. Stop wakes the thread through the pipe, joins it and closes the descriptors.
 */
#include "testing/fakeonline/fakeonline.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "users/ciphers.h"
#include "vcl/files.h"

namespace fakeonline {

namespace {

// Shared by every Service in the process, so successive Starts try different loopback addresses.
std::atomic<int> gNextHost{0};

// A zero-terminated text inside a fixed field (never past it).
std::string Field(const uint8_t* p, size_t width) {
  // Stops at the first zero or at width, so a field filled to its width needs no terminator.
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

Service::Service() = default;
Service::~Service() { Stop(); }

bool Service::Start(const std::string& address) {
  if (pipe(wakeFd_) != 0) return false;
  std::vector<std::string> tries;
  if (!address.empty()) {
    tries.push_back(address);
  } else {
    int base = int(getpid() % 97) * 2;
    for (int i = 0; i < 250; ++i) {
      int x = 2 + (base + gNextHost.fetch_add(1)) % 252;
      tries.push_back("127.0.0." + std::to_string(x));
    }
  }
  for (const std::string& a : tries) {
    // A failed socket ends Start at once instead of trying the next address.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(kPort);
    // A bad address, a failed bind or a failed listen moves on to the next try; a given address
    // gets only one try.
    if (inet_pton(AF_INET, a.c_str(), &sa.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 4) != 0) {
      close(fd);
      continue;
    }
    listenFd_ = fd;
    address_ = a;
    // The thread starts only after listenFd_ is set, since Run polls it.
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  return false;
}

void Service::Stop() {
  if (thread_.joinable()) {
    // The pipe is never drained, so this one byte keeps the wake end readable and ends Run,
    // ReadExact and any Answer delay alike.
    char c = 1;
    (void)!write(wakeFd_[1], &c, 1);
    thread_.join();
  }
  // Each descriptor goes back to -1, so a second Stop, such as the destructor's after an explicit
  // one, closes nothing twice.
  for (int* fd : {&listenFd_, &wakeFd_[0], &wakeFd_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

// ---------------------------------------------------------------- script

void Service::SetStation(const Station& s) {
  std::lock_guard<std::mutex> l(mu_);
  station_ = s;
}
void Service::AddAccount(const std::string& email, const std::string& password) {
  std::lock_guard<std::mutex> l(mu_);
  accounts_[email] = password;
}
void Service::SetLoginRefused(bool refused) {
  std::lock_guard<std::mutex> l(mu_);
  loginRefused_ = refused;
}
void Service::SetAnyLogin(bool any) {
  std::lock_guard<std::mutex> l(mu_);
  anyLogin_ = any;
}
void Service::SetAuthorization(int command, bool granted) {
  std::lock_guard<std::mutex> l(mu_);
  grants_[command] = granted;
}
void Service::SetAuthorizationText(const std::string& text) {
  std::lock_guard<std::mutex> l(mu_);
  nextAuthText_ = text;
}
// HandleService takes these orders front first, one per request of service 3, operation 2.
void Service::ScriptOrders(const std::vector<uint8_t>& orders) {
  std::lock_guard<std::mutex> l(mu_);
  scripted_ = orders;
}
// When always is false, Answer resets the fault to None on first use.
void Service::SetFault(Request::Kind kind, Fault f, bool always) {
  std::lock_guard<std::mutex> l(mu_);
  faults_[kind] = f;
  faultsAlways_[kind] = always;
}
// Used by the next Answer of that kind only, replacing its status and text.
void Service::SetNextReply(Request::Kind kind, uint8_t status, const std::string& text) {
  std::lock_guard<std::mutex> l(mu_);
  canned_[kind] = Canned{status, text};
}
void Service::SetReplyDelayMs(int ms) {
  std::lock_guard<std::mutex> l(mu_);
  delayMs_ = ms;
}
// These return copies, so tests can read them while the serving thread appends.
std::vector<Request> Service::Requests() const {
  std::lock_guard<std::mutex> l(mu_);
  return requests_;
}
std::vector<std::string> Service::Authorizations() const {
  std::lock_guard<std::mutex> l(mu_);
  return issued_;
}
std::string Service::Reading() const {
  std::lock_guard<std::mutex> l(mu_);
  return reading_;
}
std::string Service::ReadingName() const {
  std::lock_guard<std::mutex> l(mu_);
  return readingName_;
}

// 17 characters of local time that open most reply texts.
std::string Service::TimeStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%d/%m/%y %H:%M:%S", &tm);
  return b;
}

// Reads station_ without locking; every caller holds mu_.
void Service::Key(uint8_t k[8]) const {
  for (int i = 0; i < 8; ++i) k[i] = HexByte(station_.Ch.c_str() + 2 * i);
}

// ---------------------------------------------------------------- the wire

namespace {

// Waits for fd or the stop pipe; false when stopping or the peer is gone.
bool ReadExact(int fd, int wake, uint8_t* p, size_t n) {
  while (n > 0) {
    pollfd pf[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(pf, 2, -1) < 0) return false;
    // Any event on the wake pipe ends the read, even when data is waiting.
    if (pf[1].revents) return false;
    ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE.
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

}  // namespace

void Service::Run() {
  for (;;) {
    pollfd pf[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (poll(pf, 2, -1) < 0 || pf[1].revents) return;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    // Serving runs on this thread, so a second connection waits in the backlog of 4 until the
    // first ends.
    Serve(fd);
    close(fd);
  }
}

// The text, a zero and padding up to a multiple of 8 are enciphered. Example: 20 characters give
// 24 enciphered bytes and a total of 34. The total goes little-endian into bytes 7 and 8, and the
// status into byte 9.
std::vector<uint8_t> Service::Reply(uint8_t status, const std::string& text, const char* idAut) {
  std::vector<uint8_t> e(text.begin(), text.end());
  e.push_back(0);
  while (e.size() % 8) e.push_back(0);
  uint8_t k[8];
  {
    std::lock_guard<std::mutex> l(mu_);
    Key(k);
  }
  DesEncrypt(k, e.data(), int(e.size()));
  size_t total = 10 + e.size();
  std::vector<uint8_t> p(total, 0);
  // At most 6 characters are copied; byte 6 stays zero, so the id ends inside its 7-byte field.
  std::strncpy(reinterpret_cast<char*>(p.data()), idAut, 6);
  p[7] = uint8_t(total & 0xFF);
  p[8] = uint8_t(total >> 8);
  p[9] = status;
  std::memcpy(p.data() + 10, e.data(), e.size());
  // The header and the rest are scrambled as separate runs, as Serve unscrambles a request's
  // header apart from its body.
  ScrambleBytes(p.data(), 9);
  ScrambleBytes(p.data() + 9, total - 9);
  return p;
}

bool Service::SendRaw(int fd, const std::vector<uint8_t>& bytes, bool split) {
  if (!split) return WriteAll(fd, bytes.data(), bytes.size());
  size_t half = bytes.size() / 2;
  if (!WriteAll(fd, bytes.data(), half)) return false;
  // The pause makes the station receive the reply in two reads.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  return WriteAll(fd, bytes.data() + half, bytes.size() - half);
}

namespace {

// Holds the connection until the station lets go of it (or the service stops).
void HoldUntilClosed(int fd, int wake) {
  uint8_t b;
  while (ReadExact(fd, wake, &b, 1)) {
  }
}

}  // namespace

// False when the connection is to end (dropped, silent, stopped).
bool Service::Answer(int fd, Request::Kind kind, uint8_t status, const std::string& text) {
  Fault f;
  int delay;
  std::string id;
  uint8_t st = status;
  std::string txt = text;
  {
    std::lock_guard<std::mutex> l(mu_);
    // The fault and any canned reply are taken under the lock and consumed, so one-shot settings
    // affect this answer only.
    f = faults_[kind];
    if (!faultsAlways_[kind]) faults_[kind] = Fault::None;
    delay = delayMs_;
    id = station_.IdAut;
    auto c = canned_.find(kind);
    if (c != canned_.end()) {
      st = c->second.status;
      txt = c->second.text;
      canned_.erase(c);
    }
  }
  if (delay > 0) {
    // The station sends nothing while it awaits a reply: news on its
    // connection during the delay is its close (a cancelled wait), and the
    // service is free for the next connection at once.
    pollfd pf[2] = {{wakeFd_[0], POLLIN, 0}, {fd, POLLIN, 0}};
    // Only a timeout goes on to reply; a poll error also falls through and replies.
    if (poll(pf, 2, delay) > 0) return false;
  }
  std::vector<uint8_t> p;
  switch (f) {
    case Fault::Silence: HoldUntilClosed(fd, wakeFd_[0]); return false;
    case Fault::Drop: return false;
    case Fault::OtherStation: p = Reply(st, TimeStamp() + "Outra estação", "ZZ9999"); break;
    case Fault::ShortLength:
      p = Reply(st, "", id.c_str());
      // Cut to the header, with its length rewritten to 9, so the reply claims no status byte. The
      // header must be unscrambled to change the length and scrambled again.
      p.resize(9);
      UnscrambleBytes(p.data(), 9);
      p[7] = 9;
      p[8] = 0;
      ScrambleBytes(p.data(), 9);
      break;
    // 617 characters of text encipher to 624 bytes, a total of 634.
    case Fault::OverLong: p = Reply(st, TimeStamp() + std::string(600, 'X'), id.c_str()); break;
    case Fault::Undecipherable: {
      p = Reply(st, TimeStamp(), id.c_str());  // 24 enciphered bytes
      UnscrambleBytes(p.data(), 9);
      UnscrambleBytes(p.data() + 9, p.size() - 9);
      // The 24 enciphered bytes become 20 and the total 30, which also goes into the length field.
      p.resize(p.size() - 4);  // 20: no whole number of blocks
      p[7] = uint8_t(p.size());
      p[8] = 0;
      ScrambleBytes(p.data(), 9);
      ScrambleBytes(p.data() + 9, p.size() - 9);
      break;
    }
    default: p = Reply(st, txt, id.c_str()); break;
  }
  switch (f) {
    // Returning false makes Serve return and Run close the socket right after the whole reply.
    case Fault::CloseAfter: WriteAll(fd, p.data(), p.size()); return false;
    case Fault::ResetAfter: {
      WriteAll(fd, p.data(), p.size());
      linger lg{1, 0};  // the close that follows resets the connection
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
      return false;
    }
    // Half the reply goes out, then the connection is held open with nothing more.
    case Fault::Stall:
      WriteAll(fd, p.data(), p.size() / 2);
      HoldUntilClosed(fd, wakeFd_[0]);
      return false;
    // Covers Fault::None and Split; false only when a write fails.
    default: return SendRaw(fd, p, f == Fault::Split);
  }
}

void Service::Serve(int fd) {
  // Each connection starts unlogged, so every new connection must pass the test or the login
  // again.
  bool logged = false;
  for (;;) {
    uint8_t h[9];
    if (!ReadExact(fd, wakeFd_[0], h, 9)) return;
    UnscrambleBytes(h, 9);
    Request r;
    r.idAut = Field(h, 7);
    r.total = h[7] + 256 * h[8];
    Station st;
    {
      std::lock_guard<std::mutex> l(mu_);
      st = station_;
    }
    // An unknown station, or a length no request can have, ends the talk.
    if (r.idAut != st.IdAut || r.total < 9 + 8 || r.total > 9 + 4096 + 8) return;
    r.body.resize(size_t(r.total - 9));
    if (!ReadExact(fd, wakeFd_[0], r.body.data(), r.body.size())) return;
    UnscrambleBytes(r.body.data(), r.body.size());
    uint8_t k[8];
    {
      std::lock_guard<std::mutex> l(mu_);
      Key(k);
    }
    uint8_t status = 0;
    std::string text;
    // The 16 compared bytes include the literal's terminating zero. The body is compared as sent,
    // with no deciphering.
    if (!logged && r.total == 25 && std::memcmp(r.body.data(), "VimbTestConnect", 16) == 0) {
      r.kind = Request::Test;
      text = TimeStamp() + "Ok!";
    } else if (!logged && r.total == 161) {
      r.kind = Request::Login;
      // A 152-byte body holds the id at 0 (7 bytes), CNPJ at 7 (15), e-mail at 22 (71) and
      // password at 93 (51).
      DesDecrypt(k, r.body.data(), int(r.body.size()));
      r.email = Field(r.body.data() + 22, 71);
      r.password = Field(r.body.data() + 93, 51);
      std::lock_guard<std::mutex> l(mu_);
      auto a = accounts_.find(r.email);
      // Success needs no refusal, the station's id and CNPJ, and either anyLogin_ or a matching
      // account.
      bool ok = !loginRefused_ && Field(r.body.data(), 7) == st.IdAut &&
                Field(r.body.data() + 7, 15) == st.Cnpj &&
                (anyLogin_ || (a != accounts_.end() && a->second == r.password));
      status = ok ? 0 : 1;
      text = TimeStamp() + (ok ? "Usuário autenticado" : "Usuário ou senha inválidos");
      logged = ok;
    } else if (logged) {
      r.kind = Request::Service;
      DesDecrypt(k, r.body.data(), int(r.body.size()));
      // The length check leaves at least 8 bytes, so these three reads stay inside the body.
      r.service = r.body[0];
      r.operation = r.body[1];
      r.step = r.body[2];
      text = HandleService(r, status);
    } else {
      // Any other request before login, such as a malformed test, ends the connection unanswered.
      return;
    }
    {
      std::lock_guard<std::mutex> l(mu_);
      // Recorded before answering, so Requests lists it even when a fault then ends the
      // connection.
      requests_.push_back(r);
    }
    if (!Answer(fd, r.kind, status, text)) return;
    if (r.kind == Request::Login && status != 0) {
      // The station closes after a refusal; nothing more is served.
      HoldUntilClosed(fd, wakeFd_[0]);
      return;
    }
  }
}

std::string Service::HandleService(const Request& r, uint8_t& status) {
  // mu_ is held for the whole call; status stays 0 unless a branch refuses.
  std::lock_guard<std::mutex> l(mu_);
  const uint8_t* b = r.body.data();
  const size_t n = r.body.size();
  if (r.service == 6 && r.operation == 2) {
    auto g = grants_.find(r.step);
    // Only a grant set explicitly to false refuses a step; a step with no entry is granted.
    if (g != grants_.end() && !g->second) {
      status = 1;
      return TimeStamp() + "Autorização negada";
    }
    char a[40];
    // The counter rises with every issued authorization, even when nextAuthText_ replaces the
    // text.
    std::snprintf(a, sizeof a, "AD%03d%08X", r.step, unsigned(0x5A17C300u + unsigned(++authCount_)));
    std::string t = TimeStamp() + (nextAuthText_.empty() ? std::string(a) : nextAuthText_);
    nextAuthText_.clear();
    issued_.push_back(t);
    return t;
  }
  if (r.service == 3 && r.operation == 2) {
    uint8_t order = 0;
    std::string tail;
    // Steps 1, 3 and 6 answer orders 3, 4 and 2; steps 4 and 5 record the reading and answer 5;
    // any other step answers 9.
    switch (r.step) {
      case 1: order = 3; break;
      case 3: order = 4; break;
      case 4:
        readingName_ = Field(b + 3, n - 3);
        order = 5;
        break;
      case 5: {
        size_t e = n;
        while (e > 3 && b[e - 1] == 0) --e;
        reading_.append(reinterpret_cast<const char*>(b + 3), e - 3);
        order = 5;
        break;
      }
      case 6:
        order = 2;
        tail = TimeStamp() + "ECF liberada na SEFAZ";
        break;
      default: order = 9; break;
    }
    if (!scripted_.empty()) {
      order = scripted_.front();
      scripted_.erase(scripted_.begin());
      // A scripted order overrides the step's own; a scripted 2 without a tail gets a closing
      // text.
      if (order == 2 && tail.empty()) tail = TimeStamp() + "Liberação encerrada";
    }
    return std::string(1, char(order)) + tail;
  }
  if (r.service >= 2 && r.service <= 5 && r.operation == 1) return TimeStamp() + "Sem pendências para a ECF";
  if (r.service >= 2 && r.service <= 5 && r.operation == 2) return TimeStamp() + "Solicitação registrada";
  // Any other service or operation is refused with status 1.
  status = 1;
  return TimeStamp() + "Serviço desconhecido";
}

}  // namespace fakeonline
