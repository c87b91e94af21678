#include "pdf/sign.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "rt/file_write.h"

namespace pdf {

namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;

void freeChain(STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); }

// The last OpenSSL error as text, and the error queue emptied.
std::string sslError() {
  unsigned long e = ERR_peek_last_error();
  char buf[256] = "";
  if (e) ERR_error_string_n(e, buf, sizeof buf);
  ERR_clear_error();
  return buf;
}

// Older key files are encrypted with algorithms OpenSSL keeps in its legacy provider; it is loaded
// beside the default one the first time such a file is met.
void loadLegacyAlgorithms() {
  static std::once_flag once;
  std::call_once(once, [] {
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
  });
}

}  // namespace

// A certificate of an NSS database (sign_nss.cpp).
namespace nss {
struct Held;
std::shared_ptr<Held> open(const std::string& folder, const std::string& certificate, const std::string& password);
std::string commonName(const Held& h);
std::string sign(const Held& h, std::string_view data);
size_t signatureRoom(const Held& h);
}  // namespace nss

struct Signer::Impl {
  std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>> key;
  std::unique_ptr<X509, Deleter<X509, X509_free>> cert;
  std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeChain>> chain;
  std::shared_ptr<nss::Held> nss;   // instead of the three above
};

Signer::Signer() : d(std::make_unique<Impl>()) {}
Signer::~Signer() = default;
Signer::Signer(Signer&&) noexcept = default;
Signer& Signer::operator=(Signer&&) noexcept = default;

Signer Signer::fromPfx(const std::string& file, const std::string& password) {
  if (file.empty()) throw Error("No certificate file was given");
  std::string bytes, problem;   // never one of the company's own files
  if (!rt::readWholeFile(file, bytes, problem)) throw Error("Cannot open the certificate file " + file + ": " + problem);

  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, long(bytes.size())));
  if (!p12) {
    ERR_clear_error();
    throw Error(file + " is not a certificate file (PKCS#12)");
  }
  const bool macOk = !PKCS12_mac_present(p12.get()) ||
                     PKCS12_verify_mac(p12.get(), password.c_str(), int(password.size())) ||
                     (password.empty() && PKCS12_verify_mac(p12.get(), nullptr, 0));
  if (!macOk) {
    ERR_clear_error();
    throw Error("The password of the certificate file " + file + " is wrong");
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  bool parsed = PKCS12_parse(p12.get(), password.c_str(), &key, &cert, &chain);
  if (!parsed) {
    ERR_clear_error();
    loadLegacyAlgorithms();
    parsed = PKCS12_parse(p12.get(), password.c_str(), &key, &cert, &chain);
  }
  Signer signer;
  signer.d->key.reset(key);
  signer.d->cert.reset(cert);
  signer.d->chain.reset(chain);
  if (!parsed) throw Error("Cannot read the certificate file " + file + ": " + sslError());
  if (!key || !cert) throw Error("The certificate file " + file + " holds no private key with its certificate");
  if (!X509_check_private_key(cert, key)) {
    ERR_clear_error();
    throw Error("The private key in " + file + " does not belong to its certificate");
  }
  return signer;
}

Signer Signer::fromNssDatabase(const std::string& folder, const std::string& certificate, const std::string& password) {
  Signer signer;
  signer.d->nss = nss::open(folder, certificate, password);
  return signer;
}

std::string Signer::userNssDatabase() {
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.pki/nssdb";
}

std::string Signer::commonName() const {
  if (d->nss) return nss::commonName(*d->nss);
  X509_NAME* name = X509_get_subject_name(d->cert.get());
  int i = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (i < 0) return {};
  unsigned char* utf8 = nullptr;
  int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i)));
  if (n < 0) return {};
  std::string out(reinterpret_cast<char*>(utf8), size_t(n));
  OPENSSL_free(utf8);
  return out;
}

std::string Signer::sign(std::string_view data) const {
  if (d->nss) return nss::sign(*d->nss, data);
  BioPtr in(BIO_new_mem_buf(data.data(), int(data.size())));
  if (!in) throw Error("Cannot sign the PDF: " + sslError());
  CmsPtr cms(CMS_sign(d->cert.get(), d->key.get(), d->chain.get(), in.get(), CMS_DETACHED | CMS_BINARY));
  if (!cms) throw Error("Cannot sign the PDF: " + sslError());
  BioPtr out(BIO_new(BIO_s_mem()));
  if (!out || !i2d_CMS_bio(out.get(), cms.get())) throw Error("Cannot sign the PDF: " + sslError());
  char* buf = nullptr;
  long n = BIO_get_mem_data(out.get(), &buf);
  return std::string(buf, size_t(n));
}

size_t Signer::signatureRoom() const {
  if (d->nss) return nss::signatureRoom(*d->nss);
  // The certificates, the signature value and the signed attributes, with ample margin.
  size_t certs = size_t(i2d_X509(d->cert.get(), nullptr));
  for (int i = 0; d->chain && i < sk_X509_num(d->chain.get()); ++i)
    certs += size_t(i2d_X509(sk_X509_value(d->chain.get(), i), nullptr));
  return certs + size_t(EVP_PKEY_get_size(d->key.get())) + 4096;
}

}  // namespace pdf
