// A company on a server used through real logins of their own: its owner sets it up, two clerks
// (one in a second process) work in it, and neither can change its schema or reach another
// company; a schema, table, function, trigger or right planted by another role keeps everyone out.
// These run on the private test cluster, whose administrator's login (TWK_TEST_SERVER_ADMIN) makes
// the roles and databases as the server's administrator would; the program logs in as the owners and
// clerks made so, none of them a superuser.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "db/store.h"
#include "fixture.h"

using db::Level;

namespace {

class ServerRoles : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* s = std::getenv("TWK_TEST_SERVER_ADMIN");
    if (!s || !*s) GTEST_SKIP() << "needs a server and its administrator (TWK_TEST_SERVER_ADMIN)";
    server_ = s;
    declareTestFiles();
    previous_ = db::setErrorReporter([](const db::ErrorReport&) {});
    ASSERT_EQ(admin_.OpenServer(server_, "twk_roles_admin"), Level::Benign) << db::driverErrorText();
    opened_ = true;
    tag_ = std::to_string(::getpid());
    for (const char* company : {"acme", "beta"}) {
      admin(std::string("CREATE ROLE ") + name(company, "owner") + " LOGIN NOCREATEROLE");
      admin("CREATE DATABASE " + db(company) + " OWNER " + name(company, "owner"));
      admin("CREATE ROLE " + clerks(company) + " NOLOGIN");
    }
    for (const char* clerk : {"clerk_a", "clerk_b"}) admin("CREATE ROLE " + name(clerk) + " LOGIN");
  }
  void TearDown() override {
    if (server_.empty()) return;
    if (!opened_) {   // the server could not be reached: nothing was made
      db::setErrorReporter(previous_);
      return;
    }
    Access_TVendor.Close();
    db::Database::setCurrent(nullptr);
    for (const char* company : {"acme", "beta", "gamma"}) admin("DROP DATABASE IF EXISTS " + db(company) + " WITH (FORCE)");
    for (const char* company : {"acme", "beta", "gamma"}) admin("DROP ROLE IF EXISTS " + clerks(company));
    for (const char* role : {"acme_owner", "beta_owner", "gamma_owner", "clerk_a", "clerk_b"})
      admin("DROP ROLE IF EXISTS " + name(role));
    admin("DROP SCHEMA IF EXISTS twk_roles_admin CASCADE");
    admin_.Close();
    db::setErrorReporter(previous_);
  }

  // Names of this test run's roles and databases (several test programs share the cluster).
  std::string name(const std::string& role) const { return role + "_" + tag_; }
  std::string name(const std::string& company, const std::string& role) const { return company + "_" + role + "_" + tag_; }
  std::string db(const std::string& company) const { return company + "_" + tag_; }
  std::string clerks(const std::string& company) const { return db(company) + "_clerks"; }
  // The test server's setting with another database and login (later words win in a setting).
  std::string as(const std::string& login, const std::string& company) const {
    return server_ + " dbname=" + db(company) + " user=" + login;
  }
  void admin(const std::string& sql) { EXPECT_EQ(execSql(admin_, sql), 0) << sql << ": " << db::driverErrorText(); }
  // Runs SQL in a company's database as the cluster's superuser.
  void inCompany(const std::string& company, const std::string& sql) {
    db::Database d;
    ASSERT_EQ(d.OpenServer(server_ + " dbname=" + db(company), "twk_roles_admin"), Level::Benign) << db::driverErrorText();
    // as the superuser itself, not as the database's owner the program works as
    EXPECT_EQ(execSql(d, "RESET ROLE; " + sql), 0) << sql << ": " << db::driverErrorText();
    execSql(d, "RESET ROLE; DROP SCHEMA twk_roles_admin CASCADE");
  }
  // The owner opens and sets up a company.
  void setUp(const std::string& company) {
    db::Database owner;
    ASSERT_EQ(owner.OpenServer(as(name(company, "owner"), company)), Level::Benign) << db::driverErrorText();
    ASSERT_TRUE(owner.serverRoles().ownerLogin);
    ASSERT_EQ(owner.SetUpServerRoles(), Level::Benign) << db::driverErrorText();
  }
  static Level addVendor(uint32_t id, const std::string& vendorName) {
    TV.clear();
    TV.VendorID = id;
    TV.VendorName = vendorName;
    return Access_TVendor.TryInsert();
  }
  static Level fetchVendor(uint32_t id) {
    TV.clear();
    TV.VendorID = id;
    return Access_TVendor.TryFetch(TV.KeyVendorID);
  }

  std::string server_, tag_;
  bool opened_ = false;   // the administrator's connection was made
  db::Database admin_;
  db::ErrorReporter previous_;
};

