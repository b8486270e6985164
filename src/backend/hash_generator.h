#pragma once

#include <string>

#include "platform/core/component.h"

namespace vel {

// Developer tool: the stored hash of a new password for an account, and the SQL statement that
// sets it, for a developer to run in the database's own console. It sends nothing.
class HashGenerator : public Component {
public:
  std::string email;
  std::string nuevaPassword;
  std::string resultado;  // the output block

  void Visit(FieldVisitor& v) override {
    v("email", email);
    v("nuevaPassword", nuevaPassword);
    v("resultado", resultado);
  }
  void Start() override { GenerarHash(); }
  // Development builds only. The block goes to `resultado`, never to the log: it holds a hash.
  void GenerarHash();
};

// The tool's block: rule, "Email: ", "Hash: ", rule, "SQL:" and the UPDATE statement.
std::string PasswordResetBlock(const std::string& email, const std::string& newPassword);

}  // namespace vel
