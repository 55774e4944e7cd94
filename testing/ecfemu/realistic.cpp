// The printer the emulator program plays by hand: what the default printer
// has, with files of a real printer's size (a detail-tape export of several
// MiB in many blocks), keys of every type and the counters of a printer in use.
#include "testing/ecfemu/model_state.h"

namespace ecfemu {

ModelState RealisticState() {
  ModelState s = DefaultState();
  s.ExportSize(ExportKind::LX) = 6 * 1024;
  s.ExportSize(ExportKind::LMF) = 96 * 1024;
  s.ExportSize(ExportKind::MF) = 512 * 1024;
  s.ExportSize(ExportKind::MFD) = 6 * 1024 * 1024 + 123;
  s.ExportSize(ExportKind::TDM) = 1536 * 1024;
  s.ExportSize(ExportKind::XML) = 256 * 1024;
  s.ExportSize(ExportKind::MEM) = 2 * 1024 * 1024;
  // A 1,024-bit modulus in hexadecimal, different for each key.
  auto modulo = [](int tipo, int k) {
    std::string n;
    for (int i = 0; i < 128; ++i) {
      static const char* const hex = "0123456789ABCDEF";
      unsigned v = static_cast<unsigned>((i * 73 + tipo * 31 + k * 17 + 0xC1) & 0xFF);
      n += hex[v >> 4];
      n += hex[v & 15];
    }
    return n;
  };
  const int chaves[6] = {0, 1, 2, 1, 3, 2};
  for (int tipo = 1; tipo <= 5; ++tipo) {
    s.keys[tipo].clear();
    for (int k = 0; k < chaves[tipo]; ++k) s.keys[tipo].push_back({modulo(tipo, k), k % 2 ? "03" : "010001"});
  }
  s.counters[1] = 1234;  // COO
  s.counters[4] = 42;    // CRZ
  s.counters[5] = 321;   // CCF
  return s;
}

}  // namespace ecfemu
