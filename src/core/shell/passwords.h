#pragma once
// Passwords are stored as salted Argon2id hashes (libsodium) and checked in code.

#include <QString>

namespace syt {

QString HashPassword(const QString& password);
bool VerifyPassword(const QString& hash, const QString& password);
// The password every new employee starts with: config.ini [DATA] MORENMIMA, "666" when unset.
QString DefaultPassword();

}  // namespace syt
