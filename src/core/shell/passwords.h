#pragma once
// Passwords are stored as salted Argon2id hashes (libsodium) and checked in code.

#include <QString>

namespace syt {

QString HashPassword(const QString& password);
// The cost of new hashes: Interactive is the program's; Minimal serves the test programs,
// which hash hundreds of passwords. A hash records its own cost, so both verify alike.
enum class HashCost { Interactive, Minimal };
// Returns the cost it replaces.
HashCost SetPasswordHashCost(HashCost cost);
// A stored text that is no hash (a plain password of an old shop, an empty text) is refused
// after checking the password against DummyPasswordHash(), which costs the same time.
bool VerifyPassword(const QString& hash, const QString& password);
// True when the text is a hash that HashPassword made (of any cost).
bool IsPasswordHash(const QString& stored);
// A hash of no one's password, made once at the current cost.
const QString& DummyPasswordHash();
// How many hashes VerifyPassword has computed in this process (tests: a check costs the same
// work whether or not the number exists, and whatever the stored text is).
long long PasswordHashesComputed();
// The password every new employee starts with: config.ini [DATA] MORENMIMA, "666" when unset.
QString DefaultPassword();

}  // namespace syt