TEST_F(ServerRoles, TwoClerksWorkInTheCompanyAndCanNeitherChangeItNorReachAnother) {
  // before its owner has set it up, a clerk finds no company
  {
    db::Database early;
    EXPECT_NE(early.OpenServer(as(name("clerk_a"), "acme")), Level::Benign);
  }
  setUp("acme");
  setUp("beta");
  {
    // the server's administrator adds the clerks to the group; the owner cannot
    db::Database owner;
    ASSERT_EQ(owner.OpenServer(as(name("acme", "owner"), "acme")), Level::Benign) << db::driverErrorText();
    const db::ServerRoles roles = owner.serverRoles();
    EXPECT_EQ(roles.owner, name("acme", "owner"));
    EXPECT_EQ(roles.clerks, clerks("acme"));
    EXPECT_EQ(roles.schema, "twkap");
    EXPECT_NE(execSql(owner, "GRANT \"" + clerks("acme") + "\" TO " + name("clerk_a")), 0);
    for (const char* clerk : {"clerk_a", "clerk_b"}) admin("GRANT \"" + clerks("acme") + "\" TO " + name(clerk));
  }

  db::Database a;
  ASSERT_EQ(a.OpenServer(as(name("clerk_a"), "acme")), Level::Benign) << db::driverErrorText();
  EXPECT_FALSE(a.serverRoles().ownerLogin);
  db::Database::setCurrent(&a);
  // the search path is the company's schema alone
  EXPECT_EQ(execSql(a, "DO $$BEGIN IF current_schemas(false)::text <> '{twkap}' THEN RAISE EXCEPTION 'path %', "
                       "current_schemas(false); END IF; END$$"),
            0)
      << db::driverErrorText();
  ASSERT_EQ(addVendor(1, "Written by clerk A"), Level::Benign) << db::driverErrorText();

  // the second clerk, in a process of its own, reads the first one's row and writes its own
  const pid_t other = fork();
  if (other == 0) {
    db::Database b;
    if (b.OpenServer(as(name("clerk_b"), "acme")) != Level::Benign) _exit(1);
    db::Database::setCurrent(&b);
    if (fetchVendor(1) != Level::Benign || TV.VendorName.str() != "Written by clerk A") _exit(2);
    if (addVendor(2, "Written by clerk B") != Level::Benign) _exit(3);
    if (fetchVendor(1) != Level::Benign) _exit(4);
    TV.VendorName = "Changed by clerk B";
    _exit(Access_TVendor.TryUpdate() == Level::Benign ? 0 : 5);
  }
  int status = 0;
  waitpid(other, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(fetchVendor(2), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "Written by clerk B");
  ASSERT_EQ(fetchVendor(1), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "Changed by clerk B");
  ASSERT_EQ(Access_TVendor.TryDelete(), Level::Benign);

  // a clerk changes no schema, makes nothing and gives no rights away
  const std::string table = "twkap.\"" + TV.def().table + "\"";
  for (const std::string& sql : std::vector<std::string>{
           "CREATE TABLE twkap.planted (x int)",
           "ALTER TABLE " + table + " ADD COLUMN planted int",
           "DROP TABLE " + table,
           "CREATE INDEX planted ON " + table + " (\"VendorName\")",
           "CREATE SCHEMA planted",
           "CREATE TABLE public.planted (x int)",
           "CREATE TEMP TABLE planted (x int)",
           "CREATE FUNCTION twkap.planted() RETURNS int LANGUAGE sql AS 'SELECT 1'",
           "CREATE OR REPLACE FUNCTION twkap.twk_fold(t text) RETURNS text LANGUAGE sql AS 'SELECT t'",
           "TRUNCATE " + table,
       }) {
    SCOPED_TRACE(sql);
    EXPECT_NE(execSql(a, sql), 0);
  }
  // a grant of a clerk's gives nothing (the server warns and grants nothing)
  execSql(a, "GRANT SELECT ON " + table + " TO PUBLIC");
  EXPECT_EQ(execSql(a, "DO $$BEGIN IF has_table_privilege('" + name("beta", "owner") + "', '" + table +
                           "', 'SELECT') THEN RAISE EXCEPTION 'granted'; END IF; END$$"),
            0)
      << db::driverErrorText();
  EXPECT_NE(a.SetUpServerRoles(), Level::Benign) << "only the owner sets the roles up";
  // nor reaches another company
  db::Database elsewhere;
  EXPECT_NE(elsewhere.OpenServer(as(name("clerk_a"), "beta")), Level::Benign);
  db::Database::setCurrent(nullptr);
}

TEST_F(ServerRoles, AnythingInTheSchemaOfAnotherRoleKeepsEveryoneOut) {
  setUp("acme");
  admin("GRANT \"" + clerks("acme") + "\" TO " + name("clerk_a"));
  const std::string table = "twkap.\"" + TV.def().table + "\"", clerk = name("clerk_a");
  const struct {
    const char* what;
    std::string plant, undo, says;
  } cases[] = {
      {"a table of a clerk's", "CREATE TABLE twkap.planted (x int); ALTER TABLE twkap.planted OWNER TO " + clerk,
       "DROP TABLE twkap.planted", "\"planted\" belongs to role " + clerk},
      {"a function of a clerk's",
       "CREATE FUNCTION twkap.planted() RETURNS int LANGUAGE sql AS 'SELECT 1'; ALTER FUNCTION twkap.planted() OWNER TO " + clerk,
       "DROP FUNCTION twkap.planted()", "function \"planted\" belongs to role " + clerk},
      {"a trigger on a company table",
       "CREATE FUNCTION public.planted() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'; "
       "CREATE TRIGGER planted BEFORE INSERT ON " + table + " FOR EACH ROW EXECUTE FUNCTION public.planted()",
       "DROP TRIGGER planted ON " + table + "; DROP FUNCTION public.planted()", "has a trigger \"planted\""},
      {"a trigger under the name of the company's guards",
       "CREATE FUNCTION public.planted() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'; "
       "CREATE TRIGGER twk_guard BEFORE INSERT ON " + table + " FOR EACH ROW EXECUTE FUNCTION public.planted()",
       "DROP TRIGGER twk_guard ON " + table + "; DROP FUNCTION public.planted()", "has a trigger \"twk_guard\""},
      {"a trigger under the name of the guard of rows made final",
       "CREATE FUNCTION public.planted() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'; "
       "CREATE TRIGGER twk_kept_new BEFORE INSERT ON " + table + " FOR EACH ROW EXECUTE FUNCTION public.planted()",
       "DROP TRIGGER twk_kept_new ON " + table + "; DROP FUNCTION public.planted()", "has a trigger \"twk_kept_new\""},
      {"a clerk's right to make objects", "GRANT CREATE ON SCHEMA twkap TO " + clerk,
       "REVOKE CREATE ON SCHEMA twkap FROM " + clerk, "role " + clerk + " may make objects in the schema"},
      {"the schema given away", "ALTER SCHEMA twkap OWNER TO " + clerk,
       "ALTER SCHEMA twkap OWNER TO " + name("acme", "owner"), "the schema belongs to role " + clerk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    inCompany("acme", c.plant);
    for (const std::string& login : std::vector<std::string>{name("acme", "owner"), clerk}) {
      db::Database d;
      EXPECT_NE(d.OpenServer(as(login, "acme")), Level::Benign) << login;
      EXPECT_NE(std::string(db::driverErrorText()).find(c.says), std::string::npos) << db::driverErrorText();
    }
    inCompany("acme", c.undo);
    db::Database again;
    EXPECT_EQ(again.OpenServer(as(clerk, "acme")), Level::Benign) << db::driverErrorText();
  }

  // a schema of the company's name made by another role before the owner came: the owner makes
  // nothing in it and uses nothing of it
  admin("CREATE ROLE " + name("gamma_owner") + " LOGIN");
  admin("CREATE DATABASE " + db("gamma") + " OWNER " + name("gamma_owner"));
  inCompany("gamma", "CREATE SCHEMA twkap AUTHORIZATION " + clerk + "; CREATE TABLE twkap.planted (x int)");
  db::Database victim;
  EXPECT_NE(victim.OpenServer(as(name("gamma_owner"), "gamma")), Level::Benign);
  EXPECT_NE(std::string(db::driverErrorText()).find("the schema belongs to role " + clerk), std::string::npos)
      << db::driverErrorText();
}

}  // namespace
