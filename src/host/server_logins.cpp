// The logins of a company on a server, held against a clerk with a database client: the clerks'
// group may read the users' names and rights and the settings but write none of them, and may not
// read the logins (their password hashes) at all. What the program does with them on a clerk's
// connection goes through functions of the company's schema that run with its owner's rights
// (SECURITY DEFINER, search path pinned) and check, themselves, the program's user behind the call:
// a login answers a session token bound to the database login, and every change takes that token
// and checks the user's own password or the administrator's right.
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "db/server_company.h"
#include "host_files.h"
#include "twkap/shared/company_settings.h"

namespace host::detail {

namespace {

// The day number and time of the runtime (day 4 is 1 January 1801; hundredths of a second plus one).
constexpr const char* kToday = "((current_date - date '1801-01-01') + 4)";
constexpr const char* kNow = "((extract(epoch from localtime) * 100)::bigint + 1)";

// The program's user behind a token, for the database login that holds it; NULL when none.
const char* kActingUser = R"SQL(
DECLARE u text;
BEGIN
  SELECT "UserID" INTO u FROM "HostSession" WHERE "Token" = p_token AND p_token <> '' AND "Login" = session_user;
  RETURN u;
END)SQL";

// Whether a user is an administrator (a company that records none counts every user as one).
const char* kIsAdministrator = R"SQL(
BEGIN
  IF p_user IS NULL THEN RETURN false; END IF;
  IF NOT EXISTS (SELECT 1 FROM "HostSetting" WHERE "Name" LIKE 'Administrator:%' AND "Value" = '1') THEN
    RETURN p_user ~ '^[A-Za-z0-9]{1,3}$';
  END IF;
  RETURN EXISTS (SELECT 1 FROM "HostSetting" WHERE "twk_fold_Name" = twk_fold('Administrator:' || upper(p_user))
                 AND "Value" = '1');
END)SQL";

std::string replaced(std::string body) {
  for (auto [from, to] : {std::pair<std::string, std::string>{"{TODAY}", kToday}, {"{NOW}", kNow}}) {
    for (std::size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
      body.replace(at, from.size(), to);
  }
  return body;
}

void add(const char* name, const char* signature, const char* returns, const std::string& body) {
  db::addServerFunction(name, signature, returns, replaced(body));
}

// The columns of a user the users window edits (text or number as the table keeps them).
constexpr const char* kUserColumns =
    "\"FirstName\",\"LastName\",\"Email\",\"ChangeVendors\",\"PostAPInvoices\",\"BackupBeforePosting\","
    "\"InstantChecks\",\"ChangePONumbers\",\"PaySelection\",\"VoidChecks\",\"LienWaivers\",\"VoidInvoices\","
    "\"SeeCheckingBalance\",\"TabRights\",\"EmployeeID\",\"Options\",\"MiddleInitial\",\"EmailText\","
    "\"EmailSignature\",\"ReportFont\",\"ReportFontSize\"";

std::string fromRecord(const char* alias) {
  std::string out, cols = kUserColumns;
  std::size_t a = 0;
  while (a < cols.size()) {
    std::size_t b = cols.find(',', a);
    if (b == std::string::npos) b = cols.size();
    out += (out.empty() ? "" : ",") + std::string(alias) + "." + cols.substr(a, b - a);
    a = b + 1;
  }
  return out;
}

}  // namespace

