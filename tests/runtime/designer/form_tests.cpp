// The form file (read, write, versions, refusals) and forms printed onto band reports.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <tuple>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "designer/form.h"
#include "designer/runtime.h"
#include "report/pagefile.h"
#include "report/report.h"
#include "sample.h"

using namespace designer;

namespace {

// Shared by several tests, which pin its numbers and search its text. The print test expects the
// vendor at x 250 + 698 and y 10 + 500 + 1927, so changing a margin, the heading height or an
// item's place breaks it. Other tests insert lines before "band detail", before "  line x=0" and
// before the first "end", so those strings must stay as they are. A doubled quote inside a quoted
// value stands for one quote: the name reads as Sample "check".
const char* kForm = R"(twkform 1
# a check with a heading band
type "SampleForm"
name "Sample ""check"""
paper width=8500 height=7000 orientation=portrait left=250 top=10 right=250 bottom=0
font face="Arial Narrow" size=10

band header "Top" height=500
  text x=0 y=0 w=3000 h=200 value="PAY TO" bold=1 face="Arial" size=12
end

band detail "Check" height=3000 face="Courier" size=10
  field x=698 y=1927 w=4000 h=260 value="S:VendorName" picture="@s50"
  field x=5771 y=1583 w=1500 h=200 value="S:Amount" picture="@n$-21.2" align=right
  expression x=100 y=100 w=2000 h=200 value="'No. ' & S:CheckNumber"
  line x=0 y=2500 w=8000 h=0 width=20
  box x=100 y=2600 w=1000 h=300 width=10 color=102030 fill=F0F0F0
  picture x=7000 y=100 w=500 h=500 value="logo.png"
end
)";

}  // namespace

TEST(FormFile, ReadWriteReadGivesTheSameForm) {
  const Form a = parseForm(kForm);
  ASSERT_EQ(a.bands.size(), 2u);
  EXPECT_EQ(a.name, "Sample \"check\"");
  EXPECT_EQ(a.paper.height, 7000);
  EXPECT_EQ(a.bands[1].items.size(), 6u);
  EXPECT_EQ(a.bands[1].items[1].align, Align::Right);
  EXPECT_EQ(a.bands[1].items[4].fill, 0xF0F0F0u);
  ASSERT_TRUE(a.bands[0].items[0].font);
  EXPECT_TRUE(a.bands[0].items[0].font->bold);
  // Comparing the forms alone would miss a writer that drops something the comparison does not
  // look at, or that orders its settings differently on a second pass, so the text is compared as
  // well.
  const std::string written = writeForm(a);
  const Form b = parseForm(written);
  EXPECT_EQ(a, b);
  EXPECT_EQ(writeForm(b), written);  // the text is stable: a save of an unchanged form changes no line
}

TEST(FormFile, SavedAndLoadedThroughAFile) {
  const Form a = parseForm(kForm);
  saveForm(a, "sample.twkform");
  EXPECT_EQ(loadForm("sample.twkform"), a);
  // Nothing may stay beside the form under the name with ".saving" added once the save is done.
  EXPECT_FALSE(std::filesystem::exists("sample.twkform.saving"));
}

// Lines and columns count from 1, and the column points at the word or value that is wrong. In "
// text x=1a" the value starts at column 10, after two spaces, "text", a space and "x=". A band
// without its end is reported at the line that opened it, since the text runs out without a better
// place. An empty text has no place at all and gives 0, 0.
TEST(FormFile, RefusalsSayWhereAndWhy) {
  struct Case {
    std::string text;
    int line, column;
    std::string reason;
  };
  // The reasons are fragments looked for inside the message, so the wording around them may
  // change, but the fragment itself must survive.
  const std::vector<Case> cases = {
      {"twkform 3\n", 1, 9, "version 3"},
      {"twkform x\n", 1, 9, "not a number"},
      {"hello\n", 1, 1, "not a form file"},
      {"", 0, 0, "not a form file"},
      {"twkform 1\nband detail \"A\" height=10\n  txt x=1\nend\n", 3, 3, "not a kind of item"},
      {"twkform 1\nband detail \"A\" height=10\n  text x=1a\nend\n", 3, 10, "whole number"},
      {"twkform 1\nband detail \"A\" height=10\n  text x=1 value=\"open\nend\n", 3, 18, "not closed"},
      {"twkform 1\nband detail \"A\" height=10\n  text x=1 colour=1\nend\n", 3, 12, "not a setting"},
      {"twkform 1\nband detail \"A\" height=10\n", 2, 1, "no \"end\""},
      {"twkform 1\nband detail \"A\"\nend\nband detail \"A\"\nend\n", 4, 13, "already a band"},
      {"twkform 1\nband header \"A\"\nend\nband header \"B\"\nend\n", 4, 6, "one header band"},
      {"twkform 1\nband detail \"A\"\n  box fill=red\nend\n", 3, 12, "six hexadecimal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseForm(c.text);
      // Without this a text that reads without an exception would pass the case unnoticed.
      ADD_FAILURE() << "read without complaint";
    } catch (const FormError& e) {
      EXPECT_EQ(e.line, c.line);
      EXPECT_EQ(e.column, c.column);
      EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
    }
  }
}

