// twk: opens a company, logs the user in and runs the payables module from its main menu.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "company.h"
#include "demo.h"
#include "dialogs.h"
#include "options.h"
#include "rt/errors.h"
#include "twkap/windows/exports.h"
#include "twkap/frame/module.h"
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

bool readPasswordFile(const std::string& path, std::string& password) {
  std::ifstream in(path);
  return in && std::getline(in, password);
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

  for (std::string* path : {&options->dataFolder, &options->passwordFile, &options->scriptFile, &options->screenshotFile})
    *path = absolute(*path);
  const std::string settingsFolder = enterSettingsFolder();

  QApplication app(argc, argv);
  QApplication::setApplicationName("twk");
  QApplication::setOrganizationName("Tarnwick");

  std::string password;
  const bool scripted = !options->passwordFile.empty();
  if (scripted && !readPasswordFile(options->passwordFile, password))
    return fail("The password file " + options->passwordFile + " cannot be read.", false);

  const std::string folder =
      options->dataFolder.empty() ? host::defaultDataFolder(options->demo) : options->dataFolder;
  try {
    bool justCreated = false;  // the administrator chosen a moment ago needs no second login
    if (!host::Company::complete(folder)) {
      // Nothing is written before the administrator is chosen; the company, its administrator and
      // its demo data are then made in one step (a cancel or a failure leaves no company behind).
      host::Company::checkNewFolder(folder);
      std::string user = options->user.empty() ? "ADM" : options->user;
      if (!scripted) {
        host::NewAdministratorDialog dialog(QString::fromStdString(folder));
        if (dialog.exec() != QDialog::Accepted) return 0;
        user = dialog.userId();
        password = dialog.password();
      }
      std::function<void(host::Company&)> fill;
      if (options->demo) {
        host::DemoSize size;
        size.vendors = options->demoVendors;
        size.invoicesPerVendor = options->demoInvoicesPerVendor;
        fill = [size](host::Company& c) { host::generateDemoCompany(c, size); };
      }
      host::Company::create(folder, {user, password, "Administrator", ""}, fill);
      options->user = user;
      justCreated = !scripted;
    }
    host::Company company(folder);

    const QString companyName = QString::fromStdString(company.name());
    std::string user = options->user;
    if (scripted) {
      if (user.empty()) return fail("Give the user id with --user when the password comes from a file.", false);
      if (!company.checkLogin(user, password)) return fail("The user id or password is not correct.", false);
    } else if (!justCreated) {
      host::LoginDialog login(
          companyName, [&](const std::string& u, const std::string& p) { return company.checkLogin(u, p); }, 3);
      if (login.exec() != QDialog::Accepted) return login.exhausted() ? 3 : 0;
      user = login.userId();
    }
    company.setGlobals(user, settingsFolder);

    rt::ErrorClass errors;
    twkap::INIT(&errors, nullptr);
    struct Kill {
      ~Kill() { twkap::KILL(); }
    } kill;

    host::MainWindow window(companyName, QString::fromStdString(user));
    window.show();
    for (const auto& p : twkap::exportedProcedures()) ui::registerProcedure(p.name, p.run);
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
        window.grab().save(QString::fromStdString(options->screenshotFile), "PNG");
        app.quit();
      });
    }
    const int code = app.exec();
    return exitCode ? exitCode : code;
  } catch (const std::exception& e) {
    return fail(e.what(), !scripted);
  }
}
