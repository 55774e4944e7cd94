// The emulated printer's state as plain data. A test builds the printer it
// needs by value ("three tax rates and no logo", "in MIT with CRO 7") and
// hands it to the Emulator, or changes it later through Emulator::with().
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ecfemu {

using Bytes = std::vector<std::uint8_t>;

// A printer error: class 1..17 (15 is the link's own "protocol" class), code.
struct ErrorPair {
  std::uint8_t cls = 0, code = 0;
  bool operator==(const ErrorPair&) const = default;
};

// Printer mode; the number is what 26 "16|4|" answers.
enum class Mode { Normal = 0, MIT = 1, MIL = 2, TempBlock = 3, DefBlock = 4, NotInit = 5, Error = 6 };

enum class DocKind { None, CF, CNF, RG, CCD };

// File-like answers produced by the content generators.
enum class ExportKind { LX, LMF, MF, MFD, TDM, XML, MEM };

struct TaxRate {
  char letter = 0;    // 'T' (ICMS) or 'S' (ISS); 0 = free position
  std::string value;  // 4 digits, last two decimals ("1800"); empty = free
  bool Used() const { return letter != 0 && !value.empty(); }
};
struct PaymentMeans {
  std::string name;
  bool bound = false;
};  // bound = has a CCD
struct Totalizer {
  std::string name;
  bool entry = true;
};  // entry or exit
struct PublicKey {
  std::string n, e;
};  // upper-case hex texts

struct DocItem {
  std::string tax;    // "T1", "S3", "F1", "NS2"...
  long long qty = 0;  // quantity digits as sent
  int qtyDec = 0;
  long long price = 0;  // unit price digits as sent
  int priceDec = 0;
  long long total = 0;  // in cents
  long long cancelledQty = 0;
  bool cancelled = false;
  int dsKind = -1;        // discount/surcharge on the item: -1 none, 0 discount, 1 surcharge
  long long dsValue = 0;  // cents
};

struct DocPayment {
  int means = 0;
  long long value = 0;
  int instalments = 1;
};

struct Document {
  DocKind kind = DocKind::None;
  std::vector<DocItem> items;
  int subtotalDsKind = -1;
  long long subtotalDs = 0;
  std::vector<DocPayment> payments;
  bool consumerIdentified = false;
  int cnfDirection = -1;    // CNF: -1 none yet, 1 entry, 0 exit totalizers registered
  long long Total() const;  // items minus cancellations, discounts and surcharges
  long long Paid() const;
};

struct LastDocument {
  DocKind kind = DocKind::None;
  long long coo = 0;
  std::vector<DocPayment> payments;
  bool cancelled = false;
  int ccdIssued = 0, ccdReversed = 0;                   // CCDs issued for it and reversed
  std::vector<long long> ccdCoos, reversedCcdCoos;      // the COO of each CCD issued, of each reversed
  bool ccdCopied = false, ccdReprinted = false;         // its CCD's second copy, its reprint
  std::vector<std::pair<long long, long long>> ccdFor;  // the (sequence, instalment) of each CCD issued
};

struct ModelState {
  // Identification items 1..25 (index 0 unused). Items 15, 16 and 17 are the
  // header lines as printer codes (bytes); item 17 ends with 16 09.
  std::array<std::string, 26> ident{};
  std::string nsMfd;  // 99|77|

  // Taxpayer: CNPJ, IE, IM, UF and municipality live in ident 8, 9, 10, 21, 22.
  int printMode = 1;  // 99|199|: 0, 1 or 2
  int userCount = 0;  // how many times 95 programmed a user

  std::string store = "0001", operatorName, paf;     // 200|129..131|
  std::string urlRz, urlQr;                          // 21|2|, 90
  std::string networkJson = "{\n\"TipoIP\":0\n}\n";  // 99|203|, 255/110

  std::array<TaxRate, 31> taxRates{};       // positions 1..30
  std::array<int, 6> finMasks{};            // F, I, N, FS, IS, NS: bit 2 reg 2, bit 4 reg 3
  std::array<PaymentMeans, 21> payments{};  // positions 1..20
  std::array<Totalizer, 31> totalizers{};   // positions 1..30
  std::array<std::string, 31> reports{};    // positions 1..30

  int headerInAdvance = 0, separation = 5, guillotineLine = 5;  // 255/100..102
  std::array<std::string, 10> cfe{};                            // 200|202|, 156
  Bytes logo = Bytes(5, 0);                                     // 5 zero bytes = no logo
  std::array<std::vector<PublicKey>, 6> keys{};                 // types 1..5
  long long remainingCoo = 1000;                                // 21|1|
  int mfdRemaining = 9876;                                      // hundredths of %

  // Clock: the printer's civil time is the host's local time plus the offset,
  // or the frozen value when set (seconds of a civil time read as UTC).
  long long clockOffsetSec = 0;
  std::optional<long long> frozenClock;
  bool summerTime = false;

  Mode mode = Mode::Normal;
  bool paperOut = false, paperLow = false, coverOpen = false;
  // Printing (printing.cpp): the lines the paper still holds (-1 endless; a
  // print that needs more stops with paper out in its answer's header) and
  // the printing time per line (0: instant; while it lasts the printer
  // answers busy to the first block request).
  long long paperLines = -1;
  double msPerPrintedLine = 0;

  bool dayOpen = false;
  std::string dayDate;      // "YYYYMMDD" of the open fiscal day
  std::string rzDate;       // "YYYYMMDD" of the last Z reduction
  std::string lastDocTime;  // "YYYYMMDDhhmmss" of the last document

  // Fixed counters 1..17 (index 0 unused): 1 COO, 3 CRO, 4 CRZ, 5 CCF.
  std::array<long long, 18> counters{};
  long long grandTotal = 0;

  Document doc;
  LastDocument last;

  bool fwLoading = false;
  std::size_t fwBytes = 0;
  std::uint64_t fwHash = 0;  // FNV-1a of the loaded image
  std::uint64_t lastFwHash = 0;
  std::size_t fwImageSize = 8388608;  // what a whole image holds (tests load smaller ones)

  std::string cmdVersion = "01.00.00", makerId = "VELQOR";  // 147

  // Confirmation words of 255/2 and 255/255. Empty = any 6-letter word passes.
  std::string resetWord, restartWord;

  // Sizes of the generated files, by ExportKind order (LX, LMF, MF, MFD, TDM, XML, MEM).
  std::array<std::size_t, 7> exportSize{3000, 4000, 8192, 300000, 4096, 2048, 16384};

  // Rules that are the printer's own choice; tests may switch them.
  bool programmingOnlyAfterRZ = false;  // 16/60 while the fiscal day is open
  bool factoryCommandsNeedMIT = false;  // 4/1 for 255/187, 255/188, 255/181, 255/5
  bool dateTimeParamsSetClock = true;   // 70, 72, 101 take the clock from their parameters
  bool croIncrementOnMitExit = true;
  bool summerChangeNeedsClosedDay = false;
  std::size_t maxItems = 999;
  // Optional check of authorisation texts (95, 70, 72): return an error to refuse.
  std::function<std::optional<ErrorPair>(const std::string&)> authorisationValidator;

  std::size_t& ExportSize(ExportKind k) { return exportSize[static_cast<int>(k)]; }
};

// A printer that lets the station's connection load succeed: identification,
// 3 tax rates, 2 payment means, 2 totalizers, 1 report, counters, no logo.
ModelState DefaultState();
// The default printer as the emulator program plays it by hand: files of a
// real printer's size, keys of every type, the counters of a printer in use.
ModelState RealisticState();

// Deterministic content of a generated file: text lines ending CR LF for LX,
// LMF and XML; every byte value 00..FF for the binary kinds.
Bytes GenerateContent(ExportKind kind, std::size_t size);

}  // namespace ecfemu
