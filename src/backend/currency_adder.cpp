/*
 * Connects the currency buttons to DatabaseManager. Start either hides the buttons or attaches
 * their handlers, depending on the build, and OnDestroy detaches the same handlers. Every grant
 * ends in AddOro or AddSilver, which ask Client() for the live instance, so the build check also
 * covers calls that do not come from a button.
 */
#include "backend/currency_adder.h"

#include "backend/database_manager.h"
#include "platform/core/engine.h"
#include "platform/device/application.h"
#include "platform/log/log.h"

namespace vel {

namespace {

void Hide(const Ref<Button>& button) {
  // An unassigned or vanished button resolves to null and is skipped, so a scene need not supply
  // all three.
  if (Button* b = button.get()) b->gameObject().SetActive(false);
}

}  // namespace

void CurrencyAdder::Visit(FieldVisitor& v) {
  v("oroAmount", oroAmount);
  v("silverAmount", silverAmount);
  v("customOro", customOro);
  v("customSilver", customSilver);
  v("addOroButton", addOroButton);
  v("addSilverButton", addSilverButton);
  v("addBothButton", addBothButton);
}

void CurrencyAdder::Start() {
  if (!ApplicationOf(engine()).isDevelopmentBuild) {
    // Free currency must not ship: the buttons go with the release build.
    Hide(addOroButton);
    Hide(addSilverButton);
    Hide(addBothButton);
    return;
  }
  if (Button* b = addOroButton.get()) b->onClick.AddListener(this, &CurrencyAdder::AddSmallOro);
  if (Button* b = addSilverButton.get()) b->onClick.AddListener(this, &CurrencyAdder::AddSmallSilver);
  if (Button* b = addBothButton.get()) b->onClick.AddListener(this, &CurrencyAdder::TestAddBoth);
}

void CurrencyAdder::OnDestroy() {
  if (Button* b = addOroButton.get()) b->onClick.RemoveListener(this, &CurrencyAdder::AddSmallOro);
  if (Button* b = addSilverButton.get()) b->onClick.RemoveListener(this, &CurrencyAdder::AddSmallSilver);
  if (Button* b = addBothButton.get()) b->onClick.RemoveListener(this, &CurrencyAdder::TestAddBoth);
}

DatabaseManager* CurrencyAdder::Client() {
  // Checked again on each grant because the methods are also registered by name and can be called
  // while the buttons are hidden.
  if (!ApplicationOf(engine()).isDevelopmentBuild) {
    Debug::LogWarningOnce(this, "release", "CurrencyAdder: only in development builds");
    return nullptr;
  }
  // Looked up on each call and not stored, so no pointer to a destroyed manager is kept.
  DatabaseManager* client = DatabaseManager::Find(engine());
  if (!client) Debug::LogError("DatabaseManager no encontrado");
  return client;
}

void CurrencyAdder::AddOro(int amount) {
  if (DatabaseManager* client = Client()) {
    client->AddOro(amount);
    // Logs the amount requested, not the resulting balance.
    Debug::Log("Agregado: {0} oro", amount);
  }
}

void CurrencyAdder::AddSilver(int amount) {
  if (DatabaseManager* client = Client()) {
    client->AddSilver(amount);
    Debug::Log("Agregado: {0} silver", amount);
  }
}

void CurrencyAdder::AddBoth(int oro, int silver) {
  // Two independent grants, each with its own lookup and log line.
  AddOro(oro);
  AddSilver(silver);
}

}  // namespace vel
