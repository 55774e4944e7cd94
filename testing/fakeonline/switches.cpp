/*
 * Turns the program's command-line arguments into calls on a Service and into the listen settings
 * kept in Switches. It stops at the first argument it cannot take and puts the reason in error.
 * The station switches fill one Station, whose defaults stand for any not given, and it is set
 * once after every argument is read. Each switch but --refuse-login takes the next argument as its
 * value.
 */
#include <cstdlib>

#include "testing/fakeonline/fakeonline.h"

namespace fakeonline {

const char* const kSwitchesUsage =
    "fakeonline [--addr 127.0.0.x] [--addr-file PATH] [--idaut ID] [--cnpj N] [--ch KEY]\n"
    "           [--refuse-login] [--refuse-auth all|C[,C...]] [--delay MS] [--silent login|request|test]\n"
    "  --refuse-login      refuses every portal login\n"
    "  --refuse-auth       refuses the authorisations of every command that asks (95, 70, 72)\n"
    "                      or of the commands listed\n"
    "  --delay MS          answers every login, request and test MS milliseconds late\n"
    "  --silent KIND       never answers that kind: login, request (consultations, requests,\n"
    "                      authorisations, the release) or test (\"Teste de Conexão\")\n";

namespace {

// Commands that ask the service for an authorisation.
constexpr int kAutorizados[] = {95, 70, 72};

// Takes 1 to 7 decimal digits only, so atoi stays within int (at most 9999999). An empty text, a
// sign or a space is refused.
bool Number(const std::string& v, int& n) {
  if (v.empty() || v.size() > 7 || v.find_first_not_of("0123456789") != std::string::npos) return false;
  n = std::atoi(v.c_str());
  return true;
}

}  // namespace

bool ApplySwitches(Service& svc, const std::vector<std::string>& args, Switches& out, std::string& error) {
  Station st;
  bool station = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& k = args[i];
    if (k == "--refuse-login") {
      svc.SetLoginRefused(true);
      continue;
    }
    // The last argument with no value after it: one starting with "--" needs a value, anything
    // else is unknown.
    if (i + 1 >= args.size()) {
      error = k.rfind("--", 0) == 0 ? k + " needs a value" : "unknown option " + k;
      return false;
    }
    const std::string& v = args[++i];
    int n = 0;
    if (k == "--addr") {
      out.addr = v;
    } else if (k == "--addr-file") {
      out.addrFile = v;
    } else if (k == "--idaut") {
      st.IdAut = v;
      station = true;
    } else if (k == "--cnpj") {
      st.Cnpj = v;
      station = true;
    } else if (k == "--ch") {
      st.Ch = v;
      station = true;
    } else if (k == "--refuse-auth") {
      if (v == "all") {
        for (int c : kAutorizados) svc.SetAuthorization(c, false);
        continue;
      }
      size_t from = 0;
      for (;;) {
        const size_t comma = v.find(',', from);
        // Each comma-separated piece must be a number up to 255; "70,,72" fails on the empty piece
        // between the commas.
        if (!Number(v.substr(from, comma - from), n) || n > 255) {
          error = "--refuse-auth takes all or command numbers separated by commas";
          return false;
        }
        svc.SetAuthorization(n, false);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    } else if (k == "--delay") {
      if (!Number(v, n)) {
        error = "--delay takes milliseconds";
        return false;
      }
      svc.SetReplyDelayMs(n);
    } else if (k == "--silent") {
      // "request" falls to Request::Service here; the check below refuses any other word.
      const Request::Kind kind = v == "login"  ? Request::Login
                                 : v == "test" ? Request::Test
                                               : Request::Service;
      if (v != "login" && v != "test" && v != "request") {
        error = "--silent takes login, request or test";
        return false;
      }
      svc.SetFault(kind, Fault::Silence, true);
    } else {
      error = "unknown option " + k;
      return false;
    }
  }
  // Only when a station switch was given does the service's own station get replaced.
  if (station) svc.SetStation(st);
  return true;
}

}  // namespace fakeonline
