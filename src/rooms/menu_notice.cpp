/*
 * Takes the pending message from the data record on start, shows its object only when there is
 * text, and starts a routine that hides it again.
 */
#include "rooms/menu_notice.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"
#include "rooms/game_data_manager.h"

namespace vel {

void MenuNotice::Visit(FieldVisitor& v) {
  v("noticeText", noticeText);
  v("showSeconds", showSeconds);
}

void MenuNotice::Start() {
  Text* text = noticeText.get();
  if (!text) return;
  GameDataManager* record = GameDataManager::Instance(engine());
  const std::string notice = record ? record->TakeMenuNotice() : std::string();
  text->gameObject().SetActive(!notice.empty());
  if (notice.empty()) return;
  text->text = notice;
  Debug::Log("[Menu] Aviso: " + notice);
  StartRoutine(HideLater());
}

Routine MenuNotice::HideLater() {
  // Waits in real time, so the time scale does not stretch the delay; the reference is read again
  // afterwards because the text may be gone by then.
  co_await WaitForSecondsRealtime(showSeconds);
  if (Text* text = noticeText.get()) text->gameObject().SetActive(false);
}

}  // namespace vel
