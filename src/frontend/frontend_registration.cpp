/*
 * Enters the front end's component types and selected methods in the engine's component registry
 * under string names, so that scene data can refer to them. RegisterFrontend is the entry point;
 * it fetches the registry once and passes it to two helpers, one for the tutorials and one for
 * reusable screen pieces. Each type is entered first and its methods follow, tied to it by the
 * template argument. The strings are the contract with scene data: the compiler checks the member
 * pointers beside them but not the text.
 */
#include "frontend/frontend_registration.h"

#include "frontend/animated_ui_manager.h"
#include "frontend/dinosaur_selection_manager.h"
#include "frontend/gif_simulator.h"
#include "frontend/graphics_settings_manager.h"
#include "frontend/main_menu_tutorial_manager.h"
#include "frontend/notificacion_movimiento.h"
#include "frontend/panel_opener.h"
#include "frontend/panel_switcher.h"
#include "frontend/panels_shop.h"
#include "frontend/player_selection_manager.h"
#include "frontend/screen_behaviours.h"
#include "frontend/simple_tutorial.h"
#include "frontend/sistema_notificaciones_falsas.h"
#include "frontend/startup_simulator.h"
#include "frontend/tutorial_gif_one_time.h"
#include "frontend/tutorial_manager.h"
#include "platform/core/engine.h"

