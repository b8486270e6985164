/*
 * Switches two lists of panels in one call, hiding first, so that a panel in both lists ends up
 * shown; unset entries are skipped.
 */
#include "frontend/panel_opener.h"

#include "platform/core/game_object.h"

namespace vel {

void PanelOpener::Visit(FieldVisitor& v) {
  v("show", show);
  v("hide", hide);
}

void PanelOpener::Open() {
  for (const Ref<GameObject>& g : hide)
    if (g) g->SetActive(false);
  for (const Ref<GameObject>& g : show)
    if (g) g->SetActive(true);
}

}  // namespace vel
