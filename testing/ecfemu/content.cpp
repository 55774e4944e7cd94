// Default printer and the generated files it answers with.
#include "testing/ecfemu/model_state.h"

#include <cstdio>

namespace ecfemu {

// Fills a ModelState with fixed identity slots by index, three tax rates, two payment means, two
// totalizers, one report, a cfe record, one key entry under index 3 and the counters. Counter 3
// starts at 1 and the others listed start at 0. Every slot not set here keeps ModelState's own
// default.
ModelState DefaultState() {
  ModelState s;
  auto& id = s.ident;
  id[1] = "VELQOR";
  id[2] = "QRV EMU";
  id[3] = "ECF-IF";
  id[4] = "KX100000000000000123";
  id[5] = "001";
  id[11] = "R$";
  id[14] = "010203";
  id[15] = "EMPRESA DE TESTES LTDA";
  id[16] = "LOJA DE TESTES";
  id[17] = std::string("RUA DOS TESTES 100") + "\x16\x09";
  id[18] = "ABCDEFGHIJ";
  s.nsMfd = "MFD00000000000000042";

  s.taxRates[1] = {'T', "1800"};
  s.taxRates[2] = {'T', "1200"};
  s.taxRates[3] = {'S', "0500"};
  s.payments[1] = {"Dinheiro", false};
  s.payments[2] = {"Cartao", true};
  s.totalizers[1] = {"Fundo de Troco", true};
  s.totalizers[2] = {"Sangria", false};
  s.reports[1] = "Parametros Prog";
  s.cfe = {"1", "1", "0", "00", "102", "3550308", "01.01", "12345678901234567890", "01", "2"};
  s.keys[3].push_back({"C0FFEE0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789", "010001"});

  s.counters[1] = 0;  // COO
  s.counters[3] = 1;  // CRO
  s.counters[4] = 0;  // CRZ
  s.counters[5] = 0;  // CCF
  return s;
}

// Always returns exactly size bytes, and size 0 gives an empty result in both branches. The text
// kinds repeat one numbered line, tagged by kind, and the last line is cut wherever size is
// reached. Other kinds use a byte ramp that moves by one more step after every 256 bytes. For
// example, a kind whose value is 2 gets salt 74, so byte 0 is 74 and byte 256 is (256+74+1)&0xFF =
// 75.
Bytes GenerateContent(ExportKind kind, std::size_t size) {
  Bytes out;
  out.reserve(size);
  switch (kind) {
    case ExportKind::LX:
    case ExportKind::LMF:
    case ExportKind::XML: {
      const char* tag = kind == ExportKind::LX    ? "LEITURA X"
                        : kind == ExportKind::LMF ? "LEITURA MF"
                                                  : "<CFe>";
      for (unsigned line = 1; out.size() < size; ++line) {
        char buf[80];
        int n = std::snprintf(buf, sizeof buf, "%s linha %06u ....................\r\n", tag, line);
        // The size check is repeated inside the line so a line that would overrun size is cut
        // mid-way.
        for (int i = 0; i < n && out.size() < size; ++i) out.push_back(static_cast<std::uint8_t>(buf[i]));
      }
      break;
    }
    default: {
      // Every byte value, in an order that differs between kinds, so a
      // terminal that rewrites any byte or a mixed-up file shows at once.
      std::uint8_t salt = static_cast<std::uint8_t>(static_cast<int>(kind) * 37);
      for (std::size_t i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>((i + salt + i / 256) & 0xFF));
      break;
    }
  }
  return out;
}

}  // namespace ecfemu
