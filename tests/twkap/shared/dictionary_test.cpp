// The dictionary's declarations: files, prefixes, aliases, keys and relations.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "db/dictionary.h"
#include "twkap/shared/files.h"

namespace {

class DictDeclarations : public ::testing::Test {
 protected:
  // Runs once, ahead of the first test of the suite, because the tests read the shared dictionary
  // and none of them fills it for itself.
  static void SetUpTestSuite() { twkap::declareDictionary(); }
  // The reference points into the shared dictionary, not to a copy. A negative index means the
  // name is not declared; throwing then makes the test fail with the key's name instead of reading
  // before the start of the keys.
  static const db::KeyDef& key(std::string_view file, std::string_view name) {
    const db::FileDef& def = db::dictionary().get(file);
    int k = def.keyIndex(name);
    if (k < 0) throw std::out_of_range(std::string(name));
    return def.keys[k];
  }
};

// The suite's set-up has already declared everything, so this call is at least the second one.
TEST_F(DictDeclarations, DeclaringTwiceIsHarmless) { EXPECT_NO_THROW(twkap::declareDictionary()); }

TEST_F(DictDeclarations, FilesAndAliasesWithTheirPrefixes) {
  // Where name and table differ, the row is an alias: APVendorAlias has its own prefix APVA but
  // must lead to the table APVendor, the same one that APVendor itself names.
  struct Case {
    const char *name, *prefix, *table;
  } cases[] = {
      {"APVendor", "APV", "APVendor"},      {"APVendorAlias", "APVA", "APVendor"},
      {"APBatch", "APB", "APBatch"},        {"APInvB", "APIB", "APInvB"},
      {"APIBALIAS", "APIB1", "APInvB"},     {"APDetB", "APDB", "APDetB"},
      {"APInvPmB", "APIPB", "APInvPmB"},    {"APDetPmB", "APDPB", "APDetPmB"},
      {"APInv", "API", "APInv"},            {"APInvAlias", "API1", "APInv"},
      {"APDetail", "APD", "APDetail"},      {"APInvPmt", "APIP", "APInvPmt"},
      {"APIPAlias", "APIP1", "APInvPmt"},   {"APDetPmt", "APDP", "APDetPmt"},
      {"APCPrint", "APCP", "APCPrint"},     {"APCHist", "APCH", "APCHist"},
      {"APHist", "APH", "APHist"},          {"APLien", "APLW", "APLien"},
      {"APLimits", "APL", "APLimits"},      {"APVoid", "APVD", "APVoid"},
      {"APTemp", "APT", "APTemp"},          {"POMaster", "POM", "POMaster"},
      {"POMasterAlias", "POM1", "POMaster"}, {"PODetail", "POD", "PODetail"},
      {"POPrint", "POP", "POPrint"},        {"PORec", "POR", "PORec"},
      {"PODetSer", "PODS", "PODetSer"},     {"POLimits", "POL", "POLimits"},
      {"JCHeader", "JCH", "JCHeader"},      {"JCCost", "JCC", "JCCost"},
      {"JCCostAlias", "JCC1", "JCCost"},    {"JCCode", "JCD", "JCCode"},
      {"JCCOH", "JCCOH", "JCCOH"},          {"JCCOD", "JCCOD", "JCCOD"},
      {"JCManager", "JCM", "JCManager"},    {"JCLimits", "JCL", "JCLimits"},
      {"GLMaster", "GLM", "GLMaster"},      {"GLTrans", "GLT", "GLTrans"},
      {"GLFiscal", "GLF", "GLFiscal"},      {"GLBank", "GLBK", "GLBank"},
      {"GLLimits", "GLL", "GLLimits"},      {"INMaster", "INM", "INMaster"},
      {"EQCost", "EQC", "EQCost"},          {"ARCust", "ARC", "ARCust"},
      {"ARShipTo", "ARS", "ARShipTo"},      {"PREmp", "PRE", "PREmp"},
      {"PRDDep", "PRDD", "PRDDep"},         {"Systems", "SYS", "Systems"},
      {"Control", "CTRL", "Control"},       {"UserFile", "USR", "UserFile"},
      {"UserLog", "USL", "UserLog"},        {"NetUser", "NET", "NetUser"},
      {"PostLog", "PLG", "PostLog"},        {"Notes", "NOTE", "Notes"},
      {"Images", "IMG", "Images"},          {"Expire", "EXP", "Expire"},
      {"Contact", "CON", "Contact"},        {"Phone", "PHO", "Phone"},
      {"DropList", "DPL", "DropList"},      {"LBFmt", "LBF", "LBFmt"},
      {"UserDef", "USD", "UserDef"},        {"LimList", "LL", "LimList"},
      {"MemLimit", "ML", "MemLimit"},       {"CMMaster", "CMM", "CMMaster"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const db::FileDef* def = db::dictionary().find(c.name);
    // Stops the test at an unknown name, as the checks below go through the pointer.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->prefix, c.prefix);
    EXPECT_EQ(def->table, c.table);
  }
}

TEST_F(DictDeclarations, EveryFileHasAPrimaryKeyAndUniquePrefix) {
  // One set takes the prefixes of files and aliases alike, so an alias can't reuse the prefix of
  // another file either. Inserting a prefix that is already there returns false in `second`, and
  // that is what fails the check.
  std::set<std::string> prefixes;
  for (const db::FileDef* def : db::dictionary().files()) {
    SCOPED_TRACE(def->name);
    int primaries = 0;
    // Flags are bits that may be combined, so the primary one is masked out instead of compared.
    // Both no primary key and two of them fail the count.
    for (const auto& k : def->keys) primaries += (k.flags & db::Primary) ? 1 : 0;
    EXPECT_EQ(primaries, 1);
    EXPECT_TRUE(prefixes.insert(def->prefix).second);
    for (const auto& [alias, prefix] : def->aliases) EXPECT_TRUE(prefixes.insert(prefix).second) << alias;
  }
}

TEST_F(DictDeclarations, KeyAttributes) {
  const db::FileDef& apv = db::dictionary().get("APVendor");
  // The automatic key is held as a position in the file's list of keys, so it is compared with the
  // position found by name. Should the name be missing, key() throws on the next check.
  EXPECT_EQ(apv.autoKey, apv.keyIndex("KeyVendorID"));
  EXPECT_TRUE(key("APVendor", "KeyVendorID").unique());
  EXPECT_FALSE(key("APVendor", "KeyVendorName").unique());
  EXPECT_TRUE(key("APVendor", "KeyVendorName").noCase());
  EXPECT_TRUE(key("APVendor", "KeyExternalID").optional());
  // Two keys over the fiscal period differ in direction; the flag sits on the part of the key, not
  // on the key as a whole.
  EXPECT_TRUE(key("GLFiscal", "KeyFiscalPeriodDown").parts.at(0).descending);
  EXPECT_FALSE(key("GLFiscal", "KeyFiscalPeriodUp").parts.at(0).descending);
  const db::KeyDef& batchNo = key("APInvB", "KeyBatchNo");
  const db::FileDef& apib = db::dictionary().get("APInvB");
  // Must hold before both parts are indexed. A part stores the position of its field, which has to
  // be looked up in the fields of the same file to get a name. The order matters: batch number
  // first, then invoice, keeps the invoices of one batch together.
  ASSERT_EQ(batchNo.parts.size(), 2u);
  EXPECT_EQ(apib.fields[batchNo.parts[0].field].name, "BatchNo");
  EXPECT_EQ(apib.fields[batchNo.parts[1].field].name, "InvoiceID");
}

TEST_F(DictDeclarations, PostingCopiesBatchRecordsAsTheyAre) {
  // Checked while compiling: with one type on both sides, a batch record can be assigned to its
  // posted counterpart whole, with no field-by-field copy that could miss a new field.
  static_assert(std::is_same_v<twkap::APInvBRecord, twkap::APInvRecord>);
  static_assert(std::is_same_v<twkap::APDetBRecord, twkap::APDetailRecord>);
  static_assert(std::is_same_v<twkap::APInvPmBRecord, twkap::APInvPmtRecord>);
  static_assert(std::is_same_v<twkap::APDetPmBRecord, twkap::APDetPmtRecord>);
  static_assert(std::is_same_v<twkap::APCHistRecord, twkap::APCPrintRecord>);
  // Shared record types don't prove that the two declarations list the same fields, so names are
  // compared here in order. The first pair is spelled out as std::pair so that the type of the
  // list can be deduced; the others then need braces alone.
  for (auto [batch, posted] : {std::pair{"APInvB", "APInv"}, {"APDetB", "APDetail"}, {"APInvPmB", "APInvPmt"},
                               {"APDetPmB", "APDetPmt"}, {"APCPrint", "APCHist"}}) {
    const auto& a = db::dictionary().get(batch).fields;
    const auto& b = db::dictionary().get(posted).fields;
    // Equal sizes are required before the loop, which uses one index for both lists.
    ASSERT_EQ(a.size(), b.size()) << batch;
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].name, b[i].name) << batch;
  }
}

