/*
 * Feeds a strip with invented player messages for as long as the component is enabled. OnEnable
 * checks the scene references and starts one routine, which alternates between creating a line and
 * waiting a random time. Each line is a copy of the template, placed at the spawn point, filled by
 * GenerarMensaje and handed to its own NotificacionMovimiento. generador_ holds the routine's id,
 * with zero meaning that none is running, and OnDisable uses it to stop the stream.
 */
#include "frontend/sistema_notificaciones_falsas.h"

#include "frontend/notificacion_movimiento.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace vel {

void SistemaNotificacionesFalsas::Visit(FieldVisitor& v) {
  v("puntoSpawn", puntoSpawn);
  v("plantillaNotificacion", plantillaNotificacion);
  v("contenedor", contenedor);
  v("mostrarDebug", mostrarDebug);
  v("velocidadMovimiento", velocidadMovimiento);
  v("distanciaDestruccion", distanciaDestruccion);
  v("tiempoMinimoEntreNotificaciones", tiempoMinimoEntreNotificaciones);
  v("tiempoMaximoEntreNotificaciones", tiempoMaximoEntreNotificaciones);
  v("nombresUsuarios", nombresUsuarios);
  v("dinosaurios", dinosaurios);
  v("cantidadesDinero", cantidadesDinero);
  v("tiposMisiones", tiposMisiones);
}

void SistemaNotificacionesFalsas::OnEnable() {
  if (!puntoSpawn) {
    Debug::LogError("❌ SistemaNotificacionesFalsas: falta asignar puntoSpawn");
    return;
  }
  if (!plantillaNotificacion) {
    Debug::LogError("❌ SistemaNotificacionesFalsas: falta asignar la plantilla de notificación");
    return;
  }
  if (!contenedor) {
    Debug::LogError("❌ SistemaNotificacionesFalsas: falta asignar contenedor");
    return;
  }
  if (mostrarDebug) Debug::Log("✅ Sistema de notificaciones ACTIVADO");
  // The zero test keeps a repeated enable from starting a second stream beside the first. After an
  // early return above, the id is still zero, so a later enable can try again.
  if (generador_ == 0) generador_ = StartRoutine(GenerarNotificaciones());
}

void SistemaNotificacionesFalsas::OnDisable() {
  // Lines already made go on moving until their own end.
  if (generador_ == 0) return;
  StopRoutine(generador_);
  // Must go back to zero, or the next OnEnable would take the stopped routine for a running one.
  generador_ = 0;
  if (mostrarDebug) Debug::Log("⏸️ Sistema de notificaciones DESACTIVADO");
}

Routine SistemaNotificacionesFalsas::GenerarNotificaciones() {
  while (true) {
    // Creating before waiting makes the first line appear as soon as the stream starts. The limits
    // are read on each round, so a changed value counts from the next wait: with 2 and 4 the pause
    // lies between two and four seconds.
    CrearNotificacion();
    co_await WaitForSeconds(engine().random().Range(tiempoMinimoEntreNotificaciones, tiempoMaximoEntreNotificaciones));
  }
}

void SistemaNotificacionesFalsas::CrearNotificacion() {
  // Checked again although OnEnable did so, because a reference can become empty while the routine
  // waits. That round is skipped and the loop goes on.
  if (!plantillaNotificacion || !contenedor || !puntoSpawn) return;
  GameObject& linea = engine().Instantiate(*plantillaNotificacion);
  // Parented before it is placed, since an anchored position is relative to the parent.
  linea.transform().SetParent(&contenedor->transform(), false);
  linea.SetActive(true);  // the template itself stays hidden in the scene
  if (RectTransform* rect = linea.GetComponent<RectTransform>()) {
    rect->SetAnchoredPosition(puntoSpawn->anchoredPosition());
    linea.transform().SetLocalScale(Vector3::one);
  }
  Text* texto = linea.GetComponent<Text>();
  // The label may sit on the template's root or on a child; the root wins.
  if (!texto) texto = linea.GetComponentInChildren<Text>(true);
  if (texto)
    texto->text = GenerarMensaje();
  else
    Debug::LogError("❌ SistemaNotificacionesFalsas: la plantilla de notificación no tiene un componente Text");
  // Added even when no label was found, so such a line still gets its movement component.
  linea.AddComponent<NotificacionMovimiento>().Inicializar(velocidadMovimiento, distanciaDestruccion,
                                                           puntoSpawn->anchoredPosition().x, mostrarDebug);
}

template <class T>
const T* SistemaNotificacionesFalsas::Elegir(const std::vector<T>& lista, const char* nombre) {
  if (lista.empty()) {
    Debug::LogWarningOnce(
        this, nombre,
        std::string("SistemaNotificacionesFalsas: la lista ") + nombre + " está vacía; el mensaje queda vacío");
    return nullptr;
  }
  // The upper bound is exclusive: a list of eight gives indices 0 to 7. The pointer refers into
  // the list itself, so use it before the list changes.
  return &lista[static_cast<size_t>(engine().random().Range(0, static_cast<int>(lista.size())))];
}

std::string SistemaNotificacionesFalsas::GenerarMensaje() {
  // The name is drawn before the kind, so an empty name list blanks every message.
  const std::string* nombre = Elegir(nombresUsuarios, "nombresUsuarios");
  if (!nombre) return {};
  switch (engine().random().Range(0, 5)) {
    case 0: {
      const std::string* dino = Elegir(dinosaurios, "dinosaurios");
      if (!dino) return {};
      return "🦖 <color=#4CAF50>" + *nombre + "</color> ha adquirido al <b>" + *dino + "</b>!";
    }
    case 2: {
      const int* cantidad = Elegir(cantidadesDinero, "cantidadesDinero");
      const std::string* mision = Elegir(tiposMisiones, "tiposMisiones");
      // Both picks are made before this test, so either list being empty drops the whole message
      // rather than leaving a hole in the sentence.
      if (!cantidad || !mision) return {};
      return Format("💰 <color=#FFD700>{0}</color> ganó <b>{1} monedas</b> por {2}!", *nombre, *cantidad, *mision);
    }
    default:
      // Kinds 1, 3 and 4 carry no text: the line still runs, as a gap in the stream.
      return {};
  }
}

}  // namespace vel
