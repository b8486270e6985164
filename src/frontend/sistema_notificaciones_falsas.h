#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/rect_transform.h"

namespace vel {

// The activity strip: every few seconds a made-up line about another player (a dinosaur
// acquired, coins earned for a feat) enters at the spawn point and drifts to the right. Every
// line is invented on the device from the lists below; nothing comes from the network.
class SistemaNotificacionesFalsas : public Component {
public:
  Ref<RectTransform> puntoSpawn;
  Ref<GameObject> plantillaNotificacion;  // copied for each line; holds a text label
  Ref<RectTransform> contenedor;
  bool mostrarDebug = true;
  float velocidadMovimiento = 150;
  float distanciaDestruccion = 2000;
  float tiempoMinimoEntreNotificaciones = 2;
  float tiempoMaximoEntreNotificaciones = 4;
  std::vector<std::string> nombresUsuarios = DefaultNombresUsuarios();
  std::vector<std::string> dinosaurios = DefaultDinosaurios();
  std::vector<int> cantidadesDinero = {100, 250, 500, 750, 1000, 1500, 2000, 5000};
  std::vector<std::string> tiposMisiones = DefaultTiposMisiones();

  static std::vector<std::string> DefaultNombresUsuarios();
  static std::vector<std::string> DefaultDinosaurios();
  static std::vector<std::string> DefaultTiposMisiones();

  // One message as a line would show it; empty for three kinds in five.
  std::string GenerarMensaje();
  bool generando() const { return generador_ != 0; }

  void Visit(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

private:
  Routine GenerarNotificaciones();
  void CrearNotificacion();
  // An empty list from scene data has nothing to pick: the message stays empty.
  template <class T>
  const T* Elegir(const std::vector<T>& lista, const char* nombre);

  RoutineId generador_ = 0;
};

}  // namespace vel
