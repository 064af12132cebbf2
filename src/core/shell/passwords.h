#pragma once
// Passwords are stored as salted Argon2id hashes (libsodium) and checked in code.

#include <QString>

namespace syt {

QString HashPassword(const QString& password);
bool VerifyPassword(const QString& hash, const QString& password);
// How many hashes VerifyPassword has computed in this process (tests: a check costs the same
// work whether or not the number exists).
long long PasswordHashesComputed();
// The password every new employee starts with: config.ini [DATA] MORENMIMA, "666" when unset.
QString DefaultPassword();

}  // namespace syt