void declareServerLogins() {
  db::setClerkRights("HostLogin", db::ClerkRights::None);
  db::setClerkRights("HostSession", db::ClerkRights::None);
  db::setClerkRights("HostSetting", db::ClerkRights::ReadOnly);
  db::setClerkRights("UserFile", db::ClerkRights::ReadOnly);
  db::setClerkRights("HostLoginFailure", db::ClerkRights::ReadOnly);
  // the company's settings, which every station reads at its start: changed (their counters) but
  // never locked whole against the readers
  db::setClerkRights("Systems", db::ClerkRights::ChangeOnly);

  db::addServerTable("twk_login_ticket",
                     "ticket text PRIMARY KEY, login_id bigint NOT NULL, outcome text NOT NULL, failure_id bigint NOT NULL, "
                     "txid bigint NOT NULL, login name NOT NULL, made timestamptz NOT NULL DEFAULT now()");

  add("twk_acting_user", "(p_token text)", "text", kActingUser);
  add("twk_is_administrator", "(p_user text)", "boolean", kIsAdministrator);
  // Whether a user holds a right: "administrator", or a right field of the users' file.
  add("twk_has_right", "(p_user text, p_right text)", "boolean", R"SQL(
BEGIN
  IF p_user IS NULL THEN RETURN false; END IF;
  IF p_right = 'administrator' THEN RETURN twk_is_administrator(p_user); END IF;
  RETURN EXISTS (SELECT 1 FROM "UserFile" u WHERE u."twk_fold_UserID" = twk_fold(p_user)
                 AND coalesce(to_jsonb(u) ->> p_right, '0') NOT IN ('0', ''));
END)SQL");

  // What the program lets only an administrator (or a user with the right) change, guarded on a
  // clerk's login: the checking accounts' banks (their routing and account numbers print on the
  // checks), the company's settings but for the numbers and choices every user's work moves on, a
  // vendor's bank for electronic payments. The logs are only added to.
  db::guardServerFile("GLBank", "administrator", "the checking accounts' banks and check setup", {"CheckFormat"});
  db::guardServerFile("Systems", "administrator", "the company's settings", twkap::sharedCompanySettings());
  db::guardServerFile("PRDDep", "ChangeVendors", "a vendor's bank account for electronic payments", {});
  db::setClerkRights("UserLog", db::ClerkRights::AppendOnly);
  db::setClerkRights("PostLog", db::ClerkRights::AppendOnly);
  add("twk_has_users", "()", "text", R"SQL(
BEGIN
  RETURN CASE WHEN EXISTS (SELECT 1 FROM "HostLogin" WHERE "UserID" <> '*SP') THEN 'y' ELSE 'n' END;
END)SQL");
  // The stored hash's algorithm, costs and salt, never the hash itself; blank for no such user.
  add("twk_login_params", "(p_user text)", "text", R"SQL(
DECLARE h text;
BEGIN
  IF p_user !~ '^[A-Za-z0-9]{1,3}$' THEN RETURN ''; END IF;
  SELECT "PasswordHash" INTO h FROM "HostLogin" WHERE "twk_fold_UserID" = twk_fold(p_user);
  IF h IS NULL OR position('$' IN h) = 0 THEN RETURN ''; END IF;
  RETURN regexp_replace(h, '\$[^$]*$', '');
END)SQL");
  // A login in two steps, so that no answer comes back in the transaction that counts the attempt:
  // twk_login records the attempt (a failure until it is answered as a success: the failure line and
  // the count of failures in a row, the login locked after five) and hands back a ticket; the answer
  // to the ticket ('ok <token>', 'no' or 'locked') is given by twk_login_answer only once the
  // attempt has been committed, in a later transaction. A caller that rolls the attempt back learns
  // nothing; one that rolls the answer back has had the attempt counted all the same. Both outcomes
  // write the same rows of the same tables, so that the attempt's own transaction tells nothing.
  add("twk_login", "(p_user text, p_hash text, p_station text)", "text", R"SQL(
DECLARE r record; known boolean; outcome text; fid bigint; ticket text;
BEGIN
  SELECT twk_id, "UserID" AS uid, "PasswordHash" AS hash, "Failures" AS failures, "LockedOn" AS locked INTO r
    FROM "HostLogin" WHERE "twk_fold_UserID" = twk_fold(p_user) AND p_user ~ '^[A-Za-z0-9]{1,3}$' FOR UPDATE;
  known := FOUND;
  outcome := CASE WHEN NOT known THEN 'no' WHEN r.locked <> 0 THEN 'locked' WHEN r.hash = p_hash THEN 'ok'
                  WHEN r.failures + 1 >= 5 THEN 'locked' ELSE 'no' END;
  IF known THEN
    UPDATE "HostLogin" SET "Failures" = "Failures" + CASE WHEN outcome = 'ok' OR r.locked <> 0 THEN 0 ELSE 1 END,
           "LockedOn" = CASE WHEN r.locked = 0 AND outcome = 'locked' THEN {TODAY} ELSE "LockedOn" END, twk_rev = twk_rev + 1
     WHERE twk_id = r.twk_id;
  END IF;
  INSERT INTO "HostLoginFailure" ("UserID", "Date", "Time", "Station", "Login")
    VALUES (left(upper(p_user), 20), {TODAY}, {NOW}, left(coalesce(p_station, ''), 60), left(session_user, 63))
    RETURNING twk_id INTO fid;
  DELETE FROM twk_login_ticket WHERE made < now() - interval '1 hour';
  ticket := replace(gen_random_uuid()::text, '-', '') || replace(gen_random_uuid()::text, '-', '');
  INSERT INTO twk_login_ticket (ticket, login_id, outcome, failure_id, txid, login)
    VALUES (ticket, CASE WHEN known THEN r.twk_id ELSE 0 END, outcome, fid, txid_current(), session_user);
  RETURN ticket;
END)SQL");
  add("twk_login_answer", "(p_ticket text)", "text", R"SQL(
DECLARE t record; r record; tok text;
BEGIN
  SELECT * INTO t FROM twk_login_ticket WHERE ticket = p_ticket AND p_ticket <> '' AND login = session_user FOR UPDATE;
  -- no answer inside the transaction that made the attempt: it could still be rolled back
  IF NOT FOUND OR t.txid = txid_current() THEN RETURN 'no'; END IF;
  DELETE FROM twk_login_ticket WHERE ticket = t.ticket;
  IF t.outcome <> 'ok' THEN RETURN t.outcome; END IF;
  SELECT twk_id, "UserID" AS uid, "LockedOn" AS locked INTO r FROM "HostLogin" WHERE twk_id = t.login_id FOR UPDATE;
  IF NOT FOUND THEN RETURN 'no'; END IF;
  IF r.locked <> 0 THEN RETURN 'locked'; END IF;
  UPDATE "HostLogin" SET "Failures" = 0, "LastLogin" = {TODAY}, twk_rev = twk_rev + 1 WHERE twk_id = r.twk_id;
  DELETE FROM "HostLoginFailure" WHERE twk_id = t.failure_id;
  tok := replace(gen_random_uuid()::text, '-', '') || replace(gen_random_uuid()::text, '-', '');
  DELETE FROM "HostSession" WHERE "Date" < {TODAY} - 2;
  INSERT INTO "HostSession" ("Token", "UserID", "Login", "Date") VALUES (tok, r.uid, session_user, {TODAY});
  RETURN 'ok ' || tok;
END)SQL");
  // The ids of the locked logins, four characters each ("ADM BOB "), for an administrator.
  add("twk_locked_users", "(p_token text)", "text", R"SQL(
BEGIN
  IF NOT twk_is_administrator(twk_acting_user(p_token)) THEN RETURN ''; END IF;
  RETURN coalesce((SELECT string_agg(rpad(upper("UserID"), 4), '' ORDER BY "UserID") FROM "HostLogin"
                    WHERE "LockedOn" <> 0 AND "UserID" <> '*SP'), '');
END)SQL");
  // A password change: the user's own (with the old password's hash) or an administrator's for another.
  add("twk_set_password", "(p_token text, p_user text, p_old text, p_new text)", "text", R"SQL(
DECLARE actor text := twk_acting_user(p_token); r record;
BEGIN
  IF actor IS NULL THEN RETURN 'Your login to the company has ended; start the program again.'; END IF;
  SELECT twk_id, "PasswordHash" AS hash INTO r FROM "HostLogin"
   WHERE "twk_fold_UserID" = twk_fold(p_user) AND p_user ~ '^[A-Za-z0-9]{1,3}$' FOR UPDATE;
  IF NOT FOUND THEN RETURN 'The user ' || upper(p_user) || ' does not exist.'; END IF;
  IF upper(actor) = upper(p_user) THEN
    IF r.hash <> p_old THEN RETURN 'The old password is not correct.'; END IF;
  ELSIF NOT twk_is_administrator(actor) THEN
    RETURN 'Only an administrator may set another user''s password.';
  END IF;
  IF p_new !~ '^\$argon2id\$' THEN RETURN 'The password cannot be saved.'; END IF;
  UPDATE "HostLogin" SET "PasswordHash" = p_new, "Failures" = 0, "LockedOn" = 0, twk_rev = twk_rev + 1
   WHERE twk_id = r.twk_id;
  RETURN '';
END)SQL");
  add("twk_unlock_user", "(p_token text, p_user text)", "text", R"SQL(
BEGIN
  IF NOT twk_is_administrator(twk_acting_user(p_token)) THEN RETURN 'Only an administrator may unlock a user.'; END IF;
  UPDATE "HostLogin" SET "Failures" = 0, "LockedOn" = 0, twk_rev = twk_rev + 1
   WHERE "twk_fold_UserID" = twk_fold(p_user) AND "UserID" <> '*SP';
  IF NOT FOUND THEN RETURN 'The user ' || upper(p_user) || ' does not exist.'; END IF;
  RETURN '';
END)SQL");
  // One of the host's settings, for an administrator.
  add("twk_put_setting", "(p_token text, p_name text, p_value text)", "text", R"SQL(
BEGIN
  IF NOT twk_is_administrator(twk_acting_user(p_token)) THEN
    RETURN 'Only an administrator may change the company''s settings and users.';
  END IF;
  UPDATE "HostSetting" SET "Value" = left(p_value, 250), twk_rev = twk_rev + 1 WHERE "twk_fold_Name" = twk_fold(p_name);
  IF NOT FOUND THEN
    INSERT INTO "HostSetting" ("Name", "twk_fold_Name", "Value") VALUES (left(p_name, 40), twk_fold(left(p_name, 40)), left(p_value, 250));
  END IF;
  RETURN '';
END)SQL");
  const std::string setAdministrator = R"SQL(
  UPDATE "HostSetting" SET "Value" = a, twk_rev = twk_rev + 1 WHERE "twk_fold_Name" = twk_fold('Administrator:' || upper(p_user));
  IF NOT FOUND THEN
    INSERT INTO "HostSetting" ("Name", "twk_fold_Name", "Value")
      VALUES ('Administrator:' || upper(p_user), twk_fold('Administrator:' || upper(p_user)), a);
  END IF;)SQL";
  add("twk_save_user", "(p_token text, p_user text, p_fields text)", "text",
      std::string(R"SQL(
DECLARE actor text := twk_acting_user(p_token); a text := coalesce(p_fields::jsonb ->> 'Administrator', '0');
  f jsonb := p_fields::jsonb; held bigint;
BEGIN
  IF NOT twk_is_administrator(actor) THEN RETURN 'Only an administrator may change users.'; END IF;
  IF upper(actor) = upper(p_user) AND a <> '1' THEN RETURN 'You cannot take away your own administrator right.'; END IF;
  -- saved over the user as the window read it (its change counter and administrator right then)
  SELECT twk_rev INTO held FROM "UserFile" WHERE "twk_fold_UserID" = twk_fold(p_user) FOR UPDATE;
  IF NOT FOUND THEN RETURN 'The user ' || upper(p_user) || ' does not exist.'; END IF;
  IF f ? 'twk_rev' AND (held <> (f ->> 'twk_rev')::bigint OR twk_is_administrator(p_user) <> (f ->> 'AdministratorRead' = '1')) THEN
    RETURN 'The user ' || upper(p_user) || ' was changed at another station after it was shown here; nothing was saved.  '
           'What you typed is still in the window: choose the user in the list again to see it as it is now.';
  END IF;
  UPDATE "UserFile" u SET ()SQL") +
          kUserColumns + ") = (SELECT " + fromRecord("r") + R"SQL( FROM jsonb_populate_record(NULL::"UserFile", p_fields::jsonb) r),
         twk_rev = u.twk_rev + 1
   WHERE u."twk_fold_UserID" = twk_fold(p_user);
  IF NOT FOUND THEN RETURN 'The user ' || upper(p_user) || ' does not exist.'; END IF;)SQL" +
          setAdministrator + R"SQL(
  RETURN '';
END)SQL");
  add("twk_add_user", "(p_token text, p_user text, p_hash text, p_fields text)", "text",
      std::string(R"SQL(
DECLARE a text := coalesce(p_fields::jsonb ->> 'Administrator', '0');
BEGIN
  IF NOT twk_is_administrator(twk_acting_user(p_token)) THEN RETURN 'Only an administrator may add users.'; END IF;
  IF p_user !~ '^[A-Za-z0-9]{1,3}$' THEN RETURN 'A user id is one to three letters or digits.'; END IF;
  IF p_hash !~ '^\$argon2id\$' THEN RETURN 'The password cannot be saved.'; END IF;
  IF EXISTS (SELECT 1 FROM "HostLogin" WHERE "twk_fold_UserID" = twk_fold(p_user))
     OR EXISTS (SELECT 1 FROM "UserFile" WHERE "twk_fold_UserID" = twk_fold(p_user)) THEN
    RETURN 'The user ' || upper(p_user) || ' exists already.';
  END IF;
  INSERT INTO "HostLogin" ("UserID", "twk_fold_UserID", "PasswordHash", "Created")
    VALUES (upper(p_user), twk_fold(upper(p_user)), p_hash, {TODAY});
  INSERT INTO "UserFile" ("UserID", "twk_fold_UserID", )SQL") +
          kUserColumns + ") SELECT upper(p_user), twk_fold(upper(p_user)), " + fromRecord("r") +
          R"SQL( FROM jsonb_populate_record(NULL::"UserFile", p_fields::jsonb) r;)SQL" + setAdministrator + R"SQL(
  RETURN '';
END)SQL");
  add("twk_system_password_params", "()", "text", R"SQL(
DECLARE h text;
BEGIN
  SELECT "PasswordHash" INTO h FROM "HostLogin" WHERE "UserID" = '*SP';
  IF h IS NULL OR position('$' IN h) = 0 THEN RETURN ''; END IF;
  RETURN regexp_replace(h, '\$[^$]*$', '');
END)SQL");
  add("twk_check_system_password", "(p_hash text)", "text", R"SQL(
BEGIN
  RETURN CASE WHEN EXISTS (SELECT 1 FROM "HostLogin" WHERE "UserID" = '*SP' AND "PasswordHash" = p_hash) THEN 'y' ELSE 'n' END;
END)SQL");
  add("twk_set_system_password", "(p_token text, p_hash text)", "text", R"SQL(
BEGIN
  IF NOT twk_is_administrator(twk_acting_user(p_token)) THEN RETURN 'Only an administrator may set the system password.'; END IF;
  IF p_hash !~ '^\$argon2id\$' THEN RETURN 'The password cannot be saved.'; END IF;
  UPDATE "HostLogin" SET "PasswordHash" = p_hash, twk_rev = twk_rev + 1 WHERE "UserID" = '*SP';
  IF NOT FOUND THEN
    INSERT INTO "HostLogin" ("UserID", "twk_fold_UserID", "PasswordHash", "Created") VALUES ('*SP', twk_fold('*SP'), p_hash, {TODAY});
  END IF;
  RETURN '';
END)SQL");
}

