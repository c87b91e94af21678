// The one routine every file is written through: a new file made exclusively beside the target,
// never a link followed, never a link, device or folder replaced, never one of the company's files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "rt/errors.h"
#include "rt/file_write.h"
#include "rt/tempfiles.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class FileWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::absolute("fw-" + std::to_string(::getpid()));
    fs::remove_all(root);
    company = root / "company";
    fs::create_directories(company / "backups");
    fs::create_directories(company / "Bank Files");
    fs::create_directories(root / "out");
    put(company / "company.db", "DATABASE");
    put(company / "backups" / "company-20261214-101010.db", "BACKUP");
    put(company / "Bank Files" / "ACH-1.txt", "BANK");
    rt::guardCompanyFolder(company.string());
    rt::guardCompanyFiles((company / "Bank Files").string());
  }
  void TearDown() override {
    rt::clearCompanyGuards();
    fs::remove_all(root);
  }
  // Nothing but the target is left in its folder: no temporary file stays behind.
  static size_t entries(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
  }
  fs::path root, company;
};

TEST_F(FileWriteTest, WritesANewFileAndReplacesAPlainOne) {
  const fs::path t = root / "out" / "report.pdf";
  rt::writeWholeFile(t.string(), "first");
  EXPECT_EQ(slurp(t), "first");
  rt::writeWholeFile(t.string(), "second");
  EXPECT_EQ(slurp(t), "second");
  EXPECT_EQ(entries(root / "out"), 1u);
}

TEST_F(FileWriteTest, UnfinishedWriteLeavesTheTargetAsItWas) {
  const fs::path t = root / "out" / "export.txt";
  put(t, "kept");
  {
    rt::FileWrite w(t.string());
    w.write("half of a file");
    EXPECT_EQ(slurp(t), "kept") << "the target is not opened, let alone truncated";
  }   // never committed: as a writer that finds a fault
  EXPECT_EQ(slurp(t), "kept");
  EXPECT_EQ(entries(root / "out"), 1u);
}

