/*
 * Prepares a password reset as text: it hashes the new password together with the email and prints
 * an UPDATE statement carrying the result. GenerarHash fills resultado with it in development
 * builds only; nothing here runs the statement.
 */
#include "backend/hash_generator.h"

#include "backend/password_hash.h"
#include "platform/log/log.h"

namespace vel {

namespace {
std::string SqlLiteral(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    // A doubled quote stays inside the SQL literal: it's becomes 'it''s'.
    if (c == '\'') out += '\'';
  }
  return out + "'";
}
}  // namespace

std::string PasswordResetBlock(const std::string& email, const std::string& newPassword) {
  const std::string rule = "==================================================";
  // Password first, then email, without a separator; another order or spelling gives another hash.
  const std::string hash = SimpleHash(newPassword + email);
  return rule + "\n" + "Email: " + email + "\n" + "Hash: " + hash + "\n" + rule + "\n" + "SQL:\n" +
         "UPDATE users SET password_hash = " + SqlLiteral(hash) + " WHERE email = " + SqlLiteral(email) + ";\n";
}

void HashGenerator::GenerarHash() {
#ifdef VELDARRA_DEVELOPMENT
  resultado = PasswordResetBlock(email, nuevaPassword);
  Debug::Log("📋 COPIA Y EJECUTA ESTE SQL EN SUPABASE: el bloque está en 'resultado' (" + email + ")");
#else
  Debug::LogWarning("HashGenerator: herramienta de desarrollo, no disponible en esta build");
#endif
}

}  // namespace vel
