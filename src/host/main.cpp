// twk: opens a company, logs the user in and runs the payables module from its main menu.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "company.h"
#include "db/copy.h"
#include "demo.h"
#include "dialogs.h"
#include "options.h"
#include "starter_formats.h"
#include "rt/errors.h"
#include "rt/file_write.h"
#include "suite/kits.h"
#include "suite/vendor_services/windows/email.h"
#include "twkap/checks/check_run_sweep.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/windows/exports.h"
#include "twkap/frame/module.h"
#include "ui/application.h"
#include "twkap/shared/dictionary.h"
#include "ui/driver.h"
#include "ui/manager.h"

namespace {

int fail(const std::string& message, bool gui) {
  std::cerr << "twk: " << message << "\n";
  if (gui) QMessageBox::critical(nullptr, "Tarnwick", QString::fromStdString(message));
  return 1;
}

// Makes the user's settings folder (owner-only) and works from it, so the module's settings
// files written relative to the working folder stay with the user.
std::string enterSettingsFolder() {
  const std::string folder = host::defaultSettingsFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  ::chmod(folder.c_str(), 0700);
  if (::chdir(folder.c_str()) != 0) return std::filesystem::current_path(ec).string();
  return folder;
}

std::string absolute(const std::string& path) {
  return path.empty() ? path : std::filesystem::absolute(path).string();
}

// The first line of the file, read through the program's check of every file a user names: the
// company's own files (its database, log and shared memory among them) are refused, with why.
bool readPasswordFile(const std::string& path, std::string& password, std::string& problem) {
  std::string text;
  if (!rt::readWholeFile(path, text, problem)) return false;
  password = text.substr(0, text.find('\n'));
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return true;
}

// Every file the program opens, the suite's own that the module uses included (its auto-entry memory,
// its mail), so that a company is made, copied and checked whole: a clerk on a server company opens
// only tables its owner made.
void declareEveryFile() {
  twkap::declareDictionary();
  host::declareHostFiles();
  suite::declareAutoEntryFile();
  suite::declareMailFile();
}

// --copy-to-server / --copy-from-server: copies the company between the folder's file and a server
// with a progress bar on the terminal; nothing is kept unless counts and totals agree.
int copyCommand(const host::Options& o, const std::string& folder) {
  const bool toServer = !o.copyToServer.empty();
  const std::string& server = toServer ? o.copyToServer : o.copyFromServer;
  if (std::string problem = db::serverSettingProblem(server); !problem.empty()) return fail(problem, false);
  declareEveryFile();
  const std::string file = folder + "/company.db";
  db::Database local, remote;
  if (toServer && !std::filesystem::exists(file)) return fail("There is no company in " + folder + ".", false);
  std::error_code ec;
  if (!toServer && std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
    return fail("The folder " + folder + " holds a company already; a copy from a server goes into an empty folder.", false);
  const bool newFolder = !toServer && !std::filesystem::exists(folder, ec);
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0700);
  // A copy from a server that fails leaves nothing behind: not the company file it began, nor the
  // folder it made.
  struct LeaveNothing {
    const std::string file, folder;
    const bool active, newFolder;
    db::Database& local;
    bool kept = false;
    ~LeaveNothing() {
      if (!active || kept) return;
      local.Close();
      std::error_code e;
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file + suffix, e);
      if (newFolder && std::filesystem::is_empty(folder, e)) std::filesystem::remove(folder, e);
    }
  } leave{file, folder, !toServer, newFolder, local};
  if (!toServer) {
    // owner-only from its first byte, as every company file
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail("The company database " + file + " cannot be created: " + std::strerror(errno), false);
    ::close(fd);
  }
  if (local.OpenFile(file, !toServer) != db::Level::Benign)
    return fail("The company database " + file + " cannot be opened: " + db::errorText() + " " + db::driverErrorText(), false);
  if (remote.OpenServer(server) != db::Level::Benign)
    return fail("The company's database server cannot be reached: " + db::driverErrorText(), false);
  long copied = 0;
  auto bar = [&](const std::string& name, long done, long total) {
    const int width = 30;
    int filled = total ? int(double(done) / double(total) * width) : width;
    std::cerr << "\r[" << std::string(std::size_t(filled), '#') << std::string(std::size_t(width - filled), ' ') << "] "
              << done << "/" << total << " rows  " << name << "\x1b[K" << std::flush;
    copied = done;
  };
  int e = toServer ? db::copyCompany(local, remote, bar) : db::copyCompany(remote, local, bar);
  std::cerr << "\n";
  if (e) return fail("The copy failed and nothing was kept: " + db::errorText() + ". " + db::driverErrorText(), false);
  leave.kept = true;
  std::cout << "Copied " << copied << " rows; the row counts and totals of every file agree.\n";
  if (toServer) {
    // the clerks' group and its rights, made by the owner's login
    if (remote.SetUpServerRoles() != db::Level::Benign)
      return fail("The company was copied, but its roles on the server are not set up: " + db::driverErrorText(), false);
    const db::ServerRoles roles = remote.serverRoles();
    std::cout << "The company is in schema \"" << roles.schema << "\" of database \"" << roles.database << "\", owned by role "
              << roles.owner << ". A clerk's login works in it once it is a member of role " << roles.clerks
              << " (GRANT \"" << roles.clerks << "\" TO the login).\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = host::parseOptions(args, error);
  if (!options) {
    std::cerr << "twk: " << error << "\n";
    return 2;
  }
  if (options->help) {
    std::cout << host::usageText();
    return 0;
  }
  if (options->version) {
    std::cout << "twk 0.1\n";
    return 0;
  }

  for (std::string* path : {&options->dataFolder, &options->passwordFile, &options->systemPasswordFile,
                            &options->scriptFile, &options->screenshotFile})
    *path = absolute(*path);
  if (!options->copyToServer.empty() || !options->copyFromServer.empty()) {
    if (!options->copyToServer.empty() && !options->copyFromServer.empty())
      return fail("Copy either to a server or from one.", false);
    return copyCommand(*options, options->dataFolder.empty() ? host::defaultDataFolder(options->demo) : options->dataFolder);
  }
  const std::string settingsFolder = enterSettingsFolder();
  declareEveryFile();

  ui::Application app(argc, argv);
  // no writer of the program replaces a file without asking the user
  rt::askBeforeReplacing(true);
  QApplication::setApplicationName("twk");
  QApplication::setOrganizationName("Tarnwick");

  std::string password;
  const bool scripted = !options->passwordFile.empty();
  std::string passwordProblem;
  if (scripted && !readPasswordFile(options->passwordFile, password, passwordProblem))
    return fail("The password file " + options->passwordFile + " cannot be read. " + passwordProblem, false);

  const std::string folder =
      options->dataFolder.empty() ? host::defaultDataFolder(options->demo) : options->dataFolder;
  try {
    // A damaged company is refused; a backup is put in place only of a company that cannot be
    // opened, never over a sound one.
    std::unique_ptr<host::Company> opened;
    bool restored = false;
    bool justCreated = false;  // the administrator chosen a moment ago needs no second login
    // The first administrator of a new company: asked for, or given on the command line.
    auto chooseAdministrator = [&](std::string& user) {
      user = options->user.empty() ? "ADM" : options->user;
      if (scripted) return true;
      // An id or password the company would refuse keeps the dialog open with the reason.
      host::NewAdministratorDialog dialog(QString::fromStdString(folder), [](const std::string& u, const std::string& p) {
        return host::Company::newUserProblem(u, p);
      });
      if (dialog.exec() != QDialog::Accepted) return false;
      user = dialog.userId();
      password = dialog.password();
      return true;
    };
    host::DemoSize demoSize;
    demoSize.vendors = options->demoVendors;
    demoSize.invoicesPerVendor = options->demoInvoicesPerVendor;
    // The demo's check runs print their checks, so that each check keeps its image.
    demoSize.printChecks = [](twkap::checks::CheckRunState& run) {
      twkap::checks::chooseCheckFormat(run, run.CheckingAccount);
      return twkap::checks::PRINTAPCHECKS(run, twkap::checks::BuildMode::CheckRun, 0, twkap::checks::Output::PdfOnly, {})
          .completed;
    };
    while (!opened) {
      try {
        if (!options->server.empty()) {
          // A company on a database server: its schema is made on first use.
          opened = std::make_unique<host::Company>(folder, options->server);
          if (!opened->hasUsers()) {
            std::string user;
            if (!chooseAdministrator(user)) return 0;
            opened->addUser(user, password, "Administrator", "");
            options->user = user;
            justCreated = !scripted;
            if (!options->demo) {   // a company of one's own prints each report from its list at once
              db::Database::setCurrent(&opened->database());
              host::writeStarterFormats();
            }
          }
          if (options->demo && opened->isNew()) host::generateDemoCompany(*opened, demoSize);
          break;
        }
        if (!host::Company::complete(folder)) {
          // Nothing is written before the administrator is chosen; the company, its administrator and
          // its demo data are then made in one step (a cancel or a failure leaves no company behind).
          host::Company::checkNewFolder(folder);
          std::string user;
          if (!chooseAdministrator(user)) return 0;
          std::function<void(host::Company&)> fill;
          if (options->demo) fill = [demoSize](host::Company& c) { host::generateDemoCompany(c, demoSize); };
          host::Company::create(folder, {user, password, "Administrator", ""}, fill);
          options->user = user;
          justCreated = !scripted;
        }
        opened = std::make_unique<host::Company>(folder);
      } catch (const host::DamagedCompany& damaged) {
        std::string text = damaged.what();
        if (!options->restoreFile.empty() && !restored) {
          host::restoreCompany(folder, absolute(options->restoreFile));
          restored = true;
          continue;
        }
        if (scripted) {
          for (const auto& b : host::companyBackups(folder)) text += "\n  backup of " + b.when + ": " + b.path;
          return fail(text + "\nRestore one with --restore FILE.", false);
        }
        host::RestoreDialog restore(QString::fromStdString(text), folder);
        if (restore.exec() != QDialog::Accepted) return 1;
      }
    }
    host::Company& company = *opened;
    if (!options->restoreFile.empty() && !restored)
      return fail("The company in " + folder + " opens as it is; no backup was restored.", !scripted);

    const QString companyName = QString::fromStdString(company.name());
    std::string user = options->user;
    if (scripted) {
      if (user.empty()) return fail("Give the user id with --user when the password comes from a file.", false);
      const host::LoginResult result = company.login(user, password);
      if (result == host::LoginResult::Locked) return fail(host::kLockedLogin, false);
      if (result != host::LoginResult::Accepted) return fail("The user id or password is not correct.", false);
    } else if (!justCreated) {
      host::LoginResult last = host::LoginResult::Refused;
      host::LoginDialog login(
          companyName,
          [&](const std::string& u, const std::string& p) { return (last = company.login(u, p)) == host::LoginResult::Accepted; },
          3, nullptr, [&] { return last == host::LoginResult::Locked ? std::string(host::kLockedLogin) : std::string(); });
      if (login.exec() != QDialog::Accepted) return login.exhausted() ? 3 : 0;
      user = login.userId();
    }
    company.setGlobals(user, settingsFolder);
    if (!options->systemPasswordFile.empty()) {
      // read with the company open, so that its database, log and shared memory are known and refused
      std::string systemPassword, problem;
      if (!readPasswordFile(options->systemPasswordFile, systemPassword, problem))
        return fail("The password file " + options->systemPasswordFile + " cannot be read. " + problem, !scripted);
      company.setSystemPassword(systemPassword);
    }
    twkap::invoices::joinCompany();   // this login counts as present in the company until the process ends
    // What a check run killed part way left is finished or removed now, and the user told.
    for (const std::string& done : twkap::checks::sweepCheckRunLeftovers()) {
      if (scripted) std::cerr << "twk: " << done << "\n";
      else QMessageBox::information(nullptr, "Check Run Leftovers", QString::fromStdString(done));
    }
    if (company.hasSystemPassword())
      twkap::invoices::setSystemPasswordVerifier(
          [&company](const std::string& p) { return company.checkSystemPassword(p); });
    // How checks print and the company's set-up records are the administrators' to change.
    const host::AdministratorRights rights(company);

    rt::ErrorClass errors;
    twkap::INIT(&errors, nullptr);
    struct Kill {
      ~Kill() { twkap::KILL(); }
    } kill;

    host::setSuiteWindowSettings();
    host::MainWindow window(companyName, QString::fromStdString(user), &company);
    window.show();
    for (const auto& p : twkap::exportedProcedures()) ui::registerProcedure(p.name, p.run);
    // A company without accounts is told once what to set up first; the main window keeps saying it.
    if (!scripted && options->screenshotFile.empty() && company.firstStepsNoticeDue())
      QTimer::singleShot(0, &window, [&window] {
        QMessageBox::information(&window, "Setting Up the Company", QString::fromUtf8(host::kFirstSteps));
      });
    int exitCode = 0;
    if (!options->scriptFile.empty()) {
      QTimer::singleShot(0, [&] {
        for (const std::string& failure : ui::runScript(options->scriptFile)) {
          std::cerr << "twk: " << failure << "\n";
          exitCode = 4;
        }
        app.quit();
      });
    }
    if (!options->screenshotFile.empty()) {
      QTimer::singleShot(200, [&] {
        // through the program's one file-writing routine, as every file a user names
        try {
          rt::FileWrite file(options->screenshotFile);
          if (!window.grab().save(QString::fromStdString(file.staging()), "PNG")) throw rt::WriteRefused("the picture cannot be made");
          file.commit();
        } catch (const rt::WriteRefused& e) {
          std::cerr << "twk: " << options->screenshotFile << ": " << e.what() << "\n";
          exitCode = 4;
        }
        app.quit();
      });
    }
    const int code = app.exec();
    return exitCode ? exitCode : code;
  } catch (const std::exception& e) {
    return fail(e.what(), !scripted);
  }
}
