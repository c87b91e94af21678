// What the parts of the demo company's generation share: the answers given to the routines' questions,
// the program's globals held for the time it is written, and the steps each part writes.
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "company.h"
#include "db/file.h"
#include "demo.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/prompts.h"
#include "twkap/shared/record_work.h"

namespace host::demo {

using namespace twkap;

inline rt::Decimal dollars(long long d) { return rt::Decimal(d); }

// ---- what the routines say while the demo is written ----------------------------------------------

// Every question is answered with its default button (the co-payee with the vendor's own); what the
// routines tell is kept, so that a routine that refuses stops the generation with its own words.
struct Answers : Prompts {
  std::vector<std::string> told;
  std::vector<int> next;   // buttons to press at the next questions, in order; then the defaults
  int ask(const std::string&, const std::string&, const std::string&, int defaultButton) override {
    if (next.empty()) return defaultButton;
    const int button = next.front();
    next.erase(next.begin());
    return button;
  }
  void tell(const std::string& text, const std::string& title) override { told.push_back(title.empty() ? text : title + ": " + text); }
  uint32_t coPayee(uint32_t, uint32_t suggested) override { return suggested; }
  std::string last() const { return told.empty() ? std::string("no reason given") : told.back(); }
};

[[noreturn]] inline void fail(const std::string& step, const std::string& why) {
  throw std::runtime_error("The demo company could not be written (" + step + "): " + why);
}


// The program's globals for the time the demo is written: the administrator who writes it, the
// company's folder and a scratch folder for the check runs' files; put back afterwards.
class Scope {
 public:
  Scope(Company& company, const std::string& user) {
    saved_ = {UserID.str(), DataPath.str(), ControlPath.str(), AppDataFolder.str(), CompanyName.str(), CompanyID.str()};
    savedPresenter_ = rt::setPresenter([this](const rt::Message& m) {
      messages.push_back(m.title.empty() ? m.text : m.title + ": " + m.text);
      return m.defaultButton;
    });
    std::string scratch = (std::filesystem::temp_directory_path() / "twk-demo-XXXXXX").string();
    if (::mkdtemp(scratch.data())) scratch_ = scratch;
    UserID = user;
    DataPath = company.folder();
    ControlPath = company.folder();
    AppDataFolder = scratch_.empty() ? company.folder() : scratch_;
    CompanyName = company.name();
    if (CompanyID.str().empty()) CompanyID = "1";   // the section of the company in the posting notices
    TagQue.free();
    GlobalDate = 0;
    SelectedFiscalPeriod = 0;
  }
  ~Scope() {
    UserID = saved_[0];
    DataPath = saved_[1];
    ControlPath = saved_[2];
    AppDataFolder = saved_[3];
    CompanyName = saved_[4];
    CompanyID = saved_[5];
    TagQue.free();
    GlobalDate = 0;
    rt::setPresenter(savedPresenter_);
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
  }
  std::string lastMessage() const { return messages.empty() ? std::string() : messages.back(); }
  std::vector<std::string> messages;

 private:
  std::array<std::string, 6> saved_;
  rt::Presenter savedPresenter_;
  std::string scratch_;
};

template <class R>
void insertAll(const char* file, const std::vector<R>& rows) {
  Local<R> r(file);
  r.acc.Open();
  for (const R& row : rows) {
    r.buf = row;
    if (r.acc.TryInsert() != db::Level::Benign) fail(file, db::errorText());
  }
}

// The steps, each in its own file: the company's books and its vendors (demo_books.cpp), the story
// of the demo's months (demo_story.cpp), and the added rows of the benchmarks' companies
// (demo_bulk.cpp).
void writeBooks(const rt::Date today);
void saveVendors(const std::string& user, const rt::Date today, Scope& scope);
void writeVendorPrices();   // after the vendors they name
void openingCash(const rt::Date today);
void writeCashBalance(const rt::Date today);
void writeStory(const DemoSize& size, const std::string& user, const rt::Date today, Scope& scope);
void writeAdded(const DemoSize& size, const rt::Date today);
void writeSubcontractStatus();   // demo_subcontracts.cpp
void writeVendorLists();   // the saved vendor-list formats (demo_vlists.cpp)
void writeImportSources(const rt::Date today);   // demo_po_import.cpp
void writeImportSamples(const rt::Date today);   // demo_import.cpp

}  // namespace host::demo
