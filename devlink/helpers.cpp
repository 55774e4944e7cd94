/*
 * Holds two process-wide hooks, the message pump and the plain message box, that the window layer
 * installs. It also creates folders, builds the texts for file errors and groups counter digits in
 * threes. Both hooks share one mutex. Each call copies its hook under that lock and runs the copy
 * after releasing it, so a hook may run long or replace the hooks without deadlocking. Without a
 * box, messages go to AppLog instead.
 */
#include "devlink/helpers.h"

#include <sys/stat.h>
#include <cerrno>
#include <mutex>

#include "devlink/trace.h"
#include "vcl/files.h"

namespace {
// Guards both hook objects. It is held only while copying or replacing a hook, never while one
// runs.
std::mutex g_hookMutex;
std::function<void()> g_pump;
std::function<void(const vcl::AnsiString&)> g_message;
}  // namespace

void SetPumpMessagesHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> g(g_hookMutex);
  g_pump = std::move(hook);
}

void PumpMessages() {
  std::function<void()> pump;
  {
    std::lock_guard<std::mutex> g(g_hookMutex);
    // The copy keeps the hook alive even if another thread replaces g_pump while it runs.
    pump = g_pump;
  }
  if (pump) pump();
}

void SetPlainMessageHook(std::function<void(const vcl::AnsiString&)> hook) {
  std::lock_guard<std::mutex> g(g_hookMutex);
  g_message = std::move(hook);
}

void ShowPlainMessage(const vcl::AnsiString& text) {
  std::function<void(const vcl::AnsiString&)> box;
  {
    std::lock_guard<std::mutex> g(g_hookMutex);
    box = g_message;
  }
  // With no box installed, as in tests or with no window, the text is traced rather than lost.
  if (box)
    box(text);
  else
    AppLog(text);
}

bool EnsureDir(const char* path) {
  // A null or empty path never names a folder.
  if (!path || !*path) return false;
  std::string os = vcl::ToOsPath(path);
  if (::mkdir(os.c_str(), 0777) == 0) return true;
  // Any error other than EEXIST, such as a missing parent folder, means the folder cannot exist
  // afterwards.
  if (errno != EEXIST) return false;
  struct stat st {};
  // EEXIST is also returned for a file of that name, so stat checks that the entry really is a
  // directory.
  return ::stat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

vcl::AnsiString NaoEArquivoComum(const vcl::AnsiString& path, vcl::TFileKind held) {
  const vcl::AnsiString t = "'" + vcl::ExtractFileName(path) + "' não é um arquivo comum";
  switch (held) {
    case vcl::TFileKind::Folder: return t + ": é uma pasta.";
    case vcl::TFileKind::Link: return t + ": é uma ligação simbólica.";
    case vcl::TFileKind::Pipe: return t + ": é um pipe nomeado.";
    case vcl::TFileKind::Device: return t + ": é um dispositivo.";
    default: return t + ".";
  }
}

vcl::AnsiString ErroDeArquivo(const vcl::AnsiString& text, const vcl::AnsiString& path, vcl::TFileKind held,
                              int err) {
  // A missing or regular file gets the error number appended, for example "Erro ao criar arquivo!
  // (2)". Anything else gets a second line saying what holds the name.
  if (held == vcl::TFileKind::None || held == vcl::TFileKind::Regular)
    return text + " (" + std::to_string(err) + ")";
  return text + "\r\n" + NaoEArquivoComum(path, held);
}

vcl::AnsiString FormatThousands(int number) {
  vcl::AnsiString digits = std::to_string(number);
  // The minus sign is set aside so grouping counts digits only; -1234 becomes "-1.234".
  std::size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  vcl::AnsiString out = digits.substr(0, start);
  std::size_t len = digits.size() - start;
  for (std::size_t i = 0; i < len; ++i) {
    // A dot goes before digit i when the digits still to come number a multiple of three. For
    // 1234567 (7 digits), dots go before i=1 (6 left) and i=4 (3 left), giving "1.234.567".
    if (i > 0 && (len - i) % 3 == 0) out += '.';
    out += digits[start + i];
  }
  return out;
}