// A name may go down into sub-folders but not out of the folder again: "a/../../x.png" enters one
// level and climbs two, so it is refused although it starts with a plain folder name. The empty
// name, an absolute path and a backslash are refused as well.
TEST(FormFile, NamesOutsideTheFormFolderAreRefused) {
  EXPECT_EQ(pathInFolder("forms", "a/b.png"), "forms/a/b.png");
  for (const char* bad : {"/etc/passwd", "../x.png", "a/../../x.png", "", "a\\b.png"})
    EXPECT_THROW(pathInFolder("forms", bad), FormError) << bad;
}

TEST(FormFile, LinesOfOtherWhiteSpaceAloneAreSkipped) {
  // a line holding only a carriage return, vertical tab or form feed is an empty line
  const Form plain = parseForm(kForm);
  for (const char* blank : {"\r", "\r\r", "\v", "\f", " \v\f ", "\t\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(blank)));
    std::string text = kForm;
    // One blank goes between two bands and the other inside the detail band, because a reader may
    // handle the two places separately. The first insertion shifts the text, so the second
    // position is searched for afterwards.
    text.insert(text.find("band detail"), std::string(blank) + "\n");
    text.insert(text.find("  line x=0"), std::string(blank) + "\n");
    EXPECT_EQ(parseForm(text), plain);
  }
}

TEST(FormFile, SavesStayInsideTheFormFolderAndFollowNoLink) {
  namespace fs = std::filesystem;
  // The process number in the name keeps test runs going on at the same time apart. The tree is
  // cleared first because an earlier run that stopped early may have left one under the same
  // number.
  const fs::path root = fs::temp_directory_path() / ("twk-form-save-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path forms = root / "Forms", outside = root / "outside";
  fs::create_directories(forms);
  fs::create_directories(outside);
  const fs::path target = outside / "target.twkform";
  // These two work as a pair: one fills the file outside the form folder with a known line, the
  // other checks that the line is still there. A save that went through a link would put a form's
  // text in its place, which begins with "twkform".
  auto spoil = [&] { std::ofstream(target) << "not to be touched\n"; };
  auto untouched = [&] {
    std::ifstream in(target);
    std::string line;
    std::getline(in, line);
    return line == "not to be touched";
  };
  const Form a = parseForm(kForm);
  // a link planted at the old fixed name of the temporary file
  spoil();
  fs::create_symlink(target, forms / "planted.twkform.saving");
  // The save must succeed here, not be refused: the link stands at a neighbouring name, not at the
  // form's own. The returned path is the file written, inside the form folder.
  EXPECT_EQ(saveFormInFolder(a, forms.string(), "planted.twkform"), (forms / "planted.twkform").string());
  EXPECT_TRUE(untouched());
  EXPECT_EQ(loadForm((forms / "planted.twkform").string()), a);
  // a link at the form's own name, and a folder link leading out of the form folder
  fs::create_symlink(target, forms / "linked.twkform");
  fs::create_symlink(outside, forms / "sub");
  // The first name is itself a link, while the second is an ordinary name under a folder that is a
  // link. The second shows that checking the text of the name is not enough, since
  // "sub/escaped.twkform" has nothing odd in it; the folders on the way have to be looked at on
  // disk.
  for (const char* name : {"linked.twkform", "sub/escaped.twkform"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(saveFormInFolder(a, forms.string(), name), FormError);
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(fs::exists(outside / "escaped.twkform"));
  }
  // a new sub-folder of the form folder is made
  EXPECT_NO_THROW(saveFormInFolder(a, forms.string(), "new/inner.twkform"));
  EXPECT_EQ(loadForm((forms / "new" / "inner.twkform").string()), a);
  for (const auto& e : fs::directory_iterator(forms))
    EXPECT_EQ(e.path().string().find(".part-"), std::string::npos) << "left behind: " << e.path();
  fs::remove_all(root);
}

// The designer's save goes over the file only as the designer read it.  What happened to the file
// between the read and the save (here, as another station's designer saves: through saveForm), and
// whether the save is refused with the file as the other left it, or written.
TEST(FormFile, TheDesignersSaveGoesOverTheFileOnlyAsItWasRead) {
  namespace fs = std::filesystem;
  const fs::path forms = fs::temp_directory_path() / ("twk-form-read-" + std::to_string(::getpid()));
  fs::remove_all(forms);
  fs::create_directories(forms);
  const Form mine = parseForm(kForm);
  // Three forms that differ only in their name, so that a load afterwards tells which of them is
  // on disk: the one the designer saves, the one another station saved, or the one first read.
  Form theirs = mine, earlier = mine;
  theirs.name = "Saved at the other station";
  earlier.name = "As read";
  // One row is one history of a file. The function is handed the path that was read, and works on
  // the disk between the read and the save.
  struct Case {
    const char* what;
    bool before;                  // a file stands at the name when the designer reads it
    std::function<void(const fs::path&)> meanwhile;
    bool typedAnother;            // the save goes to a name typed in place of the one read
    const char* refusal;          // what the refusal says, "" when saved
  };
  // What counts is the content, not whether somebody wrote the file: saving the same form again in
  // between leaves the text as read, so the save goes through. A file that has vanished is no
  // obstacle either, because nothing of anyone's would be lost. For a typed name the earlier read
  // says nothing about the file there, so its mere presence refuses the save.
  const std::vector<Case> cases{
      {"untouched", true, [](const fs::path&) {}, false, ""},
      {"saved elsewhere since", true, [&](const fs::path& p) { saveForm(theirs, p.string()); }, false, "was saved at another station"},
      {"saved elsewhere as it was", true, [&](const fs::path& p) { saveForm(earlier, p.string()); }, false, ""},
      {"removed since", true, [](const fs::path& p) { fs::remove(p); }, false, ""},
      {"new, none made since", false, [](const fs::path&) {}, false, ""},
      {"new, made elsewhere since", false, [&](const fs::path& p) { saveForm(theirs, p.string()); }, false,
       "was made at another station"},
      {"another name typed, a file there", true, [&](const fs::path& p) { saveForm(theirs, (p.string() + ".other")); }, true,
       "is already in the form folder and was not opened here"},
      {"another name typed, none there", true, [](const fs::path&) {}, true, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a file of its own, f1.twkform and so on, so that what one leaves behind
    // cannot count as an existing file for the next.
    const std::string name = "f" + std::to_string(++n) + ".twkform";
    const fs::path p = forms / name;
    if (c.before) saveForm(earlier, p.string());
    // Reading a name where no file stands is not an error; it is recorded in "existed", which lets
    // the later save tell a new form from one that was opened.
    FormFileRead read = readFormFile(p.string());
    ASSERT_EQ(read.existed, c.before);
    c.meanwhile(p);
    const std::string target = c.typedAnother ? name + ".other" : name;
    // Taken after the other station's work and before the save, so that a refusal can be checked
    // against exactly what stood there at that moment.
    const bool stood = fs::exists(forms / target);
    const Form there = stood ? loadForm((forms / target).string()) : Form{};
    std::string told;
    try {
      // The read is passed by address because the save both compares with it and, when it
      // succeeds, brings it up to date.
      saveFormInFolder(mine, forms.string(), target, &read);
    } catch (const FormError& e) {
      told = e.what();
    }
    // An empty refusal text means the save is expected to succeed, so testing its first character
    // chooses the branch.
    if (*c.refusal) {
      EXPECT_NE(told.find(c.refusal), std::string::npos) << told;
      EXPECT_NE(told.find("\"" + target + "\""), std::string::npos) << "the file is not named: " << told;
      EXPECT_NE(told.find("nothing was saved"), std::string::npos) << told;
      // Every refusal in the table comes from a file standing at the target; with none there, the
      // comparison below would be against an empty form.
      ASSERT_TRUE(stood);
      EXPECT_EQ(loadForm((forms / target).string()), there) << "the file the other station left was written over";
    } else {
      EXPECT_EQ(told, "");
      EXPECT_EQ(loadForm((forms / target).string()), mine);
      // the save is now the designer's read: saved again, it goes over its own save
      EXPECT_EQ(read.text, writeForm(mine));
      // If the read still held the text from before the first save, the designer's own file would
      // now look like another station's work and this second save would be refused.
      EXPECT_NO_THROW(saveFormInFolder(mine, forms.string(), target, &read));
    }
  }
  for (const auto& e : fs::directory_iterator(forms))
    EXPECT_EQ(e.path().string().find(".part-"), std::string::npos) << "left behind: " << e.path();
  fs::remove_all(forms);
}

// These texts read without error; they fail only when compiled against the report's fields and
// bindings, which is why the origins kept by the reader are passed along. The item is the fourth
// line of the text built below, after the version, type and band lines. The place given is the
// start of the item, column 3 after two spaces, even when the fault is in its value or picture.
TEST(CompiledForm, BadNamesAndExpressionsAreRefusedWithTheirPlace) {
  SampleFields s;
  struct Case {
    std::string item;  // on line 3 of the form
    int column;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"  field x=0 value=\"S:Nothing\"", 3, "not one this report offers"},
      {"  expression x=0 value=\"S:Amount * \"", 3, "cannot be used"},
      {"  expression x=0 value=\"SYSTEM('rm')\"", 3, "cannot be used"},
      {"  field x=0 value=\"S:Amount\" picture=\"@q\"", 3, "not a picture"},
      {"  picture x=0 value=\"../../secret.png\"", 3, "not inside the form folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const std::string text = "twkform 1\ntype \"SampleForm\"\nband detail \"D\"\n" + c.item + "\nend\n";
    try {
      CompiledForm f(parseFormWithOrigins(text), s.list, s.bindings, "forms");
      ADD_FAILURE() << "compiled without complaint";
    } catch (const FormError& e) {
      EXPECT_EQ(e.line, 4);
      EXPECT_EQ(e.column, c.column);
      EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
    }
  }
  // A filter is placed at the character of the expression where it goes wrong.
  try {
    // The filter's quote stands at column 8, so S:Amount covers columns 10 to 17 and the two >
    // signs stand at 19 and 21. A column above 18 therefore proves that the place was worked out
    // inside the expression and is not just the start of the setting.
    CompiledForm f(parseFormWithOrigins("twkform 1\ntype \"SampleForm\"\nfilter \"=S:Amount > > 1\"\n"), s.list,
                   s.bindings, "forms");
    ADD_FAILURE();
  } catch (const FormError& e) {
    EXPECT_EQ(e.line, 3);
    EXPECT_GT(e.column, 18);
  }
  // A form of another report.
  EXPECT_THROW(CompiledForm(parseFormWithOrigins("twkform 1\ntype \"Other\"\n"), s.list, s.bindings, "forms"), FormError);
}

TEST(CompiledForm, PrintsItemsAtTheirPlacesWithTheBoundValues) {
  SampleFields s;
  std::filesystem::create_directories("forms");
  // Compiled before the sample fields get their values: the items hold on to the bindings and read
  // them at each printRecord, which is why changing the fields between two calls is enough to
  // print another check.
  CompiledForm f(parseFormWithOrigins(kForm), s.list, s.bindings, "forms");
  report::Report r(f.layout());
  s.vendor = "Acme Supply";
  s.amount = *rt::Decimal::parse("1234.5");
  s.check = "1001";
  f.printRecord(r);
  s.vendor = "Bolt Hardware";
  s.amount = *rt::Decimal::parse("-7");
  s.check = "1002";
  // Without the break nothing here asks for a new page, and the second check is expected alone on
  // page 2.
  r.pageBreak();
  f.printRecord(r);
  r.end();
  ASSERT_EQ(r.pageCount(), 2);
  const report::Page p1 = report::readPage(r.pages()[0]);
  const report::Page p2 = report::readPage(r.pages()[1]);
  EXPECT_EQ(p1.width, 8500);
  EXPECT_EQ(p1.height, 7000);
  // Finds a text by its exact content and gives null when it is not on the page. The pointer leads
  // into the page passed in, so that page has to outlive it.
  auto textAt = [](const report::Page& p, const std::string& t) -> const report::Record* {
    for (const report::Record& rec : p.records)
      if (rec.kind == report::RecordKind::Text && rec.text == t) return &rec;
    return nullptr;
  };
  // The detail band starts below the header band (500), under the top margin (10).
  const report::Record* vendor = textAt(p1, "Acme Supply");
  ASSERT_TRUE(vendor);
  EXPECT_EQ(vendor->x, 250 + 698);
  EXPECT_EQ(vendor->y, 10 + 500 + 1927);
  const report::Record* amount = textAt(p1, "$1,234.50");
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->x, 250 + 5771);
  // The form's align=right appears in the page file as the number 2.
  EXPECT_EQ(amount->align, 2);
  EXPECT_TRUE(textAt(p1, "No. 1001"));
  EXPECT_TRUE(textAt(p1, "PAY TO"));
  EXPECT_TRUE(textAt(p2, "Bolt Hardware"));
  EXPECT_TRUE(textAt(p2, "$-7.00"));
  EXPECT_TRUE(textAt(p2, "No. 1002"));
  bool line = false, box = false;
  for (const report::Record& rec : p1.records) {
    // The place is 10 + 500 + 2500 = 3010, top margin, heading band and the item's own y. The last
    // line record decides the result, which works because the form draws a single line.
    if (rec.kind == report::RecordKind::Line) line = rec.y == 10 + 500 + 2500 && rec.lineWidth == 20;
    if (rec.kind == report::RecordKind::Box) box = rec.x == 350 && rec.fill == 0xF0F0F0u && rec.color == 0x102030u;
  }
  EXPECT_TRUE(line);
  EXPECT_TRUE(box);
}

TEST(CompiledForm, FilterAndOrderReadTheBoundNames) {
  SampleFields s;
  // A leading minus asks for descending order and comes back as true beside the name, which is
  // given without the minus. The filter reads the amount bound at the moment passes() is called,
  // so one compiled form answers differently for 99.99 and 100.01.
  CompiledForm f(parseFormWithOrigins("twkform 1\ntype \"SampleForm\"\norder \"-S:Amount, S:VendorName\"\n"
                                      "filter \"S:Amount > 100\"\n"),
                 s.list, s.bindings, "forms");
  s.amount = *rt::Decimal::parse("99.99");
  EXPECT_FALSE(f.passes());
  s.amount = *rt::Decimal::parse("100.01");
  EXPECT_TRUE(f.passes());
  ASSERT_EQ(f.order().size(), 2u);
  EXPECT_TRUE(f.order()[0].second);
  EXPECT_EQ(f.order()[1].first, "S:VendorName");
  EXPECT_THROW(CompiledForm(parseFormWithOrigins("twkform 1\ntype \"SampleForm\"\norder \"S:Nope\"\n"), s.list,
                            s.bindings, "forms"),
               FormError);
}

// The part up to the colon is dropped and a new word starts at a capital after a small letter. A
// run of capitals stays together except that its last letter goes to a following word:
// "DefaultAIARetainage" splits before "Retainage", not inside "AIA". Digits form one word, so 17
// is not split.
TEST(Captions, FollowTheFieldNames) {
  EXPECT_EQ(captionOf("APCP:TotalNetAmount"), "Total Net Amount");
  EXPECT_EQ(captionOf("APV:VendorID"), "Vendor ID");
  EXPECT_EQ(captionOf("APCP:JobRecordID"), "Job Record ID");
  EXPECT_EQ(captionOf("JCH:DefaultAIARetainage"), "Default AIA Retainage");
  EXPECT_EQ(captionOf("APCP:Address1"), "Address 1");
  EXPECT_EQ(captionOf("APCP:NetAmount17"), "Net Amount 17");
}

TEST(CompiledForm, RecordsPrintInTheFormsOrderAndThroughItsFilter) {
  SampleFields s;
  struct Rows : RecordSource {
    SampleFields& s;
    std::vector<std::pair<std::string, const char*>> rows{
        {"Bolt", "50"}, {"Acme", "250"}, {"Cord", "120"}, {"Dune", "250"}, {"Gone", "999"}};
    explicit Rows(SampleFields& f) : s(f) {}
    size_t count() override { return rows.size(); }
    // Loading a record means putting its values into the bound fields, where the form's filter,
    // order and items read them. False says that the record no longer exists; it is then passed
    // over and the run goes on.
    bool load(size_t i) override {
      if (rows[i].first == "Gone") return false;  // deleted since the run began
      s.vendor = rows[i].first;
      s.amount = *rt::Decimal::parse(rows[i].second);
      return true;
    }
  } rows(s);
  CompiledForm f(parseFormWithOrigins("twkform 1\ntype \"SampleForm\"\norder \"-S:Amount, S:VendorName\"\n"
                                      "filter \"S:Amount >= 100\"\nband detail \"D\" height=200\n"
                                      "  field x=0 y=0 w=1000 h=200 value=\"S:VendorName\"\nend\n"),
                 s.list, s.bindings, "forms");
  {
    report::Report r(f.layout());
    const PrintOutcome out = printRecords(f, r, rows, {});
    // The numbers are positions in the source, listed in the order printed. Bolt is missing
    // because 50 fails the filter, and the equal amounts of Acme and Dune are settled by the
    // vendor name.
    EXPECT_EQ(out.printed, (std::vector<size_t>{1, 3, 2}));  // Acme 250, Dune 250, Cord 120
    EXPECT_EQ(r.pageCount(), 1);
  }
  {
    report::Report r(f.layout());
    PrintSettings plain;
    // With order and filter off, the records come as the source has them, and Bolt prints too.
    // Position 4 is still absent because its load fails, which also keeps the page count at 4 and
    // not 5.
    plain.formOrder = plain.formFilter = false;
    plain.pagePerRecord = true;
    const PrintOutcome out = printRecords(f, r, rows, plain);
    EXPECT_EQ(out.printed, (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(r.pageCount(), 4);
  }
  {
    report::Report r(f.layout());
    PrintSettings cancel;
    // Returning false stops the run. The records printed until then remain in the outcome: done
    // reaches 2, so two are listed.
    cancel.progress = [](size_t done, size_t) { return done < 2; };
    const PrintOutcome out = printRecords(f, r, rows, cancel);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.printed.size(), 2u);
  }
}

TEST(CompiledForm, ASavedAndReloadedFormPrintsTheSamePages) {
  SampleFields s;
  s.vendor = "Acme Supply";
  s.amount = *rt::Decimal::parse("1234.5");
  s.check = "1001";
  s.date = 80000;
  std::string text = kForm;
  // The first "end" closes the heading band, so the date goes there. With the left margin of 250
  // its text stands at x 260, a place no other item of this form has, and the checks below find it
  // by that.
  text.insert(text.find("end\n") , "  field x=10 y=10 w=900 h=150 value=\"S:CheckDate\" picture=\"@d17\"\n");
  // Takes one form text all the way to its pages with the values bound at that moment, so both
  // versions of the form must be run with the same sample values for their pages to be comparable.
  auto pagesOf = [&](const ParsedForm& pf) {
    CompiledForm f(pf, s.list, s.bindings, "forms");
    report::Report r(f.layout());
    f.printRecord(r);
    r.end();
    std::vector<report::Page> pages;
    for (const std::string& p : r.pages()) pages.push_back(report::readPage(p));
    return pages;
  };
  {
    s.date = 0;  // no date prints nothing
    const std::vector<report::Page> none = pagesOf(parseFormWithOrigins(text));
    for (const report::Record& rec : none[0].records)
      EXPECT_TRUE(rec.kind != report::RecordKind::Text || rec.x != 260 || rec.text.empty()) << rec.text;
    s.date = 80000;
  }
  const std::vector<report::Page> first = pagesOf(parseFormWithOrigins(text));
  bool dated = false;
  for (const report::Record& rec : first[0].records) dated = dated || (rec.x == 260 && rec.text == "1/9/2020");
  EXPECT_TRUE(dated);
  saveForm(parseForm(text), "again.twkform");
  // The file is read back as plain text and parsed with origins, so the second run prints from
  // what was really written and not from the form in memory.
  std::ifstream in("again.twkform");
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<report::Page> second = pagesOf(parseFormWithOrigins(saved));
  ASSERT_EQ(first.size(), second.size());
  for (size_t p = 0; p < first.size(); ++p) {
    // The sizes have to agree before records are compared by position; the record count is
    // asserted because the loop indexes both pages with the first one's count.
    EXPECT_EQ(first[p].fonts.size(), second[p].fonts.size());
    ASSERT_EQ(first[p].records.size(), second[p].records.size());
    for (size_t i = 0; i < first[p].records.size(); ++i) {
      const report::Record& a = first[p].records[i];
      const report::Record& b = second[p].records[i];
      EXPECT_TRUE(a.kind == b.kind && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.text == b.text &&
                  a.font == b.font && a.color == b.color && a.fill == b.fill && a.align == b.align)
          << "record " << i << ": " << a.text << " / " << b.text;
    }
  }
}

// The lines of text a report printed, page after page, top to bottom (a line: its texts left to right).
static std::vector<std::string> printedLines(report::Report& r) {
  std::vector<std::string> out;
  for (const std::string& p : r.pages()) {
    // The key is y before x, so walking the map gives reading order whatever order the bands
    // printed in. Blank texts are left out beforehand: they would add empty pieces to a line, and
    // the search for their first character that is not a space would find none.
    std::map<std::pair<int, int>, std::string> at;
    for (const report::Record& rec : report::readPage(p).records)
      if (rec.kind == report::RecordKind::Text && !rt::clip(rec.text).empty())
        at[{rec.y, rec.x}] = rt::clip(rec.text.substr(rec.text.find_first_not_of(' ')));
    // No printed text is expected at -1, so the first text of each page opens a new line. Starting
    // over for each page also keeps a text at the same height on the next page from being joined
    // to the last line of this one.
    int y = -1;
    for (const auto& [pos, text] : at) {
      if (pos.first != y) out.emplace_back();
      y = pos.first;
      out.back() += (out.back().empty() ? "" : " ") + text;
    }
  }
  return out;
}

// Rows of vendors and amounts for the group tests; a row may be gone since the run began.
struct GroupRows : RecordSource {
  SampleFields& s;
  std::vector<std::tuple<std::string, const char*, const char*>> rows;
  GroupRows(SampleFields& f, std::vector<std::tuple<std::string, const char*, const char*>> r) : s(f), rows(std::move(r)) {}
  size_t count() override { return rows.size(); }
  bool load(size_t i) override {
    // Refused before any bound field is touched, so the values of the record loaded earlier stay
    // in place.
    if (std::get<0>(rows[i]) == "Gone") return false;
    s.vendor = std::get<0>(rows[i]);
    s.amount = *rt::Decimal::parse(std::get<1>(rows[i]));
    s.check = std::get<2>(rows[i]);
    return true;
  }
};

TEST(GroupBands, ReadWriteAndRefuse) {
  Form f;
  f.reportType = "SampleForm";
  f.bands.push_back(Band{BandKind::GroupHeader, "By vendor", 200, std::nullopt, {}, "S:VendorName"});
  f.bands.push_back(Band{BandKind::Detail, "Line", 200, std::nullopt, {}, "", true});
  Band foot{BandKind::GroupFooter, "Totals", 200, std::nullopt, {}};
  Item sum;
  sum.kind = ItemKind::Field;
  sum.value = "S:Amount";
  sum.total = Total::Sum;
  foot.items.push_back(sum);
  f.bands.push_back(foot);
  const std::string text = writeForm(f);
  // The version written depends on what the form uses: group bands, a previous band or a total
  // need version 2, and a form with none of them is written as version 1.
  EXPECT_EQ(text.rfind("twkform 2\n", 0), 0u) << text;
  EXPECT_NE(text.find("band group-header \"By vendor\" height=200 on=\"S:VendorName\""), std::string::npos) << text;
  EXPECT_NE(text.find("previous=1"), std::string::npos) << text;
  EXPECT_NE(text.find("total=sum"), std::string::npos) << text;
  EXPECT_EQ(parseForm(text), f);
  // a form without them stays readable by older programs
  Form plain;
  plain.bands.push_back(Band{BandKind::Detail, "D", 200, std::nullopt, {}});
  EXPECT_EQ(writeForm(plain).rfind("twkform 1\n", 0), 0u);

  struct Bad {
    std::string text, reason;
  };
  const Bad bad[] = {
      {"band detail \"D\"\n  field value=\"S:Amount\" total=sum\nend\n", "only in a group footer"},
      {"band group-footer \"F\"\n  field value=\"S:Amount\" total=most\nend\n", "none, sum or count"},
      {"band group-header \"H\" on=\"S:Nope\"\nend\n", "does not offer"},
      {"band group-side \"H\"\nend\n", "not a kind of band"},
  };
  SampleFields s;
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    try {
      // Reading and compiling share one try because the refusals come from different stages. The
      // reader knows nothing of the report's fields, so a group on S:Nope can only be refused when
      // the form is compiled against the field list.
      CompiledForm c(parseFormWithOrigins("twkform 2\ntype \"SampleForm\"\n" + b.text), s.list, s.bindings, "forms");
      ADD_FAILURE() << "accepted";
    } catch (const FormError& e) {
      EXPECT_NE(e.reason.find(b.reason), std::string::npos) << e.what();
    }
  }
}

TEST(GroupBands, HeadersFootersTotalsAndThePreviousRecord) {
  SampleFields s;
  // The vendors are deliberately mixed up: groups form properly only if the records are sorted
  // before the breaks are looked for. A3 falls to the filter and the fourth row cannot be loaded,
  // so neither may count in a total or appear as the record before.
  GroupRows rows(s, {{"Acme", "100.10", "A1"}, {"Bolt", "5", "B1"}, {"Acme", "20.05", "A2"}, {"Gone", "7", "X"},
                     {"Bolt", "0.95", "B2"}, {"Cord", "-3", "C1"}, {"Acme", "1", "A3"}});
  CompiledForm f(parseFormWithOrigins(
                     "twkform 2\ntype \"SampleForm\"\norder \"S:VendorName,S:CheckNumber\"\nfilter \"S:CheckNumber <> 'A3'\"\n"
                     "band group-header \"All\" height=200\n  text x=0 w=2000 h=200 value=\"Listing\"\nend\n"
                     "band group-header \"Vendor\" height=200 on=\"S:VendorName\"\n"
                     "  field x=0 w=2000 h=200 value=\"S:VendorName\"\nend\n"
                     "band detail \"Before\" height=200 previous=1\n  field x=0 w=900 h=200 value=\"S:CheckNumber\"\n"
                     "  text x=1000 w=900 h=200 value=\"came before\"\nend\n"
                     "band detail \"Line\" height=200\n  field x=0 w=900 h=200 value=\"S:CheckNumber\"\n"
                     "  field x=1000 w=900 h=200 value=\"S:Amount\"\nend\n"
                     "band group-footer \"Vendor total\" height=200 on=\"S:VendorName\"\n"
                     "  field x=0 w=900 h=200 value=\"S:VendorName\"\n"
                     "  field x=1000 w=900 h=200 value=\"S:Amount\" total=sum\n"
                     "  expression x=2000 w=900 h=200 value=\"S:CheckNumber\" total=count\nend\n"
                     "band group-footer \"Report total\" height=200\n  text x=0 w=900 h=200 value=\"Report\"\n"
                     "  field x=1000 w=900 h=200 value=\"S:Amount\" total=sum picture=\"@n-12.2\"\nend\n"),
                 s.list, s.bindings, "forms");
  report::Report r(f.layout());
  const PrintOutcome out = printRecords(f, r, rows, {});
  EXPECT_EQ(out.printed, (std::vector<size_t>{0, 2, 1, 4, 5}));
  // A footer prints the values of its own group's last record, although the next vendor's record
  // is what ends the group. Acme gives 100.10 + 20.05 = 120.15 over 2 records, and the report
  // 120.15 + 5.95 - 3 = 123.10. The band for the record before is absent for A1, which has none,
  // but does cross groups: B1 is preceded by A2.
  const std::vector<std::string> want = {
      "Listing",
      "Acme", "A1 100.1",
      "A1 came before", "A2 20.05",
      "Acme 120.15 2",
      "Bolt", "A2 came before", "B1 5",
      "B1 came before", "B2 0.95",
      "Bolt 5.95 2",
      "Cord", "B2 came before", "C1 -3",
      "Cord -3 1",
      "Report 123.10"};
  EXPECT_EQ(printedLines(r), want);

  // One record alone (a test print) is its own group.
  report::Report one(f.layout());
  // The record is loaded by hand because no run over the source does it here. Ending the report
  // has to leave both footers printed with totals of this record alone, and the band for the
  // record before stays out.
  rows.load(1);
  f.printRecord(one);
  one.end();
  EXPECT_EQ(printedLines(one), (std::vector<std::string>{"Listing", "Bolt", "B1 5", "Bolt 5 1", "Report 5.00"}));
}

TEST(MadeFilters, AnEqualsFilterIsWorkedOutThenReadOverTheBoundNames) {
  SampleFields s;
  // The filter is placed between double quotes in the form's text, so the expressions below use
  // single quotes for their strings.
  auto compiled = [&](const std::string& filter) {
    return CompiledForm(parseFormWithOrigins("twkform 1\ntype \"SampleForm\"\nfilter \"" + filter + "\"\n"), s.list, s.bindings,
                        "forms");
  };
  {
    // the expression makes the filter's text as the run opens: here from the check number then bound
    s.check = "250";
    // The made text is "S:Amount >= 250". Were it made again for each record, the later 999 would
    // take part and the amount of 250 would fail below.
    CompiledForm f = compiled("='S:Amount >= ' & S:CheckNumber");
    std::string why;
    EXPECT_TRUE(f.openFilter(why)) << why;
    s.check = "999";  // made once: a later value does not change the run's filter
    s.amount = *rt::Decimal::parse("249.99");
    EXPECT_FALSE(f.passes());
    s.amount = *rt::Decimal::parse("250");
    EXPECT_TRUE(f.passes());
  }
  struct Case {
    std::string filter, check, why;
  };
  // text that makes no filter, or names what is not bound, selects nothing after saying why
  const Case bad[] = {
      {"='S:Amount >'", "", ":|S:Amount >"},
      {"='S:Amount > 0 OR ' & S:CheckNumber", "1 OR SYSTEM(1)", ":|S:Amount > 0 OR 1 OR SYSTEM(1)"},
      {"='S:Amount > 0 OR ' & S:CheckNumber", "Secret:F = 1", ":|S:Amount > 0 OR Secret:F = 1"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.filter + " / " + c.check);
    s.check = c.check;
    CompiledForm f = compiled(c.filter);
    std::string why;
    EXPECT_FALSE(f.openFilter(why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    // An amount of 5 satisfies the "S:Amount > 0" that two of the texts begin with, so a false
    // answer shows that no part of a failed filter is applied.
    s.amount = *rt::Decimal::parse("5");
    EXPECT_FALSE(f.passes());
  }
  // a made filter never opened by the run is opened by the first record it tests
  s.check = "1";
  // Here openFilter is not called. The first passes() makes "S:Amount > 1" from the check number
  // bound by then, and an amount of 2 fits it.
  CompiledForm lazy = compiled("='S:Amount > ' & S:CheckNumber");
  s.amount = *rt::Decimal::parse("2");
  EXPECT_TRUE(lazy.passes());
  EXPECT_TRUE(lazy.filterOpened());
}

// A form of very many bands (a file put in the form folder by anyone) is read, compiled and printed
// in time that grows with its size: each band is looked up by its name once, never by a walk over
// the bands before it.
TEST(FormFile, ManyBandsAreReadAndPrintedInLinearTime) {
  // 200,000 bands take a second or two when each band costs the same, minutes when each is checked
  // against every band before it; the bound leaves room for a slow machine, and the time counted is
  // the process's own processor time, which other programs running beside it do not stretch.
  constexpr int kBands = 200000;
  std::string text = "twkform 1\ntype \"SampleForm\"\n";
  // A band takes at most 35 characters here, so 40 for each leaves the text growing without being
  // moved.
  text.reserve(size_t(kBands) * 40);
  for (int b = 0; b < kBands; ++b) text += "band detail \"B" + std::to_string(b) + "\" height=0\nend\n";
  // Started after the text is built, so only reading, compiling and printing are counted.
  const std::clock_t start = std::clock();
  const ParsedForm pf = parseFormWithOrigins(text);
  ASSERT_EQ(pf.form.bands.size(), size_t(kBands));
  SampleFields s;
  CompiledForm f(pf, s.list, s.bindings, "forms");
  report::Report r(f.layout());
  f.printRecord(r);
  r.end();
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 20.0) << "a form of " << kBands << " bands took " << seconds << " s";

  // a duplicate name far down the file is still found, and a second header after many bands
  std::string some = "twkform 1\nband header \"H1\"\nend\n";
  for (int b = 0; b < 1000; ++b) some += "band detail \"B" + std::to_string(b) + "\" height=0\nend\n";
  EXPECT_THROW(parseForm(some + "band detail \"B12\" height=0\nend\n"), FormError);
  EXPECT_THROW(parseForm(some + "band header \"H2\"\nend\n"), FormError);
  // Shows that the two refusals above come from the repeated name and the second header, not from
  // the number of bands: a first footer with a new name is accepted after the same bands.
  EXPECT_NO_THROW(parseForm(some + "band footer \"F1\"\nend\n"));
}