TEST_F(DictDeclarations, OtherSpellingsReachTheSameField) {
  twkap::APVendorRecord v;
  // The other spelling is a call that returns a reference, so assigning to it writes the stored
  // field. Each value is written through the one name and read back through the other.
  v.RemitTo() = "12";
  EXPECT_EQ(v.DefaultRemitTo, "12");
  twkap::APInvRecord i;
  i.HasAttachments() = 1;
  i.ChecksPrinted() = 2;
  i.RemitToID() = 7;
  EXPECT_EQ(i.Attachments, 1);
  EXPECT_EQ(i.InstantChecksPrinted, 2);
  EXPECT_EQ(i.RemitTo, 7u);
  twkap::JCCostRecord c;
  c.Committed() = 5;
  c.RecordKeyText() = "JOB1";
  EXPECT_EQ(c.CommittedCost.value(), rt::Decimal(5));
  EXPECT_EQ(c.RecordID, "JOB1");
}

TEST_F(DictDeclarations, RelationsCascadeToOwnedRecords) {
  auto children = db::dictionary().childrenOf("POMaster");
  // Guards the access to the first child below.
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0]->childFile, "PODetail");
  EXPECT_EQ(children[0]->onDelete, db::OnDelete::Cascade);
  // Checks the number of child relations of a batch invoice, not which files they are.
  EXPECT_EQ(db::dictionary().childrenOf("APInvB").size(), 2u);
}

}  // namespace