TEST_F(FileWriteTest, OwnerOnlyFilesAreMadeSoWhateverTheMask) {
  const mode_t old = ::umask(0);
  const fs::path shared = root / "out" / "list.pdf", secret = root / "out" / "checks.pdf";
  rt::writeWholeFile(shared.string(), "x");
  rt::writeWholeFile(secret.string(), "x", rt::kOwnerOnly);
  put(root / "out" / "staged.pdf", "");
  {
    rt::FileWrite w((root / "out" / "staged.pdf").string(), rt::kOwnerOnly);
    put(w.staging(), "written by name");
    w.commit();
  }
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((root / "out" / "staged.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(slurp(root / "out" / "staged.pdf"), "written by name");
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
}

// Whatever stands at the target that is not a plain file is neither written through nor replaced.
TEST_F(FileWriteTest, LinksDevicesAndFoldersAtTheTargetAreRefused) {
  const fs::path victim = root / "victim.txt";
  put(victim, "VICTIM");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
  };
  const Case cases[] = {
      {"link to a file", [&](const fs::path& p) { fs::create_symlink(victim, p); }},
      {"dangling link", [&](const fs::path& p) { fs::create_symlink(root / "nowhere", p); }},
      {"link to a device", [&](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
      {"pipe", [&](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"folder", [&](const fs::path& p) { fs::create_directory(p); }},
      {"device", [&](const fs::path& p) {
         if (::geteuid() != 0) GTEST_SKIP() << "a device node is made as root only";
         ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);   // as /dev/full
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path t = root / "out" / ("planted" + std::to_string(++n));
    c.plant(t);
    const auto before = fs::symlink_status(t).type();
    EXPECT_THROW(rt::writeWholeFile(t.string(), "TIN 123-45-6789", rt::kOwnerOnly), rt::WriteRefused);
    EXPECT_FALSE(rt::writeTargetProblem(t.string()).empty());
    EXPECT_EQ(fs::symlink_status(t).type(), before) << "left as it was";
  }
  EXPECT_EQ(slurp(victim), "VICTIM");
}

// A link planted after the check, in the moment before the rename, is still not replaced.
TEST_F(FileWriteTest, ALinkPlantedWhileWritingIsNotReplaced) {
  const fs::path t = root / "out" / "1099.txt";
  put(root / "victim", "VICTIM");
  rt::FileWrite w(t.string(), rt::kOwnerOnly);
  w.write("payees");
  fs::create_symlink(root / "victim", t);
  EXPECT_THROW(w.commit(), rt::WriteRefused);
  EXPECT_TRUE(fs::is_symlink(t));
  EXPECT_EQ(slurp(root / "victim"), "VICTIM");
}

// The company's database, its backups and its stored files, however named, are never a target.
TEST_F(FileWriteTest, TheCompanysFilesAreNeverATarget) {
  fs::create_directory_symlink(company, root / "out" / "alias");
  fs::create_hard_link(company / "company.db", root / "out" / "hard.db");
  const std::string targets[] = {
      (company / "company.db").string(),
      (company / "company.db-wal").string(),
      (company / "company.info").string(),
      (company / "backups" / "company-20261214-101010.db").string(),
      (company / "backups" / "new.pdf").string(),
      (company / "Bank Files" / "ACH-1.txt").string(),
      (root / "out" / "alias" / "company.db").string(),
      (root / "out" / "alias" / "." / "backups" / "x.pdf").string(),
      (company / "backups" / ".." / "company.db").string(),
      (root / "out" / "hard.db").string(),
  };
  for (const std::string& t : targets) {
    SCOPED_TRACE(t);
    EXPECT_THROW(rt::writeWholeFile(t, "PDF"), rt::WriteRefused);
  }
  EXPECT_EQ(slurp(company / "company.db"), "DATABASE");
  EXPECT_EQ(slurp(company / "backups" / "company-20261214-101010.db"), "BACKUP");
  EXPECT_EQ(slurp(company / "Bank Files" / "ACH-1.txt"), "BANK");
  EXPECT_EQ(entries(company / "backups"), 1u);

  // the program's own bank file goes into its folder; a report beside the company is a file of its own
  rt::writeWholeFile((company / "Bank Files" / "ACH-2.txt").string(), "BANK2", rt::kCompanyFile | rt::kOwnerOnly);
  EXPECT_EQ(slurp(company / "Bank Files" / "ACH-2.txt"), "BANK2");
  rt::writeWholeFile((company / "IRSTAX").string(), "filing", rt::kOwnerOnly);
  EXPECT_EQ(slurp(company / "IRSTAX"), "filing");
  // each refusal says what the file is to the company
  for (const auto& [file, kind] : {std::pair{"company.db", "(its database)"},
                                   {"company.db-wal", "(a companion file of its database)"},
                                   {"NetNotify.ini", "(one of its settings files)"}}) {
    SCOPED_TRACE(file);
    try {
      rt::writeWholeFile((company / file).string(), "PDF");
      ADD_FAILURE() << "written over";
    } catch (const rt::WriteRefused& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("one of the company's own files ") + kind), std::string::npos) << e.what();
    }
  }
}

// A finished file of the program (a bank file written under its ".part" name) is put in place only
// over nothing or a plain file, never over a link or a device, nor over the company's own files.
TEST_F(FileWriteTest, AFinishedFileIsPlacedOnlyOverNothingOrAPlainFile) {
  const fs::path bank = company / "Bank Files";
  put(root / "victim.txt", "VICTIM");
  fs::create_symlink(root / "victim.txt", bank / "ACH-2.txt");
  fs::create_symlink("/dev/full", bank / "ACH-3.txt");
  for (const char* name : {"ACH-2.txt", "ACH-3.txt"}) {
    const fs::path part = bank / (std::string(name) + ".part");
    put(part, "BANK");
    EXPECT_THROW(rt::placeFile(part.string(), (bank / name).string(), rt::kCompanyFile | rt::kOwnerOnly), rt::WriteRefused) << name;
    EXPECT_TRUE(fs::is_symlink(bank / name)) << name;
    EXPECT_TRUE(fs::exists(part)) << "kept under its own name";
  }
  EXPECT_EQ(slurp(root / "victim.txt"), "VICTIM");
  put(bank / "ACH-4.txt.part", "BANK4");
  EXPECT_THROW(rt::placeFile((bank / "ACH-4.txt.part").string(), (company / "company.db").string(), rt::kCompanyFile),
               rt::WriteRefused);
  EXPECT_EQ(slurp(company / "company.db"), "DATABASE");
  rt::placeFile((bank / "ACH-4.txt.part").string(), (bank / "ACH-4.txt").string(), rt::kCompanyFile | rt::kOwnerOnly);
  EXPECT_EQ(slurp(bank / "ACH-4.txt"), "BANK4");
}

// A database of any company (the SQLite header at its start, wherever it lies and whatever its name)
// and the company's own settings files are never a target; every writer goes through this routine.
TEST_F(FileWriteTest, NoDatabaseNorTheCompanysSettingsFileIsEverATarget) {
  const std::string header("SQLite format 3\0", 16);
  put(root / "out" / "elsewhere.dat", header + "PAGES");
  put(company / "NetNotify.ini", "[C1]\nPosting Alert=0\n");
  for (const fs::path& t : {root / "out" / "elsewhere.dat", company / "NetNotify.ini", company / "netnotify.INI"}) {
    SCOPED_TRACE(t.string());
    EXPECT_NE(rt::writeTargetProblem(t.string()), "");
    EXPECT_THROW(rt::writeWholeFile(t.string(), "PDF"), rt::WriteRefused);
    EXPECT_THROW(rt::placeFile((root / "out" / "x.part").string(), t.string(), rt::kCompanyFile), rt::WriteRefused);
  }
  EXPECT_EQ(slurp(root / "out" / "elsewhere.dat"), header + "PAGES");
  EXPECT_EQ(slurp(company / "NetNotify.ini"), "[C1]\nPosting Alert=0\n");
  EXPECT_TRUE(rt::isDatabaseFile((root / "out" / "elsewhere.dat").string()));
  // a file that only begins like one is no database; an .ini outside the company's folder is a file like any
  put(root / "out" / "short.dat", "SQLite format");
  EXPECT_NO_THROW(rt::writeWholeFile((root / "out" / "short.dat").string(), "text"));
  EXPECT_NO_THROW(rt::writeWholeFile((root / "out" / "report.ini").string(), "text"));
}

// Where the program asks, a file standing at the target is replaced only when the user says so; the
// program's own files in the company's folders and a caller that asked already are not asked about.
TEST_F(FileWriteTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  std::vector<std::string> asked;
  int answer = rt::Button::No;
  const rt::Presenter before = rt::setPresenter([&](const rt::Message& m) {
    asked.push_back(m.title + "|" + m.text);
    return answer;
  });
  rt::askBeforeReplacing(true);
  const fs::path t = root / "out" / "report.pdf";
  rt::writeWholeFile(t.string(), "first");
  EXPECT_TRUE(asked.empty()) << "a new file asks nothing";
  EXPECT_THROW(rt::writeWholeFile(t.string(), "second"), rt::WriteDeclined);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Replace File|The file " + t.string() + " exists already.  Do you wish to replace it?");
  EXPECT_EQ(slurp(t), "first");
  EXPECT_EQ(entries(root / "out"), 1u) << "nothing is left behind";
  answer = rt::Button::Yes;
  rt::writeWholeFile(t.string(), "second");
  EXPECT_EQ(slurp(t), "second");
  rt::writeWholeFile(t.string(), "third", rt::kReplaceAsked);
  rt::writeWholeFile(rt::makeTempFile("pdf"), "the process's own temporary file");
  rt::writeWholeFile((company / "Bank Files" / "ACH-1.txt").string(), "BANK2", rt::kCompanyFile);
  EXPECT_EQ(asked.size(), 2u);
  rt::askBeforeReplacing(false);
  rt::setPresenter(before);
}

}  // namespace

namespace {

// Whether another process finds a lock of this one on the file's range (F_GETLK answers the lock
// that would stand in its way).
bool lockSeenFromAnotherProcess(const fs::path& file, off_t start, off_t len) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = start;
    l.l_len = len;
    ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Every reader of a file a user names goes through one check: the company's own files (its database
// and their companions, its settings and session files) and the files of every database open in the
// process are refused under any name, and never opened; so the locks the engine holds on them stay.
TEST_F(FileWriteTest, EveryReaderRefusesTheCompanysOwnFilesAndOpenDatabasesUnderAnyName) {
  put(company / "company.db-wal", "LOG");
  put(company / "company.db-shm", "SHM");
  put(company / "NetNotify.ini", "[x]");
  fs::create_directories(company / ".sessions");
  put(company / ".sessions" / "ADM.lock", "");
  fs::create_directories(root / "other");
  put(root / "other" / "open.db", "OTHER DATABASE");
  put(root / "other" / "open.db-wal", "OTHER LOG");
  rt::guardOpenDatabase((root / "other" / "open.db").string());
  fs::create_hard_link(company / "company.db", root / "out" / "alias.db");
  fs::create_hard_link(root / "other" / "open.db-wal", root / "out" / "alias-wal");
  fs::create_symlink(company / "company.db-wal", root / "out" / "link-wal");
  put(root / "out" / "plain.csv", "a,b\n");

  // the engine's shared lock on the database, as a connection holds it
  const int engine = ::open((company / "company.db").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(engine, 0);
  struct flock l {};
  l.l_type = F_RDLCK;
  l.l_whence = SEEK_SET;
  l.l_start = 0x40000002;
  l.l_len = 510;
  ASSERT_EQ(::fcntl(engine, F_SETLK, &l), 0);

  const std::vector<fs::path> own = {company / "company.db", company / "company.db-wal", company / "company.db-shm",
                                     company / "NetNotify.ini", company / ".sessions" / "ADM.lock",
                                     company / ".." / "company" / "company.db", root / "out" / "alias.db",
                                     root / "out" / "link-wal", root / "other" / "open.db", root / "other" / "open.db-wal",
                                     root / "out" / "alias-wal"};
  for (const fs::path& p : own) {
    const std::string why = rt::readSourceProblem(p.string());
    EXPECT_NE(why.find("is one of the company's own files"), std::string::npos) << p << ": " << why;
    std::string problem, bytes;
    EXPECT_EQ(rt::openToRead(p.string(), problem), -1) << p;
    EXPECT_FALSE(rt::readWholeFile(p.string(), bytes, problem)) << p;
    EXPECT_THROW(rt::copyIntoFile(p.string(), (root / "out" / "copy").string()), rt::WriteRefused) << p;
    EXPECT_FALSE(fs::exists(root / "out" / "copy")) << p;
  }
  EXPECT_TRUE(lockSeenFromAnotherProcess(company / "company.db", 0x40000002, 510))
      << "a reader's check dropped the lock the engine holds on the database";
  // a link to the open database is no target either
  EXPECT_NE(rt::writeTargetProblem((root / "out" / "alias-wal").string()).find("company's own files"), std::string::npos);

  // what may be read is read: a plain file, a backup copy; a folder is no file
  std::string bytes, problem;
  EXPECT_TRUE(rt::readWholeFile((root / "out" / "plain.csv").string(), bytes, problem)) << problem;
  EXPECT_EQ(bytes, "a,b\n");
  EXPECT_EQ(rt::readSourceProblem((company / "backups" / "company-20261214-101010.db").string()), "");
  EXPECT_NE(rt::readSourceProblem((root / "out").string()).find("a folder"), std::string::npos);
  // the other database closed, its files are plain files again
  rt::forgetOpenDatabase((root / "other" / "open.db").string());
  EXPECT_EQ(rt::readSourceProblem((root / "out" / "alias-wal").string()), "");
  ::close(engine);
}
