// The encryption of a server connection: verified TLS unless the setting itself lowers it, and, on
// a server of the test's own with a certificate of a self-made authority on the loopback address
// (TWK_TLS_SERVER and TWK_TLS_CA, set by tests/runtime/db/tls_server.sh), a connection that is
// encrypted, checks the server's certificate and name, and goes plain only when told to.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "db/copy.h"
#include "db/store.h"
#include "fixture.h"

using db::Level;

namespace {

// Sets an environment variable for the length of a scope.
class Env {
 public:
  Env(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~Env() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ServerTls, VerifiedEncryptionUnlessTheSettingLowersIt) {
  const std::filesystem::path services = std::filesystem::temp_directory_path() / ("twk-services-" + std::to_string(::getpid()));
  std::ofstream(services) << "# services of the test\n"
                             "[plain]\nhost=db1\ndbname=acme\n\n"
                             "[lowered]\nhost=db2\nsslmode = verify-ca\n"
                             "[other]\nsslmode=disable\n";
  Env file("PGSERVICEFILE", services.string()), service("PGSERVICE", std::nullopt), mode("PGSSLMODE", "disable");
  const struct {
    const char* setting;
    const char* mode;
  } cases[] = {
      {"host=db1 dbname=acme user=clerk1", "verify-full"},   // the environment's PGSSLMODE does not lower it
      {"host=db1 dbname=acme sslmode=require", "require"},
      {"host=db1 sslmode=disable", "disable"},
      {"postgresql://clerk1@db1:5432/acme", "verify-full"},
      {"postgresql://db1/acme?sslmode=verify-ca", "verify-ca"},
      {"service=plain", "verify-full"},
      {"service=lowered", "verify-ca"},
      {"service=lowered sslmode=verify-full", "verify-full"},   // the setting stands above its service
      {"service=missing", "verify-full"},
      {"host=/var/run/postgresql dbname=acme", "verify-full"},   // a socket: libpq encrypts nothing there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(db::serverSslMode(c.setting), c.mode);
  }
  {
    Env named("PGSERVICE", "lowered");
    EXPECT_EQ(db::serverSslMode("dbname=acme"), "verify-ca");
  }
  std::filesystem::remove(services);
}

// A server of the test's own that speaks TLS with a certificate for "localhost" signed by a
// self-made authority, on the loopback address.
class TlsServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* s = std::getenv("TWK_TLS_SERVER");
    const char* ca = std::getenv("TWK_TLS_CA");
    if (!s || !*s || !ca || !*ca) GTEST_SKIP() << "needs the TLS test server (tests/runtime/db/tls_server.sh)";
    server_ = s;
    ca_ = ca;
    declareTestFiles();
    previous_ = db::setErrorReporter([](const db::ErrorReport&) {});
  }
  void TearDown() override {
    if (!server_.empty()) db::setErrorReporter(previous_);
  }
  // True when the connection of `d` is encrypted.
  static bool encrypted(db::Database& d) {
    return execSql(d, "DO $$BEGIN IF NOT (SELECT ssl FROM pg_catalog.pg_stat_ssl WHERE pid = pg_catalog.pg_backend_pid()) "
                      "THEN RAISE EXCEPTION 'not encrypted'; END IF; END$$") == 0;
  }
  std::string server_, ca_;
  db::ErrorReporter previous_;
};

TEST_F(TlsServer, TheConnectionIsEncryptedAndTheServerVerified) {
  Env rootCert("PGSSLROOTCERT", std::nullopt), home("HOME", "/nonexistent"), mode("PGSSLMODE", "disable");
  {
    db::Database d;   // the authority named: encrypted, certificate and name verified
    ASSERT_EQ(d.OpenServer(server_ + " host=localhost sslrootcert=" + ca_, "tls_check"), Level::Benign) << db::driverErrorText();
    EXPECT_TRUE(encrypted(d));
    execSql(d, "DROP SCHEMA tls_check CASCADE");
  }
  const struct {
    std::string setting, why;
  } refused[] = {
      {server_ + " host=localhost", "no authority to check the server's certificate against"},
      {server_ + " host=127.0.0.1 sslrootcert=" + ca_, "the certificate is not for that name"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.why);
    db::Database d;
    EXPECT_NE(d.OpenServer(r.setting, "tls_check"), Level::Benign);
    EXPECT_NE(std::string(db::driverErrorText()).find("certificate"), std::string::npos) << db::driverErrorText();
  }
  db::Database plain;   // lowered by the setting itself: connected without encryption
  ASSERT_EQ(plain.OpenServer(server_ + " host=localhost sslmode=disable", "tls_check"), Level::Benign) << db::driverErrorText();
  EXPECT_FALSE(encrypted(plain));
  execSql(plain, "DROP SCHEMA tls_check CASCADE");
}

}  // namespace
