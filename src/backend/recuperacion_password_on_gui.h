#pragma once
// The password-recovery window: a small immediate-mode window, in one of four languages, whose
// send button opens the device's mail application with a prepared message to the support
// address. The game itself sends nothing; the support staff handle the request.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/gui/gui_style.h"
#include "platform/math/rect.h"
#include "platform/ui/button.h"

namespace vel {

enum class Idioma { Ingles = 0, Español = 1, Ruso = 2, Portugues = 3 };
std::string ToString(Idioma idioma);

struct TextosIdioma {
  std::string tituloPanel;
  std::string instrucciones;
  std::string botonAceptar;
  std::string botonCancelar;
  std::string botonRecuperar;
  std::string asunto;
  std::string cuerpoEmail;  // line breaks written as "%0A"
};

// The four languages' texts.
const TextosIdioma& TextosPara(Idioma idioma);
// The language of a time-zone identifier, by the fragments it contains.
Idioma IdiomaParaZonaHoraria(std::string_view zone);
// "mailto:" + address + "?subject=" + subject + "&body=" + body, subject and body
// percent-encoded as UTF-8 (the body's "%0A" line breaks stay line breaks).
std::string EnlaceCorreo(std::string_view address, const TextosIdioma& textos);

class RecuperacionPasswordOnGUI : public Component {
public:
  std::string emailDestino = "soporte@veldarra.game";
  Ref<Button> botonRecuperar;
  bool forzarIdioma = false;
  Idioma idiomaForzado = Idioma::Ingles;

  void Visit(FieldVisitor& v) override;

  void IniciarRecuperacionPassword() { mostrarPanel_ = true; }
  void ConfirmarEnvioEmail();
  void CancelarOperacion();
  void CambiarIdioma(Idioma nuevoIdioma);
  void MostrarPanel(bool mostrar) { mostrarPanel_ = mostrar; }

  Idioma idiomaActual() const { return idiomaActual_; }
  bool mostrarPanel() const { return mostrarPanel_; }

  void Start() override;
  void OnGUI() override;
  void OnDestroy() override;

private:
  void ElegirIdioma();
  void PrepararBoton();
  void Enviar();

  Idioma idiomaActual_ = Idioma::Ingles;
  bool mostrarPanel_ = false;
  Rect ventanaRect_{0, 0, 400, 200};
  GuiStyle estiloVentana_, estiloTexto_, estiloBoton_;
  bool botonPreparado_ = false;
};

}  // namespace vel
