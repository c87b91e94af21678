/*
 * Checks password hashing, verification and the rules for new passwords through return values
 * alone; no test depends on another.
 */
#include "password.h"

#include <gtest/gtest.h>

namespace {

TEST(Password, HashVerifiesOnlyTheSamePassword) {
  const std::string hash = host::hashPassword("correct horse");
  EXPECT_EQ(hash.find("correct horse"), std::string::npos);
  EXPECT_TRUE(host::verifyPassword("correct horse", hash));
  EXPECT_FALSE(host::verifyPassword("correct hors", hash));
  EXPECT_FALSE(host::verifyPassword("", hash));
}

TEST(Password, SaltMakesEveryHashDifferent) {
  EXPECT_NE(host::hashPassword("same password"), host::hashPassword("same password"));
}

TEST(Password, MalformedHashNeverVerifies) {
  // "plain text" is also the password tried, so a direct string comparison would accept it; the
  // last entry's salt and hash fields are empty.
  for (const std::string bad : {"", "plain text", "$argon2id$v=19$m=1,t=1,p=1$$"})
    EXPECT_FALSE(host::verifyPassword("plain text", bad)) << bad;
}

TEST(Password, NewPasswordRules) {
  // An empty result means accepted: 5 and 300 characters are refused, 11 pass.
  EXPECT_FALSE(host::checkNewPassword("short").empty());
  EXPECT_TRUE(host::checkNewPassword("long enough").empty());
  EXPECT_FALSE(host::checkNewPassword(std::string(300, 'x')).empty());
}

}  // namespace
