// How the start-up creates the windows that other parts of the program own:
// each part registers, by form object name, a function that creates its form
// (Application->CreateForm), and the start-up calls them in its fixed order.
// Header-only, so registering needs no link to this folder:
//
//   static mainwin::TFormRegistration reg("fmAutCad",
//                                         [] { vcl::Application->CreateForm(fmAutCad); });
//
// (The program links the parts whole, so such a registration always runs.)
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mainwin {

using TFormCreator = std::function<void()>;

inline std::map<std::string, TFormCreator>& FormCreators() {
  static std::map<std::string, TFormCreator> creators;
  return creators;
}

struct TFormRegistration {
  TFormRegistration(const char* formName, TFormCreator create) {
    FormCreators()[formName] = std::move(create);
  }
};

// Creates the form registered under the name; false when none is registered.
inline bool CreateRegisteredForm(const std::string& formName) {
  auto it = FormCreators().find(formName);
  if (it == FormCreators().end()) return false;
  it->second();
  return true;
}

// What other parts do each time a printer is connected (the taxpayer dialog
// forgets the record of the previous printer), registered the same way:
//
//   static mainwin::TConnectHook hook([] { fmGravaUsr->Limpa(); ... });
inline std::vector<std::function<void()>>& ConnectHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
struct TConnectHook {
  explicit TConnectHook(std::function<void()> fn) { ConnectHooks().push_back(std::move(fn)); }
};
inline void RunConnectHooks() {
  for (auto& fn : ConnectHooks()) fn();
}

}  // namespace mainwin
