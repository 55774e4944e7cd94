// A stand-in for the printer-access library in window tests: the fifteen C
// functions with scripted results and answers, recording every call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fakevf {

struct Call {
  std::string fn;                 // function name
  std::vector<std::string> args;  // text arguments as bytes ("<NULL>" for a null pointer)
  int result = 0;
};

// Forgets scripts and calls; every function then returns 1 and writes nothing.
void Reset();

// Result of every later call of `fn` (when no queued result is left).
void SetResult(const std::string& fn, int result);
// Results of the next calls of `fn`, in order.
void QueueResults(const std::string& fn, std::vector<int> results);

// What the library writes into the caller's buffer for "81", "78", "57" or
// "Z" (the Z-pending query): the bytes given, cut to the buffer's width
// (20, 20, 1, 1), followed by nothing; nullopt writes nothing.
void SetAnswer(const std::string& key, std::optional<std::string> bytes);
void QueueAnswers(const std::string& key, std::vector<std::optional<std::string>> bytes);

// Runs inside the next calls of `fn`, before it returns (each call, until cleared).
void OnCall(const std::string& fn, std::function<void()> action);

std::vector<Call> Calls();
std::vector<std::string> Names();  // function names in call order
std::vector<Call> CallsOf(const std::string& fn);
void ClearCalls();

}  // namespace fakevf
