// A stand-in for the online service: its side of the packet format on port
// 8050 of a loopback address of its own (127.0.0.x), so each test (and each
// `make run`) has a service nobody else talks to. It serves one connection
// at a time on a thread of its own, answers logins, connection tests,
// consultations, requests, authorisations and the release conversation as
// scripted, and keeps every request it decoded for the test to check.
//
// Orders of the release travel as the byte values 2 to 5 at the start of a
// reply text. Reply texts start with the service's time "dd/MM/yy hh:mm:ss".
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakeonline {

constexpr int kPort = 8050;

// What the service knows of the station it serves.
struct Station {
  std::string IdAut = "VQ0001";
  std::string Cnpj = "11222333000181";
  std::string Ch = "0123456789ABCDEF";  // its key: the 8 bytes these digits spell
};

// A request as the service decoded it.
struct Request {
  enum Kind { Test, Login, Service } kind = Service;
  std::string idAut;                            // from the header
  int total = 0;                                // the packet's length
  std::vector<uint8_t> body;                    // deciphered as the service deciphers it
  std::string email, password;                  // a login's
  int service = -1, operation = -1, step = -1;  // a service request's bytes 0, 1, 2
};

// How the service misbehaves at its next reply of one kind.
enum class Fault {
  None,
  Silence,         // never answers (the connection stays open)
  Drop,            // closes the connection instead of answering
  OtherStation,    // the reply's header names another station
  ShortLength,     // a header whose length is below a reply's minimum
  OverLong,        // a reply text far longer than any response area
  Undecipherable,  // an enciphered part whose length is not a multiple of 8
  Split,           // the reply in two pieces with a pause between
  CloseAfter,      // the whole reply, then the connection closed at once
  ResetAfter,      // the whole reply, then the connection reset at once
  Stall,           // the header and part of the body, then nothing more
};

class Service {
public:
  Service();
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Listens on address:8050; an empty address tries 127.0.0.x for x from a
  // value of this process's own until one is free. False when none was.
  bool Start(const std::string& address = "");
  void Stop();
  std::string Address() const { return address_; }

  // ---- script (any time) ----
  void SetStation(const Station& s);
  void AddAccount(const std::string& email, const std::string& password);
  void SetLoginRefused(bool refused);  // refuses every login, known or not
  void SetAnyLogin(bool any);          // takes any e-mail and password (trying by hand)
  // Command c of an authorisation request: granted with a text of the
  // service's own, or refused with "Autorização negada".
  void SetAuthorization(int command, bool granted);
  // The next authorisation granted carries this text after the time stamp.
  void SetAuthorizationText(const std::string& text);
  // The orders the service gives to the next release steps, in turn, instead
  // of its own (then its own again).
  void ScriptOrders(const std::vector<uint8_t>& orders);
  // The next reply to a request of this kind misbehaves once (every reply
  // of the kind from now on with `always`).
  void SetFault(Request::Kind kind, Fault f, bool always = false);
  // The next reply to a request of this kind carries this status and text
  // instead of its own (the text as given: no time stamp is added).
  void SetNextReply(Request::Kind kind, uint8_t status, const std::string& text);
  void SetReplyDelayMs(int ms);  // before every reply (real milliseconds)

  // ---- what happened ----
  std::vector<Request> Requests() const;
  std::vector<std::string> Authorizations() const;  // every authorisation text issued
  std::string Reading() const;                      // the reading parts of the release, joined
  std::string ReadingName() const;                  // the file name the release gave
  int Connections() const { return connections_; }

  // Pieces of the format, shared with the tests.
  static std::string TimeStamp();  // now, "dd/MM/yy hh:mm:ss"

private:
  void Run();
  void Serve(int fd);
  bool Answer(int fd, Request::Kind kind, uint8_t status, const std::string& text);
  bool SendRaw(int fd, const std::vector<uint8_t>& bytes, bool split);
  std::vector<uint8_t> Reply(uint8_t status, const std::string& text, const char* idAut);
  std::string HandleService(const Request& r, uint8_t& status);
  void Key(uint8_t k[8]) const;

  mutable std::mutex mu_;
  Station station_;
  std::map<std::string, std::string> accounts_;
  bool loginRefused_ = false;
  bool anyLogin_ = false;
  std::map<int, bool> grants_;
  std::string nextAuthText_;
  std::vector<uint8_t> scripted_;
  std::map<int, Fault> faults_;
  std::map<int, bool> faultsAlways_;
  struct Canned {
    uint8_t status;
    std::string text;
  };
  std::map<int, Canned> canned_;
  int delayMs_ = 0;
  std::vector<Request> requests_;
  std::vector<std::string> issued_;
  std::string reading_, readingName_;
  int authCount_ = 0;

  std::string address_;
  int listenFd_ = -1;
  int wakeFd_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// The program's switches (for trying the station by hand), applied to a
// service: the station it knows, where it listens, and what it refuses or
// holds back. False with the reason in `error` for a switch it does not know
// or one without its value.
struct Switches {
  std::string addr, addrFile;  // where to listen; where to write the address taken
};
bool ApplySwitches(Service& svc, const std::vector<std::string>& args, Switches& out, std::string& error);
extern const char* const kSwitchesUsage;

}  // namespace fakeonline
