#pragma once
// Developer tool: grants fixed amounts of gold and silver to the current account through the
// backend client, from buttons. It acts only in development builds; in a release build its
// buttons are hidden and its operations grant nothing.
#include "platform/core/component.h"
#include "platform/ui/button.h"

namespace vel {

class DatabaseManager;

class CurrencyAdder : public Component {
public:
  int oroAmount = 10;
  int silverAmount = 50;
  int customOro = 100;
  int customSilver = 500;
  Ref<Button> addOroButton, addSilverButton, addBothButton;

  void Visit(FieldVisitor& v) override;

  void AddOro(int amount);
  void AddSilver(int amount);
  void AddBoth(int oro, int silver);
  void AddSmallOro() { AddOro(oroAmount); }
  void TestAddOro() { AddOro(oroAmount); }
  void AddSmallSilver() { AddSilver(silverAmount); }
  void TestAddSilver() { AddSilver(silverAmount); }
  void AddLargeOro() { AddOro(customOro); }
  void AddLargeSilver() { AddSilver(customSilver); }
  void TestAddBoth() { AddBoth(oroAmount, silverAmount); }

  void Start() override;
  void OnDestroy() override;

private:
  DatabaseManager* Client();
};

}  // namespace vel
