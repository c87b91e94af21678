// The check layouts, registered by name and called by the dispatcher (PRINTAPCHECKS) and the check
// run (the continuation sheet).
//
// A check layout is a report procedure that prints the print records of ONE pass of a check run:
//   - it reads `call.run.PrintRecords` in order and prints exactly one page per record (page n is
//     record n: the dispatcher cuts the pass PDF on that rule), choosing stub and face from the
//     record (`APCP:Type`, `APCP:TotalNetAmount`) and from `call.run.PrintPass` ("Vouchers" = the
//     voucher face), `VoucherMode`, `VoucherCompanyAddress`, the company block and `CheckDate`;
//   - the stub columns come from SETMODULEVARIABLES(record) (check_run_state.h);
//   - it shows the pages in the previewer (`Output::Preview`), sends them to the printer
//     (`Output::Printer`) or neither (`Output::PdfOnly`: tests, benchmarks, reprints to file);
//   - whatever the output, it writes every page it made into `call.pdfFile` (one PDF for the pass),
//     also when the user closes the preview without printing;
//   - it never asks for a file name, never sends e-mail and never exports.
// The continuation sheet ("PrintAPCheckContinuation") prints `run.ContinuationQueue` instead of the
// print records and fills `run.ContinuationPageQueue` (the page on which each check's lines begin).
//
// Registration, from the layout's own .cpp (runs when the module library loads):
//     TWKAP_CHECK_LAYOUT("PrintAP9020", PrintAP9020);
// where   checks::CheckLayoutResult PrintAP9020(const checks::CheckLayoutCall& call);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "twkap/checks/check_run_state.h"

namespace twkap::checks {

enum class Output { Preview, Printer, PdfOnly };

struct CheckLayoutCall {
  CheckRunState& run;          // the pass: PrintRecords, PrintPass, VoucherMode, company block ...
  Output output = Output::Printer;
  std::string pdfFile;         // where the pass PDF goes (the dispatcher chooses it; overwrite it)
  std::string printer = {};    // the company's check printer ("" = the current printer)
};

struct CheckLayoutResult {
  int pages = 0;               // pages written into pdfFile; a completed check pass writes
                               // run.PrintRecords.size() pages
  bool cancelled = false;      // the user cancelled the pass: nothing counts as printed
  std::string problem;         // a failure to tell the user (printer, PDF file ...); nothing printed
  bool reachedOutput = true;   // false when the pages were only previewed: neither printed nor saved
  bool notPrinted = false;     // the pages were shown but never sent to a printer or a file (the
                               // previewer closed without Print): only the user can say they printed
  bool completed() const { return !cancelled && problem.empty(); }
};

using CheckLayout = std::function<CheckLayoutResult(const CheckLayoutCall&)>;

// Registers (or replaces) the layout procedure of that name.
void registerCheckLayout(const std::string& name, CheckLayout layout);
// Removes a registration (tests that register a layout of their own take it away again).
void unregisterCheckLayout(const std::string& name);
// The layout registered under that name, or nullptr.
const CheckLayout* findCheckLayout(const std::string& name);
// Every registered name, sorted.
std::vector<std::string> checkLayoutNames();

// Runs the named layout. A name with no registered layout gives a result whose problem says so
// ("The check layout PrintAP9021 is not available."); it never counts as printed.
CheckLayoutResult runCheckLayout(const std::string& name, const CheckLayoutCall& call);

struct CheckLayoutRegistrar {
  CheckLayoutRegistrar(const char* name, CheckLayout layout) { registerCheckLayout(name, std::move(layout)); }
};

}  // namespace twkap::checks

#define TWKAP_CHECK_LAYOUT_CAT2(a, b) a##b
#define TWKAP_CHECK_LAYOUT_CAT(a, b) TWKAP_CHECK_LAYOUT_CAT2(a, b)
#define TWKAP_CHECK_LAYOUT(name, fn)                                                                   \
  static ::twkap::checks::CheckLayoutRegistrar TWKAP_CHECK_LAYOUT_CAT(twkapCheckLayout_, __LINE__)(name, fn)
