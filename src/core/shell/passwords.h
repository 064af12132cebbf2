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
bool VerifyPassword(const QString& hash, const QString& password);
// How many hashes VerifyPassword has computed in this process (tests: a check costs the same
// work whether or not the number exists).
long long PasswordHashesComputed();
// The password every new employee starts with: config.ini [DATA] MORENMIMA, "666" when unset.
QString DefaultPassword();

}  // namespace syt
