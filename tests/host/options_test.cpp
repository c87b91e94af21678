/*
 * Checks how the host's command line becomes an Options value, which malformed lines are refused,
 * and where company data goes by default. The accepting tests go through parse(), while the
 * refusing one calls host::parseOptions itself because it expects no value.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace {

// A refused line fails the test with the parser's own error text, but the caller still gets
// default Options, so its remaining checks run.
host::Options parse(std::vector<std::string> args) {
  std::string error;
  auto o = host::parseOptions(args, error);
  EXPECT_TRUE(o.has_value()) << error;
  return o.value_or(host::Options{});
}

TEST(Options, ReadsEveryOption) {
  auto o = parse({"--data", "/tmp/co", "--demo", "--demo-vendors", "500", "--demo-invoices", "3", "--user", "adm",
                  "--password-file", "pw", "--script", "s.txt", "--screenshot", "a.png", "/netall", "--twkap-neterrors"});
  EXPECT_EQ(o.dataFolder, "/tmp/co");
  EXPECT_TRUE(o.demo);
  EXPECT_EQ(o.demoVendors, 500);
  EXPECT_EQ(o.demoInvoicesPerVendor, 3);
  EXPECT_EQ(o.user, "adm");
  EXPECT_EQ(o.passwordFile, "pw");
  EXPECT_EQ(o.scriptFile, "s.txt");
  EXPECT_EQ(o.screenshotFile, "a.png");
  // Module switches keep their order: "/netall" passes unchanged, "--twkap-neterrors" arrives as
  // "/neterrors".
  EXPECT_EQ(o.moduleSwitches, (std::vector<std::string>{"/netall", "/neterrors"}));
  o = parse({"--server", "service=acme", "--copy-to-server", "host=db1 dbname=acme", "--copy-from-server", "service=b"});
  EXPECT_EQ(o.server, "service=acme");
  EXPECT_EQ(o.copyToServer, "host=db1 dbname=acme");
  EXPECT_EQ(o.copyFromServer, "service=b");
}

TEST(Options, RefusesBadCommandLines) {
  // A count must be a whole number above zero: "12x" is refused, not read as 12.
  const std::vector<std::vector<std::string>> bad{
      {"--data"}, {"--demo-vendors", "many"}, {"--demo-vendors", "0"}, {"--demo-vendors", "12x"}, {"--bogus"}, {"--server"}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(host::parseOptions(args, error).has_value()) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(Options, DefaultFolderFollowsXdgDataHome) {
  // The final 1 replaces any value already set, so the expected paths don't depend on the machine.
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(host::defaultDataFolder(false), "/x/data/twkap/company");
  EXPECT_EQ(host::defaultDataFolder(true), "/x/data/twkap/demo");
}

}  // namespace