bool throughServer() {
  db::Database* d = db::Database::current();
  return d && d->isServer() && !d->serverRoles().ownerLogin;
}

std::string& serverSession() {
  static std::string token;
  return token;
}

std::string callServer(const std::string& function, const std::vector<std::string>& args) {
  db::Database* d = db::Database::current();
  std::vector<std::string> row;
  if (!d || db::callServer(*d, function, args, row) != db::Level::Benign)
    throw std::runtime_error(failure("The company's logins cannot be reached on the server"));
  return row.empty() ? std::string() : row[0];
}

std::string hashWithParameters(const std::string& parameters, const std::string& password) {
  // "$argon2id$v=19$m=65536,t=2,p=1$<salt>": the costs and the salt of the stored hash
  unsigned long long memory = 0, ops = 0, lanes = 0;
  const std::size_t costs = parameters.find("$m=");
  const std::size_t saltAt = parameters.rfind('$');
  if (parameters.rfind("$argon2id$v=19$", 0) != 0 || costs == std::string::npos || saltAt == std::string::npos ||
      std::sscanf(parameters.c_str() + costs, "$m=%llu,t=%llu,p=%llu", &memory, &ops, &lanes) != 3 || lanes != 1 ||
      memory == 0 || ops == 0)
    return "-";
  const std::string saltText = parameters.substr(saltAt + 1);
  unsigned char salt[crypto_pwhash_SALTBYTES];
  std::size_t saltLength = 0;
  if (sodium_base642bin(salt, sizeof salt, saltText.data(), saltText.size(), nullptr, &saltLength, nullptr,
                        sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
      saltLength != sizeof salt)
    return "-";
  unsigned char hash[32];
  if (crypto_pwhash(hash, sizeof hash, password.data(), password.size(), salt, ops, std::size_t(memory) * 1024,
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("Not enough memory to check the password.");
  char encoded[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
  sodium_bin2base64(encoded, sizeof encoded, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  return parameters + "$" + encoded;
}

std::string stationName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return "unknown";
  const char* user = std::getenv("USER");
  return std::string(user && *user ? user : "?") + "@" + host;
}

}  // namespace host::detail