namespace vel {

namespace {

// The local aliases merely shorten the C++ side. Scene data knows the full name in the string, so
// renaming an alias is harmless while changing a string breaks the scenes that use it.
void RegisterTutorials(ComponentRegistry& r) {
  using Gate = MainMenuTutorialManager;
  r.Register<Gate>("MainMenuTutorialManager");
  r.RegisterMethod<Gate>("StartTutorial", &Gate::StartTutorial);
  r.RegisterMethod<Gate>("StartGame", &Gate::StartGame);
  r.RegisterMethod<Gate>("ResetTutorialProgress", &Gate::ResetTutorialProgress);
  // The language methods are named differently from class to class: SetLanguageEnglish here,
  // SetEnglish in SimpleTutorial and PanelsShop, SetLanguageToEnglish elsewhere. Each string
  // repeats its own class's spelling, so one cannot be copied to another type.
  r.RegisterMethod<Gate>("SetLanguageEnglish", &Gate::SetLanguageEnglish);
  r.RegisterMethod<Gate>("SetLanguageSpanish", &Gate::SetLanguageSpanish);
  r.RegisterMethod<Gate>("SetLanguageRussian", &Gate::SetLanguageRussian);
  r.RegisterMethod<Gate>("SetLanguagePortuguese", &Gate::SetLanguagePortuguese);
  using Practice = TutorialManager;
  // This type gets button handlers but no language methods, so scene data cannot switch its
  // language by name as it can for the other two tutorials with language entries.
  r.Register<Practice>("TutorialManager");
  r.RegisterMethod<Practice>("OnSleepButtonPressed", &Practice::OnSleepButtonPressed);
  r.RegisterMethod<Practice>("OnRunButtonPressed", &Practice::OnRunButtonPressed);
  r.RegisterMethod<Practice>("OnJumpButtonPressed", &Practice::OnJumpButtonPressed);
  r.RegisterMethod<Practice>("OnRoarButtonPressed", &Practice::OnRoarButtonPressed);
  r.RegisterMethod<Practice>("OnAttackButtonPressed", &Practice::OnAttackButtonPressed);
  r.RegisterMethod<Practice>("OnFinishTutorialPressed", &Practice::OnFinishTutorialPressed);
  using Walkthrough = SimpleTutorial;
  r.Register<Walkthrough>("SimpleTutorial");
  r.RegisterMethod<Walkthrough>("StartTutorial", &Walkthrough::StartTutorial);
  r.RegisterMethod<Walkthrough>("ResetTutorial", &Walkthrough::ResetTutorial);
  r.RegisterMethod<Walkthrough>("CreateDefaultSteps", &Walkthrough::CreateDefaultSteps);
  r.RegisterMethod<Walkthrough>("SetEnglish", &Walkthrough::SetEnglish);
  r.RegisterMethod<Walkthrough>("SetSpanish", &Walkthrough::SetSpanish);
  r.RegisterMethod<Walkthrough>("SetRussian", &Walkthrough::SetRussian);
  r.RegisterMethod<Walkthrough>("SetPortuguese", &Walkthrough::SetPortuguese);
  // When a method is added for a control to call, it needs an entry of its own like this one;
  // registering the type does not expose its methods.
  r.Register<PanelOpener>("PanelOpener");
  r.RegisterMethod<PanelOpener>("Open", &PanelOpener::Open);
}

// Reusable screen pieces that scenes attach to their images, buttons and objects.
void RegisterScreenBehaviours(ComponentRegistry& r) {
  using Gif = GifSimulator;
  // SetGifFrames and GetStatusInfo have no entry here, so they are reached from C++ and not by
  // name.
  r.Register<Gif>("GifSimulator");
  r.RegisterMethod<Gif>("Play", &Gif::Play);
  r.RegisterMethod<Gif>("Pause", &Gif::Pause);
  r.RegisterMethod<Gif>("Stop", &Gif::Stop);
  r.RegisterMethod<Gif>("TogglePlayPause", &Gif::TogglePlayPause);
  // This is the component's own single-step method, not the NextFrame that routines await.
  r.RegisterMethod<Gif>("NextFrame", &Gif::NextFrame);
  r.RegisterMethod<Gif>("PreviousFrame", &Gif::PreviousFrame);
  // The method takes the frame index as an argument and ignores one outside the list, so a control
  // wired with a wrong number leaves the picture as it is.
  r.RegisterMethod<Gif>("GoToFrame", &Gif::GoToFrame);
  // The rate comes as an argument too; the component raises values below its minimum.
  r.RegisterMethod<Gif>("SetSpeed", &Gif::SetSpeed);
  r.RegisterMethod<Gif>("OnPanelActivated", &Gif::OnPanelActivated);
  r.RegisterMethod<Gif>("ForceInitializeAndPlay", &Gif::ForceInitializeAndPlay);
  r.Register<TutorialGifOneTime>("TutorialGifOneTime");
  r.RegisterMethod<TutorialGifOneTime>("MostrarTutorial", &TutorialGifOneTime::MostrarTutorial);
  // This type and the next two are entered without methods: scene data can attach them by name but
  // has nothing on them to call.
  r.Register<ActivarBotonesConDelay>("ActivarBotonesConDelay");
  r.Register<UnparentOnStart>("UnparentOnStart");
  r.Register<GlobalSmoothRotation>("GlobalSmoothRotation");
  using Switcher = PanelSwitcher;
  r.Register<Switcher>("PanelSwitcher");
  r.RegisterMethod<Switcher>("TriggerPanelSwitch", &Switcher::TriggerPanelSwitch);
  r.RegisterMethod<Switcher>("RemoveConfig", &Switcher::RemoveConfig);
  r.RegisterMethod<Switcher>("SetPressScale", &Switcher::SetPressScale);
  r.RegisterMethod<Switcher>("SetEffectDuration", &Switcher::SetEffectDuration);
  r.RegisterMethod<Switcher>("TogglePressEffects", &Switcher::TogglePressEffects);
  r.RegisterMethod<Switcher>("ToggleColorEffect", &Switcher::ToggleColorEffect);
  r.RegisterMethod<Switcher>("ToggleSound", &Switcher::ToggleSound);
  r.RegisterMethod<Switcher>("ToggleAutoDetectLanguage", &Switcher::ToggleAutoDetectLanguage);
  // The same method name is entered for three types, PlayerSelectionManager, PanelSwitcher and
  // AnimatedUIManager. The template argument keeps the entries apart, so the type must match the
  // class in the member pointer.
  r.RegisterMethod<Switcher>("SetLanguageToEnglish", &Switcher::SetLanguageToEnglish);
  r.RegisterMethod<Switcher>("SetLanguageToSpanish", &Switcher::SetLanguageToSpanish);
  r.RegisterMethod<Switcher>("SetLanguageToRussian", &Switcher::SetLanguageToRussian);
  r.RegisterMethod<Switcher>("SetLanguageToPortuguese", &Switcher::SetLanguageToPortuguese);
  using CallToAction = AnimatedUIManager;
  r.Register<CallToAction>("AnimatedUIManager");
  // Start already links OpenPanel and ClosePanel to the component's own two buttons and leaves
  // scene listeners in place. These names therefore serve other controls; wiring them to the same
  // buttons would run the method twice per press.
  r.RegisterMethod<CallToAction>("OpenPanel", &CallToAction::OpenPanel);
  r.RegisterMethod<CallToAction>("ClosePanel", &CallToAction::ClosePanel);
  // SetLanguage takes an enum value. These wrappers each fix one language, so a plain button can
  // call them without an argument.
  r.RegisterMethod<CallToAction>("SetLanguageToEnglish", &CallToAction::SetLanguageToEnglish);
  r.RegisterMethod<CallToAction>("SetLanguageToSpanish", &CallToAction::SetLanguageToSpanish);
  r.RegisterMethod<CallToAction>("SetLanguageToRussian", &CallToAction::SetLanguageToRussian);
  r.RegisterMethod<CallToAction>("SetLanguageToPortuguese", &CallToAction::SetLanguageToPortuguese);
  // The last two types are again attachable by name without callable methods.
  r.Register<SistemaNotificacionesFalsas>("SistemaNotificacionesFalsas");
  r.Register<NotificacionMovimiento>("NotificacionMovimiento");
}

}  // namespace

// Component types must be known before scene data naming them is turned into objects, so this
// belongs ahead of the first scene load.
void RegisterFrontend(Engine& engine) {
  // This is a reference to the engine's own registry, which the helpers fill as well; a copy here
  // would lose the entries on return.
  ComponentRegistry& r = engine.components();
  using Screen = PlayerSelectionManager;
  r.Register<Screen>("PlayerSelectionManager");
  r.RegisterMethod<Screen>("SelectPlayer", &Screen::SelectPlayer);
  r.RegisterMethod<Screen>("PurchaseSelectedPlayer", &Screen::PurchaseSelectedPlayer);
  r.RegisterMethod<Screen>("ConnectToServer", &Screen::ConnectToServer);
  r.RegisterMethod<Screen>("ForceUpdateGrowthDisplay", &Screen::ForceUpdateGrowthDisplay);
  r.RegisterMethod<Screen>("ShowSelectedPlayerGrowthData", &Screen::ShowSelectedPlayerGrowthData);
  r.RegisterMethod<Screen>("ShowAllPurchaseStates", &Screen::ShowAllPurchaseStates);
  r.RegisterMethod<Screen>("ClearAllLocalPurchases", &Screen::ClearAllLocalPurchases);
  r.RegisterMethod<Screen>("LoadPlayerPurchaseStates", &Screen::LoadPlayerPurchaseStates);
  r.RegisterMethod<Screen>("WatchAdForPlayer", &Screen::WatchAdForPlayer);
  r.RegisterMethod<Screen>("ResetTrialState", &Screen::ResetTrialState);
  r.RegisterMethod<Screen>("SetLanguageToEnglish", &Screen::SetLanguageToEnglish);
  r.RegisterMethod<Screen>("SetLanguageToSpanish", &Screen::SetLanguageToSpanish);
  r.RegisterMethod<Screen>("SetLanguageToRussian", &Screen::SetLanguageToRussian);
  r.RegisterMethod<Screen>("SetLanguageToPortuguese", &Screen::SetLanguageToPortuguese);
  using Selector = DinosaurSelectionManager;
  r.Register<Selector>("DinosaurSelectionManager");
  // The step methods need no entry because Start binds them to the arrow buttons with their
  // direction. Confirm is bound to the confirm button there too, so its name is for additional
  // controls.
  r.RegisterMethod<Selector>("Confirm", &Selector::Confirm);
  using Startup = StartupSimulator;
  r.Register<Startup>("StartupSimulator");
  r.RegisterMethod<Startup>("StartLoading", &Startup::StartLoading);
  r.RegisterMethod<Startup>("SkipLoading", &Startup::SkipLoading);
  r.RegisterMethod<Startup>("RestartLoading", &Startup::RestartLoading);
  r.RegisterMethod<Startup>("ManualVersionCheck", &Startup::ManualVersionCheck);
  r.RegisterMethod<Startup>("OnUpdateButtonClicked", &Startup::OnUpdateButtonClicked);
  r.RegisterMethod<Startup>("OnForceEnterButtonClicked", &Startup::OnForceEnterButtonClicked);
  r.Register<SceneChanger>("SceneChanger");
  r.RegisterMethod<SceneChanger>("ChangeScene", &SceneChanger::ChangeScene);
  // The helper adds to the same registry and returns nothing; a new tutorial type belongs there to
  // keep this list readable.
  RegisterTutorials(r);
  using Graphics = GraphicsSettingsManager;
  r.Register<Graphics>("GraphicsSettingsManager");
  r.RegisterMethod<Graphics>("OnShadowChanged", &Graphics::OnShadowChanged);
  r.RegisterMethod<Graphics>("OnGrassChanged", &Graphics::OnGrassChanged);
  r.RegisterMethod<Graphics>("ResetAllSettings", &Graphics::ResetAllSettings);
  r.RegisterMethod<Graphics>("SetOverallQuality", &Graphics::SetOverallQuality);
  r.Register<PanelsShop>("PanelsShop");
  r.RegisterMethod<PanelsShop>("SwitchToPanel", &PanelsShop::SwitchToPanel);
  r.RegisterMethod<PanelsShop>("SwitchToPanelByName", &PanelsShop::SwitchToPanelByName);
  r.RegisterMethod<PanelsShop>("SetEnglish", &PanelsShop::SetEnglish);
  r.RegisterMethod<PanelsShop>("SetSpanish", &PanelsShop::SetSpanish);
  r.RegisterMethod<PanelsShop>("SetRussian", &PanelsShop::SetRussian);
  r.RegisterMethod<PanelsShop>("SetPortuguese", &PanelsShop::SetPortuguese);
  r.RegisterMethod<PanelsShop>("RefreshTranslations", &PanelsShop::RefreshTranslations);
  // Leaving out this call would still compile, but scenes using the reusable pieces would not find
  // their types.
  RegisterScreenBehaviours(r);
}

}  // namespace vel
