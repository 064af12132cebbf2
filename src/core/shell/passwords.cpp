/*
 * Hashes and verifies passwords in libsodium's crypto_pwhash string format, keeping the hash cost
 * and a verify counter in process-wide atomics. Each entry point first calls ensureSodium, whose
 * static result runs sodium_init once. VerifyPassword uses IsPasswordHash to choose between the
 * stored text and the dummy hash, so either path does one verification.
 */
#include "core/shell/passwords.h"

#include "core/data/inifile.h"

#include <atomic>
#include <sodium.h>
#include <stdexcept>

namespace syt {

namespace {
std::atomic<long long> g_hashesComputed{0};
std::atomic<HashCost> g_cost{HashCost::Interactive};

void ensureSodium()
{
    // The static initializer runs sodium_init once per process; a failure is remembered and thrown
    // again on every later call.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium init failed");
}
}  // namespace

QString HashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The cost is read once per hash, so a change from another thread applies from the next call.
    const bool minimal = g_cost.load() == HashCost::Minimal;
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The encoded hash string is ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(out);
}

HashCost SetPasswordHashCost(HashCost cost)
{
    return g_cost.exchange(cost);
}

bool IsPasswordHash(const QString& stored)
{
    ensureSodium();
    const QByteArray h = stored.toLatin1();
    // A text that would not fit in a crypto_pwhash_STRBYTES buffer with its terminator cannot come
    // from crypto_pwhash_str.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    // -1: not a hash this library made; 0 or 1: a hash, of the current cost or another.
    return crypto_pwhash_str_needs_rehash(h.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != -1;
}

const QString& DummyPasswordHash()
{
    // Computed on first use at the cost set at that moment; later cost changes do not remake it.
    static const QString hash = HashPassword(QStringLiteral("没有这个用户"));
    return hash;
}

bool VerifyPassword(const QString& hash, const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    const auto verify = [&pw](const QString& h) {
        const QByteArray text = h.toLatin1();
        // Counted before verifying, so the real path and the dummy path each add exactly one.
        ++g_hashesComputed;
        return crypto_pwhash_str_verify(text.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
    };
    if (IsPasswordHash(hash))
        return verify(hash);
    // What is no hash is refused only after the same work as a hash, so the time of the
    // answer does not tell which users have one.
    verify(DummyPasswordHash());
    return false;
}

long long PasswordHashesComputed()
{
    return g_hashesComputed.load();
}

QString DefaultPassword()
{
    return Config().ReadString(QStringLiteral("DATA"), QStringLiteral("MORENMIMA"), QStringLiteral("666"));
}

}  // namespace syt
